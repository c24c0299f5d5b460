#pragma once
// The netmail routing file "txrroute.cfg" as the routing setup starts it:
// a commented template that shows the form of a rule.
#include <string>

// False when the file could not be written.
bool WriteRoutingTemplate(const std::string& fileName);
