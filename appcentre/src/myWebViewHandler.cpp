/*
 * Gives the handler's destructor its single out-of-line, defaulted definition.
 */
#include "myWebViewHandler.h"

myWebViewHandler::~myWebViewHandler() = default;
