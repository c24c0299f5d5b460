/*
 * Translates between the one-letter code a store keeps for a message base kind and the MsgBaseType
 * enum. Reading accepts either ASCII case, but writing gives only the upper-case letter.
 */
#include "shared/msgbase/msg_base_type.h"

MsgBaseType BaseTypeOfLetter(char letter) {
  switch (letter) {
    case 'H': case 'h': return MsgBaseType::Hudson;
    case 'N': case 'n': return MsgBaseType::FidoMsg;
    case 'J': case 'j': return MsgBaseType::Jam;
    case 'S': case 's': return MsgBaseType::Squish;
    case 'E': case 'e': return MsgBaseType::Ezycom;
    case 'K': case 'k': return MsgBaseType::Pkt;
    case 'L': case 'l': return MsgBaseType::Html;
    case 'R': case 'r': return MsgBaseType::HdrDat;
    case 'P': case 'p': return MsgBaseType::Passthrough;
    // Any other byte, including '\0', a space or a letter no kind uses, falls to Unknown.
    default: return MsgBaseType::Unknown;
  }
}

char StoredLetterOf(MsgBaseType type) {
  switch (type) {
    case MsgBaseType::Hudson: return 'H';
    case MsgBaseType::FidoMsg: return 'N';
    case MsgBaseType::Jam: return 'J';
    case MsgBaseType::Squish: return 'S';
    case MsgBaseType::Ezycom: return 'E';
    case MsgBaseType::Pkt: return 'K';
    case MsgBaseType::Html: return 'L';
    case MsgBaseType::HdrDat: return 'R';
    case MsgBaseType::Passthrough: return 'P';
    // Unknown has no letter and falls through to the '\0' below, which BaseTypeOfLetter maps back
    // to Unknown.
    case MsgBaseType::Unknown: break;
  }
  return '\0';
}
