#pragma once
// TBundleUnpack: the bundles that arrived in InBound and LocalInbound are
// unpacked, the packets of InBound's into TmpInbound when it is set, the
// others in place. A bundle is checked first by what its headers declare
// (archive_members.h) and extracted the safe way (inbound_bundle.h); one
// that is refused or fails is set aside, in the log and the sysop report;
// one whose archiver does not start, or that no archiver is configured
// for, waits under its name and the run is marked as one that left mail
// waiting.
// Nothing is unpacked when the disk lacks MinDiskSpace, nor from a
// directory where the bundle could not be erased afterwards.
#include <cstdint>
#include <string>

#include "shared/engine/arcmail/arcmail_context.h"

class TBundleUnpack {
 public:
  explicit TBundleUnpack(const TArcmailContext& context) : c_(context) {}

  // Every bundle of the inbound directories, until the run is aborted.
  void UnpackInbound();

 private:
  // One bundle, its packets into target ('' for the bundle's own directory).
  void Unpack(const std::string& bundle, const std::string& target);
  // Whether the headers allow the bundle to be unpacked; a refused bundle is
  // set aside.
  bool Acceptable(const std::string& bundle);
  void SetRefusedAside(const std::string& bundle, const std::string& why);
  // rc: ArchiverNotStarted or NoExtractCommand.
  void LeaveWaiting(const std::string& bundle, int16_t rc);
  std::string LimitText() const;

  const TArcmailContext& c_;
};
