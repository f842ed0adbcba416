#include "heartbeat/ThreadEventSink.h"

#include <mutex>
#include <utility>

namespace zemto::business {

namespace {

std::mutex& sinkLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<ThreadEventSink>& installedSink()
{
    static std::shared_ptr<ThreadEventSink> sink;
    return sink;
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
