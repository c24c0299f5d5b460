#pragma once
// Links and areas of a small node held in memory for the toss's tests: a
// link of group A at level 10, active, with the flags and packet password
// given; an area of group A of the kind, its base of the type at the path
// (the board number for a Hudson or Ezycom base).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "shared/config/area.h"
#include "shared/config/area_collection.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/msgbase/msg_base_type.h"
#include "support/znlib/nodeaddr.h"

inline TLink* AddLinkForTests(TLinkCollection& links, const TNodeAddr& addr, uint32_t flags = 0,
                              const std::string& pktPwd = "", const TNodeAddr& useAka = {}) {
  auto link = std::make_unique<TLink>();
  link->Rec.Address = addr;
  link->Rec.UseAka = useAka;
  link->Rec.PktPwd = pktPwd;
  link->Rec.Level = 10;
  link->Rec.Group = "A";
  link->Rec.LinkFlags = LinkFlag::Active | flags;
  TLink* raw = link.get();
  links.Insert(std::move(link));
  return raw;
}

inline TArea* AddAreaForTests(TAreaCollection& areas, const std::string& tag, char kind, StoredBaseType baseType,
                              const std::string& path = "", uint16_t nr = 0) {
  auto area = std::make_unique<TArea>();
  area->Rec.Tag = tag;
  area->Rec.Typ = kind;
  area->Rec.BaseTyp = baseType;
  area->Rec.Group = 'A';
  area->Rec.Path = path;
  area->Rec.Nr = nr;
  TArea* raw = area.get();
  areas.Insert(std::move(area));
  return raw;
}
