#pragma once
// The run as the scan units see it, without a program base: the area bases
// are opened where their records say, what goes to the links is recorded
// (and taken, unless linksTake is cleared), the link packets lose nothing
// and their sync ends as syncOk says, after onSync, when set, has run. It
// also holds what a run hands the scan units: the open-file budget, its
// limit and the MSGID serials.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shared/config/area.h"
#include "shared/config/open_file_budget.h"
#include "shared/engine/scan/scan_marks.h"
#include "shared/engine/scan/scan_outlet.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/msgid_serial.h"

class TFakeScanOutlet : public TScanOutlet, public TScanMarks::TLinkPackets {
 public:
  bool SendToLinks(TArea& area, TMemMsg& msg) override {
    sent.emplace_back(area.Rec.Tag, std::string(msg.TextView()));
    return linksTake;
  }
  TMsgBase* NetmailFolder() override { return folder; }
  void CopyingNetmail(TMsgBase&, TMemMsg&) override {}
  void NoteWritten(const std::string& path) override { written.push_back(path); }
  std::unique_ptr<TMsgBase> OpenAreaBase(TArea& area) override {
    return OpenMsgBase(area.Rec.BaseTyp, area.Rec.Path, area.Rec.Nr);
  }
  void CloseLinkPackets() override { ++packetCloses; }
  std::unique_ptr<TScanMarks> NewMarks(std::size_t handleRoom) override {
    return std::make_unique<TScanMarks>(*this, buffered, forwardMark, watcher, "", handleRoom,
                                        [this](const TScanMarks::TExports& exports) {
                                          synced.push_back(exports);
                                          if (onSync) onSync();
                                          return syncOk;
                                        });
  }
  // Finished at once: a test looks at the marks when the scan has ended.
  void MarkOn(std::unique_ptr<TScanMarks> marks) override {
    ++marksHandedOn;
    marksFinished = marks->Finish() && marksFinished;
  }
  TArea* AreaOfTag(const std::string& tag) override {
    for (TArea* area : areas)
      if (area->Rec.Tag == tag) return area;
    return nullptr;
  }
  void Report(const std::string& text) override { reports.push_back(text); }

  TLink::Loss Flush() override { return {}; }
  TScanMarks::TExports Close(bool& whole) override {
    whole = true;
    return closing;
  }

  bool linksTake = true;
  bool syncOk = true;
  std::function<void()> onSync;
  TScanMarks::TExports closing;              // what closing the packets names
  std::vector<TScanMarks::TExports> synced;  // what each sync was given
  TMsgBase* folder = nullptr;
  std::vector<TArea*> areas;
  bool buffered = false;
  int64_t forwardMark = -1;
  TExportWatcher* watcher = nullptr;
  std::vector<std::pair<std::string, std::string>> sent;
  std::vector<std::string> written, reports;
  int packetCloses = 0;
  int marksHandedOn = 0;
  bool marksFinished = true;  // how Finish of the marks handed on ended
  TOpenFileBudget openFiles;
  uint16_t maxFilesOpen = 200;
  TMsgIdSerials serials;
};
