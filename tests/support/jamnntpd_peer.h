#pragma once
// Reads a JAM area through the jamnntpd peer (its i386 build, fetched into
// build/peers/jamnntpd) and splits what the NNTP server sends into articles.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace jamnntpd_peer {

inline std::string ProgramPath() { return std::string(TAVRIX_SOURCE_DIR) + "/build/peers/jamnntpd/run"; }

// The fetched build is an i386 program: it runs only where the kernel runs
// 32-bit programs, so the probe starts its loader instead of looking for
// the file.
inline bool Available() {
  const std::string loader = std::string(TAVRIX_SOURCE_DIR) + "/build/peers/jamnntpd/root/lib/ld-linux.so.2";
  if (!std::ifstream(ProgramPath()).good()) return false;
  const int rc = std::system(("timeout 60 '" + loader + "' --version >/dev/null 2>&1").c_str());
  return WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

struct Article {
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::string> body;
  std::string Header(const std::string& name) const {
    for (const auto& [key, value] : headers)
      if (key == name) return value;
    return "";
  }
};

// Splits the raw NNTP replies into articles; undoes dot- and space-stuffing.
inline std::vector<Article> ParseArticles(const std::string& raw) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < raw.size()) {
    size_t end = raw.find("\r\n", pos);
    if (end == std::string::npos) end = raw.size();
    lines.push_back(raw.substr(pos, end - pos));
    pos = end + 2;
  }
  std::vector<Article> articles;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with("220 ")) continue;
    Article a;
    for (++i; i < lines.size() && !lines[i].empty(); ++i) {
      const size_t colon = lines[i].find(": ");
      if (colon != std::string::npos)
        a.headers.emplace_back(lines[i].substr(0, colon), lines[i].substr(colon + 2));
    }
    for (++i; i < lines.size() && lines[i] != "."; ++i) {
      std::string line = lines[i];
      if (line.starts_with("..")) line.erase(0, 1);
      if (line.starts_with(" ")) line.erase(0, 1);
      a.body.push_back(line);
    }
    articles.push_back(std::move(a));
  }
  return articles;
}

namespace detail {

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

inline bool Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace detail

// Serves the JAM base `stem` as newsgroup `group` of the node `aka` and
// fetches every article of it into `raw`, as the server sent it. The
// server's settings, log and the fetched replies go into the directory
// `work`. Returns the exit code of the run: 0 when every article was fetched.
inline int FetchGroup(const std::string& work, const std::string& group, const std::string& aka,
                      const std::string& stem, std::string& raw) {
  using detail::Quote;
  using detail::Write;
  const std::string groups = work + "/groups", allow = work + "/allow", xlat = work + "/xlat",
                    users = work + "/users", articles = work + "/articles";
  // No charset translation: the articles show the stored bytes.
  if (!Write(groups, group + " A " + aka + " " + stem + "\n") || !Write(allow, "127.0.0.1 * *\n") ||
      !Write(xlat, "read * unknown-8bit\npost * \"\"\n") || !Write(users, ""))
    return -1;

  // jamnntpd cannot be bound to loopback only: it runs in a network
  // namespace of its own, and the client runs there with it.
  const std::string fetch = std::string(TAVRIX_SOURCE_DIR) + "/tests/peers/nntp_fetch.py";
  const std::string script =
      "ip link set lo up || exit 90\n"
      "setsid " + Quote(ProgramPath()) + " -p 5000 -g " + Quote(groups) + " -a " + Quote(allow) +
      " -x " + Quote(xlat) + " -u " + Quote(users) + " -l " + Quote(work + "/nntp.log") +
      " -noecholog >/dev/null 2>&1 &\n"
      "server=$!\n"
      "python3 " + Quote(fetch) + " 5000 " + Quote(group) + " " + Quote(articles) + "\n"
      "rc=$?\n"
      "kill $server\n"
      "wait $server 2>/dev/null\n"
      "exit $rc\n";
  if (!Write(work + "/run.sh", script)) return -1;
  const int rc = std::system(("timeout 300 unshare -n sh " + Quote(work + "/run.sh")).c_str());
  std::ifstream in(articles, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  raw = text.str();
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace jamnntpd_peer
