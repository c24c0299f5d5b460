// What the configuration program's windows show of their texts: labels
// whole, values from their beginning, list titles with what the list holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "programs/configurator/config_app_test_home.h"
#include "programs/configurator/config_commands.h"
#include "ui/app_for_tests.h"
#include "ui/group.h"
#include "ui/keys.h"
#include "ui/label.h"

namespace {

using namespace ui;

// Scripted events that, each time the program waits, note every label on
// the screen that is cut short (a label draws from its second column on).
class TLabelWatch : public TRecordingEvents {
 public:
  using TRecordingEvents::TRecordingEvents;
  bool Next(TEvent& event) override {
    if (TApplication::application) Collect(*TApplication::application);
    return TRecordingEvents::Next(event);
  }
  std::set<std::string> cut;

 private:
  void Collect(const TGroup& group) {
    for (const auto& child : group.children) {
      if (const auto* label = dynamic_cast<const TLabel*>(child.get())) {
        const std::string& text = label->Text();
        const auto shown = text.size() - static_cast<size_t>(std::count(text.begin(), text.end(), '~'));
        if (static_cast<int>(shown) > label->size.x - 1) cut.insert(text);
      }
      if (const auto* inner = dynamic_cast<const TGroup*>(child.get())) Collect(*inner);
    }
  }
};

struct WatchedApp {
  TMemoryScreen screen{80, 25};
  TLabelWatch events{screen};
  TConfigApp app{screen, events};
};

using DialogTexts = ConfigAppTestHome;

TEST_F(DialogTexts, EveryLabelOfTheSettingsAndEditorsIsShownWhole) {
  WatchedApp t;
  struct Step {
    uint16_t command;
    std::vector<uint16_t> keys;
  } steps[] = {
      {CfgCmd::DirectorySetup, {kbEsc}},   {CfgCmd::InOutboundSetup, {kbEsc}}, {CfgCmd::PackerSetup, {kbEsc}},
      {CfgCmd::MailerMailbox, {kbEsc}},    {CfgCmd::Limits, {kbEsc}},          {CfgCmd::TosserFlags, {kbEsc}},
      {CfgCmd::AreaMgrSetup, {kbEsc}},     {CfgCmd::AutoExportSetup, {kbEsc}}, {CfgCmd::LinkDefaults, {kbEsc}},
      {CfgCmd::LinkEdit, {kbEnter, kbEsc, kbEsc}}, {CfgCmd::AreaEdit, {kbEnter, kbEsc, kbEsc}},
  };
  for (const Step& step : steps) {
    t.events.Add(TEvent::Command(step.command));
    for (uint16_t key : step.keys) t.events.Key(key);
  }
  t.events.Key(kbAltX);
  t.app.Run();
  EXPECT_TRUE(t.events.frames.size() > 20u);
  EXPECT_EQ(t.events.cut, std::set<std::string>{});
}

// A value longer than its field shows its beginning, which tells what it is.
TEST_F(DialogTexts, ALongValueShowsItsBeginning) {
  Write("txrzip.ini", "[ZIP]\nExtract=/usr/bin/unzip -o -j -qq %a -d %p\nAdd=/usr/bin/zip -j -q %a %f\nListSign=NOLIST\n");
  TOnScreen<TConfigApp> t;
  t.events.Add(TEvent::Command(CfgCmd::PackerSetup)).Key(kbEsc).Key(kbAltX);
  t.app.Run();
  EXPECT_TRUE(t.Shown("/usr/bin/unzip -o -j -qq %a")) << t.AllFrames();
  EXPECT_TRUE(t.Shown("/usr/bin/zip -j -q %a %f")) << t.AllFrames();
  EXPECT_TRUE(t.Shown("NOL\x10")) << t.AllFrames();
}

// The count in a list's title follows what the list holds.
TEST_F(DialogTexts, AListTitleCountsTheEntriesAfterADelete) {
  TOnScreen<TConfigApp> t;
  t.events.Add(TEvent::Command(CfgCmd::LinkEdit)).Key(kbDel).Key(kbEnter).Key(kbEsc).Key(kbAltX);
  t.app.Run();
  EXPECT_TRUE(t.Shown("Link Setup (1 Eintr")) << t.AllFrames();
  EXPECT_TRUE(t.Shown("Link Setup (0 Eintr")) << t.AllFrames();
}

}  // namespace
