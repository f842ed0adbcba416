/*
 * Passes compression, archive and download requests on to the foundation library, converting
 * between strings and byte vectors for the in-memory pair.
 */
#include "common/FileHelpers.h"

#include "compress/Mzip.h"
#include "utils/Download.h"

#include <cstdint>
#include <vector>

namespace zemto::business {

using mivat::compress::Mzip;

std::string compress(const std::string& bytes)
{
    std::vector<uint8_t> stream;
    Mzip::compressBytes(bytes.data(), bytes.size(), stream);
    return std::string(stream.begin(), stream.end());
}

std::string unCompress(const std::string& stream)
{
    std::vector<uint8_t> bytes;
    // The outcome shows only in what lands in the vector, so an empty string can mean a failure or
    // a stream that holds no bytes.
    Mzip::uncompressBytes(stream.data(), stream.size(), bytes);
    return std::string(bytes.begin(), bytes.end());
}

int zipFile(const std::string& source, const std::string& archive)
{
    return Mzip::zip(source, archive);
}

int unzipFile(const std::string& archive, const std::string& folder)
{
    return Mzip::unzip(archive, folder);
}

bool downloadFile(const std::string& url, const std::string& path)
{
    return mivat::utils::downloadFile(url, path);
}

} // namespace zemto::business
