// The renderer: frames of the size it was given in, the bytes that show them out, only what
// changed, in the colour mode it was given, and everything again whenever the screen may show
// something else.
#include "tui/renderer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tui/colour.hpp"
#include "tui/colour_mode.hpp"
#include "tui/encoder.hpp"
#include "tui/frame.hpp"

namespace kelvorn::tui {
namespace {

// The nearest xterm index is 88: the colour cube has the levels 0, 95, 135 and up, so 140 goes to
// 135 (step 2), 34 and 0 go to 0, and 16 + 36 * 2 = 88.
constexpr Colour WALL = Colour::rgb(140, 34, 0);

// Puts one cell in row 2. The empty-screen test calls this on a 0 by 0 frame, so it counts on
// `put` accepting a position outside the frame.
void draw_player_at(Frame& frame, int x) {
    frame.put(x, 2, "@", Colour::palette(11), Colour::rgb(40, 30, 20));
}

// The bytes a full repaint of `frame` takes, as the encoder makes them.
std::string full_repaint(const Frame& frame, ColourMode mode = ColourMode::Direct) {
    std::string bytes;
    // With no previous frame to compare against, nothing may be assumed to be on the screen and
    // the encoder writes it all.
    encode_diff(nullptr, frame, bytes, mode);
    return bytes;
}

bool blank(const Frame& frame) {
    for (int y = 0; y < frame.height(); ++y) {
        for (const Cell& cell : frame.row(y)) {
            // A default-made Cell is what counts as blank, so one leftover glyph or colour is
            // enough to fail.
            if (!(cell == Cell{})) {
                return false;
            }
        }
    }
    return true;
}

// Draws one frame and returns the bytes as a string that owns them, ready to compare with what the
// encoder makes.
std::string render_player_at(Renderer& renderer, int x) {
    return std::string(renderer.render([x](Frame& frame) { draw_player_at(frame, x); }));
}

TEST(RendererTest, SendsTheWholeFirstFrameThenOnlyTheDifference) {
    Renderer renderer;
    renderer.set_size({30, 8});
    Frame expected(30, 8);
    draw_player_at(expected, 3);

    const std::string first(renderer.render([](Frame& frame) {
        EXPECT_EQ(frame.width(), 30);
        EXPECT_EQ(frame.height(), 8);
        EXPECT_TRUE(blank(frame)) << "the frame handed out must be blank";
        draw_player_at(frame, 3);
    }));
    EXPECT_EQ(first, full_repaint(expected));
    EXPECT_EQ(render_player_at(renderer, 3), "") << "an unchanged frame sends nothing";

    Frame moved(30, 8);
    draw_player_at(moved, 4);
    std::string step;
    // The expected step is the encoder's own diff from column 3 to column 4: it has to wipe the
    // old "@" as well as draw the new one, though the callback never mentions column 3.
    encode_diff(&expected, moved, step);
    const std::string sent(renderer.render([](Frame& frame) {
        EXPECT_TRUE(blank(frame)) << "the last frame must not leak into the next";
        draw_player_at(frame, 4);
    }));
    EXPECT_EQ(sent, step);
}

TEST(RendererTest, TwoFramesTakeTurnsWithoutNewStorage) {
    Renderer renderer;
    renderer.set_size({30, 8});
    std::vector<const Cell*> storage;
    for (int i = 0; i < 4; ++i) {
        renderer.render([&storage, i](Frame& frame) {
            storage.push_back(frame.cell(0, 0));
            draw_player_at(frame, i);
        });
    }
    // The address of the top left cell stands for the frame's storage: draws 0 and 2 must share
    // one buffer, draws 1 and 3 the other. A new allocation per draw, or a single buffer, would
    // break one of these.
    EXPECT_NE(storage[0], storage[1]);
    EXPECT_EQ(storage[0], storage[2]);
    EXPECT_EQ(storage[1], storage[3]);
}

TEST(RendererTest, ANewSizeARepaintOrANewColourModeSendsEverything) {
    Renderer renderer;
    renderer.set_size({30, 8});
    // Only sets a baseline. Without it the next render would be a first frame and send everything
    // whatever `set_size` did.
    render_player_at(renderer, 1);

    renderer.set_size({30, 8});
    EXPECT_EQ(render_player_at(renderer, 1), "") << "the same size again changes nothing";

    renderer.set_size({50, 10});
    Frame bigger(50, 10);
    draw_player_at(bigger, 1);
    EXPECT_EQ(render_player_at(renderer, 1), full_repaint(bigger));

    renderer.repaint();
    EXPECT_EQ(render_player_at(renderer, 1), full_repaint(bigger));

    // The mode was Direct already, as the repaints above show, so even setting the same mode again
    // forces one full frame. That differs from `set_size`, where the same value changes nothing.
    renderer.set_colour_mode(ColourMode::Direct);
    EXPECT_EQ(render_player_at(renderer, 1), full_repaint(bigger));
    EXPECT_EQ(render_player_at(renderer, 1), "");
}

TEST(RendererTest, SendsInTheColourModeItWasGiven) {
    Renderer renderer;
    renderer.set_size({20, 4});
    Frame expected(20, 4);
    expected.put(2, 1, "#", WALL, WALL);
    const auto draw_wall = [](Frame& frame) { frame.put(2, 1, "#", WALL, WALL); };

    renderer.set_colour_mode(ColourMode::Indexed256);
    const std::string first(renderer.render(draw_wall));
    EXPECT_EQ(first, full_repaint(expected, ColourMode::Indexed256));
    // Foreground and background are the same colour, so index 88 must appear in both halves of the
    // sequence, right before the glyph.
    EXPECT_NE(first.find("38;5;88;48;5;88m#"), std::string::npos);
    EXPECT_EQ(first.find(";2;"), std::string::npos) << "no direct colour in 256-colour mode";
    EXPECT_EQ(renderer.render(draw_wall), "");

    renderer.set_colour_mode(ColourMode::Direct);
    EXPECT_EQ(renderer.render(draw_wall), full_repaint(expected)) << "a new mode repaints";
}

TEST(RendererTest, AHugeScreenGetsFramesOfItsTopLeftCornerAndGivesTheMemoryBack) {
    Renderer renderer;
    renderer.set_size({65535, 65535});
    // The size is cut to the limit when it is set; 65535 by 65535 would otherwise mean over four
    // billion cells per frame.
    EXPECT_EQ(renderer.size(), Renderer::MAX_FRAME);
    Frame expected(Renderer::MAX_FRAME.width, Renderer::MAX_FRAME.height);
    draw_player_at(expected, 3);
    const std::string first(renderer.render([](Frame& frame) {
        EXPECT_EQ(frame.width(), Renderer::MAX_FRAME.width);
        EXPECT_EQ(frame.height(), Renderer::MAX_FRAME.height);
        draw_player_at(frame, 3);
    }));
    EXPECT_EQ(first, full_repaint(expected));
    EXPECT_EQ(render_player_at(renderer, 3), "");
    // Both frames exist after two renders, so the memory counted must cover at least 2 * 2048 *
    // 1024 = 4,194,304 cells.
    EXPECT_GE(renderer.memory(), 2 * sizeof(Cell) * 2048 * 1024);

    renderer.set_size({30, 8});
    render_player_at(renderer, 3);
    // Two renders, so that each of the two frames has had its turn at the small size before the
    // memory is measured. Together they need 2 * 30 * 8 = 480 cells.
    render_player_at(renderer, 4);
    EXPECT_LE(renderer.memory(), 64 * 1024) << "a small screen keeps only what it needs";
}

TEST(RendererTest, AnEmptyScreenSendsNothingAfterItsFirstFrame) {
    Renderer renderer;
    renderer.set_size({0, 0});
    // The bytes of the first frame are left unchecked; only the second one has to be empty.
    renderer.render([](Frame& frame) { draw_player_at(frame, 1); });
    EXPECT_EQ(renderer.render([](Frame& frame) { draw_player_at(frame, 1); }), "");
}

}  // namespace
}  // namespace kelvorn::tui
