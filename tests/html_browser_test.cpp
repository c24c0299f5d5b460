// The HTML export of a tossed area opened in a real browser: headless
// Chromium loads the index page the toss wrote, the test reads the rendered
// document back (--dump-dom), follows each index link to its message page
// and finds the sender, subject and body there. A message whose subject and
// body carry a script and an image with an onerror handler shows them as
// text, and neither runs: each would add a marker to the document.
#include <regex>
#include <string>
#include <vector>

#include "tests/support/packet_maker.h"
#include "tests/support/peer_required.h"
#include "tests/support/program_home.h"

namespace {

using namespace program_home;
using packet_maker::Message;

const TNodeAddr kUs{2, 240, 100, 0};
const TNodeAddr kHub{2, 240, 5, 0};

// The markers are put together at run time, so the escaped source text of
// the hostile message never holds them.
const std::string kScript = "<script>document.body.append('SCRIPT'+'-RAN')</script>";
const std::string kImage = "<img src=\"x\" onerror=\"document.body.append('IMAGE'+'-RAN')\">";

// Text as a browser's DOM dump writes a text node.
std::string AsDomText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

class HtmlInBrowser : public ProgramHome {
 protected:
  HtmlInBrowser() : ProgramHome("txrhtml") {}

  std::string Dir(const char* name) const { return (home_ / name).string() + "/"; }

  // The document as Chromium built it from the page, scripts run.
  std::string Rendered(const fs::path& page) {
    const fs::path profile = root_ / ("profile" + std::to_string(++profiles_));
    fs::create_directories(profile);
    const fs::path dom = root_ / "dom.html";
    const std::string cmd =
        "cd / && timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic "
        "--no-first-run --disable-background-networking --disable-component-update --disable-sync "
        "--user-data-dir='" + profile.string() + "' --dump-dom 'file://" + page.string() + "' >'" +
        dom.string() + "' 2>'" + (root_ / "chromium.err").string() + "'";
    EXPECT_EQ(Shell(cmd), 0) << ReadText(root_ / "chromium.err");
    return ReadText(dom);
  }

  int profiles_ = 0;
};

TEST_F(HtmlInBrowser, IndexLinksLeadToEveryMessageAndNothingRuns) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("chromium"), "chromium");
  for (const char* d : {"in", "work", "out", "netmail", "html", "jam"}) fs::create_directories(home_ / d);
  WriteText(home_ / "tavrix.ini",
            "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" + Dir("work") + "\nInBound=" + Dir("in") +
                "\nOutBound=" + Dir("out") + "\n[TXRLIMITS]\nMinDiskSpace=0\n"
                "[NETMAILFOLDER]\nBaseTyp=N\nPath=" + Dir("netmail") + "\n");
  WriteText(home_ / "txrzip.ini", "; no packers\n");
  WriteText(home_ / "txrlink.ini",
            "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\npktpwd=GEHEIM\nCheckPktPWD=1\nlevel=10\ngroup=A\n");
  WriteText(home_ / "txrarea.ini",
            "[WEB.ECHO]\nPath=" + Dir("html") + "\nBasetyp=L\nGroup=A\nTyp=E\nMainaka=2:240/100\n"
            "Linkcount=1\nLink=2:240/5\n\n[BAD]\nPath=" + Dir("jam") + "bad\nBasetyp=J\nGroup=A\nTyp=B\n"
            "Mainaka=2:240/100\n");

  struct Sent {
    std::string from, subject, body;
  };
  const std::vector<Sent> sent = {
      {"Anna Beispiel", "Treffen am Freitag", "Wir treffen uns um acht."},
      {"Bert Muster", "Re: Treffen am Freitag", "Ich bringe Kuchen mit."},
      {"Mallory", "Look " + kScript, "Picture: " + kImage + " and " + kScript},
  };
  std::vector<Message> msgs;
  for (size_t i = 0; i < sent.size(); ++i) {
    Message m;
    m.area = "WEB.ECHO";
    m.orig = kHub;
    m.dest = kUs;
    m.from = sent[i].from;
    m.subject = sent[i].subject;
    m.body = sent[i].body;
    m.msgid = "2:240/5 0000000" + std::to_string(i + 1);
    msgs.push_back(m);
  }
  ASSERT_TRUE(packet_maker::WritePacket(Dir("in") + "0000abcd.pkt",
                                        packet_maker::MakePacket(kHub, kUs, "GEHEIM", msgs)));
  ASSERT_EQ(Txr2("TOSS"), 2) << Err() << Log();

  const std::string index = Rendered(home_ / "html" / "AREAIDX.HTM");
  std::vector<std::string> pages;
  const std::regex link("<a href=\"([^\"]+)\">", std::regex::icase);
  for (std::sregex_iterator it(index.begin(), index.end(), link), end; it != end; ++it)
    pages.push_back((*it)[1]);
  ASSERT_EQ(pages.size(), sent.size()) << index;

  for (size_t i = 0; i < sent.size(); ++i) {
    // The index names each message by sender and subject.
    EXPECT_TRUE(Has(index, sent[i].from)) << index;
    // A relative link, resolved against the index as a browser does.
    ASSERT_EQ(pages[i].find(':'), std::string::npos) << pages[i];
    const std::string page = Rendered(home_ / "html" / pages[i]);
    EXPECT_TRUE(Has(page, sent[i].from)) << page;
    EXPECT_TRUE(Has(page, "Back to Index")) << page;
    EXPECT_TRUE(Has(page, "href=\"AREAIDX.HTM\"")) << page;
    for (const std::string& text : {sent[i].subject, sent[i].body}) {
      // The rendered text is the message's text: markup in it comes back
      // as escaped text, not as elements.
      const std::string shown = AsDomText(text);
      EXPECT_TRUE(Has(page, shown)) << shown << "\n" << page;
    }
    EXPECT_FALSE(Has(page, "SCRIPT-RAN")) << page;
    EXPECT_FALSE(Has(page, "IMAGE-RAN")) << page;
    EXPECT_FALSE(Has(page, "<script")) << page;
    EXPECT_FALSE(Has(page, "<img")) << page;
  }
  EXPECT_FALSE(Has(index, "SCRIPT-RAN")) << index;
  EXPECT_FALSE(Has(index, "<script")) << index;
}

}  // namespace
