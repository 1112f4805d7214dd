/*
 * Gathers the machine's model, system, processor and memory from Linux system files and calls,
 * then turns them into text lines. ReadDeviceInfo queries its sources anew on each call; one that
 * cannot be read leaves its field empty or zero, or gives way to a fallback. DeviceInfoLines only
 * formats the struct it is given.
 */
#include "platform/device_info.h"

#include <fstream>
#include <string_view>
#include <thread>

#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace {

std::string FirstLine(const char* file) {
  std::ifstream in(file);
  std::string line;
  // A file that cannot be opened leaves the line empty, which the caller takes as no value.
  std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

// The value of `key` in a "key<sep>value" file such as /etc/os-release.
std::string FieldOf(const char* file, std::string_view key, char separator) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // Only the first separator splits the line, so a value may itself contain one.
    auto sep = line.find(separator);
    if (sep == std::string::npos) continue;
    std::string_view name(line.data(), sep);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    if (name != key) continue;
    std::string value = line.substr(sep + 1);
    // Strips blanks and quotes at both ends; a value made of nothing else gives an empty text.
    auto start = value.find_first_not_of(" \t\"");
    auto end = value.find_last_not_of(" \t\"");
    return start == std::string::npos ? "" : value.substr(start, end - start + 1);
  }
  return {};
}

}  // namespace

DeviceInfo ReadDeviceInfo() {
  DeviceInfo info;
  utsname names{};
  bool haveNames = uname(&names) == 0;

  info.model = FirstLine("/sys/class/dmi/id/product_name");
  if (info.model.empty() || info.model == "To be filled by O.E.M.") {
    info.model = std::string("Desktop (") + (haveNames ? names.machine : "unknown") + ")";
  }

  std::string distribution = FieldOf("/etc/os-release", "PRETTY_NAME", '=');
  std::string kernel = haveNames ? std::string(names.sysname) + " " + names.release : "";
  info.operatingSystem = distribution.empty() ? kernel
                         : kernel.empty()     ? distribution
                                              : distribution + ", " + kernel;

  info.processor = FieldOf("/proc/cpuinfo", "model name", ':');
  info.processorCount = std::thread::hardware_concurrency();
  struct sysinfo memory {};
  if (sysinfo(&memory) == 0) {
    // totalram counts units of mem_unit bytes, and widening first keeps the product in 64 bits.
    // With 4194304 units of 4096 bytes: 17179869184 / 1048576 = 16384 MB.
    info.memoryMegabytes =
        static_cast<std::uint64_t>(memory.totalram) * memory.mem_unit / (1024 * 1024);
  }
  return info;
}

std::vector<std::string> DeviceInfoLines(const DeviceInfo& info) {
  return {
      "Device model: " + info.model,
      "Operating system: " + info.operatingSystem,
      "Processor: " + info.processor + " (" + std::to_string(info.processorCount) + " threads)",
      "System memory: " + std::to_string(info.memoryMegabytes) + " MB",
  };
}
