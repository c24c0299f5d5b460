#pragma once
// Earlier entries of an input line, kept per history number for the run,
// and the small button beside the line that drops them down (also Down in
// the line). What the user confirmed in a dialog is recorded.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/input_line.h"
#include "ui/view.h"

namespace ui {

// The entries of one history list, oldest first.
const std::vector<std::string>& HistoryList(uint8_t id);
// Adds an entry at the end; an equal older one is dropped, empty texts are not kept.
void HistoryAdd(uint8_t id, const std::string& text);
void HistoryClear(uint8_t id);

class THistory : public TView {
 public:
  THistory(const TRect& bounds, TInputLine* link, uint8_t historyId);

  void Draw(TCanvas& canvas) override;
  void HandleEvent(TEvent& event) override;
  virtual void RecordHistory(const std::string& text);
  // Where the drop-down list opens, in the owner's coordinates.
  virtual TRect HistoryWindowBounds() const;

  TInputLine* link;
  uint8_t historyId;

 private:
  void ShowList();
};

}  // namespace ui
