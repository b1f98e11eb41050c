#include "savegame/unwrap_and_save_savegame.h"

#include "app/report.h"
#include "common/log/log.h"
#include "support/files/exchange.h"
#include "support/files/in_use.h"
#include "support/files/name_key.h"
#include "support/files/path_text.h"
#include "support/files/scratch_file.h"
#include "support/files/whole_file.h"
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

// What a download may cost: a savegame is a few hundred MiB at most, and its
// XML compresses by about ten. An archive that claims more, in total or per
// byte of archive, is refused before anything is written.
constexpr std::uint64_t max_savegame_bytes = 16ull << 30;
constexpr std::uint64_t max_expansion_ratio = 256;
constexpr std::uint64_t expansion_floor = 64ull << 20; // small archives may always unpack to this

// check_expansion
//
// Refuses an archive whose entries claim more than a savegame may hold. The
// reader never hands out more than an entry claims, so the claims bound what
// unpacking writes.
support::Result<void> check_expansion(const support::zip::Archive& archive,
                                      std::uint64_t archive_size) {
    std::uint64_t total = 0;
    for (const auto& entry : archive.entries()) {
        total += entry.size; // at most 100,000 entries of less than 2^64 / 100,000 each
        if (total > max_savegame_bytes) {
            return support::fail("the archive would unpack to more than the 16 GiB a savegame "
                                 "may hold");
        }
    }
    if (total > std::max(expansion_floor, archive_size * max_expansion_ratio)) {
        return support::fail("the archive would unpack to " + std::to_string(total) +
                             " bytes, more than 256 times its size");
    }
    return {};
}

// Our own name for a staging folder of `target`, to find those a killed run
// left behind.
std::string staging_prefix(const fs::path& target) {
    return "." + target.filename().string() + ".unpacking-";
}

// remove_stale_staging
//
// Removes the staging folders of `target` that an earlier run left behind
// when it was killed: unpacking runs one at a time, so none is in use. A run
// killed inside the swap's renames can also have left the complete new
// savegame under the swap's temporary name with the target's name free: that
// one takes the target's place, so the slot is never left empty.
void remove_stale_staging(const fs::path& target) {
    const std::string prefix = staging_prefix(target);
    auto is_staging = [&prefix](std::string_view name) {
        return name.size() > prefix.size() && name.starts_with(prefix) &&
               name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
    };
    std::vector<fs::path> stale;
    std::vector<fs::path> swapped_out;
    std::error_code ec;
    for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = support::files::path_text(it->path().filename());
        if (is_staging(name)) {
            stale.push_back(it->path());
        } else if (auto base = support::files::temporary_sibling_base(name);
                   base && is_staging(*base)) {
            swapped_out.push_back(it->path());
        }
    }
    for (const auto& path : swapped_out) {
        std::error_code missing;
        if (!fs::exists(fs::symlink_status(target, missing))) {
            std::error_code moved;
            fs::rename(path, target, moved);
            if (!moved) {
                continue;
            }
        }
        stale.push_back(path);
    }
    for (const auto& path : stale) {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
}

// Staging
//
// A fresh folder beside the target, on the same file system so that it can
// take the target's place in one step. Removed with what it holds when it
// goes out of scope.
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
        remove_stale_staging(target);
        std::random_device random;
        for (int attempt = 0; attempt < 8; ++attempt) {
            fs::path path = parent / (staging_prefix(target) + std::to_string(random()));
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

// How much of an entry's content is written at once: decoders hand it out in
// pieces of a few KiB, and a write each would cost more than the copying.
constexpr std::size_t write_buffer_size = 256 * 1024;

// unpack_entry
//
// Writes one entry below the staging folder: a folder for a name ending in
// "/", else the file with the entry's checked content, through `buffer`.
support::Result<void> unpack_entry(support::zip::Archive& archive, std::size_t index,
                                   const fs::path& output, std::vector<char>& buffer) {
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
    std::ofstream file;
    file.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    file.open(output, std::ios::binary | std::ios::trunc);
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
        // The staged folder takes the place of the link: what lies where it
        // points would silently leave the savegame.
        if (staged_folder && fs::is_symlink(status) && staged != staging) {
            return support::fail(app::quoted(placed) +
                                 " is a link to a folder; the archive has a folder there");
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

// carry_over
//
// Completes the staged savegame with what the target holds and the archive
// does not: files are hard-linked (copied where links cannot be made), links
// copied as links, folders merged.
support::Result<void> carry_over(const fs::path& target, const fs::path& staging) {
    std::error_code ec;
    fs::recursive_directory_iterator it(target, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        fs::path staged = staging / it->path().lexically_relative(target);
        auto old_status = it->symlink_status(ec);
        if (ec) {
            break;
        }
        if (fs::exists(fs::symlink_status(staged, ec))) {
            if (!fs::is_directory(fs::symlink_status(staged, ec))) {
                it.disable_recursion_pending(); // the archive's file replaces it
            }
            continue;
        }
        ec.clear();
        if (fs::is_symlink(old_status)) {
            fs::copy_symlink(it->path(), staged, ec);
        } else if (fs::is_directory(old_status)) {
            fs::create_directory(staged, ec);
        } else {
            fs::create_hard_link(it->path(), staged, ec);
            if (ec) {
                ec.clear();
                fs::copy_file(it->path(), staged, ec);
            }
        }
        if (ec) {
            return support::fail(error_text(staged, ec));
        }
    }
    if (ec) {
        return support::fail(error_text(target, ec));
    }
    return {};
}

// swap_in
//
// Puts the complete staged savegame in the target's place in one step; the
// staging folder then holds the old savegame and goes with it.
support::Result<void> swap_in(const fs::path& staging, const fs::path& target) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(target, ec))) {
        fs::rename(staging, target, ec);
        if (ec) {
            return support::fail(error_text(target, ec));
        }
        return {};
    }
    if (auto swapped = support::files::exchange(staging, target); !swapped) {
        return support::fail("cannot put the new savegame in place of " + app::quoted(target) +
                             ": " + swapped.error());
    }
    return {};
}

// Plan
//
// What each entry turns into below the staging folder; an entry without a
// safe enclosed name has none. An entry whose path a later entry takes again
// is still opened and checked, but its content goes nowhere. Paths are
// compared as the file system does: names that differ only in case are one
// file on Windows.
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
            planned[i].superseded = !taken.insert(support::files::name_key(*relative)).second;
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
            return; // in memory or read in place: cannot fail
        }
        std::vector<char> buffer(write_buffer_size);
        for (std::size_t i; (i = next++) < planned.size() && i < first_failure;) {
            support::Result<void> done;
            if (auto opened = archive->check(i); !opened) {
                done = support::fail(opened.error().text);
            } else if (planned[i].output && planned[i].superseded) {
                auto read = archive->read_to(
                    i, [](std::span<const std::uint8_t>) { return support::zip::Result<void>(); });
                done = read ? support::Result<void>() : support::fail(read.error().text);
            } else if (planned[i].output) {
                done = unpack_entry(*archive, i, *planned[i].output, buffer);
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

// unpack
//
// The savegame changes in one step or not at all: the staging folder gets the
// archive's entries and then the target's other files, and takes the
// target's place only when it is complete.
support::Result<void> unpack(const support::zip::Archive& archive, const fs::path& target) {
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
    std::error_code ec;
    if (fs::exists(target, ec)) {
        // Before anything is linked to the old files: a link to a file that
        // is open could not be removed with the staging folder on Windows.
        if (auto free = support::files::check_not_in_use(target); !free) {
            return free;
        }
        if (auto carried = carry_over(target, staging->path()); !carried) {
            return carried;
        }
    }
    return swap_in(staging->path(), target);
}

// The folder where a streamed archive waits: the nearest existing one at or
// above `folder`, on the file system the savegame goes to, so that no folder
// is created for an archive that may turn out to be none.
fs::path nearest_existing(fs::path folder) {
    std::error_code ec;
    while (!fs::is_directory(folder, ec) && folder.has_relative_path()) {
        folder = folder.parent_path();
    }
    return folder.empty() ? fs::path(".") : folder;
}

// receive
//
// Writes the archive into a scratch file as it arrives, so that it is never
// held in memory whole.
support::Result<support::files::ScratchFile> receive(support::ByteStream& data,
                                                     const fs::path& folder) {
    auto scratch = support::files::ScratchFile::create_in(nearest_existing(folder));
    if (!scratch) {
        return support::fail(scratch.error());
    }
    std::vector<std::uint8_t> piece(1 << 20);
    for (;;) {
        auto got = data(piece);
        if (!got) {
            return support::fail("the archive stopped arriving: " + got.error());
        }
        if (*got == 0) {
            return std::move(scratch).value();
        }
        if (auto kept = scratch->append(std::span(piece).first(*got)); !kept) {
            return support::fail(kept.error());
        }
    }
}

// The folder that unpacking replaces: "savegame1/" names savegame1, whose
// staging folder lies beside it.
fs::path folder_of(const fs::path& target) {
    return target.has_filename() ? target : target.parent_path();
}

// unwrap
//
// Everything after the archive was opened: the limits, then the unpacking.
app::Json unwrap(support::zip::Result<support::zip::Archive> archive, std::uint64_t archive_size,
                 const fs::path& target) {
    if (!archive) {
        app::report(target_log, failure, archive.error().text);
        return nullptr;
    }
    if (archive->entries().empty()) {
        return true;
    }
    if (auto bounded = check_expansion(*archive, archive_size); !bounded) {
        app::report(target_log, failure, bounded.error());
        return nullptr;
    }
    fs::path folder = folder_of(target);
    // A savegame folder that is a link keeps its link: the folder it points to
    // is the one replaced.
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(folder, ec))) {
        auto real = fs::canonical(folder, ec);
        if (ec) {
            app::report(target_log, failure, error_text(folder, ec));
            return nullptr;
        }
        folder = real;
    }
    if (auto unpacked = unpack(*archive, folder); !unpacked) {
        app::report(target_log, failure, unpacked.error());
        return nullptr;
    }
    return true;
}

// The target folder, after the entry log lines; nothing when it cannot be resolved.
std::optional<fs::path> resolve_target(const app::AppHandle& app, std::string_view dir) {
    support::log::info(target_log, "unwrap_and_save_savegame " + std::string(dir));
    auto target = app.resolve(dir, app::BaseDirectory::Document);
    if (!target) {
        app::report(target_log, failure, target.error());
        return std::nullopt;
    }
    support::log::info(target_log, "unwrap_savegame " + app::quoted(*target));
    return *target;
}

} // namespace

app::Json unwrap_and_save_savegame(const app::AppHandle& app, std::span<const std::uint8_t> data,
                                   std::string_view dir) {
    auto target = resolve_target(app, dir);
    if (!target) {
        return nullptr;
    }
    return unwrap(support::zip::Archive::open_memory(data), data.size(), *target);
}

app::Json unwrap_and_save_savegame(const app::AppHandle& app, support::ByteStream data,
                                   std::string_view dir) {
    auto target = resolve_target(app, dir);
    if (!target) {
        return nullptr;
    }
    auto scratch = receive(data, folder_of(*target).parent_path());
    if (!scratch) {
        app::report(target_log, failure, scratch.error());
        return nullptr;
    }
    const support::files::ScratchFile& file = *scratch;
    return unwrap(support::zip::Archive::open_read_at(
                      file.size(),
                      [&file](std::uint64_t offset, std::span<std::uint8_t> into) {
                          return file.read_at(offset, into);
                      }),
                  file.size(), *target);
}

} // namespace savegame
