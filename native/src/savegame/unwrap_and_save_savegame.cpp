#include "savegame/unwrap_and_save_savegame.h"

#include "app/report.h"
#include "common/log/log.h"
#include "support/zip/zip.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace savegame {
namespace {

constexpr std::string_view target_log = app::target_savegame;
constexpr std::string_view failure = "Error creating zip archive: ";

std::string error_text(const fs::path& path, const std::error_code& ec) {
    return app::quoted(path) + ": " + ec.message();
}

// Staging
//
// A fresh folder beside the target, on the same file system so that the
// unpacked files can be renamed into place. Removed with what it holds when
// it goes out of scope.
class Staging {
  public:
    static support::Result<Staging> beside(const fs::path& target) {
        std::error_code ec;
        fs::path parent = target.parent_path();
        if (!parent.empty()) {
            fs::create_directories(parent, ec);
            if (ec) {
                return support::fail(error_text(parent, ec));
            }
        }
        std::random_device random;
        for (int attempt = 0; attempt < 8; ++attempt) {
            fs::path path = parent / ("." + target.filename().string() + ".unpacking-" +
                                      std::to_string(random()));
            if (fs::create_directory(path, ec)) {
                return Staging(path);
            }
            if (ec) {
                return support::fail(error_text(path, ec));
            }
        }
        return support::fail("cannot create a staging folder beside " + app::quoted(target));
    }

    Staging(Staging&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    Staging& operator=(Staging&&) = delete;
    ~Staging() {
        if (!path_.empty()) {
            std::error_code ec;
            fs::remove_all(path_, ec);
        }
    }

    const fs::path& path() const { return path_; }

  private:
    explicit Staging(fs::path path) : path_(std::move(path)) {}
    fs::path path_;
};

// unpack_entry
//
// Writes one entry below the staging folder: a folder for a name ending in
// "/", else the file with the entry's checked content.
support::Result<void> unpack_entry(support::zip::Archive& archive, std::size_t index,
                                   const fs::path& output) {
    std::error_code ec;
    if (archive.entries()[index].is_folder()) {
        fs::create_directories(output, ec);
        if (ec) {
            return support::fail(error_text(output, ec));
        }
        return {};
    }
    fs::create_directories(output.parent_path(), ec);
    if (ec) {
        return support::fail(error_text(output.parent_path(), ec));
    }
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    if (!file) {
        return support::fail("cannot create " + app::quoted(output));
    }
    auto read = archive.read_to(
        index, [&](std::span<const std::uint8_t> piece) -> support::zip::Result<void> {
            file.write(reinterpret_cast<const char*>(piece.data()),
                       static_cast<std::streamsize>(piece.size()));
            if (!file) {
                return support::zip::Error{support::zip::ErrorKind::Io,
                                           "cannot write " + app::quoted(output)};
            }
            return {};
        });
    if (!read) {
        return support::fail(read.error().text);
    }
    file.close();
    if (!file) {
        return support::fail("cannot write " + app::quoted(output));
    }
    return {};
}

// check_fits
//
// Whether every staged folder and file can take its place in the target: a
// staged folder must not meet a file there, a staged file not a folder. Run
// before anything is moved so that a clash leaves the target untouched.
support::Result<void> check_fits(const fs::path& staging, const fs::path& target) {
    std::error_code ec;
    auto clash = [&](const fs::path& staged, const fs::path& placed) -> support::Result<void> {
        auto status = fs::symlink_status(placed, ec);
        if (ec || !fs::exists(status)) {
            ec.clear();
            return {};
        }
        bool staged_folder = fs::is_directory(staged);
        if (staged_folder != fs::is_directory(fs::status(placed, ec))) {
            return support::fail(app::quoted(placed) +
                                 (staged_folder ? " is not a folder" : " is a folder"));
        }
        return {};
    };
    if (auto fits = clash(staging, target); !fits) {
        return fits;
    }
    for (fs::recursive_directory_iterator it(staging, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (auto fits = clash(it->path(), target / it->path().lexically_relative(staging)); !fits) {
            return fits;
        }
    }
    if (ec) {
        return support::fail(error_text(staging, ec));
    }
    return {};
}

// move_into
//
// Renames the staged files into the target, creating its folders as needed.
support::Result<void> move_into(const fs::path& staging, const fs::path& target) {
    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec) {
        return support::fail(error_text(target, ec));
    }
    for (fs::recursive_directory_iterator it(staging, ec), end; !ec && it != end;
         it.increment(ec)) {
        fs::path placed = target / it->path().lexically_relative(staging);
        if (it->is_directory()) {
            fs::create_directories(placed, ec);
        } else {
            fs::rename(it->path(), placed, ec);
        }
        if (ec) {
            return support::fail(error_text(placed, ec));
        }
    }
    if (ec) {
        return support::fail(error_text(staging, ec));
    }
    return {};
}

// Plan
//
// What each entry turns into below the staging folder; an entry without a
// safe enclosed name has none. An entry whose path a later entry takes again
// is still opened and checked, but its content goes nowhere.
struct Planned {
    std::optional<fs::path> output;
    bool superseded = false;
};

std::vector<Planned> plan(const support::zip::Archive& archive, const fs::path& staging) {
    std::vector<Planned> planned(archive.entries().size());
    std::set<fs::path> taken;
    for (std::size_t i = planned.size(); i-- > 0;) {
        if (auto relative = support::zip::enclosed_name(archive.entries()[i].name)) {
            planned[i].output = staging / *relative;
            planned[i].superseded = !taken.insert(*relative).second;
        }
    }
    return planned;
}

// unpack_entries
//
// Unpacks the entries on several threads, each with its own reader of the
// archive. Fails with the error of the first failing entry in archive
// order, as unpacking them one after the other would.
support::Result<bool> unpack_entries(const support::zip::Archive& opened,
                                     const std::vector<Planned>& planned) {
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> first_failure{planned.size()};
    std::vector<std::optional<std::string>> errors(planned.size());
    auto work = [&] {
        auto archive = opened.another_reader();
        if (!archive) {
            return; // in memory: cannot fail
        }
        for (std::size_t i; (i = next++) < planned.size() && i < first_failure;) {
            support::Result<void> done;
            if (auto opened = archive->check(i); !opened) {
                done = support::fail(opened.error().text);
            } else if (planned[i].output && planned[i].superseded) {
                auto read = archive->read_to(
                    i, [](std::span<const std::uint8_t>) { return support::zip::Result<void>(); });
                done = read ? support::Result<void>() : support::fail(read.error().text);
            } else if (planned[i].output) {
                done = unpack_entry(*archive, i, *planned[i].output);
            }
            if (!done) {
                errors[i] = done.error();
                for (std::size_t seen = first_failure; i < seen;) {
                    first_failure.compare_exchange_weak(seen, i);
                }
            }
        }
    };
    std::size_t threads = std::min<std::size_t>(
        {std::max(1u, std::thread::hardware_concurrency()), 8, planned.size()});
    std::vector<std::thread> workers;
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // fewer threads do the same work
        }
    }
    work();
    for (auto& worker : workers) {
        worker.join();
    }
    if (first_failure < planned.size()) {
        return support::fail(*errors[first_failure]);
    }
    return std::any_of(planned.begin(), planned.end(),
                       [](const Planned& p) { return p.output.has_value(); });
}

support::Result<void> unpack(std::span<const std::uint8_t> data,
                             const support::zip::Archive& archive, const fs::path& target) {
    auto staging = Staging::beside(target);
    if (!staging) {
        return support::fail(staging.error());
    }
    auto wrote = unpack_entries(archive, plan(archive, staging->path()));
    if (!wrote) {
        return support::fail(wrote.error());
    }
    if (!*wrote) {
        return {};
    }
    if (auto fits = check_fits(staging->path(), target); !fits) {
        return fits;
    }
    return move_into(staging->path(), target);
}

} // namespace

app::Json unwrap_and_save_savegame(const app::AppHandle& app, std::span<const std::uint8_t> data,
                                   std::string_view dir) {
    support::log::info(target_log, "unwrap_and_save_savegame " + std::string(dir));
    auto target = app.resolve(dir, app::BaseDirectory::Document);
    if (!target) {
        app::report(target_log, failure, target.error());
        return nullptr;
    }
    support::log::info(target_log, "unwrap_savegame " + app::quoted(*target));
    auto archive = support::zip::Archive::open_memory(data);
    if (!archive) {
        app::report(target_log, failure, archive.error().text);
        return nullptr;
    }
    if (archive->entries().empty()) {
        return true;
    }
    // "savegame1/" names the folder savegame1, whose staging folder lies beside it.
    fs::path folder = target->has_filename() ? *target : target->parent_path();
    if (auto unpacked = unpack(data, *archive, folder); !unpacked) {
        app::report(target_log, failure, unpacked.error());
        return nullptr;
    }
    return true;
}

} // namespace savegame
