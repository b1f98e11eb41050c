#pragma once

#include "testing/run_tool.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sodium.h>
#include <stdexcept>
#include <string>

// ReleaseKey
//
// A throwaway minisign key pair, made and used by the minisign program itself
// so that our verifier is checked against the real signer.
class ReleaseKey {
  public:
    ReleaseKey(const std::filesystem::path& folder, const std::string& name)
        : public_file_(folder / (name + ".pub")), secret_file_(folder / (name + ".key")) {
        std::filesystem::create_directories(folder);
        auto made = run_tool("minisign -G -W -f -p " + shell_quote(public_file_.string()) + " -s " +
                             shell_quote(secret_file_.string()) + " 2>&1");
        if (made.status != 0) {
            throw std::runtime_error("minisign -G failed: " + made.output);
        }
    }

    // setting
    //
    // The public key as the app's build setting holds it: base64 of the file.
    std::string setting() const {
        std::ifstream in(public_file_, std::ios::binary);
        std::string file((std::istreambuf_iterator<char>(in)), {});
        std::string encoded(sodium_base64_encoded_len(file.size(), sodium_base64_VARIANT_ORIGINAL),
                            '\0');
        sodium_bin2base64(encoded.data(), encoded.size(),
                          reinterpret_cast<const unsigned char*>(file.data()), file.size(),
                          sodium_base64_VARIANT_ORIGINAL);
        encoded.resize(encoded.size() - 1);
        return encoded;
    }

    // sign
    //
    // The text of the signature file minisign writes for `file`: prehashed, or
    // in the legacy form that signs the content itself.
    std::string sign(const std::filesystem::path& file, bool legacy = false,
                     const std::string& comment = "timestamp:1767225600\tfile:package") const {
        auto signature = file.string() + ".minisig";
        auto signed_ = run_tool("minisign -S " + std::string(legacy ? "-l " : "") + "-s " +
                                shell_quote(secret_file_.string()) + " -m " +
                                shell_quote(file.string()) + " -x " + shell_quote(signature) +
                                " -t " + shell_quote(comment) + " 2>&1 </dev/null");
        if (signed_.status != 0) {
            throw std::runtime_error("minisign -S failed: " + signed_.output);
        }
        std::ifstream in(signature, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        std::filesystem::remove(signature);
        return text;
    }

    const std::filesystem::path& secret_file() const { return secret_file_; }

  private:
    std::filesystem::path public_file_;
    std::filesystem::path secret_file_;
};
