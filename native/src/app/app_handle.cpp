#include "app/app_handle.h"

#include "common/text/utf8_path.h"

#include <appconfig/identity.h>

namespace app {

AppHandle::AppHandle(platform::KnownFolders folders, EventSink events)
    : folders_(std::move(folders)), events_(std::move(events)) {}

support::Result<std::filesystem::path> AppHandle::base_folder(BaseDirectory base) const {
    const std::optional<std::filesystem::path>* folder = nullptr;
    switch (base) {
    case BaseDirectory::Document:
        folder = &folders_.documents;
        break;
    case BaseDirectory::Config:
        folder = &folders_.roaming_app_data;
        break;
    case BaseDirectory::AppLocalData:
        folder = &folders_.local_app_data;
        break;
    }
    if (folder == nullptr || !folder->has_value()) {
        return support::fail("unknown path");
    }
    if (base == BaseDirectory::AppLocalData) {
        return **folder / std::string(appconfig::identifier);
    }
    return **folder;
}

support::Result<std::filesystem::path> AppHandle::resolve(std::string_view path,
                                                          BaseDirectory base) const {
    auto folder = base_folder(base);
    if (!folder) {
        return folder;
    }
    return *folder / support::text::utf8_path(path);
}

support::Result<void> AppHandle::emit(std::string_view name, const Json& payload) const {
    if (!events_) {
        return support::fail("no event channel");
    }
    return events_(name, payload);
}

} // namespace app
