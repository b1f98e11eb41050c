// What a client that means harm can try: JSON that crashes a writer, bodies
// past their limits, filling the disk, guessing invite codes, holding
// connections open.
#include "sqlite_catalog.h"
#include "testing/raw_socket.h"
#include "testing/team_client.h"

#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Builds balanced, valid JSON: nested(2) is [[]]. Depth 50000 takes only 100000 bytes, so such
// text is small for its depth.
std::string nested(size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// Keeps a missing answer apart from an answer without a reason, which gives an empty string. The
// body must be a JSON object, as value() throws on other types.
std::string reason_of(const httplib::Result& res) {
    return res ? json::parse(res->body, nullptr, false).value("reason", "") : "<no answer>";
}

// A client of `server` whose requests come, by the trusted proxy's word, from `address`.
httplib::Client client_from(const ServerProcess& server, const std::string& address) {
    httplib::Client cli = server.client();
    // Default headers go out with each request of this client, so the tests need not repeat the
    // address.
    cli.set_default_headers({{"X-Real-IP", address}});
    return cli;
}

// One request and its expected answer. If items is empty, body is posted as JSON; otherwise items
// are put as a multipart upload. A null reason means that only the status is checked.
struct JsonCase {
    const char* label;
    std::string path;
    httplib::MultipartFormDataItems items;
    std::string body;
    int status;
    const char* reason;
};

TEST(HostileClient, DeepJsonIsRefusedAndTheServerStaysUp) {
    TempDir data;
    ServerProcess server(data.path());
    auto cli = server.client();
    Team team = create_team(cli, "Farmers");
    const std::string deep = R"({"mods":)" + nested(50000) + "}";
    // The object around the arrays is a level too, so nested(31) makes 32 levels in all.
    const std::string deepest_taken = R"({"mods":)" + nested(31) + "}";
    // The string holds 104 opening brackets and an escaped quote. A depth check that took that
    // quote for the end of the string would count the last four; the real depth is 1.
    const std::string in_strings = R"({"name":")" + std::string(100, '[') + R"(\"[[[["})";
    const JsonCase cases[] = {
        {"deep savegameInfo", "/Farmers/savegames/savegame1.zip",
         archive_items("zip", "savegameInfo", deep), "", 400, "json_too_deep"},
        {"deep modInfo", "/FS25_Deep.zip", archive_items("zip", "modInfo", deep), "", 400,
         "json_too_deep"},
        {"deep player status",
         "/_playerStatus",
         {},
         R"({"playing":true,"name":"Anna","extra":)" + nested(1000) + "}",
         400,
         "json_too_deep"},
        {"one level short of the limit", "/Farmers/savegames/savegame2.zip",
         archive_items("zip", "savegameInfo", deepest_taken), "", 200, nullptr},
        {"brackets inside strings do not count", "/FS25_Brackets.zip",
         archive_items("zip", "modInfo", in_strings), "", 200, nullptr},
    };
    for (const auto& c : cases) {
        auto res = c.items.empty()
                       ? cli.Post(c.path.c_str(), team.headers(), c.body, "application/json")
                       : cli.Put(c.path.c_str(), team.headers(), c.items);
        // Checked inside the loop, so that a crash is reported with the label of the input that
        // caused it.
        ASSERT_TRUE(res) << c.label << ": the server did not answer";
        EXPECT_EQ(res->status, c.status) << c.label;
        if (c.reason) {
            EXPECT_EQ(reason_of(res), c.reason) << c.label;
        }
    }
    auto listed = cli.Get("/", team.headers());
    ASSERT_TRUE(listed) << "the server is down";
    auto list = json::parse(listed->body);
    // Only savegame2 was accepted, so the refused savegame1 must not have left an entry.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["savegameInfo"], json::parse(deepest_taken));
    auto mods = cli.Get("/_mods", team.headers());
    ASSERT_TRUE(mods);
    // The first mod listed must be the one with brackets in its string, as the deep one was
    // refused.
    EXPECT_EQ(json::parse(mods->body)[0]["modInfo"], json::parse(in_strings));
}

TEST(HostileClient, DeepJsonAlreadyInTheIndexIsListedAsNull) {
    TempDir data;
    // Held by pointer so that the server can be ended in the middle of the test, before its
    // database is opened directly.
    auto server = std::make_unique<ServerProcess>(data.path());
    auto cli = server->client();
    Team team = create_team(cli, "Farmers");
    ASSERT_EQ(
        cli.Put("/FS25_Example.zip", team.headers(), archive_items("zip", "modInfo", "{}"))->status,
        200);
    server.reset();
    {
        auto catalog = sync_server::SqliteCatalog::open(data.path() / "index.sqlite3");
        ASSERT_TRUE(catalog) << catalog.error();
        auto stored = (*catalog)->find_object("Farmers", sync_server::ObjectKind::Mod,
                                              "_mods/FS25_Example.zip");
        // The first check is for a failed lookup, the second for a lookup that found no object.
        ASSERT_TRUE(stored && *stored);
        auto object = **stored;
        // Written straight into the catalog, this text never passes the depth check that an upload
        // goes through.
        object.info = R"({"titles":)" + nested(50000) + "}";
        // The last argument is the largest value an unsigned long long can hold, so the quota
        // cannot get in the way of this write.
        auto put = (*catalog)->put_object("Farmers", sync_server::ObjectKind::Mod, object, ~0ull);
        ASSERT_TRUE(put && !put->over_quota);
    }
    ServerProcess restarted(data.path());
    auto again = restarted.client();
    auto mods = again.Get("/_mods", team.headers());
    ASSERT_TRUE(mods) << "listing the stored text took the server down";
    // The mod stays in the list under its key; only the info that is too deep to parse turns into
    // null.
    EXPECT_EQ(json::parse(mods->body),
              json::parse(R"([{"key":"_mods/FS25_Example.zip","modInfo":null}])"));
}

// The body httplib's client would send for `items`, for sending it chunked.
std::string multipart_body(const httplib::MultipartFormDataItems& items,
                           const std::string& boundary) {
    std::string body;
    for (const auto& item : items) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + item.name + "\"";
        // Only an item with a filename gets that attribute, which makes it a file part; the others
        // are sent as plain fields.
        if (!item.filename.empty()) {
            body += "; filename=\"" + item.filename + "\"";
        }
        body += "\r\n\r\n" + item.content + "\r\n";
    }
    // The two dashes after the last boundary close the body. With no items, this closing line is
    // all there is.
    return body + "--" + boundary + "--\r\n";
}

httplib::Result put_chunked(httplib::Client& cli, const char* path, const Team& team,
                            const httplib::MultipartFormDataItems& items) {
    // The provider may be copied and is called repeatedly, so the copies share one body through
    // the pointer. The boundary must match the one in the content type below.
    auto body = std::make_shared<std::string>(multipart_body(items, "croplinkTestBoundary"));
    return cli.Put(
        path, team.headers(),
        [body](size_t offset, httplib::DataSink& sink) {
            // Sends at most 64 KiB a call and the rest in the last one: a body of 307700 bytes
            // takes four full pieces and one of 45556.
            size_t n = std::min<size_t>(body->size() - offset, 64 << 10);
            sink.write(body->data() + offset, n);
            // With no length given in advance, done() is what ends the chunked body.
            if (offset + n == body->size()) {
                sink.done();
            }
            return true;
        },
        "multipart/form-data; boundary=croplinkTestBoundary");
}

// One upload and its expected answer. The chunked flag picks whether the server is told the length
// in advance or has to count while it reads.
struct BodyCase {
    const char* label;
    httplib::MultipartFormDataItems items;
    bool chunked;
    int status;
    const char* reason;
};

TEST(HostileClient, EveryPartOfABodyCountsAgainstItsLimit) {
    TempDir data;
    // The savegame limit is kept far below the padding used here, while the three-byte archive
    // fits easily.
    ServerProcess server(data.path(), {"--max-savegame-size", "1000"});
    auto cli = server.client();
    Team team = create_team(cli, "Farmers");
    // The extra parts come after the regular ones, so the upload is complete in itself and only
    // the additions can make it fail.
    auto with_extra = [](httplib::MultipartFormDataItems extra) {
        auto items = archive_items("zip", "savegameInfo", "{}");
        items.insert(items.end(), extra.begin(), extra.end());
        return items;
    };
    httplib::MultipartFormDataItems many_parts;
    // Each part holds just 1000 bytes, but together they hold 270000, so a limit applied to each
    // part alone would let them through.
    for (int i = 0; i < 270; ++i) {
        many_parts.push_back({"note" + std::to_string(i), std::string(1000, 'x'), "", ""});
    }
    const BodyCase cases[] = {
        {"many small extra parts", with_extra(many_parts), false, 413, "too_large"},
        {"an extra file part past the field limit",
         with_extra({{"other", std::string(300 << 10, 'x'), "other.zip", "application/zip"}}), true,
         413, "too_large"},
        {"info past its limit", archive_items("zip", "savegameInfo", std::string(300 << 10, ' ')),
         false, 413, "too_large"},
        {"a small extra part, chunked", with_extra({{"note", "hello", "", ""}}), true, 200,
         nullptr},
    };
    for (const auto& c : cases) {
        // All cases go to the same key; the last one is accepted, which shows that an extra part
        // is not refused as such.
        auto res = c.chunked ? put_chunked(cli, "/Farmers/savegames/savegame1.zip", team, c.items)
                             : cli.Put("/Farmers/savegames/savegame1.zip", team.headers(), c.items);
        ASSERT_TRUE(res) << c.label;
        EXPECT_EQ(res->status, c.status) << c.label;
        if (c.reason) {
            EXPECT_EQ(reason_of(res), c.reason) << c.label;
        }
    }

    // A chunked body has no length to refuse it by before it is read.
    RawSocket chunked(server.port(), "127.0.0.1");
    std::string part = "--b\r\nContent-Disposition: form-data; name=\"padding\"\r\n\r\n" +
                       std::string(300 << 10, 'x');
    std::ostringstream chunk_size;
    // Chunk sizes are written in hexadecimal. The part is 55 bytes of header and 307200 of
    // padding, 307255 in all, which is sent as 4b037.
    chunk_size << std::hex << part.size();
    // Neither the closing boundary nor the final zero-length chunk is sent, so the server has to
    // answer while the body is still unfinished.
    ASSERT_TRUE(chunked.send("PUT /Farmers/savegames/savegame1.zip HTTP/1.1\r\nHost: x\r\n"
                             "teamId: Farmers\r\ninviteCode: " +
                             team.code +
                             "\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                             "Transfer-Encoding: chunked\r\n\r\n" +
                             chunk_size.str() + "\r\n" + part + "\r\n"));
    auto answer = chunked.read_until_closed(5s);
    ASSERT_TRUE(answer) << "the server waited for more of an over-long body";
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(answer->rfind("HTTP/1.1 413", 0), 0u) << *answer;

    std::vector<std::pair<std::string, std::string>> fields = {{"teamId", "Padded"},
                                                               {"isCreate", "true"}};
    // The values of these fields add up to only 5000 bytes, yet the form as a whole has to be
    // refused.
    for (int i = 0; i < 5000; ++i) {
        fields.push_back({"f" + std::to_string(i), "x"});
    }
    auto padded = post_team_form(cli, fields);
    EXPECT_EQ(padded.value("status", ""), "error") << padded.dump();
    EXPECT_EQ(padded.value("reason", ""), "too_large");
    // None of the uploads above, refused or accepted, may leave a temporary file behind.
    EXPECT_TRUE(std::filesystem::is_empty(data.path() / "tmp"));
}

// One upload of the given size and its expected status. The steps build on each other, so their
// order matters.
struct QuotaStep {
    const char* label;
    const char* path;
    size_t size;
    int status;
};

TEST(HostileClient, ATeamsArchivesTogetherStayWithinItsQuota) {
    TempDir data;
    ServerProcess server(data.path(), {"--max-team-storage", "1000"});
    auto cli = server.client();
    Team farmers = create_team(cli, "Farmers");
    Team others = create_team(cli, "Others");
    // Against a quota of 1000, 600 and 300 make 900, and 200 more would be 1100. Replacing 600 by
    // 700 gives exactly 1000, which still fits. A mod of 301 in place of 300 would give 1001 and
    // is refused.
    const QuotaStep steps[] = {
        {"a first savegame", "/Farmers/savegames/savegame1.zip", 600, 200},
        {"a mod beside it", "/FS25_Example.zip", 300, 200},
        {"a second savegame past the quota", "/Farmers/savegames/savegame2.zip", 200, 413},
        {"a replacement counts without the archive it replaces", "/Farmers/savegames/savegame1.zip",
         700, 200},
        {"a larger mod no longer fits", "/FS25_Example.zip", 301, 413},
        // Refused unread: the answer must still reach a client that goes on sending.
        {"far past the quota", "/FS25_Huge.zip", 16 << 20, 413},
    };
    for (const auto& step : steps) {
        const char* info = std::string(step.path).find("savegames") != std::string::npos
                               ? "savegameInfo"
                               : "modInfo";
        auto res = cli.Put(step.path, farmers.headers(),
                           archive_items(std::string(step.size, 'x'), info, "{}"));
        ASSERT_TRUE(res) << step.label;
        EXPECT_EQ(res->status, step.status) << step.label;
        // An archive over its own size limit also gets 413, so the reason is needed to show that
        // the quota was what refused it.
        if (step.status == 413) {
            EXPECT_EQ(reason_of(res), "quota_exceeded") << step.label;
        }
    }
    // Uses up the whole 1000 bytes, which works only if nothing stored by the first team is
    // counted here.
    auto other = cli.Put("/FS25_Example.zip", others.headers(),
                         archive_items(std::string(1000, 'y'), "modInfo", "{}"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 200) << "each team has its own quota";
    auto list = cli.Get("/", farmers.headers());
    ASSERT_TRUE(list);
    // The replacement of 700 bytes is in place, not the first upload of 600.
    EXPECT_EQ(json::parse(list->body)[0]["size"], 700);
    EXPECT_TRUE(std::filesystem::is_empty(data.path() / "tmp"));
}

TEST(HostileClient, TeamCreationsAreLimitedPerClientAddress) {
    TempDir data;
    ServerProcess server(data.path(),
                         {"--team-creations-per-hour", "3", "--trusted-proxy", "127.0.0.1"});
    auto first = client_from(server, "192.0.2.1");
    create_team(first, "Team1");
    // Sent between the first and second creation: if this failure counted, Team3 below would
    // already be over the limit of three.
    auto taken = post_team_form(first, {{"teamId", "Team1"}, {"isCreate", "true"}});
    EXPECT_EQ(taken.value("reason", ""), "teamid_not_available") << "a taken name is not counted";
    create_team(first, "Team2");
    create_team(first, "Team3");
    auto refused = post_team_form(first, {{"teamId", "Team4"}, {"isCreate", "true"}});
    EXPECT_EQ(refused.value("status", ""), "error");
    EXPECT_EQ(refused.value("reason", ""),
              "Too many teams were created from this address; try again in an hour");
    // The same name that was just refused works from another address, so the refusal was about the
    // address and left no team behind.
    auto second = client_from(server, "192.0.2.2");
    create_team(second, "Team4");

    // Without a trusted proxy the header is the client's own word and is ignored.
    TempDir other_data;
    // Both clients of this server connect from the same real address. With a limit of one, the
    // second creation is refused although its header claims another address.
    ServerProcess direct(other_data.path(), {"--team-creations-per-hour", "1"});
    auto a = client_from(direct, "192.0.2.1");
    create_team(a, "Team1");
    auto b = client_from(direct, "192.0.2.2");
    auto spoofed = post_team_form(b, {{"teamId", "Team2"}, {"isCreate", "true"}});
    EXPECT_EQ(spoofed.value("status", ""), "error") << spoofed.dump();
}

TEST(HostileClient, WrongCodesAreHeldBackPerAddressAndPerTeam) {
    TempDir data;
    ServerProcess server(data.path(), {"--trusted-proxy", "127.0.0.1"});
    auto setup = server.client();
    Team team = create_team(setup, "Farmers");
    // The team exists and only the code is wrong, so each attempt is a real guess at its code.
    Team wrong{team.name, team.code + "x"};
    auto member = client_from(server, "192.0.2.10");
    // The member has to give the right code before the guessing starts; the last check of this
    // test depends on it.
    ASSERT_EQ(member.Get("/", team.headers())->status, 200);

    auto guesser = client_from(server, "192.0.2.1");
    for (int i = 0; i < 6; ++i) {
        auto res = guesser.Get("/", wrong.headers());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 401) << "attempt " << i + 1 << " is still checked";
    }
    // The seventh attempt is no longer checked: it gets 429 instead of 401, and Retry-After asks
    // for a wait of one second.
    auto held = guesser.Get("/", wrong.headers());
    ASSERT_TRUE(held);
    EXPECT_EQ(held->status, 429);
    EXPECT_EQ(reason_of(held), "too_many_attempts");
    EXPECT_EQ(held->get_header_value("Retry-After"), "1");
    auto right_but_held = guesser.Get("/", team.headers());
    ASSERT_TRUE(right_but_held);
    EXPECT_EQ(right_but_held->status, 429) << "a held-back address learns nothing";
    // The form is another way to present a code, so it must be held back as well, even with the
    // right one.
    auto form = post_team_form(guesser, {{"teamId", "Farmers"}, {"inviteCode", team.code}});
    EXPECT_EQ(form.value("reason", "").rfind("Too many wrong invitation codes", 0), 0u)
        << form.dump();

    // Guesses spread over many addresses hold the team back, but not its members.
    for (int i = 0; i < 15; ++i) {
        auto elsewhere = client_from(server, "198.51.100." + std::to_string(i + 1));
        auto res = elsewhere.Get("/", wrong.headers());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 401);
    }
    // This address has made no wrong guess and sends the right code, so only the hold on the team
    // can explain the 429.
    auto newcomer = client_from(server, "203.0.113.1");
    auto held_team = newcomer.Get("/", team.headers());
    ASSERT_TRUE(held_team);
    EXPECT_EQ(held_team->status, 429);
    auto still_member = member.Get("/", team.headers());
    ASSERT_TRUE(still_member);
    EXPECT_EQ(still_member->status, 200) << "an address that gave the right code goes on";
}

TEST(HostileClient, SlowClientsLeaveTheServerAnsweringOthers) {
    TempDir data;
    ServerProcess server(data.path(), {"--header-timeout", "2"});
    auto cli = server.client();
    // A request that had to wait behind the slow connections would fail after five seconds instead
    // of stalling the test.
    cli.set_read_timeout(5);
    Team team = create_team(cli, "Farmers");

    // More slow clients than a fixed pool of workers would have, each from its
    // own address, sending a header line now and then and never the end.
    std::vector<std::unique_ptr<RawSocket>> slow;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(
            std::make_unique<RawSocket>(server.port(), "127.0.1." + std::to_string(i + 1)));
        ASSERT_TRUE(slow.back()->connected());
        ASSERT_TRUE(slow.back()->send("GET / HTTP/1.1\r\nHost: x\r\n"));
    }
    // Atomic because this thread clears the flag while the other one reads it.
    std::atomic<bool> trickling = true;
    std::thread trickle([&] {
        // Twenty rounds of 400 ms last about eight seconds, well past the header timeout of two. A
        // timeout that started again with each line would therefore never fire while the lines
        // keep coming.
        for (int round = 0; round < 20 && trickling; ++round) {
            std::this_thread::sleep_for(400ms);
            for (auto& s : slow) {
                (void)s->send("X-Slow: " + std::to_string(round) + "\r\n");
            }
        }
    });
    for (int i = 0; i < 3; ++i) {
        auto res = cli.Get("/", team.headers());
        ASSERT_TRUE(res) << "no answer while slow clients hold connections";
        EXPECT_EQ(res->status, 200);
    }
    // Each slow client is cut off at the header deadline, while it still trickles.
    for (auto& s : slow) {
        auto answer = s->read_until_closed(6s);
        ASSERT_TRUE(answer) << "a slow client kept its connection";
        // The server may close without a word or answer 400 first; both count as cut off.
        EXPECT_TRUE(answer->empty() || answer->rfind("HTTP/1.1 400", 0) == 0) << *answer;
    }
    // The thread sends through the sockets in slow, so it is stopped and joined before they are
    // destroyed.
    trickling = false;
    trickle.join();
}

TEST(HostileClient, OneAddressHoldsOnlyItsShareOfConnections) {
    TempDir data;
    ServerProcess server(data.path(), {"--max-connections-per-address", "4"});
    std::vector<std::unique_ptr<RawSocket>> idle;
    for (int i = 0; i < 5; ++i) {
        idle.push_back(std::make_unique<RawSocket>(server.port(), "127.0.2.1"));
        ASSERT_TRUE(idle.back()->connected());
    }
    // The idle ones are kept until the keep-alive timeout (5 s); the refusal comes at once.
    std::this_thread::sleep_for(1s);
    // By now the refusal has had a second to arrive. The loop looks for it on all five sockets, as
    // it does not rely on which one was refused.
    int refused = 0;
    for (auto& s : idle) {
        // Does not wait: the idle connections sent no request, so they have nothing to be
        // answered.
        if (s->answered_within(0ms)) {
            std::string answer = s->read_until_closed(1s).value_or("<still open>");
            EXPECT_EQ(answer.rfind("HTTP/1.1 429", 0), 0u) << answer;
            EXPECT_NE(answer.find("too_many_connections"), std::string::npos) << answer;
            ++refused;
        }
    }
    EXPECT_EQ(refused, 1) << "four idle connections are kept, the fifth is refused";
    auto cli = server.client();
    auto res = cli.Get("/");
    ASSERT_TRUE(res) << "another address is served meanwhile";
    // No team headers were sent, so 401 is the normal answer and shows that the request was
    // handled.
    EXPECT_EQ(res->status, 401);
}

TEST(HostileClient, AnEndlessHeadIsCutOff) {
    TempDir data;
    ServerProcess server(data.path());
    RawSocket s(server.port(), "127.0.0.1");
    ASSERT_TRUE(s.connected());
    std::string head = "GET / HTTP/1.1\r\nHost: x\r\n";
    // Adds about 690,000 bytes of header lines, each of them short and valid, so it is the total
    // that has to be bounded.
    for (int i = 0; i < 20000; ++i) {
        head += "X-Padding-" + std::to_string(i) + ": xxxxxxxxxxxxxxxx\r\n";
    }
    (void)s.send(head + "\r\n");
    // The result of sending is ignored because the server may close before it has taken the whole
    // head; what counts is its answer.
    auto answer = s.read_until_closed(5s);
    ASSERT_TRUE(answer) << "the connection stayed open";
    EXPECT_EQ(answer->rfind("HTTP/1.1 400", 0), 0u) << answer->substr(0, 200);
}

} // namespace
