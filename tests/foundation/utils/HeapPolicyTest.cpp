#include "utils/HeapPolicy.h"

#include <gtest/gtest.h>

// <cstdlib> first: it is what defines __GLIBC__.
#include <cstdlib>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif
#else
constexpr bool kOwnAllocator = false;
#endif

// 8 MiB in small blocks, as a connection's page cache is made, freed again:
// the memory stays with the process, ready for the next query, instead of
// being handed back and faulted in anew.
TEST(HeapPolicy, FreedMemoryAtTheTopOfTheHeapIsKept)
{
#if defined(__GLIBC__)
    if (kOwnAllocator)
        GTEST_SKIP() << "the sanitizer's allocator replaces glibc's";
    mivat::utils::keepFreedHeap();
    std::vector<void*> blocks;
    blocks.reserve(2048);
    for (int i = 0; i < 2048; ++i)
        blocks.push_back(std::malloc(4096));
    const size_t grown = mallinfo2().arena;
    for (void* block : blocks)
        std::free(block);
    // Handed back, the heap would shrink by about the 8 MiB just freed.
    EXPECT_GE(mallinfo2().arena + 1024 * 1024, grown);
#else
    GTEST_SKIP() << "only glibc's allocator is set";
#endif
}

} // namespace
