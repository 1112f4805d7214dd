// The console window runs typed lines through the registered commands and keeps them.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/render/console_window.h"

namespace {

TEST(ConsoleWindowTest, TypedLinesRunTheirCommandWithItsArguments) {
  std::vector<std::string> seen;
  ConsoleCommands commands;
  commands.Register("velmora-test-echo", "repeats its words",
                    [&](const ConsoleArgs& args) { seen = args; });
  platform::ConsoleWindow window(commands);
  window.Submit("velmora-test-echo one \"two words\"");
  window.Submit("");
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two words"}));
  EXPECT_EQ(window.History(), std::vector<std::string>{"velmora-test-echo one \"two words\""});
}

}  // namespace
