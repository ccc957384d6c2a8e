#pragma once

// Scaling benchmarks: one family run at sizes growing tenfold, each size
// timing its own iterations, and the exponent of time against size fitted
// over the family once every benchmark has run (BenchMain prints it). A
// family that grows as n log n fits about 1.1 over 10^3..10^5.
//
//   void BM_Thing(benchmark::State &state)
//   {
//       BenchScalingTimer timer(state, "thing");
//       for (auto _ : state) {
//           setUp();               // not timed
//           auto lap = timer.StartLap(); // timed until it leaves scope
//           work();
//       }
//   }
//   BENCHMARK(BM_Thing)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(3);

#include <benchmark/benchmark.h>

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
};

inline std::map<std::string, std::vector<Sample>> &Families()
{
    static std::map<std::string, std::vector<Sample>> families;
    return families;
}

inline void Record(const std::string &family, double n, double seconds)
{
    Families()[family].push_back({ n, seconds });
}

// The least-squares slope of log(seconds) against log(n); 0 with fewer than
// two distinct sizes.
inline double FitExponent(std::vector<Sample> samples)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (const Sample &s : samples) {
        if (!(s.n > 0.0) || !(s.seconds > 0.0))
            continue;
        const double x = std::log(s.n);
        const double y = std::log(s.seconds);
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

// One line per family: sizes, median times and the fitted exponent.
inline void PrintFits()
{
    for (auto &[family, samples] : Families()) {
        std::sort(samples.begin(), samples.end(),
                  [](const Sample &a, const Sample &b) { return a.n < b.n; });
        std::printf("scaling %s:", family.c_str());
        for (const Sample &s : samples)
            std::printf(" n=%.0f %.4g s;", s.n, s.seconds);
        std::printf(" exponent %.3f\n", FitExponent(samples));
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
        std::sort(m_laps.begin(), m_laps.end());
        BenchScaling::Record(m_family, double(m_state.range(0)), m_laps[m_laps.size() / 2]);
    }

    class Lap {
    public:
        explicit Lap(BenchScalingTimer &timer)
            : m_timer(timer)
            , m_start(std::chrono::steady_clock::now())
        {
        }
        ~Lap()
        {
            const double seconds
                = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
            m_timer.m_laps.push_back(seconds);
            m_timer.m_state.SetIterationTime(seconds);
        }

    private:
        BenchScalingTimer &m_timer;
        std::chrono::steady_clock::time_point m_start;
    };
    Lap StartLap() { return Lap(*this); }

private:
    benchmark::State &m_state;
    std::string m_family;
    std::vector<double> m_laps;
};
