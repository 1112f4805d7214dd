// The few C library calls the browser's C library declares but does not provide.
#include <emscripten/heap.h>
#include <signal.h>
#include <sys/sysinfo.h>

#include <cstring>

extern "C" {

// Memory: what the page may grow to.
int sysinfo(struct sysinfo* info) {
  std::memset(info, 0, sizeof *info);
  info->totalram = emscripten_get_heap_max();
  info->freeram = emscripten_get_heap_max() - emscripten_get_heap_size();
  info->mem_unit = 1;
  return 0;
}

// No signals arrive in a browser, so no handler needs a stack of its own.
int sigaltstack(const stack_t*, stack_t* old) {
  if (old) std::memset(old, 0, sizeof *old);
  return 0;
}

}  // extern "C"
