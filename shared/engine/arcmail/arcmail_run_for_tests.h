#pragma once
// The run as the ARCmail wing sees it, without a program base: the
// settings, links and serials a test fills in, an archiver that does what
// the test tells it (unpack: the packets named in unpackedPackets, with
// unpackResult; pack: a bundle file holding the packet names), the
// bundles announced to a FrontDoor-style mailer and the sysop report
// recorded.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "shared/config/link_collection.h"
#include "shared/config/link_outbound.h"
#include "shared/config/mailer_types.h"
#include "shared/config/main_config.h"
#include "shared/engine/arcmail/arcmail_context.h"
#include "shared/engine/writable_dirs.h"
#include "shared/msgbase/msgid_serial.h"

class TArcmailRunForTests : public TArcmailOutlet {
 public:
  int16_t UnpackArchive(const std::string& dir, const std::string& archive) override {
    unpacked.push_back(archive);
    for (const std::string& name : unpackedPackets) std::ofstream(dir + "/" + name) << "packet";
    if (unpackResult == 0) std::remove(archive.c_str());
    return unpackResult;
  }
  LinkArcmailOut ArcmailOut() override {
    return {(settings.MailerType & BinkleyStyle) != 0,
            settings.OutBound,
            settings.MainZone(),
            0,
            0,
            settings.AkaList,
            nullptr,
            serials,
            homeDir + "packlst.txr",
            [this](int16_t, bool isList, const std::string& archive, const std::string& files) {
              packed.push_back(archive + " <- " + (isList ? "list" : files));
              std::ofstream(archive, std::ios::app) << files;
              return int16_t{0};
            },
            [this](const std::string& archive, const std::string&, const TNodeAddr&, const TNodeAddr&,
                   uint8_t) {
              announced.push_back(archive);
              return true;
            },
            [](const TLink&) {}};
  }
  void Report(const std::string& text) override { reports.push_back(text); }

  TMainConfig settings;
  std::string homeDir;
  std::unique_ptr<TLinkCollection> links = std::make_unique<TLinkCollection>();
  TMsgIdSerials serials;
  TWritableDirs writableDirs;
  bool aborted = false;
  const TArcmailContext context{settings, homeDir, links, serials, writableDirs, aborted, *this};

  int16_t unpackResult = 0;
  std::vector<std::string> unpackedPackets;
  std::vector<std::string> unpacked, packed, announced, reports;
};
