// Every store that holds a base-type letter writes back the very byte it
// read, in either case and when no program knows the letter, while the type
// read from it is the same for both cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/config/area_collection.h"
#include "shared/config/link_collection.h"
#include "shared/config/program_base.h"
#include "shared/config/program_base_test_home.h"
#include "support/znlib/zndate.h"

namespace {

struct StoredLetter {
  char letter;
  MsgBaseType type;
};

const StoredLetter kLetters[] = {
    {'J', MsgBaseType::Jam},     {'j', MsgBaseType::Jam},         {'S', MsgBaseType::Squish},
    {'s', MsgBaseType::Squish},  {'h', MsgBaseType::Hudson},      {'n', MsgBaseType::FidoMsg},
    {'e', MsgBaseType::Ezycom},  {'P', MsgBaseType::Passthrough}, {'p', MsgBaseType::Passthrough},
    {'Q', MsgBaseType::Unknown}, {'q', MsgBaseType::Unknown},
};

// Offset of the letter in the compiled area store: the store header, then
// the record's own offset.
constexpr size_t kLetterInAreaStore = 14 + 143;

class BaseTypeLetterStores : public ProgramBaseTestHome {
 protected:
  // The text of an area store after its header lines.
  std::string AreaSections(const std::string& name) {
    const std::string text = Read(name);
    const size_t at = text.find("\n\n");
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
    Write("txrarea.ini", "; header\n\n" + section);
    TProgramBase base(InstallerMode);
    TLinkCollection links;
    ASSERT_TRUE(base.LoadAreaIni(&links));
    ASSERT_EQ(base.AreaList->Count(), 1u);
    EXPECT_EQ(base.AreaList->At(0)->Rec.BaseTyp.Type(), c.type);

    base.SaveAreaTxr();
    const std::string compiled = Read("txrarea.txr");
    ASSERT_GT(compiled.size(), kLetterInAreaStore);
    EXPECT_EQ(compiled[kLetterInAreaStore], c.letter);

    ASSERT_TRUE(base.LoadAreaTxr(&links));
    EXPECT_EQ(base.AreaList->At(0)->Rec.BaseTyp.Type(), c.type);
    base.SaveAreaTxr();
    EXPECT_EQ(Read("txrarea.txr"), compiled) << "compiled store read and written back";

    base.AreaList->SaveIni(home_ + "txrarea.ini");
    EXPECT_EQ(AreaSections("txrarea.ini"), section) << "text store read, compiled and written back";
  }
}

TEST_F(BaseTypeLetterStores, GroupStoreKeepsTheLetter) {
  for (const StoredLetter& c : kLetters) {
    SCOPED_TRACE(std::string("AreaBaseTyp=") + c.letter);
    const std::string text = std::string("[Group1]\nTag=F\nDesc=Fido\nAreaBaseTyp=") + c.letter + "\n\n";
    Write("txrgroup.ini", text);
    TProgramBase base(InstallerMode);
    base.GroupList.reset();
    base.ReadGroupIni();
    ASSERT_NE(base.GroupList->Find('F'), nullptr);
    EXPECT_EQ(base.GroupList->Find('F')->AreaBaseTyp.Type(), c.type);
    base.WriteGroupIni();
    EXPECT_EQ(Read("txrgroup.ini"), text);
  }
}

TEST_F(BaseTypeLetterStores, NetmailFolderKeyKeepsTheLetter) {
  for (const StoredLetter& c : kLetters) {
    SCOPED_TRACE(std::string("[NETMAILFOLDER] BaseTyp=") + c.letter);
    Write("tavrix.ini", std::string("[TXRAKA]\nMainAka=2:240/1\n[NETMAILFOLDER]\nBaseTyp=") + c.letter +
                            "\nPath=/mail/netmail/\n");
    std::string written;
    {
      TProgramBase base(InstallerMode);
      EXPECT_EQ(base.NetmailBaseTyp.Type(), c.type);
      base.WriteIni();
      written = Read("tavrix.ini");
    }
    EXPECT_NE(written.find(std::string("[NETMAILFOLDER]\nBaseTyp=") + c.letter + "\n"), std::string::npos)
        << written;
    TProgramBase again(InstallerMode);
    again.WriteIni();
    EXPECT_EQ(Read("tavrix.ini"), written) << "main configuration read and written back";
  }
}

}  // namespace
