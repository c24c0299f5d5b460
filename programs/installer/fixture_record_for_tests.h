#pragma once
// A record of another program's file, built field by field at the offsets
// of its layout, for the importer tests.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/byte_codec.h"
#include "support/znlib/nodeaddr.h"
#include "support/znlib/znstring.h"

inline TNodeAddr FixtureAddr(const char* text) {
  TNodeAddr a{};
  znstring::ADDRSTRTOADDR(text, a);
  return a;
}

class FixtureRecord {
 public:
  explicit FixtureRecord(size_t size) : b_(size, '\0') {}
  FixtureRecord& U8(size_t at, uint8_t v) { return Put(at, [&](bytes::Writer& w) { w.u8(v); }); }
  FixtureRecord& U16(size_t at, uint16_t v) { return Put(at, [&](bytes::Writer& w) { w.u16(v); }); }
  FixtureRecord& U32(size_t at, uint32_t v) { return Put(at, [&](bytes::Writer& w) { w.u32(v); }); }
  // A zero-ended text in a field of width bytes.
  FixtureRecord& Text(size_t at, const std::string& t, size_t width) {
    return Put(at, [&](bytes::Writer& w) { w.zstring(t, width); });
  }
  FixtureRecord& Raw(size_t at, const std::string& t) {
    b_.replace(at, t.size(), t);
    return *this;
  }
  FixtureRecord& Address(size_t at, const char* a) {
    return Put(at, [&](bytes::Writer& w) { WriteNodeAddr(w, FixtureAddr(a)); });
  }
  const std::string& Str() const { return b_; }

 private:
  template <class F>
  FixtureRecord& Put(size_t at, F f) {
    bytes::Writer w;
    f(w);
    b_.replace(at, w.size(), reinterpret_cast<const char*>(w.data().data()), w.size());
    return *this;
  }
  std::string b_;
};
