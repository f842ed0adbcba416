#pragma once

// The synchronisation entry points of the C interface.

#include "common/Export.h"

// One full (_heart_02) or light (_heart_03) heartbeat pass with sequence 0
// that advances the table versions; its status.
ZEMTO_EXPORT int _heart_02();
ZEMTO_EXPORT int _heart_03();

// Start the heartbeat thread with the full (_synchrodata_02, _synchrodata) or
// the light heartbeat (_synchrodata_03) and return at once.
ZEMTO_EXPORT void _synchrodata_02();
ZEMTO_EXPORT void _synchrodata_03();
ZEMTO_EXPORT void _synchrodata();
