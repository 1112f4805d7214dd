// The browser build has no stack walker: a crash there is reported by the page (window.onerror),
// with the stack the browser gives. These stand-ins find no frames.
#pragma once

#include <stdlib.h>

static inline int backtrace(void** frames, int size) {
  (void)frames;
  (void)size;
  return 0;
}

static inline char** backtrace_symbols(void* const* frames, int size) {
  (void)frames;
  (void)size;
  return (char**)calloc(1, sizeof(char*));
}

static inline void backtrace_symbols_fd(void* const* frames, int size, int fd) {
  (void)frames;
  (void)size;
  (void)fd;
}
