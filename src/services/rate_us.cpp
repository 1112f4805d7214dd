/*
 * Decides when to ask the player for a rating and records the answer. Two preferences carry the
 * state between runs: a rating state, where 0 means nothing is scheduled yet, and the local time
 * the next prompt is due. TryShowPopup reads both; the first call only schedules, and a later one
 * that finds the time passed goes to RateInitial, which shows the prompt or a connection warning
 * with a retry. The answers write the state back, so "Later" moves the date and the other two can
 * finish the matter.
 */
#include "services/rate_us.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include <spdlog/spdlog.h>

#include "platform/chess_extensions.h"
#include "platform/settings.h"

std::string FormatRateTime(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  char text[80];
  // tm counts years from 1900 and months from 0. Five past seven in the morning on 9 March 2024
  // gives "2024.03.09.07.05.00".
  std::snprintf(text, sizeof text, "%04d.%02d.%02d.%02d.%02d.%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::optional<std::time_t> ParseRateTime(const std::string& text) {
  std::vector<int> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    const std::string_view part = std::string_view(text).substr(
        start, dot == std::string::npos ? std::string::npos : dot - start);
    int value = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // from_chars stops at the first character that is no digit, so the end check refuses "5x"; it
    // accepts a minus sign, hence the test for negatives. An empty part, as in "2024..09", fails
    // too.
    if (part.empty() || ec != std::errc() || end != part.data() + part.size() || value < 0)
      return std::nullopt;
    parts.push_back(value);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (parts.size() != 6) return std::nullopt;
  const int year = parts[0], month = parts[1], day = parts[2];
  // Days are checked only against 31; mktime carries the excess over, so 31 February 2023 becomes
  // 3 March.
  if (year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 ||
      parts[3] > 23 || parts[4] > 59 || parts[5] > 60)
    return std::nullopt;
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = parts[3];
  local.tm_min = parts[4];
  local.tm_sec = parts[5];
  // -1 lets mktime work out whether daylight saving applies; 0 would shift summer times by an
  // hour.
  local.tm_isdst = -1;
  const std::time_t time = std::mktime(&local);
  if (time == static_cast<std::time_t>(-1)) return std::nullopt;
  return time;
}

std::string StorePageFromSettings(const Settings& settings) {
  const std::string store = settings.GetOr(SettingKeys::kStoreUrl);
  const std::string package = settings.GetOr(SettingKeys::kPackageId);
  if (store.empty() || package.empty()) return {};
  // Joined without a separator, so the store setting must already end with whatever belongs before
  // the package id.
  return store + package;
}

RateUs::RateUs(RateUsServices services) : _s(std::move(services)) {}

RateUs::~RateUs() {
  *_alive = false;
}

std::time_t RateUs::Now() const {
  return _s.now ? _s.now() : std::time(nullptr);
}

RateState RateUs::State() const {
  return static_cast<RateState>(_s.prefs->GetInt(kIsRatedKey, 0));
}

std::time_t RateUs::Load() {
  const std::time_t now = Now();
  // With no date stored the default is the present time, so the result counts as due.
  const std::string text = _s.prefs->GetString(kRateTimeKey, FormatRateTime(now));
  if (auto time = ParseRateTime(text)) return *time;
  // Only Save writes the key, so this is damage; a prompt three days on is the safe reading.
  const std::time_t next = now + kDelaySeconds;
  spdlog::error("rate prompt: \"RateTime\" holds no date; the next prompt is rescheduled to {}",
                FormatRateTime(next));
  // Stored at once, so that the next call reads this date and does not push the prompt back again.
  _s.prefs->SetString(kRateTimeKey, FormatRateTime(next));
  return next;
}

void RateUs::Save(bool hardSave) {
  // A soft save writes only while nothing is scheduled, so it cannot move an existing date;
  // "Later" passes true to overwrite it.
  if (_s.prefs->GetInt(kIsRatedKey, 0) != 0 && !hardSave) return;
  _s.prefs->SetInt(kIsRatedKey, static_cast<int>(RateState::Scheduled));
  _s.prefs->SetString(kRateTimeKey, FormatRateTime(Now() + kDelaySeconds));
}

void RateUs::TryShowPopup(bool flag) {
  // With `flag` set, a missing reachability service counts as offline.
  if (flag && !(_s.reachability && _s.reachability->MayGoAhead())) return;
  const std::time_t rateTime = Load();
  const int isRated = _s.prefs->GetInt(kIsRatedKey, 0);
  const std::time_t now = Now();
  if (isRated == 0) {
    Save(false);
    spdlog::info("Saved Rate First");
    return;
  }
  if (rateTime <= now && isRated == 1) {
    // State and date are left alone here, so the prompt is still due at the next call.
    if (_s.openedAfterCrash && _s.openedAfterCrash()) {
      spdlog::info("After crash stop");
      return;
    }
    RateInitial();
    return;
  }
  if (rateTime > now) {
    spdlog::info("await time");
    return;
  }
  if (isRated == 1) return;
  spdlog::info("is rated: {}", isRated);
}

void RateUs::Close() {
  if (_s.popup) _s.popup->Close();
}

void RateUs::RateInitial() {
  if (!_s.popup) return;
  if (_s.reachability && _s.reachability->MayGoAhead()) {
    // The connection warning from an earlier try may still be open on the same popup, so it is
    // closed before the prompt takes its place.
    _s.popup->Close();
    Show();
    return;
  }
  std::weak_ptr<bool> alive = _alive;
  // "Try again" asks the verifier afresh rather than reading a status up to a minute old.
  _s.popup->SetData(ConnectionWarning::Title, ConnectionWarning::Message,
                    PopupAnswer{[this, alive] {
                                  if (!_s.reachability) return RateInitial();
                                  _s.reachability->Verifier().Check([this, alive] {
                                    if (alive.lock()) RateInitial();
                                  });
                                },
                                ConnectionWarning::TryAgain});
  // `alive` is tested before _s is touched, because the frame may come after this object is
  // destroyed.
  _s.loop->NextFrame([this, alive] {
    if (alive.lock()) _s.popup->Fire();
  });
}

void RateUs::GoRate() {
  // The state becomes Finished only if the opener reports success; an empty page address is not
  // even tried.
  const bool opened = !_s.storePage.empty() && _s.urlOpener && _s.urlOpener->Open(_s.storePage);
  if (opened) {
    spdlog::info("RATED");
    _s.prefs->SetInt(kIsRatedKey, static_cast<int>(RateState::Finished));
  } else {
    // Still unrated: the prompt comes again when it is due.
    spdlog::warn("rate prompt: the store page could not be opened{}",
                 _s.storePage.empty() ? " (store_url or package_id is not set)" : "");
  }
  Close();
}

void RateUs::Show() {
  if (!_s.popup) return;
  IQuestionPopup* popup = _s.popup;
  // Shared by the "Later" button and the back action. Every answer clears the back listener before
  // anything else; left on the popup, it would run Save(true) at a later back press and replace a
  // Finished state with Scheduled.
  auto later = [this, popup] {
    popup->ClearBackListener();
    spdlog::info("Later");
    Save(true);
    Close();
  };
  popup->SetData("RATE US!", "If you enjoy playing this game, please rate it",
                 PopupAnswer{[this, popup] {
                               popup->ClearBackListener();
                               GoRate();
                             },
                             "Rate"},
                 PopupAnswer{later, "Later"},
                 PopupAnswer{[this, popup] {
                               popup->ClearBackListener();
                               spdlog::info("Never");
                               _s.prefs->SetInt(kIsRatedKey, static_cast<int>(RateState::Finished));
                               Close();
                             },
                             "Never"});
  popup->AddListenerToBack(later);
  std::weak_ptr<bool> alive = _alive;
  _s.loop->NextFrame([alive, popup] {
    if (alive.lock()) popup->Fire();
  });
}
