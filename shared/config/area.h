#pragma once
// TArea: one message area (echomail, netmail, local, bad or duplicate
// messages). It carries its stored AreaRecord, the links connected to it and,
// while the mail processor runs, the opened message base messages are written
// to. The connected links belong to the program base's link list; an area
// only refers to them. The base is the area's own: opened on the first
// message written, it counts 5 in the program's open-file budget until it is
// closed (area_base.cpp).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/byte_codec.h"
#include "shared/config/area_record.h"
#include "shared/config/board_dirs.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/config/open_file_budget.h"
#include "shared/msgbase/msgbase.h"

class TIniFile;
class TMemMsg;

// Whether Key (any case) is one of the flag keys of an area's text store
// ("Passive", "KillSeenBy", ...).
bool IsAreaFlagKey(const std::string& Key);

// Results of MayWrite. A refusal the link is told of carries the code of its
// error notice to links (SayErrCode).
enum class MayWriteResult : int16_t {
  Accept = 0,
  RefuseSilently = -1,
  WriteLevel = 2,
  NotLinked = 4,
  ReadOnly = 13,
};

class TArea {
 public:
  // A zero record importing SEEN-BYs and PATHs, statistics starting today,
  // no links, no base.
  TArea();
  virtual ~TArea();
  TArea(const TArea&) = delete;
  TArea& operator=(const TArea&) = delete;

  AreaRecord Rec;
  // The connected links, in the order they were connected.
  std::vector<TLink*> Links;
  bool Modified = false;
  // Flow as it was when the area was loaded.
  int32_t FlowAtLoad = 0;
  // A message was written into the area's base in this run.
  bool Written = false;
  // The opened message base; null while none is open.
  std::unique_ptr<TMsgBase> Base;
  // Closing the base failed, so messages written into it may be lost; set
  // until TAreaCollection::TakeCloseFailures reports it.
  bool CloseFailed = false;

  // Why the last WriteMsg or GatherMsg that returned false did, for the
  // caller to report (nothing is reported here): the caller decides whether
  // each failure is worth a line.
  std::string WriteFailure;

  // Writes msg into the area's base, opening or creating it first where
  // GetPath(boards) says; an opened base holds its files in `files` until
  // CloseBase. False when the area stores nothing (no path, passthrough,
  // Hudson or Ezycom without board) or the base could not be opened or
  // written (WriteFailure says which).
  virtual bool WriteMsg(TMemMsg& msg, BoardDirs boards, TOpenFileBudget& files);
  // As WriteMsg, but a base that can may gather the message in memory and
  // write it with the others of its batch later. ticket gets the message's
  // number among the gathered ones, or -1 when it was written at once; a
  // gathered message is stored only when GatheredStored says so.
  bool GatherMsg(TMemMsg& msg, BoardDirs boards, TOpenFileBudget& files, int64_t& ticket);
  // Writes the batch the base gathered; false when it was lost.
  bool FlushGathered();
  // The last refusal came from another program holding the base's lock:
  // the cleaner rebuilding it. Its mail waits for a later write; that is
  // no fault of the configuration.
  bool RefusedWhilePacked() const { return refusedWhilePacked_; }
  // Whether the gathered message of that ticket was written (its batch is
  // written first when it is still gathered); false when its batch was lost.
  bool GatheredStored(int64_t ticket);
  // Every ticket given out is settled: the lost batches are forgotten.
  void ForgetLostBatches() { lostBatches_.clear(); }
  // Closes the open base, if any, writing what it gathered; a failure to
  // close sets CloseFailed.
  virtual void CloseBase();

  // The compiled store image: the record, then the addresses of the
  // connected links. Store sets LinkCount first.
  virtual void Store(bytes::Writer& w);
  // Reads the image and connects the links that linkList knows; an address
  // without a link is reported and skipped.
  virtual void Load(const TLinkCollection* linkList, bytes::Reader& r);
  // The text store: one section named by the tag (area_ini.cpp).
  virtual void WriteIni(TIniFile& ini);
  // False, reported with file and line, when a path does not fit its
  // stored field: cut, two paths could name the same base.
  virtual bool ReadIni(TIniFile& ini, const std::string& section, const TLinkCollection* linkList);

  // Prepares the SEEN-BY lines of an echomail before it is forwarded, and
  // marks on each connected link whether the message goes to it.
  virtual void AddSeenBys(TMemMsg* msg, const TLink* fromLink);

  virtual bool TestFlag(uint32_t mask) const { return (Rec.AreaFlags & mask) != 0; }
  virtual void SetFlag(uint32_t mask, bool on);
  // Whether links may be connected: bad and duplicate areas take none.
  bool TakesLinks() const;
  // Connects a link object of linkList (that very object, found under its
  // address), in an area that TakesLinks.
  virtual bool Connect(TLink* link, const TLinkCollection* linkList);
  // Removes every occurrence of that link object from the area.
  virtual bool Disconnect(const TLink* link);
  bool IsConnected(const TLink* link) const;
  // Whether a message that link sent may be taken into the area
  // (MayWriteResult).
  virtual MayWriteResult MayWrite(const TLink* link) const;
  // Why MayWrite refuses, whether or not the link is told: NotLinked,
  // ReadOnly or WriteLevel, RefuseSilently for no link or a passive area,
  // Accept. Reports nothing.
  MayWriteResult WriteRefusalReason(const TLink* link) const;

  virtual std::string GetTag() const { return Rec.Tag; }
  virtual std::string GetOrigin() const { return Rec.Origin; }
  // Where the base lies: the Hudson or Ezycom directory of boards for those
  // types, the area's own path otherwise.
  virtual std::string GetPath(BoardDirs boards) const;
  // The connected link whose address is the area's uplink; nullptr when the
  // area has no uplink or it is not connected.
  virtual TLink* UplinkLink() const;

 private:
  bool Write(TMemMsg& msg, BoardDirs boards, TOpenFileBudget& files, bool gather);
  // The stored base-type letter for texts, "leer" when blank.
  std::string BaseTypText() const;
  // Notes in WriteFailure why the open base at path ('' when not known)
  // refused.
  void NoteRefusal(const std::string& path);

  // The budget the open base holds its files in; null while none is open.
  TOpenFileBudget* filesHeldIn_ = nullptr;
  // AddSeenBys' lists, kept from one message to the next.
  std::vector<TNodeAddr> seenByAddrs_;
  std::vector<bool> seenByAdded_;

  // Tickets of gathered messages: the next one, the first not yet written
  // or lost, and the ranges [first, end) of the batches that were lost.
  int64_t nextTicket_ = 0;
  int64_t settledUpTo_ = 0;
  std::vector<std::pair<int64_t, int64_t>> lostBatches_;
  bool refusedWhilePacked_ = false;
};
