#include <gtest/gtest.h>

#include <filesystem>

#include "programs/configurator/ezycom_exporter.h"
#include "programs/configurator/mailbox_dispatch.h"
#include "programs/configurator/maximus_exporter.h"
#include "programs/configurator/proboard_exporter.h"
#include "programs/configurator/remote_access_exporter.h"
#include "shared/config/program_base.h"
#include "shared/config/program_base_test_home.h"

namespace {

std::unique_ptr<TArea> Area(const std::string& tag, uint16_t nr, char base, char typ) {
  auto area = std::make_unique<TArea>();
  area->Rec.Tag = tag;
  area->Rec.Nr = nr;
  area->Rec.BaseTyp = base;
  area->Rec.Typ = typ;
  area->Rec.MainAka = {2, 240, 100, 0};
  area->Rec.Origin = "Testsystem";
  return area;
}

// A hand-made record: the given bytes at their offsets, zero elsewhere.
std::string Record(size_t size, std::initializer_list<std::pair<size_t, std::string>> fields) {
  std::string r(size, '\0');
  for (const auto& [offset, bytes] : fields) r.replace(offset, bytes.size(), bytes);
  return r;
}

std::string P(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }
std::string W(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string Addr(uint16_t z, uint16_t n, uint16_t f, uint16_t p) { return W(z) + W(n) + W(f) + W(p); }

class MailboxExport : public ProgramBaseTestHome {
 protected:
  void SetUp() override {
    ProgramBaseTestHome::SetUp();
    base_ = std::make_unique<TProgramBase>(InstallerMode);
    reports_.clear();
    base_->AreaList = std::make_unique<TAreaCollection>();
    base_->MailBoxPath = home_;
  }
  TArea& Add(std::unique_ptr<TArea> area) {
    base_->AreaList->Items.push_back(std::move(area));
    return *base_->AreaList->Items.back();
  }
  void TearDown() override {
    base_.reset();
    ProgramBaseTestHome::TearDown();
  }
  std::unique_ptr<TProgramBase> base_;
};

TEST_F(MailboxExport, MaximusBlockOfASquishEchoArea) {
  TArea& area = Add(Area("FIDO.GER", 12, 'S', 'E'));
  area.Rec.ReadLevel = 10;
  area.Rec.MaxMsgs = 500;
  area.Rec.Path = "/fido/squish/fidoger";
  Add(Area("JAM.AREA", 3, 'J', 'E'));
  Add(Area("NOADDR", 4, 'N', 'L')).Rec.MainAka = {};
  base_->AreaList->Items.back()->Rec.Path = "/fido/msg/noaddr/";
  Write("TXRMAREA.CTL", "alt");
  ExportToMailbox(MailboxType::Maximus, base_.get());
  const std::string expected =
      "\r\nMsgArea 12\r\n     ACS   TXRLevel10\r\n     Desc  FIDO.GER\r\n"
      "     Style Squish Echo Pub Realname \r\n     Tag   FIDO.GER\r\n"
      "     Path /fido/squish/fidoger\r\n     Renum Max 500\r\n"
      "     Origin 2:240/100 . Testsystem\r\nEnd MsgArea\r\n"
      "\r\nMsgArea 4\r\n     ACS   TXRLevel0\r\n     Desc  NOADDR\r\n"
      "     Style *.MSG Local Pub Pvt \r\n     Path  /fido/msg/noaddr\r\nEnd MsgArea\r\n";
  EXPECT_EQ(Read("TXRMAREA.CTL"), expected);
  EXPECT_EQ(Read("TXRMAREA.bak"), "alt");
  EXPECT_TRUE(Reported("Mailbox Export beendet"));
}

TEST_F(MailboxExport, TypeZeroDoesNothingAndAnUnknownTypeSaysSo) {
  ExportToMailbox(0, base_.get());
  EXPECT_TRUE(reports_.empty());
  ExportToMailbox(12, base_.get());
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].text, "keine Exportroutinen fuer Mailboxtyp gefunden");
  EXPECT_EQ(reports_[0].code, -1);
}

TEST_F(MailboxExport, RemoteAccessMovesARecordFoundUnderAnotherBoardAndAppendsNewBoards) {
  Write("config.ra", Record(kRaConfigSize, {{0, W(0x200)},
                                             {1056, P(home_)},
                                             {1178, Addr(2, 240, 1, 0) + Addr(2, 240, 100, 0)},
                                             {3027, P(home_ + "sem")}}));
  // Board 7 holds FIDO.GER (JAM, with a setting of the mailbox's own at 60),
  // board 9 another area.
  const std::string own = Record(kRaBoardSize, {{4, P("FIDO.GER")}, {47, "\x80"}, {60, "\x33"},
                                                 {145, P("/JAM/FIDOGER")}});
  const std::string other = Record(kRaBoardSize, {{4, P("ANDERE")}, {47, "\x80"}, {145, P("/jam/andere")}});
  std::string file(6 * kRaBoardSize, '\0');
  file += own + std::string(kRaBoardSize, '\0') + other;
  Write("messages.ra", file);
  TArea& area = Add(Area("FIDO.GER", 9, 'J', 'E'));
  area.Rec.Path = "/jam/fidoger";
  area.Rec.MaxMsgs = 300;
  area.Rec.DaysOld = 30;
  Add(Area("NEU", 12, 'H', 'N'));
  Add(Area("EXCLUDED", 13, 'J', 'E')).Rec.AreaFlags = AreaFlag::ExcludeBbs;
  ExportToMailbox(MailboxType::RemoteAccess200, base_.get());

  const std::string result = Read("messages.ra");
  ASSERT_EQ(result.size(), 12 * kRaBoardSize);
  const std::string board9 = Record(kRaBoardSize, {{4, P("FIDO.GER")}, {45, "\x02\x02\x80\x1e"},
                                                    {50, W(300)}, {60, "\x33"}, {62, W(32000)},
                                                    {72, W(32000)}, {82, P("Testsystem")}, {143, "\x01"},
                                                    {145, P("/jam/fidoger")}});
  EXPECT_EQ(result.substr(8 * kRaBoardSize, kRaBoardSize), board9);
  // Board 7 emptied: the record without name and path.
  std::string board7 = board9;
  board7.replace(4, 41, std::string(41, '\0'));
  board7.replace(145, 61, std::string(61, '\0'));
  EXPECT_EQ(result.substr(6 * kRaBoardSize, kRaBoardSize), board7);
  EXPECT_EQ(result.substr(9 * kRaBoardSize, 2 * kRaBoardSize), std::string(2 * kRaBoardSize, '\0'));
  const std::string board12 = Record(kRaBoardSize, {{0, W(12)}, {4, P("NEU")}, {45, "\x01\x01"},
                                                     {62, W(32000)}, {72, W(32000)}, {82, P("Testsystem")},
                                                     {143, "\x01"}});
  EXPECT_EQ(result.substr(11 * kRaBoardSize), board12);
  EXPECT_EQ(Read("messages.bak"), file);
}

TEST_F(MailboxExport, RemoteAccessOfTheOtherVersionOrWithAUserOnlineExportsNothing) {
  Write("config.ra", Record(kRaConfigSize, {{0, W(0x250)}, {1056, P(home_)}}));
  ExportToMailbox(MailboxType::RemoteAccess200, base_.get());
  EXPECT_TRUE(Reported("Mailbox export: falsche Mailboxversion eingestellt"));
  Write("config.ra", Record(kRaConfigSize, {{0, W(0x200)}, {1056, P(home_)}, {3027, P(home_)}}));
  Write("messages.ra", "");
  Write("RABUSY.3", "");
  ExportToMailbox(MailboxType::RemoteAccess200, base_.get());
  EXPECT_TRUE(Reported("Mailbox export: User ist online, kein export"));
  EXPECT_FALSE(Reported("Mailbox Export beendet"));
}

TEST_F(MailboxExport, RemoteAccess250AppendsRecordsAndKeepsTheirIndex) {
  Write("config.ra", Record(kRaConfigSize, {{0, W(0x250)}, {1056, P(home_)}, {1178, Addr(2, 240, 100, 0)}}));
  Write("messages.rdx", W(0) + W(5));  // board 2 points past the end
  Add(Area("ZWEI", 2, 'H', 'E'));
  Add(Area("VIER", 4, 'H', 'E'));
  ExportToMailbox(MailboxType::RemoteAccess250, base_.get());
  EXPECT_EQ(Read("messages.rdx"), W(0) + W(1) + W(0) + W(2));
  const std::string ra = Read("messages.ra");
  ASSERT_EQ(ra.size(), 2 * kRaBoardSize);
  EXPECT_EQ(ra.substr(0, 2), W(2));
  EXPECT_EQ(ra.substr(kRaBoardSize, 2), W(4));
  EXPECT_EQ(ra.substr(kRaBoardSize + 4, 5), P("VIER"));
}

TEST_F(MailboxExport, ProboardFieldsAtTheirOffsets) {
  Write("aka.pro", Addr(2, 240, 1, 0) + Addr(2, 240, 100, 0));
  TArea& area = Add(Area("FIDO.GER", 2, 'S', 'E'));
  area.Rec.Desc = std::string(100, 'd');
  area.Rec.Path = "/sq/fidoger";
  area.Rec.Group = '*';
  area.Rec.DaysOld = 14;
  area.Rec.MaxMsgs = 200;
  Add(Area("ZUGROSS", 10001, 'S', 'E'));
  ExportToMailbox(MailboxType::Proboard212, base_.get());
  const std::string pb = Read("messages.pb");
  ASSERT_EQ(pb.size(), 1000u);
  EXPECT_EQ(pb.substr(0, 500), std::string(500, '\0'));
  const std::string expected = Record(500, {{0, W(2)}, {4, std::string(79, 'd')}, {85, "\x02\x02\x01"},
                                            {88, "/sq/fidoger"}, {180, W(32000)}, {190, W(32000)},
                                            {200, "Testsystem"}, {262, W(1)}, {266, W(14) + W(200)},
                                            {308, "FIDO.GER"}, {386, "\x01"}});
  EXPECT_EQ(pb.substr(500), expected);
}

TEST_F(MailboxExport, Proboard200MatchesAnEchoAreaWhoseTagDiffersInCase) {
  const std::string stored = Record(300, {{0, W(1)}, {2, "fido.ger"}, {33, "\x02"}, {35, "\x03"},
                                          {36, "/JAM/X"}, {120, "\x44"}, {243, "fido.ger"}});
  // Board 3 holds another area, so the area's record is looked for elsewhere.
  Write("msgareas.pb", stored + std::string(300, '\0') + Record(300, {{0, W(3)}, {2, "Lokal"}}));
  Add(Area("FIDO.GER", 3, 'J', 'E')).Rec.Path = "/jam/x";
  ExportToMailbox(MailboxType::Proboard200, base_.get());
  const std::string pb = Read("msgareas.pb");
  ASSERT_EQ(pb.size(), 900u);
  const std::string moved = Record(300, {{0, W(3)}, {2, "FIDO.GER"}, {33, "\x02\x02\x03"}, {36, "/jam/x"},
                                         {120, "\x44"}, {123, W(32000)}, {129, W(32000)},
                                         {135, "Testsystem"}, {243, "FIDO.GER"}});
  EXPECT_EQ(pb.substr(600), moved);
  std::string emptied = moved;
  emptied.replace(0, 33, std::string(33, '\0'));
  emptied.replace(243, 21, std::string(21, '\0'));
  EXPECT_EQ(pb.substr(0, 300), emptied);
}

class EzycomExport : public MailboxExport {
 protected:
  void SetUp() override {
    MailboxExport::SetUp();
    Write("config.ezy", Record(6144, {{0, P("1.48g")}, {1550, P(home_ + "sem")}}));
    Write("constant.ezy", Record(1609, {{415 + 8 * 2, Addr(2, 240, 100, 0)}}));
  }
};

TEST_F(EzycomExport, ANewRecordGetsNameTagAndSettings) {
  Write("messages.ezy", "");
  TArea& pass = Add(Area("PASS.ECHO", 2, 'P', 'E'));
  pass.Rec.Group = 'C';
  pass.Rec.AreaFlags = AreaFlag::ImportSeenBy | AreaFlag::KillSeenBy;
  pass.Rec.DaysOld = 9;
  Add(Area("JAM", 3, 'J', 'E'));
  ExportToMailbox(MailboxType::Ezycom148, base_.get());
  const std::string ezy = Read("messages.ezy");
  ASSERT_EQ(ezy.size(), 2 * kEzyBoardSize);
  const std::string expected = Record(kEzyBoardSize, {{0, P("PASS.ECHO")}, {31, P("PASS.ECHO")},
                                                       {107, P("PASS.ECHO")}, {120, std::string("\x03\x00\x00\x05", 4)},
                                                       {125, "\x09"}, {141, W(32000)}, {151, W(32000)},
                                                       {162, P("Testsystem")}, {213, "\x02"}, {218, "C"}});
  EXPECT_EQ(ezy.substr(kEzyBoardSize), expected);
}

TEST_F(EzycomExport, TheWrongVersionIsRefused) {
  Write("messages.ezy", "");
  Write("config.ezy", Record(6144, {{0, P("1.20")}}));
  ExportToMailbox(MailboxType::Ezycom110, base_.get());
  EXPECT_TRUE(Reported("Mailbox export: falsche Mailboxversion eingestellt"));
}

TEST_F(EzycomExport, BoardNumbersAreTakenFromTheMailbox) {
  Write("messages.ezy", std::string(kEzyBoardSize, '\0') +
                            Record(kEzyBoardSize, {{31, P("FIDO.GER")}, {120, "\x02"}}));
  TArea& area = Add(Area("FIDO.GER", 0, 'E', 'E'));
  TArea& other = Add(Area("OTHER", 2, 'E', 'E'));
  base_->MailboxType = MailboxType::Ezycom148;
  EXPECT_TRUE(ImportEzycomBoardNumbers(*base_));
  EXPECT_EQ(area.Rec.Nr, 2);
  EXPECT_EQ(other.Rec.Nr, 0);
  EXPECT_TRUE(area.Modified && other.Modified);
}

// An exporter whose writes fail from the second board on.
class FailingExporter : public TMailboxExporter {
 public:
  explicit FailingExporter(const std::string& file) : TMailboxExporter("", file) {}
  bool ReadBoard(uint32_t) override { return false; }
  bool WriteBoard(uint32_t n) override {
    ++writes;
    return n == 1;
  }
  void ClearBoard(uint32_t) override {}
  void SetName(const TArea&) override { ++named; }
  int writes = 0, named = 0;
};

TEST_F(MailboxExport, AFailedWriteStopsTheChangesAndRestoresTheBackup) {
  Write("board.dat", "vorher");
  Add(Area("A", 1, 'J', 'E'));
  Add(Area("B", 2, 'J', 'E'));
  Add(Area("C", 3, 'J', 'E'));
  {
    FailingExporter exporter(home_ + "board.dat");
    Write("board.dat", "kaputt");
    exporter.Export(base_.get());
    EXPECT_EQ(exporter.Status, MailboxStatus::WriteError);
    EXPECT_EQ(exporter.writes, 3);
    EXPECT_EQ(exporter.named, 2);
  }
  EXPECT_EQ(Read("board.dat"), "vorher");
}

}  // namespace
