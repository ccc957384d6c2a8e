#pragma once

#include <cmath>
#include <cstdint>

namespace pellwick::util {

// One step of SplitMix64: advances `state` and returns the mixed output.
inline std::uint64_t splitmix64_next(std::uint64_t &state)
{
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The optimizer's generator: xoshiro256++ seeded with the first four
// SplitMix64 outputs of one 64-bit seed, so a seed fixes every draw.
class Rng {
public:
    explicit Rng(std::uint64_t seed)
    {
        std::uint64_t sm = seed;
        for (std::uint64_t &word : m_s)
            word = splitmix64_next(sm);
    }

    std::uint64_t next_u64()
    {
        const std::uint64_t result = rotl(m_s[0] + m_s[3], 23) + m_s[0];
        const std::uint64_t t = m_s[1] << 17;
        m_s[2] ^= m_s[0];
        m_s[3] ^= m_s[1];
        m_s[1] ^= m_s[2];
        m_s[0] ^= m_s[3];
        m_s[2] ^= t;
        m_s[3] = rotl(m_s[3], 45);
        return result;
    }

    // A child generator, seeded from one output of this one.
    Rng child() { return Rng(next_u64()); }

    // Uniform in [0, 1): the top 24 bits, so 1 is never reached.
    float next_unit_f32() { return static_cast<float>(next_u64() >> 40) * 0x1p-24f; }

    // Uniform in [low, high); low when the range is empty.
    float uniform_f32(float low, float high)
    {
        const float value = low + (high - low) * next_unit_f32();
        return value < high ? value : low;
    }

    // Uniform in [0, 1) with 53 bits.
    double next_unit_f64() { return static_cast<double>(next_u64() >> 11) * 0x1p-53; }

    // A standard normal draw (Marsaglia's polar method).
    double next_standard_normal()
    {
        for (;;) {
            const double u = 2.0 * next_unit_f64() - 1.0;
            const double v = 2.0 * next_unit_f64() - 1.0;
            const double s = u * u + v * v;
            if (s > 0.0 && s < 1.0)
                return u * std::sqrt(-2.0 * std::log(s) / s);
        }
    }

    // Uniform integer below `bound` (> 0), without bias (Lemire's method).
    std::uint64_t below(std::uint64_t bound)
    {
        unsigned __int128 m = static_cast<unsigned __int128>(next_u64()) * bound;
        std::uint64_t low = static_cast<std::uint64_t>(m);
        if (low < bound) {
            const std::uint64_t threshold = -bound % bound;
            while (low < threshold) {
                m = static_cast<unsigned __int128>(next_u64()) * bound;
                low = static_cast<std::uint64_t>(m);
            }
        }
        return static_cast<std::uint64_t>(m >> 64);
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t m_s[4];
};

} // namespace pellwick::util
