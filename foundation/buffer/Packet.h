#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "buffer/BufferBuilder.h"
#include "buffer/CryptType.h"
#include "container/Any.h"

namespace mivat::crypto {
class RSAKeyInfo;
}

namespace mivat::buffer {

// Writer and reader of the client's packets. Layout, big-endian throughout:
//
//   magic(2) L(4) TN(2) typeName CN(2) callName body trailer(2)
//
// L counts every byte after itself, trailer included. The body is the
// tagged fields, encrypted as a whole when the CryptType says so. The trailer
// is the first two bytes of the MD5 digest of everything before it.
class Packet {
public:
    // Replaces `out` with the packet of `fields`, in argument order. Returns
    // false, leaving `out` empty, when the body cannot be encrypted with this
    // type and key, or when a name or the packet is too long for its length field.
    template <typename... Ts>
    static bool build(std::vector<uint8_t>& out, uint16_t magic, CryptType crypt,
                      const std::string& key, const crypto::RSAKeyInfo* rsaKey,
                      const std::string& typeName, const std::string& callName, const Ts&... fields)
    {
        std::vector<uint8_t> body;
        if constexpr (sizeof...(Ts) > 0) {
            BufferBuilder builder(&body);
            unpacker(builder, fields...);
        }
        return assemble(out, magic, crypt, key, rsaKey, typeName, callName, body);
    }

    // Puts each field with its tag; strings carry a 32-bit length.
    template <typename T, typename... Ts>
    static void unpacker(BufferBuilder& builder, const T& first, const Ts&... rest)
    {
        builder.put(first, true, true, 4);
        if constexpr (sizeof...(Ts) > 0) {
            unpacker(builder, rest...);
        }
    }

    // The most fields a body may hold. Every message has a fixed, short field
    // list; the bound keeps the decoded form of a hostile body of one-byte
    // fields near the size of the packet rather than many times it.
    static constexpr uint64_t kMaxFields = 4096;

    // Decodes a whole packet of `size` bytes into `values`, one element per
    // field (an empty Any for a tag without a type), and reads the two names.
    // Returns false, with `values` empty, when the packet cannot be decoded:
    // wrong magic, L beyond the given bytes, names or a field running past
    // the end, more than kMaxFields fields, or a body the cipher rejects. A trailer that does not match
    // the digest is reported on standard output and is not a failure.
    static bool parse(std::vector<container::Any>& values, const uint8_t* data, uint64_t size,
                      uint16_t magic, CryptType crypt, const std::string& key,
                      const crypto::RSAKeyInfo* rsaKey, std::string& typeName, std::string& callName);

    // Reads the type and call names and returns the header length (the offset
    // of the body). A name of length 0 leaves its output as it was. Returns 0,
    // leaving both outputs as they were, when `size` bytes do not hold both
    // names. Checks neither magic, nor L, nor trailer.
    static uint64_t parseInfo(const uint8_t* data, uint64_t size, std::string& typeName,
                              std::string& callName);

private:
    static bool assemble(std::vector<uint8_t>& out, uint16_t magic, CryptType crypt,
                         const std::string& key, const crypto::RSAKeyInfo* rsaKey,
                         const std::string& typeName, const std::string& callName,
                         const std::vector<uint8_t>& body);
};

} // namespace mivat::buffer
