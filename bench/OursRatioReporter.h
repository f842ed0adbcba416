#pragma once

// Console output as usual, then one ratio line per task: the median real
// time of "<reference prefix><task>" over that of "Ours_<task>" (1.0 is as
// fast as the reference). A task's label is its name up to the first '/'.

#include "MedianReporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

class OursRatioReporter : public MedianReporter {
public:
    OursRatioReporter(std::string referencePrefix, std::string referenceLabel)
        : prefix_(std::move(referencePrefix)), label_(std::move(referenceLabel))
    {
    }

    void printRatios() const
    {
        const std::string heading = label_ + " / ours";
        std::printf("\n%-16s %12s %12s %18s\n", "task", "ours", label_.c_str(), heading.c_str());
        for (const std::string& name : runs_.names()) {
            if (name.rfind("Ours_", 0) != 0)
                continue;
            const double ours = runs_.realSeconds(name);
            const double reference = runs_.realSeconds(prefix_ + name.substr(5));
            if (std::isnan(reference))
                continue;
            const std::string task = name.substr(5, name.find('/') - 5);
            std::printf("%-16s %9.3f ms %9.3f ms %18.2f\n", task.c_str(), ours * 1e3, reference * 1e3,
                        reference / ours);
        }
    }

private:
    std::string prefix_;
    std::string label_;
};
