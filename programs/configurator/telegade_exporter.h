#pragma once
// The areas for Telegade 3.10: board N is record N (counted from 0) of
// "MAREAS.DAT" in the message-area directory that "CONFIG.TG" names;
// "MAREAS.IDX" maps each base file name to its record, and "NETWORK.DAT"
// gives the network settings a new area takes. Strings are a length byte
// plus their capacity.
//
// CONFIG.TG (read only, the first 8612 bytes):
//      2  pstr      message-area directory
//
// MAREAS.DAT record, 380 bytes (the fields written):
//      0  pstr 40   tag
//     41  pstr 40   directory of the base, with a trailing '/'
//     82  pstr 8    base file name
//    100  pstr 40   when empty: NETWORK.DAT 836       } filled only from
//    141  pstr 40   when empty: NETWORK.DAT 877       } the network whose
//    182  pstr 40   when empty: NETWORK.DAT 1009,     } address is the
//                   still empty: "s35000"             } area's MainAka
//    264  u16       MaxMsgs
//    266  u16       AgeExtra
//    270  u8        1 JAM, 2 Squish
//    271  u8        1 local, 2 netmail, 3 any other kind
//    274  pstr 50   origin line (when NETWORK.DAT could be read)
//    325  4 x u8    each when 0: NETWORK.DAT 831..834
//    329  u8        number 1..20 of the matching network
//    339  u8        when 0: NETWORK.DAT 918
//
// MAREAS.IDX, 11-byte records, record 0 left alone:
//      0  pstr 8    base file name, upper case
//      9  u16       record in MAREAS.DAT, 0xFFFF for a free entry
//
// NETWORK.DAT (read only, 1076 bytes): network i (1..20) at 39 x (i-1),
// its node address at the start; the defaults at the offsets above.
#include <string>

#include "programs/configurator/board_record.h"
#include "programs/configurator/file_image.h"
#include "programs/configurator/mailbox_exporter.h"

inline constexpr size_t kTelegadeConfigSize = 8612;
inline constexpr size_t kTelegadeBoardSize = 380;
inline constexpr size_t kTelegadeIndexSize = 11;
inline constexpr size_t kTelegadeNetworkSize = 1076;
inline constexpr uint16_t kTelegadeFreeEntry = 0xFFFF;

class TTelegadeExporter : public TMailboxExporter {
 public:
  explicit TTelegadeExporter(const std::string& dir);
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
  std::string GetAreaTag() override { return Buffer.PString(0, 40); }
  // Points the index entry of the base file name at record p (0xFFFF
  // frees it); a name without an entry gets one appended. Nothing happens
  // without an index file.
  void UpdateIndex(const std::string& baseName, uint16_t p);

  TBoardRecord Buffer{kTelegadeBoardSize};
  std::string AreaDir;

 protected:
  int Commit() override;
  // A board beyond the end of the file was appended by an earlier run as
  // the last record; found there, it is written in place again instead of
  // being appended once more on every run.
  void ExportArea(const TArea& area) override;

 private:
  // The index record holding the name, 0 when none does.
  size_t FindIndexEntry(const std::string& upperName) const;
  uint16_t IndexRecordNumber(size_t entry) const;
  void SetIndexRecordNumber(size_t entry, uint16_t p);

  TFileImage Areas;
  TFileImage Index;
  bool hasIndex_ = false;
};
