#pragma once
// The installer's run: the application with the program's name and version
// in a small window at the top right, until the user quits.
#include "ui/event_source.h"
#include "ui/screen.h"

void RunInstaller(ui::TScreen& screen, ui::TEventSource& events);
