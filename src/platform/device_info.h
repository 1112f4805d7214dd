#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the game can tell about the machine it runs on, for the log and the
// caption of a shipped log. Holds nothing that names the user or the host.
struct DeviceInfo {
  std::string model;            // the machine's product name, or "Desktop (<arch>)"
  std::string operatingSystem;  // distribution and kernel, e.g. "Debian GNU/Linux 12, Linux 6.1"
  std::string processor;        // processor model name
  unsigned processorCount = 0;
  std::uint64_t memoryMegabytes = 0;
};

DeviceInfo ReadDeviceInfo();

// "Device model: ...", "Operating system: ...", ... one line per field.
std::vector<std::string> DeviceInfoLines(const DeviceInfo& info);
