#pragma once
// What the area editor does with the copy it edits, without the dialog:
// the checks after OK (which send the user back into the dialog), the
// offer to create a missing message base, the conversion of the stored
// messages after a change of the base type, and the write-back into the
// area. The area itself changes only in Apply, after every check passed.
#include <memory>
#include <string>

#include "programs/configurator/user_prompt.h"
#include "shared/config/area_collection.h"
#include "shared/config/board_dirs.h"
#include "shared/config/link_collection.h"
#include "shared/config/main_config.h"

// A new area with the same record and the same connected links (the link
// objects stay those of the link store).
std::unique_ptr<TArea> CopyArea(const TArea& area);

// The base-type letters the editor takes: the types' own and kNoBaseLetter,
// a letter that names no base.
inline constexpr const char* kAreaBaseTypes = "EPHJLNS*";
inline constexpr char kNoBaseLetter = '*';

// Passthrough or kNoBaseLetter: there are no area files.
bool StoresNothing(StoredBaseType type);

class TAreaEditCheck {
 public:
  // settings: where the boards lie and the message buffer size; areas,
  // links: the stores, nullptr when there is none.
  TAreaEditCheck(const TMainConfig& settings, const TAreaCollection* areas, TLinkCollection* links,
                 TUserPrompt& prompt)
      : settings_(settings), areas_(areas), links_(links), prompt_(prompt) {}

  // The checks on the copy after OK: errors are shown and make the result
  // false (the dialog opens again); notices correct the copy and pass. The
  // original is the area being edited, left out of the number check (null
  // for a new area). When all passed, a missing base is offered for creation.
  bool Check(TArea& copy, const TArea* original);

  // After Check passed: a changed base type offers to convert the stored
  // messages and, once they were converted, to erase the old base; then the
  // copy's record and links go into area, which is marked changed.
  void Apply(TArea& area, const TArea& copy);

 private:
  bool CheckFields(TArea& copy, const TArea* original);
  bool EnsureBase(const TArea& copy);
  // True when every message reached the new base.
  bool ConvertMessages(const TArea& oldArea, const TArea& newArea);

  BoardDirs Boards() const { return {settings_.HMBPath, settings_.EzyMsgBase}; }

  const TMainConfig& settings_;
  const TAreaCollection* areas_;
  TLinkCollection* links_;
  TUserPrompt& prompt_;
};

// Erases the files of the area's message base (and nothing else: the
// numbered messages of a folder, the files of a JAM or Squish base); the
// Hudson and Ezycom boards are erased board by board by their base. False
// when there is no base to erase.
bool EraseAreaFiles(const TArea& area, BoardDirs boards);
