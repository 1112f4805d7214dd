/*
 * Writes a whole number as a Roman numeral by taking the largest value that still fits, again and
 * again, until nothing is left.
 */
#include "tournament/convertor.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace Utils::Convertor {

std::string ToRoman(int number) {
  // Zero passes and gives an empty string, since no numeral fits it. Above 3999 the table would
  // need a fourth M in a row.
  if (number < 0 || number > 3999)
    throw std::out_of_range("ToRoman takes a value from 0 to 3999, got " + std::to_string(number));
  // The order must stay descending, with the two-letter pairs in their places: if 5 came before 9,
  // then 9 would come out as VIV.
  static constexpr std::array<std::pair<int, const char*>, 13> kNumerals = {{{1000, "M"},
                                                                             {900, "CM"},
                                                                             {500, "D"},
                                                                             {400, "CD"},
                                                                             {100, "C"},
                                                                             {90, "XC"},
                                                                             {50, "L"},
                                                                             {40, "XL"},
                                                                             {10, "X"},
                                                                             {9, "IX"},
                                                                             {5, "V"},
                                                                             {4, "IV"},
                                                                             {1, "I"}}};
  std::string result;
  // 1994 goes M (994 left), CM (94), XC (4), IV (0), giving MCMXCIV.
  for (const auto& [value, letters] : kNumerals)
    while (number >= value) {
      result += letters;
      number -= value;
    }
  return result;
}

}  // namespace Utils::Convertor
