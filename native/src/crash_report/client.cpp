#include "crash_report/client.h"

#include "crash_report/event_context.h"
#include "crash_report/event_ids.h"

namespace crash_report {
namespace {

// Our own client, named and versioned apart from the app it reports for.
constexpr std::string_view sdk_name = "croplink.crash";
constexpr std::string_view sdk_version = "1.0.0";

std::string_view level_text(MessageLevel level) {
    switch (level) {
    case MessageLevel::Error:
        return "error";
    case MessageLevel::Warning:
        return "warning";
    case MessageLevel::Info:
        break;
    }
    return "info";
}

std::string client_name() {
    return std::string(sdk_name) + "/" + std::string(sdk_version);
}

} // namespace

Client::Client(ClientOptions options)
    : options_(std::move(options)),
      transport_(std::make_unique<Transport>(options_.dsn.envelope_url(),
                                             options_.dsn.auth_header(client_name()))) {
    if (!options_.auto_session) {
        return;
    }
    std::lock_guard lock(mutex_);
    session_ = Session{new_uuid(), std::chrono::system_clock::now()};
    send_session_update("ok");
}

Client::~Client() {
    close();
}

Json Client::envelope_header(const std::string& event_id) const {
    return {{"event_id", event_id},
            {"dsn", options_.dsn.text()},
            {"sent_at", rfc3339(std::chrono::system_clock::now())}};
}

std::optional<Json> Client::session_update(std::string_view status) {
    if (!session_) {
        return std::nullopt;
    }
    auto now = std::chrono::system_clock::now();
    Json update = {{"sid", session_->sid},
                   {"init", session_->init},
                   {"started", rfc3339(session_->started)},
                   {"timestamp", rfc3339(now)},
                   {"status", status},
                   {"errors", session_->errors}};
    if (status != "ok") {
        update["duration"] = std::chrono::duration<double>(now - session_->started).count();
        session_.reset();
    } else {
        session_->init = false;
    }
    update["attrs"] = {{"release", options_.release}, {"environment", options_.environment}};
    return update;
}

Json Client::prepare(Json event) {
    if (!event.contains("event_id")) {
        event["event_id"] = new_event_id();
    }
    event["timestamp"] = rfc3339(std::chrono::system_clock::now());
    event["platform"] = "native";
    event["release"] = options_.release;
    event["environment"] = options_.environment;
    event["sdk"] = {{"name", sdk_name}, {"version", sdk_version}};
    Json tags = event.value("tags", Json::object());
    for (const auto& [key, value] : tags_) {
        tags[key] = value;
    }
    if (!tags.empty()) {
        event["tags"] = std::move(tags);
    }
    if (!breadcrumbs_.empty()) {
        event["breadcrumbs"] = {{"values", Json(breadcrumbs_)}};
    }
    event["contexts"] = {{"os", os_context()}, {"device", device_context()}};
    event["debug_meta"] = {{"images", loaded_modules()}};
    return event;
}

void Client::send(Envelope envelope) {
    transport_->send(envelope.serialize());
}

void Client::send_session_update(std::string_view status) {
    auto update = session_update(status);
    if (!update) {
        return;
    }
    Envelope envelope(
        {{"sent_at", rfc3339(std::chrono::system_clock::now())}, {"dsn", options_.dsn.text()}});
    envelope.add_json("session", *update);
    send(std::move(envelope));
}

void Client::capture_message(MessageLevel level, std::string_view text) {
    capture_event({{"level", level_text(level)}, {"message", {{"formatted", text}}}});
}

std::string Client::capture_event(Json event, std::vector<Attachment> attachments) {
    std::lock_guard lock(mutex_);
    if (closed_) {
        return {};
    }
    event = prepare(std::move(event));
    std::string id = event["event_id"];
    std::string level = event.value("level", "error");
    if (session_ && (level == "error" || level == "fatal")) {
        ++session_->errors;
    }
    Envelope envelope(envelope_header(id));
    envelope.add_json("event", event);
    for (auto& a : attachments) {
        envelope.add_attachment(a.filename, a.attachment_type, std::move(a.bytes));
    }
    send(std::move(envelope));
    return id;
}

void Client::capture_fatal(const ExceptionInfo& error, std::string_view mechanism, Json stacktrace,
                           bool ends_process) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return;
        }
        Json exception = {{"type", error.type},
                          {"value", error.value},
                          {"mechanism", {{"type", mechanism}, {"handled", false}}},
                          {"stacktrace", std::move(stacktrace)}};
        Json event = prepare(
            {{"level", "fatal"}, {"exception", {{"values", Json::array({std::move(exception)})}}}});
        Envelope envelope(envelope_header(event["event_id"]));
        envelope.add_json("event", event);
        if (session_) {
            ++session_->errors;
            if (ends_process) {
                envelope.add_json("session", *session_update("crashed"));
            }
        }
        send(std::move(envelope));
    }
    if (ends_process) {
        flush(options_.shutdown_timeout);
    }
}

void Client::add_breadcrumb(Json breadcrumb) {
    if (!breadcrumb.is_object()) {
        return;
    }
    if (!breadcrumb.contains("timestamp")) {
        breadcrumb["timestamp"] = rfc3339(std::chrono::system_clock::now());
    }
    std::lock_guard lock(mutex_);
    breadcrumbs_.push_back(std::move(breadcrumb));
    while (breadcrumbs_.size() > options_.max_breadcrumbs) {
        breadcrumbs_.pop_front();
    }
}

void Client::send_envelope(std::string envelope) {
    std::lock_guard lock(mutex_);
    if (!closed_) {
        transport_->send(std::move(envelope));
    }
}

void Client::set_tag(std::string key, std::string value) {
    std::lock_guard lock(mutex_);
    tags_[std::move(key)] = std::move(value);
}

void Client::end_session_crashed() {
    {
        std::lock_guard lock(mutex_);
        if (!session_) {
            return;
        }
        send_session_update("crashed");
    }
    flush(options_.shutdown_timeout);
}

bool Client::flush(std::chrono::milliseconds timeout) {
    return transport_->flush(timeout);
}

void Client::close() {
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return;
        }
        send_session_update("exited");
        closed_ = true;
    }
    transport_->shutdown(options_.shutdown_timeout);
}

} // namespace crash_report
