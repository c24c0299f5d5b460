#include "shared/engine/toss/bad_handover.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

#include "platform/atomic_file.h"
#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "support/txrlib/content_hash.h"
#include "support/znlib/filenames.h"

namespace {

constexpr const char* kStagingName = "bad.tmp/";
constexpr const char* kRecordExtension = ".lst";

void AddText(txrcrc::ContentHash& hash, const std::string& text) {
  // Each text with its end, so no two texts run into each other.
  hash.Add(reinterpret_cast<const uint8_t*>(text.c_str()), text.size() + 1);
}

}  // namespace

TBadHandover::TBadHandover(const std::string& inbound) : inbound_(inbound), staging_(inbound + kStagingName) {}

std::string TBadHandover::StagingFolder() const {
  if (platform::DirectoryExists(staging_)) return staging_;
  const int rc = platform::MakeDirectory(staging_);
  if (rc == 0) return staging_;
  MessageProc(-1, "Fehler: " + staging_ + " nicht angelegt (Fehler " + std::to_string(rc) +
                      "), die Badmails bleiben",
              2);
  return "";
}

uint64_t TBadHandover::ChecksumOf(TMemMsg& msg) {
  txrcrc::ContentHash hash;
  AddText(hash, msg.Header.FromName);
  AddText(hash, msg.Header.ToName);
  AddText(hash, msg.Header.Subject);
  const std::string_view text = msg.TextView();
  hash.Add(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return hash.Value();
}

bool TBadHandover::HandOver(const std::string& staged, TMsgBase& badArea, TMemMsg& msg,
                            const std::vector<TCarried>& carried) {
  std::string lines;
  for (const auto& [number, checksum] : carried) {
    char line[48];
    std::snprintf(line, sizeof line, "%" PRId32 " %016" PRIX64 "\n", number, checksum);
    lines += line;
  }
  // The packet is on the disk: the record, on the disk too, makes it count.
  const std::string record = staged + kRecordExtension;
  const int rc = platform::ReplaceFileAtomically(record, lines);
  if (rc != 0) {
    platform::RemoveFile(staged);
    MessageProc(-1, "Fehler: " + record + " nicht geschrieben (Fehler " + std::to_string(rc) +
                        "), die Badmails bleiben",
                2);
    return false;
  }
  return Complete(record, badArea, msg);
}

bool TBadHandover::Complete(const std::string& record, TMsgBase& badArea, TMemMsg& msg) {
  const std::string staged = record.substr(0, record.size() - std::string(kRecordExtension).size());
  if (platform::PathExists(staged)) {
    // Never over a packet of that name that came in meanwhile.
    const std::string target = inbound_ + znstring::JUSTFILENAME(staged);
    if (platform::PathExists(target) || platform::RenamePath(staged, target) != 0) {
      MessageProc(-1, "Fehler: " + staged + " nicht nach " + inbound_ +
                          " gebracht, die Badmails bleiben bis zum naechsten BAD",
                  2);
      return false;
    }
  }
  std::string lines;
  platform::ReadWholeFile(record, lines);
  std::istringstream in(lines);
  int32_t number = 0;
  std::string hex;
  while (in >> number >> hex) {
    // Only the message as it was read: one the cleaner renumbered into its
    // place stays.
    badArea.SeekMsg(number);
    if (!badArea.Found() || badArea.CurrentMsgNum() != number || badArea.ReadMsg(&msg) != 0) continue;
    if (ChecksumOf(msg) != std::stoull(hex, nullptr, 16)) continue;
    msg.SetAttr(MsgAttr::Scanned | MsgAttr::Sent, true);
    badArea.RewriteHeader(number, msg.Header);
    badArea.DeleteMsg(number);
  }
  platform::RemoveFile(record);
  return true;
}

bool TBadHandover::Recover(TMsgBase& badArea, TMemMsg& msg) {
  if (!platform::DirectoryExists(staging_)) return false;
  bool handedOver = false;
  for (const std::string& name : platform::ListRegularFileNames(staging_ + "*" + kRecordExtension))
    if (Complete(staging_ + name, badArea, msg)) handedOver = true;
  // What no record names is a packet a kill left before it counted, or a
  // record's temporary file: its messages are still in the bad area.
  for (const std::string& name : platform::ListRegularFileNames(staging_ + "*"))
    if (!name.ends_with(kRecordExtension) && !platform::PathExists(staging_ + name + kRecordExtension))
      platform::RemoveFile(staging_ + name);
  LeaveStaging();
  return handedOver;
}

void TBadHandover::LeaveStaging() const {
  // Only an empty folder goes: a packet waiting with its record stays.
  if (platform::DirectoryExists(staging_)) platform::RemoveDirectory(staging_);
}
