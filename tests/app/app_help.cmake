# velmora --help: the options, then the command list of the command table, scripts' and the
# console's commands with their usage.
add_test(NAME app_help_lists_the_commands COMMAND $<TARGET_FILE:velmora> --help)
set_tests_properties(app_help_lists_the_commands PROPERTIES TIMEOUT 60
  PASS_REGULAR_EXPRESSION
  "--script.*Commands.*new-game white\\|black \\[opponent LEVEL\\].*board Glass\\|Metal.*ChangePromotedBotType 1-5")
