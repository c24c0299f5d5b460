#pragma once
// The menu commands of the area and link manager that work on the whole
// store: the area and link windows, the global settings, dropping areas,
// and the imports of descriptions, rule files, an AREAS.BBS list and a
// Squish configuration. Each asks what it needs in boxes and dialogs and
// changes the program's lists; the stores are saved by the save commands
// and at the end of the program (the area window saves at once, under the
// lock).
#include <string>

class TCfgEditor;

void LinkEdit(TCfgEditor& config);
void AreaEdit(TCfgEditor& config);
void GlobalAreaEdit(TCfgEditor& config);
void GlobalLinkChange(TCfgEditor& config);
void DropNoTrafficAreas(TCfgEditor& config);
void DropZeroLinkAreas(TCfgEditor& config);
void ImportAreaDescriptions(TCfgEditor& config);
void ImportRuleFileList(TCfgEditor& config);
void ImportAreasBbs(TCfgEditor& config);
void ImportSquishConfig(TCfgEditor& config, const std::string& fileName);
