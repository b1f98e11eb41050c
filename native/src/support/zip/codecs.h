#pragma once

#include "support/zip/input.h"
#include "support/zip/zip.h"

namespace support::zip {

// decode
//
// Runs the decoder of `entry`'s method over its compressed bytes and hands the
// output to `out`. Fails with Unsupported for a method we do not read and with
// InvalidArchive for data the decoder rejects or that ends early.
Result<void> decode(const Entry& entry, Input& in, const Sink& out);

// method_supported
//
// Whether decode knows the compression method.
bool method_supported(std::uint16_t method);

// inflate64
//
// Our Deflate64 decoder (64 KiB window, length code 285 with 16 extra bits,
// distance codes 30 and 31).
Result<void> inflate64(Input& in, const Sink& out);

} // namespace support::zip
