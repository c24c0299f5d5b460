#pragma once
// Whole files and report checks as every test program uses them: reading a
// file (FileText when the test needs it to be there, ReadText when a
// missing one reads as empty), writing one with its directories, and
// looking for a part of a text or of any text in a list of reports.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace testfiles {

inline std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string FileText(const std::filesystem::path& p) {
  EXPECT_TRUE(std::filesystem::is_regular_file(p)) << p;
  return ReadText(p);
}

inline std::vector<uint8_t> FileBytes(const std::filesystem::path& p) {
  const std::string s = FileText(p);
  return std::vector<uint8_t>(s.begin(), s.end());
}

inline void WriteText(const std::filesystem::path& p, const std::string& text) {
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << text;
  EXPECT_TRUE(out.good()) << p;
}

inline bool Has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// True when the text of any of the reports (anything with a member text)
// holds part.
template <class Reports>
bool AnyTextHas(const Reports& reports, std::string_view part) {
  for (const auto& r : reports)
    if (Has(r.text, part)) return true;
  return false;
}

}  // namespace testfiles
