#pragma once
// A scratch home directory of its own for a test, with TAVRIX pointing at
// it and MessageProc collecting the reports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "shared/config/language_table.h"
#include "shared/fileio/message_proc.h"
#include "tests/support/test_files.h"

class ScratchHomeTest : public ::testing::Test {
 protected:
  struct Report {
    int code;
    std::string text;
    int level;
  };

  void SetUp() override {
    std::random_device rd;
    root_ = std::filesystem::temp_directory_path() /
            ("txrhome_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(root_);
    home_ = root_.string() + "/";
    setenv("TAVRIX", root_.c_str(), 1);
    saved_ = MessageProc;
    MessageProc = [this](int code, const std::string& text, int level) {
      reports_.push_back({code, text, level});
    };
  }
  void TearDown() override {
    if (languageInUse_) {
      FreeLanguageTable();
      SetLanguageDirectory("");
    }
    MessageProc = saved_;
    unsetenv("TAVRIX");
    std::filesystem::remove_all(root_);
  }

  // The program texts come from a language file of these lines, compiled in
  // the home, until the test ends; the reports start empty.
  void UseLanguage(const std::string& lines) {
    Write("txrlng.cfg", lines);
    CompileLanguage(home_ + "txrlng.cfg");
    SetLanguageDirectory(home_);
    languageInUse_ = true;
    reports_.clear();
  }

  void Write(const std::string& name, const std::string& text) { testfiles::WriteText(root_ / name, text); }
  std::string Read(const std::string& name) { return testfiles::ReadText(root_ / name); }
  bool Reported(const std::string& text) const {
    for (const Report& r : reports_)
      if (r.text == text) return true;
    return false;
  }
  bool AnyReportContains(const std::string& part) const { return testfiles::AnyTextHas(reports_, part); }

  std::filesystem::path root_;
  std::string home_;  // ends in '/'
  std::vector<Report> reports_;
  TMessageProc saved_;
  bool languageInUse_ = false;
};
