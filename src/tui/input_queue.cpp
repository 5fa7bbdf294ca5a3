#include "tui/input_queue.hpp"

#include <utility>

namespace kelvorn::tui {

void InputQueue::feed(std::string_view bytes, Time now) {
    if (bytes.empty()) {
        return;  // a wait that brought nothing: the grace goes on
    }
    decoder_.feed(bytes);
    idle_since_.reset();
    fill(now);
}

std::optional<Event> InputQueue::next(Time now) {
    fill(now);
    std::optional<Event> event = std::exchange(ready_, std::nullopt);
    fill(now);
    return event;
}

std::optional<Time> InputQueue::deadline() const {
    if (ready_ || !idle_since_) {
        return std::nullopt;
    }
    return *idle_since_ + ESC_GRACE;
}

void InputQueue::fill(Time now) {
    while (!ready_) {
        ready_ = decoder_.next();
        if (ready_) {
            return;
        }
        if (!decoder_.has_pending()) {
            idle_since_.reset();
            return;
        }
        if (!idle_since_) {
            idle_since_ = now;  // the queue ran dry here: the grace starts now
        }
        if (now < *idle_since_ + ESC_GRACE) {
            return;
        }
        // Nothing followed within the grace: the pending bytes settle (a lone ESC is Esc). The
        // grace is not started again: ESC ] ESC settles as Alt+] and then Esc at once.
        ready_ = decoder_.flush_pending();
    }
}

}  // namespace kelvorn::tui
