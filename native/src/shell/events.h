#pragma once

#include "shell/application.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <string_view>

namespace shell {

// EventHub
//
// Delivers events to every web view. Events may be emitted from any thread;
// those that arrive before the main thread gets to them go out together, as one
// `window.__CROPLINK_EVENTS__.dispatch([...])` evaluation per web view.
class EventHub {
  public:
    explicit EventHub(Application& application) : application_(application) {}

    void emit(std::string_view name, const nlohmann::ordered_json& payload);

    // dispatch_script
    //
    // The script that hands a batch of {event, payload} objects to the page.
    static std::string dispatch_script(const nlohmann::ordered_json& batch);

  private:
    void flush();

    Application& application_;
    std::mutex mutex_;
    nlohmann::ordered_json pending_ = nlohmann::ordered_json::array();
    bool flush_queued_ = false;
};

} // namespace shell
