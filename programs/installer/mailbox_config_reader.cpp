/*
 * Holds the error texts of TMailboxConfigReader and the field helpers the readers use on raw
 * records. Each helper builds its own bytes::Reader over the record and seeks to the offset. The
 * helpers therefore share no position, and calls can come in any order. The checks through ok()
 * and the length byte in StringAt cap what is returned at what the record holds.
 */
#include "programs/installer/mailbox_config_reader.h"

#include "shared/fileio/process_util.h"

// Error Ok, and any value not listed, gives '', which callers take as no error.
std::string TMailboxConfigReader::ErrorText() const {
  switch (Error) {
    case MailboxReaderError::NoDirectory:
      return "Mailbox Verzeichnis falsch oder nicht gefunden";
    case MailboxReaderError::Unreadable:
      return "Config Datei der Mailbox konnte nicht gelesen werden";
    case MailboxReaderError::WrongVersion:
      return "falsche Version der Mailboxdateien";
    default:
      return "";
  }
}

std::string StringAt(const std::string& record, size_t offset) {
  bytes::Reader r(record);
  r.seek(offset);
  // The first byte gives the length, and that many bytes follow it as the text.
  const size_t length = r.u8();
  return r.raw(length);
}

TNodeAddr AddrAt(const std::string& record, size_t offset) {
  bytes::Reader r(record);
  r.seek(offset);
  const TNodeAddr addr = ReadNodeAddr(r);
  // If the read ran past the record, NullAddr comes back instead of a partial address.
  return r.ok() ? addr : NullAddr;
}

std::string TextAt(const std::string& record, size_t offset, size_t width) {
  bytes::Reader r(record);
  r.seek(offset);
  return r.zstring(width);
}

uint8_t ByteAt(const std::string& record, size_t offset) {
  bytes::Reader r(record);
  r.seek(offset);
  return r.u8();
}

uint16_t WordAt(const std::string& record, size_t offset) {
  bytes::Reader r(record);
  r.seek(offset);
  return r.u16();
}

uint32_t LongAt(const std::string& record, size_t offset) {
  bytes::Reader r(record);
  r.seek(offset);
  return r.u32();
}

void AppendGroupLetters(uint32_t bits, std::string& groups, size_t maxSize) {
  // Only bits 0 to 25 are looked at. Bits 0x05 on empty groups give "AC". A letter already held is
  // skipped, and nothing more is added once the size reaches maxSize.
  for (int n = 0; n < 26; ++n) {
    const char letter = static_cast<char>('A' + n);
    if ((bits & (1u << n)) && groups.find(letter) == std::string::npos && groups.size() < maxSize)
      groups += letter;
  }
}

std::string GivenDirectory(const std::string& typed, const char* variable) {
  // An empty typed directory falls back to the environment variable, which may itself be empty.
  return typed.empty() ? fileutil::GetEnv(variable) : typed;
}
