#include "Core_Random.h"

#include <QMutex>
#include <QMutexLocker>

#include <random>

namespace {

struct RandomSource {
    RandomSource() { generator.seed(std::random_device {}()); }
    QMutex mutex;
    std::mt19937_64 generator;
};

RandomSource &randomSource()
{
    static RandomSource source;
    return source;
}

} // namespace

namespace Core_Random {

quint32 Next32()
{
    RandomSource &source = randomSource();
    QMutexLocker lock(&source.mutex);
    return quint32(source.generator() >> 32);
}

int Bounded(int bound)
{
    if (bound <= 0)
        return 0;
    RandomSource &source = randomSource();
    QMutexLocker lock(&source.mutex);
    return std::uniform_int_distribution<int>(0, bound - 1)(source.generator);
}

double NextDouble()
{
    RandomSource &source = randomSource();
    QMutexLocker lock(&source.mutex);
    return std::uniform_real_distribution<double>(0.0, 1.0)(source.generator);
}

void Seed(quint64 seed)
{
    RandomSource &source = randomSource();
    QMutexLocker lock(&source.mutex);
    source.generator.seed(seed);
}

void SeedFromSystem() { Seed((quint64(std::random_device {}()) << 32) | std::random_device {}()); }

} // namespace Core_Random
