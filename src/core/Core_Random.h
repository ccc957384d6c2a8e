#pragma once

#include <QtGlobal>

// The one source of random numbers outside the seeded algorithms that take
// their own seed. Seeded from the system at start; tests fix the seed so a
// run repeats. Safe from any thread (one generator behind a lock).
namespace Core_Random {

quint32 Next32();
// Uniform in [0, bound); 0 when bound <= 0.
int Bounded(int bound);
// Uniform in [0, 1).
double NextDouble();

// Restarts the sequence from this seed.
void Seed(quint64 seed);
// Reseeds from the system.
void SeedFromSystem();

} // namespace Core_Random
