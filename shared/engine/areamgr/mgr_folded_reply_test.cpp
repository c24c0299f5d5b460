/*
 * Checks the folding rules of TMgrFoldedReply: answers about one area collapse, other subjects
 * become parts of their own, and parts are ordered by their first line.
 */
#include "shared/engine/areamgr/mgr_folded_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

TEST(MgrFoldedReply, ALaterAnswerAboutAnAreaReplacesTheEarlierInItsPlace) {
  TMgrFoldedReply reply({"Hans", {2, 240, 5, 0}, {2, 240, 100, 0}, ""});
  // The last round (i = 999, odd) writes "ECHO abgemeldet" and a blank line under the lower-case
  // tag, and these replace the "ECHO" block; the repeated general line stays once.
  for (int i = 0; i < 1000; ++i) {
    reply.BeginArea(i % 2 ? "echo" : "ECHO");
    reply.AddLine(i % 2 ? "ECHO abgemeldet" : "ECHO angeschlossen");
    reply.AddLine(i % 2 ? "" : "kein Rescan");
    reply.EndArea();
    reply.BeginArea("OTHER");
    reply.AddLine("OTHER abgemeldet");
    reply.EndArea();
    reply.AddLine("Passwort geaendert");
  }
  // An answer without lines leaves the earlier one standing.
  reply.BeginArea("OTHER");
  reply.EndArea();
  const std::vector<TMgrFoldedReply::Part> parts = reply.Parts();
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].subject, "");
  EXPECT_EQ(parts[0].lines, (Lines{"ECHO abgemeldet", "", "OTHER abgemeldet", "Passwort geaendert"}));
}

TEST(MgrFoldedReply, OtherSubjectsArePartsOfTheirOwnAndTheGeneralPartIsOne) {
  TMgrFoldedReply reply({"Hans", {2, 240, 5, 0}, {2, 240, 100, 0}, "2:240/5 1234"});
  reply.AddLine("vorher");
  reply.OpenPart("Liste");
  // These blank lines go to the "Liste" part; the general part's two blanks at the end stay as
  // well, since blank lines are not deduplicated.
  reply.AddLine(" ");
  reply.AddLine(" ");
  reply.AddLine("ECHO");
  reply.OpenPart("");
  reply.BeginArea("ECHO");
  reply.AddLine("ECHO angeschlossen");
  // Opening "Liste" again makes a second part instead of returning to the first.
  reply.OpenPart("Liste");
  reply.AddLine("ECHO");
  reply.OpenPart("");
  reply.AddLine("nachher");
  reply.AddLine(" ");
  reply.AddLine(" ");
  const std::vector<TMgrFoldedReply::Part> parts = reply.Parts();
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].lines, (Lines{"vorher", "ECHO angeschlossen", "nachher", " ", " "}));
  EXPECT_EQ(parts[1].subject, "Liste");
  EXPECT_EQ(parts[1].lines, (Lines{" ", " ", "ECHO"}));
  EXPECT_EQ(parts[2].lines, (Lines{"ECHO"}));
  EXPECT_EQ(reply.GetHead().replyTo, "2:240/5 1234");
}

// The general part is there from the start but comes where its first line does.
TEST(MgrFoldedReply, PartsComeInTheOrderOfTheirFirstLines) {
  TMgrFoldedReply reply({"Hans", {2, 240, 5, 0}, {2, 240, 100, 0}, ""});
  // The general part gets its first line after "Liste", and "Status" never gets one, so it sorts
  // last with firstLine SIZE_MAX.
  reply.OpenPart("Liste");
  reply.AddLine("ECHO");
  reply.OpenPart("Status");
  reply.OpenPart("");
  reply.AddLine("ECHO angeschlossen");
  std::vector<std::string> subjects;
  for (const TMgrFoldedReply::Part& part : reply.Parts()) subjects.push_back(part.subject);
  EXPECT_EQ(subjects, (Lines{"Liste", "", "Status"}));
}

}  // namespace
