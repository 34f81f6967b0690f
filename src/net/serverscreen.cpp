/*
 * Logs the mode and the awaited number, then returns.
 */
#include "net/serverscreen.h"

#include "runtime/log.h"

void serverscreen(int32_t mode, int32_t awaited) { logdebug1("serverscreen mode %d, waiting for %d\n", mode, awaited); }
