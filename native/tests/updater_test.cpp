/*
 * Runs the updater against local servers and throwaway files: version order, manifest checks,
 * address rules, signed downloads and installs. Tests on the fixture share a layout in which the
 * old program sits alone in its folder, while keys and packages lie elsewhere, so a stray file
 * beside the program shows up as a leftover. A test first puts a manifest or package on the
 * server, then follows the updater's order: `check` yields a release, `download` turns it into a
 * package path, `install` takes both. Errors come back as texts and are matched by fragments, so
 * rewording a message in the updater can fail a test here.
 */
#include "support/zip/zip.h"
#include "testing/files.h"
#include "testing/http_listen.h"
#include "testing/release_key.h"
#include "testing/temp_home.h"
#include "testing/update_server.h"
#include "updater/fetch.h"
#include "updater/manifest.h"
#include "updater/package.h"
#include "updater/updater.h"
#include "updater/version.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_files::Bytes;
using test_files::read_file;
using test_files::write_file;

std::string text_of(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// For texts that are known to parse; the malformed ones go to `parse_version` directly, where the
// empty result can be tested.
updater::Version version(const char* text) {
    return updater::parse_version(text).value();
}

// Everything but the program itself in its folder: what an update left behind.
std::vector<std::string> leftovers(const fs::path& program) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(program.parent_path())) {
        // The iterator builds its paths from the same `parent_path()`, so the program's entry is
        // spelled exactly like `program` and a plain comparison is enough.
        if (entry.path() != program) {
            names.push_back(entry.path().filename().string());
        }
    }
    // Directory order is unspecified. Callers compare with an empty list; a test that expects
    // several names would have to sort them first.
    return names;
}

// A copy of the installed program 0.5.5 in a folder of its own, a new program
// packed and signed with a throwaway release key, and a local update server.
class Release : public ::testing::Test {
  protected:
    // Must stay the first member: the paths and the key below are initialised from it in
    // declaration order.
    TempHome home;
    fs::path program = home.path() / "app" / "croplink-25";
    Bytes old_program = test_files::text_bytes("#!/bin/sh\necho old program\n");
    // A script that runs, followed by bytes that make the download take many pieces.
    Bytes new_program = [] {
        // `exit 0` ends the shell before it would read the noise as commands, and `$*` echoes the
        // arguments so a test can see that they arrive.
        Bytes bytes = test_files::text_bytes("#!/bin/sh\necho \"new program $*\"\nexit 0\n");
        // Random bytes hardly shrink when packed, so the package stays near 300,000 bytes. A
        // repeated filler could compress into a single piece.
        Bytes noise = test_files::random_bytes(300000, 7);
        bytes.insert(bytes.end(), noise.begin(), noise.end());
        return bytes;
    }();
    ReleaseKey key{home.path() / "keys", "release"};
    fs::path package = home.path() / "out" / "croplink-25.zip";
    UpdateServer server;

    void SetUp() override {
        write_file(program, old_program);
        fs::permissions(program, fs::perms(0755));
        // Has the same file name as the installed program, because install looks for an entry
        // called croplink-25 and refuses an archive without it.
        write_file(home.path() / "out" / "croplink-25", new_program);
        // A fatal failure in `SetUp` makes gtest skip the test body, so no test runs without a
        // package.
        ASSERT_TRUE(updater::write_package(home.path() / "out" / "croplink-25", package));
    }

    std::string package_bytes() const { return text_of(read_file(package)); }

    // Built anew on each call and returned by value, so a test can change one field, such as the
    // endpoint or the key, without touching the others.
    updater::Settings settings() const {
        updater::Settings s;
        s.endpoint = server.url("/latest.json");
        s.public_key = key.setting();
        s.current_version = version("0.5.5");
        // Fixed rather than taken from the host, so the manifests in the tests can name the
        // matching platform entry.
        s.target = "linux-x86_64";
        s.executable = program;
        // Off by default, and then plain HTTP is refused even to this machine.
        s.transport.allow_loopback_http = true;
        return s;
    }

    // The release 0.6.0 as the manifest offers it, its package served at `path`.
    updater::Release release(const std::string& signature, const std::string& path = "/pkg.zip") {
        // Filled in by hand so that download and install can be tested without a manifest. The
        // date and notes keep their defaults.
        updater::Release r;
        r.version = version("0.6.0");
        r.version_text = "0.6.0";
        r.url = server.url(path);
        r.signature = signature;
        return r;
    }

    // Checks the folder as well as the bytes: downloads are written beside the program, so a
    // refused one that was not deleted would be listed here.
    void expect_program_untouched() {
        EXPECT_EQ(read_file(program), old_program);
        EXPECT_EQ(leftovers(program), std::vector<std::string>{});
    }
};

// Each neighbouring pair is compared both ways, so a comparison that gets one direction wrong is
// caught. The list covers the awkward steps: a pre-release comes before its release, a number
// before a word (alpha.1 < alpha.beta), and numbers compare by value (beta.2 < beta.11, 0.5.5 <
// 0.5.10).
TEST(UpdaterVersion, OrdersBySemanticVersionPrecedence) {
    const char* ascending[] = {"0.5.4",      "0.5.5-alpha",  "0.5.5-alpha.1", "0.5.5-alpha.beta",
                               "0.5.5-beta", "0.5.5-beta.2", "0.5.5-beta.11", "0.5.5-rc.1",
                               "0.5.5",      "0.5.10",       "0.10.0",        "1.0.0"};
    // Written as `i + 1 <` because the body reads the next element too; the last pair is 0.10.0
    // and 1.0.0.
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        EXPECT_TRUE(updater::compare_versions(version(ascending[i]), version(ascending[i + 1])) < 0)
            << ascending[i] << " < " << ascending[i + 1];
        EXPECT_TRUE(updater::compare_versions(version(ascending[i + 1]), version(ascending[i])) > 0)
            << ascending[i + 1] << " > " << ascending[i];
    }
    // Build metadata has no say in precedence, so a rebuild of the same version is not an update.
    EXPECT_TRUE(updater::compare_versions(version("0.5.5+build.7"), version("0.5.5")) == 0);
    // Parsing is strict: no `v` prefix, no spaces, exactly three numbers, no leading zeros
    // (00.5.5, -01) and no empty part after `-` or `+`.
    for (const char* bad : {"", "0.5", "0.5.5.1", "v0.5.5", "00.5.5", "0.5.5-", "0.5.5-01",
                            "0.5.5+", "0.5.x", " 0.5.5", "0.5.5-be ta"}) {
        EXPECT_FALSE(updater::parse_version(bad)) << bad;
    }
}

// Two platforms are offered with different addresses and signatures, so the test sees that the
// entry is chosen by the target in the settings. The package addresses are just passed on; `check`
// succeeds although nothing is served there.
TEST_F(Release, CheckFindsANewerReleaseWithItsDateAndNotes) {
    server.put("/latest.json",
               json{{"version", "0.6.0"},
                    {"notes", "Faster sync.\nFixes."},
                    {"pub_date", "2026-12-24T18:30:00Z"},
                    {"platforms",
                     {{"windows-x86_64", {{"url", "https://x/w.zip"}, {"signature", "w"}}},
                      {"linux-x86_64", {{"url", "https://x/l.zip"}, {"signature", "l"}}}}}}
                   .dump());
    auto found = updater::Updater(settings()).check();
    ASSERT_TRUE(found) << found.error();
    // The result has two layers: the outer one tells whether the check worked, the inner one
    // whether it found a release. Being up to date is a success with an empty inner value.
    ASSERT_TRUE(found->has_value());
    EXPECT_EQ((*found)->version_text, "0.6.0");
    EXPECT_EQ((*found)->pub_date, "2026-12-24T18:30:00Z");
    EXPECT_EQ((*found)->notes, "Faster sync.\nFixes.");
    EXPECT_EQ((*found)->url, "https://x/l.zip");
    EXPECT_EQ((*found)->signature, "l");
}

// The same version, an older one or a release for another platform is a success without a release,
// not an error. 0.5.5-rc.1 comes before 0.5.5 and 0.5.5+1 equals it, so neither is offered, while
// 0.5.6-beta.1 is: a pre-release counts if it is newer.
TEST_F(Release, CheckAnswersOnlyReleasesNewerThanThisOneForThisTarget) {
    struct Case {
        const char* version;
        const char* target;
        bool found;
    } cases[] = {
        {"0.5.5", "linux-x86_64", false},      {"0.5.4", "linux-x86_64", false},
        {"0.5.5-rc.1", "linux-x86_64", false}, {"0.4.99", "linux-x86_64", false},
        {"1.0.0", "windows-x86_64", false},    {"0.5.6-beta.1", "linux-x86_64", true},
        {"0.10.0", "linux-x86_64", true},      {"0.5.5+1", "linux-x86_64", false},
    };
    for (const auto& c : cases) {
        server.put(
            "/latest.json",
            json{{"version", c.version},
                 {"platforms", {{c.target, {{"url", "https://x/p.zip"}, {"signature", "s"}}}}}}
                .dump());
        auto found = updater::Updater(settings()).check();
        ASSERT_TRUE(found) << c.version << ": " << found.error();
        EXPECT_EQ(found->has_value(), c.found) << c.version << " for " << c.target;
    }
}

TEST_F(Release, MalformedManifestsFailWithATextThatNamesTheFault) {
    // A complete platform entry, so that a case using it fails for the one field it spoils and not
    // for a missing address or signature.
    const json entry = {{"linux-x86_64", {{"url", "https://x/p.zip"}, {"signature", "s"}}}};
    struct Case {
        std::string manifest;
        const char* names;
    } cases[] = {
        {"{\"version\": \"0.6.0\", ", "not valid JSON"},
        {"[]", "expected a JSON object"},
        {json{{"platforms", entry}}.dump(), "`version` is missing"},
        {json{{"version", 6}, {"platforms", entry}}.dump(), "`version` must be a text"},
        {json{{"version", "0.6"}, {"platforms", entry}}.dump(), "invalid version \"0.6\""},
        {json{{"version", "0.6.0"}}.dump(), "`platforms`"},
        {json{{"version", "0.6.0"}, {"pub_date", "24.12.2026"}, {"platforms", entry}}.dump(),
         "`pub_date` \"24.12.2026\" is not an RFC 3339 date"},
        {json{{"version", "0.6.0"}, {"notes", 5}, {"platforms", entry}}.dump(), "`notes`"},
        {json{{"version", "0.6.0"}, {"platforms", {{"linux-x86_64", {{"url", "https://x/p"}}}}}}
             .dump(),
         "`platforms.linux-x86_64`: `signature` is missing"},
        {json{{"version", "0.6.0"}, {"platforms", {{"linux-x86_64", "https://x/p"}}}}.dump(),
         "`platforms.linux-x86_64` must be an object"},
    };
    for (const auto& c : cases) {
        server.put("/latest.json", c.manifest);
        auto found = updater::Updater(settings()).check();
        ASSERT_FALSE(found) << c.manifest;
        // Two fragments are required: the common prefix that says the manifest is at fault, and
        // the part that points to the field or value.
        EXPECT_NE(found.error().find("invalid update manifest"), std::string::npos)
            << found.error();
        EXPECT_NE(found.error().find(c.names), std::string::npos) << found.error();
    }
}

TEST_F(Release, WithoutAnEndpointNothingIsFetched) {
    auto s = settings();
    // An empty endpoint switches the check off: it succeeds with no release, and the request count
    // shows that the server was not contacted.
    s.endpoint.clear();
    auto found = updater::Updater(s).check();
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->has_value());
    EXPECT_EQ(server.requests(), 0);
}

// Nothing has been put on the server, so it answers 404. The status must reach the error text
// instead of the answer being parsed as a manifest.
TEST_F(Release, AManifestTheServerDoesNotHaveFailsWithItsStatus) {
    auto found = updater::Updater(settings()).check();
    ASSERT_FALSE(found);
    EXPECT_NE(found.error().find("404"), std::string::npos) << found.error();
}

TEST(UpdaterTransport, PlainHttpOnlyToLoopbackAndOnlyWhenAllowed) {
    struct Case {
        const char* url;
        bool allowed_by_default;
        bool allowed_for_tests;
    } cases[] = {
        {"https://updates.example.com/latest.json", true, true},
        {"http://127.0.0.1:8080/latest.json", false, true},
        {"http://127.4.5.6/latest.json", false, true},
        {"http://localhost:9/latest.json", false, true},
        {"http://[::1]:9/latest.json", false, true},
        {"http://updates.example.com/latest.json", false, false},
        {"http://127.0.0.1.example.com/latest.json", false, false},
        {"http://10.0.0.1/latest.json", false, false},
        {"ftp://127.0.0.1/latest.json", false, false},
        {"file:///tmp/latest.json", false, false},
        {"not an address", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bool(updater::check_address(c.url, {false})), c.allowed_by_default) << c.url;
        EXPECT_EQ(bool(updater::check_address(c.url, {true})), c.allowed_for_tests) << c.url;
    }
    // The fetch applies the address rule itself. The error names the rule and not a failed
    // connection, which shows the refusal comes from the check.
    auto refused = updater::fetch_text("http://127.0.0.1:9/latest.json", {false}, 100);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("HTTPS only"), std::string::npos) << refused.error();
}

TEST(UpdaterTransport, HttpsRefusesACertificateNobodyVouchesFor) {
    TempHome home;
    auto cert = home.path() / "cert.pem";
    auto key = home.path() / "key.pem";
    auto made =
        run_tool("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                 "-addext subjectAltName=IP:127.0.0.1 -keyout " +
                 shell_quote(key.string()) + " -out " + shell_quote(cert.string()) + " 2>&1");
    ASSERT_EQ(made.status, 0) << made.output;
    httplib::SSLServer server(cert.c_str(), key.c_str());
    server.Get("/latest.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{}", "application/json");
    });
    // Binding happens before the thread starts, so the port is known and taken by the time the
    // address is put together.
    int port = server.bind_to_any_port("127.0.0.1");
    auto thread = listen_in_background(server);
    auto fetched =
        updater::fetch_text("https://127.0.0.1:" + std::to_string(port) + "/latest.json", {}, 100);
    // Stopping lets the listening call return so that the join can finish. Both come before the
    // assertions, since a failed `ASSERT` leaves the function at once, with the server still in
    // use by its thread.
    server.stop();
    thread.join();
    ASSERT_FALSE(fetched);
    EXPECT_NE(fetched.error().find("certificate"), std::string::npos) << fetched.error();
}

// Runs the same package through both signature forms and through a delivery without a length. In
// each case the file must lie beside the program, match byte for byte, and have been reported in
// full through the progress callbacks.
TEST_F(Release, DownloadStreamsBesideTheProgramVerifiesAndReportsProgress) {
    struct Case {
        const char* name;
        bool legacy;
        UpdateServer::Delivery delivery;
        bool length_announced;
    } cases[] = {
        {"prehashed", false, UpdateServer::Delivery::Whole, true},
        {"legacy", true, UpdateServer::Delivery::Whole, true},
        {"no length", false, UpdateServer::Delivery::Chunked, false},
    };
    for (const auto& c : cases) {
        server.put("/pkg.zip", package_bytes(), c.delivery);
        int started = 0;
        std::optional<std::uint64_t> announced;
        std::uint64_t received = 0;
        int chunks = 0;
        // The first callback gets the announced length, or nothing if the server sent none; the
        // second gets the size of each piece, not a running total, hence the adding up.
        updater::DownloadProgress progress{[&](std::optional<std::uint64_t> length) {
                                               ++started;
                                               announced = length;
                                           },
                                           [&](std::size_t chunk) {
                                               EXPECT_EQ(started, 1)
                                                   << "chunks come after the start";
                                               received += chunk;
                                               ++chunks;
                                           }};
        auto downloaded =
            updater::Updater(settings()).download(release(key.sign(package, c.legacy)), progress);
        ASSERT_TRUE(downloaded) << c.name << ": " << downloaded.error();
        EXPECT_EQ(downloaded->parent_path(), program.parent_path()) << c.name;
        EXPECT_EQ(text_of(read_file(*downloaded)), package_bytes()) << c.name;
        EXPECT_EQ(started, 1) << c.name;
        EXPECT_EQ(received, fs::file_size(package)) << c.name;
        // More than one piece shows that progress is reported while the data streams in, not once
        // at the end.
        EXPECT_GT(chunks, 1) << c.name;
        // A chunked answer carries no length, so the start must report none rather than zero or a
        // guess.
        EXPECT_EQ(announced,
                  c.length_announced ? std::optional(fs::file_size(package)) : std::nullopt)
            << c.name;
        EXPECT_EQ(read_file(program), old_program);
        // A verified package stays on disk for install. It is deleted here so the next case starts
        // with the program alone in its folder.
        fs::remove(*downloaded);
    }
}

TEST_F(Release, RefusedPackagesAreDeletedAndTheProgramStaysAsItWas) {
    ReleaseKey other{home.path() / "keys", "other"};
    const std::string good = key.sign(package);
    // Returns the good signature text with one line changed; the index counts from 0 and must
    // exist. The cases use 1 for the signature, 2 for the trusted comment and 3 for the signature
    // over that comment. Changing one line at a time shows that each is checked.
    auto with_line = [&good](int index, const std::function<void(std::string&)>& change) {
        std::vector<std::string> lines;
        std::size_t start = 0;
        // Collects the text before each newline. Anything after the last newline would be dropped,
        // so this relies on the signature text ending in one.
        for (std::size_t end; (end = good.find('\n', start)) != std::string::npos;
             start = end + 1) {
            lines.push_back(good.substr(start, end - start));
        }
        change(lines[index]);
        std::string text;
        for (const auto& line : lines) {
            text += line + "\n";
        }
        return text;
    };
    // Always yields a different character: an A becomes B, anything else becomes A. The line keeps
    // its length, but must be longer than 20 characters.
    auto flip = [](std::string& line) { line[20] = line[20] == 'A' ? 'B' : 'A'; };
    std::string changed_byte = package_bytes();
    // Flips a single bit in the middle. The size stays the same, so a length check cannot notice
    // it and the signature has to.
    changed_byte[changed_byte.size() / 2] ^= 0x01;

    // The two shortened bodies fail at different stages. One breaks off before its announced
    // length, which is a transport error; the other ends normally after 1000 bytes with no length
    // to compare, so just the signature can tell that the rest is missing.
    struct Case {
        const char* name;
        std::string body;
        UpdateServer::Delivery delivery;
        std::string signature;
        const char* error;
    } cases[] = {
        {"signed by another key", package_bytes(), UpdateServer::Delivery::Whole,
         other.sign(package), "signed by another key"},
        {"a changed byte", changed_byte, UpdateServer::Delivery::Whole, good,
         "does not match its signature"},
        {"cut off before its announced length", package_bytes(), UpdateServer::Delivery::CutOff,
         good, "cannot fetch"},
        {"cut short without a length", package_bytes().substr(0, 1000),
         UpdateServer::Delivery::Chunked, good, "does not match its signature"},
        {"a damaged signature line", package_bytes(), UpdateServer::Delivery::Whole,
         with_line(1, flip), "refusing the update 0.6.0"},
        {"a changed trusted comment", package_bytes(), UpdateServer::Delivery::Whole,
         with_line(2, [](std::string& line) { line += " (edited)"; }),
         "trusted comment is not signed"},
        {"a damaged comment signature", package_bytes(), UpdateServer::Delivery::Whole,
         with_line(3, flip), "trusted comment is not signed"},
        {"no signature at all", package_bytes(), UpdateServer::Delivery::Whole, "signature",
         "invalid update signature"},
    };
    for (const auto& c : cases) {
        server.put("/pkg.zip", c.body, c.delivery);
        // Empty progress callbacks are allowed, so a caller with nothing to display can pass `{}`.
        auto downloaded = updater::Updater(settings()).download(release(c.signature), {});
        ASSERT_FALSE(downloaded) << c.name;
        EXPECT_NE(downloaded.error().find(c.error), std::string::npos)
            << c.name << ": " << downloaded.error();
        expect_program_untouched();
    }
    // Package and signature are good again here, so the refusal can come from the configured
    // public key alone.
    server.put("/pkg.zip", package_bytes());
    auto s = settings();
    s.public_key = "not a key";
    auto refused = updater::Updater(s).download(release(good), {});
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("invalid updater public key"), std::string::npos);
    expect_program_untouched();
}

TEST_F(Release, InstallRenamesTheNewProgramOverTheOldOne) {
    server.put("/pkg.zip", package_bytes());
    updater::Updater updater(settings());
    auto r = release(key.sign(package));
    auto downloaded = updater.download(r, {});
    ASSERT_TRUE(downloaded) << downloaded.error();
    // The running program keeps its file: a rename leaves the old inode as it was.
    int running = open(program.c_str(), O_RDONLY);
    ASSERT_GE(running, 0);
    struct stat before;
    fstat(running, &before);

    auto installed = updater.install(r, *downloaded);
    ASSERT_TRUE(installed) << installed.error();

    struct stat after;
    ASSERT_EQ(stat(program.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    // The new file must be executable like the old one, or the next start would fail although the
    // bytes are right.
    EXPECT_EQ(after.st_mode & 0777, 0755u);
    EXPECT_EQ(read_file(program), new_program);
    char old_content[64] = {};
    // Reads from offset 0 through the old descriptor. The old program has 27 bytes, so the count
    // shows that the file was not cut or overwritten, and the zeros in the rest of the buffer end
    // the string below.
    EXPECT_EQ(pread(running, old_content, sizeof old_content, 0),
              static_cast<ssize_t>(old_program.size()));
    EXPECT_EQ(std::string(old_content), text_of(old_program));
    close(running);
    EXPECT_EQ(leftovers(program), std::vector<std::string>{}) << "the package is removed";
    // Starts the installed file for real, with an argument, to show that it runs from its final
    // place.
    auto ran = run_tool(shell_quote(program.string()) + " --automation");
    EXPECT_EQ(ran.output, "new program --automation\n");
}

TEST_F(Release, AFailedInstallLeavesTheProgramByteIdentical) {
    // Writes, signs and serves the bytes under one name, so the download succeeds and the fault is
    // left for install to find. The calls sit in the case table, so all three files are on the
    // server before the loop starts.
    auto signed_file = [&](const std::string& name, const Bytes& bytes) {
        auto path = home.path() / "out" / name;
        write_file(path, bytes);
        server.put("/" + name, text_of(bytes));
        return release(key.sign(path), "/" + name);
    };
    // A well-formed archive whose single entry, croplink-25.txt, merely begins with the wanted
    // name. A search by prefix would wrongly accept it.
    auto no_entry = home.path() / "out" / "other.zip";
    auto writer = support::zip::Writer::create(no_entry, {});
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->start_entry("croplink-25.txt"));
    ASSERT_TRUE(writer->write_entry(new_program));
    ASSERT_TRUE(writer->finish());
    Bytes wrong_entry = read_file(no_entry);

    struct Case {
        const char* name;
        updater::Release release;
        std::function<void(const fs::path&)> after_download;
        const char* error;
    } cases[] = {
        {"changed after the download", signed_file("pkg.zip", read_file(package)),
         [](const fs::path& p) {
             // Opening for both reading and writing keeps the existing content, so one byte is
             // replaced and the size stays. Install must therefore check the signature again and
             // not rely on the check made during the download.
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(100);
             f.put('\x7f');
         },
         "does not match its signature"},
        {"signed but no archive", signed_file("plain.bin", new_program), nullptr,
         "cannot open the update package"},
        {"an archive without the program", signed_file("other.zip", wrong_entry), nullptr,
         "holds no croplink-25"},
    };
    for (const auto& c : cases) {
        updater::Updater updater(settings());
        auto downloaded = updater.download(c.release, {});
        ASSERT_TRUE(downloaded) << c.name << ": " << downloaded.error();
        // A case with `nullptr` holds an empty function, which tests as false; calling it would
        // throw.
        if (c.after_download) {
            c.after_download(*downloaded);
        }
        auto installed = updater.install(c.release, *downloaded);
        ASSERT_FALSE(installed) << c.name;
        EXPECT_NE(installed.error().find(c.error), std::string::npos)
            << c.name << ": " << installed.error();
        // The folder must be empty but for the program, so a failed install also has to delete the
        // package it was given.
        expect_program_untouched();
    }
}

// Runs `work` as a user who may not write the program folder (root may write
// anywhere, so it runs in a child that gives up root first).
std::string as_other_user(const fs::path& folder, const std::function<std::string()>& work) {
    // Without root, taking away the write permission is enough, since it binds the owner too. It
    // is given back afterwards so that files in the folder can be removed again.
    if (geteuid() != 0) {
        fs::permissions(folder, fs::perms(0555));
        std::string text = work();
        fs::permissions(folder, fs::perms(0755));
        return text;
    }
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        return "pipe failed";
    }
    // The child works on a copy of the memory, so anything `work` changes in captured variables is
    // lost to the test. Its result text comes back through the pipe instead.
    pid_t child = fork();
    if (child == 0) {
        close(pipe_fds[0]);
        // The group has to go first: once the user is no longer root, the process may not change
        // its group.
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(2);
        }
        std::string text = work();
        ssize_t written = write(pipe_fds[1], text.data(), text.size());
        // `_exit` ends the child here, without exit handlers or buffers copied from the parent and
        // without returning into the test. A short write counts as a failure.
        _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 3);
    }
    // The parent must close its own writing end, or the read loop below would never see the end of
    // the data and would hang.
    close(pipe_fds[1]);
    std::string text;
    char buffer[512];
    // Reads to the end before waiting for the child. The other way round, a text larger than the
    // pipe holds would block the child in its write and the parent in its wait.
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // On a failed child any partial text is dropped for a fixed one, which matches none of the
    // expected errors and so fails the test.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "child failed";
}

TEST_F(Release, AnUnwritableProgramFolderFailsWithATextThatSaysSo) {
    server.put("/pkg.zip", package_bytes());
    auto r = release(key.sign(package));
    updater::Updater updater(settings());
    auto downloaded = updater.download(r, {});
    ASSERT_TRUE(downloaded) << downloaded.error();
    // The other user must be able to read the package and pass through the home folder. Otherwise
    // install could fail over those permissions and not over the program folder.
    fs::permissions(*downloaded, fs::perms(0644));
    fs::permissions(home.path(), fs::perms(0755));

    std::string install_error = as_other_user(program.parent_path(), [&] {
        auto installed = updater.install(r, *downloaded);
        return installed ? std::string("installed") : installed.error();
    });
    EXPECT_NE(install_error.find("the program folder " + program.parent_path().string() +
                                 " is not writable"),
              std::string::npos)
        << install_error;
    // Compares the program alone, since the package may still lie in a folder that install could
    // not write to. The full check follows once it has been removed.
    EXPECT_EQ(read_file(program), old_program);

    fs::remove(*downloaded);
    // Download writes into the same folder, so it has to fail there too, with a text that names
    // the folder.
    std::string download_error = as_other_user(program.parent_path(), [&] {
        auto again = updater.download(r, {});
        return again ? std::string("downloaded") : again.error();
    });
    EXPECT_NE(download_error.find("cannot download the update: the program folder"),
              std::string::npos)
        << download_error;
    expect_program_untouched();
}

// Takes the signing tool's output through check, download and install, so a change of format on
// one side alone fails here. Standard input is empty, so the tool cannot sit waiting for an
// answer.
TEST_F(Release, ReleaseSignWritesAManifestAndSignatureTheUpdaterAccepts) {
    auto signed_ = run_tool(std::string(CROPLINK_RELEASE_SIGN) + " --key " +
                            shell_quote(key.secret_file().string()) +
                            " --url-base https://downloads.example.com/r/ --notes 'Sync fixes' " +
                            shell_quote(package.string()) + " 2>&1 </dev/null");
    ASSERT_EQ(signed_.status, 0) << signed_.output;
    std::ifstream in(package.parent_path() / "latest.json");
    json manifest = json::parse(in);
    // A reference into the manifest: the new address set below ends up in the text that is served.
    // The signature still holds after that, because it covers the package and not the address.
    auto& entry = manifest["platforms"]["linux-x86_64"];
    EXPECT_EQ(entry["url"], "https://downloads.example.com/r/croplink-25.zip");
    // Served from here instead, as the manifest's address does not exist.
    entry["url"] = server.url("/r/croplink-25.zip");
    server.put("/latest.json", manifest.dump());
    server.put("/r/croplink-25.zip", package_bytes());

    auto s = settings();
    // The command passes no version, so the test compares with whatever the manifest states. With
    // the usual 0.5.5 as the current version, a manifest for 0.5.5 would not count as an update.
    s.current_version = version("0.5.4");
    updater::Updater updater(s);
    auto found = updater.check();
    ASSERT_TRUE(found) << found.error();
    ASSERT_TRUE(found->has_value()) << manifest.dump();
    EXPECT_EQ((*found)->version_text, manifest["version"]);
    EXPECT_EQ((*found)->notes, "Sync fixes");
    EXPECT_FALSE((*found)->pub_date.empty());
    auto downloaded = updater.download(**found, {});
    ASSERT_TRUE(downloaded) << downloaded.error();
    ASSERT_TRUE(updater.install(**found, *downloaded));
    EXPECT_EQ(read_file(program), new_program);

    // The tool itself must turn down a plain HTTP base, as the updater would later refuse to
    // download from such an address.
    auto refused = run_tool(std::string(CROPLINK_RELEASE_SIGN) + " --key " +
                            shell_quote(key.secret_file().string()) +
                            " --url-base http://downloads.example.com/ " +
                            shell_quote(package.string()) + " 2>&1 </dev/null");
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.output.find("https://"), std::string::npos) << refused.output;
}

} // namespace
