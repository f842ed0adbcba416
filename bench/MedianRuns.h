#pragma once

// Collects the runs of every benchmark for the ratio lines printed after the
// table. With --benchmark_repetitions each benchmark runs several times; a
// ratio is then formed from the medians of its runs, so that one disturbed
// repetition on a busy machine does not decide it. Without repetitions the
// median is the single run.
//
// Google Benchmark's own median aggregate cannot be used for times: it
// reports the number of repetitions as its iteration count, so its
// accumulated time divided by iterations is not a time per iteration.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

class MedianRuns {
public:
    using Run = benchmark::BenchmarkReporter::Run;

    // Keeps every successful repetition of every benchmark.
    void add(const std::vector<Run>& runs)
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations <= 0)
                continue;
            Samples& samples = samples_[run.run_name.str()];
            const double iterations = static_cast<double>(run.iterations);
            samples.realSeconds.push_back(run.real_accumulated_time / iterations);
            samples.cpuSeconds.push_back(run.cpu_accumulated_time / iterations);
            for (const auto& [key, counter] : run.counters)
                samples.counters[key].push_back(counter.value);
        }
    }

    // The benchmark names seen, in name order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> all;
        for (const auto& entry : samples_)
            all.push_back(entry.first);
        return all;
    }

    // Medians per iteration; NaN for a benchmark that has no run.
    double realSeconds(const std::string& name) const { return median(find(name, &Samples::realSeconds)); }
    double cpuSeconds(const std::string& name) const { return median(find(name, &Samples::cpuSeconds)); }
    // The median of a counter as reported (rates are already per second).
    double counter(const std::string& name, const std::string& key) const
    {
        const auto found = samples_.find(name);
        if (found == samples_.end())
            return NAN;
        const auto values = found->second.counters.find(key);
        return values == found->second.counters.end() ? NAN : median(&values->second);
    }

    // The median of `values`; NaN for none.
    static double median(const std::vector<double>* values)
    {
        if (!values || values->empty())
            return NAN;
        std::vector<double> sorted = *values;
        std::sort(sorted.begin(), sorted.end());
        const size_t middle = sorted.size() / 2;
        return sorted.size() % 2 != 0 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }

private:
    struct Samples {
        std::vector<double> realSeconds;
        std::vector<double> cpuSeconds;
        std::map<std::string, std::vector<double>> counters;
    };

    const std::vector<double>* find(const std::string& name, std::vector<double> Samples::*field) const
    {
        const auto found = samples_.find(name);
        return found == samples_.end() ? nullptr : &(found->second.*field);
    }

    std::map<std::string, Samples> samples_;
};
