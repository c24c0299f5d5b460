/*
 * Defines the debug flag, the program name and its version.
 */
#include "shared/fileio/base_globals.h"

uint8_t DebugMode = 0;

std::string ProgName = "Tavrix";
const std::string ProgVersion = "2.40B01";
