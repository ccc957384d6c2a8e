#pragma once

// Scaling benchmarks: one family run at sizes growing tenfold, each size
// timing its own iterations, and the exponent of time against size fitted
// over the family once every benchmark has run (BenchMain prints it). A
// family that grows as n log n fits about 1.1 over 10^3..10^5. The process's
// processor time (all threads) is fitted too: on a loaded machine the wall
// clock also counts the waits for a processor.
//
//   void BM_Thing(benchmark::State &state)
//   {
//       BenchScalingTimer timer(state, "thing");
//       for (auto _ : state) {
//           setUp();                     // not timed
//           auto lap = timer.StartLap(); // timed until it leaves scope
//           work();
//       }
//   }
//   BENCHMARK(BM_Thing)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(3);

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace BenchScaling {

struct Sample {
    double n = 0.0;
    double seconds = 0.0; // the median of the iterations
    double cpuSeconds = 0.0; // the median of the process's processor time
};

inline double ProcessCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

inline std::map<std::string, std::vector<Sample>> &Families()
{
    static std::map<std::string, std::vector<Sample>> families;
    return families;
}

inline void Record(const std::string &family, const Sample &sample)
{
    Families()[family].push_back(sample);
}

// The least-squares slope of log(time) against log(n); 0 with fewer than
// two distinct sizes.
inline double FitExponent(const std::vector<Sample> &samples,
                          double Sample::*time = &Sample::seconds)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (const Sample &s : samples) {
        if (!(s.n > 0.0) || !(s.*time > 0.0))
            continue;
        const double x = std::log(s.n);
        const double y = std::log(s.*time);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        ++count;
    }
    const double denominator = count * sxx - sx * sx;
    if (count < 2 || std::fabs(denominator) < 1e-12)
        return 0.0;
    return (count * sxy - sx * sy) / denominator;
}

// One line per family: sizes, median times and the fitted exponents.
inline void PrintFits()
{
    for (auto &[family, samples] : Families()) {
        std::sort(samples.begin(), samples.end(),
                  [](const Sample &a, const Sample &b) { return a.n < b.n; });
        std::printf("scaling %s:", family.c_str());
        for (const Sample &s : samples)
            std::printf(" n=%.0f %.4g s (cpu %.4g s);", s.n, s.seconds, s.cpuSeconds);
        std::printf(" exponent %.3f (cpu %.3f)\n", FitExponent(samples),
                    FitExponent(samples, &Sample::cpuSeconds));
    }
    std::fflush(stdout);
}

} // namespace BenchScaling

// Times laps by hand (the benchmark uses UseManualTime) and records the
// median lap for the family at state.range(0) when it goes out of scope.
class BenchScalingTimer {
public:
    BenchScalingTimer(benchmark::State &state, std::string family)
        : m_state(state)
        , m_family(std::move(family))
    {
    }
    ~BenchScalingTimer()
    {
        if (m_laps.empty())
            return;
        auto median = [](std::vector<double> values) {
            std::sort(values.begin(), values.end());
            return values[values.size() / 2];
        };
        BenchScaling::Record(m_family,
                             { double(m_state.range(0)), median(m_laps), median(m_cpuLaps) });
    }

    class Lap {
    public:
        explicit Lap(BenchScalingTimer &timer)
            : m_timer(timer)
            , m_start(std::chrono::steady_clock::now())
            , m_cpuStart(BenchScaling::ProcessCpuSeconds())
        {
        }
        ~Lap()
        {
            const double seconds
                = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
            m_timer.m_laps.push_back(seconds);
            m_timer.m_cpuLaps.push_back(BenchScaling::ProcessCpuSeconds() - m_cpuStart);
            m_timer.m_state.SetIterationTime(seconds);
        }

    private:
        BenchScalingTimer &m_timer;
        std::chrono::steady_clock::time_point m_start;
        double m_cpuStart;
    };
    Lap StartLap() { return Lap(*this); }

private:
    benchmark::State &m_state;
    std::string m_family;
    std::vector<double> m_laps;
    std::vector<double> m_cpuLaps;
};
