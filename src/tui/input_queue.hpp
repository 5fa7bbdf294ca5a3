// Input over time: the bytes a terminal sends, with the time they were read, in; key, paste and
// other events out, one at a time, and the moment a pending Esc would settle. Pure: the caller
// reads the bytes and the clock. Decoding itself belongs to keys.hpp.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "tui/clock.hpp"
#include "tui/keys.hpp"

namespace kelvorn::tui {

class InputQueue {
  public:
    // A lone ESC is Esc once this long has passed without another byte: a key sequence
    // (ESC [ A) arrives far quicker, a person typing ESC then '[' far slower.
    static constexpr Time ESC_GRACE = std::chrono::milliseconds{25};

    // Bytes read at `now`, in the order they came. No bytes change nothing.
    void feed(std::string_view bytes, Time now);

    // True when an event decoded from the bytes fed waits for next().
    bool has_event() const { return ready_.has_value(); }

    // The next event ready at `now`. Everything decoded from the bytes already fed comes first; an
    // incomplete sequence at the end (a lone ESC, or the start of a paste whose rest has not been
    // read yet) settles as keys only once ESC_GRACE has passed with no byte arriving, counted from
    // when the last decoded event was handed out. So events handled slowly never turn the start of
    // a sequence into presses: its rest, read meanwhile, completes it first.
    std::optional<Event> next(Time now);

    // When a pending sequence settles unless more bytes come; nullopt while events are still
    // queued or nothing is pending.
    std::optional<Time> deadline() const;

  private:
    // Moves the next event into ready_ if one is there by `now`.
    void fill(Time now);

    KeyDecoder decoder_;
    std::optional<Event> ready_;
    std::optional<Time> idle_since_;  // when the queue ran out of decoded events with bytes pending
};

}  // namespace kelvorn::tui
