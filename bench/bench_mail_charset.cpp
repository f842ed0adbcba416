// Charset conversion against a bare iconv call with a descriptor opened once,
// in the same run: UTF-8 to GBK and back on 1 MiB of mixed Chinese and ASCII
// text, and the decoding of 100,000 short header words. The table printed at
// the end gives the reference's time divided by ours (1.0 = as fast), from
// the medians of the benchmarks; the lines after it give the same ratio for
// the two conversions from rounds in which ours and iconv take turns
// (RoundRatios.h), which the host's changes of speed move far less.

#include "CCodeConverter.h"
#include "swap_code.h"
#include "encode/Base64.h"

#include "OursRatioReporter.h"
#include "RoundRatios.h"

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// 1 MiB (or a little less, whole characters only) of UTF-8: Chinese from
// GBK's unified block with ASCII runs between.
const std::string& utf8Text()
{
    static const std::string text = [] {
        std::mt19937 random(1);
        std::string out;
        while (out.size() < (1u << 20) - 3) {
            if (random() % 4 == 0) {
                out += static_cast<char>(0x20 + random() % 95);
            } else {
                const uint32_t c = 0x4E00 + random() % (0x9FA5 - 0x4E00);
                out += static_cast<char>(0xE0 | c >> 12);
                out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    }();
    return text;
}

const std::string& gbkText()
{
    static const std::string text = CCodeConverter::Utf8ToGbk(utf8Text());
    return text;
}

// One iconv pass with a descriptor that the caller keeps open.
size_t bareIconv(iconv_t cd, const std::string& in, std::string& out)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* source = const_cast<char*>(in.data());
    size_t sourceLeft = in.size();
    char* target = out.data();
    size_t targetLeft = out.size();
    iconv(cd, &source, &sourceLeft, &target, &targetLeft);
    return out.size() - targetLeft;
}

void Ours_Utf8ToGbk(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CCodeConverter::Utf8ToGbk(utf8Text()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * utf8Text().size()));
}

void Iconv_Utf8ToGbk(benchmark::State& state)
{
    iconv_t cd = iconv_open("gbk", "utf-8");
    std::string out(utf8Text().size() * 2, '\0');
    for (auto _ : state)
        benchmark::DoNotOptimize(bareIconv(cd, utf8Text(), out));
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * utf8Text().size()));
}

void Ours_GbkToUtf8(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CCodeConverter::GbkToUtf8(gbkText()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gbkText().size()));
}

void Iconv_GbkToUtf8(benchmark::State& state)
{
    iconv_t cd = iconv_open("utf-8", "gbk");
    std::string out(gbkText().size() * 2, '\0');
    for (auto _ : state)
        benchmark::DoNotOptimize(bareIconv(cd, gbkText(), out));
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gbkText().size()));
}

// Rounds of our conversion of `text` and one bare iconv pass over it.
void alternateWithIconv(benchmark::State& state, const char* from, const char* to, const std::string& text,
                        std::string (*ours)(const std::string&))
{
    iconv_t cd = iconv_open(to, from);
    std::string out(text.size() * 2, '\0');
    RoundRatios ratios;
    for (auto _ : state)
        ratios.round([&] { benchmark::DoNotOptimize(ours(text)); },
                     [&] { benchmark::DoNotOptimize(bareIconv(cd, text, out)); });
    iconv_close(cd);
    ratios.report(state);
}

void Rounds_Utf8ToGbk(benchmark::State& state)
{
    alternateWithIconv(state, "utf-8", "gbk", utf8Text(), CCodeConverter::Utf8ToGbk);
}

void Rounds_GbkToUtf8(benchmark::State& state)
{
    alternateWithIconv(state, "gbk", "utf-8", gbkText(), CCodeConverter::GbkToUtf8);
}

// 100,000 encoded words of at most 40 bytes, in UTF-8 and GBK, B and Q, with
// their charsets and payloads for the reference.
struct Word {
    std::string text;
    bool gbk;
    std::string payload;
};

const std::vector<Word>& headerWords()
{
    static const std::vector<Word> words = [] {
        std::mt19937 random(2);
        std::vector<Word> out;
        while (out.size() < 100000) {
            const bool gbk = random() % 2;
            std::string utf8;
            for (int i = 0; i < 3; ++i) {
                const uint32_t c = 0x4E00 + random() % (0x9FA5 - 0x4E00);
                utf8 += static_cast<char>(0xE0 | c >> 12);
                utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
            }
            const std::string payload = gbk ? CCodeConverter::Utf8ToGbk(utf8) : utf8;
            std::string text;
            if (random() % 2) {
                text = std::string("=?") + (gbk ? "GBK" : "UTF-8") + "?B?" +
                       mivat::encode::Base64::encode(payload.data(), payload.size()) + "?=";
            } else {
                text = std::string("=?") + (gbk ? "GBK" : "UTF-8") + "?Q?";
                for (unsigned char b : payload) {
                    char hex[4];
                    std::snprintf(hex, sizeof hex, "=%02X", b);
                    text += hex;
                }
                text += "?=";
            }
            if (text.size() <= 40)
                out.push_back({text, gbk, payload});
        }
        return out;
    }();
    return words;
}

void Ours_HeaderWords(benchmark::State& state)
{
    const std::vector<Word>& words = headerWords();
    for (auto _ : state)
        for (const Word& word : words)
            benchmark::DoNotOptimize(swap_code::DecodeAndToLocal(word.text));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * words.size()));
}

// The conversion alone, on payloads decoded in advance, with one descriptor
// per charset kept open.
void Iconv_HeaderWords(benchmark::State& state)
{
    const std::vector<Word>& words = headerWords();
    iconv_t fromGbk = iconv_open("UTF-8", "GBK");
    iconv_t fromUtf8 = iconv_open("UTF-8", "UTF-8");
    std::string out(64, '\0');
    for (auto _ : state)
        for (const Word& word : words)
            benchmark::DoNotOptimize(bareIconv(word.gbk ? fromGbk : fromUtf8, word.payload, out));
    iconv_close(fromGbk);
    iconv_close(fromUtf8);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * words.size()));
}

// One header of 560 KB of encoded-word starts that never close: each must
// cost no more than its own bytes, so the whole decodes in a few ms.
void Ours_MalformedHeader(benchmark::State& state)
{
    std::string header;
    while (header.size() < 560 * 1000)
        header += "=?a?b?c";
    for (auto _ : state)
        benchmark::DoNotOptimize(swap_code::DecodeAndToLocal(header));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * header.size()));
}

BENCHMARK(Ours_Utf8ToGbk)->Unit(benchmark::kMillisecond);
BENCHMARK(Iconv_Utf8ToGbk)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_GbkToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(Iconv_GbkToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_HeaderWords)->Unit(benchmark::kMillisecond);
BENCHMARK(Iconv_HeaderWords)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_MalformedHeader)->Unit(benchmark::kMillisecond);
// About a second each.
BENCHMARK(Rounds_Utf8ToGbk)->Iterations(101)->Unit(benchmark::kMillisecond);
BENCHMARK(Rounds_GbkToUtf8)->Iterations(101)->Unit(benchmark::kMillisecond);

// The table of medians, then the lines of the rounds.
class CharsetReporter : public OursRatioReporter {
public:
    CharsetReporter() : OursRatioReporter("Iconv_", "iconv") {}
    void printRatios() const
    {
        OursRatioReporter::printRatios();
        printRoundRatios(runs_, "", "iconv");
    }
};


} // namespace

int main(int argc, char** argv)
{
    CharsetReporter reporter;
    return runBenchmarks(argc, argv, reporter);
}
