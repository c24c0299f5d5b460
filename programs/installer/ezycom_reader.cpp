/*
 * Reads the configuration records of the mailbox program and answers the reader's queries from
 * them. The constructor takes the typed directory or the EZY variable, then reads the first record
 * of config.ezy; failing that, Error is set to Unreadable. Next it reads constant.ezy, using zeros
 * of the version's size when that file is incomplete. The getters read fixed offsets of these two
 * strings.
 */
#include "programs/installer/ezycom_reader.h"

#include "programs/installer/foreign_path.h"
#include "programs/installer/record_file.h"
#include "shared/config/config_dir.h"

namespace {

constexpr int kAkaCount = 32;

}  // namespace

TEzycomReader::TEzycomReader(const std::string& typed, const EzycomVersion& version)
    : Version(version) {
  const std::string given = GivenDirectory(typed, "EZY");
  if (given.empty()) {
    Error = MailboxReaderError::NoDirectory;
    return;
  }
  Dir = ConfigDir(given, 255);
  if (ReadFirstRecord(Dir + "config.ezy", kEzyConfigSize, Config) != 0) {
    Error = MailboxReaderError::Unreadable;
    return;
  }
  // Without a complete constant.ezy every answer from it is 0 or empty.
  if (ReadFirstRecord(Dir + "constant.ezy", Version.ConstantSize, Constant) != 0)
    Constant.assign(Version.ConstantSize, '\0');
}

std::string TEzycomReader::EzyMsgBasePath() const {
  return ForeignDir(StringAt(Config, 452), 79);
}

std::string TEzycomReader::NetmailPath() const { return ForeignDir(StringAt(Config, 330), 255); }

std::string TEzycomReader::SysopName() const { return StringAt(Constant, 50); }

bool TEzycomReader::GetAka(int Index, TNodeAddr& Address) const {
  if (Index < 1 || Index > kAkaCount) return false;
  // AKA 1 sits at 423 (415 + 8) and AKA 32 at 671.
  Address = AddrAt(Constant, 415 + 8 * static_cast<size_t>(Index));
  // Zone 0 counts as no address, so the index is in range but false is returned.
  return Address.Zone != 0;
}

bool TEzycomReader::IsMultiline() const { return ByteAt(Constant, 158) != 0; }
