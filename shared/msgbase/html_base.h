#pragma once
// An area exported as web pages (base-type letter L): every message written
// becomes the page "00000005.HTM" in the area folder, and the index page
// "AREAIDX.HTM" gets an entry pointing to it (html_page.h). The base is for
// writing: a page read back is its markup as text, and counts as sent and
// exported so that no scan exports it again. Numbering and "lastread" work
// as in a *.MSG folder.
#include <cstdint>
#include <string>

#include "shared/msgbase/folder_base.h"

class THtmlBase : public TFolderBase {
 public:
  THtmlBase() : TFolderBase("HTM", 8) {}

  void SetPath(const std::string& path) override;
  void RewriteHeader(int32_t n, const TMsgHeader& header) override;
  MsgBaseType BaseType() override { return MsgBaseType::Html; }
  void HeaderToMem(TMsgHeader& header) override;
  void MemToHeader(const TMsgHeader& header) override;
  void LoadMsg(TMemMsg& msg) override;
  uint16_t AppendMsg(TMemMsg& msg) override;

  // The page written last, without its folder.
  const std::string& LastPageName() const { return LastPage; }

 private:
  std::string LastPage;
};
