#include "orvex/io/SaveFolderLock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "RepTest.h"
#include "orvex/io/SavedFile.h"

namespace {

// Whether a save could start in the folder now, without waiting.
bool ASaveCouldStart(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool could = fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0;
  if (fd >= 0) ::close(fd);
  return could;
}

TEST(SaveFolderLock, OnlyTheLastSaveUnderWayIsAloneAndHoldsOffNewOnes) {
  reptest::TempDir dir;
  auto first = std::make_unique<io::SaveFolderLock>(dir.Path());
  auto second = std::make_unique<io::SaveFolderLock>(dir.Path());
  EXPECT_TRUE(ASaveCouldStart(dir.Path()));
  EXPECT_FALSE(first->Alone()) << "another save is under way";
  EXPECT_TRUE(second->Alone()) << "the first let the folder go";
  EXPECT_FALSE(ASaveCouldStart(dir.Path())) << "a save waits while the one alone removes files";
  second.reset();
  EXPECT_TRUE(ASaveCouldStart(dir.Path()));
  first.reset();
  io::SaveFolderLock third(dir.Path());
  EXPECT_TRUE(third.Alone());
}

TEST(SaveFolderLock, AFolderThatCannotBeLockedLeavesEverySaveAlone) {
  reptest::TempDir dir;
  io::SaveFolderLock missing(dir.File("no such folder"));
  EXPECT_TRUE(missing.Alone());
  io::SaveFolderLock again(dir.File("no such folder"));
  EXPECT_TRUE(again.Alone());
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A lock taken behind a save that stands still: it fails after the wait, well before `atMost`, and
// says that the other stood still the whole time.
void ExpectFailedBehindOneStandingStill(const std::string& folder, double atMost, const char* why) {
  io::ForgetSaveFailure();
  const auto start = std::chrono::steady_clock::now();
  io::SaveFolderLock lock(folder);
  const double waited = SecondsSince(start);
  EXPECT_FALSE(lock.Held());
  EXPECT_GE(waited, 0.3);
  EXPECT_LT(waited, atMost) << why;
  EXPECT_EQ(folder + ": another save of this folder has stood still for 0.3 seconds", io::LastSaveFailure());
  EXPECT_FALSE(lock.Alone());
}

// A lock taken behind a save that goes on for about a second, as reptest::FolderHeldElsewhere's
// with 10 changes does: held once the other has let go, with no failure told.
void ExpectHeldAfterOneThatGoesOn(const std::string& folder) {
  io::ForgetSaveFailure();
  const auto start = std::chrono::steady_clock::now();
  io::SaveFolderLock lock(folder);
  EXPECT_TRUE(lock.Held()) << io::LastSaveFailure();
  EXPECT_GE(SecondsSince(start), 0.9) << "the other save let go before its changes were done";
  EXPECT_EQ("", io::LastSaveFailure());
  EXPECT_TRUE(lock.Alone());
}

// A desktop stopped while it removes files (in a debugger, on a network disk that went away) holds
// the folder alone for as long as it stays stopped: a save waits for it a bounded time, then gives
// up, saying which folder and why.
TEST(SaveFolderLock, ASaveAloneThatStaysStoppedFailsTheOtherAfterTheWait) {
  reptest::TempDir dir;
  reptest::SaveWaitScope wait(std::chrono::milliseconds(300));
  reptest::FolderHeldElsewhere stopped(dir.Path());
  ASSERT_TRUE(stopped.Holds());
  ExpectFailedBehindOneStandingStill(dir.Path(), 5.0, "waited as long as the other save stayed stopped");
  stopped.LetGo();
  io::SaveFolderLock later(dir.Path());
  EXPECT_TRUE(later.Held());
  EXPECT_TRUE(later.Alone());
}

// One that goes on within the wait, as a save alone does once it has removed its files, lets the
// other save start.
TEST(SaveFolderLock, ASaveWaitsWhileTheOneAloneRemovesItsFiles) {
  reptest::TempDir dir;
  reptest::FolderHeldElsewhere removing(dir.Path(), 1);
  ASSERT_TRUE(removing.Holds());
  io::ForgetSaveFailure();
  io::SaveFolderLock lock(dir.Path());
  EXPECT_TRUE(lock.Held());
  EXPECT_EQ("", io::LastSaveFailure());
  EXPECT_TRUE(lock.Alone()) << "the other has let go";
}

// The wait is bounded by the other save's progress, not by its length: one that removes its files
// over a slow disk is waited for however long it takes, one that stops going on fails the other a
// wait after its last change, and the reason tells the two stops apart.
TEST(SaveFolderLock, ASaveWaitsForOneThatGoesOnAndFailsOnlyOnceItStandsStill) {
  reptest::TempDir dir;
  reptest::SaveWaitScope wait(std::chrono::milliseconds(300));
  {
    reptest::FolderHeldElsewhere slow(dir.Path(), 0, 10);
    ASSERT_TRUE(slow.Holds());
    ExpectHeldAfterOneThatGoesOn(dir.Path());
  }
  reptest::FolderHeldElsewhere stopsLater(dir.Path(), 10, 5);
  ASSERT_TRUE(stopsLater.Holds());
  io::ForgetSaveFailure();
  const auto start = std::chrono::steady_clock::now();
  io::SaveFolderLock lock(dir.Path());
  const double waited = SecondsSince(start);
  EXPECT_FALSE(lock.Held());
  EXPECT_GE(waited, 0.8);
  EXPECT_LT(waited, 5.0);
  const std::string failure = io::LastSaveFailure();
  const std::string head = dir.Path() + ": another save of this folder went on for ";
  const std::string tail = " seconds, then stood still for 0.3 seconds";
  ASSERT_GT(failure.size(), head.size() + tail.size()) << failure;
  EXPECT_EQ(head, failure.substr(0, head.size()));
  EXPECT_EQ(tail, failure.substr(failure.size() - tail.size()));
  const double wentOn = std::stod(failure.substr(head.size()));
  EXPECT_GE(wentOn, 0.4);
  EXPECT_LT(wentOn, 4.5);
}

// Only the save that holds the folder alone counts as going on: others that create and remove their
// files there (a desktop's first save makes its header before it waits, and removes it when the
// wait fails; the user's own work) do not keep a save waiting behind one that is stopped, nor make
// its reason say that the stopped one went on.
TEST(SaveFolderLock, OnlyTheSaveAloneGoingOnCountsNotOthersChangingTheFolder) {
  reptest::TempDir dir;
  reptest::SaveWaitScope wait(std::chrono::milliseconds(300));
  {
    reptest::FolderHeldElsewhere stopped(dir.Path());
    ASSERT_TRUE(stopped.Holds());
    reptest::FolderChangedElsewhere others(dir.Path(), std::chrono::milliseconds(200), 3);
    ASSERT_TRUE(others.Changes());
    ExpectFailedBehindOneStandingStill(dir.Path(), 1.5, "waited while others changed the folder");
  }
  {
    reptest::FolderChangedElsewhere others(dir.Path(), std::chrono::milliseconds(200), 3);
    ASSERT_TRUE(others.Changes());
    reptest::FolderHeldElsewhere stopsLater(dir.Path(), 10, 5);
    ASSERT_TRUE(stopsLater.Holds());
    io::ForgetSaveFailure();
    io::SaveFolderLock lock(dir.Path());
    EXPECT_FALSE(lock.Held());
    const std::string failure = io::LastSaveFailure();
    const std::string head = dir.Path() + ": another save of this folder went on for ";
    ASSERT_GT(failure.size(), head.size()) << failure;
    EXPECT_EQ(head, failure.substr(0, head.size()));
    const double wentOn = std::stod(failure.substr(head.size()));
    EXPECT_GE(wentOn, 0.3);
    EXPECT_LT(wentOn, 1.5) << "the others' changes counted as its own: " << failure;
  }
  // One that keeps going is waited for, the others' changes or not.
  reptest::FolderChangedElsewhere others(dir.Path(), std::chrono::milliseconds(200), 3);
  reptest::FolderHeldElsewhere slow(dir.Path(), 0, 10);
  ASSERT_TRUE(slow.Holds());
  ExpectHeldAfterOneThatGoesOn(dir.Path());
}

// The mark of progress is the save's own, and goes with it: a save that never went on alone leaves
// none, and one that did removes it as it lets the folder go.
TEST(SaveFolderLock, TheMarkOfProgressGoesWithTheSave) {
  reptest::TempDir dir;
  const std::string mark = dir.File(".save-progress");
  {
    io::SaveFolderLock shared(dir.Path());
    shared.MarkProgress();
    EXPECT_NE(0, ::access(mark.c_str(), F_OK)) << "not alone: nothing to tell";
    EXPECT_TRUE(shared.Alone());
    EXPECT_NE(0, ::access(mark.c_str(), F_OK));
    shared.MarkProgress();
    EXPECT_EQ(0, ::access(mark.c_str(), F_OK));
    const std::string first = reptest::ReadFileBytes(mark);
    shared.MarkProgress();
    EXPECT_NE(first, reptest::ReadFileBytes(mark));
  }
  EXPECT_NE(0, ::access(mark.c_str(), F_OK));
  // A link in its place is neither followed nor removed.
  const std::string target = dir.File("target");
  reptest::WriteFileBytes(target, "kept");
  ASSERT_EQ(0, ::symlink(target.c_str(), mark.c_str()));
  {
    io::SaveFolderLock lock(dir.Path());
    ASSERT_TRUE(lock.Alone());
    lock.MarkProgress();
  }
  EXPECT_EQ("kept", reptest::ReadFileBytes(target));
  EXPECT_EQ(0, ::unlink(mark.c_str()));
}

TEST(SaveFolderLock, TheWaitIsThirtySecondsAtMost) {
  EXPECT_EQ(std::chrono::seconds(30), io::SaveFolderLock::LongestWait());
  reptest::SaveWaitScope longer(std::chrono::minutes(5));
  EXPECT_EQ(std::chrono::seconds(30), io::SaveFolderLock::LongestWait());
}

}  // namespace
