// The settings dialogs of the Setup menu on the in-memory screen: what
// "~S~peichern" writes and what "~A~bbrechen" leaves alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "programs/configurator/aka_dialog.h"
#include "programs/configurator/config_app_test_home.h"
#include "programs/configurator/config_commands.h"
#include "programs/configurator/limits_dialog.h"
#include "programs/configurator/mailer_mailbox_dialog.h"
#include "programs/configurator/packer_dialog.h"
#include "programs/configurator/path_dialogs.h"
#include "support/znlib/znstring.h"
#include "ui/keys.h"

namespace {

using namespace ui;
using SettingsDialogs = ConfigAppTestHome;

// Runs one command with the keys and then ends the program.
void RunCommand(App& t, uint16_t command, const std::vector<uint16_t>& keys,
                const std::string& typed = "") {
  // The command, keys and text are only queued here and take effect when the test calls app.Run;
  // the tests follow them with Alt-X to end the run.
  t.events.Add(TEvent::Command(command));
  for (uint16_t key : keys) t.events.Key(key);
  // The text comes after the keys, so it lands in the field the keys moved to.
  t.events.Type(typed);
}

TEST_F(SettingsDialogs, LimitsKeepTheLow16BitsOfAWordOnSaveAndNothingOnCancel) {
  // Each pass writes tavrix.ini again, so the save pass does not see what the cancel pass did.
  for (bool save : {false, true}) {
    Write("tavrix.ini", MainIni("[TXRLIMITS]\nMaxTime=30\n"));
    const std::string before = Read("tavrix.ini");
    {
      App t;
      // Four fields down to "max. Toss Zeit"; typing replaces the selected text.
      RunCommand(t, CfgCmd::Limits, {kbTab, kbTab, kbTab}, "70000");
      // Alt-S saves and Esc cancels. The typed 70000 does not fit 16 bits: 70000 - 65536 = 4464,
      // the value expected after saving.
      t.events.Key(save ? AltKey('S') : uint16_t{kbEsc}).Key(kbAltX);
      t.app.Run();
      EXPECT_TRUE(t.Shown("Tosser Limit-Setup")) << t.AllFrames();
      EXPECT_TRUE(t.Shown("max. Toss Zeit     (Minuten)"));
      // After Esc the editor still holds the 30 read from the file.
      EXPECT_EQ(t.app.Editor().MaxTime, save ? 4464 : 30);
    }
    // Cancel must leave tavrix.ini byte for byte as it was.
    if (save)
      EXPECT_NE(Read("tavrix.ini").find("MaxTime=4464"), std::string::npos) << Read("tavrix.ini");
    else
      EXPECT_EQ(Read("tavrix.ini"), before);
  }
}

TEST_F(SettingsDialogs, TheLimitsShowEveryValueWhenTheDialogOpens) {
  Write("tavrix.ini", MainIni("[TXRLIMITS]\nMaxTime=4321\nMaxPktSize=765432\nHoldDays=31415\n"));
  App t;
  // Esc closes the dialog at once, so the values checked are the ones drawn when it opened.
  RunCommand(t, CfgCmd::Limits, {kbEsc, kbAltX});
  t.app.Run();
  // The first recorded frame showing the dialog title is the one drawn on opening.
  const auto opened = std::find_if(t.events.frames.begin(), t.events.frames.end(), [](const std::string& f) {
    return f.find("Tosser Limit-Setup") != std::string::npos;
  });
  ASSERT_NE(opened, t.events.frames.end()) << t.AllFrames();
  for (const char* value : {"4321", "765432", "31415"})
    EXPECT_NE(opened->find(value), std::string::npos) << value << "\n" << *opened;
}

TEST_F(SettingsDialogs, TheOpenFileTestUsesTheNullDeviceAndLowersATooHighLimit) {
  // Counting this process's open descriptors before and after checks that the test closes every
  // file it opens.
  const int before = static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
  // The test expects 40 back unchanged and 60000 lowered.
  EXPECT_EQ(TestOpenFiles(40, 5), 40);
  EXPECT_LT(TestOpenFiles(60000, 0), 60000);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}), before);
  // Nothing may appear in the netmail folder while the test runs.
  EXPECT_TRUE(std::filesystem::is_empty(root_.string() + "/netmail"));

  App t;
  TLimitsForm form = LoadLimitsForm(t.app.Editor());
  form.maxFilesOpen = 60000;
  // Applying the form runs the same test, so the stored limit ends above 10 and below 60000.
  ApplyLimitsForm(t.app.Editor(), form);
  EXPECT_LT(t.app.Editor().MaxFilesOpen, 60000);
  EXPECT_GT(t.app.Editor().MaxFilesOpen, 10);
  form.maxFilesOpen = 10;  // no test at 10 or less
  ApplyLimitsForm(t.app.Editor(), form);
  EXPECT_EQ(t.app.Editor().MaxFilesOpen, 10);
}

TEST_F(SettingsDialogs, TMailBinkleymodeIsStoredAndShownAgain) {
  {
    App t;
    // The last mailer entry; Down on radio buttons takes the entry.
    RunCommand(t, CfgCmd::MailerMailbox, {kbDown, kbDown, kbDown, kbDown, kbDown, kbDown, AltKey('S')});
    t.events.Key(kbAltX);
    t.app.Run();
    EXPECT_EQ(t.app.Editor().MailerType, 0x205);
  }
  // A new App reads tavrix.ini again, so the value must have reached the file, not only memory.
  App t;
  EXPECT_EQ(t.app.Editor().MailerType, 0x205) << Read("tavrix.ini");
  // The same setting is checked as stored, 0x205, and as form entry 6.
  EXPECT_EQ(LoadMailerMailboxForm(t.app.Editor()).mailer, 6);
  RunCommand(t, CfgCmd::MailerMailbox, {kbEsc, kbAltX});
  t.app.Run();
  EXPECT_TRUE(t.Shown("(\x07) TMail Binkleymode")) << t.AllFrames();
}

TEST_F(SettingsDialogs, EveryMailboxCanBeChosenAndAnEzycomAsksForItsMessageBase) {
  App t;
  TCfgEditor& config = t.app.Editor();
  // Each mailbox kind from 0 to 11 must come back through the form, and the path gains a trailing
  // slash.
  for (int mailbox = 0; mailbox <= 11; ++mailbox) {
    TMailerMailboxForm form = LoadMailerMailboxForm(config);
    form.mailbox = mailbox;
    form.mailboxPath = "/bbs";
    ApplyMailerMailboxForm(config, form);
    EXPECT_EQ(config.MailboxType, mailbox);
    EXPECT_EQ(LoadMailerMailboxForm(config).mailbox, mailbox);
    EXPECT_EQ(config.MailBoxPath, "/bbs/");
  }
  // Mailbox 4 with no message base set makes saving ask for one. Enter answers, and the expected
  // base is built from the /bbs/ path set in the loop.
  config.MailboxType = 4;
  config.EzyMsgBase = "";
  RunCommand(t, CfgCmd::MailerMailbox, {AltKey('S'), kbEnter, kbAltX});
  t.app.Run();
  EXPECT_TRUE(t.Shown("Ezycom-Msgbase")) << t.AllFrames();
  EXPECT_EQ(config.EzyMsgBase, "/bbs/MSGBASE/");
}

TEST_F(SettingsDialogs, AkaLinesWithoutZoneAreDroppedAndNoValidAddressIsRefused) {
  // Lines are split at \r and trimmed; 240/5 has no zone and is dropped, which leaves only
  // 2:240/100.
  EXPECT_EQ(ParseAkaText("240/5\r 2:240/100 \r\r"), (std::vector<TNodeAddr>{{2, 240, 100, 0}}));
  // Empty lines alone give no address at all.
  EXPECT_TRUE(ParseAkaText("\r\r").empty());
  {
    App t;
    // Below the address an empty line takes the one without zone.
    RunCommand(t, CfgCmd::AkaSetup, {kbDown, kbEnter}, "240/5");
    t.events.Key(AltKey('S')).Key(kbAltX);
    t.app.Run();
    EXPECT_TRUE(t.Shown("Aka-Setup"));
    // The zoneless entry was dropped on save, so the list holds only the one address.
    EXPECT_EQ(t.app.Editor().AkaList, (std::vector<TNodeAddr>{{2, 240, 100, 0}}));
  }
  App t;
  // Refused: the dialog comes back until it is cancelled.
  RunCommand(t, CfgCmd::AkaSetup, {});
  // The Deletes remove characters ahead of the cursor before the nonsense is typed.
  for (int i = 0; i < 12; ++i) t.events.Key(kbDel);
  t.events.Type("nur Unsinn");
  // After the refusal box, Enter closes it and Esc cancels the dialog that came back.
  t.events.Key(AltKey('S')).Key(kbEnter).Key(kbEsc).Key(kbAltX);
  t.app.Run();
  EXPECT_TRUE(t.Shown("keine g\x81ltige Nodenummer")) << t.AllFrames();
  // Cancelling keeps the list saved by the first run.
  EXPECT_EQ(t.app.Editor().AkaList, (std::vector<TNodeAddr>{{2, 240, 100, 0}}));
}

TEST_F(SettingsDialogs, PackerCommandsWhoseProgramIsMissingAreNamed) {
  TPackerForm form;
  form.packerPath = root_.string();
  // sh is found on /bin:/usr/bin, and myunarj is an absolute path to a file that exists, so only
  // nosuchzipper is named.
  form.row[0].Extract = "sh -c x";
  form.row[0].Add = "nosuchzipper -a %A %F";
  form.row[1].Extract = root_.string() + "/myunarj e %A";
  Write("myunarj", "");
  EXPECT_EQ(MissingPackers(form, "/bin:/usr/bin"), std::vector<std::string>{"nosuchzipper"});
}

TEST_F(SettingsDialogs, PackerSaveWritesTheLinuxColumnAndCancelNothing) {
  Write("txrzip.ini", "; leer\n");
  // One txrzip.ini serves both passes, so the cancel pass must leave it as it was before the save
  // pass changes it.
  for (bool save : {false, true}) {
    App t;
    // One Tab reaches the extract field of the first row, whose section is ZIP.
    RunCommand(t, CfgCmd::PackerSetup, {kbTab}, "sh -c unzip");
    t.events.Key(save ? AltKey('S') : uint16_t{kbEsc}).Key(kbAltX);
    t.app.Run();
    EXPECT_TRUE(t.Shown("Linux Packer Setup")) << t.AllFrames();
    if (save)
      EXPECT_NE(Read("txrzip.ini").find("[ZIP]\nExtract=sh -c unzip\n"), std::string::npos) << Read("txrzip.ini");
    else
      EXPECT_EQ(Read("txrzip.ini"), "; leer\n");
  }
}

TEST_F(SettingsDialogs, TheLinuxColumnShowsTheCommandsInUseAndSavesThemWhereTheyAreEdited) {
  // ZIP only plain, ARJ with an own extract command and ARC with both, as
  // files written before hold them; programs every system has, so that none
  // is reported missing.
  Write("txrzip.ini",
        "[ZIP]\nExtract=sh -o %a -d %p\nAdd=cat -j %a %f\nListSign=NOLIST\n"
        "[ARJ]\nExtract=true e %a\nAdd=true a %a %f\nListSign=!\n[OS2_ARJ]\nExtract=env x %a\n"
        "[ARC]\nExtract=true e %a\nAdd=true a %a %f\n[OS2_ARC]\nExtract=echo %a\nAdd=printf %a %f\nListSign=#\n");
  App t;
  // Where an OS2_ section holds a command, the form shows it instead of the plain section's, while
  // values missing there come from the plain section.
  const TPackerForm form = LoadPackerForm(t.app.Editor(), GenericPackers);
  struct Row {
    const char* extract;
    const char* add;
    const char* listSign;
  } expected[] = {{"sh -o %a -d %p", "cat -j %a %f", "NOLIST"},
                  {"env x %a", "true a %a %f", "!"},
                  {"echo %a", "printf %a %f", "#"}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(form.row[i].Extract, expected[i].extract) << i;
    EXPECT_EQ(form.row[i].Add, expected[i].add) << i;
    EXPECT_EQ(form.row[i].ListSign, expected[i].listSign) << i;
  }
  // Saved unchanged, each command stands in the one section of its packer.
  RunCommand(t, CfgCmd::PackerSetup, {AltKey('S'), kbAltX});
  t.app.Run();
  EXPECT_TRUE(t.Shown("Linux Packer Setup")) << t.AllFrames();
  EXPECT_TRUE(t.Shown("sh -o %a -d %p")) << t.AllFrames();
  EXPECT_FALSE(t.Shown("nicht gefunden")) << t.AllFrames();
  std::string text = Read("txrzip.ini");
  // Saving puts the commands back into the plain sections, and no OS2_ section remains.
  EXPECT_EQ(text.find("OS2_"), std::string::npos) << text;
  EXPECT_NE(text.find("[ARJ]\nExtract=env x %a\n"), std::string::npos) << text;
  // An edit of that section by hand is what the next run takes.
  text.replace(text.find("env x %a"), 8, "cat x %a");
  Write("txrzip.ini", text);
  // A fresh App reads the hand-edited file; the command is split into words with %a replaced by
  // the archive name.
  App next;
  EXPECT_EQ(next.app.Editor().BuildPackerCommand(2, "a.arj", "", false, false),
            (std::vector<std::string>{"cat", "x", "a.arj"}));
}

TEST_F(SettingsDialogs, AMissingNetmailFolderIsCreatedWhenTheUserSaysSo) {
  App t;
  TDirectoryForm form = LoadDirectoryForm(t.app.Editor());
  EXPECT_EQ(form.netmailType.Letter(), 'N');
  RunCommand(t, CfgCmd::DirectorySetup, {kbTab}, home_ + "neu/netmail/");
  // The two Enters answer the boxes that follow saving, the first of which leads to the folder
  // being created.
  t.events.Key(AltKey('S')).Key(kbEnter).Key(kbEnter).Key(kbAltX);
  t.app.Run();
  EXPECT_TRUE(t.Shown("Netmail Folder nicht vorhanden")) << t.AllFrames();
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "neu" / "netmail"));
  EXPECT_NE(Read("tavrix.ini").find(home_ + "neu/netmail/"), std::string::npos) << Read("tavrix.ini");
}

// Every folder set there that is missing is named, the optional ones too,
// and saving waits for the sysop's word.
TEST_F(SettingsDialogs, InOutboundNamesEveryMissingFolderBeforeItSaves) {
  // Rows 3 to 5 are reached with as many Tabs as the row number, and the first three slots of key
  // are never used.
  for (size_t row : {3u, 4u, 5u}) {
    App t;
    const std::string missing = home_ + "fehlt" + std::to_string(row) + "/";
    RunCommand(t, CfgCmd::InOutboundSetup, std::vector<uint16_t>(row, kbTab), missing);
    t.events.Key(AltKey('S')).Key(kbEnter).Key(kbAltX);
    t.app.Run();
    const char* key[] = {"", "", "", "OutBound", "TmpInbound", "TmpOutBound"};
    EXPECT_TRUE(t.Shown(std::string(key[row]) + " " + missing + " fehlt")) << t.AllFrames();
    EXPECT_TRUE(t.Shown("ein eingestellter Pfad wurde nicht")) << t.AllFrames();
    // The path is saved although the folder is missing.
    EXPECT_NE(Read("tavrix.ini").find(missing), std::string::npos) << Read("tavrix.ini");
  }
}

// A directory field takes the 79 characters the setting stores.
TEST_F(SettingsDialogs, PathFieldsTakeSeventyNineCharacters) {
  // The home must leave room: a 20-character home gets 58 'p's and a slash, 79 characters in all.
  ASSERT_LT(home_.size(), 60u);
  const std::string path = home_ + std::string(78 - home_.size(), 'p') + "/";
  ASSERT_EQ(path.size(), 79u);
  struct Case {
    const char* name;
    uint16_t command;
    int tabs;
    // The TProgramBase member each dialog edits, read back after saving.
    std::string TProgramBase::*field;
  };
  const Case cases[] = {
      {"OutBound", CfgCmd::InOutboundSetup, 3, &TProgramBase::OutBound},
      {"WorkPath", CfgCmd::DirectorySetup, 5, &TProgramBase::WorkPath},
      {"PackerPath", CfgCmd::PackerSetup, 0, &TProgramBase::PackerPath},
      {"SemaphorePath", CfgCmd::MailerMailbox, 4, &TProgramBase::SemaphorePath},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App t;
    RunCommand(t, c.command, std::vector<uint16_t>(static_cast<size_t>(c.tabs), kbTab), path);
    // Saved; a box that says the folder is missing is answered with OK.
    t.events.Key(AltKey('S')).Key(kbEnter).Key(kbAltX);
    t.app.Run();
    // A path cut shorter than 79 characters would fail this comparison.
    EXPECT_EQ(t.app.Editor().*c.field, path) << t.AllFrames();
  }
}

TEST_F(SettingsDialogs, InOutboundTakesTheSixDirectories) {
  App t;
  std::vector<std::string> form = {"/in/", "/unsec/", "/local/", "/out/", "/tmpin/", "/tmpout/"};
  // The form is the six paths in order, the fourth being OutBound, and loading must give back the
  // same six.
  ApplyInOutboundForm(t.app.Editor(), form);
  EXPECT_EQ(t.app.Editor().OutBound, "/out/");
  EXPECT_EQ(LoadInOutboundForm(t.app.Editor()), form);
}

}  // namespace
