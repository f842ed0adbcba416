#pragma once

// The system calls of the whole-file replacement (the temporary file's
// creation and its rename), replaced for the life of the object so that a
// test can make them fail; the calls in use before come back afterwards.

#include "io/FileReplacement.h"

namespace zemto::test {

class ReplaceCallsOverride {
public:
    explicit ReplaceCallsOverride(const mivat::io::ReplaceCalls& calls)
        : previous_(mivat::io::setReplaceCallsForTesting(calls))
    {
    }
    ~ReplaceCallsOverride() { mivat::io::setReplaceCallsForTesting(previous_); }
    ReplaceCallsOverride(const ReplaceCallsOverride&) = delete;
    ReplaceCallsOverride& operator=(const ReplaceCallsOverride&) = delete;

private:
    mivat::io::ReplaceCalls previous_;
};

} // namespace zemto::test
