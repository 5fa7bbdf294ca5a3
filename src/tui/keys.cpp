#include "tui/keys.hpp"

#include <algorithm>
#include <array>

#include "tui/unicode.hpp"

namespace kelvorn::tui {

namespace {

constexpr char ESC = '\x1b';
constexpr std::string_view PASTE_END = "\x1b[201~";
// A CSI sequence longer than this without its final byte is dropped as it streams in, so a
// malformed flood cannot grow the buffer.
constexpr std::size_t LONG_CSI = 64;

unsigned char byte_at(std::string_view s, std::size_t i) {
    return static_cast<unsigned char>(s[i]);
}

Event key_event(Key key, Modifiers modifiers = {}) {
    Event e;
    e.key.key = key;
    e.key.modifiers = modifiers;
    return e;
}

Event char_event(char32_t ch, Modifiers modifiers = {}) {
    Event e = key_event(Key::Char, modifiers);
    e.key.ch = ch;
    return e;
}

// The modifier parameter of xterm-style sequences: 1 + (shift 1 | alt 2 | ctrl 4 | meta 8).
Modifiers modifiers_from_parameter(unsigned value) {
    const unsigned bits = value > 0 ? value - 1 : 0;
    return Modifiers{(bits & 1u) != 0, (bits & (2u | 8u)) != 0, (bits & 4u) != 0};
}

// The key a code point names in the keyboard protocols that report keys by number (CSI u and
// xterm's CSI 27;m;c~). Returns nothing for codes this layer has no key for.
std::optional<Event> key_from_code_point(unsigned code, Modifiers modifiers) {
    switch (code) {
        case 9:
            return key_event(Key::Tab, modifiers);
        case 13:
            return key_event(Key::Enter, modifiers);
        case 27:
            return key_event(Key::Esc, modifiers);
        case 8:
        case 127:
            return key_event(Key::Backspace, modifiers);
        default:
            break;
    }
    const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // Private-use codes above U+E000 in the protocol name keypad and media keys: not characters.
    const bool protocol_key = code >= 57344 && code <= 63743;
    if (control || surrogate || protocol_key || code > 0x10FFFF) {
        return std::nullopt;
    }
    char32_t ch = static_cast<char32_t>(code);
    if (modifiers.shift && ch >= 'a' && ch <= 'z') {
        ch = ch - 'a' + 'A';  // the protocol names the unshifted key; the game sees the character
    }
    return char_event(ch, modifiers);
}

// The numeric parameters of a CSI sequence: fields split on ';', sub-fields on ':'.
struct Parameters {
    static constexpr std::size_t MAX = 4;
    std::array<unsigned, MAX> value{};  // 0 when absent
    std::array<unsigned, MAX> sub{};    // the first sub-field (after ':'), 0 when absent
    std::size_t count = 0;
    bool well_formed = true;  // only digits, ';' and ':' (no private markers, no intermediates)

    unsigned get(std::size_t i, unsigned fallback) const {
        return i < count && value[i] != 0 ? value[i] : fallback;
    }
};

Parameters parse_parameters(std::string_view body) {
    Parameters p;
    if (body.empty()) {
        return p;
    }
    p.count = 1;
    std::size_t field = 0;
    std::size_t part = 0;  // 0: the field's value, 1: its first sub-field, more: ignored
    for (char c : body) {
        if (c >= '0' && c <= '9') {
            if (field < Parameters::MAX && part <= 1) {
                unsigned& target = part == 0 ? p.value[field] : p.sub[field];
                const auto digit = static_cast<unsigned>(c - '0');
                target = target > 100000 ? target : target * 10 + digit;  // saturates, no overflow
            }
        } else if (c == ';') {
            ++field;
            part = 0;
            p.count = std::min(field + 1, Parameters::MAX);
        } else if (c == ':') {
            ++part;
        } else {
            p.well_formed = false;
        }
    }
    return p;
}

// The event kind a terminal reports after the modifiers (1 or nothing: press, 2: repeat,
// 3: release).
KeyKind event_kind(const Parameters& p) {
    if (p.count < 2) {
        return KeyKind::Press;
    }
    switch (p.sub[1]) {
        case 2:
            return KeyKind::Repeat;
        case 3:
            return KeyKind::Release;
        default:
            return KeyKind::Press;
    }
}

std::optional<Key> tilde_key(unsigned code) {
    switch (code) {
        case 1:
        case 7:
            return Key::Home;
        case 2:
            return Key::Insert;
        case 3:
            return Key::Delete;
        case 4:
        case 8:
            return Key::End;
        case 5:
            return Key::PageUp;
        case 6:
            return Key::PageDown;
        case 11:
            return Key::F1;
        case 12:
            return Key::F2;
        case 13:
            return Key::F3;
        case 14:
            return Key::F4;
        case 15:
            return Key::F5;
        case 17:
            return Key::F6;
        case 18:
            return Key::F7;
        case 19:
            return Key::F8;
        case 20:
            return Key::F9;
        case 21:
            return Key::F10;
        case 23:
            return Key::F11;
        case 24:
            return Key::F12;
        default:
            return std::nullopt;
    }
}

// Final bytes shared by CSI and SS3 forms (ESC[A and ESCOA are both Up).
std::optional<Key> letter_key(char final) {
    switch (final) {
        case 'A':
            return Key::Up;
        case 'B':
            return Key::Down;
        case 'C':
            return Key::Right;
        case 'D':
            return Key::Left;
        case 'H':
            return Key::Home;
        case 'F':
            return Key::End;
        case 'P':
            return Key::F1;
        case 'Q':
            return Key::F2;
        case 'R':
            return Key::F3;
        case 'S':
            return Key::F4;
        default:
            return std::nullopt;
    }
}

bool is_parameter_or_intermediate(unsigned char b) {
    return b >= 0x20 && b <= 0x3F;
}
bool is_final(unsigned char b) {
    return b >= 0x40 && b <= 0x7E;
}

// The outcome of decoding at the front of the unread bytes.
struct Step {
    enum class Outcome : std::uint8_t {
        NeedMore,      // the front is an incomplete sequence
        Drop,          // `length` bytes form nothing this layer reports
        Emit,          // `length` bytes form `event`
        EnterString,   // `length` bytes open an OSC/DCS/APC/PM/SOS string
        EnterPaste,    // `length` bytes open a bracketed paste
        EnterLongCsi,  // `length` bytes are the start of an overlong CSI sequence
    };
    Outcome outcome = Outcome::NeedMore;
    std::size_t length = 0;
    Event event{};

    static Step need_more() { return Step{}; }
    static Step drop(std::size_t n) { return Step{Outcome::Drop, n, {}}; }
    static Step emit(std::size_t n, Event e) { return Step{Outcome::Emit, n, e}; }
};

Step decode_front(std::string_view s);

// A character of two to four bytes. One cut off by the end of what has arrived waits for the
// rest; malformed bytes are dropped (the offending byte is decoded afresh).
Step decode_character(std::string_view s) {
    const DecodedCodePoint c = decode_utf8(s);
    if (!c.valid) {
        const unsigned char lead = byte_at(s, 0);
        const bool cut_off = lead >= 0xC2 && lead <= 0xF4 && c.length == s.size();
        return cut_off ? Step::need_more() : Step::drop(c.length);
    }
    if (c.value < 0xA0) {  // C1 controls are not characters
        return Step::drop(c.length);
    }
    return Step::emit(c.length, char_event(c.value));
}

Step decode_csi(std::string_view s) {  // s starts with ESC [
    std::size_t i = 2;
    if (s.size() > 2 && s[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A-E
        if (s.size() < 4) {
            return Step::need_more();
        }
        const char c = s[3];
        if (c >= 'A' && c <= 'E') {
            return Step::emit(4,
                              key_event(static_cast<Key>(static_cast<int>(Key::F1) + (c - 'A'))));
        }
        return Step::drop(is_final(byte_at(s, 3)) ? 4 : 3);
    }
    while (i < s.size() && is_parameter_or_intermediate(byte_at(s, i))) {
        ++i;
    }
    if (i == s.size()) {
        return i > LONG_CSI ? Step{Step::Outcome::EnterLongCsi, i, {}} : Step::need_more();
    }
    if (!is_final(byte_at(s, i))) {
        return Step::drop(i);  // malformed: the stray byte is decoded afresh
    }
    const char final = s[i];
    const std::string_view body = s.substr(2, i - 2);
    const std::size_t length = i + 1;

    if (final == 'M' && body.empty()) {  // an X10 mouse report: three raw bytes follow
        return s.size() < length + 3 ? Step::need_more() : Step::drop(length + 3);
    }
    if (final == '~' && body == "200") {
        return Step{Step::Outcome::EnterPaste, length, {}};
    }
    const Parameters p = parse_parameters(body);
    if (!p.well_formed) {
        return Step::drop(length);  // private (ESC[?..), mouse (ESC[<..), with intermediates
    }
    const Modifiers modifiers = modifiers_from_parameter(p.get(1, 1));
    // A terminal that reports key events says press, repeat or release after the modifiers
    // (ESC[1;1:3A, ESC[97;1:3u); whatever key the sequence names carries that kind.
    const auto emit = [&, kind = event_kind(p)](Event e) {
        e.key.kind = kind;
        return Step::emit(length, e);
    };

    if (const auto key = letter_key(final)) {
        // ESC[row;colR is a cursor position report, not F3: F1-F4 carry 1 (or nothing) first.
        const bool function_key = final >= 'P' && final <= 'S';
        if (function_key && p.get(0, 1) != 1) {
            return Step::drop(length);
        }
        return emit(key_event(*key, modifiers));
    }
    switch (final) {
        case 'Z':  // back tab
            return Step::emit(length, key_event(Key::Tab, {true, false, false}));
        case 'a':  // rxvt's shifted arrows
        case 'b':
        case 'c':
        case 'd': {
            const Key arrows[] = {Key::Up, Key::Down, Key::Right, Key::Left};
            return Step::emit(length, key_event(arrows[final - 'a'], {true, false, false}));
        }
        case '~':
        case '$':    // rxvt: shift
        case '^':    // rxvt: ctrl
        case '@': {  // rxvt: ctrl + shift
            const unsigned code = p.get(0, 0);
            if (final == '~' && code == 27) {  // xterm's modifyOtherKeys: ESC[27;m;code~
                const auto e = key_from_code_point(p.get(2, 0), modifiers);
                return e ? emit(*e) : Step::drop(length);
            }
            const auto key = tilde_key(code);
            if (!key) {
                return Step::drop(length);
            }
            Modifiers m = modifiers;
            m.shift = m.shift || final == '$' || final == '@';
            m.ctrl = m.ctrl || final == '^' || final == '@';
            return emit(key_event(*key, m));
        }
        case 'u': {  // keys reported by code point: ESC[code;modifiers[:event]u
            const auto e = key_from_code_point(p.get(0, 0), modifiers);
            return e ? emit(*e) : Step::drop(length);
        }
        default:  // focus reports (I, O), cursor reports (R is taken above), and the rest
            return Step::drop(length);
    }
}

Step decode_ss3(std::string_view s) {  // s starts with ESC O
    std::size_t i = 2;
    while (i < s.size() && is_parameter_or_intermediate(byte_at(s, i))) {
        ++i;
    }
    if (i == s.size()) {
        return i > LONG_CSI ? Step{Step::Outcome::EnterLongCsi, i, {}} : Step::need_more();
    }
    if (!is_final(byte_at(s, i))) {
        return Step::drop(i);
    }
    const char final = s[i];
    const std::size_t length = i + 1;
    const Parameters p = parse_parameters(s.substr(2, i - 2));
    if (!p.well_formed) {
        return Step::drop(length);
    }
    // Old xterms send the modifier as the only parameter (ESC O 5 A); newer ones as the second.
    const Modifiers modifiers = modifiers_from_parameter(p.count > 0 ? p.get(p.count - 1, 1) : 1);

    if (const auto key = letter_key(final)) {
        return Step::emit(length, key_event(*key, modifiers));
    }
    if (final >= 'a' && final <= 'd') {  // rxvt's ctrl arrows
        const Key arrows[] = {Key::Up, Key::Down, Key::Right, Key::Left};
        return Step::emit(length, key_event(arrows[final - 'a'], {false, false, true}));
    }
    if (final == 'M') {  // keypad Enter
        return Step::emit(length, key_event(Key::Enter, modifiers));
    }
    // The application keypad: ESC O j..y are * + , - . / 0-9, ESC O X is =.
    if (final >= 'j' && final <= 'y') {
        return Step::emit(length, char_event(static_cast<char32_t>('*' + (final - 'j'))));
    }
    if (final == 'X') {
        return Step::emit(length, char_event('='));
    }
    return Step::drop(length);
}

Step decode_escape(std::string_view s) {
    if (s.size() < 2) {
        return Step::need_more();
    }
    switch (s[1]) {
        case '[':
            return decode_csi(s);
        case 'O':
            return decode_ss3(s);
        case ']':  // OSC
        case 'P':  // DCS
        case '_':  // APC
            return Step{Step::Outcome::EnterString, 2, {}};
        case ESC:
            return Step::emit(1, key_event(Key::Esc));  // the second ESC starts afresh
        default:
            break;
    }
    // Alt as an ESC prefix: decode the key that follows and add alt.
    const Step inner = decode_front(s.substr(1));
    switch (inner.outcome) {
        case Step::Outcome::NeedMore:
            return Step::need_more();
        case Step::Outcome::Emit: {
            Event e = inner.event;
            e.key.modifiers.alt = true;
            return Step::emit(inner.length + 1, e);
        }
        default:  // invalid UTF-8 after ESC: the ESC stands alone
            return Step::emit(1, key_event(Key::Esc));
    }
}

Step decode_front(std::string_view s) {
    const unsigned char b = byte_at(s, 0);
    if (b == ESC) {
        return decode_escape(s);
    }
    switch (b) {
        case 0x00:
            return Step::emit(1, char_event(' ', {false, false, true}));  // Ctrl+Space
        case 0x09:
            return Step::emit(1, key_event(Key::Tab));
        case 0x0A:
        case 0x0D:
            return Step::emit(1, key_event(Key::Enter));
        case 0x08:
        case 0x7F:
            return Step::emit(1, key_event(Key::Backspace));
        default:
            break;
    }
    if (b <= 0x1A) {
        return Step::emit(1, char_event(char32_t{'a'} + b - 1, {false, false, true}));
    }
    if (b < 0x20) {  // 0x1C-0x1F: Ctrl with \ ] ^ _
        return Step::emit(1, char_event(char32_t{b} + 0x40, {false, false, true}));
    }
    if (b < 0x7F) {
        return Step::emit(1, char_event(b));
    }
    return decode_character(s);
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > 0) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes);
}

void KeyDecoder::consume(std::size_t n) {
    start_ += n;
    if (start_ >= buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
}

std::optional<Event> KeyDecoder::next() {
    for (;;) {
        switch (mode_) {
            case Mode::String: {
                std::optional<Event> event;
                if (!skip_string(event)) {
                    return std::nullopt;
                }
                if (event) {
                    return event;
                }
                break;
            }
            case Mode::Paste:
                if (!skip_paste()) {
                    return std::nullopt;
                }
                break;
            case Mode::LongCsi:
                if (!skip_long_csi()) {
                    return std::nullopt;
                }
                break;
            case Mode::Normal:
                break;
        }
        if (unread().empty()) {
            return std::nullopt;
        }
        const Step step = decode_front(unread());
        switch (step.outcome) {
            case Step::Outcome::NeedMore:
                return std::nullopt;
            case Step::Outcome::Drop:
                consume(step.length);
                break;
            case Step::Outcome::Emit:
                consume(step.length);
                return step.event;
            case Step::Outcome::EnterString:
                string_intro_ = unread()[1];
                string_has_body_ = false;
                consume(step.length);
                mode_ = Mode::String;
                break;
            case Step::Outcome::EnterPaste:
                consume(step.length);
                mode_ = Mode::Paste;
                break;
            case Step::Outcome::EnterLongCsi:
                consume(step.length);
                mode_ = Mode::LongCsi;
                break;
        }
    }
}

std::optional<Event> KeyDecoder::flush_pending() {
    std::optional<Event> result;
    const std::string_view rest = unread();
    if (mode_ == Mode::String && !string_has_body_ && (rest.empty() || rest == "\x1b")) {
        // ESC ] and nothing more (or only a lone ESC after it): Alt+], and the ESC stays pending.
        mode_ = Mode::Normal;
        return char_event(static_cast<unsigned char>(string_intro_), {false, true, false});
    }
    if (mode_ == Mode::Normal) {
        if (rest.size() == 1 && rest[0] == ESC) {
            result = key_event(Key::Esc);
        } else if (rest.size() == 2 && rest[0] == ESC && (rest[1] == '[' || rest[1] == 'O')) {
            result = char_event(static_cast<unsigned char>(rest[1]), {false, true, false});
        }
    }
    mode_ = Mode::Normal;
    buffer_.clear();
    start_ = 0;
    return result;
}

bool KeyDecoder::has_pending() const {
    return mode_ != Mode::Normal || start_ < buffer_.size();
}

bool KeyDecoder::skip_string(std::optional<Event>& event) {
    const std::string_view s = unread();
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\x07' || c == '\x18' || c == '\x1a') {  // BEL ends it; CAN and SUB cancel it
            consume(i + 1);
            mode_ = Mode::Normal;
            return true;
        }
        if (c == ESC) {
            if (i + 1 == s.size()) {
                string_has_body_ = string_has_body_ || i > 0;
                consume(i);  // maybe the first half of ST: keep the ESC
                return false;
            }
            const bool terminator = s[i + 1] == '\\';
            if (!terminator && i == 0 && !string_has_body_) {
                // ESC ] straight before another sequence was Alt+] pressed, not a string.
                event = char_event(static_cast<unsigned char>(string_intro_), {false, true, false});
            }
            // ESC \ is the string terminator; an ESC before anything else ends the string and
            // begins a sequence of its own.
            consume(terminator ? i + 2 : i);
            mode_ = Mode::Normal;
            return true;
        }
    }
    string_has_body_ = string_has_body_ || !s.empty();
    consume(s.size());
    return false;
}

bool KeyDecoder::skip_paste() {
    const std::string_view s = unread();
    const std::size_t end = s.find(PASTE_END);
    if (end != std::string_view::npos) {
        consume(end + PASTE_END.size());
        mode_ = Mode::Normal;
        return true;
    }
    // Keep only a tail that could be the start of the terminator.
    std::size_t keep = std::min(s.size(), PASTE_END.size() - 1);
    while (keep > 0 && s.substr(s.size() - keep) != PASTE_END.substr(0, keep)) {
        --keep;
    }
    consume(s.size() - keep);
    return false;
}

bool KeyDecoder::skip_long_csi() {
    const std::string_view s = unread();
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char b = byte_at(s, i);
        if (!is_parameter_or_intermediate(b)) {
            consume(is_final(b) ? i + 1 : i);
            mode_ = Mode::Normal;
            return true;
        }
    }
    consume(s.size());
    return false;
}

}  // namespace kelvorn::tui
