/*
 * Binds a one-character input line to a stored base type. The writer lambda shows the current
 * letter, the reader stores the first typed character (an empty line keeps the old type), and
 * overwrite mode makes the typed key replace the letter shown.
 */
#include "programs/configurator/base_type_input_line.h"

#include <string>

TBaseTypeInputLine::TBaseTypeInputLine(const ui::TRect& bounds, StoredBaseType& type)
    : TBoundInputLine(
          bounds, 1, 1,
          [field = &type](const std::string& text) {
            if (!text.empty()) *field = StoredBaseType::FromLetter(text[0]);
            return true;
          },
          [field = &type] { return std::string(1, field->Letter()); }) {
  SetOverwrite(true);
}
