#include "utils/HeapPolicy.h"

// <cstdlib> first: it is what defines __GLIBC__.
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace mivat::utils {

void keepFreedHeap()
{
#if defined(__GLIBC__)
    // 32 MiB is glibc's documented upper limit for the mmap threshold on
    // 64-bit systems, the value its own adjustment stops at (a thread's arena
    // is a 64 MiB heap). Blocks of that size or more are still mapped on
    // their own and handed back when freed.
    constexpr int kMmapThreshold = 32 * 1024 * 1024;
    // Both thresholds are set, the mmap threshold first. By default glibc
    // maps every block of 128 KiB or more on its own and unmaps it at free,
    // and moves both thresholds with the sizes freed, which made a query's
    // cost depend on what ran before it; setting either threshold ends that
    // adjustment. With the trim threshold alone the mmap threshold stayed at
    // 128 KiB, and every larger block of a query was mapped, faulted in and
    // unmapped again at each call. Where the mmap threshold is refused (older
    // glibc refuses values above its limit, 512 KiB on 32-bit systems),
    // neither is set, and glibc's adjustment stays.
    //
    // The trim threshold is twice the mmap threshold, the proportion glibc's
    // own adjustment keeps. Equal to it, a few freed blocks just below it
    // (the buffers of a large heartbeat reply) took the heap's top over the
    // threshold, and the top was handed back and faulted in again at every
    // pass.
    if (mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 1)
        mallopt(M_TRIM_THRESHOLD, 2 * kMmapThreshold);
#endif
}

} // namespace mivat::utils
