#include "tui/keys.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "tui/unicode.hpp"

namespace kelvorn::tui {

namespace {

constexpr char ESC = '\x1b';
// The opener's parameter, between ESC [ and the final ~.
constexpr std::string_view PASTE_START_BODY = PASTE_START.substr(2, PASTE_START.size() - 3);
constexpr unsigned char C1_STRING_TERMINATOR = 0x9C;
// A CSI or SS3 sequence with more parameter and intermediate bytes than this, or an escape with
// more intermediates, is dropped as it streams in: a malformed flood cannot grow the buffer. The
// limit counts the sequence's own bytes, so where the reads split it makes no difference.
constexpr std::size_t LONG_SEQUENCE = 64;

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

Event alt_char_event(char c) {
    return char_event(static_cast<unsigned char>(c), {false, true, false});
}

Event report_event(Event::Type type) {
    Event e;
    e.type = type;
    return e;
}

constexpr Modifiers SHIFT{true, false, false};
constexpr Modifiers CTRL{false, false, true};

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
    char32_t ch = code;
    const bool surrogate = ch >= 0xD800 && ch <= 0xDFFF;
    // Private-use codes above U+E000 in the protocol name keypad and media keys: not characters.
    const bool protocol_key = ch >= 57344 && ch <= 63743;
    if (is_control(ch) || surrogate || protocol_key || ch > 0x10FFFF) {
        return std::nullopt;
    }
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

// A terminal that reports key events says press, repeat or release after the modifiers
// (ESC[1;1:3A, ESC[97;1:3u); whatever key the sequence names carries that kind.
std::optional<Event> with_kind(std::optional<Event> e, const Parameters& p) {
    if (e) {
        e->key.kind = event_kind(p);
    }
    return e;
}

Key rxvt_arrow(char final) {  // 'a'-'d'
    constexpr Key arrows[] = {Key::Up, Key::Down, Key::Right, Key::Left};
    return arrows[final - 'a'];
}

bool is_parameter_or_intermediate(unsigned char b) {
    return b >= 0x20 && b <= 0x3F;
}
bool is_intermediate(unsigned char b) {
    return b >= 0x20 && b <= 0x2F;
}
bool is_final(unsigned char b) {  // of a CSI or SS3 sequence
    return b >= 0x40 && b <= 0x7E;
}
bool is_escape_final(unsigned char b) {  // of an escape with intermediates
    return b >= 0x30 && b <= 0x7E;
}
bool is_digit(unsigned char b) {
    return b >= '0' && b <= '9';
}
// OSC, DCS, APC, PM and SOS, by the character after ESC (or their C1 byte less 0x40).
bool is_string_introducer(char c) {
    return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X';
}

// The outcome of decoding at the front of the unread bytes.
struct Step {
    enum class Outcome : std::uint8_t {
        NeedMore,         // the front is an incomplete sequence
        Drop,             // `length` bytes form nothing this layer reports
        Emit,             // `length` bytes form `event`
        EnterString,      // `length` bytes open an OSC/DCS/APC/PM/SOS string
        EnterPaste,       // `length` bytes open a bracketed paste
        EnterLongCsi,     // `length` bytes start a CSI or SS3 sequence too long to keep
        EnterLongEscape,  // `length` bytes start an escape with too many intermediates
    };
    Outcome outcome = Outcome::NeedMore;
    std::size_t length = 0;
    Event event{};
    char intro = 0;          // EnterString: the introducer as the character after ESC
    bool eight_bit = false;  // EnterString: opened by a C1 byte

    static Step need_more() { return Step{}; }
    static Step drop(std::size_t n) { return Step{Outcome::Drop, n, {}}; }
    static Step emit(std::size_t n, Event e) { return Step{Outcome::Emit, n, e}; }
    static Step enter(Outcome outcome, std::size_t n) { return Step{outcome, n, {}}; }
    static Step string(std::size_t n, char intro, bool eight_bit) {
        return Step{Outcome::EnterString, n, {}, intro, eight_bit};
    }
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

// A single control byte: Ctrl+letter, except the bytes that are keys of their own.
Event control_key(unsigned char b) {
    switch (b) {
        case 0x00:
            return char_event(' ', CTRL);  // Ctrl+Space
        case 0x09:
            return key_event(Key::Tab);
        case 0x0A:
        case 0x0D:
            return key_event(Key::Enter);
        case 0x08:
        case 0x7F:
            return key_event(Key::Backspace);
        default:
            break;
    }
    if (b <= 0x1A) {
        return char_event(char32_t{'a'} + b - 1, CTRL);
    }
    return char_event(char32_t{b} + 0x40, CTRL);  // 0x1C-0x1F: Ctrl with \ ] ^ _
}

// Where the parameter and intermediate bytes of a CSI or SS3 sequence stop.
struct Scan {
    enum class Result : std::uint8_t {
        Incomplete,  // the bytes end first
        Overlong,    // more than LONG_SEQUENCE of them: `at` bytes are the sequence's start
        Stray,       // `at` is a byte that cannot belong: the sequence is malformed
        Final,       // `at` is the final byte
    };
    Result result = Result::Incomplete;
    std::size_t at = 0;
};

// rxvt ends a shifted key with '$' straight after its number (ESC[2$ is Shift+Insert); anywhere
// else '$' is an intermediate (ESC[?2026;2$y).
Scan scan_to_final(std::string_view s, std::size_t from) {
    bool digits_only = true;
    for (std::size_t i = from; i < s.size(); ++i) {
        const unsigned char b = byte_at(s, i);
        const bool rxvt_final = b == '$' && digits_only && i > from;
        if (is_final(b) || rxvt_final) {
            return {Scan::Result::Final, i};
        }
        if (!is_parameter_or_intermediate(b)) {
            return {Scan::Result::Stray, i};
        }
        if (i - from == LONG_SEQUENCE) {
            return {Scan::Result::Overlong, i};
        }
        digits_only = digits_only && is_digit(b);
    }
    return {Scan::Result::Incomplete, s.size()};
}

// The step for a CSI or SS3 sequence whose scan found no final byte.
Step unfinished(const Scan& scan) {
    switch (scan.result) {
        case Scan::Result::Incomplete:
            return Step::need_more();
        case Scan::Result::Overlong:
            return Step::enter(Step::Outcome::EnterLongCsi, scan.at);
        default:
            return Step::drop(scan.at);  // malformed: the stray byte is decoded afresh
    }
}

// The Linux console's F1-F5: CSI [ A-E.
Step decode_linux_function_key(std::string_view s, std::size_t prefix) {
    const std::size_t at = prefix + 1;
    if (s.size() <= at) {
        return Step::need_more();
    }
    const char c = s[at];
    if (c >= 'A' && c <= 'E') {
        return Step::emit(at + 1,
                          key_event(static_cast<Key>(static_cast<int>(Key::F1) + (c - 'A'))));
    }
    return Step::drop(is_final(byte_at(s, at)) ? at + 1 : at);
}

// Focus and mouse reports (X10 mouse reports are taken apart earlier: raw bytes follow them).
std::optional<Event> csi_report(char final, std::string_view body) {
    if (body.empty() && (final == 'I' || final == 'O')) {
        return report_event(final == 'I' ? Event::Type::FocusIn : Event::Type::FocusOut);
    }
    const bool sgr_mouse = (final == 'M' || final == 'm') && body.starts_with('<');
    const bool urxvt_mouse = final == 'M' && !body.empty() && parse_parameters(body).well_formed;
    if (sgr_mouse || urxvt_mouse) {
        return report_event(Event::Type::Mouse);
    }
    return std::nullopt;
}

// The keys with a number and a final of ~ (xterm), $ (rxvt: shift), ^ (rxvt: ctrl) or
// @ (rxvt: ctrl + shift); xterm's modifyOtherKeys sends ESC[27;modifiers;code~.
std::optional<Event> numbered_key(char final, const Parameters& p, Modifiers modifiers) {
    const unsigned code = p.get(0, 0);
    if (final == '~' && code == 27) {
        return with_kind(key_from_code_point(p.get(2, 0), modifiers), p);
    }
    const auto key = tilde_key(code);
    if (!key) {
        return std::nullopt;
    }
    Modifiers m = modifiers;
    m.shift = m.shift || final == '$' || final == '@';
    m.ctrl = m.ctrl || final == '^' || final == '@';
    return with_kind(key_event(*key, m), p);
}

// The key a CSI sequence with numeric parameters names, picked by its final byte.
std::optional<Event> csi_key(char final, const Parameters& p) {
    const Modifiers modifiers = modifiers_from_parameter(p.get(1, 1));
    if (const auto key = letter_key(final)) {
        // ESC[row;colR is a cursor position report, not F3: F1-F4 carry 1 (or nothing) first.
        const bool function_key = final >= 'P' && final <= 'S';
        if (function_key && p.get(0, 1) != 1) {
            return std::nullopt;
        }
        return with_kind(key_event(*key, modifiers), p);
    }
    switch (final) {
        case 'Z':  // back tab
            return key_event(Key::Tab, SHIFT);
        case 'a':  // rxvt's shifted arrows
        case 'b':
        case 'c':
        case 'd':
            return key_event(rxvt_arrow(final), SHIFT);
        case '~':
        case '$':
        case '^':
        case '@':
            return numbered_key(final, p, modifiers);
        case 'u':  // keys reported by code point: ESC[code;modifiers[:event]u
            return with_kind(key_from_code_point(p.get(0, 0), modifiers), p);
        default:  // cursor reports (R is taken above) and the rest
            return std::nullopt;
    }
}

std::optional<Event> csi_event(char final, std::string_view body) {
    if (const auto report = csi_report(final, body)) {
        return report;
    }
    const Parameters p = parse_parameters(body);
    if (!p.well_formed) {
        return std::nullopt;  // private (ESC[?..), with intermediates
    }
    return csi_key(final, p);
}

// s starts with CSI: ESC [ (prefix 2) or the C1 byte 0x9B (prefix 1).
Step decode_csi(std::string_view s, std::size_t prefix) {
    if (s.size() > prefix && s[prefix] == '[') {
        return decode_linux_function_key(s, prefix);
    }
    const Scan scan = scan_to_final(s, prefix);
    if (scan.result != Scan::Result::Final) {
        return unfinished(scan);
    }
    const char final = s[scan.at];
    const std::string_view body = s.substr(prefix, scan.at - prefix);
    const std::size_t length = scan.at + 1;
    if (final == 'M' && body.empty()) {  // an X10 mouse report: three raw bytes follow
        constexpr std::size_t X10_BYTES = 3;
        return s.size() < length + X10_BYTES
                   ? Step::need_more()
                   : Step::emit(length + X10_BYTES, report_event(Event::Type::Mouse));
    }
    if (final == '~' && body == PASTE_START_BODY) {
        return Step::enter(Step::Outcome::EnterPaste, length);
    }
    const std::optional<Event> event = csi_event(final, body);
    return event ? Step::emit(length, *event) : Step::drop(length);
}

std::optional<Event> ss3_key(char final, const Parameters& p) {
    // Old xterms send the modifier as the only parameter (ESC O 5 A); newer ones as the second.
    const Modifiers modifiers = modifiers_from_parameter(p.count > 0 ? p.get(p.count - 1, 1) : 1);
    if (const auto key = letter_key(final)) {
        return key_event(*key, modifiers);
    }
    if (final >= 'a' && final <= 'd') {  // rxvt's ctrl arrows
        return key_event(rxvt_arrow(final), CTRL);
    }
    if (final == 'M') {  // keypad Enter
        return key_event(Key::Enter, modifiers);
    }
    // The application keypad: ESC O j..y are * + , - . / 0-9, ESC O X is =.
    if (final >= 'j' && final <= 'y') {
        return char_event(static_cast<char32_t>('*' + (final - 'j')));
    }
    if (final == 'X') {
        return char_event('=');
    }
    return std::nullopt;
}

// s starts with SS3: ESC O (prefix 2) or the C1 byte 0x8F (prefix 1).
Step decode_ss3(std::string_view s, std::size_t prefix) {
    const Scan scan = scan_to_final(s, prefix);
    if (scan.result != Scan::Result::Final) {
        return unfinished(scan);
    }
    const std::size_t length = scan.at + 1;
    const Parameters p = parse_parameters(s.substr(prefix, scan.at - prefix));
    const std::optional<Event> event = p.well_formed ? ss3_key(s[scan.at], p) : std::nullopt;
    return event ? Step::emit(length, *event) : Step::drop(length);
}

// An escape with intermediates (ESC ( B, ESC # 8, ESC SP F): dropped whole. ESC plus one
// intermediate straight before another escape was Alt plus that character, pressed.
Step decode_intermediate_escape(std::string_view s) {  // s[1] is an intermediate
    for (std::size_t i = 1; i < s.size(); ++i) {
        const unsigned char b = byte_at(s, i);
        if (is_escape_final(b)) {
            return Step::drop(i + 1);
        }
        if (!is_intermediate(b)) {  // malformed: the stray byte is decoded afresh
            return i == 2 && b == ESC ? Step::emit(2, alt_char_event(s[1])) : Step::drop(i);
        }
        if (i - 1 == LONG_SEQUENCE) {
            return Step::enter(Step::Outcome::EnterLongEscape, i);
        }
    }
    return Step::need_more();
}

// Alt as an ESC prefix: decode the key that follows and add alt.
Step decode_alt_key(std::string_view s) {
    const Step inner = decode_front(s.substr(1));
    switch (inner.outcome) {
        case Step::Outcome::NeedMore:
            return Step::need_more();
        case Step::Outcome::Emit: {
            Event e = inner.event;
            e.key.modifiers.alt = true;
            return Step::emit(inner.length + 1, e);
        }
        default:  // invalid UTF-8 or a sequence after ESC: the ESC stands alone
            return Step::emit(1, key_event(Key::Esc));
    }
}

// What an introducer begins, in its ESC form (two bytes) or as an 8-bit C1 byte (one byte):
// a CSI or SS3 key, or a string; nothing when it begins none of them.
std::optional<Step> decode_introduced(std::string_view s, char intro, std::size_t length) {
    if (intro == '[') {
        return decode_csi(s, length);
    }
    if (intro == 'O') {
        return decode_ss3(s, length);
    }
    if (is_string_introducer(intro)) {
        return Step::string(length, intro, length == 1);
    }
    return std::nullopt;
}

Step decode_escape(std::string_view s) {
    if (s.size() < 2) {
        return Step::need_more();
    }
    const char intro = s[1];
    if (const std::optional<Step> step = decode_introduced(s, intro, 2)) {
        return *step;
    }
    if (intro == ESC) {
        return Step::emit(1, key_event(Key::Esc));  // the second ESC starts afresh
    }
    if (is_intermediate(byte_at(s, 1))) {
        return decode_intermediate_escape(s);
    }
    return decode_alt_key(s);
}

// An 8-bit C1 control byte: CSI, SS3 and the string introducers begin what their ESC forms
// begin; the other C1 controls are dropped.
Step decode_c1(std::string_view s) {
    const char intro = static_cast<char>(byte_at(s, 0) - 0x40);
    return decode_introduced(s, intro, 1).value_or(Step::drop(1));
}

Step decode_front(std::string_view s) {
    const unsigned char b = byte_at(s, 0);
    if (b == ESC) {
        return decode_escape(s);
    }
    if (b < 0x20 || b == 0x7F) {
        return Step::emit(1, control_key(b));
    }
    if (b < 0x7F) {
        return Step::emit(1, char_event(b));
    }
    if (b < 0xA0) {  // not a UTF-8 lead byte: an 8-bit C1 control
        return decode_c1(s);
    }
    return decode_character(s);
}

// What a pause makes of the unread bytes of an incomplete sequence: a lone ESC is Esc, ESC plus
// '[', 'O' or an intermediate is Alt plus that character; anything else is nothing.
std::optional<Event> lone_prefix_event(std::string_view rest) {
    if (rest.size() == 1 && rest[0] == ESC) {
        return key_event(Key::Esc);
    }
    const bool alt_key = rest.size() == 2 && rest[0] == ESC &&
                         (rest[1] == '[' || rest[1] == 'O' || is_intermediate(byte_at(rest, 1)));
    return alt_key ? std::optional<Event>(alt_char_event(rest[1])) : std::nullopt;
}

// The first byte that ends a string or may begin its end: BEL ends it, CAN and SUB cancel it,
// ESC may begin ST (ESC \) or another sequence; a string opened by a C1 byte also ends at the C1
// ST. Only such a string may hold it: in UTF-8 text the byte 0x9C is part of a character.
std::size_t string_end(std::string_view s, bool eight_bit) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char b = byte_at(s, i);
        const bool ends = b == 0x07 || b == 0x18 || b == 0x1A || b == ESC;
        if (ends || (eight_bit && b == C1_STRING_TERMINATOR)) {
            return i;
        }
    }
    return std::string_view::npos;
}

// How many bytes at the end of `s` could be the start of the paste's end, ESC[201~.
std::size_t paste_end_prefix_length(std::string_view s) {
    std::size_t keep = std::min(s.size(), PASTE_END.size() - 1);
    while (keep > 0 && s.substr(s.size() - keep) != PASTE_END.substr(0, keep)) {
        --keep;
    }
    return keep;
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
        discard_unread();
    }
}

void KeyDecoder::discard_unread() {
    buffer_.clear();
    start_ = 0;
}

std::optional<Event> KeyDecoder::next() {
    for (;;) {
        if (mode_ != Mode::Normal) {
            const Skipped skipped = skip_inside();
            if (!skipped.ended || skipped.event) {
                return skipped.event;
            }
        }
        if (unread().empty()) {
            return std::nullopt;
        }
        const Step step = decode_front(unread());
        if (step.outcome == Step::Outcome::NeedMore) {
            return std::nullopt;
        }
        consume(step.length);
        switch (step.outcome) {
            case Step::Outcome::Emit:
                return step.event;
            case Step::Outcome::EnterString:
                mode_ = Mode::String;
                string_intro_ = step.intro;
                string_eight_bit_ = step.eight_bit;
                string_may_be_alt_ = !step.eight_bit;
                break;
            case Step::Outcome::EnterPaste:
                mode_ = Mode::Paste;
                break;
            case Step::Outcome::EnterLongCsi:
                mode_ = Mode::LongCsi;
                break;
            case Step::Outcome::EnterLongEscape:
                mode_ = Mode::LongEscape;
                break;
            default:  // dropped
                break;
        }
    }
}

std::optional<Event> KeyDecoder::flush_pending() {
    switch (mode_) {
        case Mode::Normal: {
            const std::optional<Event> event = lone_prefix_event(unread());
            discard_unread();
            return event;
        }
        case Mode::String:
            if (!string_may_be_alt_) {
                return std::nullopt;
            }
            // ESC ] and nothing more (or only a lone ESC after it): Alt+], and the ESC stays.
            mode_ = Mode::Normal;
            return alt_char_event(string_intro_);
        case Mode::Paste:
            return std::nullopt;
        default:  // an overlong sequence cut short
            mode_ = Mode::Normal;
            discard_unread();
            return std::nullopt;
    }
}

bool KeyDecoder::has_pending() const {
    switch (mode_) {
        case Mode::Normal:
            return start_ < buffer_.size();
        case Mode::String:
            return string_may_be_alt_;
        case Mode::Paste:
            return false;
        default:
            return true;
    }
}

KeyDecoder::Skipped KeyDecoder::skip_inside() {
    switch (mode_) {
        case Mode::String:
            return skip_string();
        case Mode::Paste:
            return skip_paste();
        case Mode::LongCsi:
        case Mode::LongEscape:
            return skip_overlong();
        default:
            return Skipped{true, std::nullopt};
    }
}

KeyDecoder::Skipped KeyDecoder::skip_string() {
    const std::string_view s = unread();
    const std::size_t end = string_end(s, string_eight_bit_);
    if (end == std::string_view::npos) {
        string_may_be_alt_ = string_may_be_alt_ && s.empty();
        consume(s.size());
        return {};
    }
    if (s[end] != ESC) {
        consume(end + 1);
        mode_ = Mode::Normal;
        return Skipped{true, std::nullopt};
    }
    if (end + 1 == s.size()) {  // maybe the first half of ST: keep the ESC
        string_may_be_alt_ = string_may_be_alt_ && end == 0;
        consume(end);
        return {};
    }
    mode_ = Mode::Normal;
    if (s[end + 1] == '\\') {
        consume(end + 2);
        return Skipped{true, std::nullopt};
    }
    // An ESC before anything else ends the string and begins a sequence of its own; ESC ] straight
    // before another sequence was Alt+] pressed, not a string.
    Skipped skipped{true, std::nullopt};
    if (end == 0 && string_may_be_alt_) {
        skipped.event = alt_char_event(string_intro_);
    }
    consume(end);
    return skipped;
}

KeyDecoder::Skipped KeyDecoder::skip_paste() {
    const std::string_view s = unread();
    const std::size_t end = s.find(PASTE_END);
    if (end != std::string_view::npos) {
        consume(end + PASTE_END.size());
        mode_ = Mode::Normal;
        return Skipped{true, report_event(Event::Type::Paste)};
    }
    // Keep only a tail that could be the start of the end: ESC at the end of a read may be it.
    consume(s.size() - paste_end_prefix_length(s));
    return {};
}

KeyDecoder::Skipped KeyDecoder::skip_overlong() {
    const bool csi = mode_ == Mode::LongCsi;
    const std::string_view s = unread();
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char b = byte_at(s, i);
        const bool continues = csi ? is_parameter_or_intermediate(b) : is_intermediate(b);
        if (!continues) {
            const bool final = csi ? is_final(b) : is_escape_final(b);
            consume(final ? i + 1 : i);  // a stray byte is decoded afresh
            mode_ = Mode::Normal;
            return Skipped{true, std::nullopt};
        }
    }
    consume(s.size());
    return {};
}

std::string typed_bytes(const KeyEvent& key) {
    switch (key.key) {
        case Key::Up:
            return "\x1b[A";
        case Key::Down:
            return "\x1b[B";
        case Key::Right:
            return "\x1b[C";
        case Key::Left:
            return "\x1b[D";
        case Key::Char: {
            char utf8[4];
            return {utf8, encode_utf8(key.ch, utf8)};
        }
        default:
            return {};
    }
}

}  // namespace kelvorn::tui
