#pragma once
// TAdmission: whether an inbound echomail may enter its area. It is bad
// when it is too old, comes from no known link, names no area that is or
// can be created, its area is passive, or its link may not write there. An
// area ordered from an uplink becomes active with its first echomail; a
// link merely not connected to the area is connected when its group and
// level allow.
#include <cstdint>
#include <memory>

class TArea;
class TAreaAutoCreate;
class TAreaWriter;
class TLink;
class TLinkCollection;
class TMemMsg;
class TTossNotices;

class TAdmission {
 public:
  // dupeDays (how many days old a message may be; 0: any age) and links are
  // the owner's own, read at each call. Unknown areas are created through
  // autoCreate, activated ones get their base through areaWriter.
  TAdmission(const uint16_t& dupeDays, std::unique_ptr<TLinkCollection>& links, TAreaAutoCreate& autoCreate,
             TAreaWriter& areaWriter, TTossNotices& notices);

  // True when the message is bad. area: the area of its tag, null when none
  // is known; it gets the area created for the tag.
  bool BadMsgCheck(TMemMsg& msg, TArea*& area, TLink* link);
  // Whether the link may write to the area; a refusal the link is told of
  // goes to its error notices (SayErr).
  bool LinkMayWrite(TLink* link, TArea* area);

 private:
  const uint16_t& dupeDays_;
  std::unique_ptr<TLinkCollection>& links_;
  TAreaAutoCreate& autoCreate_;
  TAreaWriter& areaWriter_;
  TTossNotices& notices_;
};
