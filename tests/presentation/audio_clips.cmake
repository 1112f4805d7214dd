# The generated clips, checked as files: length, level, loop seam, loudness match, distinctness.
if(TARGET audio)
  add_executable(audio_clips_test ${CMAKE_CURRENT_LIST_DIR}/audio/audio_clips_test.cpp)
  target_link_libraries(audio_clips_test PRIVATE velmora_audio_dsp GTest::gtest_main)
  target_compile_definitions(audio_clips_test PRIVATE VELMORA_AUDIO_DIR="${VELMORA_AUDIO_DIR}")
  add_dependencies(audio_clips_test audio)
  gtest_discover_tests(audio_clips_test DISCOVERY_TIMEOUT 60)
endif()
