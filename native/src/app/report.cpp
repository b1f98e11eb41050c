#include "app/report.h"

#include "common/log/log.h"
#include "common/text/quoted.h"
#include "crash_report/capture.h"

namespace app {
namespace {

constexpr std::string_view missing_path_suffix = "does not exist: ";

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace

void report(std::string_view target, std::string_view description, std::string_view error) {
    std::string text(description);
    text += error;
    if (!ends_with(description, missing_path_suffix)) {
        support::crash::capture_message(support::crash::MessageLevel::Error, text);
    }
    support::log::error(target, text);
}

std::string quoted(std::string_view text) {
    return support::text::quoted(text);
}

std::string quoted(const std::filesystem::path& path) {
    auto text = path.u8string();
    return quoted(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

} // namespace app
