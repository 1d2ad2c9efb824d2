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

// Written by the save alone in the folder, and only by it; removed when it lets the folder go.
const char kProgressMark[] = ".save-progress";

// The progress mark as a waiting save last saw it.
struct Mark {
  bool present = false;
  dev_t dev = 0;
  ino_t ino = 0;
  std::string text;

  bool operator==(const Mark& o) const {
    return present == o.present && dev == o.dev && ino == o.ino && text == o.text;
  }
};

Mark ReadMark(int folder) {
  Mark mark;
  // Not blocking: whoever may write the folder may have put a FIFO there.
  const int fd = ::openat(folder, kProgressMark, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return mark;
  struct stat st;
  char text[64];
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const ssize_t n = ::pread(fd, text, sizeof text, 0);
    mark.present = n >= 0;
    mark.dev = st.st_dev;
    mark.ino = st.st_ino;
    if (n > 0) mark.text.assign(text, static_cast<size_t>(n));
  }
  ::close(fd);
  return mark;
}

// Whether the save alone in the folder marked progress since `seen`. A mark that goes is the
// save letting the folder go; one that comes, or comes back, is a save alone that went on.
bool MarkAdvanced(int folder, Mark& seen) {
  Mark now = ReadMark(folder);
  const bool advanced = now.present && !(now == seen);
  seen = std::move(now);
  return advanced;
}

// Takes the folder shared, asking again until the save alone there has marked no progress for
// `wait`: a blocking lock would wait for as long as that save is stopped, and a bound on the whole
// wait would fail saves behind one that is only slow. `wentOn` is how long it kept marking progress.
Shared LockShared(int fd, std::chrono::milliseconds wait, std::chrono::steady_clock::duration& wentOn) {
  const auto start = std::chrono::steady_clock::now();
  auto lastProgress = start;
  Mark seen = ReadMark(fd);
  std::chrono::milliseconds pause(1);
  for (;;) {
    if (LockFolder(fd, LOCK_SH | LOCK_NB) == 0) return Shared::kHeld;
    // Some file systems have no locks: as without them.
    if (errno != EWOULDBLOCK) return Shared::kNoLocks;
    const auto now = std::chrono::steady_clock::now();
    if (MarkAdvanced(fd, seen)) lastProgress = now;
    const auto end = lastProgress + wait;
    if (now >= end) {
      wentOn = lastProgress - start;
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
  if (m_mark >= 0) {
    // Removed while still held alone, and only if still this save's own.
    struct stat held, named;
    if (m_fd >= 0 && ::fstat(m_mark, &held) == 0 &&
        ::fstatat(m_fd, kProgressMark, &named, AT_SYMLINK_NOFOLLOW) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
      (void)::unlinkat(m_fd, kProgressMark, 0);
    ::close(m_mark);
  }
  if (m_fd >= 0) ::close(m_fd);
}

bool SaveFolderLock::Alone() {
  if (m_lockless) return true;
  if (m_fd < 0) return false;
  // Not waited for: the other save may take long, and what it leaves a later save removes.
  if (LockFolder(m_fd, LOCK_EX | LOCK_NB) == 0) {
    m_alone = true;
    return true;
  }
  // Some file systems lock a folder shared only: as without locks.
  if (errno != EWOULDBLOCK) return true;
  // The failed change may have let the shared lock go already.
  ::close(m_fd);
  m_fd = -1;
  return false;
}

void SaveFolderLock::MarkProgress() {
  if (!m_alone || m_fd < 0 || m_markRefused) return;
  if (m_mark < 0) {
    m_mark = ::openat(m_fd, kProgressMark, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat st;
    if (m_mark >= 0 && (::fstat(m_mark, &st) != 0 || !S_ISREG(st.st_mode))) {
      ::close(m_mark);
      m_mark = -1;
    }
    // Without a mark (a name taken by a link or a folder, no right to write) the waiting saves see
    // no progress and give up after their wait, as behind a stopped save.
    if (m_mark < 0) {
      m_markRefused = true;
      return;
    }
  }
  // The process ID tells this save's marks from those a killed save left.
  char text[48];
  const int n = std::snprintf(text, sizeof text, "%010ld %020llu\n", static_cast<long>(::getpid()), ++m_progress);
  if (n > 0) (void)::pwrite(m_mark, text, static_cast<size_t>(n), 0);
}

std::chrono::milliseconds SaveFolderLock::LongestWait() { return s_longestWait; }

std::chrono::milliseconds SaveFolderLock::SetLongestWait(std::chrono::milliseconds wait) {
  const std::chrono::milliseconds before = s_longestWait;
  s_longestWait = std::clamp(wait, std::chrono::milliseconds(0), kLongestWait);
  return before;
}

}  // namespace io
