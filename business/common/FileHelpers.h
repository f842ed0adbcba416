#pragma once

#include <string>

// Thin wrappers over the foundation library for other front ends: zlib
// buffers, the folder archive and file download.
namespace zemto::business {

// The zlib stream (RFC 1950) of the bytes; "" when compression fails.
std::string compress(const std::string& bytes);

// The bytes that a zlib stream holds; "" for empty input or a stream that
// does not inflate (within the library's size bound).
std::string unCompress(const std::string& stream);

// Packs a file or folder into an archive file: the result of Mzip::zip.
int zipFile(const std::string& source, const std::string& archive);

// Unpacks an archive file into a folder: the result of Mzip::unzip.
int unzipFile(const std::string& archive, const std::string& folder);

// Fetches an http or https URL into a file: the result of utils::downloadFile.
bool downloadFile(const std::string& url, const std::string& path);

} // namespace zemto::business
