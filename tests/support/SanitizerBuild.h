#pragma once

// Whether this test program is built with AddressSanitizer or
// ThreadSanitizer. Both bring their own allocator, which keeps its own
// shadow memory and quarantine and ignores glibc's malloc settings: tests
// that measure what glibc's heap or the kernel commit skip under them.

namespace zemto::test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitizerAllocator = true;
#else
constexpr bool kSanitizerAllocator = false;
#endif
#else
constexpr bool kSanitizerAllocator = false;
#endif

} // namespace zemto::test
