/*
 * Turns a stored base type and a path into a base object of the matching format, then runs
 * SetBoard and either Open or Create, depending on the entry point. NewMsgBase is the shared first
 * step. It refuses an empty path and reports a type that Construct cannot build. OpenMsgBase,
 * OpenOrCreateMsgBase and CreateMsgBase build on it and hand back null on any later failure.
 * CloseMsgBase and DisposeMsgBase differ only in whether Close runs before the object is
 * destroyed.
 */
#include "shared/msgbase/msgbase_factory.h"

#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/ezycom_base.h"
#include "shared/msgbase/fido_msg_base.h"
#include "shared/msgbase/hdr_dat_base.h"
#include "shared/msgbase/hudson_base.h"
#include "shared/msgbase/html_base.h"
#include "shared/msgbase/jam_base.h"
#include "shared/msgbase/pkt_base.h"
#include "shared/msgbase/squish_base.h"

namespace {

// Passthrough and Unknown leave the switch and reach the null return, which NewMsgBase then
// reports with the stored letter.
std::unique_ptr<TMsgBase> Construct(MsgBaseType type) {
  switch (type) {
    case MsgBaseType::FidoMsg: return std::make_unique<TFidoMsgBase>();
    case MsgBaseType::Jam: return std::make_unique<TJamBase>();
    case MsgBaseType::Pkt: return std::make_unique<TPktBase>();
    case MsgBaseType::Squish: return std::make_unique<TSquishBase>();
    case MsgBaseType::Hudson: return std::make_unique<THudsonBase>();
    case MsgBaseType::Ezycom: return std::make_unique<TEzycomBase>();
    case MsgBaseType::HdrDat: return std::make_unique<THdrDatBase>();
    case MsgBaseType::Html: return std::make_unique<THtmlBase>();
    case MsgBaseType::Passthrough:
    case MsgBaseType::Unknown: break;
  }
  return nullptr;
}

// Creates the base; a failure disposes of it.
std::unique_ptr<TMsgBase> CreateNew(std::unique_ptr<TMsgBase> base) {
  // Create is checked before anything is logged, so the debug line appears only for a created
  // base. On failure the unique_ptr dies here and destroys the object without Close.
  if (base->Create(0, 0) != 0) return nullptr;
  if (DebugMode) MessageProc(0, "Create Area successfull " + base->Path, 1);
  return base;
}

}  // namespace

std::unique_ptr<TMsgBase> NewMsgBase(StoredBaseType type, const std::string& path) {
  // The empty path is refused silently before any type check, so even Passthrough with an empty
  // path makes no report.
  if (path.empty()) return nullptr;
  std::unique_ptr<TMsgBase> base = Construct(type.Type());
  if (!base) {
    MessageProc(-1, "unknown area basetyp =" + std::string(1, type.Letter()) + " with path " + path, 4);
    return nullptr;
  }
  base->SetPath(path);
  return base;
}

std::unique_ptr<TMsgBase> OpenMsgBase(StoredBaseType type, const std::string& path, uint16_t board) {
  std::unique_ptr<TMsgBase> base = NewMsgBase(type, path);
  if (!base) return nullptr;
  base->SetBoard(board);
  // A failed Open is not reported here: the base is destroyed on return and the caller sees only
  // null.
  if (base->Open() != 0) return nullptr;
  return base;
}

std::unique_ptr<TMsgBase> OpenOrCreateMsgBase(StoredBaseType type, const std::string& path, uint16_t board,
                                              uint16_t* openStatus) {
  std::unique_ptr<TMsgBase> base = NewMsgBase(type, path);
  if (!base) return nullptr;
  base->SetBoard(board);
  if (base->Exists()) {
    if (base->Open() != 0) {
      // Status is copied only on this path. A created base and a base that opened leave openStatus
      // unwritten.
      if (openStatus) *openStatus = base->Status;
      return nullptr;
    }
    return base;
  }
  // The boards of a Hudson directory share their files: one missing file
  // must not make us empty the others.
  if (base->PartlyExists()) {
    MessageProc(-1, "Messagebase unvollständig, nicht neu angelegt: " + base->Path, 4);
    return nullptr;
  }
  return CreateNew(std::move(base));
}

std::unique_ptr<TMsgBase> CreateMsgBase(StoredBaseType type, const std::string& path, uint16_t board) {
  std::unique_ptr<TMsgBase> base = NewMsgBase(type, path);
  if (!base) return nullptr;
  base->SetBoard(board);
  return CreateNew(std::move(base));
}

bool CloseMsgBase(std::unique_ptr<TMsgBase>& base) {
  if (!base) return false;
  // Close's result is taken before reset, and the pointer is cleared even if Close fails, so a
  // second call finds null and returns false.
  const bool closed = base->Close() == 0;
  base.reset();
  return closed;
}

bool DisposeMsgBase(std::unique_ptr<TMsgBase>& base) {
  base.reset();
  return true;
}

int64_t MaxTextLengthOf(MsgBaseType type) {
  // The product is widened to int64_t before multiplying. For HdrDat the limit minus 2 leaves room
  // for the line end and closing 0 the base adds, so a text of exactly this length still fits.
  if (type == MsgBaseType::Hudson) return THudsonBase::MaxTextBlocks * static_cast<int64_t>(hudson::kBlockText);
  if (type == MsgBaseType::HdrDat) return UINT16_MAX - 2;
  return INT64_MAX;
}
