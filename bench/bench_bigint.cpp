// BigInt against GMP in the same run: modular exponentiation with
// full-size exponents (1024- and 2048-bit moduli) and the generation of a
// random probable prime. The table printed at the end gives BigInt's time
// as a multiple of GMP's for each task.

#include "math/BigInt.h"

#include "MedianReporter.h"

#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using mivat::math::bigint::BigInt;

// Operands of one modular exponentiation: an odd modulus with its top bit
// set, a base below it and an exponent of the modulus' size.
struct PowOperands {
    BigInt base;
    BigInt exponent;
    BigInt modulus;
};

BigInt randomOfBits(std::mt19937& rng, int bits)
{
    std::vector<uint32_t> words(static_cast<size_t>(bits / 32));
    for (uint32_t& w : words)
        w = rng();
    words.back() |= 0x80000000u;
    return BigInt(words.data(), static_cast<int32_t>(words.size()), true);
}

PowOperands powOperands(int bits)
{
    std::mt19937 rng(static_cast<uint32_t>(bits));
    PowOperands ops{randomOfBits(rng, bits), randomOfBits(rng, bits), randomOfBits(rng, bits)};
    ops.modulus.words[0] |= 1u;
    ops.base = ops.base % ops.modulus;
    return ops;
}

void toMpz(mpz_t out, const BigInt& x)
{
    mpz_import(out, static_cast<size_t>(x.length), -1, sizeof(uint32_t), 0, 0, x.words);
}

void BigInt_ModPow(benchmark::State& state)
{
    const PowOperands ops = powOperands(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ops.base.modPow(ops.exponent, ops.modulus));
}

void Gmp_ModPow(benchmark::State& state)
{
    const PowOperands ops = powOperands(static_cast<int>(state.range(0)));
    mpz_t base, exponent, modulus, result;
    mpz_inits(base, exponent, modulus, result, nullptr);
    toMpz(base, ops.base);
    toMpz(exponent, ops.exponent);
    toMpz(modulus, ops.modulus);
    for (auto _ : state) {
        mpz_powm(result, base, exponent, modulus);
        benchmark::DoNotOptimize(result);
    }
    mpz_clears(base, exponent, modulus, result, nullptr);
}

// A random probable prime of the given size: BigInt draws random odd
// candidates with confidence 40, as RSA key generation does; GMP searches
// upward from a random start.
void BigInt_PrimeGeneration(benchmark::State& state)
{
    const int32_t bits = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(BigInt::genPseudoPrime(bits, 40));
}

void Gmp_PrimeGeneration(benchmark::State& state)
{
    const auto bits = static_cast<mp_bitcnt_t>(state.range(0));
    gmp_randstate_t random;
    gmp_randinit_default(random);
    gmp_randseed_ui(random, 1);
    mpz_t start, prime;
    mpz_inits(start, prime, nullptr);
    for (auto _ : state) {
        mpz_urandomb(start, random, bits);
        mpz_setbit(start, bits - 1);
        mpz_nextprime(prime, start);
        benchmark::DoNotOptimize(prime);
    }
    mpz_clears(start, prime, nullptr);
    gmp_randclear(random);
}

BENCHMARK(BigInt_ModPow)->Arg(1024)->Arg(2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(Gmp_ModPow)->Arg(1024)->Arg(2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(BigInt_PrimeGeneration)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(Gmp_PrimeGeneration)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Console output as usual, plus the median real time of every benchmark for
// the ratios.
class RatioReporter : public MedianReporter {
public:
    // "BigInt_<task>/<size>" against "Gmp_<task>/<size>".
    void printRatios() const
    {
        std::printf("\n%-28s %14s %14s %8s\n", "task", "BigInt", "GMP", "ratio");
        for (const std::string& name : runs_.names()) {
            if (name.rfind("BigInt_", 0) != 0)
                continue;
            const std::string task = name.substr(7);
            const double ours = runs_.realSeconds(name);
            const double reference = runs_.realSeconds("Gmp_" + task);
            if (!(reference > 0))
                continue;
            const std::string label = task.substr(0, task.find("/min_time"));
            std::printf("%-28s %11.3f ms %11.3f ms %7.2fx\n", label.c_str(), ours * 1e3, reference * 1e3,
                        ours / reference);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter;
    return runBenchmarks(argc, argv, reporter);
}
