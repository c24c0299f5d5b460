/*
 * Parses a blank-separated format into at most five words and notes which word positions stand for
 * the address and the password. PasswordLines then builds one output line per link by replacing
 * those positions. A later placeholder of the same kind overwrites the earlier column number.
 */
#include "programs/configurator/password_list.h"

#include "shared/fileio/base_globals.h"
#include "support/znlib/znstring.h"

namespace {

constexpr size_t kMaxWords = 5;
constexpr size_t kMaxWordLength = 40;

// rfind at position 0 can only match at the start, so this is a prefix test.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

TPasswordFormat ParsePasswordFormat(const std::string& format) {
  TPasswordFormat result;
  size_t pos = 0;
  // Words past the fifth are dropped; for example, "a b c d e f g" keeps a to e.
  while (result.Words.size() < kMaxWords) {
    pos = format.find_first_not_of(' ', pos);
    if (pos == std::string::npos) break;
    size_t end = format.find(' ', pos);
    if (end == std::string::npos) end = format.size();
    // Longer words are cut to 40 characters, but pos still moves past the whole word.
    const std::string word = format.substr(pos, std::min(end - pos, kMaxWordLength));
    const int column = static_cast<int>(result.Words.size());
    const std::string upper = znstring::STUPCASE(word);
    // %PKTPWD is tested before %PWD. A prefix is enough, so "%pwdX" also counts.
    if (StartsWith(upper, "%PKTPWD")) {
      result.PasswordColumn = column;
      result.PacketPassword = true;
    } else if (StartsWith(upper, "%PWD")) {
      result.PasswordColumn = column;
    } else if (StartsWith(upper, "%AKA")) {
      result.AddressColumn = column;
    }
    result.Words.push_back(word);
    pos = end;
  }
  return result;
}

TListLines PasswordLines(const TLinkCollection& links, const TPasswordFormat& format) {
  TListLines lines = {"; Passwordfile      created by " + ProgName + " " + ProgVersion, ";"};
  for (const auto& link : links.Items) {
    const LinkRecord& rec = link->Rec;
    // A manager password alone qualifies a link even in packet mode, which then writes its empty
    // packet password.
    const bool qualifies = (format.PacketPassword && !rec.PktPwd.empty()) || !rec.MgrPwd.empty();
    std::string line;
    if (qualifies) {
      const std::string password = ListText(format.PacketPassword ? rec.PktPwd : rec.MgrPwd);
      for (size_t i = 0; i < format.Words.size(); ++i) {
        const int column = static_cast<int>(i);
        if (column == format.AddressColumn)
          line += znstring::ADDRTOADDRSTR(rec.Address);
        else if (column == format.PasswordColumn)
          line += password;
        else
          line += format.Words[i];
        // Every word, the last one too, is followed by one blank.
        line += ' ';
      }
    }
    lines.push_back(line);
  }
  return lines;
}
