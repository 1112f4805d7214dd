// One running game per data folder: two games on one folder would overwrite each other's saved
// game, career and library. The lock is an advisory lock on a file in the folder, which the
// system drops when the process ends, however it ends.
#pragma once

#include <filesystem>
#include <string>

class DataFolderLock {
 public:
  enum class State {
    Held,    // this process holds the folder
    InUse,   // another process holds it
    Failed,  // the lock file cannot be made (the folder's own check says why)
  };

  // Takes the lock of `dir` without waiting.
  static DataFolderLock Take(const std::filesystem::path& dir);
  // The same on a lock file of its own (a store's).
  static DataFolderLock TakeFile(const std::filesystem::path& lockFile);
  DataFolderLock() : _state(State::Failed), _fd(-1) {}

  DataFolderLock(DataFolderLock&& other) noexcept;
  DataFolderLock& operator=(DataFolderLock&& other) noexcept;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  ~DataFolderLock();

  State GetState() const { return _state; }
  // What the player is told when another game holds the folder.
  static std::string InUseMessage(const std::filesystem::path& dir);

 private:
  DataFolderLock(State state, int fd) : _state(state), _fd(fd) {}
  State _state;
  int _fd;
};

// The lock file's name inside the data folder.
inline constexpr const char* kDataFolderLockName = "velmora.lock";
