#pragma once
// The compiled form of the language texts, "txrlng.txr".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/config/language_source.h"

// Texts by number; index 0 is unused, an empty text is a missing one.
using LanguageTexts = std::vector<std::string>;

LanguageTexts EmptyLanguageTexts();

// The largest file the encoder can produce: frame twice, 4000 full texts.
constexpr size_t kMaxLanguageFileSize = 2 * 14 + kLanguageTextCount * (1 + kMaxLanguageTextLength);

std::vector<uint8_t> EncodeLanguageFile(const LanguageTexts& texts);

enum class LanguageFileResult {
  kOk,
  kWrongSignature,
  kWrongLevel,     // DataLevel holds the level found
  kCountTooLarge,  // more than 4000 texts announced
};

struct LanguageFileContents {
  LanguageFileResult Result = LanguageFileResult::kOk;
  uint16_t DataLevel = 0;
  LanguageTexts Texts = EmptyLanguageTexts();
};

LanguageFileContents DecodeLanguageFile(const std::vector<uint8_t>& file);
