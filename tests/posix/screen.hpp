// A terminal driven as the game's driver drives it, in small, for tests and probes: frames go
// through a renderer at the terminal's size, input through the input queue.
#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

#include "posix/terminal.hpp"
#include "tui/input_queue.hpp"
#include "tui/keys.hpp"
#include "tui/renderer.hpp"

namespace kelvorn::test_support {

class Screen {
  public:
    Screen() = default;
    Screen(int input_fd, int output_fd) : terminal(input_fd, output_fd) {}

    template <class Fill>
    void draw(Fill&& fill) {
        renderer.set_size(terminal.size());
        terminal.write_frame(renderer.render(fill));
    }

    // The next event within `timeout`: a key, or Resize when the terminal asked for a repaint.
    std::optional<tui::Event> next_event(std::chrono::milliseconds timeout) {
        const tui::Time deadline = posix::now() + timeout;
        for (;;) {
            if (std::exchange(repaint_, false)) {
                tui::Event resize;
                resize.type = tui::Event::Type::Resize;
                return resize;
            }
            if (std::optional<tui::Event> event = input.next(posix::now())) {
                return event;
            }
            if (posix::now() >= deadline) {
                return std::nullopt;
            }
            const std::optional<tui::Time> settle = input.deadline();
            const posix::Input read =
                terminal.wait(settle ? std::min(*settle, deadline) : deadline);
            input.feed(read.bytes, posix::now());
            if (read.repaint) {
                renderer.repaint();
                repaint_ = true;
            }
        }
    }

    posix::Terminal terminal;
    tui::Renderer renderer;
    tui::InputQueue input;

  private:
    bool repaint_ = false;
};

}  // namespace kelvorn::test_support
