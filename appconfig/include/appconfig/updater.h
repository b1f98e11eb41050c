#pragma once

#include <array>
#include <string_view>

// The self-updater's entry of the plugin configuration. Both values are
// settings of the release: the address of the release manifest and the
// minisign public key that every downloaded package must verify against.
namespace appconfig {

// updater_endpoints
//
// Where the release manifest latest.json is fetched from.
inline constexpr std::array<std::string_view, 1> updater_endpoints{
    "https://github.com/croplink-25/croplink-25/releases/latest/download/latest.json",
};

// updater_pubkey
//
// Base64 of the two-line minisign public key file of the release key.
inline constexpr std::string_view updater_pubkey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IEVFQzhCMDgyMDlCQTk4ODkKUldTSm1Mb0pnckRJN2"
    "1n"
    "R3gvTkdoVmtHTzc4UnN1djh2WWt1YlU0M0U5aklGRklDNlh2WnVaUGcK";

} // namespace appconfig
