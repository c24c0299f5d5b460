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

std::unique_ptr<TMsgBase> Construct(char upper) {
  switch (upper) {
    case 'N': return std::make_unique<TFidoMsgBase>();
    case 'J': return std::make_unique<TJamBase>();
    case 'K': return std::make_unique<TPktBase>();
    case 'S': return std::make_unique<TSquishBase>();
    case 'H': return std::make_unique<THudsonBase>();
    case 'E': return std::make_unique<TEzycomBase>();
    case 'R': return std::make_unique<THdrDatBase>();
    case 'L': return std::make_unique<THtmlBase>();
    default: return nullptr;
  }
}

// Creates the base; a failure disposes of it.
std::unique_ptr<TMsgBase> CreateNew(std::unique_ptr<TMsgBase> base) {
  if (base->Create(0, 0) != 0) return nullptr;
  if (DebugMode) MessageProc(0, "Create Area successfull " + base->Path, 1);
  return base;
}

}  // namespace

std::unique_ptr<TMsgBase> NewMsgBase(char type, const std::string& path) {
  if (path.empty()) return nullptr;
  const char upper = (type >= 'a' && type <= 'z') ? static_cast<char>(type - 'a' + 'A') : type;
  std::unique_ptr<TMsgBase> base = Construct(upper);
  if (!base) {
    MessageProc(-1, "unknown area basetyp =" + std::string(1, type) + " with path " + path, 4);
    return nullptr;
  }
  base->SetPath(path);
  return base;
}

std::unique_ptr<TMsgBase> OpenMsgBase(char type, const std::string& path, uint16_t board) {
  std::unique_ptr<TMsgBase> base = NewMsgBase(type, path);
  if (!base) return nullptr;
  base->SetBoard(board);
  if (base->Open() != 0) return nullptr;
  return base;
}

std::unique_ptr<TMsgBase> OpenOrCreateMsgBase(char type, const std::string& path, uint16_t board) {
  std::unique_ptr<TMsgBase> base = NewMsgBase(type, path);
  if (!base) return nullptr;
  base->SetBoard(board);
  if (base->Exists()) {
    if (base->Open() != 0) return nullptr;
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

std::unique_ptr<TMsgBase> CreateMsgBase(char type, const std::string& path, uint16_t board) {
  std::unique_ptr<TMsgBase> base = NewMsgBase(type, path);
  if (!base) return nullptr;
  base->SetBoard(board);
  return CreateNew(std::move(base));
}

bool CloseMsgBase(std::unique_ptr<TMsgBase>& base) {
  if (!base) return false;
  const bool closed = base->Close() == 0;
  base.reset();
  return closed;
}

bool DisposeMsgBase(std::unique_ptr<TMsgBase>& base) {
  base.reset();
  return true;
}

int64_t MaxTextLengthOf(char type) {
  if (type == 'H' || type == 'h') return THudsonBase::MaxTextBlocks * static_cast<int64_t>(hudson::kBlockText);
  if (type == 'R' || type == 'r') return UINT16_MAX - 2;
  return INT64_MAX;
}
