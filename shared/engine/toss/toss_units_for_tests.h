#pragma once
// TTossUnitsForTests: the configuration of a small node in memory (areas,
// links, groups, uplinks, own address 2:240/1, a *.MSG netmail folder in a
// scratch home that is also the work directory) and the toss units over it
// that buffer, write, create and admit, for their tests. AddLink and AddArea
// add a link and an area as links_and_areas_for_tests.h makes them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/scratch_dir_for_tests.h"
#include "shared/config/area.h"
#include "shared/config/area_collection.h"
#include "shared/config/group_record.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/config/open_file_budget.h"
#include "shared/config/uplink.h"
#include "shared/engine/toss/admission.h"
#include "shared/engine/toss/area_autocreate.h"
#include "shared/engine/toss/area_writer.h"
#include "shared/engine/toss/groups_and_uplinks.h"
#include "shared/engine/toss/links_and_areas_for_tests.h"
#include "shared/engine/toss/toss_buffer.h"
#include "shared/engine/toss/toss_notices_for_tests.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/msgid_serial.h"

class TTossUnitsForTests : public ::testing::Test {
 protected:
  void SetUp() override {
    areas_ = std::make_unique<TAreaCollection>();
    links_ = std::make_unique<TLinkCollection>();
    netmail_ = OpenOrCreateMsgBase(MsgBaseType::FidoMsg, dir_ / "net", 0);
    ASSERT_TRUE(netmail_);
  }
  void TearDown() override {
    buffer_.Close();
    CloseMsgBase(netmail_);
    if (areas_) areas_->CloseBases(nullptr, 0, {});
  }

  TLink* AddLink(const TNodeAddr& addr, uint32_t flags) {
    return AddLinkForTests(*links_, addr, flags, "", akas_.front());
  }
  TArea* AddArea(const std::string& tag, char kind, char baseType = 'P', const std::string& path = "",
                 uint16_t nr = 0) {
    return AddAreaForTests(*areas_, tag, kind, StoredBaseType::FromLetter(baseType), path, nr);
  }
  void AddUplink(const TNodeAddr& addr, const std::string& echoList) {
    if (!uplinkList_) uplinkList_ = std::make_unique<TUplinkList>();
    auto uplink = std::make_unique<TUplink>();
    uplink->Rec.Zone = addr.Zone;
    uplink->Rec.Aka = addr;
    uplink->Rec.Group = 'A';
    uplink->Rec.Mgr = "AreaFix";
    uplink->Rec.EchoListFile = echoList;
    uplink->Rec.ReadLevel = 5;
    uplink->Rec.WriteLevel = 7;
    uplinkList_->push_back(std::move(uplink));
  }
  // The subjects and texts of the netmails in the folder.
  std::vector<std::pair<std::string, std::string>> Netmails() {
    std::vector<std::pair<std::string, std::string>> found;
    TMemMsg msg;
    for (netmail_->SeekMsg(1); netmail_->Found(); netmail_->SeekNext()) {
      netmail_->ReadMsg(&msg);
      found.emplace_back(msg.GetSubject(), std::string(msg.TextView()));
    }
    return found;
  }

  platform::ScratchDirForTests dir_;
  std::string home_ = dir_.Path() + "/";
  std::vector<TNodeAddr> akas_{{2, 240, 1, 0}};
  std::unique_ptr<TAreaCollection> areas_;
  std::unique_ptr<TLinkCollection> links_;
  std::unique_ptr<TGroupList> groupList_;
  std::unique_ptr<TUplinkList> uplinkList_;
  std::unique_ptr<TMsgBase> netmail_;
  uint32_t flags_ = 0;
  uint16_t maxFiles_ = 50;
  TOpenFileBudget openFiles_;
  int32_t msgBufSize_ = kDefaultMsgBufSize;
  TMsgIdSerials msgIdSerials_;
  uint16_t dupeDays_ = 0;
  std::string hudson_, ezycom_;
  // What Reread dropped and a read gives back.
  std::unique_ptr<TUplinkList> uplinksOnDisk_;
  int groupReads_ = 0;
  // The paths new areas' bases were looked for at; none is found.
  std::vector<std::string> opened_;
  TRecordedNotices notices_;
  TTossBuffer buffer_{home_, openFiles_, [](int) {}, notices_};
  TGroupsAndUplinks groups_{groupList_, uplinkList_, [this] { ++groupReads_; },
                            [this] { uplinkList_ = std::move(uplinksOnDisk_); }};
  TAreaWriter writer_{areas_, flags_, maxFiles_, openFiles_, hudson_, ezycom_, buffer_, groups_,
                      [this](TArea* area) {
                        opened_.push_back(area->Rec.Path);
                        return std::unique_ptr<TMsgBase>();
                      },
                      notices_};
  TAreaAutoCreate autoCreate_{areas_, links_, akas_, home_, netmail_, groups_, writer_, msgBufSize_, msgIdSerials_, notices_};
  TAdmission admission_{dupeDays_, links_, autoCreate_, writer_, notices_};
};
