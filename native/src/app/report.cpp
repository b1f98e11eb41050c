#include "app/report.h"

#include "common/log/log.h"
#include "common/text/quoted.h"
#include "crash_report/capture.h"

namespace app {

void report(std::string_view target, std::string_view description, std::string_view error) {
    std::string text(description);
    text += error;
    crash_report::capture_message(crash_report::MessageLevel::Error, text);
    support::log::error(target, text);
}

void report_missing(std::string_view target, std::string_view description,
                    const std::filesystem::path& path) {
    support::log::error(target, std::string(description) + quoted(path));
}

std::string quoted(std::string_view text) {
    return support::text::quoted(text);
}

std::string quoted(const std::filesystem::path& path) {
    auto text = path.u8string();
    return quoted(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

} // namespace app
