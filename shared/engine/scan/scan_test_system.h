#pragma once
// A scratch system for scanning tests: an engine with an outbound, a
// netmail folder, two links and a JAM echo area connected to both, and
// helpers to write local messages, read their marks and what the links got.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/config/area.h"
#include "shared/engine/engine_test_home.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"

class ScanTestSystem : public EngineTestHome {
 protected:
  void SetUp() override {
    EngineTestHome::SetUp();
    for (const char* dir : {"out", "netmail", "echo", "local"}) std::filesystem::create_directories(root_ / dir);
    engine_->OutBound = home_ + "out/";
    engine_->TmpOutBound.clear();
    engine_->AkaList = {{2, 240, 100, 0}};
    engine_->NetmailBaseTyp = MsgBaseType::FidoMsg;
    engine_->NetmailPath = home_ + "netmail/";
    engine_->NetmailBase.reset();
    a_ = AddLink({2, 240, 1, 0});
    b_ = AddLink({2, 240, 2, 0});
    echo_.Rec.Tag = "TEST.ECHO";
    echo_.Rec.BaseTyp = MsgBaseType::Jam;
    echo_.Rec.Typ = 'E';
    echo_.Rec.Path = home_ + "echo/test";
    echo_.Rec.MainAka = {2, 240, 100, 0};
    echo_.Rec.Origin = "Testsystem";
    echo_.Links = {a_, b_};
  }
  // Writes a message into the area's base as a message editor would.
  void Put(const TArea& area, const std::string& body, TMsgAttr attr = MsgAttr::Local,
             TNodeAddr dest = {}) {
    auto base = OpenOrCreateMsgBase(area.Rec.BaseTyp, area.Rec.Path, area.Rec.Nr);
    ASSERT_TRUE(base);
    TMemMsg m;
    m.Clear(area.Rec.Typ == 'N' ? MsgType::Netmail : MsgType::Echomail);
    m.SetFrom("Susi Sorglos");
    m.SetTo(area.Rec.Typ == 'N' ? "Hans Muster" : "Alle");
    m.SetSubject("Gruss");
    m.SetOrig({2, 240, 100, 0});
    m.SetDest(dest);
    m.SetAttr(attr, true);
    m.PutString(body + "\r");
    base->WriteMsg(&m);
    ASSERT_EQ(base->Status, 0);
    CloseMsgBase(base);
  }
  // The attributes of every message of the area, in order.
  std::vector<TMsgAttr> Attrs(const TArea& area) {
    std::vector<TMsgAttr> attrs;
    auto base = OpenMsgBase(area.Rec.BaseTyp, area.Rec.Path, area.Rec.Nr);
    if (!base) return attrs;
    TMemMsg m;
    for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
      base->ReadMsg(&m);
      attrs.push_back(m.Header.Attr);
    }
    CloseMsgBase(base);
    return attrs;
  }
  // Whether a further scan of the area, into an empty outbound, goes well
  // and sends nothing.
  bool ScanSendsNothingMore(TArea& area) {
    std::filesystem::remove_all(root_ / "out");
    std::filesystem::create_directories(root_ / "out");
    for (TLink* l : {a_, b_}) l->PacketName.clear();
    return engine_->ScanArea(&area, 1, 65535) && Received(a_).empty() && Received(b_).empty();
  }
  // The texts of the messages in the link's packets.
  std::vector<std::string> Received(TLink* link) {
    std::vector<std::string> texts;
    link->ClosePacket(true);
    for (const auto& entry : std::filesystem::directory_iterator(root_ / "out")) {
      TPktBase p;
      p.SetPath(entry.path().string());
      if (p.Open() != 0) continue;
      TNodeAddr dest;
      p.GetDest(dest);
      if (dest != link->Rec.Address) continue;
      TMemMsg m;
      while (p.Found() && p.ReadMsgInto(m) == 0) texts.emplace_back(m.TextView());
    }
    return texts;
  }

  TArea echo_;
  TLink *a_, *b_;
};
