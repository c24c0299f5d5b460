#pragma once
// One request to the area manager, from its check to its answer. A link
// names its area-manager password as the first word of the subject and
// writes one command per line. The answers of all requests of a sender in
// a run are folded into one reply (mgr_folded_reply.h), which WriteReplies
// puts into the netmail folder once the run's requests are done, split into
// several netmails where a command starts an answer of its own or the reply
// grows beyond 500 lines.
//
// Only a configured link with an area-manager password is answered at all,
// and only one whose password matches gets more than a refusal: a made-up
// sender gets nothing (one log line per run says so). The password itself
// never reaches a reply or the log.
#include <cstdint>
#include <string>

#include "shared/engine/areamgr/areamgr_context.h"
#include "shared/engine/areamgr/mgr_folded_reply.h"

#include "support/znlib/nodeaddr.h"

class TArea;
class TLink;
class TMemMsg;

class TAreaMgrRequest {
 public:
  // passwordChecked: the request was made up by the system itself for the
  // sysop (NOTIFY); the link's password is not asked for.
  TAreaMgrRequest(const TAreaMgrContext& context, TMemMsg& request, const TNodeAddr& addr,
                  bool passwordChecked = false);
  void Process();
  // Writes the folded replies of the run's requests into the netmail folder.
  static void WriteReplies(const TAreaMgrContext& context);

 private:
  // The sender's folded reply of this run, started with this request's head
  // (only for a link: link_ is set).
  TMgrFoldedReply& Reply();
  void AddLine(const std::string& text);
  void NewReplyPart(const std::string& subject);
  // "TAG ......... text"
  void AddAreaLine(const std::string& tag, const std::string& text);

  // Commands.
  void DoLine(const std::string& raw);
  void DoCommand(const std::string& text);
  void ConnectLine(const std::string& text);
  // Each answers about the area in the reply's place for it.
  void Connect(const std::string& tag);
  void Disconnect(const std::string& tag, bool report);
  void ConnectArea(const std::string& tag);
  void DisconnectArea(const std::string& tag, bool report);
  void ConnectAll();
  void DisconnectAll();
  void ConnectWildcard(const std::string& pattern);
  void DisconnectWildcard(const std::string& pattern);
  void Rescan(int32_t days, int32_t count, TArea& area);
  void SendRuleFile(TArea& area);
  void SetLinkFlag(uint32_t flag, bool on);
  // Whether the link may connect the area: one that takes links, of the
  // link's group, and a read level the link reaches.
  bool Offered(const TArea& area) const;
  // The tag of a request as its log line names it.
  static std::string LoggedTag(const std::string& tag);

  // Information and settings (areamgr_info.cpp).
  void CmdList();
  void CmdQuery();
  void CmdUnlinked();
  void CmdAvail();
  void CmdStatus();
  void CmdHelp();
  void CmdCompress(const std::string& name);
  void CmdPwd(const std::string& password);
  void CmdPktPwd(const std::string& password);
  std::string Suffix(const TArea& area) const;
  std::string GroupName(char letter);
  void GroupHeader(char group, char& previous);

  const TAreaMgrContext& c_;
  TMemMsg& req;
  TNodeAddr addr_;
  bool passwordChecked_;
  TLink* link_ = nullptr;
  int32_t RescanCount = -1;
  int32_t RescanDays = -1;
  bool ended_ = false;
  // Commands and area lines done so far (bounded by MaxMgrCommands).
  int32_t commands_ = 0;
};
