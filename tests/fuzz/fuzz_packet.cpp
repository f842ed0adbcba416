// Arbitrary bytes through the packet reader and the reply decoder. Decoding
// must stay inside the given bytes and report failure, never crash or throw.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "buffer/Message.h"
#include "buffer/Packet.h"

namespace {

using mivat::buffer::CryptType;
using mivat::buffer::Message;
using mivat::buffer::Packet;
using mivat::container::Any;

constexpr uint16_t kMagic = 0x1234;

struct LoginResponse_01 : Message {
    short code = 0;
    std::string message;
    unsigned long long userId = 0;
    std::string token;
    int count = 0;

    void setValue(std::vector<Any>& values)
    {
        code = values.at(0).cast<short>();
        message = values.at(1).cast<std::string>();
        userId = values.at(2).cast<unsigned long long>();
        token = values.at(3).cast<std::string>();
        count = values.at(4).cast<int>();
    }
};

struct AllTypesResponse_01 : Message {
    std::vector<Any> kept;

    void setValue(std::vector<Any>& values)
    {
        values.at(0).cast<char>();
        values.at(1).cast<unsigned char>();
        values.at(2).cast<unsigned short>();
        values.at(3).cast<unsigned int>();
        values.at(4).cast<long long>();
        values.at(5).cast<float>();
        values.at(6).cast<double>();
        values.at(7).cast<long double>();
        values.at(8).cast<bool>();
        kept = values;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The codec reports every bad trailer and class on standard output;
    // silence it so the run measures decoding, not printing.
    std::cout.setstate(std::ios::badbit);
    Message::settings(kMagic, CryptType::None, "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly `size` bytes, so any read past the end is caught.
    const std::vector<uint8_t> bytes(data, data + size);

    std::vector<Any> values;
    std::string typeName;
    std::string callName;
    const bool ok = Packet::parse(values, bytes.data(), bytes.size(), kMagic, CryptType::None, "",
                                  nullptr, typeName, callName);
    if (!ok && !values.empty()) {
        __builtin_trap(); // a failed parse keeps no fields
    }
    if (ok) {
        const uint64_t header = Packet::parseInfo(bytes.data(), bytes.size(), typeName, callName);
        if (header == 0 || header + 2 > bytes.size()) {
            __builtin_trap(); // a parsed packet has its names before the trailer
        }
    }

    callName.clear();
    Message::deserialize<LoginResponse_01>(bytes.data(), bytes.size(), callName);
    Message::deserialize<AllTypesResponse_01>(bytes.data(), bytes.size(), callName);
    return 0;
}
