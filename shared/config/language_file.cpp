// "txrlng.txr":
//
//   header   14  StoreHeader: "TAVRIXLANG", level 14, count 4000
//   texts        for each number 1..4000: a length byte and that many
//                characters (0 for a missing text)
//   trailer  14  the header again
//
// The reader takes what the header announces and stops where the bytes end;
// the trailer is not needed to use the texts.
#include "shared/config/language_file.h"

#include "shared/config/store_header.h"

LanguageTexts EmptyLanguageTexts() { return LanguageTexts(kLanguageTextCount + 1); }

std::vector<uint8_t> EncodeLanguageFile(const LanguageTexts& texts) {
  const StoreHeader header{kLanguageStoreSignature, kStoreDataLevel, kLanguageTextCount};
  bytes::Writer out;
  WriteStoreHeader(out, header);
  for (int32_t n = 1; n <= kLanguageTextCount; ++n) {
    const std::string empty;
    const std::string& text = static_cast<size_t>(n) < texts.size() ? texts[n] : empty;
    const size_t length = std::min(text.size(), kMaxLanguageTextLength);
    out.u8(static_cast<uint8_t>(length));
    out.raw(std::string_view(text).substr(0, length));
  }
  WriteStoreHeader(out, header);
  return out.release();
}

LanguageFileContents DecodeLanguageFile(const std::vector<uint8_t>& file) {
  LanguageFileContents contents;
  bytes::Reader in(file);
  const StoreHeader header = ReadStoreHeader(in);
  contents.DataLevel = header.DataLevel;
  if (!in.ok() || header.Signature != kLanguageStoreSignature) {
    contents.Result = LanguageFileResult::kWrongSignature;
  } else if (header.DataLevel != kStoreDataLevel) {
    contents.Result = LanguageFileResult::kWrongLevel;
  } else if (header.Count > kLanguageTextCount) {
    contents.Result = LanguageFileResult::kCountTooLarge;
  } else {
    for (int32_t n = 1; n <= header.Count; ++n) {
      if (in.remaining() < 1) break;
      const size_t length = in.u8();
      if (in.remaining() < length) break;
      contents.Texts[n] = in.raw(length);
    }
  }
  return contents;
}
