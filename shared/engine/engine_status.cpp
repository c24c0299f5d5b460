// The status screen of a toss and its message procedure.
#include "platform/abort_flag.h"
#include "platform/free_memory.h"
#include "platform/keyboard.h"
#include "shared/engine/mail_engine.h"
#include "shared/fileio/message_proc.h"

namespace {

// Which comment reports the status screen copies into the log. At log
// level 3 it keeps only the reports above level 2, where the console's
// DefaultMessageProc keeps those above level 1.
bool ScreenLogLevelTakes(uint16_t logLevel, int level) {
  // Log levels 0, 3 and 4 share one rule. At log level 2 a level-2 report is copied and a level-1
  // report is not. Any level not listed copies only reports of level 4 and up.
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

void TMailEngine::ShowStatusScreen() {
  // From here on every MessageProc call goes through ScreenMessage. The flag tells
  // ReleaseMessageProc that there is something to undo.
  MessageProc = [this](int code, const std::string& text, int level) {
    ScreenMessage(code, text, level);
  };
  screenMessageInstalled_ = true;
  screen_->Draw(ProgName + " v" + ProgVersion + " Linux");
}

void TMailEngine::ReleaseMessageProc() {
  // Without an earlier ShowStatusScreen, or on a second call, whatever MessageProc holds is left
  // alone.
  if (!screenMessageInstalled_) return;
  MessageProc = DefaultMessageProc;
  screenMessageInstalled_ = false;
}

void TMailEngine::ScreenMessage(int code, const std::string& text, int level) {
  screen_->Message(code, text);
  // The screen always gets the message. In the log, code -1 goes in as an error at any level,
  // debug mode logs all other reports, and otherwise the level filter decides.
  if (LogOpen) {
    if (code == -1)
      WriteLog(LogKind::Error, nullptr, nullptr, text);
    else if (DebugMode)
      WriteLog(LogKind::Debug, nullptr, nullptr, text);
    else if (ScreenLogLevelTakes(Loglevel, level))
      WriteLog(LogKind::Comment, nullptr, nullptr, text);
  }
  // ESC on the terminal, SIGINT and SIGTERM: the run ends in order after
  // the current packet.
  platform::PollEscapeKey();
  // Aborted makes this run only once: later messages still poll the key, but the jobs are not
  // cleared again and the notice is not repeated.
  if (!Aborted && platform::AbortRequested()) {
    Aborted = true;
    ClearJobs();
    const std::string notice = ">ESC< User Interrupt, Programm wird beendet";
    screen_->Message(0, notice);
    WriteLog(LogKind::Debug, nullptr, nullptr, notice);
  }
}

void TMailEngine::UpdateStatus(uint8_t code, const TStatusData& data) {
  // count is null when data holds another type, and the count rows then change nothing.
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
        int32_t seconds = SecondsSinceMidnight() - TossStart;
        screen_->PacketName(*name, static_cast<int32_t>(Imported), static_cast<int32_t>(Exported),
                            seconds, platform::FreeMemoryKilobytes() );
      }
      return;
    case StatusRow::PacketFrom:
      if (const TNodeAddr* addr = std::get_if<TNodeAddr>(&data)) {
        // The sysop name is left empty when no link is configured for the address.
        const TLink* link = FindLink(*addr);
        screen_->PacketFrom(*addr, link ? link->GetSysop() : std::string());
      }
      return;
    case StatusRow::PacketTo:
      if (const TNodeAddr* addr = std::get_if<TNodeAddr>(&data)) screen_->PacketTo(*addr);
      return;
    case StatusRow::Area:
      // A null area pointer is ignored.
      if (const TArea* const* area = std::get_if<const TArea*>(&data); area && *area)
        screen_->Area((*area)->Rec.BaseTyp, (*area)->GetTag(), static_cast<int32_t>(Imported),
                      static_cast<int32_t>(Exported));
      return;
    case StatusRow::Netmails:
    case StatusRow::Dupes:
    case StatusRow::Bad:
      if (count) screen_->Count(code, *count);
      return;
    default:
      // Any code not listed is taken as a screen row to move to.
      screen_->MoveTo(code);
  }
}
