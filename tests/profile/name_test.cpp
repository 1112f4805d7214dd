// The player's name: the character rule of the name fields, the stored name and its fallback,
// and the small field components.
#include <gtest/gtest.h>

#include <string>

#include "platform/log.h"
#include "platform/prefs.h"
#include "profile/name_controller.h"
#include "profile/name_filter.h"

namespace {

// Follows a typed name from single characters to what is stored and shown. Table cases feed one
// character at a time to the filter functions, and the fixture tests pass a name through
// NameController to its labels, fields and the "Name" preference. Each controller test starts from
// its own in-memory store, so a second controller built on that store stands for the next run. The
// last tests drive the small components through field events, where the order of enabling,
// subscribing and typing matters.
struct FilterCase {
  const char* label;
  std::string text;
  char32_t ch;
  bool accepted;
};

class NameFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(NameFilterTest, AdmitsOnlyAsciiLettersAndDigitsUpToFourteen) {
  const FilterCase& c = GetParam();
  // The position passed is the end of the text, as when typing at the caret. The return value is
  // the character itself, or U'\0' for a refusal.
  const char32_t got = ValidateInput(c.text, static_cast<int>(c.text.size()), c.ch);
  EXPECT_EQ(got, c.accepted ? c.ch : U'\0');

  // The validator that edits the text follows the same rule and upper-cases what it admits.
  std::string text = c.text;
  // The position goes in as 0 even when text is present, yet an admitted character must land at
  // the end: "knight" plus '7' gives position 7 and a last character of '7'.
  int pos = 0;
  EXPECT_EQ(FilterLanguage().Validate(text, pos, c.ch), c.accepted ? c.ch : U'\0');
  if (c.accepted) {
    EXPECT_EQ(pos, static_cast<int>(c.text.size()) + 1);
    // Only the edited text is upper-cased: 'k' (107) becomes 'K' (75), while the returned
    // character is still 'k'.
    EXPECT_EQ(text.back(), static_cast<char>(c.ch >= 'a' && c.ch <= 'z' ? c.ch - 32 : c.ch));
  } else {
    EXPECT_EQ(text, c.text);
  }
}

// The length limit is tested on both sides: with 13 characters present the next is admitted, with
// 14 it is refused. Labels become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameFilterTest,
    ::testing::Values(
        FilterCase{"lower", "", U'k', true}, FilterCase{"upper", "k", U'K', true},
        FilterCase{"digit", "knight", U'7', true}, FilterCase{"zero", "a", U'0', true},
        FilterCase{"z", "a", U'z', true}, FilterCase{"fourteenth", "abcdefghijklm", U'n', true},
        FilterCase{"fifteenth", "abcdefghijklmn", U'o', false},
        FilterCase{"space", "ab", U' ', false}, FilterCase{"accented", "ab", U'\u00e9', false},
        FilterCase{"accentedCapital", "ab", U'\u00c9', false},
        FilterCase{"cyrillic", "ab", U'\u0436', false}, FilterCase{"comma", "ab", U',', false},
        FilterCase{"parenthesis", "ab", U')', false}, FilterCase{"underscore", "ab", U'_', false},
        FilterCase{"loneSurrogate", "ab", char32_t{0xD800}, false},
        FilterCase{"nul", "ab", U'\0', false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(NameFilterLog, TellsPositionAndVerdictButNeverTheText) {
  LogOptions options;
  options.toStderr = false;
  ASSERT_EQ(InitLog(options), "");
  ClearConsoleLog();
  TextField field;
  field.SetValidator(ValidateInput);
  // The space is refused at position 3 and leaves the caret there, so 'z' then takes position 3
  // and the text ends as "Xq9z".
  for (char32_t c : std::u32string(U"Xq9 z")) field.Type(c);
  EXPECT_EQ(field.Text(), "Xq9z");
  const std::string log = ConsoleLogText();
  EXPECT_NE(log.find("pos = 3; accepted = false"), std::string::npos) << log;
  EXPECT_NE(log.find("pos = 0; accepted = true"), std::string::npos) << log;
  for (const char* secret : {"Xq9", "Xq", "chr", "Text ="})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in " << log;
}

class NameControllerTest : public ::testing::Test {
 protected:
  std::unique_ptr<PrefsStore> prefs = PrefsStore::InMemory();
};

TEST_F(NameControllerTest, FreshInstallShowsAndStoresPlayer) {
  TextLabel pause;
  NameController names(*prefs);
  names.AddLabel(pause);
  EXPECT_EQ(names.Name(), "PLAYER");
  EXPECT_EQ(pause.text, "PLAYER");
  // The fallback "absent" would come back if the controller had only shown the default name
  // without writing it.
  EXPECT_EQ(prefs->GetString("Name", "absent"), "PLAYER");
  EXPECT_FALSE(names.FirstOpen());
}

TEST_F(NameControllerTest, TypedNameKeepsItsCaseInTheFieldAndIsUpperCaseElsewhere) {
  NameController names(*prefs);
  TextLabel pause, bracket;
  TextField shown;
  names.AddLabel(pause);
  names.AddLabel(bracket);
  names.AddInputField(shown);
  std::string announced;
  auto sub = names.OnNameUpdate.Subscribe([&](const std::string& n) { announced = n; });

  TextField login;
  login.SetValidator(ValidateInput);
  for (char32_t c : std::u32string(U"knight7")) login.Type(c);
  EXPECT_EQ(login.Text(), "knight7");
  names.InputNameHandler(login.Text());

  // Listeners get the name as typed; the stored name and the labels get the upper-case form.
  EXPECT_EQ(announced, "knight7");
  EXPECT_EQ(names.Name(), "KNIGHT7");
  EXPECT_EQ(pause.text, "KNIGHT7");
  EXPECT_EQ(bracket.text, "KNIGHT7");
  EXPECT_EQ(shown.Text(), "KNIGHT7");
  EXPECT_EQ(prefs->GetString("Name"), "KNIGHT7");
  // The next run reads it back.
  NameController again(*prefs);
  EXPECT_EQ(again.Name(), "KNIGHT7");
}

struct EmptyCase {
  const char* label;
  const char* stored;  // nullptr: key absent
  const char* written;
};

class EmptyNameTest : public ::testing::TestWithParam<EmptyCase> {};

TEST_P(EmptyNameTest, FallsBackToPlayer) {
  auto prefs = PrefsStore::InMemory();
  const EmptyCase& c = GetParam();
  if (c.stored) prefs->SetString("Name", c.stored);
  NameController names(*prefs);
  // A name made up of refused characters does not keep the earlier "ROOK"; it counts as empty and
  // gives the default.
  if (c.written) names.SetName(c.written);
  EXPECT_EQ(names.Name(), "PLAYER");
  EXPECT_EQ(prefs->GetString("Name"), "PLAYER");
}

INSTANTIATE_TEST_SUITE_P(Cases, EmptyNameTest,
                         ::testing::Values(EmptyCase{"storedEmpty", "", nullptr},
                                           EmptyCase{"storedSpaces", "   ", nullptr},
                                           EmptyCase{"writtenEmpty", "ROOK", ""},
                                           EmptyCase{"writtenRefusedOnly", "ROOK", " !?"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(NameControllerTest, FieldComponentsShowAndSaveTheName) {
  NameController names(*prefs);
  names.SetName("bishop");
  TextField field;
  // This SetName is a component type, not the controller's method. It must exist before Enable,
  // which makes it fill the field.
  SetName shows(names, field);
  field.Enable();
  EXPECT_EQ(field.Text(), "BISHOP");

  field.SetText("queen2");
  EnterName(names, field).Save();
  EXPECT_EQ(names.Name(), "QUEEN2");

  names.SetFirstOpen();
  EXPECT_TRUE(names.FirstOpen());
  EXPECT_EQ(prefs->GetInt("FirstOpen"), 1);
}

TEST(OnChangeTextTest, RaisesAfterOnlyPastTheThreshold) {
  TextField field;
  field.SetText("abc");
  OnChangeText counter(field, 3);
  int before = 0, after = 0;
  auto a = counter.BeforeCountCharacters.Subscribe([&](const std::string&) { ++before; });
  auto b = counter.AfterCountCharacters.Subscribe([&](const std::string&) { ++after; });
  // Start reports the text already there, so the subscriptions come first. Three characters are
  // still "before" at a threshold of 3; the fourth raises "after", and deleting it raises "before"
  // again.
  counter.Start();
  EXPECT_EQ(before, 1);
  field.Type(U'd');
  EXPECT_EQ(after, 1);
  field.Backspace();
  EXPECT_EQ(before, 2);
}

TEST(ClearPlaceholderTest, OnlyTheFirstChangeOfEachShowingIsRewritten) {
  TextField field;
  ClearPlaceholder clear(field);
  field.Enable();
  field.SetText("k");
  EXPECT_EQ(field.Text(), "k");
  EXPECT_EQ(field.CaretPosition(), 1);
  field.Type(U'n');
  EXPECT_EQ(field.CaretPosition(), 2);  // later changes are left alone
  // Enabling again starts a new showing, so the next change is rewritten once more: the caret
  // lands at 1 although "xy" has two characters.
  field.Enable();
  field.SetText("xy");
  EXPECT_EQ(field.CaretPosition(), 1);
}

}  // namespace
