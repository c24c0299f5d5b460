#pragma once
// Numeric pictures for statistics and lists.
#include <string>
#include <string_view>

namespace znstring {

// Replaces the first numeric field of Mask by R; every other character stays.
//
// A field starts at the first of "#@*$-+,." and runs over those characters and
// spaces. '#', '@', '*' and '$' are digit positions; '@' asks for zero fill,
// '*' for star fill, a space for blank fill (the last one counts, blank is the
// default); '$' puts a currency sign directly in front of the digits (not with
// zero fill); '+' and '-' are sign positions ('+' shows '+' or '-', '-' shows
// ' ' or '-'); the last ',' or '.' is the decimal point. A negative value
// without a sign position shows a floating '-' only with blank fill. A value
// that does not fit turns every digit position into '*'.
std::string FORM(std::string_view Mask, double R);

}  // namespace znstring
