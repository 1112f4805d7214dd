# The renderer benchmark runs a few small frames of a glass set in the concert hall as a smoke test
# (its timings are read by hand, never checked).
find_program(XVFB_RUN xvfb-run REQUIRED)
add_test(NAME render_bench_smoke
  COMMAND ${XVFB_RUN} -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:velmora-render-bench>
          --width 320 --height 180 --frames 5 --room ConcertHall --board Glass --pieces Glass)
set_tests_properties(render_bench_smoke PROPERTIES
  ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1" TIMEOUT 120)
