#pragma once
// Proboard 2.12 to 2.16: paths, sysop name and multi-line operation from
// the first 2000 bytes of "Config.PRO", own addresses from "aka.pro".
//   Config.PRO  offset  size
//                  81    36   sysop name, zero-ended text
//                 239    61   Hudson message base directory, zero-ended text
//                1284     1   not 0: multi-line system
//   aka.pro     records of 8 bytes, one own address (TNodeAddr) each
#include <cstddef>
#include <string>
#include <vector>

#include "programs/installer/mailbox_config_reader.h"

constexpr size_t kProboardConfigSize = 2000;
constexpr size_t kProboardAkasRead = 61;
constexpr int kProboardAkasOffered = 60;

class TProboardReader : public TMailboxConfigReader {
 public:
  // dir '' takes the environment variable PB.
  explicit TProboardReader(const std::string& dir);

  std::string MailboxPath() const override { return Dir; }
  std::string HudsonPath() const override;
  std::string SysopName() const override;
  bool GetAka(int Index, TNodeAddr& Address) const override;
  bool IsMultiline() const override;

 private:
  std::string Config;
  std::string Dir;
  std::vector<TNodeAddr> Akas;
};
