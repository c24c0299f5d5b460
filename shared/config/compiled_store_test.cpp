/*
 * Walks CompileCheck through each of its outcomes in one scratch home: missing source, missing
 * store, current store, compileAll, another data level, a truncated store, a newer source, and two
 * orderings inside one second. Modify times are set directly, with the source shifted ten seconds
 * before or after the store, so the test never waits for the clock.
 */
#include "shared/config/compiled_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <tuple>

#include "shared/config/scratch_home_for_tests.h"
#include "shared/config/store_header.h"

namespace {

using CompiledStore = ScratchHomeTest;

TEST_F(CompiledStore, CompileCheckRules) {
  // Builds a store image of two headers at the given level; the test expects level 14 to pass the
  // data-level check and 13 to fail it.
  auto store = [](uint16_t level) {
    bytes::Writer w;
    WriteStoreHeader(w, {kAreaStoreSignature, level, 0});
    WriteStoreHeader(w, {kAreaStoreSignature, level, 0});
    return std::string(w.data().begin(), w.data().end());
  };
  const std::string src = home_ + "txrarea.ini", bin = home_ + "txrarea.txr";
  // With no source, the result is -1 before the store is looked at.
  EXPECT_EQ(CompileCheck(src, bin, false), -1);
  Write("txrarea.ini", "");
  EXPECT_EQ(CompileCheck(src, bin, false), 1);
  Write("txrarea.txr", store(14));
  std::filesystem::last_write_time(root_ / "txrarea.ini",
                                   std::filesystem::last_write_time(root_ / "txrarea.txr") -
                                       std::chrono::seconds(10));
  EXPECT_EQ(CompileCheck(src, bin, false), 0);
  EXPECT_EQ(CompileCheck(src, bin, true), 1);  // the command COMPILE
  Write("txrarea.txr", store(13));
  std::filesystem::last_write_time(root_ / "txrarea.ini",
                                   std::filesystem::last_write_time(root_ / "txrarea.txr") -
                                       std::chrono::seconds(10));
  EXPECT_EQ(CompileCheck(src, bin, false), 1);
  // Five bytes are fewer than a header, so the read falls short and a rebuild is asked.
  Write("txrarea.txr", "short");
  std::filesystem::last_write_time(root_ / "txrarea.ini",
                                   std::filesystem::last_write_time(root_ / "txrarea.txr") -
                                       std::chrono::seconds(10));
  EXPECT_EQ(CompileCheck(src, bin, false), 1);
  Write("txrarea.txr", store(14));
  std::filesystem::last_write_time(root_ / "txrarea.ini",
                                   std::filesystem::last_write_time(root_ / "txrarea.txr") +
                                       std::chrono::seconds(10));
  EXPECT_EQ(CompileCheck(src, bin, false), 1);
  // Within one second: the later of the two decides.
  const auto second = std::chrono::floor<std::chrono::seconds>(std::filesystem::last_write_time(root_ / "txrarea.txr"));
  for (const auto& [iniAt, txrAt, compile] : {std::tuple{600, 100, 1}, std::tuple{100, 600, 0}}) {
    std::filesystem::last_write_time(root_ / "txrarea.ini", second + std::chrono::milliseconds(iniAt));
    std::filesystem::last_write_time(root_ / "txrarea.txr", second + std::chrono::milliseconds(txrAt));
    EXPECT_EQ(CompileCheck(src, bin, false), compile) << "ini at ." << iniAt << " s, txr at ." << txrAt << " s";
  }
}

}  // namespace
