#pragma once
// TMailboxConfigReader: what the installer asks of a bulletin-board
// program's configuration (paths, sysop name, own addresses, multi-line
// operation). One reader per program opens that program's files in a
// directory; the answers of this base are the ones of a program that tells
// nothing.
#include <cstdint>
#include <string>

#include "platform/byte_codec.h"
#include "support/znlib/nodeaddr.h"

enum class MailboxReaderError {
  Ok,
  NoDirectory,  // directory or environment variable missing
  Unreadable,   // configuration file unreadable
  WrongVersion,
};

class TMailboxConfigReader {
 public:
  TMailboxConfigReader() = default;
  virtual ~TMailboxConfigReader() = default;
  TMailboxConfigReader(const TMailboxConfigReader&) = delete;
  TMailboxConfigReader& operator=(const TMailboxConfigReader&) = delete;

  MailboxReaderError Error = MailboxReaderError::Ok;

  // Directories end in '/'; '' where the program has none.
  virtual std::string MailboxPath() const { return ""; }
  virtual std::string HudsonPath() const { return ""; }
  virtual std::string EzyMsgBasePath() const { return ""; }
  virtual std::string NetmailPath() const { return ""; }
  virtual std::string SysopName() const { return ""; }
  // Own address Index (from 1); false past the last one.
  virtual bool GetAka(int /*Index*/, TNodeAddr& /*Address*/) const { return false; }
  virtual bool IsMultiline() const { return true; }

  // The text for the user of Error; '' for none.
  std::string ErrorText() const;
};

// Field helpers of the readers: a string field (length byte, then the text)
// and an address, both at an offset of a record. Reads past the record give
// what is there, never more.
std::string StringAt(const std::string& record, size_t offset);
TNodeAddr AddrAt(const std::string& record, size_t offset);
// A text field of width bytes: the text up to its first zero byte.
std::string TextAt(const std::string& record, size_t offset, size_t width);
uint8_t ByteAt(const std::string& record, size_t offset);
uint16_t WordAt(const std::string& record, size_t offset);
uint32_t LongAt(const std::string& record, size_t offset);

// Appends to a link's groups each letter 'A' + n (n from 0 to 25) whose bit
// n is set and that the groups do not hold yet, up to maxSize letters.
void AppendGroupLetters(uint32_t bits, std::string& groups, size_t maxSize);

// The directory a reader works in as given: typed, else the environment
// variable's value.
std::string GivenDirectory(const std::string& typed, const char* variable);
