#pragma once

// Marks a function of the C interface of libzemto.so: C linkage and default
// visibility. Everything else in the library is hidden.
#define ZEMTO_EXPORT extern "C" __attribute__((visibility("default")))
