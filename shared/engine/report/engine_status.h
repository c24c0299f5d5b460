#pragma once
// The status screen of a mail-processor run and the message procedure it
// installs: while the screen is shown, every message goes to its report
// window and, as the log level says, into the log, and ESC on the terminal
// (or SIGINT, SIGTERM) ends the run in order after the current packet.
// The rows show what the run passes them: the packets, their addresses,
// the area written and the counters.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "shared/engine/report/screen_output.h"
#include "shared/engine/report/status_screen.h"
#include "support/znlib/nodeaddr.h"

class TArea;
class TLink;

class TEngineStatus {
 public:
  // A line for the run's log (LogKind); the run's end asked for; the
  // configured link of an address, null when there is none.
  using TLogFn = std::function<void(uint16_t kind, const std::string& text)>;
  using TAbortFn = std::function<void()>;
  using TFindLinkFn = std::function<const TLink*(const TNodeAddr&)>;
  // The run's figures a packet's row shows: seconds since midnight for
  // tossStart.
  struct TFigures {
    uint32_t imported = 0;
    uint32_t exported = 0;
    int32_t tossStart = 0;
  };

  // logLevel, debug and aborted are the run's own, read at each message;
  // abort is called once, when the run is to end and was not aborted yet.
  TEngineStatus(std::unique_ptr<TScreenOutput> output, TLogFn log, TAbortFn abort, TFindLinkFn findLink,
                const uint16_t& logLevel, const bool& aborted);
  // Gives MessageProc back when the screen holds it.
  ~TEngineStatus();
  TEngineStatus(const TEngineStatus&) = delete;
  TEngineStatus& operator=(const TEngineStatus&) = delete;

  // Where the screen is drawn from now on.
  void SetOutput(std::unique_ptr<TScreenOutput> output);
  // Draws the screen and takes over MessageProc until Release.
  void Show(const std::string& title);
  // MessageProc as it was before Show; nothing when the screen holds none.
  void Release();
  // The screen's message procedure. With debug every message is logged as
  // a debug line, else errors (code -1) as errors and the others by level.
  void Message(int code, const std::string& text, int level, bool debug);
  void Update(uint8_t code, const TStatusData& data, const TFigures& figures);

 private:
  std::unique_ptr<TScreenOutput> output_;
  std::unique_ptr<TStatusScreen> screen_;
  TLogFn log_;
  TAbortFn abort_;
  TFindLinkFn findLink_;
  const uint16_t& logLevel_;
  const bool& aborted_;
  bool messageProcInstalled_ = false;
};
