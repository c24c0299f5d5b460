#pragma once
// The areas for RemoteAccess: its area file "messages.ra" in the system
// directory named by "config.ra". Version 2.0x keeps board N as record
// N-1; version 2.50 keeps records in any order and finds them through the
// index "messages.rdx" (entry N-1: 1 + record number, 0 for none).
//
// config.ra (read only; 6331 bytes, the fields used):
//      0  u16       version, 0x200 or 0x250
//   1056  pstr 255  system directory
//   1178  10 x 8    address table (zone, net, node, point)
//   3027  pstr 255  semaphore directory
//
// messages.ra record, 224 bytes (the fields written):
//      0  u16       board number (2.50; and Hudson areas)
//      4  pstr 40   description, or the tag
//     45  u8        kind: 2 echomail, 1 netmail, 0 other
//     46  u8        2 echomail, 1 netmail, else kept
//     47  u8 bits   0x04 cleared for echomail; 0x80 JAM
//     48  u8        DaysOld
//     50  u16       MaxMsgs
//     62  u16       32000 when 0
//     72  u16       32000 when 0
//     82  pstr 60   origin line
//    143  u8        index of the area's address in the address table
//    145  pstr 60   JAM base path
//
// A user online (a "rabusy.*" file in the semaphore directory) stops the
// export.
#include <array>
#include <string>
#include <vector>

#include "programs/configurator/board_record.h"
#include "programs/configurator/file_image.h"
#include "programs/configurator/mailbox_exporter.h"

inline constexpr size_t kRaConfigSize = 6331;
inline constexpr size_t kRaBoardSize = 224;

class TRemoteAccessExporter : public TMailboxExporter {
 public:
  bool UserOnline() override;
  bool AcceptArea(const TArea* area) override;
  bool RecordMatchesArea(const TArea* area) override;
  void SetName(const TArea& area) override;
  void SetBase(const TArea& area) override;
  void SetKind(const TArea& area) override;
  void SetLimits(const TArea& area) override;
  void SetAka(const TArea& area) override;
  void SetDefaults(const TArea& area) override;
  std::string GetAreaTag() override { return Buffer.PString(4, 40); }

  TBoardRecord Buffer{kRaBoardSize};

 protected:
  explicit TRemoteAccessExporter(const std::string& dir);
  // Reads config.ra; false with nothing read when it cannot be.
  bool ReadConfig(uint16_t& version);
  // The board number the buffered record belongs to.
  virtual uint32_t StoredBoard() const = 0;
  int Commit() override { return Messages.Commit(); }

  std::string SystemDir;
  std::string SemaphoreDir;
  std::array<TNodeAddr, 10> Akas{};
  TFileImage Messages;
};

class TRemoteAccess200Exporter : public TRemoteAccessExporter {
 public:
  explicit TRemoteAccess200Exporter(const std::string& dir);
  bool ReadBoard(uint32_t n) override;
  bool WriteBoard(uint32_t n) override;
  void ClearBoard(uint32_t n) override;

 protected:
  uint32_t StoredBoard() const override { return Board; }
};

class TRemoteAccess250Exporter : public TRemoteAccessExporter {
 public:
  static constexpr size_t kIndexSize = 60000;
  explicit TRemoteAccess250Exporter(const std::string& dir);
  ~TRemoteAccess250Exporter() override;
  bool AcceptArea(const TArea* area) override;
  bool ReadBoard(uint32_t n) override;
  bool WriteBoard(uint32_t n) override;
  void ClearBoard(uint32_t n) override;

  std::vector<uint16_t> Index = std::vector<uint16_t>(kIndexSize, 0);
  size_t Count = 0;

 protected:
  uint32_t StoredBoard() const override { return Buffer.U16(0); }

 private:
  std::string indexName_;
};
