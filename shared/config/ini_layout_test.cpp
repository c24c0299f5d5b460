/*
 * Tests MergeIntoLayout, which takes the text of an existing file (the layout) and a list of
 * sections and returns the new file text. Each case gives a layout, the sections to hold, and the
 * exact text expected back. Together the cases show comments, blank lines, indentation and key
 * spelling surviving, while values, added keys and sections follow the sections given. A
 * TIniVocabulary limits which sections and keys the writer may rewrite or drop.
 */
#include "shared/config/ini_layout.h"

#include <gtest/gtest.h>

#include "shared/config/ini_file.h"

namespace {

using Sections = std::vector<std::unique_ptr<TIniSection>>;

// Builds the sections in the order given, one TIniSection per name with its key/value pairs; the
// same key may appear more than once.
Sections Doc(std::initializer_list<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> doc) {
  Sections sections;
  for (const auto& [name, entries] : doc) {
    sections.push_back(std::make_unique<TIniSection>());
    sections.back()->Name = name;
    // The third member of each entry is always zero here.
    for (const auto& [key, value] : entries) sections.back()->Entries.push_back({key, value, 0});
  }
  return sections;
}

}  // namespace

// In the cases, layout "Nr=0", "Flags=0" and "Desc=" are never written for a new key, but
// "Flow=12" turned to 0 still writes "Flow=0" because the layout already had that line.
TEST(IniLayout, TheSysopsFileKeepsItsShapeAndTakesTheValues) {
  struct Case {
    const char* name;
    std::string layout;
    Sections doc;
    std::string written;
  };
  // In the section case, [A] is not in the sections and drops out, and [C] is new, so it follows a
  // blank line and its default "n=0" is left out.
  Case cases[] = {
      {"comments, blank lines and spelling stay; a changed value is new",
       "; meine Links\n[2:240/5]\n  sysop = Hans\n; Hub\nLastInDate=01.01.26\n\n",
       Doc({{"2:240/5", {{"sysop", "Hans"}, {"LastInDate", "15.12.26"}}}}),
       "; meine Links\n[2:240/5]\n  sysop = Hans\n; Hub\nLastInDate=15.12.26\n\n"},
      {"added keys go behind the last entry, defaults are left out",
       "[ECHO]\nPath=/x\n\n; next\n",
       Doc({{"ECHO", {{"Path", "/x"}, {"Nr", "0"}, {"Flags", "0"}, {"Desc", ""}, {"Typ", "E"}}}}),
       "[ECHO]\nPath=/x\nTyp=E\n\n; next\n"},
      {"a repeated key takes the values in order, a line left over goes",
       "[ECHO]\nLink=2:240/5\nLink=2:240/6\nLink=2:240/7\n",
       Doc({{"ECHO", {{"Link", "2:240/5"}, {"Link", "2:240/7"}}}}),
       "[ECHO]\nLink=2:240/5\nLink=2:240/7\n"},
      {"a section the document no longer holds goes, a new one comes at the end without defaults",
       "[A]\nx=1\n[B]\ny=2\n",
       Doc({{"B", {{"y", "2"}}}, {"C", {{"z", "3"}, {"n", "0"}}}}),
       "[B]\ny=2\n\n[C]\nz=3\n\n"},
      {"a key the sysop wrote stays when its value goes back to the default",
       "[ECHO]\nFlow=12\nMaxmsgs=0\n", Doc({{"ECHO", {{"Flow", "0"}, {"Maxmsgs", "0"}}}}),
       "[ECHO]\nFlow=0\nMaxmsgs=0\n"},
      {"a byte-order mark is dropped, not taken for a line",
       "\xEF\xBB\xBF[A]\nx=1\n", Doc({{"A", {{"x", "2"}}}}), "[A]\nx=2\n"},
  };
  // The case name is printed on failure, so a broken case can be found by name.
  for (const Case& c : cases) EXPECT_EQ(MergeIntoLayout(c.layout, c.doc), c.written) << c.name;
}

// Lines the writer does not speak for (a remark, a misspelt key, a section
// of another program) stay where they stand, whatever the document holds.
TEST(IniLayout, TheLinesOfKeysAndSectionsTheWriterDoesNotKnowStay) {
  // The first predicate names the sections the writer speaks for (all but FOREIGN); the second
  // names the keys within them (only "sysop").
  const TIniVocabulary vocabulary{[](const std::string& section) { return section != "FOREIGN"; },
                                  [](const std::string&, const std::string& key) { return key == "sysop"; }};
  const std::string layout =
      "[2:240/5]\nsysop=Hans\nRemark=my hub\n# the hub\nBasetype=J\n\n[FOREIGN]\nsysop=x\n\n[2:240/6]\nsysop=Old\n";
  const Sections doc = Doc({{"2:240/5", {{"sysop", "Karl"}}}});
  // [2:240/6] is spoken for and absent from the sections, so it goes; Remark, the comment and
  // Basetype are not spoken for, so they stay beside the changed sysop line.
  EXPECT_EQ(MergeIntoLayout(layout, doc, vocabulary),
            "[2:240/5]\nsysop=Karl\nRemark=my hub\n# the hub\nBasetype=J\n\n[FOREIGN]\nsysop=x\n\n");
  // Without a vocabulary the writer speaks for every line.
  EXPECT_EQ(MergeIntoLayout(layout, doc), "[2:240/5]\nsysop=Karl\n\n");
}
