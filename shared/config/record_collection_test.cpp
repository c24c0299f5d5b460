/*
 * Tests both record collections. Plain lists keep insertion order and grow by their delta up to a
 * clamped limit. Sorted lists order by string, number or byte keys, with or without duplicates.
 * Bad indexes return no item and leave an error code. Store and Load round-trip the fixed-size
 * stored form, and Load refuses counts the data cannot hold.
 */
#include "shared/config/record_collection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct NamedRecord {
  std::string Name;
  int32_t Serial = 0;
};

struct LetterRecord {
  uint8_t Letter = 0;
  std::string Text;
};

// Limit 10, delta 10 and a stored record size of 40 bytes. The key is Name, compared without
// regard to ASCII case.
TSortedRecordCollection<NamedRecord> NameList(bool duplicates) {
  TSortedRecordCollection<NamedRecord> list(10, 10, 40, TRecordKeyKind::String,
                                            [](const NamedRecord& r) { return TRecordKey{r.Name}; });
  list.Duplicates = duplicates;
  return list;
}

std::vector<int32_t> Serials(const TSortedRecordCollection<NamedRecord>& list) {
  std::vector<int32_t> serials;
  for (const NamedRecord& r : list) serials.push_back(r.Serial);
  return serials;
}

}  // namespace

TEST(RecordCollection, AddCopyKeepsInsertionOrderAndOwnCopies) {
  // With limit 2 the third AddCopy reaches the limit, so Grow raises it by the delta 10 to 12.
  TRecordCollection<int32_t> list(2, 10, 4);
  int32_t value = 7;
  list.AddCopy(value);
  value = 3;
  list.AddCopy(value);
  value = 9;
  list.AddCopy(value);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(*list.At(0), 7);
  EXPECT_EQ(*list.At(1), 3);
  EXPECT_EQ(*list.At(2), 9);
  EXPECT_EQ(list.Limit(), 12);  // grew by the delta once the limit was reached
  EXPECT_EQ(list.ErrorCode, 0);
}

TEST(RecordCollection, IndexOutsideTheListYieldsNoItemAndCodeMinusOne) {
  TRecordCollection<int32_t> plain(5, 5, 4);
  plain.AddCopy(1);
  // At(Count) is one past the end and counts as an invalid index, just like -1.
  EXPECT_EQ(plain.At(plain.Count()), nullptr);
  EXPECT_EQ(plain.ErrorCode, kCollectionIndexError);
  // A later success never clears ErrorCode, so the test resets it before the next check.
  plain.ErrorCode = 0;
  EXPECT_EQ(plain.At(-1), nullptr);
  EXPECT_EQ(plain.ErrorCode, kCollectionIndexError);

  auto sorted = NameList(false);
  EXPECT_EQ(sorted.At(sorted.Count()), nullptr);
  EXPECT_EQ(sorted.ErrorCode, kCollectionIndexError);
}

TEST(RecordCollection, SetLimitIsBoundedByCountAndMaximum) {
  TRecordCollection<int32_t> list(5, 5, 4);
  for (int32_t i = 0; i < 4; ++i) list.AddCopy(i);
  // 200000000 is cut down to kMaxCollectionSize. A limit of 1 is raised to the current count of 4.
  list.SetLimit(200000000);
  EXPECT_EQ(list.Limit(), 134217728);
  list.SetLimit(1);
  EXPECT_EQ(list.Limit(), 4);
}

TEST(RecordCollection, ZeroDeltaOverflowsAtTheLimit) {
  // With delta 0 the limit of 1 can never grow, so the second add fails with kCollectionOverflow
  // and leaves one item.
  TRecordCollection<int32_t> list(1, 0, 4);
  EXPECT_TRUE(list.AddCopy(1));
  EXPECT_FALSE(list.AddCopy(2));
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.ErrorCode, kCollectionOverflow);
}

TEST(SortedRecordCollection, EqualKeysWithDuplicatesKeepInsertionOrder) {
  auto list = NameList(true);
  list.Insert({"beta", 1});
  list.Insert({"ALPHA", 2});
  list.Insert({"Beta", 3});
  list.Insert({"BETA", 4});
  list.Insert({"alpha", 5});
  // ALPHA(2) and alpha(5) are equal keys, as are beta, Beta and BETA (1, 3, 4). Each equal key
  // goes behind the last equal one, so insertion order is kept within each group.
  EXPECT_EQ(Serials(list), (std::vector<int32_t>{2, 5, 1, 3, 4}));
}

TEST(SortedRecordCollection, EqualKeyWithoutDuplicatesIsNotInserted) {
  auto list = NameList(false);
  EXPECT_TRUE(list.Insert({"abc", 1}));
  // "ABC" equals "abc" without regard to case, so with duplicates off it is refused.
  EXPECT_FALSE(list.Insert({"ABC", 2}));
  EXPECT_EQ(Serials(list), (std::vector<int32_t>{1}));
}

TEST(SortedRecordCollection, StringKeysIgnoreAsciiCaseAndShorterSortsFirst) {
  const auto list = NameList(false);
  struct Case {
    std::string a, b;
    int expect;
  } cases[] = {
      {"abc", "ABC", 0}, {"AB", "ABC", -1}, {"ABC", "AB", 1}, {"", "A", -1},
      {"abd", "ABC", 1}, {"Z", "a", 1},     {"\x84", "\x8E", -1},  // umlauts are not folded
  };
  for (const Case& c : cases) {
    const int got = list.Compare(TRecordKey{c.a}, TRecordKey{c.b});
    // Only the sign of Compare is checked, mapped to -1, 0 or 1.
    EXPECT_EQ((got > 0) - (got < 0), c.expect) << c.a << " vs " << c.b;
  }
}

TEST(SortedRecordCollection, NumberAndByteKeys) {
  TSortedRecordCollection<int32_t> numbers(5, 5, 4, TRecordKeyKind::LongInt,
                                           [](const int32_t& n) { return TRecordKey{n}; });
  // Inserted out of order, the numbers come back sorted as signed values: -7, 0, 5, 300.
  for (int32_t n : {5, -7, 300, 0}) numbers.Insert(n);
  std::vector<int32_t> sorted(numbers.begin(), numbers.end());
  EXPECT_EQ(sorted, (std::vector<int32_t>{-7, 0, 5, 300}));

  TSortedRecordCollection<LetterRecord> letters(58, 10, 926, TRecordKeyKind::Char,
                                                [](const LetterRecord& r) { return TRecordKey{r.Letter}; });
  for (uint8_t c : {uint8_t{'b'}, uint8_t{0xE1}, uint8_t{'A'}}) letters.Insert({c, ""});
  std::vector<uint8_t> order;
  for (const LetterRecord& r : letters) order.push_back(r.Letter);
  EXPECT_EQ(order, (std::vector<uint8_t>{'A', 'b', 0xE1}));  // bytes compare unsigned
}

TEST(SortedRecordCollection, SearchFindsFirstEqualOrInsertPlace) {
  auto list = NameList(true);
  for (const char* n : {"a", "c", "c", "e"}) list.Insert({n, 0});
  int32_t index = -1;
  // The two "c" records sit at 1 and 2; "C" finds the first. "d" would go at 3, before "e", and
  // "z" at 4, the end of the list.
  EXPECT_TRUE(list.Search(TRecordKey{std::string("C")}, index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list.Search(TRecordKey{std::string("d")}, index));
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(list.Search(TRecordKey{std::string("z")}, index));
  EXPECT_EQ(index, 4);
}

TEST(RecordCollection, StoreAndLoadRoundTripWithFixedItemSize) {
  auto list = NameList(true);
  list.Insert({"b", 2});
  // "a" is inserted after "b" but sorts first, so the stored order is a, b.
  list.Insert({"a", 1});
  const auto put = [](bytes::Writer& w, const NamedRecord& r) {
    // A length byte, five name bytes and a 4-byte serial use 10 of the 40 bytes. Store pads the
    // rest with zeros.
    w.pstring(r.Name, 5);
    w.i32(r.Serial);
  };
  bytes::Writer w;
  list.Store(w, put);
  // 16 bytes of counts, two records of 40 bytes (10 used, zero-padded), kind.
  ASSERT_EQ(w.size(), 16u + 2 * 40 + 1);
  const std::vector<uint8_t>& d = w.data();
  EXPECT_EQ(d[0], 40);   // ItemSize
  EXPECT_EQ(d[4], 2);    // Count
  EXPECT_EQ(d[16], 1);   // first record: name length
  EXPECT_EQ(d[17], 'a');
  // The second record starts at 16 + 40; its name begins one byte later, behind the length byte.
  EXPECT_EQ(d[16 + 40 + 1], 'b');
  EXPECT_EQ(d.back(), 0);  // KeyKind string

  auto loaded = NameList(false);
  // The preset error shows that Load resets ErrorCode to 0.
  loaded.ErrorCode = kCollectionIndexError;
  bytes::Reader r(d);
  // Load fills Items directly from the stored data, so the Duplicates setting of the target plays
  // no part.
  ASSERT_TRUE(loaded.Load(r, [](bytes::Reader& rr) {
    NamedRecord rec;
    rec.Name = rr.pstring(5);
    rec.Serial = rr.i32();
    return rec;
  }));
  EXPECT_EQ(loaded.ErrorCode, 0);
  EXPECT_EQ(Serials(loaded), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(loaded.At(1)->Name, "b");
}

TEST(RecordCollection, LoadRefusesCountBeyondTheData) {
  bytes::Writer w;
  w.i32(8);
  // A count of 1000000 records of 8 bytes exceeds the 16 bytes that follow, so Load fails before
  // reading any record and leaves Count at 0.
  w.i32(1000000);  // far more records than bytes follow
  w.i32(10);
  w.i32(10);
  w.zeros(16);
  TRecordCollection<int32_t> list(5, 5, 8);
  bytes::Reader r(w.data());
  EXPECT_FALSE(list.Load(r, [](bytes::Reader& rr) { return rr.i32(); }));
  EXPECT_EQ(list.Count(), 0);
}
