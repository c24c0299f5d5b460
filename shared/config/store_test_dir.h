#pragma once
// Test fixture of the area and link store tests: a scratch directory for the
// store files, a small language table of the texts the stores use, and
// MessageProc collecting every report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/config/language_table.h"
#include "shared/fileio/message_proc.h"
#include "tests/support/test_files.h"

class StoreTestDir : public ::testing::Test {
 protected:
  struct Report {
    int code;
    std::string text;
    int level;
  };

  void SetUp() override {
    saved_ = MessageProc;
    MessageProc = [this](int code, const std::string& text, int level) {
      reports_.push_back({code, text, level});
    };
    Write("txrlng.cfg",
          "10=\"nicht gefunden\"\n"
          "1002=\"schreibe\"\n"
          "2885=\"keine Links in dieser Area\"\n");
    CompileLanguage(Path("txrlng.cfg"));
    SetLanguageDirectory(dir_.Path() + "/");
    reports_.clear();
  }
  void TearDown() override {
    FreeLanguageTable();
    SetLanguageDirectory("");
    MessageProc = saved_;
  }

  std::string Path(const std::string& name) const { return dir_ / name; }
  void Write(const std::string& name, const std::string& text) { testfiles::WriteText(Path(name), text); }
  std::string Read(const std::string& name) const { return testfiles::ReadText(Path(name)); }
  // The report with exactly this text, or nullptr.
  const Report* Reported(const std::string& text) const {
    for (const Report& r : reports_)
      if (r.text == text) return &r;
    return nullptr;
  }
  bool AnyReportContains(const std::string& part) const { return testfiles::AnyTextHas(reports_, part); }

  platform::ScratchDirForTests dir_;
  std::vector<Report> reports_;
  TMessageProc saved_;
};
