#pragma once
// The link and area stores of a test home, txrlink.ini and txrarea.ini,
// read into lists of their own as a program start reads them, for the tests
// of units that work on the lists alone. A store the home lacks stays empty;
// one that cannot be read fails the test.
#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"
#include "shared/config/area_collection.h"
#include "shared/config/link_collection.h"

struct StoredLists {
  // home: with its '/'.
  explicit StoredLists(const std::string& home) {
    if (platform::PathExists(home + "txrlink.ini")) {
      EXPECT_TRUE(Links.LoadIni(home + "txrlink.ini"));
    }
    if (platform::PathExists(home + "txrarea.ini")) {
      EXPECT_TRUE(Areas.LoadIni(home + "txrarea.ini", &Links));
    }
  }
  TLink* FindLink(const TNodeAddr& addr) const { return Links.FindLink(addr); }
  TArea* FindArea(const std::string& tag) const { return Areas.Find(tag); }

  TLinkCollection Links;
  TAreaCollection Areas;
};
