// The local buffer packets in WorkPath ("localpkt.000" to "localpkt.FFF"):
// echomail of a two-pass toss, and whatever could not go into its base at
// once, waiting for the TOSSII task. Also the relink requests.
#include <cstdio>

#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "shared/config/language_table.h"
#include "shared/engine/mail_engine.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/znstring.h"

namespace {

constexpr int kBufferNames = 0x1000;
constexpr int32_t kRelinkBuffer = 40000;

std::string BufferExtension(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%03X", n & 0xFFF);
  return buf;
}

}  // namespace

void TMailEngine::FlushTossBuffer() {
  if (TossBuffer && !TossBufferClosed) {
    TossBuffer->Close();
    TossBufferClosed = true;
  }
}

bool TMailEngine::WriteTossBuffer(TMemMsg* msg) {
  if (!msg) {
    if (TossBuffer) {
      FlushTossBuffer();
      TossBuffer.reset();
      if (OpenFileCount > 0) --OpenFileCount;
    }
    return false;
  }
  if (!TossBuffer) {
    if (OpenFileCount + 2 > MaxFilesOpen) {
      CloseLinkPackets(nullptr, 2);
      if (OpenFileCount + 2 > MaxFilesOpen) CloseAreaBases(nullptr, 2);
    }
    const std::string name = NewTossBufferName();
    auto buffer = std::make_unique<TPktBase>();
    buffer->SetPath(name);
    if (name.empty() || buffer->Create(0, 0) != MsgBaseStatus::Ok) {
      MessageProc(-1, "schwerer Fehler: lokales Msg Buffer File konnte nicht erstellt werden", 255);
      NoteStoreFailure();
      return false;
    }
    TossBuffer = std::move(buffer);
    TossBufferClosed = false;
    ++OpenFileCount;
  } else if (TossBufferClosed) {
    if (TossBuffer->Open() != MsgBaseStatus::Ok) {
      MessageProc(-1, "Error: schreiben in local-Tossfile fehlgeschlagen", 255);
      NoteStoreFailure();
      return false;
    }
    TossBufferClosed = false;
  }
  if (TossBuffer->WriteMsg(msg) != 0 || TossBuffer->Status != MsgBaseStatus::Ok) {
    MessageProc(-1, "Error: schreiben in local-Tossfile fehlgeschlagen", 255);
    NoteStoreFailure();
    return false;
  }
  return true;
}

std::string TMailEngine::NewTossBufferName() {
  for (int n = 0; n < kBufferNames; ++n) {
    const std::string name = WorkPath + "localpkt." + BufferExtension(n);
    if (platform::PathExists(name)) continue;
    // Reserve it at once, so no other line takes it.
    if (platform::WriteWholeFile(name, "") != 0) return "";
    return name;
  }
  // All 4096 names are taken: the search ends without one.
  return "";
}

std::unique_ptr<std::vector<std::string>> TMailEngine::ListLocalPkts(const std::string& dir) {
  if (dir.empty()) return nullptr;
  std::unique_ptr<std::vector<std::string>> list;
  for (const platform::FileInfo& info : platform::ListDirectory(dir + "localpkt.*")) {
    if (!info.isRegular || info.name.size() <= 3) continue;
    if (!list) list = std::make_unique<std::vector<std::string>>();
    list->push_back(dir + info.name);
  }
  return list;
}

bool TMailEngine::Relink(bool onlyUplinked) {
  if (!LinkList || !AreaList || !NetmailBase) return false;
  MessageProc(0, "Relink Areas", 4);
  TMemMsg msg(kRelinkBuffer);
  if (!msg.HasBuffer()) return false;
  bool written = false;
  for (const auto& link : LinkList->Items) {
    msg.Clear(MsgType::Netmail);
    msg.SetAttr(MsgAttr::Local | MsgAttr::Private, true);
    msg.SetOrig(link->Rec.UseAka);
    msg.SetDest(link->Rec.Address);
    msg.SetTo("AREAMGR");
    msg.SetFrom(SysopName.empty() ? "Sysop" : SysopName);
    msg.SetSubject(link->Rec.MgrPwd);
    msg.SetMsgId();
    msg.SetIntl();
    msg.SetKludge("\x01PID:", ProgName + " v" + ProgVersion);
    int lines = 0;
    for (const auto& area : AreaList->Items) {
      if (area->Links.empty() || area->TestFlag(AreaFlag::Passive) ||
          area->Rec.Typ != AreaKind::Echomail)
        continue;
      const bool wanted = onlyUplinked ? area->UplinkLink() == link.get()
                                       : area->IsConnected(link.get());
      if (wanted && msg.AppendLine("+" + area->Rec.Tag)) ++lines;
    }
    if (lines == 0) continue;
    msg.AppendLine("---");
    if (NetmailBase->WriteMsg(&msg) == 0) {
      NoteWrittenPath(NetmailBase->Path);
      MessageProc(0, "Relink Msg an " + znstring::ADDRTOADDRSTR(link->Rec.Address), 2);
      written = true;
    }
  }
  MessageProc(0, "Relink Areas beendet", 4);
  return written;
}
