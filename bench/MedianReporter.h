#pragma once

// The frame of a benchmark program that prints ratio lines after its table:
// a console reporter that keeps every benchmark's runs for the medians a
// derived class's printRatios() reads, and the body of main that runs the
// benchmarks the command line selects through it.

#include "MedianRuns.h"

#include <benchmark/benchmark.h>

#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        runs_.add(runs);
        ConsoleReporter::ReportRuns(runs);
    }

protected:
    MedianRuns runs_;
};

// Runs the benchmarks through `reporter`, then prints its ratio lines; the
// program's exit status (1 for an argument the library does not know).
template <class Reporter>
int runBenchmarks(int argc, char** argv, Reporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
