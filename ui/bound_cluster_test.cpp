/*
 * Checks that bound check boxes read and write only their own bit range, and that both bound
 * clusters write their marks into the form's fields when the dialog ends with OK and also with
 * Esc.
 */
#include "ui/bound_cluster.h"

#include <gtest/gtest.h>

#include "ui/app_for_tests.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/keys.h"

namespace ui {
namespace {

TEST(BoundCheckBoxes, ShowTheirBitsAndWriteBackOnlyThoseBits) {
  uint32_t flags = 0xF0000005;  // bits 0 and 2, and four high bits outside the cluster
  {
    TBoundCheckBoxes boxes(TRect(0, 0, 20, 3), {"a", "b", "c"}, flags);
    EXPECT_TRUE(boxes.Mark(0));
    EXPECT_FALSE(boxes.Mark(1));
    EXPECT_TRUE(boxes.Mark(2));
    boxes.value = 0x2;
  }
  EXPECT_EQ(flags, 0xF0000002u);

  uint32_t high = 0x00030001;  // bits 16 and 17 belong to a second cluster
  {
    // Shifted down by 16 and masked with 0x3F, 0x00030001 gives value 3.
    TBoundCheckBoxes boxes(TRect(0, 0, 20, 6), {"p", "q", "r", "s", "t", "u"}, high, 16);
    EXPECT_EQ(boxes.value, 0x3u);
    // 0x24 shifted up by 16 is 0x00240000; the untouched bit 0 makes 0x00240001.
    boxes.value = 0x24;
  }
  EXPECT_EQ(high, 0x00240001u);
}

TEST(BoundClusters, OKInADialogTakesTheMarksTheFieldsOfACancelledFormStayTheFormsOnly) {
  for (uint16_t key : {uint16_t(kbEnter), uint16_t(kbEsc)}) {
    uint32_t flags = 0;
    int choice = 1;
    TAppForTests t;
    auto dialog = std::make_unique<TDialog>(TRect(0, 0, 40, 10), "Form");
    auto* radio = dialog->Add(std::make_unique<TBoundRadioButtons>(
        TRect(2, 5, 30, 8), std::vector<std::string>{"x", "y", "z"}, choice));
    radio->value = 2;
    dialog->Add(std::make_unique<TButton>(TRect(30, 7, 38, 9), "O~K~", cmOK, bfDefault));
    dialog->Add(std::make_unique<TBoundCheckBoxes>(TRect(2, 2, 30, 4), std::vector<std::string>{"a", "b"}, flags))
        ->Select();
    // Space marks box "a" (bit 0), then Enter presses the default OK button or Esc cancels.
    t.events.Key(kbSpace).Key(key);
    const uint16_t result = t.app.ExecuteDialog(std::move(dialog));
    // The form always receives the marks; the caller applies it only on OK.
    EXPECT_EQ(result, key == kbEnter ? cmOK : cmCancel) << key;
    // On Esc the field gets the mark too, because ExecuteDialog frees the dialog and the
    // destructor writes back.
    EXPECT_EQ(flags, 1u) << key;
    EXPECT_EQ(choice, 2) << key;
  }
}

}  // namespace
}  // namespace ui
