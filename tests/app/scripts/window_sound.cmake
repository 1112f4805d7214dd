# Plays a script in the window with SDL's disk audio driver and checks that the script saw the
# sounds and that the device wrote sound, not silence, to its file.
#   cmake -DXVFB_RUN=... -DVELMORA=... -DSCRIPT=... -DDATA=... -P window_sound.cmake
file(REMOVE_RECURSE "${DATA}")
file(MAKE_DIRECTORY "${DATA}")
set(raw "${DATA}/audio.raw")
set(ENV{SDL_AUDIODRIVER} disk)
set(ENV{SDL_DISKAUDIOFILE} "${raw}")
# Parallel xvfb-run -a calls may race for the same display number; such a start is retried.
foreach(_attempt RANGE 2)
  execute_process(
    COMMAND "${XVFB_RUN}" -a -s "-screen 0 1280x720x24" "${VELMORA}" --data-dir "${DATA}"
            --script "${SCRIPT}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    TIMEOUT 280)
  if(NOT err MATCHES "Xvfb failed to start|no display found|cannot open the window")
    break()
  endif()
  file(REMOVE_RECURSE "${DATA}")
  file(MAKE_DIRECTORY "${DATA}")
endforeach()
message("${out}")
if(NOT status EQUAL 0)
  message("${err}")
  message(FATAL_ERROR "exit status ${status}")
endif()
if(NOT out MATCHES "line 6: sound .*GameStart MoveOpponent MoveSelf Capture music _office")
  message(FATAL_ERROR "the script did not hear the game's sounds")
endif()
if(NOT EXISTS "${raw}")
  message(FATAL_ERROR "the disk audio driver wrote no file")
endif()
file(SIZE "${raw}" size)
# 48 kHz, 16-bit stereo: at least the second and a half the script ran.
if(size LESS 288000)
  message(FATAL_ERROR "only ${size} bytes of sound were written")
endif()
# Samples from the moves' second (after the music's fade-in has begun) must not all be zero.
file(READ "${raw}" chunk OFFSET 192000 LIMIT 96000 HEX)
string(REGEX REPLACE "0" "" nonzero "${chunk}")
string(LENGTH "${nonzero}" count)
if(count LESS 1000)
  message(FATAL_ERROR "the window wrote silence")
endif()
