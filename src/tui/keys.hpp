// Keyboard input: the events the terminal delivers and the decoder that turns raw input bytes into
// them. Pure (no I/O, no clock); reading the bytes and timing a lone Esc belong to the terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvorn::tui {

enum class Key : std::uint8_t {
    Char,  // a printable character, in KeyEvent::ch
    Up,
    Down,
    Left,
    Right,
    Enter,
    Tab,
    Backspace,
    Esc,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

struct Modifiers {
    bool shift = false, alt = false, ctrl = false;

    friend constexpr bool operator==(const Modifiers&, const Modifiers&) = default;
};

// Terminals report presses only, unless a keyboard protocol says otherwise (ESC[97;1:3u: 'a'
// released); this layer never invents repeats or releases.
enum class KeyKind : std::uint8_t { Press, Repeat, Release };

struct KeyEvent {
    Key key = Key::Char;
    char32_t ch = 0;  // the character when key == Key::Char (Ctrl+C is 'c' with ctrl), else 0
    Modifiers modifiers;
    KeyKind kind = KeyKind::Press;

    friend constexpr bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

struct Event {
    enum class Type : std::uint8_t { Key, Resize } type = Type::Key;
    KeyEvent key;  // meaningful when type == Type::Key

    friend constexpr bool operator==(const Event&, const Event&) = default;
};

// Bytes from a terminal in raw mode in, key events out. Incremental: a sequence split across two
// feeds decodes exactly as if it came in one. Understands what xterm-like terminals and tmux send:
// CSI and SS3 cursor and editing keys with modifiers (ESC[1;5D), F1-F12, UTF-8 characters,
// Ctrl+letter bytes (0x01-0x1A, except Tab 0x09, Enter 0x0A/0x0D and Backspace 0x08, like 0x7F),
// Alt as an ESC prefix. Anything else that is a well-formed sequence (other CSI
// sequences, mouse and focus reports, OSC/DCS/APC strings, bracketed paste and its contents) is
// consumed whole and dropped, never leaked as letters; invalid UTF-8 is dropped.
class KeyDecoder {
  public:
    void feed(std::string_view bytes);

    // The next complete event, if the bytes fed so far hold one.
    std::optional<Event> next();

    // To be called when no byte has followed for a short while: a lone ESC becomes Esc, ESC plus a
    // sequence introducer ('[', 'O', ...) becomes Alt plus that character, and any other incomplete
    // sequence is dropped. Returns at most one event: call next() until empty first, and call this
    // again while has_pending() (ESC ] ESC gives Alt+] and then Esc).
    std::optional<Event> flush_pending();

    // True while the bytes fed end in an incomplete sequence (flush_pending would act on them).
    bool has_pending() const;

  private:
    // Outside Normal, the decoder is inside a sequence whose bytes it drops as they arrive.
    enum class Mode : std::uint8_t { Normal, String, Paste, LongCsi };

    // String mode: drops bytes up to the terminator; true when it ended. An introducer followed at
    // once by another sequence was an Alt key after all: `event` then holds it.
    bool skip_string(std::optional<Event>& event);
    bool skip_paste();  // Paste mode: drops bytes up to ESC[201~; true when it ended
    bool skip_long_csi();
    std::string_view unread() const { return std::string_view(buffer_).substr(start_); }
    void consume(std::size_t n);

    std::string buffer_;     // bytes fed and not yet decoded start at start_
    std::size_t start_ = 0;  // compacted lazily so feeding stays cheap
    Mode mode_ = Mode::Normal;
    char string_intro_ = 0;         // String mode: the character after ESC that opened it
    bool string_has_body_ = false;  // String mode: any byte seen after the introducer
};

}  // namespace kelvorn::tui
