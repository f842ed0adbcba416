#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace mivat::utils {

// Fetches an http or https URL into the file at `path`, creating its folder
// when missing. The body goes to `path` + ".tmp" first and is renamed over
// the destination only after a complete transfer with a 2xx status, and
// only once its bytes are flushed to disk, so neither a failed download nor
// a crash after the rename damages an existing file. The whole transfer may
// take at most 30 seconds; signals are not used, so any thread may call it.
// True when the transfer completed: a complete empty body counts too, and
// then leaves the destination as it was and the empty ".tmp" file in place.
// False when the transfer could not start, failed, timed out, ended with an
// HTTP status other than 2xx, or its file could not be put into place; the
// ".tmp" file is removed then. A body longer than `maxBytes` fails the
// same way, whatever length the server declared. Two calls for the same
// destination must not run at once, as they share the temporary file.
bool downloadFile(const std::string& url, const std::string& path,
                  uint64_t maxBytes = std::numeric_limits<uint64_t>::max());

// Process-wide initialisation of libcurl with all its features. Optional:
// libcurl initialises itself on first use.
void initCurl();

} // namespace mivat::utils
