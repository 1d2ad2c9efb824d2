// File names on the export, import and cache roads: whatever bytes name a file, the engine reads
// and writes that file and no other, and a refusal names it.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "CountedReportUpdate.h"
#include "EngineFixture.h"
#include "Gravik/ITraceDataInterfaces.h"
#include "orvex/core/MessageLog.h"
#include "orvex/io/Block.h"
#include "orvex/io/BlockFile.h"
#include "orvex/io/LongFileName.h"
#include "orvex/io/SavedFile.h"
#include "postorvex/columns/Column.h"
#include "postorvex/columns/DoubleColumn.h"
#include "postorvex/columns/ManagedFileService.h"
#include "postorvex/sweeps/SubsweepDefParamsContainer.h"
#include "postorvex/sweeps/SweepBase.h"
#include "quantities/OutputVariableMgr.h"
#include "reports/ImportedTraceDefinition.h"
#include "tracedata/ConcreteTraceData.h"
#include "quantities/SimValueDataCache.h"
#include "refhost/TempDirManagedFileService.h"

namespace {

namespace fs = std::filesystem;

// One name to try. bytes is the raw file name without its extension and need not be UTF-8; why is
// the label SCOPED_TRACE prints, so a failure says which name it was.
struct Name {
  std::string bytes;
  const char* why;
};

// Built once, on the first call, and shared by every test here. The run of 251 bytes plus a
// four-byte extension such as .txt or .csv makes 255 bytes. The last two entries, as their labels
// say, are not UTF-8.
const std::vector<Name>& Names() {
  static const std::vector<Name> names = {
      {"plain", "ASCII"},
      {"with spaces", "spaces"},
      {"\xC3\xA9 \xC3\xBC \xC3\x9F", "accents"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", "CJK"},
      {"\xF0\x9F\x98\x80", "emoji"},
      {"e\xCC\x81", "not NFC"},
      {"a\nb", "a newline"},
      {"a\"b'c", "quotes"},
      {std::string(251, 'n'), "255 bytes with the extension"},
      {"caf\xE9", "Latin-1, not UTF-8"},
      {"\xFF\xFE", "bytes that start no UTF-8"},
  };
  return names;
}

// Gives the name that a round trip through AString reaches when each wide code unit from 0xDC80 to
// 0xDCFF becomes U+FFFD. The import test compares the result with the input and writes a decoy
// file only where the two differ.
std::string Lossy(const std::string& bytes) {
  AString wide = AString::FromUtf8(bytes);
  for (wchar_t& c : wide)
    if (c >= 0xDC80 && c <= 0xDCFF) c = 0xFFFD;
  return wide.ToUtf8();
}

// The error_code overloads keep this from throwing: a folder that is missing or unreadable gives
// an empty set, and an error midway stops the walk with what was read so far. Names come back as
// the path's narrow string, so they compare with Name::bytes byte for byte.
std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    out.insert(it->path().filename().string());
  return out;
}

class FileNamesTest : public reptest::EngineFixture {
protected:
  // The owner gets this fixture's cache and output variable manager, so engine calls that go
  // through m_owner find them.
  FileNamesTest() {
    m_owner.SetSimValueCache(&m_cache);
    m_owner.SetOutputVariableMgr(&m_user);
  }

  // A report of the traces imported from a file of the given name in `folder`, or 0.
  long Import(const std::string& path) {
    // The report is added before the import, so a failed import still leaves an empty report
    // behind; only its ID is dropped.
    const long id = AddReport(L"Measured");
    return Mgr().ImportTracesFromFile(id, AString::FromUtf8(path), nullptr, 1) ? id : 0;
  }
  // Answers the values of column 1 of the first trace's data. Any missing link gives an empty
  // vector: no trace, another kind of trace or data, no column 1, or a column that is not double.
  // For the CSV these tests write, that is the Cold column, -0.5 and -0.9.
  std::vector<double> FirstTraceValues(long reportID) {
    if (Report(reportID).GetTraces().empty()) return {};
    auto* imported = dynamic_cast<rep::ImportedTraceDefinition*>(Report(reportID).GetTraces().front());
    auto* data = imported ? dynamic_cast<rep::ConcreteTraceData*>(imported->GetTraceData()) : nullptr;
    const Column* y = data ? data->GetDataColumn(1) : nullptr;
    return y && y->GetDoubleColumn() ? y->GetDoubleColumn()->GetValues() : std::vector<double>();
  }

  // m_cache and m_user are what the constructor hands to m_owner; m_dir is a scratch folder for
  // files that a test keeps across its steps.
  rep::SimValueDataCache m_cache{&m_solutions};
  rep::OutputVariableMgr m_user{&m_solutions};
  reptest::TempDir m_dir;
};

TEST_F(FileNamesTest, ExportWritesTheFileOfTheGivenName) {
  const std::string csv = m_dir.File("lab.csv");
  // Two columns, Freq in GHz and Cold, with two rows.
  reptest::WriteFileBytes(csv, "Freq [GHz],Cold\n1,-0.5\n2,-0.9\n");
  const long measured = Import(csv);
  ASSERT_NE(0, measured);
  // The report is exported once under a plain ASCII name; every export under another name must
  // match these bytes.
  const std::string reference = m_dir.File("reference.txt");
  ASSERT_TRUE(Mgr().ExportReport(measured, AString::FromUtf8(reference), {}, {}));
  for (const Name& n : Names()) {
    SCOPED_TRACE(n.why);
    // A fresh folder for each name, so Entries sees only this name's files.
    reptest::TempDir out;
    const std::string path = out.File(n.bytes + ".txt");
    EXPECT_TRUE(Mgr().ExportReport(measured, AString::FromUtf8(path), {}, {}));
    EXPECT_EQ(std::set<std::string>({n.bytes + ".txt"}), Entries(out.Path()));
    // The exported content does not depend on the file's name.
    EXPECT_EQ(reptest::ReadFileBytes(reference), reptest::ReadFileBytes(path));
    // A refusal names the user's file.
    const std::string nowhere = out.File("gone/" + n.bytes + ".txt");
    // The subfolder gone does not exist, so the save fails without creating it.
    EXPECT_FALSE(Mgr().ExportReport(measured, AString::FromUtf8(nowhere), {}, {}));
    // rfind with position 0 can only match at the start, so this checks that the failure text
    // begins with the full path followed by ": ".
    EXPECT_EQ(0u, io::LastSaveFailure().rfind(nowhere + ": ", 0)) << io::LastSaveFailure();
    // The failed save left nothing beside the one file already written.
    EXPECT_EQ(std::set<std::string>({n.bytes + ".txt"}), Entries(out.Path()));
  }
  // Names that differ only in case or in normalization are other files.
  reptest::TempDir out;
  for (const char* name : {"Name.txt", "name.txt", "\xC3\xA9.txt", "e\xCC\x81.txt"})
    EXPECT_TRUE(Mgr().ExportReport(measured, AString::FromUtf8(out.File(name)), {}, {}));
  // Four files: neither case nor normalization folds two of these names into one.
  EXPECT_EQ(4u, Entries(out.Path()).size());
  // A save through a folder that is a link writes into the folder it points to.
  reptest::TempDir target;
  // m_dir/link becomes a symbolic link to the target folder; symlink answers 0 on success.
  ASSERT_EQ(0, ::symlink(target.Path().c_str(), m_dir.File("link").c_str()));
  EXPECT_TRUE(Mgr().ExportReport(measured, AString::FromUtf8(m_dir.File("link/caf\xE9.txt")), {}, {}));
  // The file lands in the target folder, under its own bytes.
  EXPECT_EQ(std::set<std::string>({"caf\xE9.txt"}), Entries(target.Path()));
  EXPECT_NO_SOFT_ASSERT();
}

TEST_F(FileNamesTest, AProjectIsSavedAndReadUnderTheGivenName) {
  AddReport(L"R");
  io::CBlock project(L"Project");
  // false writes the manager into the block; the same block is then saved under each name.
  ASSERT_EQ(io::kNoError, Mgr().DoDataExchange(project, false));
  for (const Name& n : Names()) {
    SCOPED_TRACE(n.why);
    reptest::TempDir out;
    const LongFileName file(AString::FromUtf8(out.File(n.bytes + ".txt")));
    // The block goes to disk under the name held as a LongFileName, the form the block file
    // functions take.
    ASSERT_EQ(io::kNoError, io::WriteBlockFile(file, project));
    EXPECT_EQ(std::set<std::string>({n.bytes + ".txt"}), Entries(out.Path()));
    io::CBlock loaded;
    ASSERT_EQ(io::kNoError, io::ReadBlockFile(file, loaded));
    // The block read back equals the one written, so the name changed nothing in the content.
    EXPECT_TRUE(project == loaded);
  }
  EXPECT_NO_SOFT_ASSERT();
}

TEST_F(FileNamesTest, ImportReadsTheFileOfTheGivenNameAndARefusalNamesIt) {
  for (const Name& n : Names()) {
    SCOPED_TRACE(n.why);
    reptest::TempDir in;
    const std::string path = in.File(n.bytes + ".csv");
    // The real file, whose Cold values are -0.5 and -0.9.
    reptest::WriteFileBytes(path, "Freq [GHz],Cold\n1,-0.5\n2,-0.9\n");
    // The name that U+FFFD in place of each byte that is not UTF-8 would reach instead.
    if (Lossy(n.bytes) != n.bytes)
      reptest::WriteFileBytes(in.File(Lossy(n.bytes) + ".csv"), "Freq [GHz],Cold\n1,99\n2,99\n");
    // Reading the decoy instead would give 99 and 99 and fail the next check.
    const long report = Import(path);
    ASSERT_NE(0, report);
    EXPECT_EQ(std::vector<double>({-0.5, -0.9}), FirstTraceValues(report));

    // Cleared so that the count below holds only what the failed import posts.
    orvex::test::Messages().Clear();
    // The -gone suffix names a file that was never written.
    const std::string missing = in.File(n.bytes + "-gone.csv");
    EXPECT_EQ(0, Import(missing));
    const std::vector<orvex::test::PostedMessage>& posted = orvex::test::Messages().Posted();
    // Exactly one message, with ID 17006 and one argument.
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ(17006, posted[0].message.GetMessageID());
    ASSERT_EQ(1u, posted[0].message.GetArgs().size());
    EXPECT_EQ(missing, posted[0].message.GetArgs()[0].ToUtf8()) << "the refusal names the user's file";
    // Cleared again so the next name starts with no messages.
    orvex::test::Messages().Clear();
  }
  EXPECT_NO_SOFT_ASSERT();
}

// A Latin-1 name beside the file that U+FFFD in its place would name: the user's file is read,
// and with it gone the import is refused, never served by the other.
TEST_F(FileNamesTest, ALatinOneNameNeverReachesTheFileOfItsReplacement) {
  // The two files hold different values, so a read shows which one it came from.
  const std::string user = m_dir.File("caf\xE9.csv"), replaced = m_dir.File("caf\xEF\xBF\xBD.csv");
  reptest::WriteFileBytes(user, "Freq [GHz],Cold\n1,-0.5\n2,-0.9\n");
  reptest::WriteFileBytes(replaced, "Freq [GHz],Cold\n1,99\n2,99\n");
  long report = Import(user);
  ASSERT_NE(0, report);
  EXPECT_EQ(std::vector<double>({-0.5, -0.9}), FirstTraceValues(report));

  // With the user's file removed, only the file under the replacement name is left; the import
  // must fail rather than read it.
  fs::remove(user);
  orvex::test::Messages().Clear();
  EXPECT_EQ(0, Import(user));
  ASSERT_EQ(1u, orvex::test::Messages().Posted().size());
  const VelmorMessage& refusal = orvex::test::Messages().Posted()[0].message;
  EXPECT_EQ(17006, refusal.GetMessageID());
  ASSERT_EQ(1u, refusal.GetArgs().size());
  // The refusal carries the original bytes, not the replacement.
  EXPECT_EQ(user, refusal.GetArgs()[0].ToUtf8());
  orvex::test::Messages().Clear();

  // The export writes the user's name, and leaves the other file as it was.
  reptest::WriteFileBytes(user, "Freq [GHz],Cold\n1,-0.5\n2,-0.9\n");
  // The file is written again and imported, so the report has data to export.
  report = Import(user);
  ASSERT_NE(0, report);
  const std::string exported = m_dir.File("caf\xE9.txt");
  EXPECT_TRUE(Mgr().ExportReport(report, AString::FromUtf8(exported), {}, {}));
  EXPECT_FALSE(reptest::ReadFileBytes(exported).empty());
  // No export appeared under the replacement name.
  EXPECT_FALSE(fs::exists(m_dir.File("caf\xEF\xBF\xBD.txt")));
  EXPECT_NO_SOFT_ASSERT();
}

// The cache files of a project saved under a root of each name: in that folder, none beside it.
class CacheRootTest : public FileNamesTest {
protected:
  // Builds on solution 10 a quantity S whose value at each point is F + L as a real number, for
  // example 3 at F = 2 and L = 1. It sweeps F over 1, 2, 3 and L over 1, adds one instance at L =
  // 1, and makes report R with one trace of S against F.
  CacheRootTest() {
    refhost::ReferenceSolution& s = *m_solutions.FindSolution(10);
    s.AddSupportedReportType(1);
    Variable* f = s.AddVariable(L"F", Value(1.0, Units::kNoUnit), false);
    Variable* l = s.AddVariable(L"L", Value(1.0, Units::kNoUnit), true);
    s.AddQuantity(L"S", ValueState(1, 15, 1), [f, l](const VariableValues& at) {
      return AComplex<double>(at.GetVariableValue(f)->GetValue() + at.GetVariableValue(l)->GetValue(), 0);
    });
    s.AddSweep(f, {1, 2, 3});
    s.AddSweep(l, {1});
    VariableValues p;
    p.SetVariableValue(l, Value(1.0, Units::kNoUnit));
    s.AddInstance(p);
    SubsweepDefParamsContainer defs;
    // The pointset takes a default subsweep definition from the sweep of each variable, F then L.
    for (const wchar_t* name : {L"F", L"L"})
      defs.PushBackAndOwn(s.GetSweepOfVariable(name, SimValueContext(), 1)->CreateDefaultSubsweepDefParams());
    rep::PointsetDefinition pointset(defs, {});
    DesignSolutionDefinition dsd(100, 10, ReportTypeSolutionDefinition(1));
    rep::TraceDefinition trace(Mgr(), std::vector<AString>{L"F", L"S"}, dsd, pointset, ExtTraceInfo(), 1, nullptr);
    m_reportID = AddReport(L"R", {&trace});
  }
  // Updates the report and saves the cache: whether the save answered true.
  bool UpdateAndSave() {
    // The update uses design 100 and solution 10, the definition the trace was made with. The
    // block handed to WriteCacheFiles is local, so only the files the save leaves on disk matter
    // to the callers.
    reptest::UpdateReportCountingLoads(Mgr(), m_reportID, 100, 10);
    io::CBlock project(L"Project");
    return m_cache.WriteCacheFiles(project);
  }
  long m_reportID = 0;
};

TEST_F(CacheRootTest, TheEnginesFileServiceWritesUnderARootOfAnyName) {
  for (const Name& n : Names()) {
    SCOPED_TRACE(n.why);
    reptest::TempDir top;
    // The root has no extension, so the 251-byte entry is lengthened to 255 bytes to try the
    // longest single name; every other entry is used as it is.
    const std::string root = top.File(n.bytes == std::string(251, 'n') ? std::string(255, 'n') : n.bytes);
    // The scope holds the root for this iteration and ends with it.
    ManagedFileService::RootScope files(AString::FromUtf8(root));
    m_solutions.SetManagedFileService(ManagedFileService::GetInstance());
    ASSERT_TRUE(UpdateAndSave());
    // The saved cache stays inside the root: nothing else appears beside it in top, and inside it
    // there is only svcache, which is not empty.
    EXPECT_EQ(std::set<std::string>({fs::path(root).filename().string()}), Entries(top.Path()));
    EXPECT_EQ(std::set<std::string>({"svcache"}), Entries(root));
    EXPECT_FALSE(Entries(root + "/svcache").empty());
  }
  // The solutions stop pointing at the service once the last root's scope has ended.
  m_solutions.SetManagedFileService(nullptr);
  EXPECT_NO_SOFT_ASSERT();
}

TEST_F(CacheRootTest, TheHostsTemporaryFolderServiceWritesUnderARootOfAnyName) {
  // The value is copied into kept before any setenv, since a later setenv may invalidate the
  // pointer getenv returned; before still tells whether the variable was set at all.
  const char* before = std::getenv("TMPDIR");
  const std::string kept = before ? before : "";
  for (const Name& n : Names()) {
    SCOPED_TRACE(n.why);
    reptest::TempDir top;
    const std::string root = top.File(n.bytes);
    // The root must exist before the service is built to use it.
    ASSERT_TRUE(fs::create_directory(root));
    ::setenv("TMPDIR", root.c_str(), 1);
    {
      // Built after TMPDIR names the root; the checks below expect the service's folder inside
      // that root.
      refhost::TempDirManagedFileService service;
      m_solutions.SetManagedFileService(&service);
      ASSERT_TRUE(UpdateAndSave());
      EXPECT_EQ(std::set<std::string>({n.bytes}), Entries(top.Path()));
      const std::set<std::string> made = Entries(root);
      ASSERT_EQ(1u, made.size()) << "the service's own folder in the root";
      EXPECT_FALSE(Entries(root + "/" + *made.begin() + "/svcache").empty());
      // Detached before the service goes out of scope at the closing brace.
      m_solutions.SetManagedFileService(nullptr);
    }
    // TMPDIR is restored to its old value, or removed if it was unset, before the next name.
    if (before)
      ::setenv("TMPDIR", kept.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  EXPECT_NO_SOFT_ASSERT();
}

}  // namespace
