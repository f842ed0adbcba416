#include "utils/HeapPolicy.h"

#include "../../support/SanitizerBuild.h"

#include <gtest/gtest.h>

// <cstdlib> first: it is what defines __GLIBC__.
#include <cstdlib>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

using zemto::test::kSanitizerAllocator;

// Freed memory at the top of the heap stays with the process, ready for the
// next use, instead of being handed back and faulted in anew: 8 MiB in small
// blocks, as a connection's page cache is made, and 36 MiB in three blocks
// below the size that is mapped on its own, as a large reply's buffers are.
TEST(HeapPolicy, FreedMemoryAtTheTopOfTheHeapIsKept)
{
#if defined(__GLIBC__)
    if (kSanitizerAllocator)
        GTEST_SKIP() << "the sanitizer's allocator replaces glibc's";
    mivat::utils::keepFreedHeap();
    struct Blocks {
        size_t count;
        size_t size;
    };
    for (const Blocks& made : {Blocks{2048, 4096}, Blocks{3, size_t{12} * 1024 * 1024}}) {
        SCOPED_TRACE(made.size);
        std::vector<void*> blocks;
        blocks.reserve(made.count);
        for (size_t i = 0; i < made.count; ++i)
            blocks.push_back(std::malloc(made.size));
        const size_t grown = mallinfo2().arena;
        for (void* block : blocks)
            std::free(block);
        // Handed back, the heap would shrink by about the memory just freed.
        EXPECT_GE(mallinfo2().arena + 1024 * 1024, grown);
    }
#else
    GTEST_SKIP() << "only glibc's allocator is set";
#endif
}

// A query's larger blocks (a page cache, a statement's result text) are
// freed when its connection closes; the next query's blocks of the same size
// come from the memory kept, not from a new mapping. glibc maps blocks of
// 128 KiB or more on its own by default and unmaps them at free; with only
// the trim threshold set that limit never moved, and each such block was
// mapped and faulted in anew at every call. mallinfo2's hblks counts the
// blocks mapped on their own at the moment; arena is the heap's size.
TEST(HeapPolicy, FreedLargeBlockIsReusedWithoutANewMapping)
{
#if defined(__GLIBC__)
    if (kSanitizerAllocator)
        GTEST_SKIP() << "the sanitizer's allocator replaces glibc's";
    mivat::utils::keepFreedHeap();
    // Written through a volatile pointer, so that the compiler cannot drop a
    // malloc and free pair whose block goes nowhere.
    const auto use = [](void* block, size_t size) { static_cast<volatile char*>(block)[size - 1] = 1; };
    for (const size_t wanted : {size_t{128} * 1024, size_t{512} * 1024, size_t{4} * 1024 * 1024}) {
        SCOPED_TRACE(wanted);
        // More than all the free memory of a heap whose top was handed back:
        // the block cannot come from memory kept earlier, so the allocator
        // has to choose between growing the heap and a mapping of the block's
        // own, the choice under test. A heap left with free room by earlier
        // work would serve the block whatever the setting.
        malloc_trim(0);
        const size_t size = wanted + mallinfo2().fordblks;
        ASSERT_LT(size, size_t{16} * 1024 * 1024) << "the heap holds too much free memory for this check";
        const size_t mappedBefore = mallinfo2().hblks;
        void* first = std::malloc(size);
        ASSERT_NE(first, nullptr);
        use(first, size);
        EXPECT_EQ(mallinfo2().hblks, mappedBefore) << "the block was mapped on its own";
        const size_t heapWithBlock = mallinfo2().arena;
        std::free(first);

        void* second = std::malloc(size);
        ASSERT_NE(second, nullptr);
        use(second, size);
        EXPECT_EQ(mallinfo2().hblks, mappedBefore) << "the block was mapped on its own";
        EXPECT_LE(mallinfo2().arena, heapWithBlock) << "the freed block was not reused";
        std::free(second);
    }
#else
    GTEST_SKIP() << "only glibc's allocator is set";
#endif
}

} // namespace
