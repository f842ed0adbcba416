// RSA-1024 of the library next to OpenSSL in the same run: one public and one
// private block operation, and key-pair generation.
//
// The library's operations run through RSA::encrypt and RSA::decrypt in block
// mode on one block (127 data bytes), framing included. OpenSSL runs its raw
// operation (RSA_NO_PADDING through EVP). Its private operation uses the CRT
// form with blinding, which the library's key (n, d) cannot; BN_mod_exp with
// d is printed as well, the same arithmetic as ours.
#include <benchmark/benchmark.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "MedianReporter.h"
#include "crypto/RSA.h"

namespace {

using mivat::crypto::RSA;
using mivat::crypto::RSAKeyInfo;
using Bytes = std::vector<uint8_t>;

constexpr unsigned kBits = 1024;
constexpr size_t kBlock = kBits / 8;

using PkeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CtxPtr = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;
using BnPtr = std::unique_ptr<BIGNUM, decltype(&BN_free)>;

// One OpenSSL key shared by both sides, so that both work on the same numbers.
EVP_PKEY* sharedKey()
{
    static PkeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t{kBits}), EVP_PKEY_free);
    return key.get();
}

BnPtr keyParam(const char* name)
{
    BIGNUM* bn = nullptr;
    EVP_PKEY_get_bn_param(sharedKey(), name, &bn);
    return BnPtr(bn, BN_free);
}

mivat::math::bigint::BigInt toBigInt(const BIGNUM* bn)
{
    Bytes bytes(static_cast<size_t>(BN_num_bytes(bn)));
    BN_bn2bin(bn, bytes.data());
    return mivat::math::bigint::BigInt(bytes.data(), static_cast<int32_t>(bytes.size()));
}

RSAKeyInfo ourKey(bool privateExponent)
{
    return RSAKeyInfo(toBigInt(keyParam(OSSL_PKEY_PARAM_RSA_N).get()),
                      toBigInt(keyParam(privateExponent ? OSSL_PKEY_PARAM_RSA_D : OSSL_PKEY_PARAM_RSA_E).get()));
}

Bytes randomBytes(size_t size)
{
    std::mt19937 rng(static_cast<uint32_t>(size));
    Bytes out(size);
    for (auto& b : out) {
        b = static_cast<uint8_t>(rng());
    }
    return out;
}

// One full-width block below n: a 0x01 byte in front of 127 random bytes.
Bytes plainBlock()
{
    Bytes block = randomBytes(kBlock);
    block[0] = 0x01;
    return block;
}

void BM_OursPublic(benchmark::State& state)
{
    const RSAKeyInfo key = ourKey(false);
    const Bytes data = randomBytes(kBlock - 1);
    Bytes out(RSA::encryptRoom(key, data.size(), false));
    for (auto _ : state) {
        benchmark::DoNotOptimize(RSA::encrypt(key, data.data(), data.size(), out.data(), false));
    }
}

void BM_OursPrivate(benchmark::State& state)
{
    const RSAKeyInfo key = ourKey(true);
    const Bytes cipher = plainBlock();
    Bytes out(RSA::decryptRoom(key, cipher.size(), false));
    for (auto _ : state) {
        benchmark::DoNotOptimize(RSA::decrypt(key, cipher.data(), cipher.size(), out.data(), false));
    }
}

template <bool Public>
void BM_OpenSslRaw(benchmark::State& state)
{
    CtxPtr ctx(EVP_PKEY_CTX_new(sharedKey(), nullptr), EVP_PKEY_CTX_free);
    if ((Public ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get())) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) != 1) {
        state.SkipWithError("OpenSSL refused the context");
        return;
    }
    const Bytes in = plainBlock();
    Bytes out(kBlock);
    for (auto _ : state) {
        size_t outLen = out.size();
        const int ok = Public ? EVP_PKEY_encrypt(ctx.get(), out.data(), &outLen, in.data(), in.size())
                              : EVP_PKEY_decrypt(ctx.get(), out.data(), &outLen, in.data(), in.size());
        if (ok != 1) {
            state.SkipWithError("OpenSSL refused the operation");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
}

// c^d mod n without the CRT: the arithmetic the library's private key does.
void BM_OpenSslModExpD(benchmark::State& state)
{
    const BnPtr n = keyParam(OSSL_PKEY_PARAM_RSA_N);
    const BnPtr d = keyParam(OSSL_PKEY_PARAM_RSA_D);
    const Bytes in = plainBlock();
    BnPtr c(BN_bin2bn(in.data(), static_cast<int>(in.size()), nullptr), BN_free);
    BnPtr m(BN_new(), BN_free);
    std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
    for (auto _ : state) {
        BN_mod_exp(m.get(), c.get(), d.get(), n.get(), ctx.get());
        benchmark::DoNotOptimize(m.get());
    }
}

void BM_OursKeyPair(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(RSA::generateKeyPair(kBits));
    }
}

void BM_OpenSslKeyPair(benchmark::State& state)
{
    for (auto _ : state) {
        PkeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t{kBits}), EVP_PKEY_free);
        benchmark::DoNotOptimize(key.get());
    }
}

BENCHMARK(BM_OursPublic)->Name("Public/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_OpenSslRaw, true)->Name("Public/openssl")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursPrivate)->Name("Private/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_OpenSslRaw, false)->Name("Private/openssl")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenSslModExpD)->Name("Private/openssl-bn-mod-exp")->Unit(benchmark::kMicrosecond);
// Prime search takes a random time: average over many keys.
BENCHMARK(BM_OursKeyPair)->Name("KeyPair/ours")->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_OpenSslKeyPair)->Name("KeyPair/openssl")->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Prints the usual table, then how many times longer our operation takes,
// from the medians of the repetitions.
class RatioReporter : public MedianReporter {
public:
    void printRatios() const
    {
        printRatio("RSA-1024 public", "Public/ours", "Public/openssl");
        printRatio("RSA-1024 private", "Private/ours", "Private/openssl");
        printRatio("RSA-1024 private, no CRT", "Private/ours", "Private/openssl-bn-mod-exp");
        printRatio("RSA-1024 key pair", "KeyPair/ours", "KeyPair/openssl");
    }

private:
    void printRatio(const char* what, const std::string& subject, const std::string& reference) const
    {
        const double s = seconds(subject);
        const double r = seconds(reference);
        if (!(s > 0) || !(r > 0)) {
            return;
        }
        std::printf("%-26s ours %10.1f us, OpenSSL %10.1f us: ours takes %.2f times as long\n", what,
                    s * 1e6, r * 1e6, s / r);
    }

    // The median time of the benchmark whose name, without the
    // "/min_time:..." that a minimum time adds, is `name`.
    double seconds(const std::string& name) const
    {
        for (const std::string& full : runs_.names()) {
            if (full.substr(0, full.find("/min_time")) == name)
                return runs_.realSeconds(full);
        }
        return NAN;
    }
};

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter;
    return runBenchmarks(argc, argv, reporter);
}
