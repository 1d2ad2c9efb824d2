#include "orvex/io/SaveFolderLock.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "orvex/core/TestHooks.h"
#include "orvex/io/SavedFile.h"

namespace io {

namespace {

std::chrono::milliseconds s_longestWait = SaveFolderLock::kLongestWait;

void ResetLongestWait() { s_longestWait = SaveFolderLock::kLongestWait; }

std::string LongestWaitLeft() {
  if (s_longestWait == SaveFolderLock::kLongestWait) return std::string();
  const std::string out = "SaveFolderLock::SetLongestWait: " + std::to_string(s_longestWait.count()) + " ms left set";
  ResetLongestWait();
  return out;
}

const bool s_registered = orvex::test::RegisterGlobalState({"save folder wait", &ResetLongestWait, &LongestWaitLeft});

int LockFolder(int fd, int operation) {
  int result;
  do result = ::flock(fd, operation);
  while (result != 0 && errno == EINTR);
  return result;
}

enum class Shared { kHeld, kBusy, kNoLocks };

// What a save alone there changes as it removes its files.
bool FolderChanged(int fd, struct timespec& stamp) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  const bool changed = st.st_mtim.tv_sec != stamp.tv_sec || st.st_mtim.tv_nsec != stamp.tv_nsec;
  stamp = st.st_mtim;
  return changed;
}

// Takes the folder shared, asking again until the folder has not changed for `wait`: a blocking
// lock would wait for as long as the save that holds it alone is stopped, and a bound on the whole
// wait would fail saves behind one that is only slow. `wentOn` is how long the folder kept changing.
Shared LockShared(int fd, std::chrono::milliseconds wait, std::chrono::steady_clock::duration& wentOn) {
  const auto start = std::chrono::steady_clock::now();
  auto lastChange = start;
  struct timespec stamp = {};
  FolderChanged(fd, stamp);
  std::chrono::milliseconds pause(1);
  for (;;) {
    if (LockFolder(fd, LOCK_SH | LOCK_NB) == 0) return Shared::kHeld;
    // Some file systems have no locks: as without them.
    if (errno != EWOULDBLOCK) return Shared::kNoLocks;
    const auto now = std::chrono::steady_clock::now();
    if (FolderChanged(fd, stamp)) lastChange = now;
    const auto end = lastChange + wait;
    if (now >= end) {
      wentOn = lastChange - start;
      return Shared::kBusy;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, end - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

std::string Seconds(std::chrono::steady_clock::duration d, const char* format) {
  char text[32];
  std::snprintf(text, sizeof text, format, std::chrono::duration<double>(d).count());
  return text;
}

}  // namespace

SaveFolderLock::SaveFolderLock(const std::string& folder) {
  const std::string path = folder.empty() ? "." : folder;
  m_fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (m_fd < 0) return;
  std::chrono::steady_clock::duration wentOn{};
  const Shared shared = LockShared(m_fd, s_longestWait, wentOn);
  if (shared == Shared::kNoLocks) return;
  m_lockless = false;
  if (shared == Shared::kHeld) return;
  ::close(m_fd);
  m_fd = -1;
  const std::string stoodStill = "stood still for " + Seconds(s_longestWait, "%g") + " seconds";
  SetSaveFailure(path, wentOn == wentOn.zero()
                           ? "another save of this folder has " + stoodStill
                           : "another save of this folder went on for " + Seconds(wentOn, "%.1f") + " seconds, then " +
                                 stoodStill);
}

SaveFolderLock::~SaveFolderLock() {
  if (m_fd >= 0) ::close(m_fd);
}

bool SaveFolderLock::Alone() {
  if (m_lockless) return true;
  if (m_fd < 0) return false;
  // Not waited for: the other save may take long, and what it leaves a later save removes.
  if (LockFolder(m_fd, LOCK_EX | LOCK_NB) == 0) return true;
  // Some file systems lock a folder shared only: as without locks.
  if (errno != EWOULDBLOCK) return true;
  // The failed change may have let the shared lock go already.
  ::close(m_fd);
  m_fd = -1;
  return false;
}

std::chrono::milliseconds SaveFolderLock::LongestWait() { return s_longestWait; }

std::chrono::milliseconds SaveFolderLock::SetLongestWait(std::chrono::milliseconds wait) {
  const std::chrono::milliseconds before = s_longestWait;
  s_longestWait = std::clamp(wait, std::chrono::milliseconds(0), kLongestWait);
  return before;
}

}  // namespace io
