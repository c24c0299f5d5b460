/*
 * Appends toss messages to one local buffer packet, created on the first Write under a reserved
 * name and counted as one held file. Flush closes the file but keeps the packet, so the next Write
 * reopens it to append. Close also drops the packet and releases the file, so the next Write
 * starts a new one.
 */
#include "shared/engine/toss/toss_buffer.h"

#include "shared/config/open_file_budget.h"
#include "shared/engine/toss/toss_buffer_files.h"
#include "shared/engine/toss/toss_notices.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/pkt_base.h"

namespace {

constexpr int kBufferHandles = 2;

}  // namespace

TTossBuffer::TTossBuffer(const std::string& workDir, TOpenFileBudget& openFiles, TMakeRoom makeRoom,
                         TTossNotices& notices)
    : workDir_(workDir), openFiles_(openFiles), makeRoom_(std::move(makeRoom)), notices_(notices) {}

TTossBuffer::~TTossBuffer() = default;

void TTossBuffer::Flush() {
  // A second Flush, or one with no buffer, does nothing.
  if (buffer_ && !closed_) {
    buffer_->Close();
    closed_ = true;
  }
}

void TTossBuffer::Close() {
  if (!buffer_) return;
  Flush();
  buffer_.reset();
  openFiles_.Release(1);
}

bool TTossBuffer::Write(TMemMsg& msg) {
  if (!buffer_) {
    makeRoom_(kBufferHandles);
    const std::string name = ReserveTossBufferName(workDir_);
    auto buffer = std::make_unique<TPktBase>();
    buffer->SetPath(name);
    // On failure buffer_ stays null, so nothing is held and the next Write tries to create a
    // buffer again.
    if (name.empty() || buffer->Create(0, 0) != MsgBaseStatus::Ok) {
      MessageProc(-1, "schwerer Fehler: lokales Msg Buffer File konnte nicht erstellt werden", 255);
      notices_.NoteStoreFailure("");
      return false;
    }
    buffer_ = std::move(buffer);
    closed_ = false;
    // Released by Close.
    openFiles_.Hold(1);
  } else if (closed_) {
    if (buffer_->Open() != MsgBaseStatus::Ok) {
      MessageProc(-1, "Error: schreiben in local-Tossfile fehlgeschlagen", 255);
      notices_.NoteStoreFailure("");
      return false;
    }
    closed_ = false;
  }
  if (buffer_->WriteMsg(&msg) != 0 || buffer_->Status != MsgBaseStatus::Ok) {
    MessageProc(-1, "Error: schreiben in local-Tossfile fehlgeschlagen", 255);
    notices_.NoteStoreFailure("");
    return false;
  }
  return true;
}
