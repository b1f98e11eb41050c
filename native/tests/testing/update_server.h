/*
 * Runs an httplib server on a thread of its own for as long as the object lives, answering GET
 * requests from a table that put() fills. Tests write that table while handler threads read it, so
 * both sides take the mutex; the request count is atomic and is read without it.
 */
#pragma once

#include "testing/http_listen.h"

#include <atomic>
#include <httplib.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// UpdateServer
//
// A local HTTP update server on 127.0.0.1 (a free port): serves the bodies put
// at paths, whole with their length, without a length (chunked), or cut off
// halfway after announcing the whole length. Counts every request.
class UpdateServer {
  public:
    enum class Delivery { Whole, Chunked, CutOff };

    UpdateServer() {
        server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            // Counted before the lookup, so a request answered with 404 counts too.
            ++requests_;
            std::lock_guard lock(mutex_);
            auto found = routes_.find(req.path);
            if (found == routes_.end()) {
                res.status = 404;
                return;
            }
            // The content providers run after the handler has returned and the lock is gone, on
            // the copy that serve() made, so a later put() does not change a response under way.
            serve(found->second, res);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = listen_in_background(server_);
    }
    ~UpdateServer() {
        // listen_after_bind() returns only after stop(), so joining first would wait forever.
        server_.stop();
        thread_.join();
    }

    void put(const std::string& path, std::string body, Delivery delivery = Delivery::Whole) {
        std::lock_guard lock(mutex_);
        routes_[path] = {std::move(body), delivery};
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    int requests() const { return requests_; }

  private:
    struct Route {
        std::string body;
        Delivery delivery = Delivery::Whole;
    };

    static void serve(const Route& route, httplib::Response& res) {
        // The providers outlive this call and its reference to the route, so they share ownership
        // of a copy.
        auto body = std::make_shared<std::string>(route.body);
        switch (route.delivery) {
        case Delivery::Whole:
            res.set_content(*body, "application/octet-stream");
            return;
        case Delivery::Chunked:
            res.set_chunked_content_provider(
                "application/octet-stream", [body](std::size_t offset, httplib::DataSink& sink) {
                    // A body of 15000 bytes goes out as 7000, 7000 and 1000; done() follows the
                    // last piece.
                    std::size_t piece = std::min<std::size_t>(body->size() - offset, 7000);
                    if (piece > 0) {
                        sink.write(body->data() + offset, piece);
                    }
                    if (offset + piece == body->size()) {
                        sink.done();
                    }
                    return true;
                });
            return;
        case Delivery::CutOff:
            res.set_content_provider(
                body->size(), "application/octet-stream",
                [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // Of 9 announced bytes 4 are sent (9 / 2); the next call comes with offset 4,
                    // and false ends the response there.
                    if (offset >= body->size() / 2) {
                        return false;
                    }
                    sink.write(body->data() + offset, body->size() / 2 - offset);
                    return true;
                });
            return;
        }
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::atomic<int> requests_ = 0;
};
