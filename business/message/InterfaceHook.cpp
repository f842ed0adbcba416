#include "message/InterfaceHook.h"

namespace zemto::business {

void __CallInterfaceOtherPlantform(int /*code*/) {}

} // namespace zemto::business
