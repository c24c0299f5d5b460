#pragma once
// The areas for Proboard: board N is record N-1 of "messages.pb" (2.12 and
// 2.15, 500 bytes) or "msgareas.pb" (2.00, 300 bytes); the addresses are
// the 8-byte node addresses of "aka.pro" (at most 61) or "aka.pb" (21).
// Texts are zero-terminated in fixed fields.
//
//   field          2.12  2.00  written
//   board number      0     0  Nr
//   Hudson board      2     -  Nr for Hudson areas
//   name           4/81  2/31  description, or the tag
//   kind             85    33  2 echomail, 0 local, 1 netmail
//   echo kind        86    34  2 echomail, 1 netmail
//   base type        87    35  0 Hudson, 1 Squish, 2 *.MSG, 3 JAM
//   path          88/81 36/80  the base path, when set
//   defaults    180,190 123,129  32000 when 0
//   origin       200/61 135/62  when set
//   address index   262   197  index of the area's address
//   DaysOld         266   201
//   MaxMsgs         268   203
//   tag          308/61 243/21
//   all groups      386   281  1 for group '*'
#include <string>
#include <vector>

#include "programs/configurator/board_record.h"
#include "programs/configurator/file_image.h"
#include "programs/configurator/mailbox_exporter.h"

struct TProboardLayout {
  size_t RecordSize;
  size_t MaxAkas;
  uint16_t MaxBoard;  // 0: any
  bool HudsonBoardWord;
  size_t Name, NameWidth, NameMax, Kind, EchoKind, BaseType, Path, PathWidth, Default1, Default2;
  size_t Origin, OriginWidth, AkaIndex, DaysOld, MaxMsgs, Tag, TagWidth, AllGroups;
};

extern const TProboardLayout kProboard212Layout;
extern const TProboardLayout kProboard200Layout;

class TProboardExporter : public TMailboxExporter {
 public:
  bool AcceptArea(const TArea* area) override;
  bool ReadBoard(uint32_t n) override;
  bool WriteBoard(uint32_t n) override;
  void ClearBoard(uint32_t n) override;
  bool RecordMatchesArea(const TArea* area) override;
  void SetName(const TArea& area) override;
  void SetBase(const TArea& area) override;
  void SetKind(const TArea& area) override;
  void SetLimits(const TArea& area) override;
  void SetAka(const TArea& area) override;
  void SetDefaults(const TArea& area) override;
  void SetGroup(const TArea& area) override;

  TBoardRecord Buffer;
  std::vector<TNodeAddr> Akas;

 protected:
  TProboardExporter(const std::string& dir, const std::string& areaFile, const std::string& akaFile,
                    const TProboardLayout& layout, bool reportMissingAkas);
  int Commit() override { return Areas.Commit(); }

  const TProboardLayout& Layout;
  TFileImage Areas;
};

class TProboard212Exporter : public TProboardExporter {
 public:
  explicit TProboard212Exporter(const std::string& dir);
};

class TProboard200Exporter : public TProboardExporter {
 public:
  explicit TProboard200Exporter(const std::string& dir);
};
