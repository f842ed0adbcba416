/*
 * Starts with no user: id 0, empty token, client type -1.
 */
#include "common/UserState.h"

namespace zemto::business {

UserState::UserState() : userId(0), token(), balance(0.0f), clientType(-1), loginCount(0) {}

} // namespace zemto::business
