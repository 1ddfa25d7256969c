#pragma once
// One figure of a benchmark for the closing table of `make bench`
// (tools/run-benchmarks.sh gathers these lines from every program):
//   figure: NAME | VALUE | TARGET | met, MISSED or -
// Each program still prints its own lines around it; this one is for the
// table, printed where the figure is.

#include <cstdio>

enum class BenchTarget { at_most, at_least };

// Prints the line and says whether the target is met.
inline bool bench_figure(const char* name, double value, const char* unit, BenchTarget kind, double target)
{
    bool met = kind == BenchTarget::at_most ? value <= target : value >= target;
    std::printf("figure: %s | %.4g%s | %s %.4g%s | %s\n", name, value, unit,
                kind == BenchTarget::at_most ? "at most" : "at least", target, unit, met ? "met" : "MISSED");
    std::fflush(stdout);
    return met;
}

// A figure without a target of its own (a rate beside its floor).
inline void bench_figure(const char* name, double value, const char* unit)
{
    std::printf("figure: %s | %.4g%s | - | -\n", name, value, unit);
    std::fflush(stdout);
}
