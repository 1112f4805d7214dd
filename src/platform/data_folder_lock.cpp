/*
 * Opens or creates a lock file and asks the kernel for an exclusive record lock on it without
 * waiting. The open descriptor stands for the lock: its owner closes it when destroyed or assigned
 * over, and a move leaves -1 behind so that it is closed once.
 */
#include "platform/data_folder_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

DataFolderLock DataFolderLock::Take(const std::filesystem::path& dir) {
  return TakeFile(dir / kDataFolderLockName);
}

DataFolderLock DataFolderLock::TakeFile(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return DataFolderLock(State::Failed, -1);
  // Start and length stay zero, which makes the lock cover the whole file at any size.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_SETLK, &lock) != 0) {
    // Read before the close below, which may change errno.
    const bool inUse = errno == EACCES || errno == EAGAIN;
    ::close(fd);
    return DataFolderLock(inUse ? State::InUse : State::Failed, -1);
  }
  return DataFolderLock(State::Held, fd);
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : _state(other._state), _fd(std::exchange(other._fd, -1)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
  if (this != &other) {
    if (_fd >= 0) ::close(_fd);
    _state = other._state;
    _fd = std::exchange(other._fd, -1);
  }
  return *this;
}

DataFolderLock::~DataFolderLock() {
  if (_fd >= 0) ::close(_fd);
}

std::string DataFolderLock::InUseMessage(const std::filesystem::path& dir) {
  return "Another Velmora is using this data folder (" + dir.string() +
         "). Close it first, or start this one with --data-dir and another folder.";
}
