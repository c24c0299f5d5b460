/*
 * Keeps each notice the toss gives in public vectors, one element per call and in call order, so a
 * test can read them after the run and watch status updates as they happen.
 */
#pragma once
// TRecordedNotices: a TTossNotices for the toss units' tests that keeps
// what it was told, and hands each status update to onStatus when set.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "shared/engine/toss/toss_notices.h"

class TRecordedNotices : public TTossNotices {
 public:
  struct SaidErr {
    TNodeAddr addr;
    int16_t code;
    std::string text;
  };

  std::vector<std::pair<uint8_t, TStatusData>> statuses;
  std::vector<std::string> reports;
  std::vector<SaidErr> errs;
  std::vector<std::string> logLines;
  std::vector<std::string> written;
  std::vector<std::string> failures;
  std::function<void(uint8_t code, const TStatusData& data)> onStatus;

  void UpdateStatus(uint8_t code, const TStatusData& data) override {
    statuses.emplace_back(code, data);
    // The update is recorded before the hook runs, so onStatus already finds it at the back of
    // statuses; an unset hook is skipped.
    if (onStatus) onStatus(code, data);
  }
  void AddSysopReport(const std::string& text) override { reports.push_back(text); }
  void SayErr(const TNodeAddr& addr, int16_t code, const std::string& text) override {
    errs.push_back({addr, code, text});
  }
  // Only the text is kept; the level, link and area are dropped.
  void WriteLog(uint16_t, const TLink*, const TArea*, const std::string& text) override { logLines.push_back(text); }
  void NoteWrittenPath(const std::string& path) override { written.push_back(path); }
  void NoteStoreFailure(const std::string& cause) override { failures.push_back(cause); }
};
