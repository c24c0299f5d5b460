/*
 * Fills the sorted collection with one item per message, then links items either by REPLY value
 * against MSGID keys or by neighbouring equal subject keys, and writes the linked numbers into a
 * base. Linking reads the collection as it stands, so items added afterwards get no links.
 */
#include "programs/cleaner/reply_chain.h"

#include <algorithm>
#include <vector>

#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "support/znlib/znstring.h"

namespace {

std::string KludgeValue(TMemMsg& msg, std::string_view name) {
  std::string value;
  msg.GetKludge(name, value);
  // Keys and reply values are cut to the same KeyLength, so a long REPLY still matches its MSGID.
  return value.substr(0, ReplyChainItem::KeyLength);
}

}  // namespace

TReplyChainCollection::TReplyChainCollection()
    : TSortedRecordCollection<ReplyChainItem>(
          100, 500, ReplyChainItem::StoredSize, TRecordKeyKind::String,
          [](const ReplyChainItem& item) { return TRecordKey(item.Key); }) {
  Duplicates = true;
}

bool TReplyChainCollection::AddByKludge(TMemMsg* msg, int32_t msgNum) {
  if (!msg) return false;
  ReplyChainItem item;
  item.Reply = KludgeValue(*msg, "\x01REPLY:");
  item.Key = KludgeValue(*msg, "\x01MSGID:");
  item.MsgNum = msgNum;
  return Insert(item);
}

bool TReplyChainCollection::AddBySubject(TMemMsg* msg, int32_t msgNum) {
  if (!msg || msg->GetSubject().empty()) return false;
  std::string subject = znstring::STUPCASE(znstring::TRIM(msg->GetSubject()));
  while (subject.starts_with("RE:")) subject = znstring::TRIM(subject.substr(3));
  ReplyChainItem item;
  item.Key = subject.substr(0, ReplyChainItem::KeyLength);
  item.MsgNum = msgNum;
  Insert(item);
  return true;
}

void TReplyChainCollection::LinkBySubject() {
  MessageProc(3, "Link Msgs per Subject", 4);
  for (size_t i = 1; i < Items.size(); ++i) {
    ReplyChainItem& before = Items[i - 1];
    ReplyChainItem& item = Items[i];
    // Equal keys are neighbours in the sorted collection, so each item links only to the one just
    // before it, forming a single chain.
    if (item.Key != before.Key) continue;
    before.Replies.push_back(item.MsgNum);
    item.ReplyTo = before.MsgNum;
  }
}

void TReplyChainCollection::LinkByReply() {
  MessageProc(3, "Link Msgs per Reply-Kludge", 4);
  for (ReplyChainItem& item : Items) {
    if (item.Reply.empty()) continue;
    int32_t index = 0;
    // A REPLY whose MSGID is not in the collection leaves the item unlinked.
    if (!Search(TRecordKey(item.Reply), index)) continue;
    ReplyChainItem& parent = Items[static_cast<size_t>(index)];
    item.ReplyTo = parent.MsgNum;
    parent.Replies.push_back(item.MsgNum);
  }
}

bool TReplyChainCollection::WriteLinks(TMsgBase& base) {
  MessageProc(3, "schreibe Link Informationen", 4);
  bool ok = true;
  for (const ReplyChainItem& item : Items) {
    if (item.ReplyTo == 0 && item.Replies.empty()) continue;
    // Readers take the answers in the order they were written.
    std::vector<int32_t> answers = item.Replies;
    std::sort(answers.begin(), answers.end());
    // A failed write does not stop the loop; later items are still written.
    if (!base.WriteReplyLinks(item.MsgNum, item.ReplyTo, answers)) ok = false;
  }
  return ok;
}
