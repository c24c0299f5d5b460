#pragma once
// Where the mail processor's status screen goes. The console is the real
// one; tests record what would have been drawn.
#include <string>
#include <string_view>

class TScreenOutput {
 public:
  virtual ~TScreenOutput() = default;
  // Only a terminal gets the drawn screen; elsewhere reports are plain lines.
  virtual bool IsTerminal() const = 0;
  // An ANSI sequence (terminal only).
  virtual void Control(const std::string& sequence) = 0;
  // CP437 text at the cursor (terminal only).
  virtual void Text(std::string_view cp437) = 0;
  // One plain report line; errors go where errors go.
  virtual void Line(std::string_view cp437, bool error) = 0;
  virtual void Flush() {}
};

// The process console: stdout, errors on stderr when it is not a terminal.
class TConsoleOutput : public TScreenOutput {
 public:
  TConsoleOutput();
  bool IsTerminal() const override;
  void Control(const std::string& sequence) override;
  void Text(std::string_view cp437) override;
  void Line(std::string_view cp437, bool error) override;
  void Flush() override;

 private:
  // Asked once: a run's stdout does not change, and every report asks.
  bool terminal_;
};
