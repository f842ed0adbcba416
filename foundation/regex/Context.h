#pragma once

#include <cstdint>
#include <memory>

struct pcre2_real_match_data_8;

namespace mivat::regex {

// Matching state that a caller may keep across many matches to spare the
// engine an allocation per call. One context serves one thread at a time;
// it may be used with different expressions.
class CContext {
public:
    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // Engine match data with room for at least `pairs` offset pairs; null when
    // the engine cannot allocate it.
    pcre2_real_match_data_8* Prepare(uint32_t pairs);

private:
    struct Release {
        void operator()(pcre2_real_match_data_8* data) const;
    };
    std::unique_ptr<pcre2_real_match_data_8, Release> data_;
    uint32_t pairs_ = 0;
};

} // namespace mivat::regex
