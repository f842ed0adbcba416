/*
 * Defines three program-wide strings that start out empty.
 */
#include "UserGlobals.h"

std::string g_zemtoId;
std::string g_userName;
std::string g_keyValueFromServer;
