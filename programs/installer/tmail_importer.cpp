#include "programs/installer/tmail_importer.h"

#include "programs/installer/foreign_path.h"
#include "shared/config/mailer_types.h"
#include "shared/config/option_list.h"
#include "shared/config/processor_flags.h"
#include "shared/config/program_base.h"
#include "support/znlib/znstring.h"

namespace {

constexpr size_t kPathCapacity = 79;
constexpr size_t kNetmailPathCapacity = 255;

bool IsYes(const std::string& value) { return znstring::STUPCASE(value) == "YES"; }

}  // namespace

void TTMailImporter::Run() {
  const TOptionList options(FileName);
  std::string value;

  uint16_t mainZone = 0;
  if (options.GetParam("Address", value)) {
    TNodeAddr addr{};
    znstring::ADDRSTRTOADDR(value, addr);
    mainZone = addr.Zone;
    Config.AddAka(addr);
  }
  if (options.GetParam("AKA", value)) {
    TNodeAddr addr{};
    znstring::ADDRSTRTOADDR(value, addr);
    if (addr.Zone == 0) addr.Zone = mainZone;
    Config.AddAka(addr);
  }

  const struct {
    const char* keyword;
    std::string TProgramBase::*field;
  } dirs[] = {{"Files", &TProgramBase::InBound},
              {"UnSecured", &TProgramBase::UnSecInBound},
              {"Flag_Dir", &TProgramBase::SemaphorePath},
              {"Packets", &TProgramBase::OutBound}};
  for (const auto& d : dirs)
    if (options.GetParam(d.keyword, value)) Config.*d.field = ForeignDir(value, kPathCapacity);

  if (options.GetParam("Bink_Mode", value))
    Config.MailerType = IsYes(value) ? MailerKind::TMailBinkleyMode : MailerKind::TMail;
  if (options.GetParam("Mail_In", value)) {
    Config.NetmailPath = ForeignDir(value, kNetmailPathCapacity);
    Config.NetmailBaseTyp = MsgBaseType::FidoMsg;
  }
  if (options.GetParam("Kill_Empty", value) && IsYes(value))
    Config.SetFlag(ProcessorFlag::Kill0ByteNM, true);
  if (options.GetParam("Kill_Transit", value) && IsYes(value))
    Config.SetFlag(ProcessorFlag::KillSentNM, true);

  Config.WriteIni();
}
