/*
 * Checks whether a stored record came out damaged, sets its raw bytes aside under a second key and
 * logs one line about it. The caller reads the record first and passes in the bytes and the faults
 * it found. The log line is built from parts, so several kinds of damage can share it.
 */
#include "platform/damaged_record.h"

#include <spdlog/spdlog.h>

#include "platform/log.h"
#include "platform/prefs.h"

std::string DamagedCopyKey(std::string_view key) {
  return std::string(key) + std::string(kDamagedCopySuffix);
}

bool KeepDamagedRecord(PrefsStore& store, std::string_view key, std::string_view what,
                       std::string_view original, const std::string& error,
                       const std::vector<std::string>& badMembers, std::string_view outcome) {
  // A missing key is not damage, hence HasKey first; a row of another type is, even with no error
  // and no bad member.
  const bool notText = store.HasKey(key) && !store.HoldsString(key);
  if (error.empty() && badMembers.empty() && !notText) return false;

  const std::string copyKey = DamagedCopyKey(key);
  // A record read again before it was written back (a screen that reads it on every opening)
  // is already kept aside: it is neither copied nor reported twice.
  if (store.HoldsString(copyKey) && store.RawBytes(copyKey) == original) {
    spdlog::debug("Damaged stored record \"{}\" read again; its original is kept under \"{}\"",
                  key, copyKey);
    return true;
  }
  // Bytes that differ from an earlier copy replace it, so the copy key holds the latest damaged
  // original.
  const bool kept = store.SetString(copyKey, original);
  std::string details;
  auto add = [&details](const std::string& part) {
    details += (details.empty() ? "" : "; ") + part;
  };
  if (!error.empty()) add("it does not read (" + error + "): " + CutForLog(original));
  if (!badMembers.empty()) {
    std::string names;
    for (const std::string& n : badMembers) names += (names.empty() ? "" : ", ") + n;
    add("member(s) " + CutForLog(names) + " did not read");
  }
  if (notText) add("it is not stored as a text");
  if (kept) {
    spdlog::error("Damaged stored record \"{}\" ({}): {}; {}. The original is kept under \"{}\".",
                  key, what, details, outcome, copyKey);
  } else {
    spdlog::error(
        "Damaged stored record \"{}\" ({}): {}; {}. The original could not be kept "
        "under \"{}\" ({}).",
        key, what, details, outcome, copyKey, store.LastWriteError());
  }
  // True means the record was damaged, even when the copy could not be written.
  return true;
}
