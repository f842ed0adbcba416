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
    // Setting the threshold also ends glibc's own adjustment of it, which
    // otherwise moves with the sizes freed and made the cost of a query
    // depend on what ran before it.
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
#endif
}

} // namespace mivat::utils
