/*
 * Gives callers the library's version as the fixed number 103, computed from nothing.
 */
#include "support/znlib/znversion.h"

int32_t ZNGETDLLVERSION() { return 103; }
