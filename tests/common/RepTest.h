// Shared test helpers: soft assertions a test expects, and the data folder.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "orvex/core/Assert.h"
#include "orvex/io/SaveFolderLock.h"

// Claims one recorded soft assertion with exactly this text; a test that leaves any
// assertion unclaimed fails when it ends.
#define EXPECT_SOFT_ASSERT(text) \
  EXPECT_TRUE(orvex::test::Asserts().Take(text)) << "expected the soft assertion " << (text)

#define EXPECT_NO_SOFT_ASSERT() \
  EXPECT_EQ(0u, orvex::test::Asserts().Count()) << "soft assertions were raised"

namespace reptest {

// A fresh, empty folder under the system's temporary folder, removed at destruction.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
  std::string m_path;
};

std::string ReadFileBytes(const std::string& path);

// The longest wait of a save for its folder, set while it lives (at most the product's).
class SaveWaitScope {
public:
  explicit SaveWaitScope(std::chrono::milliseconds wait) : m_before(io::SaveFolderLock::SetLongestWait(wait)) {}
  ~SaveWaitScope() { io::SaveFolderLock::SetLongestWait(m_before); }
  SaveWaitScope(const SaveWaitScope&) = delete;
  SaveWaitScope& operator=(const SaveWaitScope&) = delete;

private:
  std::chrono::milliseconds m_before;
};

// Another process that holds a folder alone, as a save that removes files does, and then stays
// stopped (a desktop in a debugger) until let go, or at most `longestSeconds`: a save that would
// wait for it without end still ends, late. With `changes`, it first changes the folder that many
// times, `every` apart, marking its progress each time, as a save that removes its files over a
// slow disk does.
class FolderHeldElsewhere {
public:
  explicit FolderHeldElsewhere(const std::string& folder, int longestSeconds = 10, int changes = 0,
                               std::chrono::milliseconds every = std::chrono::milliseconds(100));
  // Lets go, and waits for the process to end.
  ~FolderHeldElsewhere();
  FolderHeldElsewhere(const FolderHeldElsewhere&) = delete;
  FolderHeldElsewhere& operator=(const FolderHeldElsewhere&) = delete;

  // Whether the other process took the folder.
  bool Holds() const { return m_holds; }
  void LetGo();

private:
  int m_pid = -1;
  int m_goOn = -1;  // closed to let go
  bool m_holds = false;
};

// Another process that creates and removes a file in a folder every `every`, holding nothing (a
// desktop whose first save makes its header there, the user's own work), until it goes or at most
// `longestSeconds`.
class FolderChangedElsewhere {
public:
  FolderChangedElsewhere(const std::string& folder, std::chrono::milliseconds every, int longestSeconds = 10);
  ~FolderChangedElsewhere();
  FolderChangedElsewhere(const FolderChangedElsewhere&) = delete;
  FolderChangedElsewhere& operator=(const FolderChangedElsewhere&) = delete;

  bool Changes() const { return m_changes; }

private:
  int m_pid = -1;
  int m_goOn = -1;  // closed to make it stop
  bool m_changes = false;
};

// Replays every kept input of a fuzz target (fuzz/corpus/<target>/) through its entry function,
// here under the sanitizers. The entry answers 1 for an input it read whole, 0 for one it refused;
// the kept set must hold both kinds. Without `checkedFile` no input may raise a soft assertion;
// with it, only those raised in that file (the entry's own checks) fail, as readers answer
// damaged input with theirs.
using FuzzEntry = std::function<int(const std::string& fileName, const uint8_t* data, size_t size)>;
void ReplayKeptFuzzInputs(const char* target, const FuzzEntry& entry, const char* checkedFile = nullptr);
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace reptest
