// Terminal input: the events the terminal delivers (keys; focus, mouse and paste reports; resizes)
// and the decoder that turns raw input bytes into them. Pure (no I/O, no clock); reading the bytes,
// noticing a resize and timing a lone Esc belong to the terminal.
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
    // Key: a key, in `key`. Resize: the terminal changed size. FocusIn, FocusOut: the terminal's
    // window gained or lost the focus. Mouse: a mouse report (its details are not kept). Paste: a
    // bracketed paste, reported once when it ends (the text is not kept).
    enum class Type : std::uint8_t {
        Key,
        Resize,
        FocusIn,
        FocusOut,
        Mouse,
        Paste
    } type = Type::Key;
    KeyEvent key;  // meaningful when type == Type::Key

    friend constexpr bool operator==(const Event&, const Event&) = default;
};

// What a terminal sends around pasted text while bracketed paste is on (terminal_modes.hpp): the
// opener, the text, the closer.
inline constexpr std::string_view PASTE_START = "\x1b[200~";
inline constexpr std::string_view PASTE_END = "\x1b[201~";

// The bytes a terminal sends for a press of an arrow (ESC [ A to ESC [ D, no modifier) or of a
// character (its UTF-8); empty for any other key. For tools and tests that type into a game.
std::string typed_bytes(const KeyEvent& key);

// Bytes from a terminal in raw mode in, events out. What it promises:
// - Splits never matter: bytes fed in any number of pieces, with no pause between them, decode
//   exactly as if fed at once.
// - Keys: CSI and SS3 cursor and editing keys with modifiers and reported kinds (ESC[1;5D,
//   ESC[1;1:3A), F1-F12, rxvt's shifted and controlled forms (ESC[2$, ESC[3^), keys reported by
//   code point (ESC[99;5u, ESC[27;5;99~), UTF-8 characters, Ctrl+letter bytes (0x01-0x1A, except
//   Tab 0x09, Enter 0x0A/0x0D and Backspace 0x08, like 0x7F), Alt as an ESC prefix.
// - Focus reports, mouse reports (X10, SGR, urxvt) and a bracketed paste (ESC[200~ ... ESC[201~)
//   each become one event of their own type. A paste is one event however it is split and however
//   long the pauses inside it; nothing inside it is a key.
// - Every other well-formed sequence is consumed whole and dropped, never leaked as letters: other
//   CSI and SS3 sequences, OSC/DCS/APC/PM/SOS strings (ended by ESC \, BEL, CAN or SUB, and by the
//   C1 byte ST when a C1 byte opened them; a pause inside never ends one), escapes with
//   intermediates (ESC ( B, ESC # 8), 8-bit C1 introducers as raw bytes (0x9B A is Up, 0x9D
//   opens a string). Invalid UTF-8 and the other C1 controls are dropped.
// - Bounded: a sequence without end (an endless paste or string, a parameter list longer than 64
//   bytes) is dropped as it streams in; besides the last feed, only the start of an incomplete
//   sequence (under 70 bytes) is kept.
class KeyDecoder {
  public:
    void feed(std::string_view bytes);

    // The next complete event, if the bytes fed so far hold one.
    std::optional<Event> next();

    // To be called when no byte has followed for a short while: a lone ESC becomes Esc; ESC plus
    // one introducer byte ('[', 'O', ']', 'P', '_', '^', 'X', or an intermediate 0x20-0x2F such as
    // '(') becomes Alt plus that character; any other incomplete key sequence is dropped. Inside a
    // paste or a string (past its first byte) a pause means nothing: this does nothing there.
    // Returns at most one event: call next() until empty first, and call this again while
    // has_pending() (ESC ] ESC gives Alt+] and then Esc).
    std::optional<Event> flush_pending();

    // True while the bytes fed end in an incomplete sequence that a pause would settle (that
    // flush_pending would act on). False inside a paste or a string, which only their own end
    // bytes can close.
    bool has_pending() const;

  private:
    // Outside Normal, the decoder is inside a sequence whose bytes it drops as they arrive.
    // LongCsi and LongEscape: a CSI (or SS3) sequence, or an escape with intermediates, too long
    // to keep, dropped up to its final byte.
    enum class Mode : std::uint8_t { Normal, String, Paste, LongCsi, LongEscape };

    // What skipping the inside of a sequence came to: whether the sequence ended, and the event
    // it ended with, if any (the paste; Alt+] when ESC ] turned out to be a key).
    struct Skipped {
        bool ended = false;
        std::optional<Event> event;
    };

    Skipped skip_inside();  // by mode_
    Skipped skip_string();
    Skipped skip_paste();
    Skipped skip_overlong();
    std::string_view unread() const { return std::string_view(buffer_).substr(start_); }
    void consume(std::size_t n);
    void discard_unread();

    std::string buffer_;     // bytes fed and not yet decoded start at start_
    std::size_t start_ = 0;  // compacted lazily so feeding stays cheap
    Mode mode_ = Mode::Normal;
    // String mode: the character after the ESC that opened it (for a C1 byte, that byte less 0x40).
    char string_intro_ = 0;
    // String mode: opened by a C1 byte, so the C1 ST (0x9C) ends it too.
    bool string_eight_bit_ = false;
    // String mode: nothing but the introducer has come yet, so a pause (or another sequence
    // straight after) makes it Alt plus the introducer.
    bool string_may_be_alt_ = false;
};

}  // namespace kelvorn::tui
