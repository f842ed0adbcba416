// MD5 throughput of the library next to OpenSSL's in the same run. The
// low-level OpenSSL interface is the reference: it is deprecated for
// applications, not for a comparison.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <benchmark/benchmark.h>
#include <openssl/md5.h>

#include <cstdio>
#include <string>
#include <vector>

#include "MedianReporter.h"
#include "RandomBlock.h"
#include "hash/MD5.h"

namespace {

void BM_Md5Ours(benchmark::State& state)
{
    const std::vector<uint8_t>& data = randomBlock(static_cast<size_t>(state.range(0)));
    const mivat::hash::MD5 md5;
    uint8_t digest[16];
    for (auto _ : state) {
        mivat::hash::MD5::md5_context ctx;
        md5.md5_starts(ctx);
        md5.md5_update(ctx, data.data(), data.size());
        md5.md5_finish(ctx, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Md5OpenSsl(benchmark::State& state)
{
    const std::vector<uint8_t>& data = randomBlock(static_cast<size_t>(state.range(0)));
    unsigned char digest[MD5_DIGEST_LENGTH];
    for (auto _ : state) {
        MD5_CTX ctx;
        MD5_Init(&ctx);
        MD5_Update(&ctx, data.data(), data.size());
        MD5_Final(digest, &ctx);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// The digest as the callers get it: with the hexadecimal text.
void BM_GenerateMD5(benchmark::State& state)
{
    const std::vector<uint8_t>& data = randomBlock(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        std::string text = mivat::hash::MD5Utils.GenerateMD5(data.data(), data.size());
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_Md5Ours)->Arg(64)->Arg(1024)->Arg(8192);
BENCHMARK(BM_Md5OpenSsl)->Arg(64)->Arg(1024)->Arg(8192);
BENCHMARK(BM_GenerateMD5)->Arg(64)->Arg(1024)->Arg(8192);

// Prints the usual table, then our throughput as a fraction of OpenSSL's
// for each block size, from the medians of the repetitions.
class RatioReporter : public MedianReporter {
public:
    void printRatios() const
    {
        std::fflush(stdout);
        std::printf("\n"); // the table may end on a colour reset without a line end
        for (const char* size : {"64", "1024", "8192"}) {
            const double ours = runs_.counter(std::string("BM_Md5Ours/") + size, "bytes_per_second");
            const double reference = runs_.counter(std::string("BM_Md5OpenSsl/") + size, "bytes_per_second");
            if (!(ours > 0) || !(reference > 0)) {
                continue;
            }
            std::printf("MD5 %5s B blocks: ours %.0f MB/s, OpenSSL %.0f MB/s, ratio %.2f\n", size,
                        ours / 1e6, reference / 1e6, ours / reference);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter;
    return runBenchmarks(argc, argv, reporter);
}
