/*
 * Tests lookups in any case, that unknown names leave the code as it was, the written names, and
 * that each mailbox code 1 to 12 reads back from its written name.
 */
#include "shared/config/mailer_types.h"

#include <gtest/gtest.h>

TEST(MailerTypes, NamesReadInAnyCaseAndUnknownNamesLeaveTheCode) {
  struct Case {
    const char* name;
    uint16_t expected;
  };
  const Case cases[] = {
      {"bt", 0x202},      {"Frontdoor", 0x100}, {"fd", 0x100},
      {"IM", 0x101},      {"intermail", 0x101}, {"TMail", 0x102},
      {"McMail", 0x203},  {"xen", 0x204},       {"tmail_binkleymode", 0x205},
      {"unknown", 0x777}, {"", 0x777},
  };
  for (const Case& c : cases) {
    // 0x777 matches no mailer code, so an unchanged value shows the lookup wrote nothing.
    uint16_t code = 0x777;
    MailerTypeFromName(c.name, code);
    EXPECT_EQ(code, c.expected) << c.name;
  }
}

TEST(MailerTypes, WrittenNames) {
  EXPECT_EQ(MailerTypeName(0x100), "Frontdoor");
  EXPECT_EQ(MailerTypeName(0x202), "BINKLEY");
  EXPECT_EQ(MailerTypeName(0x205), "TMail_Binkleymode");
  EXPECT_EQ(MailerTypeName(0x300), "");
}

TEST(MailboxTypes, NamesAndCodes) {
  uint16_t code = 0;
  EXPECT_TRUE(MailboxTypeFromName("ra_250", code));
  EXPECT_EQ(code, 6);
  EXPECT_TRUE(MailboxTypeFromName("Ra", code));
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(MailboxTypeFromName("dms40", code));
  EXPECT_EQ(code, 12);
  // Failed lookups keep the 12 from the last success.
  EXPECT_FALSE(MailboxTypeFromName("none", code));
  EXPECT_EQ(code, 12);
  // The older configuration form did not know this one.
  EXPECT_FALSE(MailboxTypeFromName("TELEGADE310", code, false));
  EXPECT_EQ(code, 12);
  EXPECT_TRUE(MailboxTypeFromName("TELEGADE310", code));
  EXPECT_EQ(code, 11);
  // The round trip uses the default withTelegade, so 11 reads back too.
  for (uint16_t c = 1; c <= 12; ++c) {
    uint16_t back = 0;
    EXPECT_TRUE(MailboxTypeFromName(MailboxTypeName(c), back)) << c;
    EXPECT_EQ(back, c);
  }
  EXPECT_EQ(MailboxTypeName(0), "");
  EXPECT_EQ(MailboxTypeName(13), "");
}
