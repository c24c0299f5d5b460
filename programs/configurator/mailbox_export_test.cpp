/*
 * Runs the mailbox export end to end. Each test writes the target program's files into a scratch
 * home as hand-built binary records, runs ExportToMailbox (or an exporter directly) over a small
 * TAreaCollection, and compares the rewritten files byte by byte. Record, P, W, L and Addr build
 * those bytes, so each expected record reads as a map from offsets to bytes. The fixture points
 * MailBoxPath at the home, so no environment variable is consulted, and Reported checks the
 * MessageProc lines produced. Derived fixtures add the configuration files one exporter type needs
 * before it will start.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "programs/configurator/concord_exporter.h"
#include "programs/configurator/ezycom_exporter.h"
#include "programs/configurator/mailbox_dispatch.h"
#include "programs/configurator/maximus_exporter.h"
#include "programs/configurator/proboard_exporter.h"
#include "programs/configurator/remote_access_exporter.h"
#include "programs/configurator/telegade_exporter.h"
#include "shared/config/area_collection.h"
#include "shared/config/main_config.h"
#include "shared/config/scratch_home_for_tests.h"

namespace {

// Every area shares main address 2:240/100 and origin "Testsystem". That is why those values
// appear in the expected records of different exporters.
std::unique_ptr<TArea> Area(const std::string& tag, uint16_t nr, char base, char typ) {
  auto area = std::make_unique<TArea>();
  area->Rec.Tag = tag;
  area->Rec.Nr = nr;
  area->Rec.BaseTyp = StoredBaseType::FromLetter(base);
  area->Rec.Typ = typ;
  area->Rec.MainAka = {2, 240, 100, 0};
  area->Rec.Origin = "Testsystem";
  return area;
}

// A hand-made record: the given bytes at their offsets, zero elsewhere.
std::string Record(size_t size, std::initializer_list<std::pair<size_t, std::string>> fields) {
  // Fields are written in list order over a zeroed buffer, so any byte not named in a test's map
  // is expected to be zero.
  std::string r(size, '\0');
  for (const auto& [offset, bytes] : fields) r.replace(offset, bytes.size(), bytes);
  return r;
}

// One byte holding the length, followed by the text itself.
std::string P(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }
// Low byte first, so W(300) gives 0x2C then 0x01.
std::string W(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
// Two W words, low half first, so L(3) is 03 00 00 00.
std::string L(uint32_t v) { return W(static_cast<uint16_t>(v & 0xFFFF)) + W(static_cast<uint16_t>(v >> 16)); }
// Four W words, in the order of the parameters.
std::string Addr(uint16_t z, uint16_t n, uint16_t f, uint16_t p) { return W(z) + W(n) + W(f) + W(p); }

class MailboxExport : public ScratchHomeTest {
 protected:
  void SetUp() override {
    ScratchHomeTest::SetUp();
    // With MailBoxPath set, MailboxDirFor returns the home itself, so every exporter reads and
    // writes its files there.
    settings_.MailBoxPath = home_;
  }
  TArea& Add(std::unique_ptr<TArea> area) {
    areas_.Items.push_back(std::move(area));
    return *areas_.Items.back();
  }
  TMainConfig settings_;
  TAreaCollection areas_;
};

TEST_F(MailboxExport, MaximusBlockOfASquishEchoArea) {
  TArea& area = Add(Area("FIDO.GER", 12, 'S', 'E'));
  area.Rec.ReadLevel = 10;
  area.Rec.MaxMsgs = 500;
  area.Rec.Path = "/fido/squish/fidoger";
  Add(Area("JAM.AREA", 3, 'J', 'E'));
  // An area with an empty main address gets no Origin line in the expected block.
  Add(Area("NOADDR", 4, 'N', 'L')).Rec.MainAka = {};
  areas_.Items.back()->Rec.Path = "/fido/msg/noaddr/";
  Write("TXRMAREA.CTL", "alt");
  ExportToMailbox(MailboxType::Maximus, &settings_, &areas_);
  // Only areas 12 and 4 appear, so the JAM area yields no block. ReadLevel 10 shows as TXRLevel10
  // and MaxMsgs as "Renum Max 500". The local area's trailing path slash is gone, and spacing is
  // part of the comparison.
  const std::string expected =
      "\r\nMsgArea 12\r\n     ACS   TXRLevel10\r\n     Desc  FIDO.GER\r\n"
      "     Style Squish Echo Pub Realname \r\n     Tag   FIDO.GER\r\n"
      "     Path /fido/squish/fidoger\r\n     Renum Max 500\r\n"
      "     Origin 2:240/100 . Testsystem\r\nEnd MsgArea\r\n"
      "\r\nMsgArea 4\r\n     ACS   TXRLevel0\r\n     Desc  NOADDR\r\n"
      "     Style *.MSG Local Pub Pvt \r\n     Path  /fido/msg/noaddr\r\nEnd MsgArea\r\n";
  EXPECT_EQ(Read("TXRMAREA.CTL"), expected);
  // The old control file survives as TXRMAREA.bak when the new one replaces it.
  EXPECT_EQ(Read("TXRMAREA.bak"), "alt");
  EXPECT_TRUE(Reported("Mailbox Export beendet"));
}

TEST_F(MailboxExport, TypeZeroDoesNothingAndAnUnknownTypeSaysSo) {
  ExportToMailbox(0, &settings_, &areas_);
  EXPECT_TRUE(reports_.empty());
  // Type 12 passes the range check but shows no header, so the sole report is the no-exporter line
  // with code -1.
  ExportToMailbox(12, &settings_, &areas_);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].text, "keine Exportroutinen fuer Mailboxtyp gefunden");
  EXPECT_EQ(reports_[0].code, -1);
}

TEST_F(MailboxExport, RemoteAccessMovesARecordFoundUnderAnotherBoardAndAppendsNewBoards) {
  // The word at offset 0 must match the exporter's version: 0x200 here, while the next test shows
  // 0x250 refused. The next test also shows that the path at 3027 is where the busy file is looked
  // for.
  Write("config.ra", Record(kRaConfigSize, {{0, W(0x200)},
                                             {1056, P(home_)},
                                             {1178, Addr(2, 240, 1, 0) + Addr(2, 240, 100, 0)},
                                             {3027, P(home_ + "sem")}}));
  // Board 7 holds FIDO.GER (JAM, with a setting of the mailbox's own at 60),
  // board 9 another area.
  const std::string own = Record(kRaBoardSize, {{4, P("FIDO.GER")}, {47, "\x80"}, {60, "\x33"},
                                                 {145, P("/JAM/FIDOGER")}});
  const std::string other = Record(kRaBoardSize, {{4, P("ANDERE")}, {47, "\x80"}, {145, P("/jam/andere")}});
  // Six empty boards, then FIDO.GER as board 7, an empty board 8, and ANDERE as board 9. The area
  // asks for board 9, so its record must move there.
  std::string file(6 * kRaBoardSize, '\0');
  file += own + std::string(kRaBoardSize, '\0') + other;
  Write("messages.ra", file);
  TArea& area = Add(Area("FIDO.GER", 9, 'J', 'E'));
  area.Rec.Path = "/jam/fidoger";
  area.Rec.MaxMsgs = 300;
  area.Rec.DaysOld = 30;
  Add(Area("NEU", 12, 'H', 'N'));
  // ExcludeBbs keeps area 13 out, which is why the file ends at 12 boards.
  Add(Area("EXCLUDED", 13, 'J', 'E')).Rec.AreaFlags = AreaFlag::ExcludeBbs;
  ExportToMailbox(MailboxType::RemoteAccess200, &settings_, &areas_);

  const std::string result = Read("messages.ra");
  ASSERT_EQ(result.size(), 12 * kRaBoardSize);
  // Board 9 now holds the moved record. Its own byte at 60 is kept, the area's lower-case path
  // replaces the stored one, and ANDERE is overwritten.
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
  // Boards 10 and 11, between the old end and the new board, stay zero.
  EXPECT_EQ(result.substr(9 * kRaBoardSize, 2 * kRaBoardSize), std::string(2 * kRaBoardSize, '\0'));
  // The appended board carries its number 12 in the first word, while the moved record keeps the
  // stored zero there.
  const std::string board12 = Record(kRaBoardSize, {{0, W(12)}, {4, P("NEU")}, {45, "\x01\x01"},
                                                     {62, W(32000)}, {72, W(32000)}, {82, P("Testsystem")},
                                                     {143, "\x01"}});
  EXPECT_EQ(result.substr(11 * kRaBoardSize), board12);
  // The backup holds the file exactly as it was before the export.
  EXPECT_EQ(Read("messages.bak"), file);
}

TEST_F(MailboxExport, RemoteAccessOfTheOtherVersionOrWithAUserOnlineExportsNothing) {
  Write("config.ra", Record(kRaConfigSize, {{0, W(0x250)}, {1056, P(home_)}}));
  ExportToMailbox(MailboxType::RemoteAccess200, &settings_, &areas_);
  EXPECT_TRUE(Reported("Mailbox export: falsche Mailboxversion eingestellt"));
  // Same version as accepted above, but RABUSY.3 sits in the directory at 3027, so the exporter
  // stops and the closing message never comes.
  Write("config.ra", Record(kRaConfigSize, {{0, W(0x200)}, {1056, P(home_)}, {3027, P(home_)}}));
  Write("messages.ra", "");
  Write("RABUSY.3", "");
  ExportToMailbox(MailboxType::RemoteAccess200, &settings_, &areas_);
  EXPECT_TRUE(Reported("Mailbox export: User ist online, kein export"));
  EXPECT_FALSE(Reported("Mailbox Export beendet"));
}

TEST_F(MailboxExport, RemoteAccess250AppendsRecordsAndKeepsTheirIndex) {
  Write("config.ra", Record(kRaConfigSize, {{0, W(0x250)}, {1056, P(home_)}, {1178, Addr(2, 240, 100, 0)}}));
  Write("messages.rdx", W(0) + W(5));  // board 2 points past the end
  Add(Area("ZWEI", 2, 'H', 'E'));
  Add(Area("VIER", 4, 'H', 'E'));
  ExportToMailbox(MailboxType::RemoteAccess250, &settings_, &areas_);
  // Index entries are one-based record numbers per board, with 0 for none: board 2 points to
  // record 1, board 4 to record 2, and boards 1 and 3 to 0. The stale 5 is replaced.
  EXPECT_EQ(Read("messages.rdx"), W(0) + W(1) + W(0) + W(2));
  const std::string ra = Read("messages.ra");
  ASSERT_EQ(ra.size(), 2 * kRaBoardSize);
  // Records are appended in area order, each with its board number in the first word.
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
  // Board 10001 is left out: the file holds only boards 1 and 2, 500 bytes each, and the first is
  // all zero.
  Add(Area("ZUGROSS", 10001, 'S', 'E'));
  ExportToMailbox(MailboxType::Proboard212, &settings_, &areas_);
  const std::string pb = Read("messages.pb");
  ASSERT_EQ(pb.size(), 1000u);
  EXPECT_EQ(pb.substr(0, 500), std::string(500, '\0'));
  // Text fields in this format are raw, not length-prefixed. The 100-character description is cut
  // to 79 bytes at offset 4, and the tag is stored again at 308.
  const std::string expected = Record(500, {{0, W(2)}, {4, std::string(79, 'd')}, {85, "\x02\x02\x01"},
                                            {88, "/sq/fidoger"}, {180, W(32000)}, {190, W(32000)},
                                            {200, "Testsystem"}, {262, W(1)}, {266, W(14) + W(200)},
                                            {308, "FIDO.GER"}, {386, "\x01"}});
  EXPECT_EQ(pb.substr(500), expected);
}

TEST_F(MailboxExport, Proboard200MatchesAnEchoAreaWhoseTagDiffersInCase) {
  // Board 1 holds the area under a lower-case tag, and the match ignores case. The record found
  // there moves to board 3 with its name in upper case and its byte at 120 kept.
  const std::string stored = Record(300, {{0, W(1)}, {2, "fido.ger"}, {33, "\x02"}, {35, "\x03"},
                                          {36, "/JAM/X"}, {120, "\x44"}, {243, "fido.ger"}});
  // Board 3 holds another area, so the area's record is looked for elsewhere.
  Write("msgareas.pb", stored + std::string(300, '\0') + Record(300, {{0, W(3)}, {2, "Lokal"}}));
  Add(Area("FIDO.GER", 3, 'J', 'E')).Rec.Path = "/jam/x";
  ExportToMailbox(MailboxType::Proboard200, &settings_, &areas_);
  const std::string pb = Read("msgareas.pb");
  ASSERT_EQ(pb.size(), 900u);
  const std::string moved = Record(300, {{0, W(3)}, {2, "FIDO.GER"}, {33, "\x02\x02\x03"}, {36, "/jam/x"},
                                         {120, "\x44"}, {123, W(32000)}, {129, W(32000)},
                                         {135, "Testsystem"}, {243, "FIDO.GER"}});
  EXPECT_EQ(pb.substr(600), moved);
  std::string emptied = moved;
  // The old place loses only its first 33 bytes and the 21 from 243, where the board number, the
  // name and the tag lie. Everything else equals the moved record.
  emptied.replace(0, 33, std::string(33, '\0'));
  emptied.replace(243, 21, std::string(21, '\0'));
  EXPECT_EQ(pb.substr(0, 300), emptied);
}

class EzycomExport : public MailboxExport {
 protected:
  void SetUp() override {
    MailboxExport::SetUp();
    // The Ezycom148 type accepts "1.48g", and 1.20 is refused further down. The address goes in
    // the third 8-byte slot counted from offset 415.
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
  // The JAM area is not written, so the file ends after board 2.
  Add(Area("JAM", 3, 'J', 'E'));
  ExportToMailbox(MailboxType::Ezycom148, &settings_, &areas_);
  const std::string ezy = Read("messages.ezy");
  ASSERT_EQ(ezy.size(), 2 * kEzyBoardSize);
  // The tag appears as length-prefixed text at 0, 31 and 107, with DaysOld 9 at 125 and group
  // letter C at 218.
  const std::string expected = Record(kEzyBoardSize, {{0, P("PASS.ECHO")}, {31, P("PASS.ECHO")},
                                                       {107, P("PASS.ECHO")}, {120, std::string("\x03\x00\x00\x05", 4)},
                                                       {125, "\x09"}, {141, W(32000)}, {151, W(32000)},
                                                       {162, P("Testsystem")}, {213, "\x02"}, {218, "C"}});
  EXPECT_EQ(ezy.substr(kEzyBoardSize), expected);
}

TEST_F(EzycomExport, TheWrongVersionIsRefused) {
  Write("messages.ezy", "");
  Write("config.ezy", Record(6144, {{0, P("1.20")}}));
  ExportToMailbox(MailboxType::Ezycom110, &settings_, &areas_);
  EXPECT_TRUE(Reported("Mailbox export: falsche Mailboxversion eingestellt"));
}

TEST_F(EzycomExport, BoardNumbersAreTakenFromTheMailbox) {
  // Board 2 carries FIDO.GER at 31. The import sets that area's number to 2, resets OTHER (found
  // on no board) to 0, and marks both modified.
  Write("messages.ezy", std::string(kEzyBoardSize, '\0') +
                            Record(kEzyBoardSize, {{31, P("FIDO.GER")}, {120, "\x02"}}));
  TArea& area = Add(Area("FIDO.GER", 0, 'E', 'E'));
  TArea& other = Add(Area("OTHER", 2, 'E', 'E'));
  settings_.MailboxType = MailboxType::Ezycom148;
  EXPECT_TRUE(ImportEzycomBoardNumbers(settings_, &areas_));
  EXPECT_EQ(area.Rec.Nr, 2);
  EXPECT_EQ(other.Rec.Nr, 0);
  EXPECT_TRUE(area.Modified && other.Modified);
}

class TelegadeExport : public MailboxExport {
 protected:
  void SetUp() override {
    MailboxExport::SetUp();
    // CONFIG.TG points the exporter at the home, where the tests put MAREAS.DAT and the other
    // files.
    Write("CONFIG.TG", Record(kTelegadeConfigSize, {{2, P(home_)}}));
  }
  // An index entry: base name and record number.
  static std::string Entry(const std::string& name, uint16_t record) {
    // The name as length-prefixed text at 0, and the record number as a word at 9.
    return Record(kTelegadeIndexSize, {{0, P(name)}, {9, W(record)}});
  }
};

TEST_F(TelegadeExport, ABoardBeyondTheFileIsAppendedWithTheNetworkDefaultsAndIndexed) {
  // Thirty boards with ANDERE at record 5. The area asks for number 50, beyond the end, so its
  // record is appended as record 30.
  std::string dat(30 * kTelegadeBoardSize, '\0');
  dat.replace(5 * kTelegadeBoardSize, 7, P("ANDERE"));
  Write("MAREAS.DAT", dat);
  const std::string index = Record(kTelegadeIndexSize, {{0, "kopf"}}) + Entry("ANDERE", 5) +
                            Entry("FIDOGER", kTelegadeFreeEntry);
  Write("MAREAS.IDX", index);
  // The address slot at 39 holds the area's main address. This network record's values (the bytes
  // at 831, the two names, the byte at 918) are therefore copied into the new board.
  Write("NETWORK.DAT", Record(kTelegadeNetworkSize, {{0, Addr(1, 1, 1, 0)}, {39, Addr(2, 240, 100, 0)},
                                                     {831, "\x01\x02\x03\x04"}, {836, P("Fido")},
                                                     {877, P("Zwei")}, {918, "\x09"}}));
  TArea& area = Add(Area("FIDO.GER", 50, 'J', 'E'));
  area.Rec.Path = "/fido/jam/fidoger";
  area.Rec.MaxMsgs = 300;
  area.Rec.AgeExtra = 7;
  Add(Area("HUDSON", 51, 'H', 'E'));
  ExportToMailbox(MailboxType::Telegade, &settings_, &areas_);

  const std::string result = Read("MAREAS.DAT");
  ASSERT_EQ(result.size(), 31 * kTelegadeBoardSize);
  EXPECT_EQ(result.substr(0, dat.size()), dat);
  // The path is split into its directory at 41 and its base name at 82. The HUDSON area adds no
  // board, so the file grows by one board only.
  const std::string expected = Record(kTelegadeBoardSize, {{0, P("FIDO.GER")}, {41, P("/fido/jam/")},
                                                           {82, P("fidoger")}, {100, P("Fido")},
                                                           {141, P("Zwei")}, {182, P("s35000")},
                                                           {264, W(300) + W(7)}, {270, "\x01\x03"},
                                                           {274, P("Testsystem")}, {325, "\x01\x02\x03\x04\x02"},
                                                           {339, "\x09"}});
  EXPECT_EQ(result.substr(30 * kTelegadeBoardSize), expected);
  // The free entry of the same name stays free; a new one points at 30.
  EXPECT_EQ(Read("MAREAS.IDX"), index + Entry("FIDOGER", 30));
  EXPECT_EQ(Read("MAREAS.bak"), dat);
  EXPECT_TRUE(Reported("Mailbox Export beendet"));
}

TEST_F(TelegadeExport, ABoardAppendedOnceIsUpdatedInPlaceOnTheNextRuns) {
  Write("MAREAS.DAT", std::string(3 * kTelegadeBoardSize, '\0'));
  const std::string head = Record(kTelegadeIndexSize, {});
  Write("MAREAS.IDX", head);
  TArea& area = Add(Area("FIDO.GER", 50, 'J', 'E'));
  area.Rec.Path = "/fido/jam/fidoger";
  // Three runs: the first appends at record 3 and indexes it, and the later ones find it and
  // rewrite it. The file therefore stays at four boards, with one index entry and the last
  // MaxMsgs.
  for (uint16_t maxMsgs : {100, 200, 300}) {
    area.Rec.MaxMsgs = maxMsgs;
    ExportToMailbox(MailboxType::Telegade, &settings_, &areas_);
  }
  const std::string result = Read("MAREAS.DAT");
  ASSERT_EQ(result.size(), 4 * kTelegadeBoardSize);
  EXPECT_EQ(result.substr(3 * kTelegadeBoardSize, 9), P("FIDO.GER"));
  EXPECT_EQ(result.substr(3 * kTelegadeBoardSize + 264, 2), W(300));
  EXPECT_EQ(Read("MAREAS.IDX"), head + Entry("FIDOGER", 3));
}

TEST_F(TelegadeExport, AMovedRecordKeepsItsIndexEntryAndGetsItsOriginWithoutAMatchingNetwork) {
  // The record is stored at record 2 under a lower-case tag, with a byte of its own at 340. Area
  // number 4 moves it to record 4.
  const std::string stored = Record(kTelegadeBoardSize, {{0, P("fido.ger")}, {82, P("fidoger")},
                                                         {270, "\x01"}, {340, "\x55"}});
  Write("MAREAS.DAT", std::string(2 * kTelegadeBoardSize, '\0') + stored + std::string(2 * kTelegadeBoardSize, '\0'));
  const std::string head = Record(kTelegadeIndexSize, {});
  Write("MAREAS.IDX", head + Entry("FIDOGER", 2));
  // The only network record lists 1:1/1, not the area's address, so no network values are copied;
  // the origin is still written.
  Write("NETWORK.DAT", Record(kTelegadeNetworkSize, {{0, Addr(1, 1, 1, 0)}, {836, P("Fido")}}));
  Add(Area("FIDO.GER", 4, 'J', 'E')).Rec.Path = "/fido/jam/fidoger";
  ExportToMailbox(MailboxType::Telegade, &settings_, &areas_);

  const std::string result = Read("MAREAS.DAT");
  ASSERT_EQ(result.size(), 5 * kTelegadeBoardSize);
  // The old place of a moved Telegade record is zeroed in full.
  EXPECT_EQ(result.substr(2 * kTelegadeBoardSize, kTelegadeBoardSize), std::string(kTelegadeBoardSize, '\0'));
  const std::string moved = Record(kTelegadeBoardSize, {{0, P("FIDO.GER")}, {41, P("/fido/jam/")},
                                                        {82, P("fidoger")}, {182, P("s35000")},
                                                        {270, "\x01\x03"}, {274, P("Testsystem")},
                                                        {340, "\x55"}});
  EXPECT_EQ(result.substr(4 * kTelegadeBoardSize), moved);
  // The existing index entry is repointed at 4 instead of a new one being added.
  EXPECT_EQ(Read("MAREAS.IDX"), head + Entry("FIDOGER", 4));
}

TEST_F(TelegadeExport, ClearingABoardFreesTheIndexEntryThatPointsAtIt) {
  Write("MAREAS.DAT", std::string(kTelegadeBoardSize, '\0') +
                          Record(kTelegadeBoardSize, {{0, P("ALT")}, {82, P("ALT")}, {270, "\x02"}}));
  const std::string head = Record(kTelegadeIndexSize, {});
  Write("MAREAS.IDX", head + Entry("ALT", 1));
  TTelegadeExporter exporter(home_);
  ASSERT_EQ(exporter.Status, MailboxStatus::Ok);
  // The calls are driven directly: after ClearBoard, GetAreaTag still returns the tag read before.
  ASSERT_TRUE(exporter.ReadBoard(1));
  EXPECT_EQ(exporter.GetAreaTag(), "ALT");
  exporter.ClearBoard(1);
  EXPECT_EQ(exporter.GetAreaTag(), "ALT");
  // Export over an empty collection leaves record 1 all zero and frees the index entry that
  // pointed at it.
  exporter.Export(&areas_);
  EXPECT_EQ(Read("MAREAS.DAT"), std::string(2 * kTelegadeBoardSize, '\0'));
  EXPECT_EQ(Read("MAREAS.IDX"), head + Entry("ALT", kTelegadeFreeEntry));
}

TEST_F(TelegadeExport, AMissingIndexOrNetworkFileDoesNotStopTheExport) {
  // An empty data file with no index and no network file: area 1 is appended as record 0, and no
  // index file is created.
  Write("MAREAS.DAT", "");
  Add(Area("SQ", 1, 'S', 'N')).Rec.Path = "sq";
  ExportToMailbox(MailboxType::Telegade, &settings_, &areas_);
  EXPECT_EQ(Read("MAREAS.DAT"), Record(kTelegadeBoardSize, {{0, P("SQ")}, {82, P("sq")}, {182, P("s35000")},
                                                            {270, "\x02\x02"}}));
  EXPECT_FALSE(std::filesystem::exists(root_ / "MAREAS.IDX"));
  EXPECT_TRUE(Reported("Mailbox Export beendet"));
}

TEST_F(MailboxExport, TelegadeAndConcordWithoutTheirFilesReportWhy) {
  const struct {
    uint16_t type;
    std::vector<std::pair<std::string, std::string>> files;
    std::string report;
  } cases[] = {
      {MailboxType::Telegade, {}, "Mailbox export: Fehler aufgetreten, Fehlernummer 2"},
      {MailboxType::Telegade, {{"CONFIG.TG", "kurz"}}, "Mailbox export: Fehler aufgetreten, Fehlernummer 100"},
      {MailboxType::Telegade, {{"CONFIG.TG", Record(kTelegadeConfigSize, {})}},
       "Mailbox export: Mailbox Configurations Files nicht gefunden"},
      {MailboxType::Concord, {{"MAREAS.DAT", ""}}, "Mailbox export: Mailbox Configurations Files nicht gefunden"},
      {MailboxType::Concord,
       {{"CONFIG.DAT", Record(kConcordHeaderSize + kConcordMainSize, {{16, W(500)}})}},
       "Mailbox export: Mailbox Configurations Files nicht gefunden"},
      {MailboxType::Concord,
       {{"CONFIG.DAT", Record(kConcordHeaderSize + kConcordMainSize, {{16, W(404)}})}, {"MAREAS.DAT", ""}},
       "Mailbox export: falsche Mailboxversion eingestellt"},
  };
  // Each case starts from an empty home, so no file from an earlier case carries over. Codes
  // without a text of their own are reported as numbers, here 2 and 100.
  for (const auto& c : cases) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    reports_.clear();
    for (const auto& [name, content] : c.files) Write(name, content);
    ExportToMailbox(c.type, &settings_, &areas_);
    EXPECT_TRUE(Reported(c.report)) << c.report;
    EXPECT_FALSE(Reported("Mailbox Export beendet")) << c.report;
  }
}

class ConcordExport : public MailboxExport {
 protected:
  // Header with record size and highest board; two skipped 64-byte records
  // (whose bytes look like an address) and two addresses.
  void WriteConfig(uint16_t recordSize, uint32_t highest) {
    // The highest board sits at 38 as a 32-bit value. config_ keeps the written bytes so tests can
    // compare CONFIG.DAT after the export.
    config_ = Record(kConcordHeaderSize + kConcordMainSize,
                     {{16, W(recordSize)}, {38, L(highest)}, {kConcordHeaderSize + 787, "\x02"},
                      {kConcordHeaderSize + kConcordMainSize - 1, "\x02"}}) +
              Record(64, {{16, Addr(2, 240, 100, 0)}}) + Record(64, {}) +
              Record(28, {{16, Addr(2, 240, 1, 0)}}) + Record(28, {{16, Addr(2, 240, 100, 0)}});
    Write("CONFIG.DAT", config_);
  }
  std::string config_;
};

TEST_F(ConcordExport, BoardThreeIntoAnEmptyFileFillsTheBoardsBeforeAndRaisesTheHighestBoard) {
  WriteConfig(500, 1);
  Write("MAREAS.DAT", "");
  // Area 3 goes into an empty file. Records 1 and 2 are filled with just the signature, and record
  // 3 follows at offset 1000, with 500 bytes per record.
  TArea& area = Add(Area("FIDO.GERMAN.TALK", 3, 'J', 'E'));
  area.Rec.Path = "/jam/fido";
  area.Rec.Desc = "Fido Deutsch";
  area.Rec.Group = 'c';
  area.Rec.DaysOld = 10;
  area.Rec.AgeExtra = 5;
  area.Rec.MaxMsgs = 200;
  ExportToMailbox(MailboxType::Concord, &settings_, &areas_);

  const std::string dat = Read("MAREAS.DAT");
  ASSERT_EQ(dat.size(), 1500u);
  EXPECT_EQ(dat.substr(0, 1000), Record(1000, {{0, L(kConcordSignature)}}));
  const std::string expected =
      Record(500, {{0, L(kConcordSignature) + L(1) + "\x01"}, {9, P("/jam/fido")}, {89, P("Fido Deutsch")},
                   {150, P("FIDO.GERMAN.")}, {163, P("AC")}, {184, "\x01\x02"}, {216, W(32000)},
                   {241, W(32000)}, {263, W(10) + W(5) + W(200)}, {271, "\x02"}, {273, P("Testsystem")},
                   {344, P("FIDO.GERMAN.TALK")}});
  EXPECT_EQ(dat.substr(1000), expected);
  std::string config = config_;
  // Only the highest-board field changes, from 1 to 3.
  config.replace(38, 4, L(3));
  EXPECT_EQ(Read("CONFIG.DAT"), config);
}

TEST_F(ConcordExport, AnExistingRecordKeepsItsOwnBytesAndGroupStarSetsItsBit) {
  WriteConfig(405, 5);
  // The stored board 2 has bytes the area does not set, at 163, 200 and 216, which survive; the
  // byte at 167 comes back zero. Group '*' shows as 0x4000 in the second 32-bit word.
  const std::string stored = Record(405, {{0, L(kConcordSignature)}, {163, P("X")}, {167, "\x07"},
                                          {216, W(100)}, {344, P("NETMAIL")}, {200, "\x77"}});
  Write("MAREAS.DAT", Record(405, {{0, L(kConcordSignature)}}) + stored);
  TArea& area = Add(Area("NETMAIL", 2, 'H', 'N'));
  area.Rec.Group = '*';
  area.Rec.AreaFlags = AreaFlag::Passive;
  area.Rec.MainAka = {3, 1, 1, 0};
  ExportToMailbox(MailboxType::Concord, &settings_, &areas_);

  const std::string dat = Read("MAREAS.DAT");
  ASSERT_EQ(dat.size(), 810u);
  const std::string expected =
      Record(405, {{0, L(kConcordSignature) + L(0x4000)}, {89, P("NETMAIL")}, {150, P("NETMAIL")},
                   {163, P("X")}, {183, "\x02\x02\x01"}, {216, W(100)}, {241, W(32000)},
                   {273, P("Testsystem")}, {344, P("NETMAIL")}, {200, "\x77"}});
  EXPECT_EQ(dat.substr(405), expected);
  // Board 2 lies within the highest board 5, so CONFIG.DAT stays as written.
  EXPECT_EQ(Read("CONFIG.DAT"), config_);
  EXPECT_EQ(Read("MAREAS.bak"), Record(405, {{0, L(kConcordSignature)}}) + stored);
}

// An exporter whose writes fail from the second board on.
class FailingExporter : public TMailboxExporter {
 public:
  explicit FailingExporter(const std::string& file) : TMailboxExporter("", file) {}
  bool ReadBoard(uint32_t) override { return false; }
  // Only board 1 can be written. Every call is counted, so the test sees how far Export went.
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
    // The file reads "vorher" when the exporter is made and is changed afterwards. Once the
    // exporter is gone it reads "vorher" again, so the content from construction is put back.
    FailingExporter exporter(home_ + "board.dat");
    Write("board.dat", "kaputt");
    exporter.Export(&areas_);
    EXPECT_EQ(exporter.Status, MailboxStatus::WriteError);
    // Three WriteBoard calls against two SetName calls: the third area is never named.
    EXPECT_EQ(exporter.writes, 3);
    EXPECT_EQ(exporter.named, 2);
  }
  EXPECT_EQ(Read("board.dat"), "vorher");
}

}  // namespace
