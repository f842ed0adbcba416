/*
 * Runs the heartbeat call behind each C entry point inside guardExport, labelled with the export's
 * own name.
 */
#include "heartbeat/HeartbeatExports.h"

#include "common/CInterface.h"
#include "heartbeat/Heartbeat.h"
#include "heartbeat/HeartbeatThread.h"

using namespace zemto::business;

ZEMTO_EXPORT int _heart_02()
{
    return guardExport("_heart_02", [] { return static_cast<int>(heart_02(0, false)); });
}

ZEMTO_EXPORT int _heart_03()
{
    return guardExport("_heart_03", [] { return static_cast<int>(heart_03(0, false)); });
}

ZEMTO_EXPORT void _synchrodata_02()
{
    guardExport("_synchrodata_02", [] {
        synchrodata_02();
        // The void export drops this 0; a thread that cannot start is reported only on standard
        // output.
        return 0;
    });
}

ZEMTO_EXPORT void _synchrodata_03()
{
    guardExport("_synchrodata_03", [] {
        synchrodata_03();
        return 0;
    });
}

ZEMTO_EXPORT void _synchrodata()
{
    guardExport("_synchrodata", [] {
        // Starting retires the earlier thread, so after _synchrodata_03 this replaces the light
        // heartbeat with the full one.
        synchrodata_02();
        return 0;
    });
}
