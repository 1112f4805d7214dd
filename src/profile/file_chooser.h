// The in-game file chooser's model: a folder's sub-folders and pictures, places to start
// from (the user's Pictures folder first), and thumbnails made on a worker thread so that a
// large folder lists at once and fills in its pictures as they are ready.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/result.h"
#include "profile/picture_loader.h"
#include "profile/rgba_image.h"

struct ChooserEntry {
  std::filesystem::path path;
  std::string name;
  bool folder = false;
};

// Makes small previews of picture files, one at a time, off the main thread. The newest
// request is served first (the rows on screen are the ones asked for last).
class ThumbnailWorker {
 public:
  explicit ThumbnailWorker(int size = 96, PictureLimits limits = {});
  ~ThumbnailWorker();
  ThumbnailWorker(const ThumbnailWorker&) = delete;
  ThumbnailWorker& operator=(const ThumbnailWorker&) = delete;

  void Request(const std::filesystem::path& file);
  // Drops the requests not yet started (a folder was left).
  void ClearPending();
  struct Done {
    std::filesystem::path file;
    std::optional<RgbaImage> image;  // nullopt: not a readable picture
  };
  // The thumbnails finished since the last call.
  std::vector<Done> TakeFinished();
  // Waits until nothing is pending or running (tests and tools).
  void WaitIdle();

 private:
  void Run();
  int _size;
  PictureLimits _limits;
  std::mutex _mutex;
  std::condition_variable _wake;
  std::condition_variable _idle;
  std::deque<std::filesystem::path> _pending;
  std::vector<Done> _finished;
  bool _busy = false;
  bool _stop = false;
  std::thread _thread;
};

class FileChooser {
 public:
  explicit FileChooser(int thumbnailSize = 96);

  // The user's Pictures folder (XDG user dirs), else ~/Pictures, else home, else "/".
  static std::filesystem::path PicturesFolder();
  // Places listed beside the folder: Pictures first, then home and the root.
  static std::vector<ChooserEntry> Places();

  // Lists `folder`: sub-folders, then PNG/JPEG/BMP/WebP files (or those `SetFileFilter` keeps),
  // each sorted by name; hidden entries are left out. On an error the previous listing stays.
  Result<::Done> Open(const std::filesystem::path& folder);
  // The files listed from the next Open on; null: pictures.
  void SetFileFilter(std::function<bool(const std::filesystem::path&)> keep) {
    _keep = std::move(keep);
  }
  void Up();
  const std::filesystem::path& Folder() const { return _folder; }
  const std::vector<ChooserEntry>& Entries() const { return _entries; }

  // The thumbnail of a picture entry: null until it is ready (the first call asks for it).
  const RgbaImage* Thumbnail(const std::filesystem::path& file);
  // Takes finished thumbnails in; returns how many arrived. Call once a frame.
  int PollThumbnails();
  ThumbnailWorker& Worker() { return _worker; }

 private:
  std::filesystem::path _folder;
  std::vector<ChooserEntry> _entries;
  std::map<std::filesystem::path, std::optional<RgbaImage>> _thumbnails;
  std::map<std::filesystem::path, bool> _requested;
  std::function<bool(const std::filesystem::path&)> _keep;
  ThumbnailWorker _worker;
};
