/*
 * Tests ImportedTraceDefinition, a trace whose values come from stored data instead of a solution;
 * the data is either ConcreteTraceData or a composite ConcreteCompositeTraceData. The fixture
 * makes these traces with fresh IDs. The tests follow the data as the trace's ID changes, as the
 * trace is cloned, copied or copied from another manager, and as the report data manager is asked
 * about it. Block and project round trips check that the stored data is written and read back, and
 * damaged project text checks what a read keeps, what it posts and how it reports an incomplete
 * read. A last test covers when digital columns are converted for newly added traces.
 */
#include "reports/ImportedTraceDefinition.h"

#include <functional>

#include "tracedata/ConcreteCompositeTraceData.h"
#include "tracedata/ConcreteTraceData.h"
#include "reports/GravikUtils.h"
#include "tracedata/ReportDataManager.h"
#include "reports/ReportDefinitionCmdInfo.h"
#include "PasteFixture.h"
#include "RepTest.h"
#include "StoredTraceFixture.h"
#include "orvex/core/VelmorCommand.h"
#include "orvex/io/BlockFile.h"
#include "postorvex/columns/IntColumn.h"

namespace {

using rep::ConcreteCompositeTraceData;
using rep::ConcreteTraceData;
using rep::ImportedTraceDefinition;
using reptest::DoubleColumnOf;

class ImportedTraceDefinitionTest : public reptest::StoredTraceFixture {
protected:
  // Two curves over x and y.
  ConcreteTraceData* PlainData(long id) { return reptest::TwoCurvesOverFreq(Mgr(), id); }

  // Composite data with one leaf; its single component sits at index 0, so a component added later
  // lands at index 1.
  ConcreteCompositeTraceData* CompositeData(long id) { return reptest::OneLeafOverTime(Mgr(), id); }

  // The trace takes Freq and Y as its expressions, so Freq is its primary sweep and Y its name.
  // The data is set before the ID, so setting the ID passes it on to the data; the version ID
  // starts at 0.
  std::unique_ptr<ImportedTraceDefinition> MakeImported(IAbstractTraceData* data) {
    auto trace = std::make_unique<ImportedTraceDefinition>(Mgr(), L"file.csv", std::vector<AString>{L"Freq", L"Y"},
                                                           ExtTraceInfo());
    trace->SetTraceData(data);
    trace->SetIDAndVersionID(Mgr().GetNewUniqueID(), 0);
    return trace;
  }

  // Adds the trace to a new report without undo; answers the trace as the report holds it.
  ImportedTraceDefinition& AddToReport(ImportedTraceDefinition& trace) {
    const long reportID = AddReport(L"Imported", {&trace});
    // The tests go on with the trace the report answers, not with the argument.
    return *dynamic_cast<ImportedTraceDefinition*>(Report(reportID).GetTraces().front());
  }

  // Reads the project text into `fresh`, which must say that it was not read whole and tell that
  // the trace `trace` of the report `report` was read only in part, and nothing else.
  static void ReadToldInPart(rep::ReportManager& fresh, const std::wstring& text, const AString& trace,
                             const AString& report) {
    io::CBlock block;
    ASSERT_TRUE(io::BlockFromText(text, block));
    // Cleared so that only the messages of this read are compared.
    orvex::test::Messages().Clear();
    // kConversionFailed is how the read says it was not read whole.
    EXPECT_EQ(io::kConversionFailed, fresh.DoDataExchange(block, true));
    const AString told = L"The trace \"" + trace + L"\" of the report \"" + report + L"\" was read only in part.";
    // Exactly one message: ID 24464, level warning, and the sentence that names the trace and its
    // report.
    EXPECT_EQ(std::vector<std::vector<AString>>({{L"24464", L"warning", told}}), reptest::PostedWithArgs());
    // Cleared afterwards, so later checks in the caller start with no messages.
    orvex::test::Messages().Clear();
  }

  // Answers a text of the data's content, so tests compare data by value rather than by pointer.
  // Null gives "none", plain data gives Describe, and any other data is taken as composite and
  // gives the text of a block it writes itself into.
  static std::string Text(IAbstractTraceData* data) {
    if (!data) return "none";
    if (auto* plain = dynamic_cast<rep::ITraceData*>(data)) return reptest::Describe(*plain);
    io::CBlock block(L"c");
    dynamic_cast<ConcreteCompositeTraceData*>(data)->DoDataExchange(block, false);
    return io::BlockToText(block).ToUtf8();
  }
};

TEST_F(ImportedTraceDefinitionTest, AnswersAsATraceWithoutSolution) {
  std::unique_ptr<ImportedTraceDefinition> trace = MakeImported(PlainData(0));
  // The trace answers as imported: the fixed solution name Imported, the file name as its source,
  // and the last expression, Y, as its name.
  EXPECT_EQ(2, trace->GetTraceDefinitionType());
  EXPECT_EQ(AString(L"Imported"), trace->GetSolutionName());
  EXPECT_EQ(AString(L"file.csv"), trace->GetSourceDescription());
  EXPECT_EQ(AString(L"Y"), trace->GetName());
  EXPECT_TRUE(trace->GetIsNameTiedToExpressionFlag());
  EXPECT_TRUE(trace->ValidateDefinition(true));
  VelmorCommand cmd;
  // No command updates this trace, so the answer is false.
  EXPECT_FALSE(trace->UpdateOnCommand(&cmd));
  // The primary sweep is the first expression.
  EXPECT_EQ(AString(L"Freq"), trace->GetPrimarySweepName());

  // A trace made from the manager alone has no expressions, so its primary sweep name is empty;
  // this raises the soft assertion checked next.
  ImportedTraceDefinition empty(Mgr());
  EXPECT_EQ(AString(), empty.GetPrimarySweepName());
  EXPECT_SOFT_ASSERT("0");
}

TEST_F(ImportedTraceDefinitionTest, DataFollowsEveryIDChange) {
  std::unique_ptr<ImportedTraceDefinition> trace = MakeImported(PlainData(0));
  auto* data = dynamic_cast<ConcreteTraceData*>(trace->GetTraceData());
  // The data carries its trace's ID from the start, because MakeImported sets the ID after the
  // data.
  EXPECT_EQ(trace->GetID(), data->GetTraceDefID());
  // Each ID setter passes the new ID on: SetID, SetIDAndVersionID, and AssignNewID, which picks a
  // fresh one.
  trace->SetID(4711);
  EXPECT_EQ(4711, data->GetTraceDefID());
  trace->SetIDAndVersionID(4712, 3);
  EXPECT_EQ(4712, data->GetTraceDefID());
  trace->AssignNewID(Mgr(), nullptr);
  EXPECT_NE(4712, trace->GetID());
  EXPECT_EQ(trace->GetID(), data->GetTraceDefID());

  // The same holds after the data is swapped for composite data.
  trace->SetTraceData(CompositeData(1));
  trace->SetID(99);
  EXPECT_EQ(99, dynamic_cast<ConcreteCompositeTraceData*>(trace->GetTraceData())->GetTraceDefID());
}

TEST_F(ImportedTraceDefinitionTest, SetTraceDataKeepsWhatItHoldsAndRefusesOtherKinds) {
  std::unique_ptr<ImportedTraceDefinition> trace = MakeImported(PlainData(0));
  IAbstractTraceData* held = trace->GetTraceData();
  // Handing back the data the trace already holds keeps it, with both curves still there.
  trace->SetTraceData(held);
  EXPECT_EQ(held, trace->GetTraceData());
  EXPECT_EQ(2u, held->GetNumCurves());
  // Null is neither kind of data the trace accepts. The soft assertion's text is that condition,
  // and the trace is left with no data.
  trace->SetTraceData(nullptr);
  EXPECT_SOFT_ASSERT("dynamic_cast<ConcreteTraceData*>(data)||dynamic_cast<ConcreteCompositeTraceData*>(data)");
  EXPECT_EQ(nullptr, trace->GetTraceData());
}

TEST_F(ImportedTraceDefinitionTest, DataManagerAnswersWhetherTheDefinitionHoldsData) {
  rep::ReportDataManager& dm = *Mgr().GetDataManager();
  std::unique_ptr<ImportedTraceDefinition> plain = MakeImported(PlainData(0));
  std::unique_ptr<ImportedTraceDefinition> composite = MakeImported(CompositeData(0));
  // Made with null data, this trace raises the soft assertion checked next.
  std::unique_ptr<ImportedTraceDefinition> empty = MakeImported(nullptr);
  EXPECT_SOFT_ASSERT("dynamic_cast<ConcreteTraceData*>(data)||dynamic_cast<ConcreteCompositeTraceData*>(data)");
  struct Case {
    const char* what;
    ImportedTraceDefinition* trace;
    bool holds;
  };
  // Each trace goes into a report of its own, so the data manager knows it by ID.
  const Case cases[] = {
      {"plain stored data", &AddToReport(*plain), true},
      {"composite stored data", &AddToReport(*composite), true},
      {"no data", &AddToReport(*empty), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.holds, dm.HasTraceData(c.trace->GetID()));
    // The manager hands out the trace's own data pointer, or null when the trace has none.
    EXPECT_EQ(c.trace->GetTraceData(), dm.GetIAbstractTraceData(c.trace->GetID()));
    // The data lives in the trace, not among the manager's own data, so nothing is deleted, and
    // whether the trace holds data stays as it was.
    EXPECT_FALSE(dm.DeleteTraceData(c.trace->GetID())) << "nothing of it in the manager's own data";
    EXPECT_EQ(c.holds, dm.HasTraceData(c.trace->GetID()));
  }
}

TEST_F(ImportedTraceDefinitionTest, ClonesAndCopiesAreIndependent) {
  std::unique_ptr<ImportedTraceDefinition> source = MakeImported(PlainData(0));
  const std::string sourceText = Text(source->GetTraceData());
  // CloneDefinition returns an owning pointer to the base type, which is cast back to check the
  // imported parts.
  std::unique_ptr<rep::IBaseTraceDefinition> cloneBase(source->CloneDefinition());
  auto* clone = dynamic_cast<ImportedTraceDefinition*>(cloneBase.get());
  ASSERT_NE(nullptr, clone);
  // A clone keeps the ID but gets a new version ID, drops the tie between name and expression, and
  // holds a separate data object with the same content.
  EXPECT_EQ(source->GetID(), clone->GetID());
  EXPECT_FALSE(clone->GetIsNameTiedToExpressionFlag());
  EXPECT_NE(source->GetVersionID(), clone->GetVersionID());
  EXPECT_EQ(sourceText, Text(clone->GetTraceData()));
  EXPECT_NE(source->GetTraceData(), clone->GetTraceData());

  ImportedTraceDefinition copy(Mgr());
  // CopyFrom takes the ID and the source, and the copied data's trace ID is the source's ID.
  copy.CopyFrom(*source);
  EXPECT_EQ(source->GetID(), copy.GetID());
  EXPECT_EQ(AString(L"file.csv"), copy.GetSourceDescription());
  EXPECT_EQ(source->GetID(), dynamic_cast<ConcreteTraceData*>(copy.GetTraceData())->GetTraceDefID());
  // With the source gone, clone and copy still show the same content, so neither one shared the
  // source's data.
  source.reset();
  EXPECT_EQ(sourceText, Text(clone->GetTraceData()));
  EXPECT_EQ(sourceText, Text(copy.GetTraceData()));

  // A computed trace is no source: nothing is copied.
  copy.CopyFrom(Trace());
  // Copying from the computed trace raises a soft assertion, and the copy keeps its source and its
  // name.
  EXPECT_SOFT_ASSERT("source");
  EXPECT_EQ(AString(L"file.csv"), copy.GetSourceDescription());
  EXPECT_EQ(AString(L"Y"), copy.GetName());
}

// A copy of another manager's imported trace keeps data of this manager: the other one may go
// first.
TEST_F(ImportedTraceDefinitionTest, CopyFromAnotherManagerKeepsDataOfItsOwn) {
  for (bool composite : {false, true}) {
    SCOPED_TRACE(composite ? "composite" : "plain");
    // A second manager over the same owner, which holds the source trace and its data.
    auto other = std::make_unique<rep::ReportManager>(&m_owner, true);
    auto source = std::make_unique<ImportedTraceDefinition>(*other, L"file.csv", std::vector<AString>{L"Freq", L"Y"},
                                                            ExtTraceInfo());
    if (composite) {
      // The composite source is built by hand, with one component holding the values 7 and 8.
      auto* data = new ConcreteCompositeTraceData(*other, 0);
      data->AddComponent(new rep::TraceComponentData(DoubleColumnOf({7, 8}).release(), nullptr, nullptr));
      data->SetCurveInfo(0, 2, L"");
      source->SetTraceData(data);
    } else {
      source->SetTraceData(reptest::TwoCurvesOverFreq(*other, 0));
    }
    source->SetIDAndVersionID(other->GetNewUniqueID(), 0);

    // The copy lives in a report of this manager, so it is one of this manager's traces.
    ImportedTraceDefinition& copy = AddToReport(*MakeImported(PlainData(0)));
    const long id = copy.GetID();
    // The managers differ, which raises the soft assertion checked next, but the copy is still
    // made.
    copy.CopyFrom(*source);
    EXPECT_SOFT_ASSERT("&mMgr == &(btrFrom.mMgr)");
    // CopyFrom took the source's ID, which belongs to the other manager, so the copy's own ID is
    // put back.
    copy.SetID(id);
    // The text is taken while source and other still exist, to compare after both are gone.
    const std::string copied = Text(copy.GetTraceData());
    // The source is destroyed before its manager.
    source.reset();
    other.reset();

    IAbstractTraceData* data = copy.GetTraceData();
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(copied, Text(data));
    if (auto* plain = dynamic_cast<ConcreteTraceData*>(data)) {
      // The plain data belongs to this manager and points back at the copy.
      EXPECT_EQ(&Mgr(), &plain->GetManager());
      EXPECT_EQ(&copy, plain->GetTraceDefinition());
    } else {
      EXPECT_EQ(&Mgr(), &dynamic_cast<ConcreteCompositeTraceData*>(data)->GetManager());
      // The composite data answers with the copy's name.
      EXPECT_EQ(copy.GetName(), data->GetTraceName());
    }
  }
}

TEST_F(ImportedTraceDefinitionTest, BlockRoundTripsPlainAndCompositeData) {
  for (bool composite : {false, true}) {
    SCOPED_TRACE(composite);
    std::unique_ptr<ImportedTraceDefinition> trace =
        MakeImported(composite ? static_cast<IAbstractTraceData*>(CompositeData(0)) : PlainData(0));
    // The block takes the trace's block name, and the data goes into a sub-block named for its
    // kind.
    io::CBlock block(trace->GetBlockName());
    ASSERT_EQ(io::kNoError, trace->DoDataExchange(block, false));
    EXPECT_NE(nullptr, block.FindBlock(composite ? L"CompositeTraceData" : L"TraceData"));
    ImportedTraceDefinition back(Mgr());
    // Reading into a trace made from the manager alone restores the ID, the source and the data
    // content.
    EXPECT_EQ(io::kNoError, back.DoDataExchange(block, true));
    EXPECT_EQ(trace->GetID(), back.GetID());
    EXPECT_EQ(AString(L"file.csv"), back.GetSourceDescription());
    EXPECT_EQ(Text(trace->GetTraceData()), Text(back.GetTraceData()));
  }
  // Without data: no sub-block, and reading it back records -1 and keeps no data.
  ImportedTraceDefinition bare(Mgr(), L"src", std::vector<AString>{L"x", L"y"}, ExtTraceInfo());
  io::CBlock block(bare.GetBlockName());
  EXPECT_EQ(io::kNoError, bare.DoDataExchange(block, false));
  ImportedTraceDefinition back(Mgr());
  // The missing data sub-block makes the read answer kMissingBlock, while the source is still
  // read.
  EXPECT_EQ(io::kMissingBlock, back.DoDataExchange(block, true));
  EXPECT_EQ(nullptr, back.GetTraceData());
  EXPECT_EQ(AString(L"src"), back.GetSourceDescription());
}

TEST_F(ImportedTraceDefinitionTest, ProjectHoldingImportedTracesRoundTrips) {
  std::unique_ptr<ImportedTraceDefinition> plain = MakeImported(PlainData(0));
  std::unique_ptr<ImportedTraceDefinition> composite = MakeImported(CompositeData(0));
  // Two imported traces and the fixture's computed trace in one report.
  const long reportID = AddReport(L"Imported", {plain.get(), composite.get(), &Trace()});
  io::CBlock project(L"Project");
  ASSERT_EQ(io::kNoError, Mgr().DoDataExchange(project, false));
  io::CBlock reread;
  // The project goes to text and back, so the text form is exercised as well.
  ASSERT_TRUE(io::BlockFromText(io::BlockToText(project), reread));
  // A fresh manager over the same owner reads it; DoDataExchange with true reads.
  rep::ReportManager fresh(&m_owner, true);
  ASSERT_EQ(io::kNoError, fresh.DoDataExchange(reread, true));
  auto* report = dynamic_cast<rep::ReportDefinition*>(fresh.GetReportDefinition(reportID));
  ASSERT_NE(nullptr, report);
  ASSERT_EQ(3u, report->GetTraces().size());
  // The fresh report's traces are walked alongside the originals, so their order must be kept.
  const auto& before = Report(reportID).GetTraces();
  auto b = before.begin();
  for (rep::BaseTraceDefinition* t : report->GetTraces()) {
    EXPECT_EQ((*b)->GetID(), t->GetID());
    EXPECT_EQ((*b)->GetName(), t->GetName());
    EXPECT_EQ((*b)->GetTraceDefinitionType(), t->GetTraceDefinitionType());
    if (auto* imported = dynamic_cast<ImportedTraceDefinition*>(t)) {
      EXPECT_EQ(Text(dynamic_cast<ImportedTraceDefinition*>(*b)->GetTraceData()), Text(imported->GetTraceData()));
      // The data manager hands out the stored data.
      EXPECT_EQ(imported->GetTraceData(), fresh.GetReportDataManagerForEdit()->GetIAbstractTraceData(t->GetID()));
    }
    ++b;
  }
}

// A damaged column of an imported trace's data in a project: a unit no table knows is reported and
// read as no unit, and every value stays; a column that does not read costs its component and the
// ones after it, and the project says it was not read whole. The trace stays with what did read.
TEST_F(ImportedTraceDefinitionTest, ADamagedDataColumnInAProjectKeepsTheTrace) {
  // Each case damages the project text in one way, says whether the read should still be whole,
  // and says how many components the plain data should keep.
  struct Case {
    const char* why;
    std::function<AString(const AString&)> damage;
    bool readWhole;
    unsigned components;
  };
  // The unit case reads whole and keeps both components. A bad value keeps the first column and
  // loses the damaged one. A first column of unknown kind keeps nothing.
  const Case cases[] = {
      {"a unit no table knows", [](const AString& t) { return reptest::WithColumnUnit(t, L"4 5 6", 99); }, true, 2},
      {"a value that does not read",
       [](const AString& t) {
         std::wstring out = t;
         // The quoted values are seven characters, quotes included, so replace(at, 7, ...) swaps
         // exactly them. If the text is not found, nothing changes, and the ASSERT_NE below stops
         // the case.
         const size_t at = out.find(L"\"4 5 6\"");
         if (at != std::wstring::npos) out.replace(at, 7, L"\"4 5 x\"");
         return AString(out);
       },
       false, 1},
      // The second column must not take the first one's place.
      {"a first column of a kind no build knows",
       [](const AString& t) { return reptest::WithColumnValue(t, L"1 2 3", L"ColumnType", L"9999"); }, false, 0},
  };
  std::unique_ptr<ImportedTraceDefinition> plain = MakeImported(PlainData(0));
  const long reportID = AddReport(L"Imported", {plain.get()});
  auto* written = dynamic_cast<ImportedTraceDefinition*>(Report(reportID).GetTraces().front());
  ASSERT_NE(nullptr, written);
  io::CBlock project(L"Project");
  ASSERT_EQ(io::kNoError, Mgr().DoDataExchange(project, false));
  // The project is written once, and each case damages its own copy of the text.
  const AString text = io::BlockToText(project);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const AString damaged = c.damage(text);
    ASSERT_NE(text, damaged);
    io::CBlock reread;
    ASSERT_TRUE(io::BlockFromText(damaged, reread));
    // A fresh manager for each case, so no case sees another case's traces.
    rep::ReportManager fresh(&m_owner, true);
    EXPECT_EQ(c.readWhole, fresh.DoDataExchange(reread, true) == io::kNoError);
    if (c.readWhole) {
      // Only the unit case raises a soft assertion, for the unit that no table knows.
      EXPECT_SOFT_ASSERT("!\"unknown full unit type\"");
    }
    auto* report = dynamic_cast<rep::ReportDefinition*>(fresh.GetReportDefinition(reportID));
    ASSERT_NE(nullptr, report);
    ASSERT_EQ(1u, report->GetTraces().size());
    auto* imported = dynamic_cast<ImportedTraceDefinition*>(report->GetTraces().front());
    ASSERT_NE(nullptr, imported);
    auto* data = dynamic_cast<rep::ITraceData*>(imported->GetTraceData());
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(c.components, data->GetNumComponents());
    // The curve bookkeeping survives in every case: two curves.
    EXPECT_EQ(2u, data->GetNumCurves());
    if (c.readWhole) {
      // Only a whole read is compared with the written data.
      EXPECT_EQ(Text(written->GetTraceData()), Text(data));
    }
  }
}

// Curve bookkeeping of stored data that lies about its rows, in a project: the curves are cut to
// the rows the columns hold, the read says so and names the trace, and the next save is clean.
TEST_F(ImportedTraceDefinitionTest, CurvesThatLieAreCutToldAndSavedClean) {
  // This constructor takes the trace's name, T, separately from its expressions.
  ImportedTraceDefinition trace(Mgr(), L"file.csv", L"T", {L"Freq", L"Y"}, ExtTraceInfo(), false);
  trace.SetTraceData(PlainData(0));
  const long reportID = AddReport(L"Imported", {&trace});
  io::CBlock project(L"Project");
  ASSERT_EQ(io::kNoError, Mgr().DoDataExchange(project, false));
  const std::wstring text = io::BlockToText(project);
  // The text of the second curve's entry as written; each variant below replaces it in a copy of
  // the project.
  const std::wstring second = L"\"1\"(\"a=2\", 1, 2)";
  const size_t at = text.find(second);
  ASSERT_NE(std::wstring::npos, at);
  // Each variant puts a different value into one of the two numbers: very large, negative, nan, or
  // 1 in place of the last 2.
  for (const wchar_t* lie : {L"\"1\"(\"a=2\", 1000000000, 2)", L"\"1\"(\"a=2\", 4294967295, 2)",
                             L"\"1\"(\"a=2\", 1, 4294967295)", L"\"1\"(\"a=2\", -1, 2)", L"\"1\"(\"a=2\", nan, 2)",
                             L"\"1\"(\"a=2\", 1, 1)"}) {
    SCOPED_TRACE(AString(lie).ToUtf8());
    std::wstring damaged = text;
    damaged.replace(at, second.size(), lie);
    rep::ReportManager fresh(&m_owner, true);
    ReadToldInPart(fresh, damaged, L"T", L"Imported");
    auto* report = dynamic_cast<rep::ReportDefinition*>(fresh.GetReportDefinition(reportID));
    ASSERT_NE(nullptr, report);
    auto* data = dynamic_cast<ConcreteTraceData*>(
        dynamic_cast<ImportedTraceDefinition*>(report->GetTraces().front())->GetTraceData());
    ASSERT_NE(nullptr, data);
    // In every case the read keeps one curve, with the two rows the columns hold.
    ASSERT_EQ(1u, data->GetNumCurves());
    EXPECT_EQ(2u, data->GetNumPointsInCurve(0));
    reptest::ExpectCurvesWithinColumns(*data);

    io::CBlock saved(L"Project");
    // Saved again from what was read; read back, this save gives no error and posts nothing.
    fresh.DoDataExchange(saved, false);
    rep::ReportManager again(&m_owner, true);
    EXPECT_EQ(io::kNoError, again.DoDataExchange(saved, true));
    // ReadToldInPart cleared its own message, so any message here would come from the save or the
    // second read.
    EXPECT_TRUE(orvex::test::Messages().Posted().empty());
    auto* readAgain = dynamic_cast<ImportedTraceDefinition*>(again.FindTrace(data->GetTraceDefID()));
    ASSERT_NE(nullptr, readAgain);
    // The data from the second read matches what the first read kept.
    EXPECT_EQ(Text(data), Text(readAgain->GetTraceData()));
  }
}

// A composite tree that does not read, in a project: the tree is refused, the read says so and
// names the trace, and the trace beside keeps its data.
TEST_F(ImportedTraceDefinitionTest, ADamagedTreeIsToldAndTheTraceBesideKept) {
  ImportedTraceDefinition tree(Mgr(), L"file.csv", L"C", {L"Time", L"E"}, ExtTraceInfo(), false);
  tree.SetTraceData(CompositeData(0));
  ImportedTraceDefinition plain(Mgr(), L"file.csv", L"P", {L"Freq", L"Y"}, ExtTraceInfo(), false);
  plain.SetTraceData(PlainData(0));
  const long reportID = AddReport(L"Imported", {&tree, &plain});
  io::CBlock project(L"Project");
  ASSERT_EQ(io::kNoError, Mgr().DoDataExchange(project, false));
  std::wstring text = io::BlockToText(project);
  // The first CompositeType key in the text; only the key is renamed.
  const size_t at = text.find(L"CompositeType = ");
  ASSERT_NE(std::wstring::npos, at);
  // wcslen gives the key's length, so the " = " and the value after it stay.
  text.replace(at, wcslen(L"CompositeType"), L"Kind");
  rep::ReportManager fresh(&m_owner, true);
  // The read is told once, for trace C of report Imported.
  ReadToldInPart(fresh, text, L"C", L"Imported");
  auto* report = dynamic_cast<rep::ReportDefinition*>(fresh.GetReportDefinition(reportID));
  ASSERT_NE(nullptr, report);
  ASSERT_EQ(2u, report->GetTraces().size());
  auto dataOf = [](rep::BaseTraceDefinition* t) { return dynamic_cast<ImportedTraceDefinition&>(*t).GetTraceData(); };
  auto* readTree = dynamic_cast<ConcreteCompositeTraceData*>(dataOf(report->GetTraces().front()));
  ASSERT_NE(nullptr, readTree);
  // The tree trace stays, with composite data but no components.
  EXPECT_EQ(0u, readTree->GetNumComponents());
  // The plain trace P beside it reads back with its data intact.
  EXPECT_EQ(Text(dataOf(Report(reportID).GetTraces().back())), Text(dataOf(report->GetTraces().back())));
}

// A trace without data writes a block without data, which its own read calls incomplete: in a
// project it reads back as it was written, and nothing is told.
TEST_F(ImportedTraceDefinitionTest, ATraceWithoutDataReadsBackWholeInAProject) {
  ImportedTraceDefinition bare(Mgr(), L"src", L"Bare", {L"x", L"y"}, ExtTraceInfo(), false);
  const long reportID = AddReport(L"Imported", {&bare});
  io::CBlock project(L"Project");
  ASSERT_EQ(io::kNoError, Mgr().DoDataExchange(project, false));
  orvex::test::Messages().Clear();
  rep::ReportManager fresh(&m_owner, true);
  // The project is read straight from the block written above, with no text step.
  EXPECT_EQ(io::kNoError, fresh.DoDataExchange(project, true));
  EXPECT_TRUE(orvex::test::Messages().Posted().empty());
  auto* report = dynamic_cast<rep::ReportDefinition*>(fresh.GetReportDefinition(reportID));
  ASSERT_NE(nullptr, report);
  ASSERT_EQ(1u, report->GetTraces().size());
  auto* read = dynamic_cast<ImportedTraceDefinition*>(report->GetTraces().front());
  ASSERT_NE(nullptr, read);
  // The trace comes back without data, under its name.
  EXPECT_EQ(nullptr, read->GetTraceData());
  EXPECT_EQ(AString(L"Bare"), read->GetName());
}

// Stored data in a project that names another trace, the report or no trace at all: the data is
// its owner's, answers the owner's name and expressions, and is saved under the owner's ID; the
// read says the trace was not read whole.
TEST_F(ImportedTraceDefinitionTest, StoredDataTakesItsOwnersID) {
  ImportedTraceDefinition a(Mgr(), L"a.csv", L"A", {L"Time", L"Z"}, ExtTraceInfo(), false);
  a.SetTraceData(PlainData(0));
  ImportedTraceDefinition b(Mgr(), L"b.csv", L"B", {L"Freq", L"Y"}, ExtTraceInfo(), false);
  b.SetTraceData(PlainData(0));
  const long reportID = AddReport(L"R", {&a, &b});
  std::vector<long> ids;
  Report(reportID).GetTraceIDs(ids);
  ASSERT_EQ(2u, ids.size());
  // The IDs come back in the order the traces were added.
  const long idA = ids[0], idB = ids[1];
  io::CBlock project(L"Project");
  ASSERT_EQ(io::kNoError, Mgr().DoDataExchange(project, false));
  const std::wstring text = io::BlockToText(project);
  // The key as written for B's data; the search finds its first occurrence, which the test takes
  // to be B's.
  const std::wstring ownKey = L"TraceDefID = " + std::to_wstring(idB) + L"\n";
  const size_t at = text.find(ownKey);
  ASSERT_NE(std::wstring::npos, at);

  // The wrong owners tried are trace A, the report itself, an ID no trace has, a negative ID and a
  // large one.
  for (long named : {idA, reportID, 999999L, -5L, 2147483647L}) {
    SCOPED_TRACE(named);
    std::wstring damaged = text;
    // Each case damages a fresh copy of the text.
    damaged.replace(at, ownKey.size(), L"TraceDefID = " + std::to_wstring(named) + L"\n");
    rep::ReportManager fresh(&m_owner, true);
    ReadToldInPart(fresh, damaged, L"B", L"R");

    // The trace is found under B's real ID.
    auto* held = dynamic_cast<ImportedTraceDefinition*>(fresh.FindTrace(idB));
    ASSERT_NE(nullptr, held);
    auto* data = dynamic_cast<ConcreteTraceData*>(held->GetTraceData());
    ASSERT_NE(nullptr, data);
    // The data answers with B's ID, not the one written in the text.
    EXPECT_EQ(idB, data->GetTraceDefID());
    rep::ITraceData* answered = fresh.GetReportDataManagerForEdit()->GetITraceData(idB);
    EXPECT_EQ(data, answered);
    for (rep::ITraceData* d : {static_cast<rep::ITraceData*>(data), answered}) {
      ASSERT_NE(nullptr, d);
      EXPECT_EQ(L"B", d->GetTraceName());
      // Component 1 gives B's second expression, Y; A's would be Z.
      EXPECT_EQ(L"Y", d->GetComponentExpression(1));
    }

    io::CBlock saved(L"Project");
    fresh.DoDataExchange(saved, false);
    // Saved again, the project text is exactly the original: the wrong ID is not written back.
    EXPECT_EQ(text, std::wstring(io::BlockToText(saved)));
    rep::ReportManager again(&m_owner, true);
    // That saved project reads whole.
    EXPECT_EQ(io::kNoError, again.DoDataExchange(saved, true));
  }
}

// Digital columns convert only for a trace that the command has just added, and only when the
// report does not keep them.
TEST_F(ImportedTraceDefinitionTest, ConvertsDigitalColumnsOnlyForNewTraces) {
  // Each case says whether the data is composite, whether the command added the trace, and whether
  // the report keeps digital columns, and gives the parameter type expected after the command.
  struct Case {
    bool composite, added, keeps;
    int expectedType;
  };
  // Only the first case, plain data of a just-added trace in a report that does not keep digital
  // columns, gives type 1; every other case keeps type 13.
  const Case cases[] = {
      {false, true, false, 1}, {false, false, false, 13}, {false, true, true, 13}, {true, true, false, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.composite << c.added << c.keeps);
    // A column of parameter type 13 with the values 1 and 2.
    std::unique_ptr<Column> ints(Column::CreateColumn(static_cast<val::ParameterType>(13), 90));
    ints->GetIntColumn()->GetValues() = {1, 2};
    IAbstractTraceData* data = nullptr;
    if (c.composite) {
      ConcreteCompositeTraceData* composite = CompositeData(0);
      // In composite data the column becomes a second component, at index 1 after the one leaf.
      composite->AddComponent(new rep::TraceComponentData(ints.release(), nullptr, nullptr));
      data = composite;
    } else {
      auto* plain = PlainData(0);
      // In plain data the new column replaces the column of component 1.
      plain->GetTraceComponentData()[1]->SetDataColumn(ints.release());
      data = plain;
    }
    std::unique_ptr<ImportedTraceDefinition> source = MakeImported(data);
    ImportedTraceDefinition& trace = AddToReport(*source);
    const long reportID = Mgr().GetReportIDOfTrace(trace.GetID());
    // Set before the command is handled, so the handling sees it.
    m_owner.SetReportKeepsDigitalColumns(reportID, c.keeps);
    VelmorCommand cmd;
    // Only when added is true is the trace recorded in the command's info as newly added to its
    // report.
    if (c.added)
      rep::GetOrCreateReportDefinitionCmdInfo(&cmd, &m_owner)->AddNewTrace(reportID, trace.GetID());
    // The report handles the command for its imported traces; this is where any conversion
    // happens.
    Report(reportID).HandleCommandForImportedTraces(&cmd);
    const Column* digital = nullptr;
    // The column is read back from wherever the case put it.
    if (auto* plain = dynamic_cast<ConcreteTraceData*>(trace.GetTraceData())) digital = plain->GetDataColumn(1);
    if (auto* composite = dynamic_cast<ConcreteCompositeTraceData*>(trace.GetTraceData()))
      if (auto* leaf = dynamic_cast<ITraceComponentData*>(composite->GetComponent(1)))
        digital = leaf->GetDataColumn();
    ASSERT_NE(nullptr, digital);
    EXPECT_EQ(c.expectedType, digital->GetParameterType());
  }
}

}  // namespace
