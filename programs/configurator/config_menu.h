#pragma once
// The menu bar of the configuration program: Setup, Linkmanager,
// Areamanager, Export, Import and Info with their entries, commands and
// help contexts (config_commands.h).
#include <vector>

#include "ui/menu.h"

std::vector<ui::TMenuItem> ConfigMenus();
