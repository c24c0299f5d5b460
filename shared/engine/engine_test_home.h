#pragma once
// A test home with a mail engine and an empty link list, for tests that
// export to links: the engine answers as installed, keeps up to 50 files
// open, and AddLink adds a link that we reach as 2:240/100.
#include <gtest/gtest.h>

#include <memory>

#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/config/scratch_home_for_tests.h"
#include "shared/engine/mail_engine.h"
#include "shared/fileio/base_globals.h"

class EngineTestHome : public ScratchHomeTest {
 protected:
  void SetUp() override {
    ScratchHomeTest::SetUp();
    engine_ = std::make_unique<TMailEngine>(InstallerMode);
    engine_->MaxFilesOpen = 50;
    engine_->OpenFiles = {};
    engine_->LinkList = std::make_unique<TLinkCollection>();
  }
  void TearDown() override {
    engine_->LinkList.reset();
    engine_.reset();
    ScratchHomeTest::TearDown();
  }
  TLink* AddLink(TNodeAddr addr) {
    auto l = std::make_unique<TLink>();
    l->Rec.Address = addr;
    l->Rec.UseAka = {2, 240, 100, 0};
    engine_->LinkList->Items.push_back(std::move(l));
    return engine_->LinkList->Items.back().get();
  }

  std::unique_ptr<TMailEngine> engine_;
};
