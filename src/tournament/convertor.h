// Roman numerals for the Swiss table's round headers.
#pragma once

#include <string>

namespace Utils::Convertor {

// 0 gives the empty string; 1..3999 their numeral ("XIV"). Anything else is std::out_of_range.
std::string ToRoman(int number);

}  // namespace Utils::Convertor
