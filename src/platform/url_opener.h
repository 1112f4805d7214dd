// Opens an address in the desktop's own program for it (browser, file manager).
#pragma once

#include <string>

class IUrlOpener {
 public:
  virtual ~IUrlOpener() = default;
  // True when the address was handed to a program that will show it.
  virtual bool Open(const std::string& url) = 0;
};

// Runs xdg-open with the address as its one argument (no shell). Only http, https and file
// addresses are opened; under the test runner (VELMORA_TEST=1) nothing is started and the
// answer is false.
class DesktopUrlOpener final : public IUrlOpener {
 public:
  bool Open(const std::string& url) override;
};

// True for an http://, https:// or file:// address without control characters.
bool IsOpenableUrl(const std::string& url);
