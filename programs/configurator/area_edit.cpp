/*
 * Checks an area edited on a copy and carries it into the original. Check runs CheckFields, then
 * EnsureBase. CheckFields reports each error through the prompt and normalizes the copy's base
 * letter, path, levels and message counts. EnsureBase offers to create base files that are
 * missing. Apply can then convert the messages after a change of base type and offer to erase the
 * old base, before the copy's record and links replace the original's. StoresNothing and
 * EraseAreaFiles are also used by area deletion.
 */
#include "programs/configurator/area_edit.h"

#include <cstring>

#include "shared/config/area_letters.h"
#include "shared/fileio/file_paths.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "support/znlib/znstring.h"
#include "ui/commands.h"
#include "ui/message_box.h"

using ui::cmYes;
using ui::mfConfirmation;
using ui::mfError;
using ui::mfInformation;
using ui::mfNoButton;
using ui::mfOKButton;
using ui::mfYesButton;

namespace {

bool IsFolderType(MsgBaseType type) { return type == MsgBaseType::Html || type == MsgBaseType::FidoMsg; }
bool IsFileStemType(MsgBaseType type) { return type == MsgBaseType::Jam || type == MsgBaseType::Squish; }
// Types whose base is found by the board number alone, or that store nothing.
bool NeedsNoPath(MsgBaseType type) {
  return type == MsgBaseType::Ezycom || type == MsgBaseType::Hudson || type == MsgBaseType::Passthrough;
}

bool EndsInDelimiter(const std::string& path) {
  return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

// The name part of a path: behind the last '/', '\' or ':'.
std::string NamePart(const std::string& path) {
  // ':' counts as a separator too, so a drive prefix is not taken as part of the name.
  const size_t cut = path.find_last_of("/\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

// Unlike CopyAreaForNew, this copy keeps the traffic counters and the statistics date.
std::unique_ptr<TArea> CopyArea(const TArea& area) {
  auto copy = std::make_unique<TArea>();
  copy->Rec = area.Rec;
  copy->Links = area.Links;
  return copy;
}

bool TAreaEditCheck::CheckFields(TArea& copy, const TArea* original) {
  AreaRecord& r = copy.Rec;
  bool ok = true;
  // An error does not stop the checks: each later check still runs and shows its own message, and
  // the result is false.
  const auto error = [&](const std::string& text) {
    prompt_.Ask(text, mfError | mfOKButton);
    ok = false;
  };
  // The letter is upper-cased before it is looked up in kAreaBaseTypes, so "j" is taken as JAM.
  r.BaseTyp = StoredBaseType::FromLetter(Upper(r.BaseTyp.Letter()));
  if (r.BaseTyp.Letter() == 0 || std::strchr(kAreaBaseTypes, r.BaseTyp.Letter()) == nullptr)
    error("Messagebase-Typen H=Hudson J=Jam N=Netmail*.MSG S=Squish P=Passthrough E=EzyCom L=HTML");
  if (IsFolderType(r.BaseTyp.Type())) {
    // Folder types need a path of at least three characters, or the check fails without a message.
    // A path that does not end in a delimiter gets a '/' appended, for example "msgs" becomes
    // "msgs/", cut to kAreaPathSize.
    if (r.Path.size() < 3)
      ok = false;
    else if (!EndsInDelimiter(r.Path))
      r.Path = (r.Path + "/").substr(0, kAreaPathSize);
  } else if (IsFileStemType(r.BaseTyp.Type())) {
    while (EndsInDelimiter(r.Path)) r.Path.pop_back();
    // File-stem types lose trailing delimiters first. Only the name part is searched for '.', so
    // dots in directory names are allowed.
    if (NamePart(r.Path).find('.') != std::string::npos)
      error("Im Dateinamen ist kein \".\" zulässig");
    if (r.Path.size() < 3) ok = false;
  }
  if (!NeedsNoPath(r.BaseTyp.Type()) && r.Path.empty()) error("kein Pfad zur Messagbase angegeben");
  // A Hudson area needs a board number from 1 to 200.
  if (r.BaseTyp == MsgBaseType::Hudson && (r.Nr == 0 || r.Nr > 200))
    error("in Hudson-MsgBase muss Areanummer zwischen 1 - 200 liegen");
  // The area being edited is excluded, so it may keep its own number. Every other area with the
  // same number gets its own message.
  if (r.Nr != 0 && areas_) {
    for (const auto& other : areas_->Items) {
      if (other.get() == original || other->Rec.Nr != r.Nr) continue;
      error("Areanummer ist bereits vergeben\rfür " + other->Rec.Tag);
    }
  }
  // A read level above the write level is corrected down to the write level with a notice, without
  // failing the check.
  if (r.WriteLevel < r.ReadLevel) {
    prompt_.Ask("Lese-Level ist höher als Schreib-Level\rsetze Lese-Level = Schreib-Level",
                mfInformation | mfOKButton);
    r.ReadLevel = r.WriteLevel;
  }
  if (r.MaxMsgs < r.MinMsgs) {
    prompt_.Ask("min. Msg Anzahl ist größer als max. Msg Anzahl", mfInformation | mfOKButton);
    // MinMsgs is reset to 0, not raised to MaxMsgs.
    r.MinMsgs = 0;
  }
  // An uplink that is not among the connected links only gets a notice; the check still passes.
  if (r.Uplink.Zone != 0) {
    bool connected = false;
    for (const TLink* link : copy.Links)
      connected |= znstring::SAMEADDR(link->Rec.Address, r.Uplink);
    if (!connected)
      prompt_.Ask("Uplink nicht in List angeschlossener Links enthalten", mfInformation | mfOKButton);
  }
  return ok;
}

bool TAreaEditCheck::EnsureBase(const TArea& copy) {
  const AreaRecord& r = copy.Rec;
  if (StoresNothing(r.BaseTyp)) return true;
  auto base = OpenMsgBase(r.BaseTyp, copy.GetPath(Boards()), r.Nr);
  if (!base) {
    // Any answer other than Yes accepts the edit without creating files.
    if (prompt_.Ask("Area-Dateien nicht gefunden\rjetzt erstellen ?",
                    mfConfirmation | mfYesButton | mfNoButton) != cmYes)
      return true;
    base = OpenOrCreateMsgBase(r.BaseTyp, copy.GetPath(Boards()), r.Nr);
    if (!base) {
      prompt_.Ask("Area-Dateien lassen sich nich erstellen", mfError | mfOKButton);
      return false;
    }
  }
  CloseMsgBase(base);
  return true;
}

bool TAreaEditCheck::Check(TArea& copy, const TArea* original) {
  // The && means EnsureBase, and its file question, only runs when all fields are valid.
  return CheckFields(copy, original) && EnsureBase(copy);
}

bool TAreaEditCheck::ConvertMessages(const TArea& oldArea, const TArea& newArea) {
  auto from = OpenMsgBase(oldArea.Rec.BaseTyp, oldArea.GetPath(Boards()), oldArea.Rec.Nr);
  auto to = OpenOrCreateMsgBase(newArea.Rec.BaseTyp, newArea.GetPath(Boards()), newArea.Rec.Nr);
  if (!from || !to) {
    prompt_.Ask("Konvertierung fehlgeschlagen\rmin. eine Base ließ sich nicht öffnen",
                mfError | mfOKButton);
    if (from) CloseMsgBase(from);
    if (to) CloseMsgBase(to);
    return false;
  }
  bool complete = true;
  TMemMsg msg(settings_.MsgBufSize);
  // Messages are read from number 1 on. A message that fails to read is skipped and marks the
  // conversion incomplete, but the loop goes on.
  for (from->SeekMsg(1); from->Found(); from->SeekNext()) {
    if (from->ReadMsg(&msg) != 0) {
      complete = false;
      continue;
    }
    // The numbers of the old base mean nothing in the new one.
    msg.SetReplyTo(0);
    msg.SetFirstReply(0);
    if (to->WriteMsg(&msg) != 0) complete = false;
  }
  CloseMsgBase(from);
  // A failed close of the target also makes the conversion incomplete.
  if (!CloseMsgBase(to)) complete = false;
  if (!complete)
    prompt_.Ask("Konvertierung fehlgeschlagen\rnicht jede Msg wurde übernommen", mfError | mfOKButton);
  return complete;
}

void TAreaEditCheck::Apply(TArea& area, const TArea& copy) {
  const MsgBaseType oldType = area.Rec.BaseTyp.Type();
  const MsgBaseType newType = copy.Rec.BaseTyp.Type();
  // The chain stops at the first false. Conversion is offered only when the old type is set, the
  // types differ and neither is Passthrough. Erasing is offered only after Yes and a complete
  // conversion.
  if (!area.Rec.BaseTyp.IsBlank() && oldType != newType && oldType != MsgBaseType::Passthrough &&
      newType != MsgBaseType::Passthrough &&
      prompt_.Ask("Base-Format geändert, sollen vorhandene Msgs konvertiert werden",
                  mfConfirmation | mfYesButton | mfNoButton) == cmYes &&
      ConvertMessages(area, copy) &&
      // Only a base whose messages are safe in the new one is offered for erasing.
      prompt_.Ask("Base-Format geändert, alte Msgbase löschen",
                  mfConfirmation | mfYesButton | mfNoButton) == cmYes) {
    EraseAreaFiles(area, Boards());
  }
  // The record is replaced even when the conversion was declined or failed.
  area.Rec = copy.Rec;
  area.Links.clear();
  // Links are connected again through Connect against links_ instead of being copied.
  for (TLink* link : copy.Links) area.Connect(link, links_);
  area.Modified = true;
}

bool StoresNothing(StoredBaseType type) {
  return type == MsgBaseType::Passthrough || type.Letter() == kNoBaseLetter;
}

bool EraseAreaFiles(const TArea& area, BoardDirs boards) {
  // False both for types that store nothing and for a base that does not open.
  if (StoresNothing(area.Rec.BaseTyp)) return false;
  auto base = OpenMsgBase(area.Rec.BaseTyp, area.GetPath(boards), area.Rec.Nr);
  if (!base) return false;
  base->EraseBase();
  base.reset();
  return true;
}
