#pragma once

#include <cstdint>

// The four entry points of the native engine library, resolved by name at run time.
#define KT_EXPORT __attribute__((visibility("default")))

extern "C" {
// Starts the engine (idempotent).
KT_EXPORT void run_engine();
// Stops the engine and its process.
KT_EXPORT void stop_engine();
// Hands one command line (NUL-terminated) to the engine.
KT_EXPORT void push_uci(const char* line);
// Copies one pending output line into `buffer` as NUL-terminated text and
// returns non-zero; returns 0 when no output is pending. Never blocks.
KT_EXPORT int32_t pull_uci(char* buffer, int32_t capacity);
}
