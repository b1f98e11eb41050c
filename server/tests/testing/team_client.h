#pragma once

#include "server_process.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <string>

// Team
//
// A team's name and invite code, and the headers that every team request carries.
struct Team {
    std::string name;
    std::string code;

    httplib::Headers headers() const { return {{"teamId", name}, {"inviteCode", code}}; }
};

// post_team_form
//
// POST / with the given multipart fields; answers the parsed reply.
inline nlohmann::json
post_team_form(httplib::Client& cli,
               const std::vector<std::pair<std::string, std::string>>& fields) {
    httplib::MultipartFormDataItems items;
    for (const auto& [name, value] : fields) {
        items.push_back({name, value, "", ""});
    }
    auto res = cli.Post("/", items);
    if (!res) {
        ADD_FAILURE() << "POST / failed: " << httplib::to_string(res.error());
        return nullptr;
    }
    return nlohmann::json::parse(res->body, nullptr, false);
}

// create_team
//
// Creates `name` with a generated code and answers the team.
inline Team create_team(httplib::Client& cli, const std::string& name) {
    auto reply = post_team_form(cli, {{"teamId", name}, {"inviteCode", ""}, {"isCreate", "true"}});
    EXPECT_EQ(reply.value("status", ""), "success") << reply.dump();
    return Team{name, reply.value("inviteCode", "")};
}

// archive_items
//
// The multipart body of an upload: the archive as `file` and the info field.
inline httplib::MultipartFormDataItems
archive_items(const std::string& bytes, const std::string& info_name, const std::string& info) {
    return {{"file", bytes, "blob", "application/octet-stream"}, {info_name, info, "", ""}};
}

// pattern_bytes
//
// `size` bytes that differ from one `seed` to another and along the archive.
inline std::string pattern_bytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    unsigned x = seed * 2654435761u + 1;
    for (auto& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

// LiveServer
//
// A test with a fresh data folder, the server running on it and a client.
class LiveServer : public ::testing::Test {
  protected:
    TempDir data;
    ServerProcess server{data.path()};
    httplib::Client cli = server.client();
};
