// Fuzzes the key decoder: bytes in, events out. Checks that where the reads split the input never
// changes the events, and that a complete sequence the decoder must drop (a string, a paste, an
// escape with intermediates, a private CSI sequence) lets no key out before its end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tui/keys.hpp"

namespace {

using kelvorn::tui::Event;
using kelvorn::tui::Key;
using kelvorn::tui::KeyDecoder;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "key decoder: %s\n", what);
        std::abort();
    }
}

void drain(KeyDecoder& decoder, std::vector<Event>& out) {
    while (const auto e = decoder.next()) {
        out.push_back(*e);
    }
}

// Feeds the chunks one after another with no pause between them, then pauses until nothing is
// pending.
std::vector<Event> decode(const std::vector<std::string_view>& chunks) {
    KeyDecoder decoder;
    std::vector<Event> out;
    for (const std::string_view chunk : chunks) {
        decoder.feed(chunk);
        drain(decoder, out);
    }
    for (int pauses = 0; decoder.has_pending() && pauses < 4; ++pauses) {
        if (const auto e = decoder.flush_pending()) {
            out.push_back(*e);
        }
        drain(decoder, out);
    }
    check(!decoder.has_pending(), "still pending after the pauses");
    return out;
}

// Cuts `bytes` into pieces of 1-16 bytes drawn from a small generator seeded with `seed`; seed 0
// cuts after every byte.
std::vector<std::string_view> split(std::string_view bytes, std::uint8_t seed) {
    std::vector<std::string_view> chunks;
    std::uint32_t state = 0x9E3779B9u ^ seed;
    for (std::size_t at = 0; at < bytes.size();) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const std::size_t n = seed == 0 ? 1 : 1 + state % 16;
        chunks.push_back(bytes.substr(at, n));
        at += n;
    }
    return chunks;
}

void check_splits_do_not_matter(std::string_view bytes, std::uint8_t seed) {
    const std::vector<Event> whole = decode({bytes});
    check(decode(split(bytes, seed)) == whole, "a split read decodes differently");
    check(decode(split(bytes, 0)) == whole, "byte-by-byte reads decode differently");
}

std::string without(std::string_view body, std::string_view bytes) {
    std::string s;
    for (const char c : body) {
        if (bytes.find(c) == std::string_view::npos) {
            s += c;
        }
    }
    return s;
}

std::string mapped(std::string_view body, unsigned char low, unsigned char count) {
    std::string s;
    for (const char c : body) {
        s += static_cast<char>(low + static_cast<unsigned char>(c) % count);
    }
    return s;
}

// A complete sequence the decoder must consume whole, built around the fuzzer's bytes, then 'z'.
struct Wrapped {
    std::string bytes;
    bool reports_allowed = false;  // mouse reports may come before the 'z'
    bool paste = false;            // exactly one paste event comes before the 'z'
};

std::optional<Wrapped> wrap(std::uint8_t kind, std::string_view body) {
    constexpr std::string_view ENDERS = "\x07\x18\x1a\x1b";  // BEL, CAN, SUB, ESC
    constexpr std::string_view PASTE_END = "\x1b[201~";
    const char choice = static_cast<char>(kind >> 3);
    switch (kind % 8) {
        case 1: {  // OSC, DCS, APC, PM or SOS, ended by ST
            const std::string_view intros = "]P_^X";
            std::string bytes = "\x1b";
            bytes += intros[static_cast<std::size_t>(choice) % 5];
            bytes += without(body, ENDERS);
            bytes += "\x1b\\z";
            return Wrapped{bytes};
        }
        case 2: {  // the same opened and closed by C1 bytes
            const std::string_view intros = "\x9d\x90\x9f\x9e\x98";
            return Wrapped{std::string(1, intros[static_cast<std::size_t>(choice) % 5]) +
                           without(without(body, ENDERS), "\x9c") + "\x9cz"};
        }
        case 3: {  // a bracketed paste
            std::string bytes = "\x1b[200~" + std::string(body) + std::string(PASTE_END);
            if (bytes.find(PASTE_END) != bytes.size() - PASTE_END.size()) {
                return std::nullopt;  // the body holds the paste's end itself
            }
            return Wrapped{bytes + "z", false, true};
        }
        case 4: {  // an escape with intermediates and its final byte
            if (body.empty()) {
                return std::nullopt;
            }
            const std::string final = mapped(body.substr(body.size() - 1), 0x30, 0x4F);
            return Wrapped{"\x1b " + mapped(body.substr(0, body.size() - 1), 0x20, 0x10) + final +
                           "z"};
        }
        case 5: {  // a private CSI sequence (ESC[<..M is a mouse report)
            if (body.empty()) {
                return std::nullopt;
            }
            const std::string marker(1, "<=>?"[static_cast<std::size_t>(choice) % 4]);
            const std::string final = mapped(body.substr(body.size() - 1), 0x40, 0x3F);
            return Wrapped{"\x1b[" + marker + mapped(body.substr(0, body.size() - 1), 0x20, 0x20) +
                               final + "z",
                           true};
        }
        default:
            return std::nullopt;
    }
}

bool is_letter_z(const Event& e) {
    return e.type == Event::Type::Key && e.key.key == Key::Char && e.key.ch == U'z' &&
           e.key.modifiers == kelvorn::tui::Modifiers{};
}

// Everything before the final 'z' is a report the wrapped sequence may give, never a key.
void check_nothing_leaks(const Wrapped& w) {
    const std::vector<Event> events = decode({w.bytes});
    check(!events.empty() && is_letter_z(events.back()), "the key after a sequence is lost");
    std::size_t pastes = 0;
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        const Event::Type type = events[i].type;
        pastes += type == Event::Type::Paste ? 1 : 0;
        const bool allowed = (w.paste && type == Event::Type::Paste) ||
                             (w.reports_allowed && type == Event::Type::Mouse);
        check(allowed, "an event comes out of a sequence that must be dropped");
    }
    check(pastes == (w.paste ? 1u : 0u), "a paste is not exactly one event");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::uint8_t seed = size > 0 ? data[0] : 0;
    check_splits_do_not_matter(bytes, seed);
    if (size < 2) {
        return 0;
    }
    if (const auto w = wrap(data[1], bytes.substr(2))) {
        check_nothing_leaks(*w);
        check_splits_do_not_matter(w->bytes, seed);
    }
    return 0;
}
