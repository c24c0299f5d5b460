#pragma once
// Text lists about the areas: the areas one link ordered, tags with their
// descriptions, rule files, areas that no or one link reads, and areas
// without traffic. Each function gives the lines; the configuration object
// writes them.
#include <cstdint>
#include <string>

#include "programs/configurator/list_file.h"
#include "shared/config/area_collection.h"

// The tags of every area connected to the link, in list order.
TListLines OrderedAreaLines(const TAreaCollection& areas, const TLink& link);

// One line per area of the groups: the tag, with the description behind it
// when withDesc is set.
TListLines AreaTagLines(const TAreaCollection& areas, const std::string& groups, bool withDesc);

// One line per area of the groups that has a rule file: tag and the rule
// file's name, with the description when withDesc is set.
TListLines RuleFileLines(const TAreaCollection& areas, const std::string& groups, bool withDesc);

// Echomail and ordered areas of the groups with fewer than two links.
TListLines ZeroLinkLines(const TAreaCollection& areas, const std::string& groups, int32_t today);

// Echomail areas of the groups that counted nothing for more than two days.
TListLines NoTrafficLines(const TAreaCollection& areas, const std::string& groups, int32_t today);
