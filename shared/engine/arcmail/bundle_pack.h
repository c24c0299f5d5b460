#pragma once
// TBundlePack: the packets waiting in the outbound go into their links'
// ARCmail bundles. Each packet is checked (one a killed run left open is
// mended, one that is no packet set aside as .BAD) and given to the link of
// its destination; each link then packs its packets, unless the mailer is
// talking to the node or the link has no packer (then the packets wait,
// logged on every run and in the sysop report once a day). Bundles a killed
// run left behind are settled first, and the mailer is told to rescan when
// a bundle grew.
#include <string>
#include <vector>

#include "shared/engine/arcmail/arcmail_context.h"

class TLink;

class TBundlePack {
 public:
  explicit TBundlePack(const TArcmailContext& context) : c_(context) {}

  // Packs the packets (full paths), until the run is aborted.
  void Pack(const std::vector<std::string>& packets);

 private:
  // Hands the packet to the links of its destination; a packet that cannot
  // leave the node is set aside or left, with an error line.
  void Assign(const std::string& packet);
  // The link's bundles in dir before its packets go in (see the .cpp).
  void SettleLinkBundles(TLink& link, const std::string& dir);
  // A link with packets but without a packer: the packets stay.
  void ReportPacketsWithoutPacker(TLink& link);

  const TArcmailContext& c_;
};
