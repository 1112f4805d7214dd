/*
 * Speaks text through speech-dispatcher or the browser's speech synthesis, chosen when compiling.
 * Connect stores a non-null _connection on success or a reason in _problem, and Say relies on that
 * pointer to decide whether there is anything to speak through. A recording service has no
 * connection and only keeps the last text.
 */
#include "platform/speech.h"

#include <cstdlib>

#include <spdlog/spdlog.h>

#ifdef VELMORA_HAVE_SPEECHD
#include <libspeechd.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

std::unique_ptr<SpeechService> SpeechService::Connect() {
  std::unique_ptr<SpeechService> service(new SpeechService());
#ifdef VELMORA_HAVE_SPEECHD
  char* error = nullptr;
  SPDConnection* connection =
      spd_open2("velmora", "moves", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
  if (connection) {
    service->_connection = connection;
  } else {
    service->_problem =
        "No speech service answers: install speech-dispatcher and a voice (espeak-ng)";
    spdlog::warn("speech: {}", error ? error : "cannot connect to speech-dispatcher");
  }
  // The library allocates the error text and leaves freeing it to the caller; after a success it
  // is still null, which free accepts.
  std::free(error);
#elif defined(__EMSCRIPTEN__)
  // The browser's own voices (Web Speech API).
  static int browserVoice = 0;
  // The browser needs no handle, so the address of a static int serves as the non-null mark that
  // Available() looks for.
  if (EM_ASM_INT({ return (typeof speechSynthesis !== "undefined") ? 1 : 0; }))
    service->_connection = &browserVoice;
  else
    service->_problem = "This browser cannot speak (it has no speech synthesis)";
#else
  service->_problem = "This build has no speech support (built without libspeechd)";
#endif
  return service;
}

std::unique_ptr<SpeechService> SpeechService::Recording() {
  std::unique_ptr<SpeechService> service(new SpeechService());
  service->_recording = true;
  return service;
}

SpeechService::~SpeechService() {
#ifdef VELMORA_HAVE_SPEECHD
  if (_connection) spd_close(static_cast<SPDConnection*>(_connection));
#endif
}

void SpeechService::Say(const std::string& text) {
  if (text.empty() || !Available()) return;
  // Stored before the connection check, so a recording service gets this far and no further.
  _lastSaid = text;
#ifdef VELMORA_HAVE_SPEECHD
  if (auto* connection = static_cast<SPDConnection*>(_connection)) {
    // Cancelling first drops the message still being spoken; otherwise the new one would wait
    // behind it.
    spd_cancel(connection);
    spd_say(connection, SPD_MESSAGE, text.c_str());
  }
#elif defined(__EMSCRIPTEN__)
  if (_connection) {
    EM_ASM(
        {
          speechSynthesis.cancel();
          speechSynthesis.speak(new SpeechSynthesisUtterance(UTF8ToString($0)));
        },
        text.c_str());
  }
#endif
}
