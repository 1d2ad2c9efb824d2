#include "quantities/SimValueDataCache.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SimValueCacheFixture.h"
#include "orvex/core/IManagedFileService.h"
#include "orvex/core/VelDebug.h"
#include "orvex/io/LongFileName.h"
#include "orvex/values/VariableNameSpace.h"
#include "hostapi/IVariableNameSpaceSetupper.h"
#include "postorvex/connectivity/ConnectedVVObject.h"

// Two desktops with one project open, as on a shared disk: one reads the cache while the other
// saves it, and a save's files may get the names of another save's that went.

using reptest::CacheTest;

namespace {

// What a forked process tells the test: a text on a pipe, read once it is done.
class ChildReport {
public:
  ChildReport() { m_ok = ::pipe(m_fds) == 0; }
  ~ChildReport() {
    for (int fd : m_fds)
      if (fd >= 0) ::close(fd);
  }
  ChildReport(const ChildReport&) = delete;
  ChildReport& operator=(const ChildReport&) = delete;

  bool Ok() const { return m_ok; }
  // In the child: tells and ends the process, past the test program's own ends.
  [[noreturn]] void TellAndExit(const std::string& text) {
    const bool told = ::write(m_fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::_exit(told ? 0 : 2);
  }
  // In the parent: what the child told, once it ended; its exit status in `status`.
  std::string Read(pid_t child, int& status) {
    ::close(m_fds[1]);
    m_fds[1] = -1;
    std::string text;
    char buf[512];
    for (ssize_t got; (got = ::read(m_fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(got));
    status = -1;
    ::waitpid(child, &status, 0);
    return text;
  }

private:
  int m_fds[2] = {-1, -1};
  bool m_ok = false;
};

// A reader's file service that holds it at the path of its first minor file, after its header was
// read, until told to go on; or slows every minor file's opening, as a network disk does.
class ReaderFileService : public IManagedFileService {
public:
  ReaderFileService(IManagedFileService& real, const AString& header) : m_real(real), m_header(header) {}

  void HoldOnceAtFirstMinorFile(int heldFd, int goOnFd) {
    m_heldFd = heldFd;
    m_goOnFd = goOnFd;
  }
  void SlowMinorFiles(std::chrono::microseconds delay) { m_delay = delay; }

  bool MakeUniqueFileName(AString& outName, const AString& directory, const AString& prefix) override {
    return m_real.MakeUniqueFileName(outName, directory, prefix);
  }
  void GetFullPath(LongFileName& outPath, const AString& directory, const AString& name) override {
    m_real.GetFullPath(outPath, directory, name);
    if (name == m_header) return;
    if (m_delay.count() > 0) std::this_thread::sleep_for(m_delay);
    if (m_heldFd < 0) return;
    char go = 0;
    if (::write(m_heldFd, "h", 1) != 1 || ::read(m_goOnFd, &go, 1) != 1) ::_exit(3);
    m_heldFd = -1;
  }

private:
  IManagedFileService& m_real;
  AString m_header;
  int m_heldFd = -1;
  int m_goOnFd = -1;
  std::chrono::microseconds m_delay{0};
};

// A file service that, once told, puts a link to `target` at the next minor file name it makes,
// as someone who may write the folder could between the name's making and the file's writing.
class LinkPlantingFileService : public IManagedFileService {
public:
  LinkPlantingFileService(IManagedFileService& real, const std::string& target) : m_real(real), m_target(target) {}

  void PlantAtNextMinorName() { m_armed = true; }
  bool Planted() const { return m_planted; }

  bool MakeUniqueFileName(AString& outName, const AString& directory, const AString& prefix) override {
    if (!m_real.MakeUniqueFileName(outName, directory, prefix)) return false;
    if (!m_armed || prefix.find(L"-MVC") == AString::npos) return true;
    m_armed = false;
    LongFileName path;
    m_real.GetFullPath(path, directory, outName);
    const std::string at = path.ToNarrow();
    m_planted = ::unlink(at.c_str()) == 0 && ::symlink(m_target.c_str(), at.c_str()) == 0;
    return true;
  }
  void GetFullPath(LongFileName& outPath, const AString& directory, const AString& name) override {
    m_real.GetFullPath(outPath, directory, name);
  }

private:
  IManagedFileService& m_real;
  std::string m_target;
  bool m_armed = false;
  bool m_planted = false;
};

class SharedFolderTest : public CacheTest {
protected:
  std::string FullPath(const AString& name) const {
    return ManagedFileService::GetInstance()->GetFullPathText(L"svcache", name).ToUtf8();
  }
  static long IDIn(rep::SimValueDataCache& cache, const wchar_t* quantity) {
    SimValueParams params;
    return cache.GetInfoServer().GetSimValueID(params, quantity, Dsd(), 1);
  }
  // A desktop of the project whose cache was cleared since it opened it: it saves under the
  // project's header, and gives the quantities IDs in the order it meets them.
  void StartOwnIDs(rep::SimValueDataCache& desktop, const io::CBlock& project, bool lossFirst) {
    desktop.ReadCacheFiles(project);
    desktop.ClearAll();
    for (const wchar_t* quantity : lossFirst ? std::vector<const wchar_t*>{L"Loss", L"Gain"}
                                             : std::vector<const wchar_t*>{L"Gain", L"Loss"})
      IDIn(desktop, quantity);
  }
  // Pushes Gain = base + row and Loss = -(base + row), rows 1 to 3, under the cache's own IDs.
  MinorSweepCache* PushOwn(rep::SimValueDataCache& cache, double l, double base) {
    VariableValuesContext current(Major(l, 1));
    DoubleColumn primary(113), gain, loss;
    primary.AppendValues({1, 2, 3});
    gain.AppendValues({base + 1, base + 2, base + 3});
    loss.AppendValues({-(base + 1), -(base + 2), -(base + 3)});
    return cache.UpdateCacheForMinorSweepAtCurrVarVal(m_f, false, {m_l, m_w}, {}, Dsd(), 1, primary,
                                                      {IDIn(cache, L"Gain"), IDIn(cache, L"Loss")}, {&gain, &loss},
                                                      L"push");
  }
  MinorSweepCache* FindIn(rep::SimValueDataCache& cache, double l) const {
    VariableValuesContext current(Major(l, 1));
    return cache.GetMinorSweepCacheAtCurrVarVals(m_f, {m_l, m_w}, Dsd(), 1);
  }
  // What the cache holds at L under its own IDs: "none", or Gain's and Loss's values.
  std::string Held(rep::SimValueDataCache& cache, double l) {
    const MinorSweepCache* c = FindIn(cache, l);
    if (!c) return "none";
    std::string text;
    for (const wchar_t* quantity : {L"Gain", L"Loss"}) {
      SimValueParams params;
      const long id = cache.GetInfoServer().GetSimValueID(params, quantity, Dsd(), 1);
      for (double v : Values(c, id)) text += " " + std::to_string(static_cast<long>(v));
      text += ";";
    }
    return text;
  }
  static std::string Pushed(double base) {
    std::string text;
    for (double sign : {1.0, -1.0}) {
      for (int row = 1; row <= 3; ++row) text += " " + std::to_string(static_cast<long>(sign * (base + row)));
      text += ";";
    }
    return text;
  }
  void Restamp(const AString& file, const std::function<void(MinorVVsCache&)>& change) {
    // The file names the solution's variables.
    VariableNameSpace names(1, 1, 0);
    m_host.GetVariableNameSpaceSetupper(10)->Setup(names);
    MinorVVsCache minor(ManagedFileService::GetInstance());
    minor.SetCacheFile(file);
    ASSERT_TRUE(minor.Read());
    change(minor);
    ASSERT_TRUE(minor.Write());
  }
  // The save's tag that the header on disk gives.
  std::string TagOf(const AString& header) const {
    const std::string text = reptest::ReadFileBytes(FullPath(header));
    const std::string key = "SaveTag = \"";
    const size_t at = text.find(key);
    if (at == std::string::npos) return std::string();
    return text.substr(at + key.size(), text.find('"', at + key.size()) - at - key.size());
  }
  // The minor files that the header on disk names.
  std::set<AString> NamedFiles(const AString& header) const {
    std::set<AString> names;
    const std::string text = reptest::ReadFileBytes(FullPath(header));
    const std::string key = "MinorCacheFile = \"";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
      at += key.size();
      names.insert(AString::FromUtf8(text.substr(at, text.find('"', at) - at)));
    }
    return names;
  }
  // The minor file that the header on disk names for L (W = 1).
  AString NamedFor(const AString& header, double l) const {
    const std::string text = reptest::ReadFileBytes(FullPath(header));
    const std::string variation = "MajorVariation = \"L=" + std::to_string(static_cast<int>(l)) + "mm, W=1mm\"";
    const std::string key = "MinorCacheFile = \"";
    const size_t at = text.find(key, text.find(variation)) + key.size();
    return AString::FromUtf8(text.substr(at, text.find('"', at) - at));
  }
};

}  // namespace

// The reader reads the header, and before it opens the first minor file another desktop saves
// twice: its second save makes files of the very names the reader's header gave, with values of
// its own. The reader keeps only values of the save its header is, or none (computed again).
TEST_F(SharedFolderTest, AReaderHeldBetweenItsHeaderAndItsMinorFilesTakesOnlyItsOwnSavesValues) {
  struct Case {
    const char* why;
    bool lossFirst;               // the other desktop's IDs: Gain's is the reader's Loss's
    std::vector<double> majors;   // where the other desktop holds values
  };
  const Case cases[] = {
      {"another desktop's quantity IDs at the same variations", true, {1, 2, 3}},
      {"the same quantity IDs at other variations", false, {2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    rep::SimValueDataCache saved(&m_host);
    StartOwnIDs(saved, io::CBlock(), false);
    for (double l : {1, 2, 3}) PushOwn(saved, l, 10 * l);
    io::CBlock project;
    ASSERT_TRUE(saved.WriteCacheFiles(project));
    const AString header = saved.GetHeaderFileName();
    const std::set<AString> named = NamedFiles(header);

    int held[2], goOn[2];
    ASSERT_EQ(0, ::pipe(held));
    ASSERT_EQ(0, ::pipe(goOn));
    ChildReport report;
    ASSERT_TRUE(report.Ok());
    const pid_t child = ::fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
      ::alarm(20);
      ReaderFileService holding(*ManagedFileService::GetInstance(), header);
      holding.HoldOnceAtFirstMinorFile(held[1], goOn[0]);
      m_host.SetManagedFileService(&holding);
      const size_t asserts = orvex::test::Asserts().Count();
      rep::SimValueDataCache reader(&m_host);
      reader.ReadCacheFiles(project);
      std::string wrong;
      for (double l : {1, 2, 3}) {
        const std::string got = Held(reader, l);
        if (got != "none" && got != Pushed(10 * l)) wrong += "L=" + std::to_string(l) + ":" + got + " ";
      }
      if (orvex::test::Asserts().Count() != asserts) wrong += "a soft assertion";
      report.TellAndExit(wrong);
    }
    ::close(held[1]);
    ::close(goOn[0]);
    char got = 0;
    const bool wasHeld = ::read(held[0], &got, 1) == 1;
    EXPECT_TRUE(wasHeld) << "the reader never reached its first minor file";
    if (wasHeld) {
      rep::SimValueDataCache other(&m_host);
      StartOwnIDs(other, project, c.lossFirst);
      for (int save = 0; save < 2; ++save) {
        for (double l : c.majors) PushOwn(other, l, 700 + 100 * save + 10 * l);
        io::CBlock otherProject;
        EXPECT_TRUE(other.WriteCacheFiles(otherProject));
      }
      // The names the reader is about to open are the other desktop's now.
      EXPECT_EQ(header, other.GetHeaderFileName());
      EXPECT_EQ(named, NamedFiles(header));
      EXPECT_EQ(1, ::write(goOn[1], "g", 1));
    }
    int status = 0;
    EXPECT_EQ("", report.Read(child, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::close(held[0]);
    ::close(goOn[1]);
  }
}

// A minor file is read only under the header that named it: written by the same save, for the
// major variation the header gives, keyed by quantity IDs the header knows. Any other is skipped
// as if missing, with a debug line, and stays on disk for the header that names it.
TEST_F(SharedFolderTest, AMinorFileIsReadOnlyUnderTheHeaderThatNamedIt) {
  const std::string kTag = "SaveTag = \"";
  auto untagHeader = [&](const AString& header) {
    std::string text = reptest::ReadFileBytes(FullPath(header));
    const size_t at = text.find(kTag);
    ASSERT_NE(std::string::npos, at);
    text.erase(text.rfind('\n', at) + 1, text.find('\n', at) - text.rfind('\n', at));
    reptest::WriteFileBytes(FullPath(header), text);
  };
  auto untag = [](MinorVVsCache& m) { m.SetSaveStamp(AString(), AString()); };
  struct Case {
    const char* why;
    std::function<void(const AString& header, const AString& at1, const AString& at2)> change;
    bool read1, read2;
  };
  const Case cases[] = {
      {"as saved", [](const AString&, const AString&, const AString&) {}, true, true},
      {"a file of another save",
       [&](const AString&, const AString& at1, const AString&) {
         Restamp(at1, [](MinorVVsCache& m) {
           m.SetSaveStamp(L"00000000000000000000000000000001", m.GetMajorVariation());
         });
       },
       false, true},
      {"an untagged file under a tagged header",
       [&](const AString&, const AString& at1, const AString&) { Restamp(at1, untag); }, false, true},
      {"files that the header names for each other's variation",
       [&](const AString&, const AString& at1, const AString& at2) {
         std::filesystem::rename(FullPath(at1), FullPath(L"swap"));
         std::filesystem::rename(FullPath(at2), FullPath(at1));
         std::filesystem::rename(FullPath(L"swap"), FullPath(at2));
       },
       false, false},
      {"a file stamped for another variation",
       [&](const AString&, const AString& at1, const AString&) {
         Restamp(at1, [](MinorVVsCache& m) { m.SetSaveStamp(m.GetSaveTag(), L"L=2mm, W=1mm"); });
       },
       false, true},
      {"a file holding a quantity the header does not know",
       [&](const AString&, const AString& at1, const AString&) {
         Restamp(at1, [&](MinorVVsCache& m) {
           std::list<VVLeafData*> leaves;
           m.GetConnectivityForSweepVar(m_f)->GetAllData(leaves);
           ASSERT_EQ(1u, leaves.size());
           DoubleColumn primary(113), other;
           primary.AppendValues({1, 2, 3});
           other.AppendValues({5, 6, 7});
           dynamic_cast<MinorSweepCache*>(leaves.front())->Update(primary, false, {999}, {&other}, L"other");
         });
       },
       false, true},
      {"an untagged header over untagged files, as saved before tags",
       [&](const AString& header, const AString& at1, const AString& at2) {
         untagHeader(header);
         Restamp(at1, untag);
         Restamp(at2, untag);
       },
       true, true},
      {"an untagged header over tagged files",
       [&](const AString& header, const AString&, const AString&) { untagHeader(header); }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    rep::SimValueDataCache saved(&m_host);
    StartOwnIDs(saved, io::CBlock(), false);
    for (double l : {1, 2}) PushOwn(saved, l, 10 * l);
    io::CBlock project;
    ASSERT_TRUE(saved.WriteCacheFiles(project));
    const AString header = saved.GetHeaderFileName();
    const AString at1 = NamedFor(header, 1), at2 = NamedFor(header, 2);
    c.change(header, at1, at2);
    const std::string files1 = reptest::ReadFileBytes(FullPath(at1));
    const std::string files2 = reptest::ReadFileBytes(FullPath(at2));

    VelDebug::SetDebugLevel(1);
    orvex::test::DebugLines().clear();
    rep::SimValueDataCache reader(&m_host);
    reader.ReadCacheFiles(project);
    EXPECT_EQ(c.read1 ? Pushed(10) : "none", Held(reader, 1));
    EXPECT_EQ(c.read2 ? Pushed(20) : "none", Held(reader, 2));
    std::vector<AString> skipped;
    for (const AString& line : orvex::test::DebugLines())
      if (line.find(L"is not the one its header names") != AString::npos) skipped.push_back(line);
    EXPECT_EQ(size_t(!c.read1) + size_t(!c.read2), skipped.size());
    VelDebug::SetDebugLevel(0);
    // Reading removes nothing.
    EXPECT_EQ(files1, reptest::ReadFileBytes(FullPath(at1)));
    EXPECT_EQ(files2, reptest::ReadFileBytes(FullPath(at2)));
  }
}

namespace {

// Where a link planted in the cache's folder points: a file of the saving user's, or none yet.
struct PlantedLink {
  const char* why;
  bool targetThere;
};
const PlantedLink kPlantedLinks[] = {
    {"a link to a file of the saving user", true},
    {"a link to a file not there yet", false},
};

}  // namespace

// A link that someone who may write the cache's folder put in the header's place, to a file of the
// saving user's: the save replaces the link and leaves that file alone.
TEST_F(SharedFolderTest, ASaveReplacesALinkPlantedInTheHeadersPlace) {
  for (const PlantedLink& c : kPlantedLinks) {
    SCOPED_TRACE(c.why);
    rep::SimValueDataCache desktop(&m_host);
    StartOwnIDs(desktop, io::CBlock(), false);
    PushOwn(desktop, 1, 10);
    io::CBlock project;
    ASSERT_TRUE(desktop.WriteCacheFiles(project));
    const std::string header = FullPath(desktop.GetHeaderFileName());
    const std::string target = m_dir.Path() + "/precious.txt";
    std::filesystem::remove(target);
    if (c.targetThere) reptest::WriteFileBytes(target, "the user's own");

    // Planted by another process, as another user of the folder would.
    const pid_t planter = ::fork();
    ASSERT_NE(-1, planter);
    if (planter == 0) ::_exit(::unlink(header.c_str()) == 0 && ::symlink(target.c_str(), header.c_str()) == 0 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(planter, ::waitpid(planter, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    PushOwn(desktop, 2, 20);
    io::CBlock again;
    EXPECT_TRUE(desktop.WriteCacheFiles(again));
    if (c.targetThere)
      EXPECT_EQ("the user's own", reptest::ReadFileBytes(target));
    else
      EXPECT_FALSE(std::filesystem::exists(target));
    struct stat st;
    ASSERT_EQ(0, ::lstat(header.c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link itself was replaced";
    rep::SimValueDataCache reader(&m_host);
    reader.ReadCacheFiles(again);
    EXPECT_EQ(Pushed(10), Held(reader, 1));
    EXPECT_EQ(Pushed(20), Held(reader, 2));
  }
}

// A link put at the name a minor file is to be written under, to a file of the saving user's: the
// save fails and leaves that file alone; the next save and a reader hold the values.
TEST_F(SharedFolderTest, ASaveNeverWritesThroughALinkPlantedAtAMinorFilesName) {
  for (const PlantedLink& c : kPlantedLinks) {
    SCOPED_TRACE(c.why);
    const std::string target = m_dir.Path() + "/precious.txt";
    std::filesystem::remove(target);
    if (c.targetThere) reptest::WriteFileBytes(target, "the user's own");
    LinkPlantingFileService planting(*ManagedFileService::GetInstance(), target);
    m_host.SetManagedFileService(&planting);
    rep::SimValueDataCache desktop(&m_host);
    StartOwnIDs(desktop, io::CBlock(), false);
    PushOwn(desktop, 1, 10);

    planting.PlantAtNextMinorName();
    io::CBlock project;
    EXPECT_FALSE(desktop.WriteCacheFiles(project));
    EXPECT_SOFT_ASSERT("!\"Could not write simvalue cache2 file\"");
    EXPECT_TRUE(planting.Planted());
    if (c.targetThere)
      EXPECT_EQ("the user's own", reptest::ReadFileBytes(target));
    else
      EXPECT_FALSE(std::filesystem::exists(target));

    io::CBlock again;
    EXPECT_TRUE(desktop.WriteCacheFiles(again));
    rep::SimValueDataCache reader(&m_host);
    reader.ReadCacheFiles(again);
    EXPECT_EQ(Pushed(10), Held(reader, 1));
    m_host.SetManagedFileService(ManagedFileService::GetInstance());
  }
}

// Desktops forked from one process that has saved already, as a desktop's helpers are: each save
// still has a tag of its own, or a reader would take one desktop's files under the other's header.
TEST_F(SharedFolderTest, DesktopsForkedFromOneProcessTagEachSaveApart) {
  rep::SimValueDataCache first(&m_host);
  StartOwnIDs(first, io::CBlock(), false);
  PushOwn(first, 1, 10);
  io::CBlock project;
  ASSERT_TRUE(first.WriteCacheFiles(project));
  const AString header = first.GetHeaderFileName();
  std::set<std::string> tags{TagOf(header)};
  for (int desktopNo = 1; desktopNo <= 2; ++desktopNo) {
    const pid_t child = ::fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
      ::alarm(20);
      rep::SimValueDataCache desktop(&m_host);
      StartOwnIDs(desktop, project, false);
      PushOwn(desktop, 1, 100 * desktopNo);
      io::CBlock saved;
      ::_exit(desktop.WriteCacheFiles(saved) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    tags.insert(TagOf(header));
  }
  EXPECT_EQ(3u, tags.size()) << "two saves had one tag";
  EXPECT_EQ(0u, tags.count(std::string()));
}

namespace {

// Counts of one process of the run below, told as numbers on one line.
struct ReadCounts {
  long reads = 0;
  long wrongReads = 0;  // reads that took any value of another save, or under another quantity
  long wrongFiles = 0;
  long recomputed = 0;  // variations without values after a read
  long saves = 0;
  long failedSaves = 0;
  std::string Text() const {
    char text[200];
    std::snprintf(text, sizeof text, "%ld %ld %ld %ld %ld %ld", reads, wrongReads, wrongFiles, recomputed, saves,
                  failedSaves);
    return text;
  }
  void Add(const std::string& told) {
    ReadCounts c;
    if (std::sscanf(told.c_str(), "%ld %ld %ld %ld %ld %ld", &c.reads, &c.wrongReads, &c.wrongFiles, &c.recomputed,
                    &c.saves, &c.failedSaves) != 6)
      ADD_FAILURE() << "a process told \"" << told << "\"";
    reads += c.reads;
    wrongReads += c.wrongReads;
    wrongFiles += c.wrongFiles;
    recomputed += c.recomputed;
    saves += c.saves;
    failedSaves += c.failedSaves;
  }
};

double EnvNumber(const char* name, double fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atof(text) : fallback;
}

std::vector<int> EnvDelays(const char* name, const std::vector<int>& fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  std::vector<int> delays;
  for (const char* at = text; *at;) {
    char* end = nullptr;
    delays.push_back(static_cast<int>(std::strtol(at, &end, 10)));
    at = *end ? end + 1 : end;
  }
  return delays;
}

}  // namespace

// Two desktops save the project's cache in a loop, each with quantity IDs of its own, while two
// readers read it, each minor-file opening of theirs slowed as on a network disk. Every read holds
// the values of the one save its header is, under their own quantities, or none. The run starts
// once all four are ready and lasts until each desktop has saved and each reader has read, and at
// least REP_CACHE_STRESS_SECONDS (per delay); REP_CACHE_STRESS_SLOW_MS ("0,1,3,10") sets the delays.
TEST_F(SharedFolderTest, ReadersBesideTwoDesktopsSavingInALoopTakeOnlyTheirHeadersValues) {
  const double seconds = EnvNumber("REP_CACHE_STRESS_SECONDS", 0.3);
  const std::vector<int> delays = EnvDelays("REP_CACHE_STRESS_SLOW_MS", {0, 3});
  // Only a fault holds a run this long: a busy machine is slow, not stopped.
  const std::chrono::seconds cap(60);
  const std::vector<double> majors = {1, 2, 3, 4, 5, 6};
  rep::SimValueDataCache first(&m_host);
  StartOwnIDs(first, io::CBlock(), false);
  for (double l : majors) PushOwn(first, l, 10 * l);
  io::CBlock project;
  ASSERT_TRUE(first.WriteCacheFiles(project));
  const AString header = first.GetHeaderFileName();

  // What the four processes have done, seen by all of them.
  struct Progress {
    std::atomic<int> ready;
    std::atomic<long> done[4];  // saves made by desktops 1 and 2, then reads by the two readers
  };
  void* shared = ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(MAP_FAILED, shared);
  Progress& progress = *new (shared) Progress();
  const std::unique_ptr<void, std::function<void(void*)>> unmap(shared, [](void* p) { ::munmap(p, sizeof(Progress)); });

  for (int delay : delays) {
    SCOPED_TRACE(delay);
    progress.ready = 0;
    for (std::atomic<long>& d : progress.done) d = 0;
    using Clock = std::chrono::steady_clock;
    Clock::time_point start, end;
    // Once all four are ready: on until the run's length is past and each has done its part.
    auto begin = [&]() {
      ++progress.ready;
      const Clock::time_point giveUp = Clock::now() + cap;
      while (progress.ready < 4 && Clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      start = Clock::now();
      end = start + std::chrono::microseconds(static_cast<long>(seconds * 1e6));
    };
    auto goOn = [&]() {
      const Clock::time_point now = Clock::now();
      if (now >= start + cap) return false;
      if (now < end) return true;
      for (const std::atomic<long>& d : progress.done)
        if (d == 0) return true;
      return false;
    };
    auto save = [&](int desktopNo) {
      ReadCounts counts;
      rep::SimValueDataCache desktop(&m_host);
      StartOwnIDs(desktop, project, desktopNo == 2);
      begin();
      while (goOn()) {
        for (double l : majors) PushOwn(desktop, l, 1e8 * desktopNo + 1e3 * counts.saves + 10 * l);
        io::CBlock saved;
        if (desktop.WriteCacheFiles(saved))
          ++progress.done[desktopNo - 1];
        else
          ++counts.failedSaves;
        ++counts.saves;
      }
      return counts;
    };
    auto read = [&](int readerNo) {
      ReadCounts counts;
      ReaderFileService slow(*ManagedFileService::GetInstance(), header);
      slow.SlowMinorFiles(std::chrono::milliseconds(delay));
      m_host.SetManagedFileService(&slow);
      begin();
      while (goOn()) {
        rep::SimValueDataCache reader(&m_host);
        reader.ReadCacheFiles(project);
        ++counts.reads;
        ++progress.done[1 + readerNo];
        const long gain = IDIn(reader, L"Gain"), loss = IDIn(reader, L"Loss");
        double saveOfRead = -1;
        bool wrong = false;
        for (double l : majors) {
          const MinorSweepCache* c = FindIn(reader, l);
          if (!c) {
            ++counts.recomputed;
            continue;
          }
          const std::vector<double> g = Values(c, gain), m = Values(c, loss);
          bool right = g.size() == 3 && m.size() == 3 && g[0] > 0 && std::fmod(g[0], 1e3) == 10 * l + 1;
          for (size_t i = 0; right && i < 3; ++i) right = g[i] == g[0] + static_cast<double>(i) && m[i] == -g[i];
          const double saveOfFile = right ? std::floor(g[0] / 1e3) : -2;
          if (right && saveOfRead == -1) saveOfRead = saveOfFile;
          if (right && saveOfFile == saveOfRead) continue;
          ++counts.wrongFiles;
          wrong = true;
        }
        if (wrong) ++counts.wrongReads;
      }
      return counts;
    };

    std::vector<std::pair<pid_t, std::unique_ptr<ChildReport>>> children;
    for (int role = 0; role < 4; ++role) {
      auto report = std::make_unique<ChildReport>();
      ASSERT_TRUE(report->Ok());
      const pid_t child = ::fork();
      ASSERT_NE(-1, child);
      if (child == 0) {
        ::alarm(static_cast<unsigned>(seconds + 2 * cap.count() + 60));
        report->TellAndExit((role < 2 ? save(role + 1) : read(role - 1)).Text());
      }
      children.emplace_back(child, std::move(report));
    }
    ReadCounts total;
    for (auto& child : children) {
      int status = 0;
      total.Add(child.second->Read(child.first, status));
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    std::printf("[ figures  ] minor files opened %d ms slower: %ld reads, %ld wrong (%ld files of %ld variations "
                "read), %ld recomputed; %ld saves, %ld failed\n",
                delay, total.reads, total.wrongReads, total.wrongFiles,
                total.reads * static_cast<long>(majors.size()) - total.recomputed, total.recomputed, total.saves,
                total.failedSaves);
    const char* const roles[] = {"desktop 1 saved", "desktop 2 saved", "reader 1 read", "reader 2 read"};
    for (int role = 0; role < 4; ++role) EXPECT_GT(progress.done[role], 0) << roles[role];
    EXPECT_EQ(0, total.wrongReads);
  }
}
