// The rate prompt: at most every three days, after a won game, asks the player to rate the game
// in its store. Its state lives only in the preferences "IsRated" and "RateTime".
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "platform/frame_loop.h"
#include "platform/prefs.h"
#include "platform/url_opener.h"
#include "services/connectivity.h"
#include "services/question_popup.h"

inline constexpr const char* kIsRatedKey = "IsRated";
inline constexpr const char* kRateTimeKey = "RateTime";

// What "IsRated" holds.
enum class RateState { NeverScheduled = 0, Scheduled = 1, Finished = 3 };

// "yyyy.MM.dd.HH.mm.ss" in local time, and back; nullopt for a text that is not such a date.
std::string FormatRateTime(std::time_t time);
std::optional<std::time_t> ParseRateTime(const std::string& text);

struct RateUsServices {
  platform::FrameLoop* loop = nullptr;
  PrefsStore* prefs = nullptr;
  InternetReachability* reachability = nullptr;
  IQuestionPopup* popup = nullptr;
  IUrlOpener* urlOpener = nullptr;
  // True when this run started after a crash.
  std::function<bool()> openedAfterCrash;
  // The clock (seconds since the epoch); default the system's.
  std::function<std::time_t()> now;
  // The store page: store_url followed by package_id; empty when either is not set.
  std::string storePage;
};

// store_url + package_id from the release settings (empty when either is missing).
std::string StorePageFromSettings(const Settings& settings);

class RateUs {
 public:
  static constexpr std::time_t kDelaySeconds = 3 * 24 * 60 * 60;

  explicit RateUs(RateUsServices services);
  ~RateUs();
  RateUs(const RateUs&) = delete;
  RateUs& operator=(const RateUs&) = delete;

  // From the menu, with the flag set when the main panel opens after a won game.
  void TryShowPopup(bool flag);
  // Schedules the next prompt three days ahead; without `hardSave` only when none was ever
  // scheduled.
  void Save(bool hardSave);
  // The same as choosing "Rate" (the about popup's rate button).
  void GoRate();
  void Close();
  // Shows the question when the connection is verified, else the connection warning.
  void RateInitial();
  // The question itself: "RATE US!" with "Rate", "Later" and "Never".
  void Show();

  // "RateTime" as stored; a malformed value is logged, rescheduled and read as the new time.
  std::time_t Load();

 private:
  std::time_t Now() const;
  RateState State() const;

  RateUsServices _s;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
