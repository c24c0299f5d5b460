#pragma once
// Collections of records of one fixed stored size, held by value: a caller
// adds a record from a local variable and the collection keeps its own copy.
// TRecordCollection keeps insertion order; TSortedRecordCollection keeps its
// records sorted by a key taken from the record. Neither ever stops the
// program: an index outside the list yields no item and leaves -1 in
// ErrorCode.
//
// Stored form (Store/Load), little-endian:
//   ItemSize   4 bytes
//   Count      4 bytes
//   Limit      4 bytes
//   Delta      4 bytes
//   Count records of ItemSize bytes each
//   KeyKind    1 byte (sorted collections only)
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/byte_codec.h"

constexpr int32_t kCollectionIndexError = -1;
constexpr int32_t kCollectionOverflow = -2;
constexpr int32_t kMaxCollectionSize = 134217728;

// What the two collections share: the records, limit and delta, the index
// checks and the stored form.
template <class T>
class RecordCollectionBase {
 public:
  using PutItemFn = std::function<void(bytes::Writer&, const T&)>;
  using GetItemFn = std::function<T(bytes::Reader&)>;

  int32_t ItemSize;
  // Code of the last collection error; never cleared by a later success.
  mutable int32_t ErrorCode = 0;

  int32_t Count() const { return static_cast<int32_t>(Items.size()); }
  int32_t Limit() const { return LimitValue; }
  int32_t Delta() const { return DeltaValue; }

  T* At(int32_t index) {
    if (!IndexValid(index)) return nullptr;
    return &Items[static_cast<size_t>(index)];
  }
  const T* At(int32_t index) const {
    if (!IndexValid(index)) return nullptr;
    return &Items[static_cast<size_t>(index)];
  }
  // Position of an item handed out by At, -1 for any other pointer.
  int32_t IndexOf(const T* item) const {
    for (size_t i = 0; i < Items.size(); ++i)
      if (&Items[i] == item) return static_cast<int32_t>(i);
    return -1;
  }
  void AtFree(int32_t index) {
    if (IndexValid(index)) Items.erase(Items.begin() + index);
  }
  void FreeAll() { Items.clear(); }

  // The limit never drops below Count and never exceeds kMaxCollectionSize.
  void SetLimit(int32_t newLimit) {
    newLimit = std::max(newLimit, Count());
    newLimit = std::min(newLimit, kMaxCollectionSize);
    LimitValue = newLimit;
  }

  void Error(int32_t code, int32_t /*info*/) const { ErrorCode = code; }

  auto begin() { return Items.begin(); }
  auto end() { return Items.end(); }
  auto begin() const { return Items.begin(); }
  auto end() const { return Items.end(); }

 protected:
  RecordCollectionBase(int32_t limit, int32_t delta, int32_t itemSize)
      : ItemSize(itemSize), DeltaValue(delta) {
    SetLimit(limit);
  }

  bool IndexValid(int32_t index) const {
    if (index >= 0 && index < Count()) return true;
    Error(kCollectionIndexError, index);
    return false;
  }

  // Makes room for one more item by the delta; false (overflow) when the
  // collection may not grow.
  bool Grow() {
    if (Count() < LimitValue) return true;
    if (DeltaValue > 0) SetLimit(LimitValue + DeltaValue);
    if (Count() < LimitValue) return true;
    Error(kCollectionOverflow, 0);
    return false;
  }

  void StoreItems(bytes::Writer& w, const PutItemFn& putItem) const {
    w.i32(ItemSize);
    w.i32(Count());
    w.i32(LimitValue);
    w.i32(DeltaValue);
    for (const T& item : Items) {
      bytes::Writer record;
      putItem(record, item);
      std::vector<uint8_t> data = record.release();
      data.resize(static_cast<size_t>(ItemSize), 0);  // every record takes ItemSize bytes
      w.raw(data.data(), data.size());
    }
  }

  bool LoadItems(bytes::Reader& r, const GetItemFn& getItem) {
    Items.clear();
    ErrorCode = 0;
    const int32_t itemSize = r.i32();
    const int32_t count = r.i32();
    const int32_t limit = r.i32();
    const int32_t delta = r.i32();
    if (!r.ok() || itemSize <= 0 || count < 0 || count > kMaxCollectionSize ||
        static_cast<size_t>(count) > r.remaining() / static_cast<size_t>(itemSize))
      return false;
    ItemSize = itemSize;
    DeltaValue = delta;
    SetLimit(limit);
    Items.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      const std::string raw = r.raw(static_cast<size_t>(itemSize));
      bytes::Reader record(raw);
      Items.push_back(getItem(record));
    }
    SetLimit(LimitValue);
    return r.ok();
  }

  std::vector<T> Items;

 private:
  int32_t LimitValue = 0;
  int32_t DeltaValue;
};

// Records in insertion order.
template <class T>
class TRecordCollection : public RecordCollectionBase<T> {
 public:
  using Base = RecordCollectionBase<T>;
  using typename Base::GetItemFn;
  using typename Base::PutItemFn;

  TRecordCollection(int32_t limit, int32_t delta, int32_t itemSize) : Base(limit, delta, itemSize) {}

  // Appends a copy of Rec; false only when the collection may not grow.
  bool AddCopy(const T& rec) { return AtInsert(this->Count(), rec); }
  bool Insert(const T& rec) { return AddCopy(rec); }

  bool AtInsert(int32_t index, const T& rec) {
    if (index < 0 || index > this->Count()) {
      this->Error(kCollectionIndexError, index);
      return false;
    }
    if (!this->Grow()) return false;
    this->Items.insert(this->Items.begin() + index, rec);
    return true;
  }
  void AtPut(int32_t index, const T& rec) {
    if (T* item = this->At(index)) *item = rec;
  }

  void Store(bytes::Writer& w, const PutItemFn& putItem) const { this->StoreItems(w, putItem); }
  bool Load(bytes::Reader& r, const GetItemFn& getItem) { return this->LoadItems(r, getItem); }
};

// The three key kinds, in the order of KeyKind: a string compared without
// regard to ASCII case, a signed 32-bit number, a single byte.
enum class TRecordKeyKind : uint8_t { String = 0, LongInt = 1, Char = 2 };
using TRecordKey = std::variant<std::string, int32_t, uint8_t>;

// Records sorted by the key that KeyOf takes from each record.
template <class T>
class TSortedRecordCollection : public RecordCollectionBase<T> {
 public:
  using Base = RecordCollectionBase<T>;
  using typename Base::GetItemFn;
  using typename Base::PutItemFn;
  using KeyOfFn = std::function<TRecordKey(const T&)>;

  TRecordKeyKind KeyKind;
  // Whether records with equal keys are kept (in insertion order).
  bool Duplicates = false;

  TSortedRecordCollection(int32_t limit, int32_t delta, int32_t itemSize, TRecordKeyKind keyKind,
                          KeyOfFn keyOf)
      : Base(limit, delta, itemSize), KeyKind(keyKind), KeyOfItem(std::move(keyOf)) {}

  TRecordKey KeyOf(const T& item) const { return KeyOfItem(item); }

  // Negative, 0 or positive as key1 sorts before, equal to or after key2.
  int Compare(const TRecordKey& key1, const TRecordKey& key2) const {
    if (key1.index() != key2.index()) return key1.index() < key2.index() ? -1 : 1;
    if (const auto* s1 = std::get_if<std::string>(&key1)) return CompareText(*s1, std::get<std::string>(key2));
    if (const auto* n1 = std::get_if<int32_t>(&key1)) return Sign(*n1, std::get<int32_t>(key2));
    return Sign(std::get<uint8_t>(key1), std::get<uint8_t>(key2));
  }

  // True when an item with that key exists; index is the first such item,
  // or else the place where the key would be inserted.
  bool Search(const TRecordKey& key, int32_t& index) const {
    const auto first = std::lower_bound(
        this->Items.begin(), this->Items.end(), key,
        [this](const T& item, const TRecordKey& k) { return Compare(KeyOf(item), k) < 0; });
    index = static_cast<int32_t>(first - this->Items.begin());
    return first != this->Items.end() && Compare(KeyOf(*first), key) == 0;
  }

  // Without Duplicates a record whose key is already present is not inserted;
  // with Duplicates it goes behind the last record with an equal key.
  bool Insert(const T& rec) {
    const TRecordKey key = KeyOf(rec);
    int32_t index = 0;
    if (Duplicates) {
      const auto behind = std::upper_bound(
          this->Items.begin(), this->Items.end(), key,
          [this](const TRecordKey& k, const T& item) { return Compare(k, KeyOf(item)) < 0; });
      index = static_cast<int32_t>(behind - this->Items.begin());
    } else if (Search(key, index)) {
      return false;
    }
    if (!this->Grow()) return false;
    this->Items.insert(this->Items.begin() + index, rec);
    return true;
  }

  void Store(bytes::Writer& w, const PutItemFn& putItem) const {
    this->StoreItems(w, putItem);
    w.u8(static_cast<uint8_t>(KeyKind));
  }
  bool Load(bytes::Reader& r, const GetItemFn& getItem) {
    if (!this->LoadItems(r, getItem)) return false;
    const uint8_t kind = r.u8();
    if (!r.ok() || kind > static_cast<uint8_t>(TRecordKeyKind::Char)) return false;
    KeyKind = static_cast<TRecordKeyKind>(kind);
    return true;
  }

 private:
  template <class N>
  static int Sign(N a, N b) {
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  // Upper-cases a..z only; on an equal common part the shorter text is first.
  static int CompareText(const std::string& a, const std::string& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
      const int ca = UpperAscii(static_cast<unsigned char>(a[i]));
      const int cb = UpperAscii(static_cast<unsigned char>(b[i]));
      if (ca != cb) return ca < cb ? -1 : 1;
    }
    return Sign(a.size(), b.size());
  }
  static int UpperAscii(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

  KeyOfFn KeyOfItem;
};
