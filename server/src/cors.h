#pragma once

#include <httplib.h>
#include <string>
#include <vector>

namespace sync_server {

// Cors
//
// Lets the app's pages (and any other listed origin) call the server from a
// web view: preflights are answered, and answers to a listed origin carry the
// allow headers. Other origins get no allow headers, so browsers keep them out.
class Cors {
  public:
    explicit Cors(std::vector<std::string> origins) : origins_(std::move(origins)) {}

    // decorate
    //
    // Adds the allow headers when the request comes from a listed origin.
    void decorate(const httplib::Request& req, httplib::Response& res) const;

    // preflight
    //
    // Answers an OPTIONS request: 204 with the methods and headers the protocol
    // uses for a listed origin, 403 for another origin.
    void preflight(const httplib::Request& req, httplib::Response& res) const;

  private:
    bool allowed(const std::string& origin) const;

    std::vector<std::string> origins_;
};

} // namespace sync_server
