/*
 * Checks the store frame byte by byte against headers built by hand from the layout. It covers the
 * empty store, the little-endian count, every signature, zero padding and cutting of signatures, a
 * cut-off or miscounted store, and WriteStoreFile's output and permissions.
 */
#include "shared/config/store_header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/file_permissions.h"
#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"

namespace {

// Header bytes written out by hand from the layout: signature, level, count.
std::vector<uint8_t> HeaderBytes(const char* sig, uint8_t levelLo, uint8_t levelHi, uint8_t countLo,
                                 uint8_t countHi) {
  // Copies exactly 10 signature bytes, so sig must point to at least 10 characters; the
  // short-signature test passes explicit zero bytes for that.
  std::vector<uint8_t> b(14);
  std::copy(sig, sig + 10, b.begin());
  b[10] = levelLo;
  b[11] = levelHi;
  b[12] = countLo;
  b[13] = countHi;
  return b;
}

}  // namespace

TEST(StoreHeader, EmptyLinkStoreIsHeaderAndTrailer) {
  bytes::Writer w;
  const StoreHeader header{kLinkStoreSignature, kStoreDataLevel, 0};
  WriteStoreHeader(w, header);
  WriteStoreHeader(w, header);

  std::vector<uint8_t> expect = HeaderBytes("TXRLINKCFG", 14, 0, 0, 0);
  const std::vector<uint8_t> again = expect;
  expect.insert(expect.end(), again.begin(), again.end());
  EXPECT_EQ(w.size(), 28u);
  EXPECT_EQ(w.data(), expect);
}

TEST(StoreHeader, CountIsLittleEndianWord) {
  bytes::Writer w;
  // 0x0203 must come out low byte first: 0x03, then 0x02.
  WriteStoreHeader(w, StoreHeader{kAreaStoreSignature, kStoreDataLevel, 0x0203});
  EXPECT_EQ(w.data(), HeaderBytes("TXRAREACFG", 14, 0, 0x03, 0x02));
}

TEST(StoreHeader, ReadsHandMadeHeaderOfEverySignature) {
  for (const char* sig :
       {kAreaStoreSignature, kLinkStoreSignature, kLanguageStoreSignature, kDupeStoreSignature}) {
    // Level 13 rather than kStoreDataLevel shows that the reader returns the stored level as it
    // is, without checking it.
    const std::vector<uint8_t> bytes = HeaderBytes(sig, 13, 0, 15, 0);
    bytes::Reader r(bytes);
    const StoreHeader h = ReadStoreHeader(r);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(h.Signature, sig);
    EXPECT_EQ(h.DataLevel, 13);
    EXPECT_EQ(h.Count, 15);
    EXPECT_EQ(r.pos(), kStoreHeaderSize);
  }
}

TEST(StoreHeader, ShortSignatureIsZeroPaddedAndLongOneCut) {
  bytes::Writer shortSig;
  WriteStoreHeader(shortSig, StoreHeader{"ABC", 14, 1});
  // The literal's seven explicit zeros fill the 10 bytes that HeaderBytes copies.
  EXPECT_EQ(shortSig.data(), HeaderBytes("ABC\0\0\0\0\0\0\0", 14, 0, 1, 0));

  bytes::Writer longSig;
  WriteStoreHeader(longSig, StoreHeader{"TXRLINKCFGXYZ", 14, 1});
  EXPECT_EQ(longSig.data(), HeaderBytes("TXRLINKCFG", 14, 0, 1, 0));
}

TEST(StoreHeader, TrailerCutShortIsDetected) {
  // Header, one 3-byte record, and a trailer missing its last byte: the
  // trailer read fails, which is how a reader recognises a cut-off store.
  std::vector<uint8_t> file = HeaderBytes("TXRLINKCFG", 14, 0, 1, 0);
  file.insert(file.end(), {'a', 'b', 'c'});
  const std::vector<uint8_t> trailer = HeaderBytes("TXRLINKCFG", 14, 0, 1, 0);
  // end() - 1 drops the trailer's last count byte, leaving 13 of its 14 bytes.
  file.insert(file.end(), trailer.begin(), trailer.end() - 1);

  bytes::Reader r(file);
  const StoreHeader header = ReadStoreHeader(r);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.raw(3), "abc");
  const StoreHeader cut = ReadStoreHeader(r);
  EXPECT_FALSE(r.ok());
  // The short read leaves its fields empty or zero, so the result cannot equal the complete header
  // read first.
  EXPECT_NE(cut, header);
}

TEST(StoreHeader, RecordDataWhereTrailerShouldBeDoesNotMatch) {
  // The header says one record but two follow: the trailer read finds
  // record bytes, not the signature.
  std::vector<uint8_t> file = HeaderBytes("TXRLINKCFG", 14, 0, 1, 0);
  // Two 14-byte records of 'R', one more than the count of 1 says.
  for (int i = 0; i < 2; ++i) file.insert(file.end(), 14, 'R');
  const std::vector<uint8_t> trailer = HeaderBytes("TXRLINKCFG", 14, 0, 1, 0);
  file.insert(file.end(), trailer.begin(), trailer.end());

  bytes::Reader r(file);
  const StoreHeader header = ReadStoreHeader(r);
  // Skipping the one counted record leaves the reader at the second record, not at the trailer.
  r.skip(14);
  const StoreHeader found = ReadStoreHeader(r);
  // Enough bytes remain, so the read succeeds; only comparing the signature exposes the mismatch.
  EXPECT_TRUE(r.ok());
  EXPECT_NE(found.Signature, header.Signature);
}

TEST(StoreHeader, WriteStoreFileFramesTheRecords) {
  platform::ScratchDirForTests dir;
  const std::string path = dir / "txrlink.txr";
  // An existing file shows that the store replaces old content rather than appending to it.
  ASSERT_EQ(platform::WriteWholeFile(path, "old content"), 0);
  const std::vector<uint8_t> records = {1, 2, 3, 4};
  // Count 2 is taken as given: the writer frames the four record bytes without checking them
  // against it.
  ASSERT_EQ(WriteStoreFile(path, StoreHeader{kLinkStoreSignature, kStoreDataLevel, 2}, records,
                           platform::kPrivateFileMode),
            0);
  std::string text;
  ASSERT_EQ(platform::ReadWholeFile(path, text), 0);
  std::vector<uint8_t> expect = HeaderBytes("TXRLINKCFG", 14, 0, 2, 0);
  expect.insert(expect.end(), records.begin(), records.end());
  const std::vector<uint8_t> trailer = HeaderBytes("TXRLINKCFG", 14, 0, 2, 0);
  expect.insert(expect.end(), trailer.begin(), trailer.end());
  EXPECT_EQ(std::vector<uint8_t>(text.begin(), text.end()), expect);

  const std::string fresh = dir / "new.txr";
  ASSERT_EQ(WriteStoreFile(fresh, StoreHeader{kLinkStoreSignature, kStoreDataLevel, 0}, {},
                           platform::kPrivateFileMode),
            0);
  unsigned mode = 0;
  ASSERT_EQ(platform::GetFilePermissions(fresh, mode), 0);
  // kPrivateFileMode leaves no bits for group or others.
  EXPECT_EQ(mode & 077, 0u);
}
