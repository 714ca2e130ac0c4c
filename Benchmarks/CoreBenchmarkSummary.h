#pragma once
// The summary of morva_core_bench: every run's time and counters are collected by the
// program's reporter, and each area's summary prints its aims from the medians.
//
// Comparisons are meant to be read from one run with interleaved repetitions, so that
// ours and the peers meet the same machine load; main() therefore defaults to
//   --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//   --benchmark_report_aggregates_only=true
// unless the command line sets them.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

struct BenchmarkMedians
{
    // Wall-clock nanoseconds per iteration and counters, by run name (as reported,
    // e.g. "Alloc/Label5/pairs/small/real_time/threads:8"); every repetition.
    std::map<std::string, std::vector<double>> nanoseconds;
    std::map<std::string, std::map<std::string, std::vector<double>>> counters;

    static double Median(std::vector<double> values)
    {
        if (values.empty())
            return -1.0;
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    }
    // -1 when the run is missing.
    double Ns(const std::string& name) const
    {
        auto it = nanoseconds.find(name);
        return it == nanoseconds.end() ? -1.0 : Median(it->second);
    }
    double Counter(const std::string& name, const std::string& counter) const
    {
        auto it = counters.find(name);
        if (it == counters.end())
            return -1.0;
        auto c = it->second.find(counter);
        return c == it->second.end() ? -1.0 : Median(c->second);
    }
    bool HasPrefix(const std::string& prefix) const
    {
        auto it = nanoseconds.lower_bound(prefix);
        return it != nanoseconds.end() && it->first.compare(0, prefix.size(), prefix) == 0;
    }
    static double Ratio(double a, double b) { return a > 0 && b > 0 ? a / b : -1.0; }
};

// Each prints nothing when none of its runs were selected.
void PrintAllocationSummary(const BenchmarkMedians& medians);
void PrintJobsSummary(const BenchmarkMedians& medians);
void PrintStreamSummary(const BenchmarkMedians& medians);
