/*
 * Returns the fixed library version number that callers compare against.
 */
#include "support/txrlib/txrversion.h"

int32_t TXRGETDLLVERSION() { return 102; }
