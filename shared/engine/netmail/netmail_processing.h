#pragma once
// Netmail the toss hands on: inbound netmail goes into the netmail folder
// (its file attaches as attach_names.h takes them, each named in the
// inbound it came through), a receipt goes back when one is asked for,
// echomail to an alias name gets a netmail copy, and undeliverable netmail
// goes back to its sender with a note why.
#include <cstdint>
#include <string>
#include <vector>

#include "shared/config/board_dirs.h"
#include "support/znlib/nodeaddr.h"

class TArea;
class TLink;
class TLinkCollection;
class TMemMsg;
class TMsgBase;
class TMsgIdSerials;
class TOpenFileBudget;

class TNetmailProcessing {
 public:
  // What netmail handling tells the run and asks of it.
  class TRun {
   public:
    // A netmail that finds no netmail folder is kept for a later toss.
    virtual void KeepForLater(TMemMsg& msg) = 0;
    // Files written, to go to the disk with the toss's batch.
    virtual void NoteWritten(const std::string& path) = 0;
    // A netmail of the packet in hand could not be stored: the packet stays.
    virtual void NoteStoreFailure() = 0;
    // A remark for the sysop report.
    virtual void Report(const std::string& text) = 0;
    // A bounce waits in the folder for the PACK task.
    virtual void QueuePack() = 0;
    // The area an alias name's copies go to; null for the netmail folder.
    virtual TArea* AliasArea(const std::string& name) = 0;

   protected:
    ~TRun() = default;
  };
  // What of the configuration netmail handling reads.
  struct TSettings {
    bool kill0ByteNM = false;   // drop empty netmail to us
    bool killSentNM = false;    // stored netmail is deleted once sent
    bool returnReceipt = false; // receipts are answered
    uint16_t defaultZone = 0;   // for a destination without zone
    BoardDirs boards{};         // views: a processing lives for one call
  };

  // folder: the netmail folder, null when it is not open; akas: the own
  // addresses, the first the main one; links: null when none are set up;
  // serials: the run's MSGID serials; openFiles: the run's open-file budget,
  // where an alias area's base is held while it is written.
  TNetmailProcessing(TMsgBase* folder, const std::vector<TNodeAddr>& akas, const TLinkCollection* links,
                     const TSettings& settings, TMsgIdSerials& serials, TOpenFileBudget& openFiles, TRun& run)
      : folder_(folder),
        akas_(akas),
        links_(links),
        settings_(settings),
        serials_(serials),
        openFiles_(openFiles),
        run_(run) {}

  // An inbound netmail from link (null: an unknown sender) into the folder,
  // or kept for later without one. insecure: the packet came through the
  // unsecured inbound; inbound: the directory it came through, where its
  // file attaches are.
  void Process(TMemMsg& msg, TLink* link, bool insecure, const std::string& inbound);
  // A receipt for a netmail to an own address that asks for one.
  void ReturnReceipt(TMemMsg& msg);
  // A netmail copy of an echomail of area addressed to an alias name.
  void AliasCopy(TMemMsg& msg, TArea& area);
  // The netmail back to its sender with a note why; link: where it was to
  // go, null when there is no route.
  void Bounce(TMemMsg& msg, TLink* link);

 private:
  bool Store(TMemMsg& msg);
  void RewriteAttachNames(TMemMsg& msg, const std::string& inbound);
  bool IsOwn(const TNodeAddr& addr) const;

  TMsgBase* folder_;
  const std::vector<TNodeAddr>& akas_;
  const TLinkCollection* links_;
  TSettings settings_;
  TMsgIdSerials& serials_;
  TOpenFileBudget& openFiles_;
  TRun& run_;
};

// Whether the name, trimmed, is one of the alias names (upper case; an
// empty entry ends the list), whose echomail gets a netmail copy.
bool IsAliasName(const std::vector<std::string>& aliases, const std::string& name);
