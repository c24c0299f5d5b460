// The LINK command: the reply chains of every area, or with /NEW only of
// the areas that the toss listed in the import list.
#include <algorithm>
#include <string>

#include "platform/file_system.h"
#include "programs/cleaner/cleaner.h"
#include "shared/config/area.h"
#include "shared/config/text_lines.h"
#include "shared/fileio/message_proc.h"
#include "shared/fileio/planted_file.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "support/znlib/znstring.h"

void TCleaner::LinkArea(TArea* area) {
  if (!area || !ReplyChains) return;
  MessageProc(1, area->Rec.Tag, 4);
  const MsgBaseType type = area->Rec.BaseTyp.Type();
  if (type != MsgBaseType::Ezycom && type != MsgBaseType::Hudson && type != MsgBaseType::Jam &&
      type != MsgBaseType::FidoMsg && type != MsgBaseType::Squish)
    return;
  // Hudson and Ezycom boards keep no path of their own: they lie in the
  // directory of their format.
  if (NoBaseYet(type, area->GetPath(Boards()), area->Rec.Nr)) return;
  auto base = OpenMsgBase(type, area->GetPath(Boards()), area->Rec.Nr);
  if (!base) {
    ReportFailure("Fehler beim Öffnen " + area->Rec.Tag + " (" + area->GetPath(Boards()) + ")");
    return;
  }
  TMemMsg msg(MsgBufSize);
  for (base->SeekMsg(std::max(1, base->LowMsgNum())); base->Found(); base->SeekNext()) {
    base->ReadMsg(&msg);
    ReplyChains->AddByKludge(&msg, base->CurrentMsgNum());
  }
  ReplyChains->LinkByReply();
  if (!ReplyChains->WriteLinks(*base)) ReportFailure("Fehler beim Schreiben der Links " + area->Rec.Tag);
  CloseMsgBase(base);
  ReplyChains->FreeAll();
}

void TCleaner::CmdLink() {
  MessageProc(2, "Link Msgs (erzeuge link-reply-chain)", 4);
  if (!Args.New) {
    MessageProc(3, "Alle Areas", 4);
    for (const auto& area : AreaList->Items) {
      LinkArea(area.get());
      if (StopRequested()) return;
    }
    return;
  }
  MessageProc(3, "nur Areas mit NEW Messages (import.log)", 4);
  if (ImportLog.empty()) {
    MessageProc(-1, "keine Import.log Datei configuriert", 4);
    return;
  }
  std::string content;
  // Its folder may be a bulletin-board program's: no link there is followed.
  if (platform::ReadWholeFileGuarded(ImportLog, content) != 0) {
    if (!fileutil::ReportPlantedFile(ImportLog, "gelesen", false)) MessageProc(3, "kein import.log vorhanden", 4);
    return;
  }
  for (const std::string& line : TextLines(content)) {
    const std::string tag = znstring::STUPCASE(znstring::TRIM(line));
    if (!tag.empty()) LinkArea(FindArea(tag));
    if (StopRequested()) return;
  }
}
