/*
 * Drives the flag dialogs with scripted keys in a test home, then checks what tavrix.ini or the
 * bound flags word holds afterwards.
 */
#include "programs/configurator/flag_dialogs.h"

#include <gtest/gtest.h>

#include "programs/configurator/config_app_test_home.h"
#include "programs/configurator/config_commands.h"
#include "shared/config/processor_flags.h"
#include "ui/keys.h"

namespace {

using namespace ui;
using FlagDialogs = ConfigAppTestHome;

TEST_F(FlagDialogs, SaveTakesTheMarksAndCancelLeavesTavrixIniAsItWas) {
  // Keys arrive with focus on the dialog's first cluster. Tab then Down reaches the tosser's bit
  // 17, two Downs reach the third area-manager box, and three Downs reach the fourth export box.
  const struct {
    uint16_t command;
    std::string title;
    std::vector<uint16_t> keys;  // after the dialog opened
    std::string iniKey;          // written for the mark set
  } cases[] = {
      {CfgCmd::TosserFlags, "Tosser-Einstellungen", {kbSpace}, "Kill0ByteNM=1"},
      {CfgCmd::TosserFlags, "Tosser-Einstellungen", {kbTab, kbDown, kbSpace}, "AutoExportAreasBBS=1"},
      {CfgCmd::AreaMgrSetup, "AreaMgr Setup", {kbDown, kbDown, kbSpace}, "SendStartMsg=1"},
      {CfgCmd::AutoExportSetup, "Tosser Mailer/Mailbox-Setup", {kbDown, kbDown, kbDown, kbSpace},
       "AutoExportSquishCfg=1"},
  };
  for (const auto& c : cases) {
    for (bool save : {false, true}) {
      // Every pass starts from the same fresh tavrix.ini, so a Cancel pass can compare byte for
      // byte against what was there before the dialog opened.
      Write("tavrix.ini", MainIni(""));
      const std::string before = Read("tavrix.ini");
      {
        App t;
        t.events.Add(TEvent::Command(c.command));
        for (uint16_t key : c.keys) t.events.Key(key);
        // Alt-S saves and Esc cancels; Alt-X then ends Run.
        t.events.Key(save ? AltKey('S') : uint16_t{kbEsc}).Key(kbAltX);
        t.app.Run();
        EXPECT_TRUE(t.Shown(c.title)) << t.AllFrames();
      }
      if (save)
        EXPECT_NE(Read("tavrix.ini").find(c.iniKey), std::string::npos) << c.title << "\n" << Read("tavrix.ini");
      else
        EXPECT_EQ(Read("tavrix.ini"), before) << c.title;
    }
  }
}

TEST_F(FlagDialogs, TheTwoClustersShareTheFlagsWord) {
  uint32_t flags = 0x0030'0001;
  {
    App t;
    auto dialog = MakeTosserFlagsDialog(flags);
    // Space clears bit 0 in the left cluster, Tab moves to the right cluster, and Space sets its
    // first box, bit 16.
    t.events.Key(kbSpace).Key(kbTab).Key(kbSpace).Key(AltKey('S'));
    EXPECT_EQ(t.app.ExecuteDialog(std::move(dialog)), cmOK);
  }
  // Bit 0 cleared on the left, bit 16 set on the right, 20 and 21 kept.
  EXPECT_EQ(flags, 0x0031'0000u);
}

}  // namespace
