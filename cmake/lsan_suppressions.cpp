// Leaks the leak checker must not blame on us: one-time allocations that system
// libraries (the desktop bus that SDL talks to) never free. Linked into every
// target of a sanitizer build only.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
