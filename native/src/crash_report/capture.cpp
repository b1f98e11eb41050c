#include "crash_report/capture.h"

#include "crash_report/demangle.h"

#include <cxxabi.h>
#include <mutex>
#include <typeinfo>

namespace crash_report {
namespace {

std::mutex sink_mutex;
MessageSink active_sink;
ExceptionSink active_exception_sink;

std::string type_name(const std::type_info* type) {
    return type == nullptr ? "unknown" : demangle(type->name());
}

} // namespace

ExceptionInfo describe_exception(const std::exception_ptr& error) {
    if (!error) {
        return {"std::terminate", "terminate called without an active exception"};
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return {type_name(abi::__cxa_current_exception_type()), e.what()};
    } catch (...) {
        return {type_name(abi::__cxa_current_exception_type()), "unknown"};
    }
}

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

void set_exception_sink(ExceptionSink sink) {
    std::lock_guard lock(sink_mutex);
    active_exception_sink = std::move(sink);
}

namespace {

void send_to_exception_sink(const ExceptionInfo& error, std::string_view mechanism,
                            bool ends_process) {
    ExceptionSink sink;
    {
        std::lock_guard lock(sink_mutex);
        sink = active_exception_sink;
    }
    if (sink) {
        sink(error, mechanism, ends_process);
    }
}

} // namespace

void capture_exception(const std::exception_ptr& error, std::string_view mechanism) {
    send_to_exception_sink(describe_exception(error), mechanism, false);
}

void capture_fatal_error(std::string_view message) {
    send_to_exception_sink({"fatal error", std::string(message)}, "fatal", true);
}

} // namespace crash_report
