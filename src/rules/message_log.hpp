// The message log: complete text lines, newest first. Every producer inserts at the
// front; lines are never changed or removed.
#pragma once

#include <deque>
#include <string>

namespace kelvorn::message_log {

using MessageLog = std::deque<std::string>;

}  // namespace kelvorn::message_log
