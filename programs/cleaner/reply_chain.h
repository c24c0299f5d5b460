#pragma once
// The reply chains of one area: each message's MSGID and REPLY control
// lines (or its subject) collected in a collection sorted by key, the REPLY
// values matched to the MSGIDs, and the resulting numbers written into the
// headers as each format keeps its reply links (TMsgBase::WriteReplyLinks):
// the message answered and every answer, in the order they were written.
#include <cstdint>
#include <string>
#include <vector>

#include "shared/config/record_collection.h"

class TMemMsg;
class TMsgBase;

struct ReplyChainItem {
  static constexpr size_t KeyLength = 80;
  static constexpr int32_t StoredSize = 331;

  std::string Key;    // the MSGID value, or the subject
  std::string Reply;  // the REPLY value
  int32_t MsgNum = 0;
  int32_t ReplyTo = 0;
  std::vector<int32_t> Replies;  // the answers, as they were matched
};

class TReplyChainCollection : public TSortedRecordCollection<ReplyChainItem> {
 public:
  TReplyChainCollection();

  // False when there is no message.
  bool AddByKludge(TMemMsg* msg, int32_t msgNum);
  // Subject without its "Re:" prefixes as the key; false for an empty subject.
  bool AddBySubject(TMemMsg* msg, int32_t msgNum);
  // Makes the messages of one subject a single chain, in collection order.
  void LinkBySubject();
  void LinkByReply();
  // False when a link could not be written.
  bool WriteLinks(TMsgBase& base);
};
