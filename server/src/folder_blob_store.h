#pragma once

#include "blob_store.h"

#include <filesystem>

namespace sync_server {

// FolderBlobStore
//
// Blobs as files DIR/objects/ID, written as DIR/tmp/ID.part, flushed to disk
// and renamed into place.
class FolderBlobStore : public BlobStore {
  public:
    // open
    //
    // Creates the two folders under `root` when missing.
    static support::Result<std::unique_ptr<FolderBlobStore>>
    open(const std::filesystem::path& root);

    support::Result<std::unique_ptr<BlobWriter>> begin() override;
    support::Result<std::unique_ptr<BlobReader>> open(const std::string& id) override;
    void remove(const std::string& id) override;
    support::Result<void> sweep(const std::vector<std::string>& keep) override;

  private:
    explicit FolderBlobStore(std::filesystem::path root) : root_(std::move(root)) {}

    std::filesystem::path root_;
};

} // namespace sync_server
