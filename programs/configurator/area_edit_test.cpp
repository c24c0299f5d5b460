/*
 * Drives TAreaEditCheck and EraseAreaFiles in a temporary home. That home holds two links, 2:240/1
 * and 2:240/2, and one area, OLD.AREA, a JAM area with number 7. Each test loads the stores
 * through StoredLists, builds an area or copies a stored one, and queues the user's answers on a
 * TScriptedPrompt with Then, in the order the code asks its questions. WasAsked, asked and
 * unexpected then show what was shown. Check runs before Apply. The conversion tests fill the old
 * base with WriteMessages and read the new base back through the message-base factory.
 */
#include "programs/configurator/area_edit.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "programs/configurator/cfg_test_home.h"
#include "programs/configurator/scripted_prompt_for_tests.h"
#include "programs/configurator/stored_lists_for_tests.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"

namespace {

using ui::cmNo;
using ui::cmOK;
using ui::cmYes;

class AreaEditTest : public CfgTestHome {
 protected:
  void SetUp() override {
    CfgTestHome::SetUp();
    std::filesystem::create_directories(root_ / "hmb");
    settings_.HMBPath = home_ + "hmb/";
    Write("txrlink.ini", "[2:240/1]\nsysop=Eins\n\n[2:240/2]\nsysop=Zwei\n");
    // OLD.AREA holds number 7, which makes the number-7 row of the table fail and which the
    // own-number test keeps on its copy.
    Write("txrarea.ini", "[OLD.AREA]\nBasetyp=J\nTyp=E\nNr=7\nPath=" + home_ + "old\n");
  }
  BoardDirs Boards() const { return {settings_.HMBPath, settings_.EzyMsgBase}; }
  TMainConfig settings_;
};

// Each row runs a fresh copy tagged NEW through Check with no original, then compares the result,
// the text shown and the path the copy holds afterwards.
TEST_F(AreaEditTest, ChecksOfTheCopyAgainstTheirTexts) {
  struct Case {
    char type;
    std::string path;
    uint16_t nr;
    bool ok;
    std::string text;       // the error or notice shown; '' for none
    std::string storedPath;  // the path the copy holds afterwards
  } cases[] = {
      {'J', "/fido/msg/foo.bar", 0, false, "Im Dateinamen ist kein \".\" zulässig", "/fido/msg/foo.bar"},
      {'J', "/fido/msg.d/foo/", 0, true, "", "/fido/msg.d/foo"},
      {'S', "ab", 0, false, "", "ab"},
      {'N', "/fido/net", 0, true, "", "/fido/net/"},
      {'N', "ab", 0, false, "", "ab"},
      {'J', "", 0, false, "kein Pfad zur Messagbase angegeben", ""},
      {'P', "", 0, true, "", ""},
      {'H', "", 201, false, "in Hudson-MsgBase muss Areanummer zwischen 1 - 200 liegen", ""},
      {'H', "", 0, false, "in Hudson-MsgBase muss Areanummer zwischen 1 - 200 liegen", ""},
      {'H', "", 200, true, "", ""},
      {'J', "/fido/x", 7, false, "Areanummer ist bereits vergeben\rfür OLD.AREA", "/fido/x"},
      {'X', "/fido/x", 0, false, "Messagebase-Typen H=Hudson", "/fido/x"},
  };
  StoredLists lists(home_);
  for (const Case& c : cases) {
    TScriptedPrompt prompt;
    // Only the offer to create a missing base can come after every check passed, so one No is
    // queued; the passing rows still expect true after it.
    prompt.Then(cmNo);  // a missing base is not created
    TArea copy;
    copy.Rec.Tag = "NEW";
    copy.Rec.BaseTyp = StoredBaseType::FromLetter(c.type);
    copy.Rec.Path = c.path;
    copy.Rec.Nr = c.nr;
    TAreaEditCheck check(settings_, &lists.Areas, &lists.Links, prompt);
    // With no original, every stored area counts in the number check, so number 7 collides with
    // OLD.AREA.
    EXPECT_EQ(check.Check(copy, nullptr), c.ok) << c.type << " " << c.path << " " << c.nr;
    // The S and N rows with path "ab" fail without showing any of these four texts, so an empty
    // text only rules them out.
    if (c.text.empty())
      EXPECT_FALSE(prompt.WasAsked("Messagebase-Typen") || prompt.WasAsked("Pfad") ||
                   prompt.WasAsked("Hudson") || prompt.WasAsked("vergeben"))
          << c.path;
    else
      EXPECT_TRUE(prompt.WasAsked(c.text)) << c.path;
    // The checks normalise the path: the JAM path "/fido/msg.d/foo/" loses its '/', and the *.MSG
    // path "/fido/net" gains one; failing rows keep theirs.
    EXPECT_EQ(copy.Rec.Path, c.storedPath);
  }
}

TEST_F(AreaEditTest, TheEditedAreaKeepsItsOwnNumberAndNoticesCorrectTheCopy) {
  StoredLists lists(home_);
  TArea* area = lists.FindArea("OLD.AREA");
  ASSERT_TRUE(area);
  // The copy keeps number 7 and still passes, because the original is left out of the number
  // check; Passthrough has no base to offer.
  auto copy = CopyArea(*area);
  copy->Rec.BaseTyp = MsgBaseType::Passthrough;
  // ReadLevel 9 above WriteLevel 5 is lowered to 5, and MinMsgs 20 above MaxMsgs 10 is set to 0;
  // both are notices, not errors.
  copy->Rec.WriteLevel = 5;
  copy->Rec.ReadLevel = 9;
  copy->Rec.MaxMsgs = 10;
  copy->Rec.MinMsgs = 20;
  // 2:240/9 is no link connected to the copy, which gives the third notice.
  copy->Rec.Uplink = {2, 240, 9, 0};
  TScriptedPrompt prompt;
  // One OK for each of the three notices; unexpected staying 0 shows no fourth question came.
  prompt.Then(cmOK).Then(cmOK).Then(cmOK);
  TAreaEditCheck check(settings_, &lists.Areas, &lists.Links, prompt);
  EXPECT_TRUE(check.Check(*copy, area));
  EXPECT_EQ(copy->Rec.ReadLevel, 5);
  EXPECT_EQ(copy->Rec.MinMsgs, 0);
  EXPECT_TRUE(prompt.WasAsked("Lese-Level ist höher als Schreib-Level"));
  EXPECT_TRUE(prompt.WasAsked("min. Msg Anzahl ist größer als max. Msg Anzahl"));
  EXPECT_TRUE(prompt.WasAsked("Uplink nicht in List angeschlossener Links enthalten"));
  EXPECT_EQ(prompt.unexpected, 0);
  // The area itself is untouched until Apply.
  EXPECT_EQ(area->Rec.BaseTyp.Letter(), 'J');
  EXPECT_EQ(area->Rec.ReadLevel, 0);
}

TEST_F(AreaEditTest, AMissingBaseIsCreatedOnYes) {
  StoredLists lists(home_);
  TArea copy;
  copy.Rec.Tag = "NEW";
  copy.Rec.BaseTyp = MsgBaseType::Jam;
  copy.Rec.Path = home_ + "jam/new";
  TScriptedPrompt prompt;
  prompt.Then(cmYes);
  TAreaEditCheck check(settings_, &lists.Areas, &lists.Links, prompt);
  EXPECT_TRUE(check.Check(copy, nullptr));
  EXPECT_TRUE(prompt.WasAsked("Area-Dateien nicht gefunden\rjetzt erstellen ?"));
  // On Yes, Check creates the JAM base at the copy's path, as the .jhr file beside jam/new shows.
  EXPECT_TRUE(std::filesystem::exists(root_ / "jam/new.jhr"));
}

// Message i gets subject "Nummer i" and ReplyTo i-1, so the first message replies to 0.
void WriteMessages(char type, const std::string& path, int count) {
  auto base = OpenOrCreateMsgBase(StoredBaseType::FromLetter(type), path, 0);
  ASSERT_TRUE(base);
  for (int i = 1; i <= count; ++i) {
    TMemMsg msg;
    msg.SetFrom("Absender");
    msg.SetTo("Alle");
    msg.SetSubject("Nummer " + std::to_string(i));
    msg.SetReplyTo(i - 1);
    msg.AppendLine("Text " + std::to_string(i));
    ASSERT_EQ(base->WriteMsg(&msg), 0);
  }
  CloseMsgBase(base);
}

TEST_F(AreaEditTest, ChangingSquishToJamMovesTheMessagesAndErasesTheSquishFiles) {
  const std::string squish = home_ + "sq/foo";
  const std::string jam = home_ + "jam/foo";
  WriteMessages('S', squish, 3);
  Write("txrarea.ini", "[FOO]\nBasetyp=S\nTyp=E\nPath=" + squish + "\nLink=2:240/1\n");
  StoredLists lists(home_);
  TArea* area = lists.FindArea("FOO");
  ASSERT_TRUE(area);
  ASSERT_EQ(area->Links.size(), 1u);
  auto copy = CopyArea(*area);
  copy->Rec.BaseTyp = MsgBaseType::Jam;
  copy->Rec.Path = jam;
  TScriptedPrompt prompt;
  // Check asks about creating the missing JAM base; Apply then asks about converting and, after a
  // full conversion, about erasing the Squish files.
  prompt.Then(cmYes).Then(cmYes).Then(cmYes);  // create, convert, erase
  TAreaEditCheck check(settings_, &lists.Areas, &lists.Links, prompt);
  ASSERT_TRUE(check.Check(*copy, area));
  check.Apply(*area, *copy);
  EXPECT_EQ(prompt.unexpected, 0);
  EXPECT_EQ(area->Rec.BaseTyp.Letter(), 'J');
  // The single link survives because Apply carries the copy's links into the area.
  EXPECT_EQ(area->Links.size(), 1u);
  EXPECT_TRUE(area->Modified);
  for (const char* ext : {".sqd", ".sqi", ".sql"})
    EXPECT_FALSE(std::filesystem::exists(squish + ext)) << ext;
  auto base = OpenMsgBase(MsgBaseType::Jam, jam, 0);
  ASSERT_TRUE(base);
  EXPECT_EQ(base->MsgCount(), 3);
  TMemMsg msg;
  base->SeekMsg(2);
  ASSERT_EQ(base->ReadMsg(&msg), 0);
  EXPECT_EQ(msg.GetSubject(), "Nummer 2");
  // Message 2 was written with ReplyTo 1 and is expected back with 0 after the conversion.
  EXPECT_EQ(msg.Header.ReplyTo, 0);
  CloseMsgBase(base);
}

TEST_F(AreaEditTest, WithoutConversionTheOldBaseIsNotOfferedForErasing) {
  const std::string squish = home_ + "sq/foo";
  WriteMessages('S', squish, 1);
  Write("txrarea.ini", "[FOO]\nBasetyp=S\nTyp=E\nPath=" + squish + "\n");
  StoredLists lists(home_);
  TArea* area = lists.FindArea("FOO");
  auto copy = CopyArea(*area);
  copy->Rec.BaseTyp = MsgBaseType::Passthrough;
  copy->Rec.Path.clear();
  TScriptedPrompt none;
  // Passthrough stores nothing, so Apply asks nothing here; the area is now Passthrough, which is
  // why the next lines set it back to Squish.
  TAreaEditCheck(settings_, &lists.Areas, &lists.Links, none).Apply(*area, *copy);
  EXPECT_TRUE(none.asked.empty());  // passthrough: nothing to convert
  copy->Rec.BaseTyp = MsgBaseType::Jam;
  copy->Rec.Path = home_ + "jam/foo";
  area->Rec.BaseTyp = MsgBaseType::Squish;
  area->Rec.Path = squish;
  TScriptedPrompt prompt;
  // Refusing the conversion gives a single question and no offer to erase, so the Squish files
  // stay.
  prompt.Then(cmNo);
  TAreaEditCheck(settings_, &lists.Areas, &lists.Links, prompt).Apply(*area, *copy);
  EXPECT_EQ(prompt.asked.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(squish + ".sqd"));
}

TEST_F(AreaEditTest, ErasingAFolderAreaLeavesEverythingButItsMessages) {
  std::filesystem::create_directories(root_ / "msgs/sub");
  for (const char* name : {"1.msg", "2.msg", "lastread", "notes.txt", "sub/3.msg"}) Write(std::string("msgs/") + name, "x");
  TArea area;
  area.Rec.BaseTyp = MsgBaseType::FidoMsg;
  area.Rec.Path = home_ + "msgs/";
  // Only numbered messages and lastread go; notes.txt and the subfolder's 3.msg stay.
  EXPECT_TRUE(EraseAreaFiles(area, Boards()));
  EXPECT_FALSE(std::filesystem::exists(root_ / "msgs/1.msg"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "msgs/lastread"));
  EXPECT_TRUE(std::filesystem::exists(root_ / "msgs/notes.txt"));
  EXPECT_TRUE(std::filesystem::exists(root_ / "msgs/sub/3.msg"));
  area.Rec.BaseTyp = MsgBaseType::Passthrough;
  // A passthrough area has no base, so nothing is erased and the result is false.
  EXPECT_FALSE(EraseAreaFiles(area, Boards()));
}

}  // namespace

// A letter stored in lower case names the same base: saving the area again
// (its letter upper-cased by the checks) asks for no conversion, which would
// copy the base's messages into itself.
TEST_F(AreaEditTest, ALowerCaseLetterUpperCasedIsNoChangeOfTheBase) {
  const std::string jam = home_ + "jam/foo";
  WriteMessages('J', jam, 2);
  Write("txrarea.ini", "[FOO]\nBasetyp=j\nTyp=E\nPath=" + jam + "\n");
  StoredLists lists(home_);
  TArea* area = lists.FindArea("FOO");
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(area->Rec.BaseTyp.Letter(), 'j');
  auto copy = CopyArea(*area);
  TScriptedPrompt none;
  TAreaEditCheck check(settings_, &lists.Areas, &lists.Links, none);
  EXPECT_TRUE(check.Check(*copy, area));
  // Check upper-cases the stored 'j' on the copy.
  EXPECT_EQ(copy->Rec.BaseTyp.Letter(), 'J');
  check.Apply(*area, *copy);
  // 'j' and 'J' name the same base, so Apply offers no conversion and the base keeps its 2
  // messages.
  EXPECT_TRUE(none.asked.empty());
  auto base = OpenMsgBase(MsgBaseType::Jam, jam, 0);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->MsgCount(), 2);
  CloseMsgBase(base);
}
