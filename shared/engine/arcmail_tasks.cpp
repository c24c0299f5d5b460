// The ARCmail tasks of the task driver: UNZIP unpacks the bundles that
// arrived, ZIP packs every link's outbound packets into its bundle, CLEAN
// removes the empty bundles the mailer left from earlier days.
#include "shared/config/arcmail_name.h"
#include "shared/engine/task_driver.h"

bool TMailEngine::IsArcmailName(const std::string& name) { return ::IsArcmailName(name); }
