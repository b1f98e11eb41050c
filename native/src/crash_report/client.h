#pragma once

#include "crash_report/capture.h"
#include "crash_report/dsn.h"
#include "crash_report/envelope.h"
#include "crash_report/transport.h"

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace crash_report {

// ClientOptions
//
// How a client reports. Everything but the address and the release has the
// service's usual default.
struct ClientOptions {
    Dsn dsn;
    std::string release;
    std::string environment = "production";
    // Starts a release-health session when the client is created.
    bool auto_session = true;
    std::size_t max_breadcrumbs = 100;
    std::chrono::milliseconds shutdown_timeout{2000};
};

// Attachment
//
// A file sent along with one event.
struct Attachment {
    std::string filename;
    std::string attachment_type;
    std::string bytes;
};

// Client
//
// A client of the crash-reporting service: it fills in every event (release,
// environment, tags, breadcrumbs, device and OS contexts, loaded modules),
// keeps the session and sends everything through its transport thread.
// Thread-safe.
class Client {
  public:
    explicit Client(ClientOptions options);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // capture_message
    //
    // Sends a message event (no stack trace).
    void capture_message(MessageLevel level, std::string_view text);

    // capture_fatal
    //
    // Sends an unhandled error as a fatal event with `stacktrace`. When it ends
    // the process, the session ends as crashed in the same upload and the
    // transport gets the shutdown time to deliver it.
    void capture_fatal(const ExceptionInfo& error, std::string_view mechanism, Json stacktrace,
                       bool ends_process);

    // capture_event
    //
    // Fills in and sends a prepared event with its attachments; gives its id.
    std::string capture_event(Json event, std::vector<Attachment> attachments = {});

    // add_breadcrumb
    //
    // Keeps one breadcrumb for later events; the oldest go beyond the limit.
    void add_breadcrumb(Json breadcrumb);

    // send_envelope
    //
    // Forwards an envelope that another client (the page's) built.
    void send_envelope(std::string envelope);

    // set_tag
    //
    // A tag put on every later event.
    void set_tag(std::string key, std::string value);

    // end_session_crashed
    //
    // Ends the session as crashed and waits for the upload (crash paths whose
    // event another process sends).
    void end_session_crashed();

    // flush
    //
    // Waits up to `timeout` for queued uploads.
    bool flush(std::chrono::milliseconds timeout);

    // close
    //
    // Ends the session as exited and drains for the shutdown time. Later
    // captures are dropped.
    void close();

  private:
    struct Session {
        std::string sid;
        std::chrono::system_clock::time_point started;
        bool init = true;
        int errors = 0;
    };

    Json envelope_header(const std::string& event_id) const;
    Json prepare(Json event);
    // The session's update, ending it when `status` is not "ok"; caller holds mutex_.
    std::optional<Json> session_update(std::string_view status);
    void send(Envelope envelope);
    // Sends the session's update on its own; caller holds mutex_.
    void send_session_update(std::string_view status);

    ClientOptions options_;
    std::mutex mutex_;
    std::map<std::string, std::string> tags_;
    std::deque<Json> breadcrumbs_;
    std::optional<Session> session_;
    bool closed_ = false;
    std::unique_ptr<Transport> transport_;
};

} // namespace crash_report
