#pragma once
// TRecordedOutlet: a TTossOutlet for the toss's tests that keeps the
// netmails and forwards it is handed in memory, opens area bases at their
// paths, and refuses the forwards of the links a test names.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "shared/config/area.h"
#include "shared/config/link.h"
#include "shared/engine/toss/toss_outlet.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"

class TRecordedOutlet : public TTossOutlet {
 public:
  struct Forward {
    TNodeAddr to;
    std::string text;
  };

  std::vector<std::string> netmails;  // subjects
  std::vector<std::string> aliasCopies;
  std::vector<Forward> forwards;
  std::set<const TLink*> refusingLinks;
  int linkPacketCloses = 0;

  void ProcessNetmail(TMemMsg& msg, TLink*, PktClass) override { netmails.push_back(msg.GetSubject()); }
  bool IsAlias(const std::string&) override { return false; }
  void AliasCopy(TMemMsg& msg, TArea&) override { aliasCopies.push_back(msg.GetSubject()); }
  // Where the context's export to links writes a forward: recorded here.
  virtual bool WriteToLink(TLink& link, TMemMsg& msg) {
    if (refusingLinks.count(&link)) return false;
    forwards.push_back({link.Rec.Address, std::string(msg.TextView())});
    return true;
  }
  void CloseLinkPackets() override { ++linkPacketCloses; }
  void MakeRoomForFiles(int, const TArea*) override {}
  std::unique_ptr<TMsgBase> OpenAreaBase(TArea& area) override {
    return OpenMsgBase(area.Rec.BaseTyp, area.Rec.Path, area.Rec.Nr);
  }
  void ReadGroups() override {}
  void ReadUplinks() override {}
};
