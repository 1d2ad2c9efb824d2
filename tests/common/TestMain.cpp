// Test program entry: every test starts from clean global state and fails when it leaves
// a soft assertion unclaimed or a global scope open.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "RepTest.h"
#include "orvex/core/TestHooks.h"

namespace {

class GlobalStateListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    orvex::test::ResetGlobals();
    orvex::test::Asserts().Clear();
  }
  // Runs before the result printer's OnTestEnd, so a failure added here is reported.
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::string left = orvex::test::CheckGlobalsLeftOpen();
    if (!left.empty()) ADD_FAILURE() << "left behind by the test:\n" << left;
    orvex::test::ResetGlobals();
  }
};

}  // namespace

namespace reptest {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "reptest-XXXXXX").string();
  char* made = mkdtemp(tmpl.data());
  m_path = made ? made : tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {

// Forks a process that runs `body` and ends; the body is given the end of a pipe that becomes
// readable once the parent lets go, and writes one byte to the other fd when it is under way.
// Answers the child's ID, or -1; `started` tells whether the body said it was under way.
pid_t StartElsewhere(const std::function<void(int letGo, int underWay)>& body, int& goOnFd, bool& started) {
  started = false;
  goOnFd = -1;
  int underWay[2], goOn[2];
  if (::pipe(underWay) != 0) return -1;
  if (::pipe(goOn) != 0) {
    ::close(underWay[0]);
    ::close(underWay[1]);
    return -1;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(underWay[0]);
    ::close(goOn[1]);
    body(goOn[0], underWay[1]);
    ::_exit(0);
  }
  ::close(underWay[1]);
  ::close(goOn[0]);
  if (pid > 0) {
    char got = 0;
    started = ::read(underWay[0], &got, 1) == 1;
    goOnFd = goOn[1];
  } else {
    ::close(goOn[1]);
  }
  ::close(underWay[0]);
  return pid;
}

// Creates and removes a file in the folder, as a save of it would.
void ChangeFolder(const std::string& changed) {
  const int made = ::open(changed.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (made >= 0) ::close(made);
  ::unlink(changed.c_str());
}

}  // namespace

FolderHeldElsewhere::FolderHeldElsewhere(const std::string& folder, int longestSeconds, int changes,
                                         std::chrono::milliseconds every) {
  m_pid = StartElsewhere(
      [&](int letGo, int held) {
        // Held as a save holds it, and gone on as a save marks its own progress.
        io::SaveFolderLock lock(folder);
        if (!lock.Held() || !lock.Alone() || ::write(held, "h", 1) != 1) ::_exit(1);
        pollfd until = {letGo, POLLIN, 0};
        for (int i = 0; i < changes; ++i) {
          if (::poll(&until, 1, static_cast<int>(every.count())) != 0) return;
          ChangeFolder(folder + "/.changed");
          lock.MarkProgress();
        }
        ::poll(&until, 1, longestSeconds * 1000);
      },
      m_goOn, m_holds);
}

FolderHeldElsewhere::~FolderHeldElsewhere() { LetGo(); }

void FolderHeldElsewhere::LetGo() {
  if (m_goOn >= 0) ::close(m_goOn);
  m_goOn = -1;
  if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
  m_pid = -1;
  m_holds = false;
}

FolderChangedElsewhere::FolderChangedElsewhere(const std::string& folder, std::chrono::milliseconds every,
                                               int longestSeconds) {
  m_pid = StartElsewhere(
      [&](int letGo, int underWay) {
        if (::write(underWay, "u", 1) != 1) ::_exit(1);
        pollfd until = {letGo, POLLIN, 0};
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(longestSeconds);
        while (std::chrono::steady_clock::now() < end) {
          ChangeFolder(folder + "/.other");
          if (::poll(&until, 1, static_cast<int>(every.count())) != 0) return;
        }
      },
      m_goOn, m_changes);
}

FolderChangedElsewhere::~FolderChangedElsewhere() {
  if (m_goOn >= 0) ::close(m_goOn);
  if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void ReplayKeptFuzzInputs(const char* target, const FuzzEntry& entry, const char* checkedFile) {
  const char* root = std::getenv("REP_FUZZ_CORPUS");
  ASSERT_NE(nullptr, root) << "REP_FUZZ_CORPUS is not set";
  const std::filesystem::path dir = std::filesystem::path(root) / target;
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  size_t files = 0;
  size_t whole = 0;
  for (const auto& file : std::filesystem::directory_iterator(dir)) {
    if (!file.is_regular_file()) continue;
    const std::string name = file.path().filename().string();
    SCOPED_TRACE(name);
    const std::string bytes = ReadFileBytes(file.path().string());
    whole += entry(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) != 0 ? 1 : 0;
    for (const orvex::test::AssertRecord& r : orvex::test::Asserts().Records()) {
      if (!checkedFile || r.file == checkedFile) ADD_FAILURE() << "soft assertion " << r.file << ":" << r.line << ": " << r.text;
    }
    orvex::test::Asserts().Clear();
    ++files;
  }
  EXPECT_GT(files, 5u);
  EXPECT_GT(whole, 0u) << "some kept inputs are read whole";
  EXPECT_LT(whole, files) << "some kept inputs are damaged";
}

}  // namespace reptest

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new GlobalStateListener);
  return RUN_ALL_TESTS();
}
