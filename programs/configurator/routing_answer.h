#pragma once
// "~T~est Routing": which link a netmail to a typed address would leave
// through, as the answer box words it.
#include <string>

class TMailEngine;

// The answer for the typed address (parsed like every address; the
// all-zero address when it does not parse).
std::string RouteTestAnswer(TMailEngine& engine, const std::string& typed);
