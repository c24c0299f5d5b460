#pragma once
// The Binkley and Xenia mailers' settings, read from their keyword
// configuration files: mailer type and directory, own addresses, inbound,
// outbound, semaphore, netmail and Hudson directories, and the sysop's name
// as an alias. Each import ends by writing the main configuration file.
#include <string>

class TImportTarget;

void ImportBinkley(TImportTarget& config, const std::string& fileName);
void ImportXenia(TImportTarget& config, const std::string& fileName);
