#pragma once

#include "testing/http_listen.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

// One item of a received envelope: its header and payload (JSON payloads parsed).
struct ReceivedItem {
    nlohmann::json header;
    std::string payload;
    nlohmann::json json() const { return nlohmann::json::parse(payload); }
    std::string type() const { return header.value("type", ""); }
};

struct ReceivedEnvelope {
    std::string auth;
    std::string path;
    nlohmann::json header;
    std::vector<ReceivedItem> items;
};

// parse_envelope
//
// Splits an uploaded envelope by the lengths its item headers give.
inline ReceivedEnvelope parse_envelope(const std::string& body) {
    ReceivedEnvelope envelope;
    auto line_end = body.find('\n');
    envelope.header = nlohmann::json::parse(body.substr(0, line_end));
    std::size_t at = line_end + 1;
    while (at < body.size()) {
        line_end = body.find('\n', at);
        ReceivedItem item;
        item.header = nlohmann::json::parse(body.substr(at, line_end - at));
        std::size_t length = item.header.at("length");
        item.payload = body.substr(line_end + 1, length);
        at = line_end + 1 + length + 1;
        envelope.items.push_back(std::move(item));
    }
    return envelope;
}

// EnvelopeSink
//
// A local HTTP endpoint on 127.0.0.1 standing in for the crash-reporting
// service: it keeps every envelope posted to it.
class EnvelopeSink {
  public:
    EnvelopeSink() {
        server_.Post(R"(/api/(\d+)/envelope/)",
                     [this](const httplib::Request& req, httplib::Response& res) {
                         auto envelope = parse_envelope(req.body);
                         envelope.auth = req.get_header_value("X-Sentry-Auth");
                         envelope.path = req.path;
                         {
                             std::lock_guard lock(mutex_);
                             envelopes_.push_back(std::move(envelope));
                         }
                         arrived_.notify_all();
                         res.set_content("{}", "application/json");
                     });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = listen_in_background(server_);
    }
    ~EnvelopeSink() {
        server_.stop();
        thread_.join();
    }

    std::string dsn() const {
        return "http://publickey:secretkey@127.0.0.1:" + std::to_string(port_) + "/42";
    }

    // wait_for_item
    //
    // The first received item that `match` accepts, waiting up to `timeout`
    // for it to arrive; an item with a null header when none did.
    ReceivedItem wait_for_item(const std::function<bool(const ReceivedItem&)>& match,
                               std::chrono::seconds timeout = std::chrono::seconds(15)) {
        std::unique_lock lock(mutex_);
        ReceivedItem found;
        arrived_.wait_for(lock, timeout, [&] {
            for (const auto& e : envelopes_) {
                for (const auto& item : e.items) {
                    if (match(item)) {
                        found = item;
                        return true;
                    }
                }
            }
            return false;
        });
        return found;
    }

    std::vector<ReceivedEnvelope> envelopes() {
        std::lock_guard lock(mutex_);
        return envelopes_;
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<ReceivedEnvelope> envelopes_;
};

// is_item
//
// Matches items of one type whose JSON payload passes `check`.
inline std::function<bool(const ReceivedItem&)>
is_item(std::string type, std::function<bool(const nlohmann::json&)> check = nullptr) {
    return [type = std::move(type), check = std::move(check)](const ReceivedItem& item) {
        if (item.type() != type) {
            return false;
        }
        if (!check) {
            return true;
        }
        auto parsed = nlohmann::json::parse(item.payload, nullptr, false);
        return !parsed.is_discarded() && check(parsed);
    };
}
