// AES-128-CBC of the library next to OpenSSL's EVP aes-128-cbc in the same
// run, and XTEA throughput (64 cycles, the protocol's form; OpenSSL has no
// XTEA). OpenSSL is held to its software code: AES-NI and carry-less multiply
// are masked out of its CPU capability vector, so the comparison is between
// two table or vector-permute implementations, not against the AES unit.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "MedianReporter.h"
#include "RandomBlock.h"
#include "crypto/AES.h"
#include "crypto/XTEA.h"

namespace {

using mivat::crypto::AES;
using mivat::crypto::AESUtils;
using mivat::crypto::PaddingNone;
using mivat::crypto::XTEAUtils;

// OpenSSL reads this variable once, in a constructor of libcrypto that runs
// before main; main re-executes the program when it is not yet set.
const char* const kCapabilityVariable = "OPENSSL_ia32cap";
const char* const kNoAesNi = "~0x200000200000000";

const std::string kKeyText = "0123456789abcdef";
const uint8_t kKey[16] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
const uint8_t kIv[16] = {};
const int32_t kXteaKey[4] = {0x03020100, 0x07060504, 0x0b0a0908, 0x0f0e0d0c};

// One AESUtils call per iteration, as the packet codec makes it: key
// expansion, CBC over the buffer without padding, wipe.
template <int Operation>
void BM_AesOurs(benchmark::State& state)
{
    const std::vector<uint8_t>& data = randomBlock(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> out(data.size());
    for (auto _ : state) {
        const uint64_t n = AESUtils::crypt<AES<4, 4, 10>, Operation>(data.data(), data.size(), kKeyText,
                                                                    out.data(), nullptr, PaddingNone);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// The same work through EVP: keying, one update without padding, final.
template <int Encrypting>
void BM_AesOpenSsl(benchmark::State& state)
{
    const std::vector<uint8_t>& data = randomBlock(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> out(data.size() + 16);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    for (auto _ : state) {
        int written = 0;
        int last = 0;
        if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, kKey, kIv, Encrypting) != 1 ||
            EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
            EVP_CipherUpdate(ctx.get(), out.data(), &written, data.data(), static_cast<int>(data.size())) != 1 ||
            EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
            state.SkipWithError("OpenSSL refused the operation");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

template <int Operation>
void BM_Xtea(benchmark::State& state)
{
    const std::vector<uint8_t>& data = randomBlock(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> out(data.size());
    for (auto _ : state) {
        const uint64_t n = XTEAUtils::crypt(data.data(), data.size(), kXteaKey, out.data(), Operation, PaddingNone);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

const int64_t kSizes[] = {256, 16384};

BENCHMARK_TEMPLATE(BM_AesOurs, 1)->Name("AesEncrypt/ours")->Arg(kSizes[0])->Arg(kSizes[1]);
BENCHMARK_TEMPLATE(BM_AesOpenSsl, 1)->Name("AesEncrypt/openssl")->Arg(kSizes[0])->Arg(kSizes[1]);
BENCHMARK_TEMPLATE(BM_AesOurs, 2)->Name("AesDecrypt/ours")->Arg(kSizes[0])->Arg(kSizes[1]);
BENCHMARK_TEMPLATE(BM_AesOpenSsl, 0)->Name("AesDecrypt/openssl")->Arg(kSizes[0])->Arg(kSizes[1]);
BENCHMARK_TEMPLATE(BM_Xtea, 1)->Name("XteaEncrypt/ours")->Arg(kSizes[0])->Arg(kSizes[1]);
BENCHMARK_TEMPLATE(BM_Xtea, 2)->Name("XteaDecrypt/ours")->Arg(kSizes[0])->Arg(kSizes[1]);

// Prints the usual table, then our AES throughput as a fraction of OpenSSL's
// and XTEA's throughput as a fraction of our AES, from the medians of the
// repetitions.
class RatioReporter : public MedianReporter {
public:
    void printRatios() const
    {
        std::printf("%s=%s\n", kCapabilityVariable, std::getenv(kCapabilityVariable));
        for (int64_t size : kSizes) {
            const std::string arg = "/" + std::to_string(size);
            printRatio("AES-128-CBC encrypt", "AesEncrypt/ours" + arg, "AesEncrypt/openssl" + arg, size);
            printRatio("AES-128-CBC decrypt", "AesDecrypt/ours" + arg, "AesDecrypt/openssl" + arg, size);
            printRatio("XTEA-64 encrypt vs our AES", "XteaEncrypt/ours" + arg, "AesEncrypt/ours" + arg, size);
            printRatio("XTEA-64 decrypt vs our AES", "XteaDecrypt/ours" + arg, "AesDecrypt/ours" + arg, size);
        }
    }

private:
    void printRatio(const char* what, const std::string& subject, const std::string& reference,
                    int64_t size) const
    {
        const double s = runs_.counter(subject, "bytes_per_second");
        const double r = runs_.counter(reference, "bytes_per_second");
        if (!(s > 0) || !(r > 0)) {
            return;
        }
        std::printf("%-27s %6lld B: %7.1f MB/s against %7.1f MB/s, ratio %.2f\n", what,
                    static_cast<long long>(size), s / 1e6, r / 1e6, s / r);
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Set before libcrypto initialises, hence the re-execution. A value the
    // caller already set is kept (for example "~0x200020200000000", which
    // also masks SSSE3 and with it OpenSSL's vector-permute AES).
    if (std::getenv(kCapabilityVariable) == nullptr) {
        setenv(kCapabilityVariable, kNoAesNi, 1);
        execv("/proc/self/exe", argv);
        std::perror("execv /proc/self/exe");
        return 1;
    }
    RatioReporter reporter;
    return runBenchmarks(argc, argv, reporter);
}
