#pragma once
// The areas for Ezycom: board N (1 to 1536) is record N-1 of
// "messages.ezy"; only Ezycom-base and passthrough areas go there. The
// version is checked in "config.ezy", the addresses come from
// "constant.ezy" (address i, 1 to 32, at 415 + 8 i).
//
// config.ezy (6144 bytes): 0 pstr version; 1550 pstr semaphore directory.
//
// messages.ezy record, 272 bytes (the fields written):
//      0  pstr 30   name: description or tag
//     31  pstr 75   tag
//    107  pstr 12   short tag
//    120  u8        area type: 2 echo, 3 passthrough echo, 1 netmail,
//                   4 ordered, 0 local (a stored 5 stays)
//    121  u8        0 echomail and ordered, 1 netmail
//    123  u8 bits   bit 0 SEEN-BYs imported, bit 2 SEEN-BYs removed
//    125  u8        DaysOld
//    126  u8        AgeExtra
//    127  u16       MaxMsgs
//    141  u16       32000 when 0
//    151  u16       32000 when 0
//    162  pstr 50   origin line
//    213  u8        number of the area's address in constant.ezy
//    218  char      group letter A to Z
//
// A user online (a "MESSNODE.*" file in the semaphore directory) stops the
// export.
#include <string>

#include "programs/configurator/board_record.h"
#include "programs/configurator/file_image.h"
#include "programs/configurator/mailbox_exporter.h"

class TAreaCollection;
class TMainConfig;

inline constexpr size_t kEzyBoardSize = 272;
inline constexpr uint32_t kEzyMaxBoard = 1536;

class TEzycomExporter : public TMailboxExporter {
 public:
  bool UserOnline() override;
  bool AcceptArea(const TArea* area) override;
  bool ReadBoard(uint32_t n) override;
  bool WriteBoard(uint32_t n) override;
  void ClearBoard(uint32_t n) override;
  bool RecordMatchesArea(const TArea* area) override;
  void SetName(const TArea& area) override;
  void SetKind(const TArea& area) override;
  void SetLimits(const TArea& area) override;
  void SetAka(const TArea& area) override;
  void SetDefaults(const TArea& area) override;
  std::string GetAreaTag() override { return Buffer.PString(31, 75); }

  TBoardRecord Buffer{kEzyBoardSize};
  TNodeAddr Akas[32]{};

 protected:
  // requiredVersion: the version text that must stand in config.ezy, the
  // whole text when exact, else its beginning; '' for no test.
  TEzycomExporter(const std::string& dir, const std::string& requiredVersion, bool exact,
                  size_t constantSize, bool boardZeroMissing);
  int Commit() override { return Messages.Commit(); }

  TFileImage Messages;
  std::string SemaphoreDir;

 private:
  bool boardZeroMissing_;
};

class TEzycom110Exporter : public TEzycomExporter {
 public:
  explicit TEzycom110Exporter(const std::string& dir);
};

class TEzycom120Exporter : public TEzycomExporter {
 public:
  explicit TEzycom120Exporter(const std::string& dir);
};

class TEzycom148Exporter : public TEzycomExporter {
 public:
  explicit TEzycom148Exporter(const std::string& dir);
};

// Gives each area of the store the board number under which Ezycom keeps
// it; messages.ezy stays as it is. False (with a message) when Ezycom is
// not the configured mailbox or its files cannot be read.
bool ImportEzycomBoardNumbers(const TMainConfig& settings, TAreaCollection* areas);
