// Every benchmark program runs under the client's allocator setting, which
// the client makes at the start of its main: how long a query, a heartbeat
// pass or a CSV import takes depends on whether freed memory stays with the
// process, so the figures are the client's only with the setting made.
//
// The programs of the primitives (MD5, ciphers, RSA, big integers, the
// packet codec) run under it as well, for one rule: their code runs in the
// client's process under the same setting, and the reference each is
// compared with (OpenSSL, GMP) runs in the same program, so both sides of a
// ratio see the same allocator. Their buffers are small and fixed, so the
// setting is not expected to move them.
//
// Made by a static object, before main, so that no program can run without
// it; bench/CMakeLists.txt links this file into every program.
#include "utils/HeapPolicy.h"

namespace {

const struct ClientHeap {
    ClientHeap() { mivat::utils::keepFreedHeap(); }
} clientHeap;

} // namespace
