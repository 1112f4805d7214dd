/*
 * Checks ToRoman against known numerals across its range of 0 to 3999, and checks that a number on
 * either side of it throws.
 */
#include "tournament/convertor.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Utils::Convertor::ToRoman;

struct RomanCase {
  int number;
  const char* text;
};

class ToRomanTest : public ::testing::TestWithParam<RomanCase> {};

TEST_P(ToRomanTest, GivesTheNumeral) {
  EXPECT_EQ(ToRoman(GetParam().number), GetParam().text);
}

// 1994 is built from M, CM, XC and IV, so one case covers a subtractive pair in three digits.
INSTANTIATE_TEST_SUITE_P(Numerals, ToRomanTest,
                         ::testing::Values(RomanCase{0, ""}, RomanCase{1, "I"}, RomanCase{4, "IV"},
                                           RomanCase{9, "IX"}, RomanCase{14, "XIV"},
                                           RomanCase{40, "XL"}, RomanCase{90, "XC"},
                                           RomanCase{400, "CD"}, RomanCase{1994, "MCMXCIV"},
                                           RomanCase{3999, "MMMCMXCIX"}));

TEST(ToRoman, OutOfRangeSaysWhatItTakes) {
  for (int bad : {-1, 4000}) {
    try {
      ToRoman(bad);
      // Ends the test if ToRoman returns, since a missing exception would otherwise go unnoticed.
      FAIL() << bad;
    } catch (const std::out_of_range& e) {
      EXPECT_NE(std::string(e.what()).find("from 0 to 3999"), std::string::npos) << e.what();
    }
  }
}
