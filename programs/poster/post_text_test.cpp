/*
 * Runs PostableText over sample texts and checks the output and both counters. CRLF text must stay
 * untouched, a NUL must be dropped, and ^A and SEEN-BY must be defused only at a line start,
 * including after a lone CR and in lower case.
 */
#include "programs/poster/post_text.h"

#include <gtest/gtest.h>

TEST(PostText, NothingActsAsControlOrEndsTheText) {
  struct Case {
    std::string in, out;
    size_t nuls, defused;
  };
  const Case cases[] = {
      {"Hallo\r\nWelt\n", "Hallo\r\nWelt\n", 0, 0},
      {std::string("vor\0nach\n", 9), "vornach\n", 1, 0},
      {"\x01MSGID: 1:2/3 abc\nText\n", "@MSGID: 1:2/3 abc\nText\n", 0, 1},
      {"Text\r\nSEEN-BY: 1/2\rseen-by: 3/4\n", "Text\r\n SEEN-BY: 1/2\r seen-by: 3/4\n", 0, 2},
      {"mitten \x01 im Satz SEEN-BY: 5/6\n", "mitten \x01 im Satz SEEN-BY: 5/6\n", 0, 0},
      {std::string("\0\x01PID\n", 6), "@PID\n", 1, 1},
  };
  for (const Case& c : cases) {
    const PostText t = PostableText(c.in);
    EXPECT_EQ(t.Text, c.out);
    EXPECT_EQ(t.DroppedNuls, c.nuls);
    EXPECT_EQ(t.DefusedLines, c.defused);
  }
}
