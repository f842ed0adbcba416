#pragma once

namespace zemto::business {

// Tells another front end that a kind of local data changed (3 applications,
// 0 head images). This client has nothing to tell: it does nothing.
void __CallInterfaceOtherPlantform(int code);

} // namespace zemto::business
