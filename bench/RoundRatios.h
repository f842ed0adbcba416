#pragma once

// Ratios of our code to a reference taken in rounds: each round times one
// run of each, the two taking turns at going first, and the ratio of the
// round is the reference's time over ours (above 1 when ours is faster).
// The host's speed drifts by a third within minutes and changes within
// seconds, so a ratio of two benchmarks timed one after the other says more
// about the host than about the code; the two halves of a round follow each
// other closely, and the median of the rounds leaves out those that a change
// of speed split.
//
// A benchmark named "Rounds_<task>" that takes its rounds so sets the
// counters "ratio" (median, by CPU time of the benchmark's thread),
// "ratio_min", "ratio_max" and "wall_ratio" (median by wall time), and
// printRoundRatios lists them after the table.

#include "MedianRuns.h"

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

// The CPU time of the calling thread and the wall time that a piece of work
// took.
struct Lap {
    double cpu = 0;
    double wall = 0;
};

template <class Work>
Lap timeLap(Work&& work)
{
    const auto threadCpu = [] {
        timespec now{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    };
    const double cpu = threadCpu();
    const auto wall = std::chrono::steady_clock::now();
    work();
    return {threadCpu() - cpu, std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count()};
}

class RoundRatios {
public:
    // Times `ours` and `reference` once each, in the order this round's
    // turn gives, and keeps the round's ratios.
    template <class Ours, class Reference>
    void round(Ours&& ours, Reference&& reference)
    {
        Lap oursLap;
        Lap referenceLap;
        if (cpu_.size() % 2 == 0) {
            oursLap = timeLap(ours);
            referenceLap = timeLap(reference);
        } else {
            referenceLap = timeLap(reference);
            oursLap = timeLap(ours);
        }
        cpu_.push_back(referenceLap.cpu / oursLap.cpu);
        wall_.push_back(referenceLap.wall / oursLap.wall);
    }

    // The counters of the rounds taken; none without a round.
    void report(benchmark::State& state) const
    {
        if (cpu_.empty())
            return;
        state.counters["ratio"] = MedianRuns::median(&cpu_);
        state.counters["ratio_min"] = *std::min_element(cpu_.begin(), cpu_.end());
        state.counters["ratio_max"] = *std::max_element(cpu_.begin(), cpu_.end());
        state.counters["wall_ratio"] = MedianRuns::median(&wall_);
    }

private:
    std::vector<double> cpu_;
    std::vector<double> wall_;
};

// One line per "Rounds_<task>" benchmark of `runs`: its task, shown after
// `taskPrefix`, and its ratios against `reference`. With
// --benchmark_repetitions a line holds the medians of the repetitions.
inline void printRoundRatios(const MedianRuns& runs, const std::string& taskPrefix, const std::string& reference)
{
    std::printf("\n%-20s %8s %8s %8s %8s   (%s time / ours, median of the rounds)\n", "task", "ratio", "lowest",
                "highest", "wall", reference.c_str());
    const std::string rounds = "Rounds_";
    for (const std::string& name : runs.names()) {
        if (name.rfind(rounds, 0) != 0)
            continue;
        // A fixed number of rounds adds "/iterations:<rounds>" to the name.
        const std::string task = taskPrefix + name.substr(rounds.size(), name.find("/iterations") - rounds.size());
        std::printf("%-20s %8.3f %8.3f %8.3f %8.3f\n", task.c_str(), runs.counter(name, "ratio"),
                    runs.counter(name, "ratio_min"), runs.counter(name, "ratio_max"), runs.counter(name, "wall_ratio"));
    }
}
