/*
 * Keeps a text record of the netmails a toss is about to store, so that a run after a kill can ask
 * the folder whether one is there already. Load reads the record and keeps only the entries of
 * packets that still exist. StoredBefore tests a netmail against those entries and reads the
 * folder's MSGIDs and senders once. NoteStoring appends one entry per netmail, and Prune rewrites
 * the record when the toss ends.
 */
#include "shared/engine/toss/netmail_ledger.h"

#include <cstdio>
#include <sstream>

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "support/znlib/strcrc.h"

namespace {

constexpr const char* kMsgId = "\x01MSGID:";

// The key is written as eight upper-case hex digits of its unsigned value, so -1 becomes
// "FFFFFFFF"; hex holds those eight digits and the closing NUL.
std::string LineOf(int32_t key, const std::string& packet) {
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<uint32_t>(key));
  return std::string(hex) + " " + packet + "\n";
}

}  // namespace

bool TNetmailLedger::KeyOf(TMemMsg& msg, int32_t& key) {
  std::string msgid;
  msg.GetKludge(kMsgId, msgid);
  if (msgid.empty()) return false;
  // No control line holds a CR: the two parts cannot run into each other.
  key = znstring::STRCRC(msgid + "\r" + msg.GetFrom());
  return true;
}

// Every field except failureReported_ starts over, the folder cache included. A missing or
// unreadable record leaves before_ empty, so StoredBefore then answers false for every netmail.
void TNetmailLedger::Load(const std::string& file) {
  appender_.Close();
  file_ = file;
  before_.clear();
  added_.clear();
  folderRead_ = false;
  inFolder_.clear();
  std::string text;
  if (file_.empty() || platform::ReadWholeFile(file_, text) != 0) return;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // A line cut short by a kill has no packet that is there.
    if (line.size() < 10 || line[8] != ' ') continue;
    const std::string packet = line.substr(9);
    // Entries whose packet is gone are dropped here, and Prune later drops them from the file too.
    if (!platform::PathExists(packet)) continue;
    uint32_t key = 0;
    // A line whose first eight characters are not hex is skipped.
    if (std::sscanf(line.c_str(), "%8X", &key) != 1) continue;
    before_.insert({static_cast<int32_t>(key), packet});
  }
}

void TNetmailLedger::ReadFolder(TMsgBase& folder) {
  folderRead_ = true;
  TMemMsg stored;
  std::string msgid;
  for (folder.SeekMsg(folder.LowMsgNum()); folder.Found(); folder.SeekNext()) {
    if (folder.ReadMsg(&stored) != 0) continue;
    stored.GetKludge(kMsgId, msgid);
    if (!msgid.empty()) inFolder_.insert({msgid, stored.GetFrom()});
  }
}

bool TNetmailLedger::StoredBefore(const std::string& packet, TMemMsg& msg, TMsgBase* folder) {
  int32_t key = 0;
  // The cheap tests come first, so the folder is read only for a netmail whose checksum and packet
  // are in the record. The folder test then compares the full MSGID and sender, so a checksum
  // shared by chance does not stop a netmail from being stored.
  if (!folder || before_.empty() || !KeyOf(msg, key) || !before_.count({key, packet})) return false;
  if (!folderRead_) ReadFolder(*folder);
  std::string msgid;
  msg.GetKludge(kMsgId, msgid);
  return inFolder_.count({msgid, msg.GetFrom()}) > 0;
}

void TNetmailLedger::NoteStoring(const std::string& packet, TMemMsg& msg) {
  int32_t key = 0;
  if (file_.empty() || !KeyOf(msg, key)) return;
  // The entry goes into added_ even when the append below fails, so Prune still writes it if its
  // packet remains.
  added_.push_back({key, packet});
  int rc = appender_.IsOpen() ? 0 : appender_.Open(file_, platform::OpenMode::kAppend);
  if (rc == 0) rc = appender_.Write(LineOf(key, packet));
  if (rc != 0 && !failureReported_) {
    failureReported_ = true;
    MessageProc(-1, "Fehler: " + file_ + " nicht geschrieben (Fehler " + std::to_string(rc) +
                        "): ein Abbruch kann Netmails doppelt speichern",
                2);
  }
}

int TNetmailLedger::Prune() {
  appender_.Close();
  if (file_.empty()) return 0;
  std::set<TEntry> left;
  for (const TEntry& entry : before_)
    if (platform::PathExists(entry.second)) left.insert(entry);
  for (const TEntry& entry : added_)
    if (platform::PathExists(entry.second)) left.insert(entry);
  added_.clear();
  // When no entry is left the record is removed, and RemoveFile's code is returned.
  if (left.empty()) return platform::PathExists(file_) ? platform::RemoveFile(file_) : 0;
  std::string text;
  for (const TEntry& entry : left) text += LineOf(entry.first, entry.second);
  return platform::ReplaceFileAtomically(file_, text);
}
