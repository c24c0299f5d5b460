/*
 * Checks the scan selection against tables of cases: which command-line switches build which
 * format mask, how area letters in either case map to message kinds, and, for combinations of base
 * type, area kind, links and mask, whether an area has receivers and whether a full scan selects
 * it. Each failing expectation prints the case's inputs, so a broken row can be found in the
 * table.
 */
#include "shared/engine/scan/scan_selection.h"

#include <gtest/gtest.h>

#include "shared/config/area.h"
#include "shared/config/link.h"
#include "shared/msgbase/msg_header.h"

namespace {

TEST(ScanFormatMask, SwitchesSelectBaseFormats) {
  struct Case {
    std::vector<std::string> args;
    uint16_t mask;
  } cases[] = {
      {{"SCAN"}, ScanFormat::All},
      {{"SCAN", "/ALL"}, ScanFormat::All},
      {{"SCAN", "/HMB"}, ScanFormat::Hudson},
      {{"SCAN", "-jam"}, ScanFormat::Jam},
      {{"SCAN", "/Squish"}, ScanFormat::Squish},
      {{"SCAN", "/SQUISCH"}, ScanFormat::Squish},
      {{"SCAN", "/Ezy"}, ScanFormat::Ezycom},
      {{"SCAN", "/Msg"}, ScanFormat::Msg},
      {{"SCAN", "/JAM", "/Squish"}, ScanFormat::Jam | ScanFormat::Squish},
      {{"SCAN", "/Msg", "/HMB", "/Ezy"}, ScanFormat::Msg | ScanFormat::Hudson | ScanFormat::Ezycom},
      // A path is no switch.
      {{"SCAN", "/jam/echo"}, ScanFormat::All},
  };
  // The last argument is printed on failure because it is the switch the case is about.
  for (const Case& c : cases) EXPECT_EQ(ScanFormatMask(c.args), c.mask) << c.args.back();
}

TEST(ScanSelection, MessageKindFollowsTheAreaKind) {
  EXPECT_EQ(MsgTypeOfAreaKind('E'), MsgType::Echomail);
  // A lower-case letter gives the same kind, since the letter is upper-cased before the switch.
  EXPECT_EQ(MsgTypeOfAreaKind('n'), MsgType::Netmail);
  // Any letter that is neither E nor N, including one that is no area kind at all, falls to Local.
  for (char kind : {'L', 'B', 'D', '*'}) EXPECT_EQ(MsgTypeOfAreaKind(kind), MsgType::Local) << kind;
}

TEST(ScanSelection, AreasWithReceiversOfSelectedFormats) {
  // One link is shared by every case; only whether an area holds it matters, not which link it is.
  TLink link;
  struct Case {
    char baseTyp;
    char kind;
    bool linked;
    uint16_t mask;
    bool receivers;
    bool selected;
  } cases[] = {
      {'J', 'E', true, ScanFormat::All, true, true},
      {'j', 'e', true, ScanFormat::Jam, true, true},
      // An echo area without links has no one to send to; a netmail area
      // sends into the netmail folder.
      {'J', 'E', false, ScanFormat::All, false, false},
      {'N', 'N', false, ScanFormat::All, true, true},
      {'P', 'E', true, ScanFormat::All, false, false},
      // Local, bad and duplicate areas export nothing in a full scan.
      {'J', 'L', true, ScanFormat::All, true, false},
      {'J', 'B', false, ScanFormat::All, false, false},
      // Each format only under its switch; Hudson boards go their own way.
      {'J', 'E', true, ScanFormat::Squish, true, false},
      {'S', 'E', true, ScanFormat::Squish, true, true},
      {'S', 'E', true, ScanFormat::Jam, true, false},
      {'N', 'E', true, ScanFormat::Msg, true, true},
      {'N', 'E', true, ScanFormat::Jam | ScanFormat::Squish, true, false},
      {'E', 'E', true, ScanFormat::Ezycom, true, true},
      {'E', 'E', true, ScanFormat::Jam, true, false},
      {'H', 'E', true, ScanFormat::All, true, false},
  };
  // Receivers and selection are checked separately: a local area with links has receivers yet is
  // not selected, and an echo area without links has neither.
  for (const Case& c : cases) {
    TArea area;
    // The letters are turned into base types here, so lower-case letters such as 'j' test the case
    // handling of the stored type.
    area.Rec.BaseTyp = StoredBaseType::FromLetter(c.baseTyp);
    area.Rec.Typ = c.kind;
    // The link is pushed only for linked cases; a fresh TArea each time keeps the links of one
    // case from leaking into the next.
    if (c.linked) area.Links.push_back(&link);
    EXPECT_EQ(AreaHasReceivers(area), c.receivers) << c.baseTyp << c.kind << c.mask;
    EXPECT_EQ(AreaSelectedForScan(area, c.mask), c.selected) << c.baseTyp << c.kind << c.mask;
  }
}

}  // namespace
