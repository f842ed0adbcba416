// Encoding and decoding of one message of 100 mixed fields (short, int,
// unsigned long long, bool and a 24-byte text, twenty times each).
#include <benchmark/benchmark.h>

#include <string>
#include <tuple>
#include <vector>

#include "buffer/Message.h"

namespace {

using mivat::buffer::CryptType;
using mivat::buffer::Message;
using mivat::container::Any;

constexpr uint16_t kMagic = 0x7A7A;

// One group of five fields; MixedResponse_01::setValue relies on this order and these exact types.
// Adding i to 1000000 keeps seven digits, so all texts have the same length.
auto fiveFields(int i)
{
    return std::make_tuple(static_cast<short>(i), i * 1000, 1000000000000ULL + static_cast<unsigned>(i),
                           i % 2 == 0, std::string("field text number ") + std::to_string(1000000 + i));
}

// Joins the groups into one flat tuple of 100 elements, in which group g starts at index 5g.
auto hundredFields()
{
    return std::tuple_cat(fiveFields(0), fiveFields(1), fiveFields(2), fiveFields(3), fiveFields(4),
                          fiveFields(5), fiveFields(6), fiveFields(7), fiveFields(8), fiveFields(9),
                          fiveFields(10), fiveFields(11), fiveFields(12), fiveFields(13),
                          fiveFields(14), fiveFields(15), fiveFields(16), fiveFields(17),
                          fiveFields(18), fiveFields(19));
}

struct MixedResponse_01 : Message {
    std::vector<short> shorts;
    std::vector<int> ints;
    std::vector<unsigned long long> ids;
    std::vector<bool> flags;
    std::vector<std::string> texts;

    // Takes the fields back in groups of five: i = 5 reads values 5 to 9, the second group,
    // starting with the short 1 and the int 1000. With fewer than 100 values, at() throws if
    // values is a std::vector, as declared.
    void setValue(std::vector<Any>& values)
    {
        for (size_t i = 0; i < 100; i += 5) {
            shorts.push_back(values.at(i).cast<short>());
            ints.push_back(values.at(i + 1).cast<int>());
            ids.push_back(values.at(i + 2).cast<unsigned long long>());
            flags.push_back(values.at(i + 3).cast<bool>());
            texts.push_back(values.at(i + 4).cast<std::string>());
        }
    }
};

// std::apply spreads the tuple so that serialize receives 100 separate arguments. The decoding
// benchmark calls this after Message::settings, so the packet is written and read under the same
// settings.
std::vector<uint8_t> encode()
{
    std::vector<uint8_t> packet;
    std::apply([&](const auto&... fields) {
        Message::serialize(packet, "MixedResponse_01", "mixed_01", fields...);
    }, hundredFields());
    return packet;
}

void BM_PacketEncode100Fields(benchmark::State& state)
{
    Message::settings(kMagic, CryptType::None, "");
    // Built ahead of the loop, so that making the tuple and its strings is not timed.
    const auto fields = hundredFields();
    std::vector<uint8_t> packet;
    for (auto _ : state) {
        std::apply([&](const auto&... f) {
            Message::serialize(packet, "MixedResponse_01", "mixed_01", f...);
        }, fields);
        benchmark::DoNotOptimize(packet.data());
    }
    // The size of the last packet stands for that of every iteration, all of which encode the same
    // fields.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * packet.size()));
}

void BM_PacketDecode100Fields(benchmark::State& state)
{
    Message::settings(kMagic, CryptType::None, "");
    const std::vector<uint8_t> packet = encode();
    std::string callName;
    for (auto _ : state) {
        auto reply = Message::deserialize<MixedResponse_01>(packet.data(), packet.size(), callName);
        // Google Benchmark allows leaving the loop early only after the state has been marked as
        // skipped, so the order of these two calls matters.
        if (!reply) {
            state.SkipWithError("decoding failed");
            break;
        }
        benchmark::DoNotOptimize(reply);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * packet.size()));
}

BENCHMARK(BM_PacketEncode100Fields);
BENCHMARK(BM_PacketDecode100Fields);

} // namespace

BENCHMARK_MAIN();
