/*
 * Checks an edited uplink before it is kept, and finds the links that may order areas at it. Check
 * asks its questions through the prompt, so it runs without a window. The edit goes back to the
 * dialog only when the address is unknown and the user answers OK.
 */
#include "programs/configurator/uplink_edit.h"

#include "shared/fileio/file_paths.h"
#include "support/znlib/znstring.h"
#include "ui/commands.h"
#include "ui/message_box.h"

TUplinkEditCheck::Outcome TUplinkEditCheck::Check(const UplinkRecord& copy) {
  if (!config_.FindLink(copy.Aka)) {
    const uint16_t answer =
        prompt_.Ask("Link " + znstring::ADDRTOADDRSTR(copy.Aka) + " ist nicht eingetragen",
                    ui::mfError | ui::mfOKCancel);
    return answer == ui::cmOK ? Outcome::BackToDialog : Outcome::GiveUp;
  }
  // A list file counts as present under its own name or under the home directory. The question is
  // asked only when both are missing, and never when no file is named. On OK the edit goes on to
  // Ok.
  if (!copy.EchoListFile.empty() && !fileutil::FileExists(copy.EchoListFile) &&
      !fileutil::FileExists(config_.HomeDir + copy.EchoListFile) &&
      prompt_.Ask("Arealist-Datei existiert nicht", ui::mfError | ui::mfOKCancel) != ui::cmOK)
    return Outcome::GiveUp;
  return Outcome::Ok;
}

std::vector<TLink*> LinksThatMayOrder(const TProgramBase& config, const UplinkRecord& uplink) {
  std::vector<TLink*> links;
  if (!config.LinkList) return links;
  // Group is one char, so it is compared as a one-letter string.
  for (const auto& link : config.LinkList->Items)
    if (link->TestFlag(LinkFlag::ForwardMgr) && link->InGroup(std::string(1, uplink.Group)) &&
        link->Rec.Level >= uplink.ReadLevel)
      links.push_back(link.get());
  return links;
}
