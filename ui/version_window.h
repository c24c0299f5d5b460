#pragma once
// The small inert box in the top right corner of a window program that
// names the program and its version. It takes no events and no focus.
#include <memory>
#include <string>

#include "ui/window.h"

namespace ui {

// text: the program name and version, shown centred on the second row.
std::unique_ptr<TWindow> VersionWindow(const std::string& text);

}  // namespace ui
