/*
 * Implements TEngineStatus, which owns the status screen and its output and takes over the global
 * MessageProc while shown. Show installs a lambda that routes every message to Message. Release,
 * also run by the destructor, puts DefaultMessageProc back, and the flag keeps it from acting
 * twice. Message writes the report line, logs it by code, debug mode or log level, then polls for
 * an abort. Update maps a row code and its variant data onto the screen's row setters and ignores
 * data of the wrong type.
 */
#include "shared/engine/report/engine_status.h"

#include "platform/abort_flag.h"
#include "platform/free_memory.h"
#include "platform/keyboard.h"
#include "shared/config/area.h"
#include "shared/config/link.h"
#include "shared/config/log_lines.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/zndate.h"

namespace {

// Which comment reports the status screen copies into the log. At log
// level 3 it keeps only the reports above level 2, where the console's
// DefaultMessageProc keeps those above level 1.
bool ScreenLogLevelTakes(uint16_t logLevel, int level) {
  // At log level 2, a level 2 message is logged but a level 1 message is not. Levels above 4 keep
  // only messages of level 4 and up, and level 0 behaves like 3.
  switch (logLevel) {
    case 1: return true;
    case 2: return level > 1;
    case 0:
    case 3:
    case 4: return level > 2;
    default: return level >= 4;
  }
}

}  // namespace

TEngineStatus::TEngineStatus(std::unique_ptr<TScreenOutput> output, TLogFn log, TAbortFn abort,
                             TFindLinkFn findLink, const uint16_t& logLevel, const bool& aborted)
    : log_(std::move(log)),
      abort_(std::move(abort)),
      findLink_(std::move(findLink)),
      logLevel_(logLevel),
      aborted_(aborted) {
  SetOutput(std::move(output));
}

TEngineStatus::~TEngineStatus() { Release(); }

void TEngineStatus::SetOutput(std::unique_ptr<TScreenOutput> output) {
  // The new screen is built over the new output before output_ takes it, so the old output is
  // freed only after the screen that used it is gone.
  screen_ = std::make_unique<TStatusScreen>(*output);
  output_ = std::move(output);
}

void TEngineStatus::Show(const std::string& title) {
  // The lambda captures this, so the object must outlive the installed procedure; the destructor
  // calls Release to take it back.
  MessageProc = [this](int code, const std::string& text, int level) {
    Message(code, text, level, DebugMode);
  };
  messageProcInstalled_ = true;
  screen_->Draw(title);
}

void TEngineStatus::Release() {
  if (!messageProcInstalled_) return;
  screen_->EndReports();
  MessageProc = DefaultMessageProc;
  messageProcInstalled_ = false;
}

void TEngineStatus::Message(int code, const std::string& text, int level, bool debug) {
  screen_->Message(code, text);
  if (code == -1)
    log_(LogKind::Error, text);
  else if (debug)
    log_(LogKind::Debug, text);
  else if (ScreenLogLevelTakes(logLevel_, level))
    log_(LogKind::Comment, text);
  // ESC on the terminal, SIGINT and SIGTERM: the run ends in order after
  // the current packet.
  platform::PollEscapeKey();
  // Checking aborted_ first means abort_ runs only while the run's flag is clear. Once that flag
  // is set, later messages skip this step even though the request stays pending.
  if (!aborted_ && platform::AbortRequested()) {
    abort_();
    const std::string notice = ">ESC< User Interrupt, Programm wird beendet";
    screen_->Message(0, notice);
    log_(LogKind::Debug, notice);
  }
}

void TEngineStatus::Update(uint8_t code, const TStatusData& data, const TFigures& figures) {
  // Only the int32_t alternative is a count. Rows that expect a count do nothing when the data
  // holds another type.
  const int32_t* count = std::get_if<int32_t>(&data);
  switch (code) {
    case StatusRow::PacketTotal:
      if (count) screen_->PacketTotal(static_cast<uint16_t>(*count));
      return;
    case StatusRow::PacketIndex:
      if (count) screen_->PacketIndex(static_cast<uint16_t>(*count));
      return;
    case StatusRow::PacketName:
      if (const std::string* name = std::get_if<std::string>(&data)) {
        // Seconds since the toss started, both as seconds of the day: a start at 100 with the
        // clock at 160 gives 60.
        int32_t seconds = zndate::SECOFDAY() - figures.tossStart;
        screen_->PacketName(*name, static_cast<int32_t>(figures.imported),
                            static_cast<int32_t>(figures.exported), seconds,
                            platform::FreeMemoryKilobytes());
      }
      return;
    case StatusRow::PacketFrom:
      if (const TNodeAddr* addr = std::get_if<TNodeAddr>(&data)) {
        const TLink* link = findLink_(*addr);
        screen_->PacketFrom(*addr, link ? link->GetSysop() : std::string());
      }
      return;
    case StatusRow::PacketTo:
      if (const TNodeAddr* addr = std::get_if<TNodeAddr>(&data)) screen_->PacketTo(*addr);
      return;
    case StatusRow::Area:
      if (const TArea* const* area = std::get_if<const TArea*>(&data); area && *area)
        screen_->Area((*area)->Rec.BaseTyp.Type(), (*area)->GetTag(), static_cast<int32_t>(figures.imported),
                      static_cast<int32_t>(figures.exported));
      return;
    case StatusRow::Counters:
      screen_->Counters(static_cast<int32_t>(figures.imported), static_cast<int32_t>(figures.exported));
      return;
    case StatusRow::Netmails:
    case StatusRow::Dupes:
    case StatusRow::Bad:
      if (count) screen_->Count(code, *count);
      return;
    default:
      screen_->MoveTo(code);
  }
}
