#pragma once
// MsgBaseType: the kind of message base an area or the netmail folder is kept
// in, and the one letter each kind is stored as (compiled area store, area
// and group INI files, the netmail folder's key, the configurator's and the
// installer's files):
//
//   Hudson       H  a board of the Hudson base
//   FidoMsg      N  a *.MSG folder
//   Jam          J  a JAM base
//   Squish       S  a Squish base
//   Ezycom       E  a board of the Ezycom base
//   Pkt          K  a packet file
//   Html         L  the HTML export pages
//   HdrDat       R  the own header/text base
//   Passthrough  P  stores nothing, so there is no base object
//   Unknown         any other letter, a blank one too
//
// A letter names its kind in either case (ASCII). StoredBaseType keeps the
// letter exactly as a store held it, so the store writes back the very byte
// it read (a lower-case or unknown letter too), while every decision goes by
// the kind.
#include <cstdint>

enum class MsgBaseType : uint8_t { Unknown, Hudson, FidoMsg, Jam, Squish, Ezycom, Pkt, Html, HdrDat, Passthrough };

// The kind a stored letter names, in either case; Unknown for any other.
MsgBaseType BaseTypeOfLetter(char letter);
// The upper-case letter a kind is stored as; '\0' for Unknown.
char StoredLetterOf(MsgBaseType type);

// A base type as a store holds it: the letter read, and the kind it names.
// Set from a kind, it holds that kind's upper-case letter.
class StoredBaseType {
 public:
  StoredBaseType() = default;  // no letter ('\0'): Unknown
  StoredBaseType(MsgBaseType type) : letter_(StoredLetterOf(type)) {}  // NOLINT: a kind is a stored type
  static StoredBaseType FromLetter(char letter) {
    StoredBaseType stored;
    stored.letter_ = letter;
    return stored;
  }

  MsgBaseType Type() const { return BaseTypeOfLetter(letter_); }
  // The letter for the store, byte for byte as it was read.
  char Letter() const { return letter_; }
  // No letter at all: '\0', a space or a control byte (a missing key).
  bool IsBlank() const { return static_cast<unsigned char>(letter_) <= ' '; }

  bool operator==(MsgBaseType type) const { return Type() == type; }
  // Two stored types are equal when their letters are: a record compares
  // as its bytes do.
  bool operator==(const StoredBaseType&) const = default;

 private:
  char letter_ = '\0';
};
