// Whole reports with their data, a report's plot data written to a file, solution counts and the
// manager's passes over every report.
#include <map>
#include <string>
#include <vector>

#include "ForeignKinds.h"
#include "tracedata/ConcreteCompositeTraceData.h"
#include "tracedata/TraceComponentData.h"
#include "Gravik/IReportDataManager.h"
#include "reports/GravikUtils.h"
#include "reports/ImportedTraceDefinition.h"
#include "RepTest.h"
#include "reports/ReportDefinitionCmdInfo.h"
#include "PasteFixture.h"
#include "StoredTraceFixture.h"
#include "orvex/core/VelmorCommand.h"
#include "orvex/io/BlockFile.h"
#include "orvex/io/NamedValue.h"
#include "orvex/values/VariableValues.h"
#include "postorvex/solution/SimValueContext.h"
#include "postorvex/sweeps/SweepBase.h"
#include "refhost/RecordingPasteListener.h"

namespace {

// The listener's report and trace calls, in the order they came.
class CallLog : public refhost::RecordingPasteListener {
public:
  // Each call is logged as "trace old->new" and then forwarded, so the base listener keeps its own
  // record too. The logged strings are what the tests compare against.
  void OnTraceIDChanged(long oldID, long newID) override {
    calls.push_back("trace " + std::to_string(oldID) + "->" + std::to_string(newID));
    RecordingPasteListener::OnTraceIDChanged(oldID, newID);
  }
  void OnReportIDChanged(long oldID, long newID) override {
    calls.push_back("report " + std::to_string(oldID) + "->" + std::to_string(newID));
    RecordingPasteListener::OnReportIDChanged(oldID, newID);
  }
  // Both names are turned into UTF-8 so the entry compares with plain strings, for example "name
  // Measured->Measured1".
  void OnReportNameChanged(const AString& oldName, const AString& newName) override {
    calls.push_back("name " + oldName.ToUtf8() + "->" + newName.ToUtf8());
    RecordingPasteListener::OnReportNameChanged(oldName, newName);
  }
  // Trace, report and name calls are kept in one vector, so the tests can check the order in which
  // they arrive, not only their count.
  std::vector<std::string> calls;
};

class ReportsWithDataTest : public reptest::EngineFixture {
protected:
  // The second manager is built over the same owner as the fixture's own manager, so the tests can
  // write reports out of Mgr() and read them into m_target, or into further managers made the same
  // way.
  ReportsWithDataTest() : m_target(&m_owner, true) {}

  rep::ConcreteTraceData* Data(const AString& name) {
    // Each call builds a fresh two-curve data object, so every trace owns its own data. The name
    // set here is what an export prints, as in "# Cold".
    rep::ConcreteTraceData* data = reptest::TwoCurvesOverFreq(Mgr(), 0);
    data->SetTraceName(name);
    return data;
  }

  // Adds imported traces, one per name, each holding its own data; answers their IDs.
  std::vector<long> AddImported(long reportID, const std::vector<AString>& names) {
    std::vector<rep::BaseTraceDefinition*> traces;
    std::vector<long> ids;
    for (const AString& name : names) {
      auto* trace = new rep::ImportedTraceDefinition(Mgr(), L"lab.csv", name, {L"Freq", L"Y"}, ExtTraceInfo(), false);
      trace->SetTraceData(Data(name));
      // IDs are drawn from the manager before the traces are added, so the IDs answered match the
      // ones the report will hold.
      trace->SetIDAndVersionID(Mgr().GetNewUniqueID(), 0);
      traces.push_back(trace);
      ids.push_back(trace->GetID());
    }
    // All traces are added in one call, and the IDs come back in the same order as the names.
    Report(reportID).AddNewTraceDefinitions(traces, nullptr);
    return ids;
  }

  // What a reader of each trace's data sees, trace by trace.
  static std::vector<std::string> Curves(rep::ReportManager& mgr, long reportID) {
    std::vector<std::string> out;
    std::vector<long> ids;
    mgr.GetReportDefinition(reportID)->GetTraceIDs(ids);
    for (long id : ids) {
      // The data is fetched through the data manager rather than the trace definition, so the
      // check covers what the manager actually hands out. A trace without data still adds an
      // entry, so the result always has one entry per trace.
      rep::ITraceData* data = mgr.GetReportDataManagerForEdit()->GetITraceData(id);
      out.push_back(data ? reptest::Describe(*data) : "no data");
    }
    return out;
  }

  static long ReportNamed(rep::ReportManager& mgr, const AString& name) {
    std::vector<long> ids;
    mgr.GetReportIDs(ids);
    // This is a linear scan that answers the first report with that name. It answers 0 when there
    // is none, which the tests assert against.
    for (long id : ids)
      if (mgr.GetReportDefinition(id)->GetReportName() == name) return id;
    return 0;
  }

  rep::ReportManager m_target;
};

TEST_F(ReportsWithDataTest, ReportsTravelIntoAnotherManagerAsImportedTraces) {
  const long measured = AddReport(L"Measured");
  AddImported(measured, {L"Cold", L"Hot"});
  const long empty = AddReport(L"Empty");
  // The target already holds a report of the first name, and so issues other IDs.
  AddReport(L"Unrelated");
  std::unique_ptr<rep::IReportDefinition> taken = m_target.CreateReportDefinition(L"Measured");
  m_target.AddReportDefinition(*taken, nullptr);

  io::CBlock block(L"Clip");
  // The answer is true here because both IDs are known. The block gets one child per report, named
  // after the report and holding the report's old ID under "ReportID".
  ASSERT_TRUE(Mgr().WriteReportsWithData(block, {measured, empty}));
  ASSERT_EQ(2u, block.GetNumItems());
  EXPECT_EQ(AString(L"Measured"), block.GetBlock(0)->GetName());
  long written = 0;
  // The ID is read from a copy of the first child, which leaves the written block as it was for
  // the text round trip below.
  io::CBlock first = *block.GetBlock(0);
  first >> io::NamedValue(L"ReportID", written);
  EXPECT_EQ(measured, written);

  io::CBlock reread;
  // Going through text as well shows that the written blocks survive serialisation, not only
  // copying in memory.
  ASSERT_TRUE(io::BlockFromText(io::BlockToText(block), reread));
  CallLog listener;
  VelmorCommand cmd;
  // The read is made inside a command so that it can be undone. EndDo closes the command before
  // the undo below.
  m_target.ReadReportsWithData(reread, &listener, &cmd);
  cmd.EndDo();

  std::vector<long> ids;
  m_target.GetReportIDs(ids);
  // The three reports are the target's own "Measured" plus the two read in.
  ASSERT_EQ(3u, ids.size());
  // "Measured" is already taken in the target, so the copy read in is renamed "Measured1". "Empty"
  // meets no clash and keeps its name.
  const long renamed = ReportNamed(m_target, L"Measured1");
  const long emptyCopy = ReportNamed(m_target, L"Empty");
  ASSERT_NE(0, renamed);
  ASSERT_NE(0, emptyCopy);
  EXPECT_NE(measured, renamed);
  EXPECT_NE(empty, emptyCopy);
  // The two lists are compared trace by trace, so order matters as well as content.
  EXPECT_EQ(Curves(Mgr(), measured), Curves(m_target, renamed));
  EXPECT_TRUE(Curves(m_target, emptyCopy).empty());
  for (const rep::BaseTraceDefinition* trace :
       dynamic_cast<rep::ReportDefinition*>(m_target.GetReportDefinition(renamed))->GetTraces())
    EXPECT_EQ(2, trace->GetTraceDefinitionType());

  // Per report: its names, its IDs, then the IDs of its traces.
  std::vector<long> oldTraces, newTraces;
  // The old and new trace IDs are paired by position, which assumes the read keeps the traces in
  // their written order.
  Report(measured).GetTraceIDs(oldTraces);
  m_target.GetReportDefinition(renamed)->GetTraceIDs(newTraces);
  ASSERT_EQ(2u, newTraces.size());
  auto pair = [](const char* what, long a, long b) {
    return std::string(what) + " " + std::to_string(a) + "->" + std::to_string(b);
  };
  // Each report gets a name call even when the name does not change ("Empty->Empty"), then its
  // report ID change, then one call per trace.
  EXPECT_EQ((std::vector<std::string>{"name Measured->Measured1", pair("report", measured, renamed),
                                      pair("trace", oldTraces[0], newTraces[0]),
                                      pair("trace", oldTraces[1], newTraces[1]), "name Empty->Empty",
                                      pair("report", empty, emptyCopy)}),
            listener.calls);

  // One undo takes every report read back out.
  cmd.Undo();
  ids.clear();
  m_target.GetReportIDs(ids);
  EXPECT_EQ(1u, ids.size());
}

TEST_F(ReportsWithDataTest, WriterSkipsUnknownReportsAndReaderSkipsWhatIsNoReport) {
  const long measured = AddReport(L"Measured");
  AddImported(measured, {L"Cold"});
  io::CBlock block(L"Clip");
  // ID 4711 belongs to no report, so the answer is false. The known report is still written.
  EXPECT_FALSE(Mgr().WriteReportsWithData(block, {4711, measured}));
  ASSERT_EQ(1u, block.GetNumItems());
  EXPECT_EQ(AString(L"Measured"), block.GetBlock(0)->GetName());

  // A value where a report should be, a report block that lost its old ID and one whose old ID is
  // no number.
  io::CBlock damaged(L"Clip");
  // This is a bare value where a report block should be; the reader skips it and makes no report
  // from it.
  damaged << io::NamedValue(L"Stray", 1L);
  // This block has no ReportID. It still becomes a report named "Lost", told with id::invalidID as
  // its old ID.
  io::CBlock noID(L"Lost");
  damaged << noID;
  io::CBlock textID(L"Texted");
  textID << io::NamedValue(L"ReportID", L"seven");
  damaged << textID;
  damaged << *block.GetBlock(0);
  CallLog listener;
  VelmorCommand cmd;
  m_target.ReadReportsWithData(damaged, &listener, &cmd);
  // Exactly one soft assertion, tagged "rBlock", comes from reading the damaged block.
  EXPECT_SOFT_ASSERT("rBlock");
  std::vector<long> ids;
  m_target.GetReportIDs(ids);
  // The three reports are "Lost", "Texted" and the copy of "Measured"; the stray value gives none.
  ASSERT_EQ(3u, ids.size());
  EXPECT_EQ(AString(L"Lost"), m_target.GetReportDefinition(ids[0])->GetReportName());
  // Each report logs a name call and then a report call, so indices 1 and 3 are the report calls
  // of "Lost" and "Texted". Both are told with id::invalidID, since neither old ID reads as a
  // number.
  EXPECT_EQ("report " + std::to_string(id::invalidID) + "->" + std::to_string(ids[0]), listener.calls.at(1));
  EXPECT_EQ("report " + std::to_string(id::invalidID) + "->" + std::to_string(ids[1]), listener.calls.at(3));
  EXPECT_TRUE(Curves(m_target, ids[0]).empty());
  EXPECT_EQ(Curves(Mgr(), measured), Curves(m_target, ids[2]));
  // Without a listener nothing is told, and the reports still come.
  m_target.ReadReportsWithData(block, nullptr, nullptr);
  ids.clear();
  m_target.GetReportIDs(ids);
  EXPECT_EQ(4u, ids.size());
}

// A trace whose block does not read is left out and the user is told which; the traces beside it
// come with their data, and what is held saves and reads back. Whole reports and traces read into
// a report already held share the reading of "Traces", and so the message.
TEST_F(ReportsWithDataTest, ATraceThatDoesNotReadIsLeftOutAndTold) {
  const long source = AddReport(L"R");
  AddImported(source, {L"Cold", L"Warm", L"Hot"});
  io::CBlock written(L"Clip");
  ASSERT_TRUE(Mgr().WriteReportsWithData(written, {source}));
  const std::wstring text = io::BlockToText(written);
  const std::vector<std::string> all = Curves(Mgr(), source);
  ASSERT_EQ(3u, all.size());
  // "Warm" is the middle trace, so what should survive is the first and third curve descriptions.
  const std::vector<std::string> kept{all[0], all[2]};

  struct Damage {
    const wchar_t* from;
    const wchar_t* to;
  };
  struct Case {
    std::vector<Damage> damages;  // each made in the block of "Warm"
    const char* assertion;        // null: none is raised
    const wchar_t* message;
    const char* why;
  };
  // Each case damages one key or value in "Warm"'s block. In the last case the name cannot be read
  // either, so the message falls back to the trace's position, 2.
  const Case cases[] = {
      {{{L"TraceComponents {", L"Comps {"}},
       "0",
       L"The trace \"Warm\" of the report \"R\" could not be read and was left out.",
       "no components"},
      {{{L"TraceDataComps {", L"Comps {"}},
       "0",
       L"The trace \"Warm\" of the report \"R\" could not be read and was left out.",
       "components that do not read"},
      {{{L"CurvesInfo {", L"Curves {"}},
       "0",
       L"The trace \"Warm\" of the report \"R\" could not be read and was left out.",
       "no curves"},
      {{{L"\"0\"(2,", L"\"0\"(\"two\","}},
       nullptr,
       L"The trace \"Warm\" of the report \"R\" could not be read and was left out.",
       "a curve whose count does not read"},
      {{{L"TraceName = \"Warm\"", L"TraceName = 7"}, {L"CurvesInfo {", L"Curves {"}},
       "0",
       L"The trace at position 2 of the report \"R\" could not be read and was left out.",
       "no curves, and a name that does not read"},
  };
  enum Reader { kReports, kTraces };
  // The same damage is run through both readers: whole reports, and traces read into a report
  // already held.
  for (Reader reader : {kReports, kTraces}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(reader == kReports ? "reports: " : "traces: ") + c.why);
      std::wstring damaged = text;
      const size_t warm = damaged.find(L"TraceName = \"Warm\"");
      ASSERT_NE(std::wstring::npos, warm);
      for (const Damage& d : c.damages) {
        // Searching from "Warm"'s name makes each replacement hit the first match in "Warm"'s
        // block, not the same key in "Cold"'s block.
        const size_t at = damaged.find(d.from, warm);
        ASSERT_NE(std::wstring::npos, at) << AString(damaged).ToUtf8();
        damaged.replace(at, wcslen(d.from), d.to);
      }
      io::CBlock block;
      ASSERT_TRUE(io::BlockFromText(damaged, block));

      // A fresh manager for every case keeps reports and IDs from one case out of the next.
      rep::ReportManager target(&m_owner, true);
      long reportID = 0;
      // For the trace reader, an empty report "R" must exist first, and its ID is the one the
      // traces go into.
      if (reader == kTraces) reportID = target.AddReportDefinition(*target.CreateReportDefinition(L"R"), nullptr);
      orvex::test::Messages().Clear();
      refhost::RecordingPasteListener listener;
      VelmorCommand cmd;
      if (reader == kReports) {
        target.ReadReportsWithData(block, &listener, &cmd);
        reportID = ReportNamed(target, L"R");
      } else {
        // Only the first child, the block of report "R", is passed in. The answer is false because
        // a trace was left out.
        EXPECT_FALSE(target.ReadTracesWithData(reportID, *block.GetBlockForEdit(0), &listener, &cmd));
      }
      cmd.EndDo();
      // Most cases raise a soft assertion "0"; the bad count raises none. After that check, no
      // assertion may remain.
      if (c.assertion) {
        EXPECT_SOFT_ASSERT(c.assertion);
      }
      EXPECT_NO_SOFT_ASSERT();
      // Exactly one posted message is expected, carrying the case's text.
      EXPECT_EQ(std::vector<std::vector<AString>>({{L"24464", L"error", c.message}}), reptest::PostedWithArgs());
      orvex::test::Messages().Clear();
      ASSERT_NE(0, reportID);
      EXPECT_EQ(kept, Curves(target, reportID));
      // Two ID changes are expected, one each for "Cold" and "Hot", since "Warm" was never
      // created.
      EXPECT_EQ(2u, listener.TraceIDChanges().size());

      io::CBlock project(L"Project");
      // The target is saved and read into a third manager. The same curves come back under the
      // same report ID, so what was kept survives a project round trip.
      target.DoDataExchange(project, false);
      rep::ReportManager reread(&m_owner, true);
      EXPECT_EQ(io::kNoError, reread.DoDataExchange(project, true));
      EXPECT_EQ(kept, Curves(reread, reportID));
    }
  }
}

TEST_F(ReportsWithDataTest, ExportWritesTheTracesThatHoldData) {
  reptest::TempDir dir;
  // The computed trace gets no data until its first update, so the exports here leave it out.
  auto computed = MakeTrace({L"Freq", L"dB(S(1,1))"}, L"Computed");
  const long mixed = AddReport(L"Mixed", {computed.get()});
  AddImported(mixed, {L"Cold"});
  const long noData = AddReport(L"NoData", {computed.get()});
  const long noTraces = AddReport(L"NoTraces");
  const PlotExportDefs::DisplayUnits units{{L"Freq", 113}};

  // The computed trace has no data before its first update and is left out.
  const std::string file = dir.File("mixed.txt");
  ASSERT_TRUE(Mgr().ExportReport(mixed, AString::FromUtf8(file), units, {PlotExportDefs::kMagPhase}));
  // The expected file has a line for the report name, one per trace name, then a header with a
  // curve column, then one row per point labelled by its curve.
  EXPECT_EQ("# Mixed\n# Cold\n# Curve\tFreq\tY\na=1\t1\t4\na=1\t2\t5\na=2\t3\t6\n", reptest::ReadFileBytes(file));
  const std::string texts = dir.File("texts.txt");
  // The overload that takes three texts writes the same bytes as the one that takes a list of
  // formats.
  ASSERT_TRUE(Mgr().ExportReport(mixed, AString::FromUtf8(texts), units, L"a", L"b", L"c"));
  EXPECT_EQ(reptest::ReadFileBytes(file), reptest::ReadFileBytes(texts));

  struct Case {
    long reportID;
    const char* why;
  };
  const Case refused[] = {{noData, "no trace holds data"}, {noTraces, "no traces"}, {4711, "no such report"}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.why);
    const std::string none = dir.File("none.txt");
    EXPECT_FALSE(Mgr().ExportReport(c.reportID, AString::FromUtf8(none), units, {}));
    EXPECT_FALSE(Mgr().ExportReport(c.reportID, AString::FromUtf8(none), units, L"", L"", L""));
    // When an export is refused, no file is left behind.
    EXPECT_FALSE(LongFileName(AString::FromUtf8(none)).Exists());
  }
  // A path into a folder that does not exist makes the export fail.
  EXPECT_FALSE(Mgr().ExportReport(mixed, AString::FromUtf8(dir.File("no/such/folder.txt")), units, {}));
}

// Stored composite data over "T" 1, 2: the leaf "F", and "C" holding the leaf "A" and the node "B"
// of the leaves "Bx" and "By".
rep::ConcreteCompositeTraceData* NestedField(rep::ReportManager& mgr) {
  // Each leaf wraps a column of doubles and takes its expression as its name. That name becomes
  // the last part of its path in the export header, as in "C.B.Bx".
  auto leaf = [](const wchar_t* expression, std::vector<double> values) {
    auto* component = new rep::TraceComponentData(reptest::DoubleColumnOf(std::move(values)).release(), nullptr, nullptr);
    component->SetExpression(expression);
    return component;
  };
  auto* b = new rep::CompositeTraceComponentData(L"B", 2);
  b->SetChild(0, leaf(L"Bx", {7, 8}));
  b->SetChild(1, leaf(L"By", {9, 10}));
  auto* c = new rep::CompositeTraceComponentData(L"C", 7);
  c->SetChild(0, leaf(L"A", {5, 6}));
  c->SetChild(1, b);
  auto* data = new rep::ConcreteCompositeTraceData(mgr, 0);
  data->AddComponent(leaf(L"F", {1, 2}));
  data->AddComponent(c);
  // The single curve label "a=1" is the one printed on both rows of the exported field.
  data->SetCurveInfo(0, 2, L"a=1");
  data->SetPrimarySweepColumn(reptest::DoubleColumnOf({1, 2}).release());
  data->SetPrimarySweepName(L"T");
  data->SetTraceName(L"Field");
  return data;
}

// Composite data is written as its leaves, each named by its path; a trace without data that can
// be written is left out with a message, and the answer says so.
TEST_F(ReportsWithDataTest, ExportWritesCompositeTracesAndTellsWhatItLeavesOut) {
  reptest::TempDir dir;
  const PlotExportDefs::DisplayUnits units;
  auto addStored = [this](long reportID, const AString& name, IAbstractTraceData* data) {
    auto* trace = new rep::ImportedTraceDefinition(Mgr(), L"lab.csv", name, {L"T", L"C"}, ExtTraceInfo(), false);
    // A null pointer leaves the trace without any data; "Empty" below is added this way.
    if (data) trace->SetTraceData(data);
    trace->SetIDAndVersionID(Mgr().GetNewUniqueID(), 0);
    Report(reportID).AddNewTraceDefinitions({trace}, nullptr);
  };
  const std::string field = "# Field\n# Curve\tF\tC.A\tC.B.Bx\tC.B.By\na=1\t1\t5\t7\t9\na=1\t2\t6\t8\t10\n";
  const std::string cold = "# Cold\n# Curve\tFreq\tY\na=1\t1\t4\na=1\t2\t5\na=2\t3\t6\n";

  const long alone = AddReport(L"Alone");
  addStored(alone, L"Field", NestedField(Mgr()));
  const long mixed = AddReport(L"Mixed");
  addStored(mixed, L"Field", NestedField(Mgr()));
  // A kind of trace whose data the data manager does not hand out.
  auto* bare = new reptest::PlainTrace(Mgr(), {L"T", L"Bare"});
  bare->SetIDAndVersionID(Mgr().GetNewUniqueID(), Mgr().GetNewVersionID());
  Report(mixed).AddNewTraceDefinitions({bare}, nullptr);
  AddImported(mixed, {L"Cold"});
  addStored(mixed, L"Empty", nullptr);

  struct Case {
    long reportID;
    bool answer;
    std::string file;
    std::vector<AString> leftOut;
  };
  const Case cases[] = {
      {alone, true, "# Alone\n" + field, {}},
      {mixed, false, "# Mixed\n" + field + cold, {L"Bare", L"Empty"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Both export overloads must give the same answer, file and messages.
    for (bool formats : {true, false}) {
      orvex::test::Messages().Clear();
      const std::string file = dir.File("export.txt");
      const AString name = AString::FromUtf8(file);
      EXPECT_EQ(c.answer, formats ? Mgr().ExportReport(c.reportID, name, units, {PlotExportDefs::kRealImag})
                                  : Mgr().ExportReport(c.reportID, name, units, L"a", L"b", L"c"));
      EXPECT_EQ(c.file, reptest::ReadFileBytes(file));
      std::vector<std::vector<AString>> told;
      for (const AString& trace : c.leftOut)
        told.push_back({L"24464", L"error", L"The trace \"" + trace +
                                      L"\" of the report \"Mixed\" holds no data that can be written to a data "
                                      L"table and was left out."});
      EXPECT_EQ(told, reptest::PostedWithArgs());
    }
  }
  // Messages from the last iteration are cleared so none are left behind when the test ends.
  orvex::test::Messages().Clear();
}

TEST_F(ReportsWithDataTest, SolutionCountsAppendTheSolutionsVariables) {
  refhost::ReferenceSolution& solution = *m_solutions.FindSolution(10);
  // "Freq" is added as not major, so neither count below appends it.
  solution.AddVariable(L"Freq", Value(1.0, 113), false);  // no major variable: never counted
  Variable* length = solution.AddVariable(L"L", Value(1.0, 142), true);
  Variable* width = solution.AddVariable(L"W", Value(2.0, 142), true);
  VariableValues onlyWidth;
  onlyWidth.SetVariableValue(width, Value(2.0, 142));
  const DesignSolutionDefinition known(100, 10, ReportTypeSolutionDefinition(1));
  const DesignSolutionDefinition unknown(100, 99, ReportTypeSolutionDefinition(1));

  struct Case {
    const DesignSolutionDefinition* dsd;
    const VariableValues* variation;
    std::vector<Variable*> appended;
    const char* why;
  };
  const Case cases[] = {
      {&known, nullptr, {length, width}, "the major variables"},
      {&known, &onlyWidth, {width}, "those the variation names"},
      {&unknown, nullptr, {}, "a solution the host lacks"},
      {&unknown, &onlyWidth, {}, "a solution the host lacks, with a variation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // What the vector held before stays; the answer counts what was appended.
    std::vector<Variable*> out{nullptr};
    const int count = c.variation ? Mgr().CountSolutionEntriesForVariableValues(out, *c.dsd, *c.variation)
                                  : Mgr().CountSolutionEntries(out, *c.dsd);
    EXPECT_EQ(static_cast<int>(c.appended.size()), count);
    std::vector<Variable*> expected{nullptr};
    expected.insert(expected.end(), c.appended.begin(), c.appended.end());
    EXPECT_EQ(expected, out);
  }
}

TEST_F(ReportsWithDataTest, SimValueContextValidForReportType) {
  refhost::ReferenceSolution& solution = *m_solutions.FindSolution(10);
  solution.AddSupportedReportType(1);
  const SimValueContext fitting(3, 0, 2, 0, 1.0, 1.0, 0.0, 0.0);
  // This context differs from "fitting" only in its first argument, which is enough for it not to
  // fit.
  const SimValueContext other(4, 0, 2, 0, 1.0, 1.0, 0.0, 0.0);
  solution.AddFittingContext(fitting, 1);
  ReportTypeSolutionDefinition fits(1);
  fits.SetSimValueContext(fitting);
  ReportTypeSolutionDefinition unfit(1);
  unfit.SetSimValueContext(other);
  ReportTypeSolutionDefinition unsupported(2);
  unsupported.SetSimValueContext(fitting);

  struct Case {
    long solutionID;
    const ReportTypeSolutionDefinition* rtsd;
    bool valid;
    const char* why;
  };
  const Case cases[] = {
      {99, &fits, false, "no solution"},
      {10, &unsupported, false, "report type not supported"},
      {10, &unfit, false, "context does not fit"},
      {10, &fits, true, "fits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(c.valid, Mgr().IsSimValueContextValidForReportType(c.solutionID, *c.rtsd));
  }
}

TEST_F(ReportsWithDataTest, PointsetValidation) {
  refhost::ReferenceSolution& solution = *m_solutions.FindSolution(10);
  // Solution 10 gets a "Freq" sweep over 1, 2 and 3. Solution 11 has none, which is what the
  // second validation below relies on.
  solution.AddSweep(solution.AddVariable(L"Freq", Value(1.0, 113), false), {1, 2, 3});
  SubsweepDefParamsContainer subsweeps;
  subsweeps.PushBackAndOwn(solution.GetSweepOfVariable(L"Freq", SimValueContext(), 1)->CreateDefaultSubsweepDefParams());
  std::unique_ptr<rep::IPointsetDefinition> sweeping = Mgr().CreatePointsetDefinition(subsweeps, {});
  // A pointset with no subsweeps fails validation without raising a soft assertion.
  std::unique_ptr<rep::IPointsetDefinition> empty = Mgr().CreatePointsetDefinition(SubsweepDefParamsContainer(), {});
  const DesignSolutionDefinition run1(100, 10, ReportTypeSolutionDefinition(1));
  const DesignSolutionDefinition run2(100, 11, ReportTypeSolutionDefinition(1));

  EXPECT_TRUE(Mgr().ValidatePointsetDefinition(*sweeping, run1));
  EXPECT_FALSE(Mgr().ValidatePointsetDefinition(*sweeping, run2)) << "the other solution has no such sweep";
  EXPECT_FALSE(Mgr().ValidatePointsetDefinition(*empty, run1));
  EXPECT_NO_SOFT_ASSERT();
  reptest::ForeignPointset foreign;
  // A pointset of a kind the manager does not make also fails, and raises the soft assertion
  // "ptDef".
  EXPECT_FALSE(Mgr().ValidatePointsetDefinition(foreign, run1));
  EXPECT_SOFT_ASSERT("ptDef");
}

TEST_F(ReportsWithDataTest, DesignInstanceReachesEveryComputedTrace) {
  auto a = MakeTrace({L"Freq", L"S11"}, L"A");
  auto b = MakeTrace({L"Freq", L"S21"}, L"B");
  const long first = AddReport(L"First", {a.get()});
  AddImported(first, {L"Measured"});
  const long second = AddReport(L"Second", {a.get(), b.get()});
  // Instance 2 maps to design 200. Setting it on the manager must reach every computed trace,
  // including one shared between reports.
  m_solutions.SetDesignOfInstance(2, 200);
  m_owner.SetDesignInstanceID(2);
  Mgr().SetDesignInstanceID(2);
  int computed = 0;
  for (long reportID : {first, second}) {
    for (const rep::BaseTraceDefinition* trace : Report(reportID).GetTraces()) {
      auto* t = dynamic_cast<const rep::TraceDefinition*>(trace);
      // Imported traces are skipped; only computed trace definitions carry a design instance.
      if (!t) continue;
      ++computed;
      EXPECT_EQ(200, t->GetDesignSolutionDefinitionRef().GetDesignID()) << t->GetName().ToUtf8();
      EXPECT_EQ(2, t->GetDesignInstanceID()) << t->GetName().ToUtf8();
    }
  }
  // The count of three comes from "A" in the first report and "A" and "B" in the second.
  EXPECT_EQ(3, computed);
}

TEST_F(ReportsWithDataTest, UpdateTraceExpressionsMarksTheCommandsTraces) {
  auto a = MakeTrace({L"Freq", L"S11"}, L"A");
  AddReport(L"First", {a.get()});
  AddReport(L"Second", {a.get()});
  VelmorCommand cmd;
  const std::map<AString, AString, AString::NoCaseLess> renames{{L"S11", L"S22"}};
  // With a command, the rename answers true and marks the command's report info as having updated
  // traces.
  EXPECT_TRUE(Mgr().UpdateTraceExpressions(renames, &cmd));
  rep::ReportDefinitionCmdInfo* info = rep::GetOrCreateReportDefinitionCmdInfo(&cmd, &m_owner);
  ASSERT_NE(nullptr, info);
  EXPECT_TRUE(info->AreTracesUpdated());
  // Without a command there is nothing to mark.
  EXPECT_FALSE(Mgr().UpdateTraceExpressions(renames, nullptr));
  EXPECT_SOFT_ASSERT("0");
}

}  // namespace
