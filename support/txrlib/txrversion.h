#pragma once
#include <cstdint>

// Version of TXRLIB2; every program refuses to run with a value below 102.
int32_t TXRGETDLLVERSION();
