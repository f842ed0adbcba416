#pragma once

namespace mivat::utils {

// Lets the allocator keep freed memory for the next use instead of handing
// it back to the system at every free: up to 64 MiB at the top of the heap,
// and blocks below 32 MiB taken from the heap rather than mapped on their own.
// The local database queries open a connection for each call and free its
// page cache and schema (some hundred KiB) when it closes. Handed back each
// time, those pages were faulted in again on the next call: on a virtual
// machine that was more than half of a department drill-down's time.
// Called once, at the start of the program; without glibc it does nothing.
void keepFreedHeap();

} // namespace mivat::utils
