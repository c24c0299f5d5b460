// Every store that holds a base-type letter writes back the very byte it
// read, in either case and when no program knows the letter, while the type
// read from it is the same for both cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/config/area_collection.h"
#include "shared/config/group_record.h"
#include "shared/config/ini_file.h"
#include "shared/config/link_collection.h"
#include "shared/config/main_config.h"
#include "shared/config/scratch_home_for_tests.h"
#include "support/znlib/zndate.h"

namespace {

// One case: the letter written into each store and the type it must read as.
struct StoredLetter {
  char letter;
  MsgBaseType type;
};

// The upper and lower case of a letter read as the same type; Q and q, known to no type, read as
// Unknown and must still be written back unchanged.
const StoredLetter kLetters[] = {
    {'J', MsgBaseType::Jam},     {'j', MsgBaseType::Jam},         {'S', MsgBaseType::Squish},
    {'s', MsgBaseType::Squish},  {'h', MsgBaseType::Hudson},      {'n', MsgBaseType::FidoMsg},
    {'e', MsgBaseType::Ezycom},  {'P', MsgBaseType::Passthrough}, {'p', MsgBaseType::Passthrough},
    {'Q', MsgBaseType::Unknown}, {'q', MsgBaseType::Unknown},
};

// Offset of the letter in the compiled area store: the store header, then
// the record's own offset.
constexpr size_t kLetterInAreaStore = 14 + 143;

class BaseTypeLetterStores : public ScratchHomeTest {
 protected:
  // The text of an area store after its header lines.
  std::string AreaSections(const std::string& name) {
    const std::string text = Read(name);
    const size_t at = text.find("\n\n");
    // Without a blank line the whole text is returned.
    return at == std::string::npos ? text : text.substr(at + 2);
  }
};

TEST_F(BaseTypeLetterStores, AreaTextAndCompiledStoresKeepTheLetter) {
  for (const StoredLetter& c : kLetters) {
    SCOPED_TRACE(std::string("Basetyp=") + c.letter);
    const std::string section = std::string("[ECHO]\nNr=0\nPath=/msg/echo\nBasetyp=") + c.letter +
                                "\nGroup=A\nTyp=E\nMainaka=2:240/1\nFlags=0\nWritelevel=0\nReadlevel=0\n"
                                "Maxmsgs=0\nMinmsgs=0\nDaysold=0\nStatdate=01.02.03\nFlow=0\nTodayflow=0\n"
                                "Linkcount=0\n\n";
    // A comment line and a blank line come before the section, so AreaSections has a header to
    // cut.
    Write("txrarea.ini", "; header\n\n" + section);
    TLinkCollection links;
    TAreaCollection areas;
    // The link list stays empty, since the section has neither Link nor Uplink keys.
    ASSERT_TRUE(areas.LoadIni(home_ + "txrarea.ini", &links));
    ASSERT_EQ(areas.Count(), 1u);
    EXPECT_EQ(areas.At(0)->Rec.BaseTyp.Type(), c.type);

    areas.SaveTxr(home_ + "txrarea.txr");
    const std::string compiled = Read("txrarea.txr");
    ASSERT_GT(compiled.size(), kLetterInAreaStore);
    // The letter is stored as the raw byte, keeping its case.
    EXPECT_EQ(compiled[kLetterInAreaStore], c.letter);

    ASSERT_TRUE(areas.LoadTxr(home_ + "txrarea.txr", &links).loaded);
    EXPECT_EQ(areas.At(0)->Rec.BaseTyp.Type(), c.type);
    areas.SaveTxr(home_ + "txrarea.txr");
    EXPECT_EQ(Read("txrarea.txr"), compiled) << "compiled store read and written back";

    areas.SaveIni(home_ + "txrarea.ini");
    // The section lists its keys in the order and form that SaveIni writes, so it must come back
    // unchanged after a pass from text to binary and back to text.
    EXPECT_EQ(AreaSections("txrarea.ini"), section) << "text store read, compiled and written back";
  }
}

TEST_F(BaseTypeLetterStores, GroupStoreKeepsTheLetter) {
  for (const StoredLetter& c : kLetters) {
    SCOPED_TRACE(std::string("AreaBaseTyp=") + c.letter);
    const std::string text = std::string("[Group1]\nTag=F\nDesc=Fido\nAreaBaseTyp=") + c.letter + "\n\n";
    Write("txrgroup.ini", text);
    std::unique_ptr<TGroupList> groups;
    // LoadGroupStore reads txrgroup.ini from home_; Find looks a group up by its Tag letter.
    ASSERT_TRUE(LoadGroupStore(groups, home_));
    ASSERT_NE(groups->Find('F'), nullptr);
    EXPECT_EQ(groups->Find('F')->AreaBaseTyp.Type(), c.type);
    SaveGroupStore(groups.get(), home_);
    EXPECT_EQ(Read("txrgroup.ini"), text);
  }
}

TEST_F(BaseTypeLetterStores, NetmailFolderKeyKeepsTheLetter) {
  for (const StoredLetter& c : kLetters) {
    SCOPED_TRACE(std::string("[NETMAILFOLDER] BaseTyp=") + c.letter);
    Write("tavrix.ini", std::string("[TXRAKA]\nMainAka=2:240/1\n[NETMAILFOLDER]\nBaseTyp=") + c.letter +
                            "\nPath=/mail/netmail/\n");
    // The settings of tavrix.ini as read from home_ into a new TMainConfig.
    const auto readSettings = [this] {
      TMainConfig settings;
      TIniFile ini(home_ + "tavrix.ini");
      EXPECT_EQ(ini.Status(), TIniStatus::Ok);
      EXPECT_TRUE(settings.Read(ini, home_));
      return settings;
    };
    const TMainConfig settings = readSettings();
    EXPECT_EQ(settings.NetmailBaseTyp.Type(), c.type);
    settings.Write(home_ + "tavrix.ini");
    const std::string written = Read("tavrix.ini");
    // The letter must survive in its own case under [NETMAILFOLDER].
    EXPECT_NE(written.find(std::string("[NETMAILFOLDER]\nBaseTyp=") + c.letter + "\n"), std::string::npos)
        << written;
    // A second read and write must give the same file, so nothing drifts from one pass to the
    // next.
    readSettings().Write(home_ + "tavrix.ini");
    EXPECT_EQ(Read("tavrix.ini"), written) << "main configuration read and written back";
  }
}

}  // namespace
