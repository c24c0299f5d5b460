#pragma once
// Input lines tied to a field of the record a dialog edits. The field's value
// fills the line when it is built; the line's text goes back into the field
// when the dialog is left with OK or Close, and in any case when the line is
// destroyed, whichever button closed the dialog. A picker may fill the line
// from a selection dialog (F2, Down, right click or double click).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "support/znlib/nodeaddr.h"
#include "ui/input_line.h"

namespace ui {

// A selection dialog that offers a value for a line.
class TPicker {
 public:
  virtual ~TPicker() = default;
  // The line's current text, before the dialog runs.
  virtual void TakeText(const std::string& text) = 0;
  // Runs the dialog; cmOK when something was chosen.
  virtual uint16_t Run() = 0;
  virtual std::string ChosenText() const = 0;
};

enum class TTransferDirection { ToVariable, ToText };

// Bound to a string field of dataSize bytes (a length byte and
// dataSize - 1 characters in the stored record).
class TBoundInputLine : public TInputLine {
 public:
  TBoundInputLine(const TRect& bounds, int maxLen, std::string& data, int dataSize);
  ~TBoundInputLine() override;

  // ToVariable: the text into the field; ToText: the field into the text.
  // False when the text does not convert (the field keeps its value).
  virtual bool Transfer(TTransferDirection direction);
  void SetData(const std::string& value);
  void SetPicker(std::unique_ptr<TPicker> picker);
  bool Valid(uint16_t command) override;
  void HandleEvent(TEvent& event) override;

  const int dataSize;

 protected:
  // For the variants: how the text reaches the field and back.
  using ToVariable = std::function<bool(const std::string& text)>;
  using ToText = std::function<std::string()>;
  TBoundInputLine(const TRect& bounds, int maxLen, int dataSize, ToVariable toVariable, ToText toText);
  void RefreshFromVariable() { Transfer(TTransferDirection::ToText); }

 private:
  ToVariable toVariable_;
  ToText toText_;
  std::unique_ptr<TPicker> picker_;
};

// A 16-bit number; text that does not convert leaves it unchanged, a larger
// number keeps its low 16 bits.
class TWordInputLine : public TBoundInputLine {
 public:
  TWordInputLine(const TRect& bounds, int maxLen, uint16_t& w);
  void SetData(uint16_t value);

 private:
  uint16_t& w_;
};

class TLongInputLine : public TBoundInputLine {
 public:
  TLongInputLine(const TRect& bounds, int maxLen, int32_t& l);
  void SetData(int32_t value);

 private:
  int32_t& l_;
};

// One character; the line types over its text.
class TCharInputLine : public TBoundInputLine {
 public:
  TCharInputLine(const TRect& bounds, int maxLen, char& c);
  void SetData(char value);

 private:
  char& c_;
};

// A node address, at most 24 characters.
class TAddrInputLine : public TBoundInputLine {
 public:
  TAddrInputLine(const TRect& bounds, TNodeAddr& a);
  void SetData(const TNodeAddr& value);

 private:
  TNodeAddr& a_;
};

}  // namespace ui
