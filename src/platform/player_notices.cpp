/*
 * Keeps the newest notices in a queue under one mutex and hands each reader those past its own
 * cursor. Ids only grow, even across Clear, so cursors held by readers stay valid.
 */
#include "platform/player_notices.h"

#include <algorithm>

void PlayerNotices::Post(NoticeKind kind, std::string text) {
  std::lock_guard lock(_mutex);
  _notices.push_back({++_lastId, kind, std::move(text)});
  if (_notices.size() > kKept) _notices.pop_front();
}

void PlayerNotices::PostOnce(NoticeKind kind, std::string text) {
  {
    std::lock_guard lock(_mutex);
    auto same = [&](const auto& posted) { return posted.first == kind && posted.second == text; };
    if (std::any_of(_postedOnce.begin(), _postedOnce.end(), same)) return;
    _postedOnce.emplace_back(kind, text);
  }
  // Post takes the same non-recursive mutex, so the block above must release it first.
  Post(kind, std::move(text));
}

std::vector<PlayerNotice> PlayerNotices::Since(std::uint64_t& cursor) const {
  std::lock_guard lock(_mutex);
  std::vector<PlayerNotice> out;
  for (const PlayerNotice& notice : _notices)
    if (notice.id > cursor) out.push_back(notice);
  // Moves past dropped notices too.
  cursor = _lastId;
  return out;
}

std::uint64_t PlayerNotices::LastId() const {
  std::lock_guard lock(_mutex);
  return _lastId;
}

void PlayerNotices::Clear() {
  std::lock_guard lock(_mutex);
  _notices.clear();
  _postedOnce.clear();
}
