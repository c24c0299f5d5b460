#pragma once
// The areas for Concord 0.01: board N is the record at (N-1) x the record
// size that "CONFIG.DAT" states, in "MAREAS.DAT" of the mailbox directory;
// CONFIG.DAT also keeps the highest board number, which grows with the
// boards written. Strings are a length byte plus their capacity.
//
// CONFIG.DAT: a 66-byte header, a 10369-byte main block, K records of 64
// bytes (K: main block byte 787), then M address records of 28 bytes (M:
// the main block's last byte, at most 30 read), the node address at 16.
//   header 16  u16       record size of MAREAS.DAT
//   header 38  u32       highest board number
//
// MAREAS.DAT record (the first 405 bytes are read and written):
//      0  u32       signature 0x05031A9E
//      4  u32 bits  0x1 set for an active area; 0x4000 set for group '*'
//      8  u8        0 Hudson, 1 JAM, 2 *.MSG, 3 Squish
//      9  pstr 79   base path
//     89  pstr 60   description, or the tag
//    150  pstr 12   the tag cut to 12
//    163  pstr 3    group: the letter, "A" and the letter above 'Z'
//    167  u8        0
//    183  u8        Hudson: the low byte of the board number
//    184  u8        0 local, 1 echomail, 2 netmail, 0 other; kept for '*'
//    185  u8        2 echomail, 1 netmail, 0 other; kept for local and '*'
//    216  u16       32000 when 0
//    241  u16       32000 when 0
//    263  u16       DaysOld
//    265  u16       AgeExtra
//    267  u16       MaxMsgs
//    271  u8        number 1..29 of the area's address in the address table
//    273  pstr 60   origin line
//    344  pstr 60   tag
#include <string>
#include <vector>

#include "programs/configurator/board_record.h"
#include "programs/configurator/file_image.h"
#include "programs/configurator/mailbox_exporter.h"

inline constexpr size_t kConcordHeaderSize = 66;
inline constexpr size_t kConcordMainSize = 10369;
inline constexpr size_t kConcordBoardSize = 405;
inline constexpr uint32_t kConcordSignature = 0x05031A9E;

class TConcordExporter : public TMailboxExporter {
 public:
  // hudsonDir: where the configuration puts its Hudson boards.
  TConcordExporter(const std::string& dir, const std::string& hudsonDir);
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
  std::string GetAreaTag() override { return Buffer.PString(344, 60); }

  TBoardRecord Buffer{kConcordBoardSize};
  size_t RecordSize = 0;
  std::vector<TNodeAddr> Akas;

 protected:
  int Commit() override;

 private:
  bool ReadConfig();

  TFileImage Config;
  TFileImage Areas;
  std::string HudsonDir;
};
