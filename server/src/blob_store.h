#pragma once

#include "common/result/result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sync_server {

// BlobWriter
//
// One archive on its way in. Nothing is visible under a blob id until
// `commit` succeeds; a writer dropped before that leaves nothing behind.
class BlobWriter {
  public:
    virtual ~BlobWriter() = default;

    // write
    //
    // Appends bytes.
    virtual support::Result<void> write(const char* data, size_t size) = 0;

    // commit
    //
    // Makes the bytes durable and answers the new blob's id.
    virtual support::Result<std::string> commit() = 0;
};

// BlobReader
//
// One committed blob opened for reading; it stays readable while open, even
// when the blob is removed meanwhile.
class BlobReader {
  public:
    virtual ~BlobReader() = default;

    // read_at
    //
    // Up to `size` bytes from `offset`; 0 at the end.
    virtual support::Result<size_t> read_at(std::uint64_t offset, char* out, size_t size) = 0;
};

// BlobStore
//
// Where archive bytes live, by opaque id; the catalog says which key names
// which blob. The server ships a folder one; an object store can take its place.
class BlobStore {
  public:
    virtual ~BlobStore() = default;

    // begin
    //
    // Starts a new blob.
    virtual support::Result<std::unique_ptr<BlobWriter>> begin() = 0;

    // open
    //
    // Opens a committed blob.
    virtual support::Result<std::unique_ptr<BlobReader>> open(const std::string& id) = 0;

    // remove
    //
    // Deletes a blob; a missing one is no error.
    virtual void remove(const std::string& id) = 0;

    // sweep
    //
    // Deletes unfinished uploads and every blob not in `keep`, left behind by a
    // crash between writing and indexing. Call before serving.
    virtual support::Result<void> sweep(const std::vector<std::string>& keep) = 0;
};

} // namespace sync_server
