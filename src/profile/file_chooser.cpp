/*
 * Lists folders for the picture chooser and decodes thumbnails on a background thread. Open fills
 * the entries, Thumbnail queues a file the first time it is asked for, Run decodes it, and
 * PollThumbnails moves the result into the map that later Thumbnail calls read. The worker's
 * queues and flags are shared between the threads under one mutex, while the chooser's own maps
 * stay on the caller's side.
 */
#include "profile/file_chooser.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "platform/paths.h"

namespace {

std::filesystem::path Home() {
  const char* home = std::getenv("HOME");
  return home && *home ? std::filesystem::path(home) : std::filesystem::path("/");
}

bool IsDirectory(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_directory(p, ec);
}

}  // namespace

// [SECTION] Thumbnails

ThumbnailWorker::ThumbnailWorker(int size, PictureLimits limits)
    : _size(size), _limits(limits), _thread([this] { Run(); }) {}

// The flag is set under the mutex so that the worker cannot miss the wake-up between its test and
// its sleep. Joining waits for a picture that is already being decoded.
ThumbnailWorker::~ThumbnailWorker() {
  {
    std::lock_guard lock(_mutex);
    _stop = true;
    _pending.clear();
  }
  _wake.notify_all();
  _thread.join();
}

void ThumbnailWorker::Request(const std::filesystem::path& file) {
  {
    std::lock_guard lock(_mutex);
    _pending.push_back(file);
  }
  _wake.notify_one();
}

void ThumbnailWorker::ClearPending() {
  std::lock_guard lock(_mutex);
  _pending.clear();
}

std::vector<ThumbnailWorker::Done> ThumbnailWorker::TakeFinished() {
  std::lock_guard lock(_mutex);
  std::vector<Done> out;
  out.swap(_finished);
  return out;
}

void ThumbnailWorker::WaitIdle() {
  std::unique_lock lock(_mutex);
  _idle.wait(lock, [this] { return _pending.empty() && !_busy; });
}

void ThumbnailWorker::Run() {
  std::unique_lock lock(_mutex);
  while (true) {
    _wake.wait(lock, [this] { return _stop || !_pending.empty(); });
    if (_stop) return;
    // Takes from the back: with a, b and c waiting, c is decoded first.
    const std::filesystem::path file = _pending.back();
    _pending.pop_back();
    // Set before the lock is released; otherwise WaitIdle could see an empty queue and return
    // while this file is still being decoded.
    _busy = true;
    lock.unlock();
    Done done{file, std::nullopt};
    if (auto picture = LoadPicture(file, _limits, _size * 2)) {
      // Fill the square: the same cut as the portrait, at thumbnail size.
      done.image = ResampleAndCrop(*picture, _size, _size);
    }
    lock.lock();
    // A failed load is delivered too, without an image, so the chooser can record the failure.
    _finished.push_back(std::move(done));
    _busy = false;
    if (_pending.empty()) _idle.notify_all();
  }
}

// [SECTION] The chooser

FileChooser::FileChooser(int thumbnailSize) : _worker(thumbnailSize) {}

std::filesystem::path FileChooser::PicturesFolder() {
  if (const std::filesystem::path pictures = PicturesDir(); IsDirectory(pictures)) return pictures;
  if (IsDirectory(Home() / "Pictures")) return Home() / "Pictures";
  if (IsDirectory(Home())) return Home();
  return "/";
}

// When there is no pictures folder, PicturesFolder can fall back to home, and the separate Home
// entry is then left out as a duplicate.
std::vector<ChooserEntry> FileChooser::Places() {
  std::vector<ChooserEntry> out;
  const std::filesystem::path pictures = PicturesFolder();
  out.push_back({pictures, "Pictures", true});
  if (Home() != pictures) out.push_back({Home(), "Home", true});
  out.push_back({"/", "Computer", true});
  return out;
}

Result<Done> FileChooser::Open(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return Result<Done>::Fail("cannot open " + folder.string() + ": " + ec.message());
  std::vector<ChooserEntry> folders;
  std::vector<ChooserEntry> files;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::filesystem::path& p = it->path();
    std::string name = p.filename().string();
    if (name.empty() || name.front() == '.') continue;
    std::error_code typeError;
    if (it->is_directory(typeError)) {
      folders.push_back({p, std::move(name), true});
    } else if ((_keep ? _keep(p) : IsPictureFileName(p)) && it->is_regular_file(typeError)) {
      files.push_back({p, std::move(name), false});
    }
  }
  // Compares bytes, so capitals sort first: "Zoo" comes before "apple".
  auto byName = [](const ChooserEntry& a, const ChooserEntry& b) { return a.name < b.name; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  _entries = std::move(folders);
  _entries.insert(_entries.end(), std::make_move_iterator(files.begin()),
                  std::make_move_iterator(files.end()));
  _folder = folder;
  // Forgetting the requests also covers a file being decoded right now: PollThumbnails finds no
  // record of it and drops it.
  _worker.ClearPending();
  _requested.clear();
  _thumbnails.clear();
  return Result<Done>::Ok({});
}

void FileChooser::Up() {
  // The parent of "/" is "/" itself, so the second test stops at the root. If the parent cannot be
  // opened, the current folder stays.
  if (_folder.has_parent_path() && _folder.parent_path() != _folder) Open(_folder.parent_path());
}

const RgbaImage* FileChooser::Thumbnail(const std::filesystem::path& file) {
  // An entry without an image marks a file that could not be read: it gives null and is not queued
  // again.
  if (auto it = _thumbnails.find(file); it != _thumbnails.end())
    return it->second ? &*it->second : nullptr;
  if (!_requested[file]) {
    _requested[file] = true;
    _worker.Request(file);
  }
  return nullptr;
}

int FileChooser::PollThumbnails() {
  int count = 0;
  for (auto& done : _worker.TakeFinished()) {
    // A thumbnail of a folder left meanwhile is dropped.
    if (!_requested.count(done.file)) continue;
    _thumbnails[done.file] = std::move(done.image);
    ++count;
  }
  return count;
}
