// Replaces the global allocator of one test or benchmark executable to count
// allocations, so hot paths can be shown to allocate nothing.
#include "CollisionTestSupport.h"

#include <cstdlib>
#include <new>

namespace {
thread_local long t_allocations = 0;
}

long CollisionTest::AllocationCount::onThisThread() { return t_allocations; }

void *operator new(std::size_t size)
{
    ++t_allocations;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void *operator new[](std::size_t size) { return operator new(size); }

void operator delete(void *p) noexcept { std::free(p); }

void operator delete[](void *p) noexcept { std::free(p); }

void operator delete(void *p, std::size_t) noexcept { std::free(p); }

void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
