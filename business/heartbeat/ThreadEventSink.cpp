#include "heartbeat/ThreadEventSink.h"

#include <mutex>
#include <utility>

namespace zemto::business {

namespace {

// Neither is ever destroyed: a detached thread may still post while the
// process exits.
std::mutex& sinkLock()
{
    static std::mutex* const lock = new std::mutex;
    return *lock;
}

std::shared_ptr<ThreadEventSink>& installedSink()
{
    static auto* const sink = new std::shared_ptr<ThreadEventSink>;
    return *sink;
}

} // namespace

void setThreadEventSink(std::shared_ptr<ThreadEventSink> sink)
{
    std::lock_guard<std::mutex> lock(sinkLock());
    installedSink() = std::move(sink);
}

std::shared_ptr<ThreadEventSink> threadEventSink()
{
    std::lock_guard<std::mutex> lock(sinkLock());
    return installedSink();
}

} // namespace zemto::business
