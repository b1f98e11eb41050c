#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

// The process-wide entry to crash reporting. Code that reports a handled
// failure calls capture_message, code that survives an unexpected one calls
// capture_exception; both do nothing while no client is active.
namespace crash_report {

enum class MessageLevel { Error, Warning, Info };

using MessageSink = std::function<void(MessageLevel, std::string_view)>;

// ExceptionInfo
//
// What an event says about an error: its type name and its text.
struct ExceptionInfo {
    std::string type;
    std::string value;
};

// describe_exception
//
// The demangled type and what() of a caught exception ("unknown" for one that
// does not derive from std::exception).
ExceptionInfo describe_exception(const std::exception_ptr& error);

// ExceptionSink
//
// Reports an error that ended a task or, with `ends_process`, the process,
// with the current stack.
using ExceptionSink =
    std::function<void(const ExceptionInfo&, std::string_view mechanism, bool ends_process)>;

// set_message_sink
//
// Installs the active client's message capture (an empty function removes it).
void set_message_sink(MessageSink sink);

// capture_message
//
// Sends a message event to the active client, if there is one.
void capture_message(MessageLevel level, std::string_view text);

// set_exception_sink
//
// Installs the active client's capture of unexpected failures (empty removes it).
void set_exception_sink(ExceptionSink sink);

// capture_exception
//
// Reports an exception that ended a task (not the process) as a fatal event;
// `mechanism` names what caught it.
void capture_exception(const std::exception_ptr& error, std::string_view mechanism);

// capture_fatal_error
//
// Reports a failed expectation that ends the process, with its text, as a
// fatal event; the caller aborts right after.
void capture_fatal_error(std::string_view message);

} // namespace crash_report
