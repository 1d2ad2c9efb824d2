// Tells a save of files into one folder whether another save, of any process, is under way there.
#pragma once

#include <chrono>
#include <string>

#include "orvex/core/OrvexApi.h"

namespace io {

// Each save holds the folder shared from before its first file to its end. A save that finds
// itself alone may remove files that no save names: none of them is being written then, and no
// other save starts until it is done. A folder that cannot be locked (a file system without locks)
// leaves every save alone, as it would be without the lock.
// A save alone marks its progress in a file of its own in the folder (MarkProgress): a save that
// waits for the folder counts only that as the other's progress, never what others change there
// (other saves' first files, the user's own).
class ORVEX_API SaveFolderLock {
public:
  // The longest a save waits for the folder while the save alone there marks no progress. That
  // save holds it only while it removes files, but its process may be stopped there (in a
  // debugger, on a network disk that went away); a slow disk only makes it long.
  static constexpr std::chrono::milliseconds kLongestWait{30000};

  // Holds `folder` shared; waits while a save that is alone there removes its files, until that
  // save has marked no progress for LongestWait(). A lock that is then not held sets the thread's
  // LastSaveFailure(), which tells whether the other save went on for a while before it stood still.
  explicit SaveFolderLock(const std::string& folder);
  ~SaveFolderLock();
  SaveFolderLock(const SaveFolderLock&) = delete;
  SaveFolderLock& operator=(const SaveFolderLock&) = delete;

  // Whether the save may go on: the folder is held, or cannot be locked at all. False when another
  // save held it alone while the folder stood still for the whole wait.
  bool Held() const { return m_lockless || m_fd >= 0; }
  // Whether no other save of the folder is under way; when so, none starts until this lock goes.
  // False, with the folder let go, when another is.
  bool Alone();
  // Tells the saves waiting for the folder that this one, alone there, went on (a file removed, the
  // header read); nothing when not alone. The mark goes with the lock.
  void MarkProgress();

  static std::chrono::milliseconds LongestWait();
  // Shortens the wait of the locks made from now on (tests); at most kLongestWait. Answers the
  // wait before.
  static std::chrono::milliseconds SetLongestWait(std::chrono::milliseconds wait);

private:
  int m_fd = -1;           // the folder, opened to lock it; -1 when it could not be or is let go
  bool m_lockless = true;  // the folder could not be opened or locked at all
  bool m_alone = false;    // held alone since Alone() answered so
  int m_mark = -1;         // the progress mark, made at the first progress alone; -1 before or when refused
  bool m_markRefused = false;
  unsigned long long m_progress = 0;
};

}  // namespace io
