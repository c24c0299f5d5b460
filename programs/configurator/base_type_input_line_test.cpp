#include "programs/configurator/base_type_input_line.h"

#include <gtest/gtest.h>

namespace {

const ui::TRect kLine(0, 0, 3, 1);

// The line shows and takes one letter as a line of one character does: the
// letter as the record holds it, the letter typed as the record then holds it.
TEST(BaseTypeInputLine, ShowsTheStoredLetterAndStoresTheLetterTyped) {
  const struct {
    char stored;
    const char* typed;
    char after;
  } cases[] = {{'j', "J", 'J'}, {'J', "s", 's'}, {'q', "", 'q'}, {'\0', "*", '*'}, {'P', "Q", 'Q'}};
  for (const auto& c : cases) {
    StoredBaseType type = StoredBaseType::FromLetter(c.stored);
    {
      TBaseTypeInputLine line(kLine, type);
      EXPECT_EQ(line.Text(), std::string(1, c.stored));
      EXPECT_TRUE(line.GetState(ui::sfCursorIns)) << "the letter is typed over";
      line.data = c.typed;
      EXPECT_TRUE(line.Transfer(ui::TTransferDirection::ToVariable));
    }
    EXPECT_EQ(type.Letter(), c.after) << c.typed;
  }
}

}  // namespace
