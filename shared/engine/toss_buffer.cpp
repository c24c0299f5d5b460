// The local buffer packet the toss appends to (toss_buffer_files.h).
#include "shared/engine/mail_engine.h"
#include "shared/engine/toss_buffer_files.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/pkt_base.h"

// Keeps the toss's local buffer packet. WriteTossBuffer creates it lazily under a reserved name in
// the work path, reopens it after FlushTossBuffer closed it, and drops it when given a null
// message. TossBufferClosed tells the open and closed states apart. One open-file slot is held
// while the object exists.
void TMailEngine::FlushTossBuffer() {
  if (TossBuffer && !TossBufferClosed) {
    TossBuffer->Close();
    TossBufferClosed = true;
  }
}

bool TMailEngine::WriteTossBuffer(TMemMsg* msg) {
  // A null message means finish: flush, drop the packet and release its open-file slot; this path
  // always returns false.
  if (!msg) {
    if (TossBuffer) {
      FlushTossBuffer();
      TossBuffer.reset();
      OpenFiles.Release(1);
    }
    return false;
  }
  if (!TossBuffer) {
    // Frees room for two files, closing link packets first and area bases only if still needed.
    if (OpenFiles.Held() + 2 > MaxFilesOpen) {
      CloseLinkPackets(nullptr, 2);
      if (OpenFiles.Held() + 2 > MaxFilesOpen) CloseAreaBases(nullptr, 2);
    }
    const std::string name = ReserveTossBufferName(WorkPath);
    auto buffer = std::make_unique<TPktBase>();
    buffer->SetPath(name);
    if (name.empty() || buffer->Create(0, 0) != MsgBaseStatus::Ok) {
      MessageProc(-1, "schwerer Fehler: lokales Msg Buffer File konnte nicht erstellt werden", 255);
      NoteStoreFailure();
      return false;
    }
    TossBuffer = std::move(buffer);
    TossBufferClosed = false;
    OpenFiles.Hold(1);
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
