/*
 * Keeps one process-wide sink behind a mutex. A capture copies it under the lock and calls the
 * copy after release, so a sink may itself capture.
 */
#include "support/crash/capture.h"

#include <mutex>

namespace support::crash {
namespace {

std::mutex sink_mutex;
MessageSink active_sink;

} // namespace

void set_message_sink(MessageSink sink) {
    std::lock_guard lock(sink_mutex);
    active_sink = std::move(sink);
}

void capture_message(MessageLevel level, std::string_view text) {
    MessageSink sink;
    {
        std::lock_guard lock(sink_mutex);
        sink = active_sink;
    }
    if (sink) {
        sink(level, text);
    }
}

} // namespace support::crash
