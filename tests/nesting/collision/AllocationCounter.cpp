// Counts the allocations of one test or benchmark executable, so hot paths can
// be shown to allocate nothing.
#include "CollisionTestSupport.h"

#include <cstdlib>
#include <new>

namespace {
thread_local long t_allocations = 0;
}

long CollisionTest::AllocationCount::onThisThread() { return t_allocations; }

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer owns operator new and delete; replacing them would pair its
// allocations with our free. Its allocation hook sees every allocation.
// GCC ships the runtime but not its interface headers.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void *));

namespace {
void countAllocation(const volatile void *, std::size_t) { ++t_allocations; }
void ignoreRelease(const volatile void *) { }
[[maybe_unused]] const int s_hooksInstalled
    = __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreRelease);
} // namespace
#else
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
#endif
