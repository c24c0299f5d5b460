#include "shared/config/pending_stores.h"

#include "platform/file_system.h"
#include "shared/config/message_proc.h"
#include "shared/config/program_base.h"

namespace pending {

void ReportNotBuilt(const std::string& what) { MessageProc(-1, what + ": not built yet", 4); }

bool TLink::ClosePacket() {
  const bool wasOpen = PacketOpen;
  PacketOpen = false;
  return wasOpen;
}

TLink* TLinkCollection::Find(const TNodeAddr& addr) const {
  for (const auto& link : Items)
    if (link->Addr == addr) return link.get();
  return nullptr;
}

bool TLinkCollection::LoadIni(const std::string& fileName) {
  ReportNotBuilt("link store " + fileName);
  return false;
}

bool TLinkCollection::LoadTxr(const std::string& fileName) {
  ReportNotBuilt("link store " + fileName);
  return false;
}

bool TLinkCollection::SaveIni(const std::string& fileName) {
  ReportNotBuilt("link store " + fileName);
  return false;
}

bool TLinkCollection::SaveTxr(const std::string& fileName) {
  ReportNotBuilt("link store " + fileName);
  return false;
}

bool TArea::CloseBase() {
  const bool wasOpen = BaseOpen;
  BaseOpen = false;
  return wasOpen;
}

bool TAreaCollection::LoadIni(const std::string& fileName, TLinkCollection*) {
  ReportNotBuilt("area store " + fileName);
  return false;
}

bool TAreaCollection::SaveIni(const std::string& fileName) {
  ReportNotBuilt("area store " + fileName);
  return false;
}

std::unique_ptr<TArea> TAreaCollection::LoadArea(bytes::Reader&, TLinkCollection*) {
  ReportNotBuilt("area record of txrarea.txr");
  return nullptr;
}

bool TAreaCollection::StoreArea(const TArea& area, bytes::Writer&) {
  ReportNotBuilt("area record of " + area.Tag);
  return false;
}

std::unique_ptr<TNetmailFolder> OpenNetmailFolder(char baseType, const std::string& path) {
  ReportNotBuilt(std::string("netmail folder (") + baseType + ") " + path);
  return nullptr;
}

}  // namespace pending

// Members of the program base that belong to stores not built yet.

// A missing list file reads as an empty list; one that exists cannot be
// read yet, and an address file that cannot be read ends the start.
void TProgramBase::ReadGroupIni() {
  if (platform::PathExists(HomeDir + "txrgroup.ini"))
    pending::ReportNotBuilt("group list " + HomeDir + "txrgroup.ini");
}

void TProgramBase::ReadUplinkIni() {
  if (platform::PathExists(HomeDir + "txruplnk.ini"))
    pending::ReportNotBuilt("uplink list " + HomeDir + "txruplnk.ini");
}

void TProgramBase::ReadAkaCfg() {
  if (!platform::PathExists(HomeDir + "TXRAKA.CFG")) return;
  pending::ReportNotBuilt("address file " + HomeDir + "TXRAKA.CFG");
  InitStatus = InitState::Fatal;
}

void TProgramBase::ReadZipIni() { pending::ReportNotBuilt("packer table " + HomeDir + "txrzip.ini"); }

void TProgramBase::DefaultPackers() { pending::ReportNotBuilt("default packer table"); }

void TProgramBase::AutoExport() { pending::ReportNotBuilt("automatic area-list exports"); }
