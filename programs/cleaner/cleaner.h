#pragma once
// TCleaner: the main object of TXRCLN2, a child of the mail processor's task
// driver, so it shares the start-up sequence, the area list and the log.
// It runs its commands in a fixed order: INDEX, PACKALL, PACK, PACKONE,
// LINK. Packing drops messages by count and age and renumbers the base
// without gaps, carrying the lastread pointers over; linking writes the
// reply chains of MSGID and REPLY into the headers.
#include <cstdint>
#include <memory>
#include <string>

#include "programs/cleaner/cleaner_args.h"
#include "programs/cleaner/purge_selection.h"
#include "programs/cleaner/renumber_map.h"
#include "programs/cleaner/reply_chain.h"
#include "shared/msgbase/msg_base_type.h"
#include "shared/engine/task_driver.h"

class TArea;
class TMsgBase;

class TCleaner : public TTaskDriver {
 public:
  // The start-up sequence, then the command line (ProgramArguments).
  TCleaner();
  ~TCleaner() override;

  void RunCommands();

  void CmdIndex();
  void CmdPackAll();
  void CmdPack();
  void CmdPackOne();
  void CmdLink();

  void PackJamSquish(int32_t keepFrom, TArea* area);
  void PackHudson();
  void PackFidoMsg(int32_t keepFrom, TArea* area);
  void LinkArea(TArea* area);

  // An error line was written for a command that could not do its work
  // (an area left unpacked or unlinked): the run ends with exit code 8.
  bool CommandFailed() const { return commandFailed_; }

  CleanerArgs Args;
  TRenumberMap RenumberMap;
  // Present while linking is asked for.
  std::unique_ptr<TReplyChainCollection> ReplyChains;

 private:
  // Writes the error line and notes the failure for the exit code.
  void ReportFailure(const std::string& text, int level = 4);
  bool FormatWanted(MsgBaseType baseType) const;
  // Whether the area's base was never written, as a bad or duplicate area's
  // before its first message: nothing to pack or link, and no error.
  static bool NoBaseYet(MsgBaseType type, const std::string& path, uint16_t board);
  // A waiting key (or a signal) ends the command that runs.
  bool StopRequested();
  // Packs one area as PACKALL and PACKONE do.
  void PackArea(TArea* area, PackCommand command, bool announce);
  bool ReplaceJamSquish(MsgBaseType type, const std::string& temp, const std::string& area);
  bool ReplaceHudsonFiles(const std::string& dir);

  bool commandFailed_ = false;
};
