#include "tui/keys.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tui/unicode.hpp"

namespace kelvorn::tui {
namespace {

// Events as short readable text, so a failing case shows what came out: "Up shift", "'c' ctrl".
std::string describe(const Event& e) {
    switch (e.type) {
        case Event::Type::Key:
            break;
        case Event::Type::Resize:
            return "Resize";
        case Event::Type::FocusIn:
            return "FocusIn";
        case Event::Type::FocusOut:
            return "FocusOut";
        case Event::Type::Mouse:
            return "Mouse";
        case Event::Type::Paste:
            return "Paste";
    }
    static const char* const names[] = {
        "Char", "Up",  "Down",   "Left",     "Right",  "Enter",  "Tab", "Backspace", "Esc",
        "Home", "End", "PageUp", "PageDown", "Insert", "Delete", "F1",  "F2",        "F3",
        "F4",   "F5",  "F6",     "F7",       "F8",     "F9",     "F10", "F11",       "F12"};
    std::string s;
    if (e.key.key == Key::Char) {
        char ch[4];
        s.append(1, '\'').append(ch, encode_utf8(e.key.ch, ch)).append(1, '\'');
    } else {
        s = names[static_cast<int>(e.key.key)];
    }
    if (e.key.modifiers.shift) {
        s += " shift";
    }
    if (e.key.modifiers.alt) {
        s += " alt";
    }
    if (e.key.modifiers.ctrl) {
        s += " ctrl";
    }
    if (e.key.kind == KeyKind::Repeat) {
        s += " repeat";
    } else if (e.key.kind == KeyKind::Release) {
        s += " release";
    }
    return s;
}

void drain(KeyDecoder& decoder, std::vector<std::string>& out) {
    while (const auto e = decoder.next()) {
        out.push_back(describe(*e));
    }
}

// `bytes` as reads: the first `first` bytes in one read, then one byte a read.
std::vector<std::string> byte_by_byte(const std::string& bytes, std::size_t first = 0) {
    std::vector<std::string> reads;
    if (first > 0) {
        reads.push_back(bytes.substr(0, first));
    }
    for (std::size_t i = first; i < bytes.size(); ++i) {
        reads.emplace_back(1, bytes[i]);
    }
    return reads;
}

// A pause long enough to settle what is pending, as the terminal's grace for a lone ESC running
// out again while something is (ESC ] ESC takes two), then what follows from it.
void pause(KeyDecoder& decoder, std::vector<std::string>& out) {
    for (int pauses = 0; decoder.has_pending() && pauses < 3; ++pauses) {
        if (const auto e = decoder.flush_pending()) {
            out.push_back(describe(*e));
        }
        drain(decoder, out);
    }
}

// Feeds the chunks one after another (no pause between them), then a pause.
std::vector<std::string> decode(const std::vector<std::string>& chunks) {
    KeyDecoder decoder;
    std::vector<std::string> out;
    for (const auto& chunk : chunks) {
        decoder.feed(chunk);
        drain(decoder, out);
    }
    pause(decoder, out);
    EXPECT_FALSE(decoder.has_pending());
    EXPECT_FALSE(decoder.next().has_value());
    return out;
}

struct Case {
    std::string bytes;
    std::vector<std::string> events;
};

// What xterm, tmux and the common terminals send, and what the game must see.
const std::vector<Case>& real_sequences() {
    static const std::vector<Case> cases = {
        // Arrows: CSI (normal cursor mode) and SS3 (application cursor mode).
        {"\x1b[A", {"Up"}},
        {"\x1b[B", {"Down"}},
        {"\x1b[C", {"Right"}},
        {"\x1b[D", {"Left"}},
        {"\x1bOA", {"Up"}},
        {"\x1bOB", {"Down"}},
        {"\x1bOC", {"Right"}},
        {"\x1bOD", {"Left"}},
        // Modified arrows: 1 + (shift 1 | alt 2 | ctrl 4).
        {"\x1b[1;2A", {"Up shift"}},
        {"\x1b[1;3B", {"Down alt"}},
        {"\x1b[1;5D", {"Left ctrl"}},
        {"\x1b[1;6C", {"Right shift ctrl"}},
        {"\x1b[1;7A", {"Up alt ctrl"}},
        {"\x1b[1;8D", {"Left shift alt ctrl"}},
        {"\x1b[1;9A", {"Up alt"}},  // meta
        {"\x1bO5C", {"Right ctrl"}},
        {"\x1b[a", {"Up shift"}},
        {"\x1bOd", {"Left ctrl"}},
        // Home and End in every common form; the editing keys.
        {"\x1b[H", {"Home"}},
        {"\x1b[1~", {"Home"}},
        {"\x1bOH", {"Home"}},
        {"\x1b[7~", {"Home"}},
        {"\x1b[1;5H", {"Home ctrl"}},
        {"\x1b[F", {"End"}},
        {"\x1b[4~", {"End"}},
        {"\x1bOF", {"End"}},
        {"\x1b[8~", {"End"}},
        {"\x1b[2~", {"Insert"}},
        {"\x1b[3~", {"Delete"}},
        {"\x1b[3;5~", {"Delete ctrl"}},
        {"\x1b[3^", {"Delete ctrl"}},
        {"\x1b[5~", {"PageUp"}},
        {"\x1b[6~", {"PageDown"}},
        {"\x1b[6;3~", {"PageDown alt"}},
        // Function keys.
        {"\x1bOP", {"F1"}},
        {"\x1bOQ", {"F2"}},
        {"\x1bOR", {"F3"}},
        {"\x1bOS", {"F4"}},
        {"\x1b[1;2P", {"F1 shift"}},
        {"\x1b[1;5R", {"F3 ctrl"}},
        {"\x1b[11~", {"F1"}},
        {"\x1b[[A", {"F1"}},
        {"\x1b[[E", {"F5"}},
        {"\x1b[15~", {"F5"}},
        {"\x1b[17~", {"F6"}},
        {"\x1b[18~", {"F7"}},
        {"\x1b[19~", {"F8"}},
        {"\x1b[20~", {"F9"}},
        {"\x1b[21~", {"F10"}},
        {"\x1b[23~", {"F11"}},
        {"\x1b[24~", {"F12"}},
        {"\x1b[24;5~", {"F12 ctrl"}},
        // Characters: ASCII and UTF-8 of every length.
        {"a", {"'a'"}},
        {"Q", {"'Q'"}},
        {" ", {"' '"}},
        {"~", {"'~'"}},
        {"\xc3\xa9", {"'é'"}},
        {"\xce\xb1", {"'α'"}},
        {"\xe2\x82\xac", {"'€'"}},
        {"\xf0\x9f\x98\x80", {"'😀'"}},
        // Control bytes: Ctrl+letter, except the ones that are keys of their own.
        {"\x03", {"'c' ctrl"}},
        {"\x01", {"'a' ctrl"}},
        {"\x1a", {"'z' ctrl"}},
        {"\x11", {"'q' ctrl"}},
        {std::string(1, '\0'), {"' ' ctrl"}},
        {"\x1c", {"'\\' ctrl"}},
        {"\x1f", {"'_' ctrl"}},
        {"\r", {"Enter"}},
        {"\n", {"Enter"}},
        {"\t", {"Tab"}},
        {"\x1b[Z", {"Tab shift"}},
        {"\x7f", {"Backspace"}},
        {"\x08", {"Backspace"}},
        {"\x1bOM", {"Enter"}},
        {"\x1bOp", {"'0'"}},
        {"\x1bOk", {"'+'"}},
        // Alt as an ESC prefix.
        {"\x1bx", {"'x' alt"}},
        {"\x1bX", {"'X' alt"}},
        {"\x1b\x03", {"'c' alt ctrl"}},
        {"\x1b\x7f", {"Backspace alt"}},
        {"\x1b\r", {"Enter alt"}},
        {"\x1b\xc3\xa9", {"'é' alt"}},
        // Esc itself: alone, doubled, before a sequence; ESC plus an introducer and nothing more.
        {"\x1b", {"Esc"}},
        {"\x1b\x1b", {"Esc", "Esc"}},
        {"\x1b\x1b[A", {"Esc", "Up"}},
        {"\x1b[", {"'[' alt"}},
        {"\x1bO", {"'O' alt"}},
        {"\x1bP", {"'P' alt"}},
        {"\x1b]\x1b[A", {"']' alt", "Up"}},
        {"\x1b^", {"'^' alt"}},
        {"\x1b]\x1b", {"']' alt", "Esc"}},
        // Keys reported by code point (CSI u, xterm's modifyOtherKeys).
        {"\x1b[99;5u", {"'c' ctrl"}},
        {"\x1b[113;2u", {"'Q' shift"}},
        {"\x1b[13;2u", {"Enter shift"}},
        {"\x1b[97;1:3u", {"'a' release"}},
        // A terminal reporting key events gives the kind after the modifiers, on any key form.
        {"\x1b[1;1:3A", {"Up release"}},
        {"\x1b[1;2:2D", {"Left shift repeat"}},
        {"\x1b[1;1:1C", {"Right"}},
        {"\x1b[3;1:3~", {"Delete release"}},
        {"\x1b[27;5;99~", {"'c' ctrl"}},
        // rxvt's shifted and controlled keys: '$' right after the number is the final byte.
        {"\x1b[2$", {"Insert shift"}},
        {"\x1b[2$q", {"Insert shift", "'q'"}},
        {"\x1b[3$", {"Delete shift"}},
        {"\x1b[23$", {"F11 shift"}},
        {"\x1b[5@", {"PageUp shift ctrl"}},
        // Reports that are events of their own: focus, mouse (X10, SGR, urxvt), a paste.
        {"\x1b[I", {"FocusIn"}},
        {"\x1b[O", {"FocusOut"}},
        {"\x1b[<0;10;5M", {"Mouse"}},
        {"\x1b[<0;10;5m", {"Mouse"}},
        {"\x1b[M !!", {"Mouse"}},
        {"\x1b[M\xe0\xa1\xff", {"Mouse"}},
        {"\x1b[32;5;3M", {"Mouse"}},
        {"\x1b[200~qqq\x1b[A\x1b[201~", {"Paste"}},  // a paste is not key presses
        {"\x1b[200~\x1b[200~q\x1b\x1b[20\x1b]\x1b[201~q", {"Paste", "'q'"}},
        {"\x1b[200~\x1b[201~\x1b[201~", {"Paste"}},
        // Consumed whole, nothing reported: replies, strings, unknown keys.
        {"\x1b[12;40R", {}},  // cursor position report, not F3
        {"\x1b[?1;2c", {}},
        {"\x1b[>41;380;0c", {}},
        {"\x1b[?2026;2$y", {}},
        {"\x1b[4;1$y", {}},
        {"\x1b[2 q", {}},
        {"\x1b[99~", {}},
        {"\x1b[E", {}},
        {"\x1bOE", {}},
        {"\x1bO~", {}},
        {"\x1b]0;title\x07", {}},
        {"\x1b]11;rgb:0000/0000/0000\x1b\\", {}},
        {"\x1bP1$r0m\x1b\\", {}},
        {"\x1b_Gi=1;OK\x1b\\", {}},
        {"\x1b]52;c;cXE=\x18", {}},
        {"\x1b]0;t\x1aq", {"'q'"}},
        {"\x1b]0;\xc5\x9c title\x07", {}},   // U+015C holds the byte of the 8-bit ST
        {"\x1b^private message\x1b\\", {}},  // PM
        {"\x1b^q\x07", {}},
        {"\x1bXstart of string q\x1b\\", {}},  // SOS
        {"\x1b[201~", {}},
        // Escapes with intermediates (character sets, line attributes, conformance levels).
        {"\x1b(B", {}},
        {"\x1b)0", {}},
        {"\x1b#8", {}},
        {"\x1b F", {}},
        {"\x1b%G", {}},
        {"\x1b$(Bq", {"'q'"}},
        {"\x1b(0q", {"'q'"}},
        {"\x1b(", {"'(' alt"}},  // alone, then a pause: Alt plus the character
        {"\x1b ", {"' ' alt"}},
        {"\x1b(\x1b[A", {"'(' alt", "Up"}},
        {"\x1b(\x03", {"'c' ctrl"}},
        // 8-bit C1 introducers begin what their ESC forms begin; other C1 bytes are dropped.
        {"\x9b"
         "A",
         {"Up"}},
        {"\x9b"
         "1;5D",
         {"Left ctrl"}},
        {"\x8f"
         "P",
         {"F1"}},
        {"\x8f"
         "A",
         {"Up"}},
        {"\x9b"
         "I",
         {"FocusIn"}},
        {"\x9b"
         "?1;2c",
         {}},
        {"\x9b"
         "99x",
         {}},
        {"\x9b"
         "200~q\x1b[201~",
         {"Paste"}},
        {"\x9d"
         "0;title\x07",
         {}},
        {"\x9d"
         "0;title\x9c",
         {}},
        {"\x9d"
         "0;title\x9cq",
         {"'q'"}},
        {"\x90"
         "1$r0m\x9c",
         {}},
        {"\x90"
         "1$r0m\x1b\\",
         {}},
        {"\x9f"
         "Gi=1;OK\x9c",
         {}},
        {"\x9e"
         "private\x9c",
         {}},
        {"\x98"
         "string\x9c",
         {}},
        {"\x9d", {}},
        {"\x9b", {}},
        {"\x9c"
         "q",
         {"'q'"}},
        {"\x85"
         "q",
         {"'q'"}},
        {"\x1b\x9b"
         "A",
         {"Up alt"}},
        // Too long to keep: dropped up to the final byte, whatever the reads.
        {"\x1b[" + std::string(70, '0') + "1;5Aq", {"'q'"}},
        {"\x1b[" + std::string(64, '0') + "1~", {}},
        {"\x1b[" + std::string(63, '0') + "1~", {"Home"}},  // just short enough
        {"\x1bO" + std::string(70, '5') + "Aq", {"'q'"}},
        {"\x1b" + std::string(70, '(') + "Bq", {"'q'"}},
        {"\x1b" + std::string(70, '(') + "\x03", {"'c' ctrl"}},
        // Invalid UTF-8 is dropped; what follows it decodes.
        {"\xff", {}},
        {"\x80", {}},
        {"\xc3(", {"'('"}},
        {"\xc0\xaf", {}},
        {"\xed\xa0\x80", {}},
        {"\xf4\x90\x80\x80", {}},
        {"\xc2\x85", {}},  // C1 control
        {"\xe2\x82", {}},  // cut short, then a pause
        // Malformed sequences end at the first byte that cannot belong; that byte starts afresh.
        {"\x1b[1;\x03", {"'c' ctrl"}},
        {"\x1b[1;5\x1b[A", {"Up"}},
        {"\x1b]0;ti\x1b[B", {"Down"}},
        {"\x1b[1;5", {}},  // cut short, then a pause
        // Keys in a row.
        {"a\x1b[Ab", {"'a'", "Up", "'b'"}},
        {"\x1b[A\x1b[A\x1bOB", {"Up", "Up", "Down"}},
        {"qq", {"'q'", "'q'"}},
    };
    return cases;
}

TEST(KeyDecoderTest, DecodesRealTerminalSequences) {
    for (const auto& c : real_sequences()) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(decode({c.bytes}), c.events);
    }
}

TEST(KeyDecoderTest, SequenceSplitAtAnyByteDecodesTheSame) {
    for (const auto& c : real_sequences()) {
        for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
            SCOPED_TRACE(testing::PrintToString(c.bytes) + " cut at " + std::to_string(cut));
            EXPECT_EQ(decode({c.bytes.substr(0, cut), c.bytes.substr(cut)}), c.events);
        }
        // And one byte per read.
        SCOPED_TRACE(testing::PrintToString(c.bytes) + " byte by byte");
        EXPECT_EQ(decode(byte_by_byte(c.bytes)), c.events);
    }
}

TEST(KeyDecoderTest, LoneEscWaitsForThePause) {
    KeyDecoder decoder;
    decoder.feed("\x1b");
    EXPECT_FALSE(decoder.next().has_value());
    EXPECT_TRUE(decoder.has_pending());
    decoder.feed("[A");  // the rest came before the pause: one Up, no Esc
    EXPECT_EQ(describe(*decoder.next()), "Up");
    EXPECT_FALSE(decoder.has_pending());
    EXPECT_FALSE(decoder.flush_pending().has_value());

    decoder.feed("\x1b");
    EXPECT_FALSE(decoder.next().has_value());
    const auto esc = decoder.flush_pending();
    ASSERT_TRUE(esc.has_value());
    EXPECT_EQ(esc->key.key, Key::Esc);
    decoder.feed("[A");  // after the pause, these are two characters
    EXPECT_EQ(describe(*decoder.next()), "'['");
    EXPECT_EQ(describe(*decoder.next()), "'A'");
}

// Feeds the chunks with a pause after each one.
std::vector<std::string> decode_with_pauses(const std::vector<std::string>& chunks) {
    KeyDecoder decoder;
    std::vector<std::string> out;
    for (const auto& chunk : chunks) {
        decoder.feed(chunk);
        drain(decoder, out);
        pause(decoder, out);
    }
    return out;
}

TEST(KeyDecoderTest, PausesInsidePastesAndStringsCutNothing) {
    struct PauseCase {
        std::string bytes;
        std::size_t first_cut;  // before this the sequence is not yet known for what it is
        std::vector<std::string> events;
    };
    const std::vector<PauseCase> cases = {
        {"\x1b[200~q\x1b[201~z", 6, {"Paste", "'z'"}},
        {"\x1b[200~a\x1b[20\x1bq\x1b\x1b[201~z", 6, {"Paste", "'z'"}},
        {"\x1b[200~\x1b]0;x\x07\x1bP\x1b[201~z", 6, {"Paste", "'z'"}},
        {"\x1b]0;title q\x07z", 3, {"'z'"}},
        {"\x1b]11;rgb:0000/0000/0000\x1b\\z", 3, {"'z'"}},
        {"\x1bP1$r0m\x1b\\z", 3, {"'z'"}},
        {"\x1b_Gi=1;OK\x1b\\z", 3, {"'z'"}},
        {"\x1b^private q\x1b\\z", 3, {"'z'"}},
        {"\x1bXstring q\x1b\\z", 3, {"'z'"}},
        {"\x9d"
         "0;title q\x9cz",
         1,
         {"'z'"}},
    };
    for (const auto& c : cases) {
        for (std::size_t cut = c.first_cut; cut < c.bytes.size(); ++cut) {
            SCOPED_TRACE(testing::PrintToString(c.bytes) + " pause at " + std::to_string(cut));
            EXPECT_EQ(decode_with_pauses({c.bytes.substr(0, cut), c.bytes.substr(cut)}), c.events);
        }
        SCOPED_TRACE(testing::PrintToString(c.bytes) + " a pause after every byte");
        EXPECT_EQ(decode_with_pauses(byte_by_byte(c.bytes, c.first_cut)), c.events);
    }
}

TEST(KeyDecoderTest, NothingIsPendingInsideAPasteOrAString) {
    // An ESC at the end of a read inside a paste may begin its end: it is kept, and no pause can
    // turn it into Esc.
    KeyDecoder decoder;
    decoder.feed("\x1b[200~abc\x1b");
    EXPECT_FALSE(decoder.next().has_value());
    EXPECT_FALSE(decoder.has_pending());
    EXPECT_FALSE(decoder.flush_pending().has_value());
    decoder.feed("[201~");
    EXPECT_EQ(describe(*decoder.next()), "Paste");

    decoder.feed("\x1b]0;title\x1b");
    EXPECT_FALSE(decoder.next().has_value());
    EXPECT_FALSE(decoder.has_pending());
    EXPECT_FALSE(decoder.flush_pending().has_value());
    decoder.feed("\\q");
    EXPECT_EQ(describe(*decoder.next()), "'q'");
    EXPECT_FALSE(decoder.has_pending());
}

// The opener and closer the header gives its users (the page among them) are the bounds the
// decoder knows: between them keys are text, and each alone is no key.
TEST(KeyDecoderTest, PasteOpenerAndCloserBoundAPaste) {
    struct Bounds {
        std::string bytes;
        std::vector<std::string> events;
    };
    const std::string start(PASTE_START);
    const std::string end(PASTE_END);
    const Bounds cases[] = {
        {start + "qv\x1b[A" + end + "p", {"Paste", "'p'"}},
        {start + end, {"Paste"}},
        {"q" + start + "q", {"'q'"}},
        {end + "q", {"'q'"}},
    };
    for (const Bounds& c : cases) {
        SCOPED_TRACE(c.bytes);
        KeyDecoder decoder;
        std::vector<std::string> out;
        decoder.feed(c.bytes);
        drain(decoder, out);
        EXPECT_EQ(out, c.events);
    }
}

TEST(KeyDecoderTest, AHugePasteIsOneEvent) {
    KeyDecoder decoder;
    std::vector<std::string> out;
    decoder.feed("\x1b[200~");
    const std::string chunk = std::string(4095, 'q') + "\x1b";  // each read ends in an ESC
    for (int i = 0; i < 1000; ++i) {
        decoder.feed(chunk);
        drain(decoder, out);
        EXPECT_FALSE(decoder.has_pending());
    }
    decoder.feed("[201~v");
    drain(decoder, out);
    EXPECT_EQ(out, (std::vector<std::string>{"Paste", "'v'"}));
}

// Reports carry no key; a key is a press unless the terminal reported its kind, and only a
// character key carries a character.
void expect_well_formed(const Event& e, bool kind_reported) {
    if (e.type != Event::Type::Key) {
        EXPECT_EQ(e.key, KeyEvent{});
        return;
    }
    if (!kind_reported) {
        EXPECT_EQ(e.key.kind, KeyKind::Press);
    }
    EXPECT_EQ(e.key.ch != 0 || e.key.key == Key::Char, e.key.key == Key::Char);
}

TEST(KeyDecoderTest, EventsArePressesUnlessTheTerminalSaysOtherwise) {
    for (const auto& c : real_sequences()) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        KeyDecoder decoder;
        decoder.feed(c.bytes);
        // Only a terminal's own report (ESC[1;1:3A) makes anything but a press.
        const bool kind_reported = c.bytes.find(':') != std::string::npos;
        while (const auto e = decoder.next()) {
            expect_well_formed(*e, kind_reported);
        }
    }
}

// Uniform over 0..n-1 (n > 0) by rejection over the engine's raw output, so a seed gives the same
// input with every standard library.
std::size_t draw_below(std::mt19937& rng, std::size_t n) {
    const std::uint64_t range = std::uint64_t{std::mt19937::max()} + 1;
    const std::uint64_t limit = range - range % n;
    for (;;) {
        const std::uint64_t value = rng();
        if (value < limit) {
            return static_cast<std::size_t>(value % n);
        }
    }
}

// Cuts `bytes` into random pieces.
std::vector<std::string> random_chunks(const std::string& bytes, std::mt19937& rng) {
    std::vector<std::string> chunks;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t n = 1 + draw_below(rng, 8);
        chunks.push_back(bytes.substr(at, n));
        at += n;
    }
    return chunks;
}

TEST(KeyDecoderTest, RandomBytesNeverCrashAndSplitsNeverMatter) {
    std::mt19937 rng(20240611);
    // Bytes weighted towards the interesting ones, so sequences actually form.
    const std::string interesting =
        "\x1b[O];:?<0123456789~ABCDHPuIM$ (#X^_\x07\\\x18\x1a\xc3\xa9\xf0\x9f\x9b\x9d\x9c\x8f";
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const std::size_t n = draw_below(rng, 201);
        for (std::size_t i = 0; i < n; ++i) {
            const bool pick_interesting = draw_below(rng, 2) == 0;
            const std::size_t value = draw_below(rng, 256);
            bytes += pick_interesting ? interesting[value % interesting.size()]
                                      : static_cast<char>(value);
        }
        SCOPED_TRACE(testing::PrintToString(bytes));
        const auto whole = decode({bytes});
        ASSERT_EQ(decode(random_chunks(bytes, rng)), whole);
    }
}

// Input that the game must see as nothing (or as one report), with the events it gives.
struct Noise {
    std::string bytes;
    std::vector<std::string> events;
};

// A generator of input that mixes known keys with sequences that must vanish or be reports.
class NoiseGenerator {
  public:
    explicit NoiseGenerator(std::uint32_t seed) : rng_(seed) {}

    std::mt19937& rng() { return rng_; }

    Noise sequence() {
        switch (pick(11)) {
            case 0:
                return {unknown_csi(), {}};
            case 1:
                return {osc(), {}};
            case 2:
                return {"\x1bP" + random_text("$r0123qm;+", 0, 20) + "\x1b\\", {}};
            case 3:
                return {"\x1b[200~" + random_text("abcq \r\n\x03\x7f\x1b[20~", 0, 40) + "\x1b[201~",
                        {"Paste"}};
            case 4:
                return {x10_mouse(), {"Mouse"}};
            case 5:
                return {sgr_mouse(), {"Mouse"}};
            case 6:
                return pick(2) == 0 ? Noise{"\x1b[I", {"FocusIn"}} : Noise{"\x1b[O", {"FocusOut"}};
            case 7:
                return {"\x1b_" + random_text("Gi=1;OKq", 0, 20) + "\x1b\\", {}};
            case 8:
                return {pm_or_sos(), {}};
            case 9:
                return {escape_with_intermediates(), {}};
            default:
                return {eight_bit_string(), {}};
        }
    }

    std::size_t pick(std::size_t n) { return draw_below(rng_, n); }

  private:
    // CSI with any parameters and intermediates and a final that is no key. No '<' first (that
    // makes ESC[<..m a mouse report) and no '$' (after a bare number it is rxvt's final).
    std::string unknown_csi() {
        std::string s = "\x1b[";
        s += random_text("0123456789;:=>?<", 0, 12);
        s += random_text(" !\"#%&'()*+,-./", 0, 2);
        if (s.size() > 2 && s[2] == '<') {
            s[2] = '=';
        }
        const std::string finals = "JKLNTXefghlmnpqrstvwxyz`{|}";
        s += finals[pick(finals.size())];
        return s;
    }

    std::string osc() {  // ended by BEL or ST
        std::string s = "\x1b]" + random_text("0123456789;:/abcXYZ qQ", 0, 30);
        s += pick(2) == 0 ? "\x07" : "\x1b\\";
        return s;
    }

    std::string x10_mouse() {  // three raw bytes
        std::string s = "\x1b[M";
        for (int i = 0; i < 3; ++i) {
            s += static_cast<char>(32 + pick(224));
        }
        return s;
    }

    std::string sgr_mouse() {
        std::string s = "\x1b[<" + std::to_string(pick(64));
        s += ";" + std::to_string(pick(300));
        s += ";" + std::to_string(pick(100));
        s += pick(2) == 0 ? "M" : "m";
        return s;
    }

    std::string pm_or_sos() {
        std::string s = pick(2) == 0 ? "\x1b^" : "\x1bX";
        s += random_text("abcq ;:0123", 0, 20);
        s += pick(2) == 0 ? "\x07" : "\x1b\\";
        return s;
    }

    std::string escape_with_intermediates() {  // ESC ( B, ESC # 8, ESC SP F ...
        std::string s = "\x1b" + random_text(" !\"#$%&'()*+,-./", 1, 3);
        s += random_text("0Bq8FGA@~", 1, 1);
        return s;
    }

    std::string eight_bit_string() {  // OSC, DCS, APC, PM or SOS opened and closed by C1 bytes
        std::string s = random_text("\x9d\x90\x9f\x9e\x98", 1, 1);
        s += random_text("0;titleq\xc3\xa9", 0, 20);
        s += "\x9c";
        return s;
    }

    std::string random_text(const std::string& alphabet, std::size_t min, std::size_t max) {
        std::string s;
        const std::size_t n = min + pick(max - min + 1);
        for (std::size_t i = 0; i < n; ++i) {
            s += alphabet[pick(alphabet.size())];
        }
        return s;
    }

    std::mt19937 rng_;
};

// True when `c` is one key that needs no pause and leaves nothing behind to combine with what
// follows.
bool is_self_contained_key(const Case& c) {
    if (c.events.size() != 1) {
        return false;
    }
    KeyDecoder decoder;
    decoder.feed(c.bytes);
    std::vector<std::string> out;
    drain(decoder, out);
    return out == c.events && !decoder.has_pending();
}

TEST(KeyDecoderTest, UnknownSequencesBetweenKeysNeverLeak) {
    std::vector<const Case*> keys;
    for (const auto& c : real_sequences()) {
        if (is_self_contained_key(c)) {
            keys.push_back(&c);
        }
    }
    NoiseGenerator noise(7);
    for (int round = 0; round < 500; ++round) {
        std::string bytes;
        std::vector<std::string> expected;
        const std::size_t tokens = 1 + noise.pick(30);
        for (std::size_t t = 0; t < tokens; ++t) {
            if (noise.pick(2) == 0) {
                const Noise n = noise.sequence();
                bytes += n.bytes;
                expected.insert(expected.end(), n.events.begin(), n.events.end());
            } else {
                const Case& key = *keys[noise.pick(keys.size())];
                bytes += key.bytes;
                expected.push_back(key.events.front());
            }
        }
        SCOPED_TRACE(testing::PrintToString(bytes));
        ASSERT_EQ(decode({bytes}), expected);
        ASSERT_EQ(decode(random_chunks(bytes, noise.rng())), expected);
    }
}

TEST(KeyDecoderTest, OverlongSequencesAreDroppedWhole) {
    KeyDecoder decoder;
    decoder.feed("\x1b[");
    for (int i = 0; i < 10000; ++i) {
        decoder.feed("1;1;1;1;1;");
        EXPECT_FALSE(decoder.next().has_value());
    }
    decoder.feed("xq");  // the final byte ends it; then a real key
    EXPECT_EQ(describe(*decoder.next()), "'q'");

    decoder.feed("\x1b]");
    for (int i = 0; i < 10000; ++i) {
        decoder.feed("endless title ");
        EXPECT_FALSE(decoder.next().has_value());
    }
    decoder.feed("\x07q");
    EXPECT_EQ(describe(*decoder.next()), "'q'");
}

}  // namespace
}  // namespace kelvorn::tui
