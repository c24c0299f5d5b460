#pragma once
// The numbering of a folder that keeps one file per message ("5.msg",
// "00000005.HTM"): which numbers exist, moving between them, and the
// "lastread" file of such a folder. Numbers below 10000 are kept in a bitmap,
// higher ones (up to 8 digits) in a set.
//
// "lastread" holds 16-bit words; user u's number is the word at offset 4*u.
#include <bitset>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

class TMsgFolder {
 public:
  static constexpr int32_t kBitmapLimit = 10000;
  static constexpr int32_t kNumberLimit = 100000000;  // numbers have at most 8 digits

  // Files are named by the number, zero-padded to `digits` (0: no padding),
  // a dot and `extension` as written for new files; existing files are
  // recognised in any case.
  TMsgFolder(std::string extension, int digits);

  // The folder, ending in '/'.
  void SetDirectory(const std::string& directory) { directory_ = directory; }
  // Message n's file: its name alone, and with the folder.
  std::string Name(int32_t n) const;
  std::string FileName(int32_t n) const { return directory_ + Name(n); }
  const std::string& Directory() const { return directory_; }

  // Forgets the numbers known: the folder is listed again when a number is
  // next asked for. A base opened and then held for a walk (which rescans
  // to see what another program renumbered meanwhile) lists it once, not
  // twice: for a folder of thousands that is as dear as reading many of
  // its messages.
  void Rescan();
  // No number is known, and none is looked for.
  void Clear();
  void Record(int32_t n);
  void Forget(int32_t n);
  bool Exists(int32_t n);
  // The smallest number above n, the largest below n; 0 when there is none.
  int32_t Next(int32_t n) const;
  int32_t Prev(int32_t n) const;
  int32_t High() const;
  // 0x7FFFFFFF when the folder holds no message.
  int32_t Low() const;
  int32_t Count() const;

  // Writes data as a new file behind the highest number known since the
  // last Rescan; a number another program took meanwhile under the same
  // name is skipped, without listing the folder per message. The file is
  // not synced here: the caller makes a batch durable with one sync of the
  // file system. The number written; 0 when no file could be written or no
  // number is left. No half-written file stays behind.
  int32_t WriteNext(std::string_view data);
  // Erases the file of n; true when it existed and is gone.
  bool Erase(int32_t n);
  // Erases every numbered file of the folder and its "lastread", and
  // nothing else of the directory; true when all of them went.
  bool EraseAll();

  int32_t GetLastRead(uint16_t user) const;
  void SetLastRead(uint16_t user, int32_t n) const;

 private:
  std::string directory_;
  std::string extension_;
  int digits_;
  // Lists the folder unless that was done since the last Rescan.
  void EnsureListed() const;
  void Note(int32_t n) const;

  // What the queries see; listed when first asked for.
  mutable bool listed_ = true;
  mutable std::bitset<kBitmapLimit> low_;
  mutable std::set<int32_t> high_;
};
