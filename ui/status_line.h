#pragma once
// The bottom row: key hints that turn keys into commands, chosen by the
// help context of the focused view, and a hint text for that context.
#include <string>
#include <vector>

#include "ui/view.h"

namespace ui {

struct TStatusItem {
  std::string text;  // "~F1~ Hilfe"; empty for a key that is not shown
  uint16_t keyCode = 0;
  uint16_t command = 0;
};

struct TStatusDef {
  uint16_t min = 0;
  uint16_t max = 0xFFFF;
  std::vector<TStatusItem> items;
};

class TStatusLine : public TView {
 public:
  TStatusLine(const TRect& bounds, std::vector<TStatusDef> defs);

  // The hint shown behind the keys for a help context; none by default.
  virtual std::string Hint(uint16_t helpCtx);
  // Picks the definition for the help context now in effect.
  void Update(uint16_t helpCtx);

  void Draw(TCanvas& canvas) override;
  void HandleEvent(TEvent& event) override;

  std::vector<TStatusDef> defs;

 private:
  const TStatusDef* currentDef_ = nullptr;
  uint16_t helpCtx_ = hcNoContext;
};

}  // namespace ui
