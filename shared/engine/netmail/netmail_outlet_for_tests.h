#pragma once
// TRecordedNetmailOutlet: a TNetmailOutlet for the netmail wing's tests that
// keeps what it is handed in memory and takes its alias names from the
// test instead of the alias file.
#include <string>
#include <utility>
#include <vector>

#include "shared/config/alias_list.h"
#include "shared/engine/netmail/netmail_outlet.h"
#include "shared/msgbase/mem_msg.h"

class TRecordedNetmailOutlet : public TNetmailOutlet {
 public:
  // aliases: the context's list, which ReadAliases fills with aliasFile.
  explicit TRecordedNetmailOutlet(TAliasList& aliases) : aliases_(aliases) {}

  void KeepForLater(TMemMsg& msg) override { kept.push_back(msg.GetSubject()); }
  void NoteWritten(const std::string& path) override { written.push_back(path); }
  void NoteStoreFailure() override { ++storeFailures; }
  void Report(const std::string& text) override { reports.push_back(text); }
  void QueuePack() override { ++packs; }
  bool AppendToLinkPacket(TLink&, TMemMsg& msg) override {
    packed.push_back(msg.GetSubject());
    return true;
  }
  void CloseLinkPackets() override {}
  void MoveToBad(TMemMsg& msg) override { bad.push_back(msg.GetSubject()); }
  void SayErr(const TNodeAddr&, int16_t code, const std::string&) override { sayErrs.push_back(code); }
  void ReadAliases() override {
    ++aliasReads;
    for (const auto& [name, area] : aliasFile) aliases_.Add(name, area, [](const std::string&) { return true; });
  }

  // The alias file's names and areas, read by ReadAliases.
  std::vector<std::pair<std::string, std::string>> aliasFile;
  std::vector<std::string> kept, written, reports, packed, bad;
  std::vector<int16_t> sayErrs;
  int storeFailures = 0, packs = 0, aliasReads = 0;

 private:
  TAliasList& aliases_;
};
