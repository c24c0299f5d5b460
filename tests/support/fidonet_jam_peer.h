#pragma once
// Reads a JAM base through the npm reader fidonet-jam (fetched into
// build/peers/fidonet-jam by scripts/fetch-jam-reader) and gives each
// message's header fields, subfields and text as the reader saw them.
// It runs wherever Node.js runs, unlike the 32-bit jamnntpd build.
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fidonet_jam_peer {

struct Message {
  uint32_t number = 0, attribute = 0, date_written = 0;
  // (type, data) in stored order; type as the reader names it ("SENDERNAME", "MSGID", ...).
  std::vector<std::pair<std::string, std::string>> subfields;
  std::string text;

  // The first subfield of that type, "" when there is none.
  std::string Field(const std::string& type) const {
    for (const auto& [name, data] : subfields)
      if (name == type) return data;
    return "";
  }
  // The text split at CR, the last line kept only when not empty.
  std::vector<std::string> TextLines() const {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line, '\r');) lines.push_back(line);
    return lines;
  }
};

struct Base {
  uint32_t active = 0, base_number = 0, index_entries = 0;
  std::vector<Message> messages;
};

namespace detail {

inline std::string ModuleFolder() { return std::string(TAVRIX_SOURCE_DIR) + "/build/peers/fidonet-jam/node_modules"; }
inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

inline int Run(const std::string& command, std::string& output) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[65536];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  const int rc = pclose(pipe);
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

inline std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace detail

// True when node runs and loads the reader: the probe runs it rather than
// looking for its files.
inline bool Available() {
  std::string ignored;
  return detail::Run("NODE_PATH=" + detail::Quote(detail::ModuleFolder()) +
                         " timeout 60 node -e \"require('fidonet-jam')\" 2>&1",
                     ignored) == 0;
}

// Reads the base `stem` (path without extension) into `base`. Returns the
// reader's exit code (0: read whole); its error text lands in `errors`.
inline int ReadBase(const std::string& stem, Base& base, std::string& errors) {
  const std::string script = std::string(TAVRIX_SOURCE_DIR) + "/tests/peers/jam_dump.js";
  std::string output;
  const int rc = detail::Run("NODE_PATH=" + detail::Quote(detail::ModuleFolder()) + " timeout 300 node " +
                                 detail::Quote(script) + " " + detail::Quote(stem) + " 2>&1",
                             output);
  if (rc != 0) {
    errors = output;
    return rc;
  }
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const size_t blank = line.find(' ');
    const std::string word = line.substr(0, blank), rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    std::istringstream numbers(rest);
    if (word == "base") {
      numbers >> base.active >> base.base_number >> base.index_entries;
    } else if (word == "message") {
      base.messages.emplace_back();
      numbers >> base.messages.back().number >> base.messages.back().attribute >> base.messages.back().date_written;
    } else if (word == "subfield" && !base.messages.empty()) {
      const size_t type_end = rest.find(' ');
      base.messages.back().subfields.emplace_back(
          rest.substr(0, type_end), type_end == std::string::npos ? "" : detail::Unescape(rest.substr(type_end + 1)));
    } else if (word == "text" && !base.messages.empty()) {
      base.messages.back().text = detail::Unescape(rest);
    }
  }
  return 0;
}

}  // namespace fidonet_jam_peer
