// Copy and paste of reports and traces through the clipboard block, within a design and into another.
#include <algorithm>
#include <list>
#include <map>
#include <set>

#include "reports/ImportedTraceDefinition.h"
#include "PasteFixture.h"
#include "reports/ReportDefinitionCmdInfo.h"
#include "CountedReportUpdate.h"
#include "StoredTraceFixture.h"
#include "Gravik/IPointsetDefinition.h"
#include "Gravik/ITraceDataInterfaces.h"
#include "postorvex/columns/Column.h"
#include "postorvex/sweeps/SweepBase.h"
#include "postorvex/sweeps/Sweep.h"
#include "postorvex/sweeps/SpecifiableSubsweepDefParams.h"
#include "postorvex/sweeps/SynchronizedSubsweepDefParams.h"
#include "postorvex/sweeps/SynchronizedSweep.h"
#include "orvex/io/BlockFile.h"
#include "orvex/io/BlockFunc.h"
#include "orvex/io/NamedValue.h"
#include "postorvex/families/DisplayHistogramAcrossTraceFamiliesParameters.h"
#include "postorvex/outputvars/OutputVariable.h"

namespace {

using orvex::test::Messages;
using reptest::FreqSelection;
using reptest::SelectedTexts;
using reptest::Subsweeps;

// Design A: solution 10 "Run1" sweeps Freq over 1, 2, 3. Design B: solution 20 "Other" over 1, 2
// and solution 21 "RUN1" over 2, 3, 4: the same name as A's, other values.
class ReportCopyPasteTest : public ::testing::Test {
protected:
  // Design A is built with (1, 100) and design B with (2, 200). The test of a same-name paste
  // finds B's pasted trace with design ID 200 and design instance ID 2. Solution 21's name differs
  // from A's "Run1" only in case.
  ReportCopyPasteTest() : m_a(1, 100), m_b(2, 200) {
    m_a.AddSolution(10, L"Run1", {1, 2, 3});
    m_b.AddSolution(20, L"Other", {1, 2});
    m_b.AddSolution(21, L"RUN1", {2, 3, 4});
    // Every test starts with no posted messages. Several tests end by checking that
    // Messages().Posted() is empty, or compare the whole list of posted IDs.
    Messages().Clear();
  }

  // A report of design A holding one computed trace "T" selecting Freq 1 and 2.
  long AddSourceReport(const AString& name = L"R", const std::vector<AString>& expressions = {L"S11"}) {
    // The unique_ptr is destroyed when this returns. Tests then reach the trace through the
    // report, never through this object.
    std::unique_ptr<rep::TraceDefinition> trace =
        m_a.MakeTrace(10, L"T", expressions, Subsweeps({FreqSelection({1, 2})}));
    return m_a.AddReport(name, {trace.get()});
  }

  io::CBlock CopyReports(const std::vector<long>& ids) {
    // The block is returned by value, so a test can copy it before each paste and keep the
    // original for later comparisons.
    io::CBlock clipboard(L"Clipboard");
    // The address of m_productArgument is what the solution's interpreter receives. The first
    // clipboard test checks that this one pointer is all it saw. EXPECT rather than ASSERT is used
    // because this helper returns a value.
    EXPECT_TRUE(m_a.mgr->CopyReports(clipboard, &m_productArgument, ids));
    return clipboard;
  }

  // Every trace of a report of design A.
  io::CBlock CopyAllTraces(long reportID) {
    std::vector<long> traceIDs;
    // Trace IDs come in the report's order. The copy therefore holds all of them in that order.
    m_a.Report(reportID).GetTraceIDs(traceIDs);
    io::CBlock clipboard(L"Clipboard");
    // No product argument is passed when traces alone are copied.
    EXPECT_TRUE(m_a.mgr->CopyTraces(clipboard, nullptr, reportID, traceIDs));
    return clipboard;
  }

  OutputVariable* Adopt(rep::OutputVariableMgr& mgr, const AString& name, const AString& expression,
                        const ValueState& state = ValueState(1, 15, 1)) {
    // The variable gets its text and value state before the manager gives it an ID. The first
    // output-variable test relies on IDs 1, 2 and 3 following the order of these calls.
    auto* variable = new OutputVariable(name);
    variable->SetValueBaseText(expression, state);
    // The raw pointer is returned so a test could inspect the variable. Every caller in this file
    // ignores it.
    mgr.ChangeOutputVariableID(variable);
    return variable;
  }

  const rep::TraceDefinition& OnlyTrace(reptest::PasteDesign& d, long reportID) {
    const auto& traces = d.Report(reportID).GetTraces();
    // EXPECT, not ASSERT, is used because the helper returns a reference. The cast that follows
    // assumes the single trace is a computed TraceDefinition.
    EXPECT_EQ(1u, traces.size());
    return *dynamic_cast<const rep::TraceDefinition*>(traces.front());
  }

  // Copies every trace of the report in design A and pastes them into it again.
  const std::list<rep::BaseTraceDefinition*>& PasteAllTracesIntoTheirReport(long source) {
    io::CBlock clipboard = CopyAllTraces(source);
    refhost::RecordingPasteListener listener;
    VelmorCommand cmd;
    // The listener and the command are local. The command is closed with EndDo before returning,
    // so the paste is finished when the caller inspects the traces.
    EXPECT_TRUE(m_a.mgr->PasteTraces(source, clipboard, &listener, &cmd));
    cmd.EndDo();
    // The returned reference is to the report's own list. It stays valid only as long as the
    // report in design A holds it.
    return m_a.Report(source).GetTraces();
  }

  // The point set of a computed trace as a project writes it.
  static io::CBlock PointsetWritten(const rep::BaseTraceDefinition* t) {
    io::CBlock block(L"P");
    // GetPointsetDefinitionForEdit is not const, hence the const_cast. DoDataExchange with false
    // writes the point set into the block; the reads in this file pass true.
    const_cast<rep::TraceDefinition*>(dynamic_cast<const rep::TraceDefinition*>(t))
        ->GetPointsetDefinitionForEdit()
        ->DoDataExchange(block, false);
    // Two such blocks compare equal only when everything written matches. The point-set tests use
    // this for their byte-for-byte checks.
    return block;
  }

  // Each trace of the report as its name followed by its expressions.
  std::vector<std::vector<AString>> NamesAndExpressions(reptest::PasteDesign& d, long reportID) {
    std::vector<std::vector<AString>> out;
    for (const rep::BaseTraceDefinition* t : d.Report(reportID).GetTraces()) {
      // Each row starts with the trace's name and gets one expression per component, so rows keep
      // both the trace order and the component order.
      out.push_back({t->GetName()});
      for (unsigned i = 0; i < t->GetNumComponents(); ++i) out.back().push_back(t->GetComponent(i)->GetExpression());
    }
    return out;
  }

  std::vector<AString> TraceNames(reptest::PasteDesign& d, long reportID) {
    std::vector<AString> names;
    for (const rep::BaseTraceDefinition* t : d.Report(reportID).GetTraces()) names.push_back(t->GetName());
    return names;
  }

  // A trace of the point set in a report of design A, through every road a point set takes.
  void RoundTripPointset(const rep::PointsetDefinition& pointset, bool whole);

  // Only the address of this value matters. The interpreter is checked by pointer identity, never
  // by the 7.
  int m_productArgument = 7;
  reptest::PasteDesign m_a;
  reptest::PasteDesign m_b;
};

// ---- clipboard layout ----

TEST_F(ReportCopyPasteTest, CopyOfAComputedAndAnImportedTraceWritesOneTraceInterpreter) {
  // The computed trace comes first in the report. traceIDs[0] is therefore its ID, and the one
  // per-trace interpreter below belongs to it.
  std::unique_ptr<rep::TraceDefinition> computed = m_a.MakeTrace(10, L"T", {L"S11"}, Subsweeps({FreqSelection({1})}));
  // The imported trace is bound to no solution, so it gets no per-trace interpreter block.
  rep::ImportedTraceDefinition imported(*m_a.mgr, L"file.csv", {L"Freq", L"Y"}, ExtTraceInfo());
  const long id = m_a.AddReport(L"R", {computed.get(), &imported});
  std::vector<long> traceIDs;
  m_a.Report(id).GetTraceIDs(traceIDs);

  io::CBlock clipboard = CopyReports({id});
  // The clipboard holds exactly two items, in this order: the report definitions, then the
  // interpreters for their traces.
  ASSERT_EQ(2u, clipboard.GetNumItems());
  EXPECT_EQ(AString(L"Reports"), clipboard.GetItemName(0));
  EXPECT_EQ(AString(L"AllTracesInterpreter"), clipboard.GetItemName(1));
  const io::CBlock* report = clipboard.FindBlock(L"Reports")->FindBlock(L"R");
  ASSERT_NE(nullptr, report);
  int traceDefs = 0;
  // A bool adds as 0 or 1, so this counts the items named TraceDef. Both traces are written,
  // including the imported one.
  for (size_t i = 0; i < report->GetNumItems(); ++i) traceDefs += report->GetItemName(i) == L"TraceDef";
  EXPECT_EQ(2, traceDefs);

  // No output variable travels: the interpreters' block holds the per-trace block alone.
  const io::CBlock* all = clipboard.FindBlock(L"AllTracesInterpreter");
  ASSERT_EQ(1u, all->GetNumItems());
  const io::CBlock* perTrace = all->FindBlock(L"PerTraceInterpreter");
  ASSERT_EQ(1u, perTrace->GetNumItems());
  const io::CBlock* ti = perTrace->GetBlock(0);
  // The three items are the ID value, the block naming the trace's solution, and the product's own
  // block.
  ASSERT_EQ(3u, ti->GetNumItems());
  // The -1 start makes a missing ID fail the comparison with the real trace ID.
  long traceID = -1;
  *ti >> io::NamedValue(L"ID", traceID);
  EXPECT_EQ(traceIDs[0], traceID);
  const io::CBlock* source = ti->FindBlock(L"ReportMgrTraceInterpreter");
  ASSERT_NE(nullptr, source);
  AString solutionName;
  long solutionID = -1;
  *source >> io::NamedValue(L"SolutionName", solutionName) >> io::NamedValue(L"SolutionID", solutionID);
  EXPECT_EQ(AString(L"Run1"), solutionName);
  EXPECT_EQ(10, solutionID);
  // The product's own block, written by the interpreter of the trace's solution with the argument.
  AString written;
  *ti->FindBlock(L"ProductTraceInterpreterBlock") >> io::NamedValue(L"TraceName", written);
  EXPECT_EQ(AString(L"T"), written);
  // Exactly one pointer was seen: the fixture's argument, handed once for the single computed
  // trace of solution 10.
  EXPECT_EQ(std::vector<void*>{&m_productArgument},
            m_a.solutions.GetReferenceLookup().Interpreter(10).ProductArgumentsSeen());
}

TEST_F(ReportCopyPasteTest, CopyWritesTheVariablesTheTracesUseInAscendingIDAndNoSourceForAnUnknownSolution) {
  // Half, Unused and Twice get IDs 1, 2 and 3 from the order of these calls.
  Adopt(m_a.outputVariables, L"Half", L"Gain/2");   // ID 1
  Adopt(m_a.outputVariables, L"Unused", L"Gain");   // ID 2
  Adopt(m_a.outputVariables, L"Twice", L"Gain*2");  // ID 3
  // The expression names Twice before Half. The written order below still follows the IDs, Half
  // (1) then Twice (3), and Unused (2) is left out because no trace reads it.
  std::unique_ptr<rep::TraceDefinition> uses = m_a.MakeTrace(10, L"T", {L"Twice+Half"}, Subsweeps({FreqSelection({1})}));
  // Solution 99 does not exist in design A, so this trace's source cannot be looked up.
  std::unique_ptr<rep::TraceDefinition> lost = m_a.MakeTrace(99, L"U", {L"S11"}, Subsweeps({FreqSelection({1})}));
  const long id = m_a.AddReport(L"R", {uses.get(), lost.get()});
  std::vector<long> traceIDs;
  m_a.Report(id).GetTraceIDs(traceIDs);

  io::CBlock clipboard(L"Clipboard");
  EXPECT_TRUE(m_a.mgr->CopyTraces(clipboard, nullptr, id, traceIDs));
  EXPECT_SOFT_ASSERT("0");  // solution 99 is unknown
  const io::CBlock* variables = clipboard.FindBlock(L"AllTracesInterpreter")->FindBlock(L"OutputVariables");
  ASSERT_NE(nullptr, variables);
  ASSERT_EQ(2u, variables->GetNumItems());
  EXPECT_EQ(AString(L"Half"), variables->GetItemName(0));
  EXPECT_EQ(AString(L"Twice"), variables->GetItemName(1));
  const io::CBlock* perTrace = clipboard.FindBlock(L"AllTracesInterpreter")->FindBlock(L"PerTraceInterpreter");
  ASSERT_EQ(2u, perTrace->GetNumItems());
  // The per-trace blocks follow the report's trace order, so block 1 belongs to the trace on
  // solution 99. It keeps an empty product block but has no solution block.
  const io::CBlock* unknown = perTrace->GetBlock(1);
  EXPECT_EQ(nullptr, unknown->FindBlock(L"ReportMgrTraceInterpreter"));
  ASSERT_NE(nullptr, unknown->FindBlock(L"ProductTraceInterpreterBlock"));
  EXPECT_EQ(0u, unknown->FindBlock(L"ProductTraceInterpreterBlock")->GetNumItems());

  io::CBlock refused(L"Clipboard");
  // Report 12345 does not exist, so the copy returns false. The loop below expects exactly three
  // soft asserts from it.
  EXPECT_FALSE(m_a.mgr->CopyTraces(refused, nullptr, 12345, traceIDs));
  for (int i = 0; i < 3; ++i) EXPECT_SOFT_ASSERT("0");  // no report: no variables, no traces
}

// ---- paste of reports ----

TEST_F(ReportCopyPasteTest, ReportsPastedTwiceIntoASecondDesignGetNewIDsUniqueNamesAndOneUndoEach) {
  const long source = AddSourceReport();
  std::vector<long> sourceTraceIDs;
  m_a.Report(source).GetTraceIDs(sourceTraceIDs);
  // B already holds a report named Kept. The test can then show that pasted reports are appended
  // after it without disturbing its ID or name.
  m_b.AddReport(L"Kept", {});
  io::CBlock clipboard = CopyReports({source});

  std::vector<std::vector<long>> idsAfter;
  std::vector<std::vector<AString>> namesAfter;
  std::vector<std::unique_ptr<VelmorCommand>> cmds;
  // Each paste gets its own command. Undo can then take the second paste out while leaving the
  // first.
  for (int paste = 0; paste < 2; ++paste) {
    // A new listener per paste means each check below sees only this paste's calls.
    refhost::RecordingPasteListener listener;
    cmds.push_back(std::make_unique<VelmorCommand>());
    VelmorCommand& cmd = *cmds.back();
    const std::vector<long> before = m_b.ReportIDs();
    ASSERT_TRUE(m_b.mgr->PasteReports(clipboard, &listener, &cmd));
    cmd.EndDo();

    // The clipboard's solution and product block are told under the clipboard's IDs before any
    // new ID or name is.
    const std::vector<int> ops = listener.CallOps();
    // This is the first call in which a clipboard ID is mapped to a new one. No op 3 or op 5 may
    // follow it.
    const auto firstRenumbering = std::find_if(ops.begin(), ops.end(), [](int op) { return op == 9 || op == 11 || op == 13; });
    ASSERT_NE(ops.end(), firstRenumbering);
    EXPECT_EQ(3, ops[0]);
    EXPECT_EQ(5, ops[1]);
    EXPECT_EQ(ops.end(), std::find_if(firstRenumbering, ops.end(), [](int op) { return op == 3 || op == 5; }));
    // The first call carries the clipboard's solution ID 10. The second carries the source trace's
    // ID, still the ID it had in design A.
    EXPECT_EQ(10, listener.Calls()[0].first);
    EXPECT_EQ(sourceTraceIDs[0], listener.Calls()[1].first);
    // Exactly one report mapping is told, from A's report ID to the ID just appended in B.
    EXPECT_EQ((std::vector<std::pair<long, long>>{{source, m_b.ReportIDs().back()}}), listener.ReportIDChanges());

    std::vector<long> after = m_b.ReportIDs();
    ASSERT_EQ(before.size() + 1, after.size());
    // IDs that existed before the paste are unchanged and in the same order, so the new report's
    // ID can only be the last one.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    const long pasted = after.back();
    // The new ID does not reuse any ID B already held.
    EXPECT_EQ(0u, std::count(before.begin(), before.end(), pasted));
    const rep::TraceDefinition& trace = OnlyTrace(m_b, pasted);
    // The trace mapping pairs the source trace's ID with the pasted trace's new ID in B.
    EXPECT_EQ((std::vector<std::pair<long, long>>{{sourceTraceIDs[0], trace.GetID()}}), listener.TraceIDChanges());

    // The command names exactly the new report and its trace.
    auto* info = dynamic_cast<rep::ReportDefinitionCmdInfo*>(
        m_b.owner.GetContextedInfoFromCmd(&cmd, m_b.owner.GetCmdInfoSourceForReports()));
    ASSERT_NE(nullptr, info);
    std::set<long> newReports;
    info->GetNewReportIDs(newReports);
    EXPECT_EQ(std::set<long>{pasted}, newReports);
    std::map<long, std::set<long>> newTraces;
    info->GetNewTraceIDsByReport(newTraces);
    EXPECT_EQ((std::map<long, std::set<long>>{{pasted, {trace.GetID()}}}), newTraces);
    idsAfter.push_back(after);
    namesAfter.push_back(m_b.ReportNames());
  }
  // The first paste keeps the name R because B had no report of that name yet.
  EXPECT_EQ((std::vector<AString>{L"Kept", L"R"}), namesAfter[0]);
  ASSERT_EQ(3u, namesAfter[1].size());
  // The second paste's report must take a name unlike both existing names. The test does not fix
  // which name that is.
  EXPECT_NE(AString(L"R"), namesAfter[1][2]);
  EXPECT_NE(AString(L"Kept"), namesAfter[1][2]);

  // Undo takes each paste out again; redo puts the same reports back.
  cmds[1]->Undo();
  // Undo runs in reverse order of the pastes. After the second paste's undo, B looks exactly as it
  // did after the first.
  EXPECT_EQ(idsAfter[0], m_b.ReportIDs());
  EXPECT_EQ(namesAfter[0], m_b.ReportNames());
  cmds[0]->Undo();
  EXPECT_EQ(std::vector<AString>{L"Kept"}, m_b.ReportNames());
  // Redo runs in the original order, bringing back the same IDs and names as after the second
  // paste.
  cmds[0]->Redo();
  cmds[1]->Redo();
  EXPECT_EQ(idsAfter[1], m_b.ReportIDs());
  EXPECT_EQ(namesAfter[1], m_b.ReportNames());
}

TEST_F(ReportCopyPasteTest, APastedTraceTakesTheSolutionOfTheSameNameWithItsPointsRebuilt) {
  // The source trace selects Freq 1 and 2 on A's solution "Run1".
  const long source = AddSourceReport();
  io::CBlock clipboard = CopyReports({source});
  refhost::RecordingPasteListener listener;
  VelmorCommand cmd;
  ASSERT_TRUE(m_b.mgr->PasteReports(clipboard, &listener, &cmd));
  cmd.EndDo();
  const rep::TraceDefinition& trace = OnlyTrace(m_b, m_b.ReportIDs().back());
  // "RUN1" (21) is chosen, not "Other" (20). Solution names are matched ignoring case.
  EXPECT_EQ(21, trace.GetDesignSolutionDefinition().GetSolutionID());  // "RUN1", case ignored
  EXPECT_EQ(200, trace.GetDesignSolutionDefinition().GetDesignID());
  EXPECT_EQ(2, trace.GetDesignInstanceID());
  const SubsweepDefParamsContainer& defs = trace.GetPointsetDefinition()->GetSubsweepDefParamsContainer();
  ASSERT_EQ(1u, defs.Size());
  // Freq 1 is not among RUN1's values: it goes, with a message naming the sweep and the trace.
  EXPECT_EQ(std::vector<AString>{L"2"}, SelectedTexts(defs[0]));
  // RUN1 sweeps Freq over 2, 3 and 4. Of the selection 1 and 2, only 2 is kept, and one 17012
  // warning names the sweep Freq and the trace T.
  EXPECT_EQ((std::vector<std::vector<AString>>{{L"17012", L"warning", L"Freq", L"T"}}), reptest::PostedWithArgs());
}

TEST_F(ReportCopyPasteTest, ATraceNoSolutionOfTheTargetCanShowGoesWith17008) {
  // The expression reads Missing, a quantity that only A's solution 10 gains, on the next line.
  // Neither of B's solutions has it.
  const long source = AddSourceReport(L"R", {L"Gain*Missing"});
  m_a.solutions.FindSolution(10)->AddQuantity(L"Missing", ValueState(1, 15, 1));
  io::CBlock clipboard = CopyReports({source});
  refhost::RecordingPasteListener listener;
  VelmorCommand cmd;
  ASSERT_TRUE(m_b.mgr->PasteReports(clipboard, &listener, &cmd));
  cmd.EndDo();
  // The report still arrives in B, but with no trace. The trace is dropped whole rather than
  // pasted with an unreadable expression.
  EXPECT_TRUE(m_b.Report(m_b.ReportIDs().back()).GetTraces().empty());
  // The message argument joins the report and trace names with a colon.
  EXPECT_EQ((std::vector<std::vector<AString>>{{L"17008", L"error", L"R:T"}}), reptest::PostedWithArgs());
}

// ---- paste of traces ----

TEST_F(ReportCopyPasteTest, TracesPastedIntoAReportAppendWithUniqueNamesAndGoWithOneUndo) {
  const long source = AddSourceReport();
  // The target already holds a trace named T, so every pasted T must be renamed.
  std::unique_ptr<rep::TraceDefinition> held = m_b.MakeTrace(21, L"T", {L"Gain"}, Subsweeps({FreqSelection({3})}));
  const long target = m_b.AddReport(L"Target", {held.get()});
  io::CBlock clipboard = CopyAllTraces(source);

  refhost::RecordingPasteListener listener;
  VelmorCommand cmd;
  // Both pastes go into the same command, so the single Undo below must take out both pasted
  // traces together.
  ASSERT_TRUE(m_b.mgr->PasteTraces(target, clipboard, &listener, &cmd));
  ASSERT_TRUE(m_b.mgr->PasteTraces(target, clipboard, &listener, &cmd));
  cmd.EndDo();
  const std::vector<AString> names = TraceNames(m_b, target);
  ASSERT_EQ(3u, names.size());
  // The three names are distinct: the held T plus two renamed copies.
  EXPECT_EQ(3u, std::set<AString>(names.begin(), names.end()).size());
  EXPECT_EQ(AString(L"T"), names[0]);
  // Re-bound to RUN1, the pasted trace plots RUN1's points, not the source's.
  const auto* pasted = dynamic_cast<const rep::TraceDefinition*>(m_b.Report(target).GetTraces().back());
  // The pasted trace is on solution 21. Of the source's Freq 1 and 2, only 2 remains, because RUN1
  // has no Freq 1.
  EXPECT_EQ(21, pasted->GetDesignSolutionDefinition().GetSolutionID());
  EXPECT_EQ(std::vector<AString>{L"2"},
            SelectedTexts(pasted->GetPointsetDefinition()->GetSubsweepDefParamsContainer()[0]));
  auto* info = dynamic_cast<rep::ReportDefinitionCmdInfo*>(
      m_b.owner.GetContextedInfoFromCmd(&cmd, m_b.owner.GetCmdInfoSourceForReports()));
  std::set<long> edited, newTraces;
  info->GetEditedReportIDs(edited);
  info->GetNewTraceIDs(newTraces, target);
  // Pasting traces counts as an edit of the target report, not as a new report. The command
  // records two new traces under that report.
  EXPECT_EQ(std::set<long>{target}, edited);
  EXPECT_EQ(2u, newTraces.size());

  cmd.Undo();
  EXPECT_EQ(std::vector<AString>{L"T"}, TraceNames(m_b, target));
  cmd.Redo();
  EXPECT_EQ(names, TraceNames(m_b, target));
}

TEST_F(ReportCopyPasteTest, TracesOfSeveralClipboardReportsGetNamesUniqueAmongThemselves) {
  // Each source report holds one trace named T. A reports clipboard can also be pasted as traces,
  // putting both T traces into one report.
  const io::CBlock clipboard = CopyReports({AddSourceReport(L"R1"), AddSourceReport(L"R2")});
  const long target = m_b.AddReport(L"Target", {});
  refhost::RecordingPasteListener listener;
  VelmorCommand cmd;
  // Each paste in this file works on its own copy of the clipboard block.
  io::CBlock taken(clipboard);
  ASSERT_TRUE(m_b.mgr->PasteTraces(target, taken, &listener, &cmd));
  cmd.EndDo();
  const std::vector<AString> names = TraceNames(m_b, target);
  ASSERT_EQ(2u, names.size());
  EXPECT_EQ(AString(L"T"), names[0]);
  // No target trace was named T, so the first keeps its name. The second must differ from it,
  // because the two clipboard reports' traces meet in one report.
  EXPECT_NE(names[0], names[1]);
}

// Reports of several traces, pasted as traces and as reports: every trace of every clipboard
// report arrives, in its order, with its expressions, and goes and comes back with undo and redo.
TEST_F(ReportCopyPasteTest, EveryTraceOfReportsOfSeveralTracesArrives) {
  // Every trace selects Freq 2 and 3. RUN1 holds both values, so no 17012 message is posted and
  // the final empty-messages check holds.
  const auto trace = [this](const AString& name, const AString& expression) {
    return m_a.MakeTrace(10, name, {expression}, Subsweeps({FreqSelection({2, 3})}));
  };
  const std::unique_ptr<rep::TraceDefinition> a = trace(L"A", L"S11"), b = trace(L"B", L"Gain"),
                                              c = trace(L"C", L"Gain*2"), d = trace(L"D", L"Gain");
  const long r1 = m_a.AddReport(L"R1", {a.get(), b.get(), c.get()});
  // Trace A is in both reports. Pasted as traces into one report, the second A must be renamed;
  // pasted as reports, each A keeps its name.
  const long r2 = m_a.AddReport(L"R2", {d.get(), a.get()});
  std::unique_ptr<rep::TraceDefinition> held = m_b.MakeTrace(21, L"Held", {L"S11"}, Subsweeps({FreqSelection({3})}));
  const long target = m_b.AddReport(L"Target", {held.get()});
  std::vector<long> r1Traces;
  m_a.Report(r1).GetTraceIDs(r1Traces);
  io::CBlock selection(L"Clipboard");
  // Only the first and third traces of R1 (A and C) are copied. B is skipped.
  ASSERT_TRUE(m_a.mgr->CopyTraces(selection, nullptr, r1, {r1Traces[0], r1Traces[2]}));
  typedef std::vector<std::vector<AString>> Traces;
  const Traces heldOnly = {{L"Held", L"S11"}};

  struct Case {
    const char* why;
    io::CBlock clipboard;
    Traces expected;  // in the target after the paste
  };
  // In the first case the six rows are Held, then R1's three traces, then R2's two. R2's A arrives
  // as A1 because A already came from R1.
  const Case cases[] = {
      {"two reports of three and two traces", CopyReports({r1, r2}),
       {{L"Held", L"S11"}, {L"A", L"S11"}, {L"B", L"Gain"}, {L"C", L"Gain*2"}, {L"D", L"Gain"}, {L"A1", L"S11"}}},
      {"two of a report's three traces", selection, {{L"Held", L"S11"}, {L"A", L"S11"}, {L"C", L"Gain*2"}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    // The const clipboard of each case is copied, so the case table itself is never handed to a
    // paste.
    io::CBlock taken(k.clipboard);
    refhost::RecordingPasteListener listener;
    VelmorCommand cmd;
    ASSERT_TRUE(m_b.mgr->PasteTraces(target, taken, &listener, &cmd));
    cmd.EndDo();
    EXPECT_EQ(k.expected, NamesAndExpressions(m_b, target));
    cmd.Undo();
    EXPECT_EQ(heldOnly, NamesAndExpressions(m_b, target));
    cmd.Redo();
    EXPECT_EQ(k.expected, NamesAndExpressions(m_b, target));
    // The final undo returns the target to Held alone, so the next case starts from the same
    // state.
    cmd.Undo();
  }

  // As reports, each keeps its own traces.
  refhost::RecordingPasteListener listener;
  VelmorCommand cmd;
  io::CBlock clipboard = CopyReports({r1, r2});
  // As reports, R1 and R2 keep their names in B because B holds only Target. Each report's traces
  // keep their own names and order.
  ASSERT_TRUE(m_b.mgr->PasteReports(clipboard, &listener, &cmd));
  cmd.EndDo();
  const std::vector<long> ids = m_b.ReportIDs();
  ASSERT_EQ(3u, ids.size());
  EXPECT_EQ((std::vector<AString>{L"Target", L"R1", L"R2"}), m_b.ReportNames());
  EXPECT_EQ((Traces{{L"A", L"S11"}, {L"B", L"Gain"}, {L"C", L"Gain*2"}}), NamesAndExpressions(m_b, ids[1]));
  EXPECT_EQ((Traces{{L"D", L"Gain"}, {L"A", L"S11"}}), NamesAndExpressions(m_b, ids[2]));
  EXPECT_TRUE(Messages().Posted().empty());
}

TEST_F(ReportCopyPasteTest, ATracePastedIntoItsOwnDesignSelectsTheSamePoints) {
  const long source = AddSourceReport();
  // The source report then holds the original trace followed by its pasted copy.
  const auto& traces = PasteAllTracesIntoTheirReport(source);
  ASSERT_EQ(2u, traces.size());
  const auto* original = dynamic_cast<const rep::TraceDefinition*>(traces.front());
  const auto* copy = dynamic_cast<const rep::TraceDefinition*>(traces.back());
  EXPECT_NE(original->GetID(), copy->GetID());
  // Pasted within its own design, the copy stays on the same solution definition instead of being
  // bound anew.
  EXPECT_EQ(original->GetDesignSolutionDefinition(), copy->GetDesignSolutionDefinition());
  EXPECT_EQ(PointsetWritten(original), PointsetWritten(copy));
  EXPECT_TRUE(Messages().Posted().empty());
}

// Held: a point set with both containers, its specifiable subsweep holding values of its own and
// its families over W, pastes into its own design byte for byte.
TEST_F(ReportCopyPasteTest, APointsetWithBothContainersPastesByteForByte) {
  // Solution 10 gains an L sweep over 1, 2, 3 mm and a W sweep over 1, 2, so the point set's L
  // selection and W families have sweeps to refer to.
  refhost::ReferenceSolution& s = *m_a.solutions.FindSolution(10);
  s.AddSweep(s.AddVariable(L"L", Value(1.0, Units::kMm), false), {1, 2, 3}, false, 3);
  s.AddSweep(s.AddVariable(L"W", Value(1.0, 90), false), {1, 2});
  DoubleColumn selected(Units::kMm), overriding(Units::kMm);
  // The selected L value 1.5 and the overriding value 7 are not among L's sweep values 1, 2, 3.
  // The paste must carry them unchanged all the same.
  selected.AppendValues({1.5});
  overriding.AppendValues({1.5, 7});
  auto* specifiable = new SpecifiableSubsweepDefParams(L"L", rep::kSelectedValuesChoice, &selected);
  specifiable->SetOverridingColumnData(&overriding);
  SubsweepDefParamsContainer ifInFamilies;
  auto* second = new SpecifiableSubsweepDefParams(L"L", rep::kAllValuesChoice);
  second->SetOverridingColumnData(&overriding);
  ifInFamilies.PushBackAndOwn(second);
  // There are two families, one for W = 1 and one for W = 2.
  std::vector<VariableValuesDefParams> families(2);
  families[0].AddVariableValue(L"W", Value(1.0, 90));
  families[1].AddVariableValue(L"W", Value(2.0, 90));
  rep::PointsetDefinition pointset(Subsweeps({FreqSelection({1, 2}), specifiable}), families, ifInFamilies);
  rep::TraceDefinition trace(*m_a.mgr, L"T", {L"S11"}, m_a.Dsd(10), pointset, ExtTraceInfo(),
                             m_a.owner.GetDesignInstanceID(), false, nullptr);
  const long source = m_a.AddReport(L"R", {&trace});
  const auto& traces = PasteAllTracesIntoTheirReport(source);
  ASSERT_EQ(2u, traces.size());
  const io::CBlock original = PointsetWritten(traces.front());
  // The check confirms that the second container is actually written, so the equality below covers
  // it too.
  ASSERT_NE(nullptr, original.FindBlock(L"SpecifiableSubsweepsIfInFamilies"));
  EXPECT_EQ(original, PointsetWritten(traces.back()));
  EXPECT_TRUE(Messages().Posted().empty());
}

// A trace over a synchronized subsweep (X = 1 2 3 with Y = 30 20 10) keeps its point set when
// pasted into its own report and into another design whose sweep holds fewer of its values.
TEST_F(ReportCopyPasteTest, ATraceOverASynchronizedSubsweepPastesWithItsPointSet) {
  // The synchronized sweep pairs X with Y = 30, 20, 10 position by position. Each member's
  // variable starts at its first value.
  const auto addSynchronized = [](refhost::ReferenceSolution& s, const std::vector<double>& xs) {
    auto member = [&s](const wchar_t* name, const std::vector<double>& values) {
      Variable* v = s.AddVariable(name, Value(values.front(), 90), false);
      auto* column = new DoubleColumn(90);
      for (double x : values) column->AddValue(x, false);
      return new ::Sweep(name, v, column);
    };
    s.AddSweep(
        std::make_unique<SynchronizedSweep>(std::vector<::Sweep*>{member(L"X", xs), member(L"Y", {30, 20, 10})}));
  };
  addSynchronized(*m_a.solutions.FindSolution(10), {1, 2, 3});
  // B's solution 21 has X over 1, 2 and 4, so of the selected X values 1 and 3, only 1 can survive
  // there.
  addSynchronized(*m_b.solutions.FindSolution(21), {1, 2, 4});
  DoubleColumn selected(90);
  selected.AddValue(1, false);
  selected.AddValue(3, false);
  std::unique_ptr<rep::TraceDefinition> trace = m_a.MakeTrace(
      10, L"T", {L"S11"},
      Subsweeps({FreqSelection({2}), new SynchronizedSubsweepDefParams(L"X", rep::kSelectedValuesChoice, &selected)}));
  const long source = m_a.AddReport(L"R", {trace.get()});
  const long target = m_b.AddReport(L"Target", {});
  // This returns null when the trace is not computed, when it has no point set, or when X's
  // definition is not a synchronized one. ASSERT_NE below then fails instead of crashing.
  const auto synchronizedOf = [](const rep::BaseTraceDefinition* t) -> const SynchronizedSubsweepDefParams* {
    const auto* computed = dynamic_cast<const rep::TraceDefinition*>(t);
    const rep::IPointsetDefinition* pointset = computed ? computed->GetPointsetDefinition() : nullptr;
    const AbstractSubsweepDefParams* def =
        pointset ? pointset->GetSubsweepDefParamsContainer().GetDefParamsFromSweepName(L"X") : nullptr;
    return dynamic_cast<const SynchronizedSubsweepDefParams*>(def);
  };
  const auto texts = [](const SynchronizedSubsweepDefParams* def) {
    std::vector<AString> out;
    // The loop stops at once when there is no definition or no selected-values column, giving an
    // empty list.
    for (size_t i = 0; def && def->GetSelectedValues() && i < def->GetSelectedValues()->GetCount(); ++i)
      out.push_back(def->GetSelectedValues()->GetSingleValueText(i));
    return out;
  };

  refhost::RecordingPasteListener listener;
  VelmorCommand cmd;
  io::CBlock own = CopyAllTraces(source);
  // The other design gets its own copy of the clipboard, so each of the two pastes reads an unused
  // block.
  io::CBlock other(own);
  // Both pastes are recorded in one command, and the same listener hears both.
  EXPECT_TRUE(m_a.mgr->PasteTraces(source, own, &listener, &cmd));
  EXPECT_TRUE(m_b.mgr->PasteTraces(target, other, &listener, &cmd));
  cmd.EndDo();

  const auto& traces = m_a.Report(source).GetTraces();
  ASSERT_EQ(2u, traces.size()) << "pasted into its own report";
  EXPECT_EQ(PointsetWritten(traces.front()), PointsetWritten(traces.back()));
  ASSERT_EQ(1u, m_b.Report(target).GetTraces().size()) << "pasted into the other design";
  const SynchronizedSubsweepDefParams* pasted = synchronizedOf(m_b.Report(target).GetTraces().front());
  ASSERT_NE(nullptr, pasted);
  EXPECT_EQ(rep::kSelectedValuesChoice, pasted->GetSubsweepDefChoiceType());
  // X = 3 is gone because B's sweep lacks it. The choice is still "selected values" and does not
  // fall back to all values.
  EXPECT_EQ((std::vector<AString>{L"1"}), texts(pasted)) << "the values the sweep still holds";
  std::vector<int> ids;
  for (const auto& posted : Messages().Posted()) ids.push_back(posted.message.GetMessageID());
  // The Freq selection of 2 exists in RUN1, so the one 17012 is about X alone. The paste into A
  // posts nothing.
  EXPECT_EQ(std::vector<int>{17012}, ids) << "only the value the other design lacks is told";
}

// A pasted trace is a new trace of the target: a version the clipboard brings from another
// manager, or shares with its source, would let the target issue it again and an edit of the
// trace then look like no edit to the data computed for it.
TEST_F(ReportCopyPasteTest, PastedTracesTakeVersionsTheTargetNeverIssuesAgain) {
  // Fifty versions are drawn from A, so a version carried over from A would lie beyond anything B
  // has issued.
  for (int i = 0; i < 50; ++i) m_a.mgr->GetNewVersionID();  // A's versions run ahead of B's
  const long source = AddSourceReport();
  const long target = m_b.AddReport(L"Target", {});
  const io::CBlock reports = CopyReports({source});
  const io::CBlock traces = CopyAllTraces(source);
  refhost::RecordingPasteListener listener;
  VelmorCommand cmd;
  // Each round pastes the report into B, the traces into B's Target, and the traces back into A's
  // source report. Two rounds give the counts checked below.
  for (int paste = 0; paste < 2; ++paste) {
    io::CBlock clipboard(reports);
    ASSERT_TRUE(m_b.mgr->PasteReports(clipboard, &listener, &cmd));
    io::CBlock clipboardOfTraces(traces);
    ASSERT_TRUE(m_b.mgr->PasteTraces(target, clipboardOfTraces, &listener, &cmd));
    io::CBlock ownDesign(traces);
    ASSERT_TRUE(m_a.mgr->PasteTraces(source, ownDesign, &listener, &cmd));
  }
  cmd.EndDo();
  for (reptest::PasteDesign* d : {&m_a, &m_b}) {
    std::set<long> versions;
    size_t held = 0;
    for (const rep::ReportDefinition* report : d->mgr->GetReports())
      for (const rep::BaseTraceDefinition* trace : report->GetTraces()) {
        ++held;
        versions.insert(trace->GetVersionID());
        // Each version is below the next one the trace's own manager will hand out, so that
        // manager can never issue it again.
        EXPECT_LT(trace->GetVersionID(), d->mgr->PeekNextVersionID()) << trace->GetName().c_str();
      }
    // A holds the source trace plus two pasted copies, making 3. B holds two pasted reports of one
    // trace each plus two traces in Target, making 4.
    EXPECT_EQ(d == &m_a ? 3u : 4u, held);
    EXPECT_EQ(held, versions.size());  // no two traces share one
  }
  // An edit of a pasted trace renews its version from the target's server, not the source's.
  rep::BaseTraceDefinition& pasted = *m_b.Report(target).GetTraces().back();
  // The next version B will issue is read first. The edit must take exactly that version and
  // advance B's counter by one.
  const long issued = m_b.mgr->PeekNextVersionID();
  pasted.UpdateVersionID();
  EXPECT_EQ(issued, pasted.GetVersionID());
  EXPECT_EQ(issued + 1, m_b.mgr->PeekNextVersionID());
}

// Paste moves what it read from the clipboard into the target as copies, not through text once
// more: the copies must hold all that a write of their blocks and a read there would.
TEST_F(ReportCopyPasteTest, CopiesIntoTheTargetHoldWhatAWriteAndReadWould) {
  // The Y axis 2 setting and the histogram parameters differ from their defaults, so a copy that
  // lost either would write different text.
  ExtTraceInfo info;
  info.SetYAxis(rep::kYAxis2);
  DisplayHistogramAcrossTraceFamiliesParameters histogram;
  const rep::PointsetDefinition pointset(Subsweeps({FreqSelection({1, 2})}), {});
  rep::TraceDefinition computed(*m_a.mgr, L"C", {L"Freq", L"S11"}, m_a.Dsd(10), pointset, info, 1, false, &histogram);
  rep::ImportedTraceDefinition plain(*m_a.mgr, L"file.csv", std::vector<AString>{L"Freq", L"Y"}, ExtTraceInfo());
  // Three imported traces are used: one with two curves of data, one with a tree of one leaf, and
  // one with no data set at all.
  plain.SetTraceData(reptest::TwoCurvesOverFreq(*m_a.mgr, 0));
  rep::ImportedTraceDefinition composite(*m_a.mgr, L"tree.csv", std::vector<AString>{L"Time", L"E"}, info);
  composite.SetTraceData(reptest::OneLeafOverTime(*m_a.mgr, 0));
  rep::ImportedTraceDefinition bare(*m_a.mgr, L"lost.csv", std::vector<AString>{L"x"}, ExtTraceInfo());
  m_a.AddReport(L"R1", {&computed, &plain});
  // The same computed object is added to both reports.
  const long r2 = m_a.AddReport(L"R2", {&composite, &bare, &computed});
  // Edited after joining: the undo version and the version move on.
  VelmorCommand edit;
  // The last trace of R2 is edited through a command after joining its report, so its versions no
  // longer match those it joined with.
  ASSERT_TRUE(m_a.mgr->SetTraceExtendedTraceInfo(ExtTraceInfo(), m_a.Report(r2).GetTraces().back()->GetID(), &edit));
  edit.EndDo();

  // All reports of a manager are written into one block, and that block's text is returned as
  // UTF-8, so two managers compare as strings.
  const auto written = [](rep::ReportManager& mgr) {
    io::CBlock block(L"Reports");
    std::vector<long> ids;
    mgr.GetReportIDs(ids);
    mgr.WriteReportsOfBlock(block, ids);
    return io::BlockToText(block).ToUtf8();
  };
  const std::string before = written(*m_a.mgr);

  // Traces appended to a report held already, as a paste of traces does; copies leave the
  // source whole.
  rep::ReportDefinition& source = m_a.Report(r2);
  // All three trace IDs of R2 are written, so the read and the copies cover the composite, bare
  // and edited computed traces alike.
  std::vector<long> traceIDs;
  source.GetTraceIDs(traceIDs);
  io::CBlock traces(L"Traces");
  source.WriteTraceDefBlock(traces, traceIDs);
  rep::ReportManager readTraces(&m_b.owner, true);
  rep::ReportManager copiedTraces(&m_b.owner, true);
  // Both managers are built the same way and given one empty report named Into, so the only
  // difference between them is how the traces arrive.
  for (rep::ReportManager* mgr : {&readTraces, &copiedTraces})
    mgr->AddReportDefinition(*mgr->CreateReportDefinition(L"Into"), nullptr);
  readTraces.GetReports().front()->ReadTraceDefBlocks(traces);
  // Three copies are appended, one per trace of R2.
  EXPECT_EQ(3u, copiedTraces.GetReports().front()->AppendCopiesOf(source.GetTraces()).size());
  EXPECT_EQ(written(readTraces), written(copiedTraces));
  // After the copies, A's text matches what it was before them, so copying left the source reports
  // unchanged.
  EXPECT_EQ(before, written(*m_a.mgr));

  // Whole reports taken from a manager about to go, as a paste of reports does.
  io::CBlock block(L"Reports");
  // Both of A's reports are written. Their text is the reference for what the taking manager must
  // hold.
  std::vector<long> ids = m_a.ReportIDs();
  m_a.mgr->WriteReportsOfBlock(block, ids);
  rep::ReportManager read(&m_b.owner, true);
  read.ReadReportsOfBlock(block);
  rep::ReportManager taken(&m_b.owner, true);
  // The text for the read above is written before this call, so the reference does not depend on
  // what taking leaves in A.
  EXPECT_EQ(2u, taken.AppendReportsTakenFrom(*m_a.mgr).size());
  EXPECT_EQ(written(read), written(taken));
}

// ---- refusals and damaged clipboards ----

TEST_F(ReportCopyPasteTest, APasteThatCannotBeRecordedChangesNothing) {
  Adopt(m_a.outputVariables, L"Twice", L"Gain*2");
  // The trace reads the output variable Twice. A successful paste would therefore also add Twice
  // to B.
  const long source = AddSourceReport(L"R", {L"Twice"});
  io::CBlock clipboard = CopyReports({source});
  refhost::RecordingPasteListener listener;
  VelmorCommand cmd;
  // A paste is refused without a command to record into or without a listener.
  EXPECT_FALSE(m_b.mgr->PasteReports(clipboard, &listener, nullptr));
  EXPECT_FALSE(m_b.mgr->PasteReports(clipboard, nullptr, &cmd));
  // B holds no reports at all, so the source's ID from design A is unknown in B. That makes two
  // reasons to refuse this paste.
  EXPECT_FALSE(m_b.mgr->PasteTraces(source, clipboard, &listener, nullptr));
  EXPECT_FALSE(m_b.mgr->PasteTraces(4242, clipboard, &listener, &cmd));  // no such report in B
  cmd.EndDo();
  EXPECT_TRUE(m_b.ReportIDs().empty());
  EXPECT_EQ(nullptr, m_b.outputVariables.FindOutputVariable(L"Twice"));
  EXPECT_TRUE(listener.Calls().empty());
  // None of the refused pastes left anything behind: no report, no variable, no listener call and
  // no recorded state.
  EXPECT_EQ(0u, cmd.GetNumDeltaStates());
}

TEST_F(ReportCopyPasteTest, OutputVariablesJoinTheTargetOncePerNameAndStayWithoutReports) {
  // Twice, Same and Clash get IDs 1, 2 and 3 in A.
  Adopt(m_a.outputVariables, L"Twice", L"Gain*2");
  Adopt(m_a.outputVariables, L"Same", L"Gain");
  Adopt(m_a.outputVariables, L"Clash", L"Gain");
  const long source = AddSourceReport(L"R", {L"Twice+Same+Clash"});
  // B's "same" matches A's "Same" by name ignoring case, with the same type. "CLASH" matches by
  // name but is built with ValueState(2, 15, 1), which the inline comment calls another type.
  Adopt(m_b.outputVariables, L"same", L"Gain*3");                        // same name and type
  Adopt(m_b.outputVariables, L"CLASH", L"S11", ValueState(2, 15, 1));  // same name, another type
  io::CBlock copied = CopyReports({source});
  io::CBlock withoutReports(L"Clipboard");
  // Only the interpreters' block is copied over, so this clipboard has variables but no reports.
  withoutReports << *copied.FindBlock(L"AllTracesInterpreter");

  refhost::RecordingPasteListener listener;
  VelmorCommand cmd;
  // With no reports to paste, PasteReports returns false. The variables still join, as the checks
  // below show.
  EXPECT_FALSE(m_b.mgr->PasteReports(withoutReports, &listener, &cmd));
  EXPECT_SOFT_ASSERT("0");  // the clash
  cmd.EndDo();
  std::vector<OutputVariable*> held;
  m_b.outputVariables.GetOutputVariables(held, nullptr);
  ASSERT_EQ(3u, held.size());
  EXPECT_EQ(AString(L"same"), held[0]->GetName());
  // B keeps its own same and CLASH. Neither of A's Same and Clash replaces them or is added beside
  // them.
  EXPECT_EQ(AString(L"CLASH"), held[1]->GetName());
  EXPECT_EQ(AString(L"Twice"), held[2]->GetName());
  // Twice arrives after B's two variables (IDs 1 and 2), so it gets the next ID, 3, rather than
  // its ID in A.
  EXPECT_EQ(3, held[2]->GetID());  // a new ID of the target
  EXPECT_TRUE(m_b.ReportIDs().empty());
}

TEST_F(ReportCopyPasteTest, DamagedClipboardsPasteWhatTheyCan) {
  const long source = AddSourceReport();
  const io::CBlock good = CopyReports({source});

  // Without the interpreters the report comes, its trace (no source known, no choice) does not.
  {
    // The clipboard keeps the Reports block and drops AllTracesInterpreter, so nothing names the
    // solution the trace came from.
    io::CBlock clipboard(L"Clipboard");
    clipboard << *good.FindBlock(L"Reports");
    refhost::RecordingPasteListener listener;
    VelmorCommand cmd;
    EXPECT_TRUE(m_b.mgr->PasteReports(clipboard, &listener, &cmd));
    EXPECT_SOFT_ASSERT("0");
    cmd.EndDo();
    EXPECT_EQ(std::vector<AString>{L"R"}, m_b.ReportNames());
    EXPECT_TRUE(m_b.Report(m_b.ReportIDs().back()).GetTraces().empty());
    // 17008 is the only message: the trace is dropped, not rebound with a guess.
    EXPECT_EQ(std::vector<int>{17008}, Messages().PostedIDs());
    Messages().Clear();
  }
  // Interpreter items that are no blocks, or lack their ID or their two sub-blocks.
  {
    // A value named TraceInterpreter, a block with no ID, and a block with an ID but neither
    // sub-block. Each is skipped, and the three plus one more give the four soft asserts expected
    // below.
    io::CBlock perTrace(L"PerTraceInterpreter");
    perTrace << io::NamedValue(L"TraceInterpreter", 5L);
    io::CBlock withoutID(L"TraceInterpreter");
    withoutID << io::CBlock(L"ProductTraceInterpreterBlock");
    perTrace << withoutID;
    io::CBlock bare(L"TraceInterpreter");
    bare << io::NamedValue(L"ID", 77L);
    perTrace << bare;
    io::CBlock all(L"AllTracesInterpreter");
    all << perTrace;
    io::CBlock clipboard(L"Clipboard");
    clipboard << *good.FindBlock(L"Reports") << all;
    refhost::RecordingPasteListener listener;
    VelmorCommand cmd;
    EXPECT_TRUE(m_b.mgr->PasteReports(clipboard, &listener, &cmd));
    for (int i = 0; i < 4; ++i) EXPECT_SOFT_ASSERT("0");
    cmd.EndDo();
    // The first damaged paste already added R, so this paste brings the count to two. The report
    // pastes even when every interpreter item is unusable.
    EXPECT_EQ(2u, m_b.ReportIDs().size());
    // No call of op 3, which in the first paste test carries the clipboard's solution ID, is made
    // for these items.
    for (const auto& call : listener.Calls()) EXPECT_NE(3, call.op);
    Messages().Clear();
  }
  // A trace block without its point set: read in part, and told so; not fixed up, it goes with 17008.
  {
    io::CBlock clipboard = good;
    io::CBlock* report = clipboard.FindBlockForEdit(L"Reports")->GetBlockForEdit(0);
    // Renaming the point-set block means the trace reader does not find it under its expected
    // name.
    report->FindBlockForEdit(L"TraceDef")->FindBlockForEdit(L"PointsetDefinition")->SetName(L"Lost");
    refhost::RecordingPasteListener listener;
    VelmorCommand cmd;
    EXPECT_TRUE(m_b.mgr->PasteReports(clipboard, &listener, &cmd));
    cmd.EndDo();
    // The read raises its own soft asserts. They are cleared here so they do not count against
    // other checks.
    orvex::test::Asserts().Clear();  // the damaged trace block's own read assertions
    EXPECT_TRUE(m_b.Report(m_b.ReportIDs().back()).GetTraces().empty());
    for (const auto& call : listener.Calls()) EXPECT_NE(7, call.op);
    // 24464 comes first, from reading the trace block in part, then 17008 for the trace that goes.
    EXPECT_EQ(std::vector<int>({24464, 17008}), Messages().PostedIDs());
  }
}

// ---- names of output variables ----

// Design B's solution 30 "Values" over F = 1 2 3 (minor) and L = 1 2 (major points), where
// Gain = F L and the quantity Loss = 7 F L; B's report plots F and Loss over every point.
struct ValuesOfB {
  // The temporary-directory file service and the design solution definition make solution 30's
  // values loadable for Shown.
  explicit ValuesOfB(reptest::PasteDesign& b) : b(b) {
    b.solutions.UseTempDirFileService();
    refhost::ReferenceSolution& s = b.solutions.AddSolution(30, L"Values");
    s.AddSupportedReportType(1);
    Variable* f = s.AddVariable(L"F", Value(1.0, Units::kNoUnit), false);
    // The third argument is true only for L, matching "major points" in the comment above. One
    // instance is added per L value below.
    Variable* l = s.AddVariable(L"L", Value(1.0, Units::kNoUnit), true);
    // times(k) builds a quantity whose value at a point is k times F times L, with zero imaginary
    // part.
    const auto times = [f, l](double k) {
      return [f, l, k](const VariableValues& at) {
        return AComplex<double>(k * at.GetVariableValue(f)->GetValue() * at.GetVariableValue(l)->GetValue(), 0);
      };
    };
    s.AddQuantity(L"Gain", ValueState(1, 15, 1), times(1));
    s.AddQuantity(L"Loss", ValueState(1, 15, 1), times(7));
    s.AddSweep(f, {1, 2, 3});
    s.AddSweep(l, {1, 2});
    for (double lv : {1.0, 2.0}) {
      VariableValues p;
      p.SetVariableValue(l, Value(lv, Units::kNoUnit));
      s.AddInstance(p);
    }
    b.solutions.AddDesignSolutionDefinition(b.Dsd(30));
    SubsweepDefParamsContainer defs;
    for (const wchar_t* name : {L"F", L"L"})
      defs.PushBackAndOwn(s.GetSweepOfVariable(name, SimValueContext(), 1)->CreateDefaultSubsweepDefParams());
    std::unique_ptr<rep::TraceDefinition> trace = b.MakeTrace(30, L"Own", {L"F", L"Loss"}, defs);
    reportID = b.AddReport(L"Own", {trace.get()});
  }
  // The cache is cleared on the owner when this object goes. The value test sets the cache to its
  // own member before building this object.
  ~ValuesOfB() { b.owner.SetSimValueCache(nullptr); }

  std::vector<double> Shown() {
    // The report is updated before reading, so the values come from the current expressions and
    // output variables.
    reptest::UpdateReportCountingLoads(*b.mgr, reportID, b.designID, 30);
    std::vector<long> ids;
    b.Report(reportID).GetTraceIDs(ids);
    rep::ITraceData* data = b.mgr->GetReportDataManagerForEdit()->GetITraceData(ids.at(0));
    // Column 1 holds the second component, Loss, because F is component 0. A missing data set or
    // column yields an empty vector.
    const Column* column = data ? data->GetDataColumn(1) : nullptr;
    return column && column->GetDoubleColumn() ? column->GetDoubleColumn()->GetValues() : std::vector<double>();
  }

  reptest::PasteDesign& b;
  long reportID = 0;
};

// The texts of the messages 24464 posted since the last call, each an error; the paste's own
// messages about traces are not looked at.
std::vector<AString> TakeTexts() {
  // Only 24464 messages are collected. The clear below still drops every posted message, so the
  // next call starts empty.
  std::vector<AString> texts;
  for (const auto& posted : Messages().Posted()) {
    if (posted.message.GetMessageID() != 24464) continue;
    EXPECT_EQ(VelmorMessage::kError, posted.message.GetSeverity());
    // A message without arguments gives an empty text, so the vector keeps one entry per message.
    texts.push_back(posted.message.GetArgs().empty() ? AString() : posted.message.GetArgs()[0]);
  }
  Messages().Clear();
  return texts;
}

TEST_F(ReportCopyPasteTest, APastedVariableNeverTakesTheNameOfTheTargetsQuantity) {
  m_b.owner.SetSimValueCache(&m_b.cache);
  ValuesOfB values(m_b);
  // Loss is 7 F L over F = 1, 2, 3. For L = 1 that gives 7, 14, 21; for L = 2 it gives 14, 28, 42.
  const std::vector<double> own{7, 14, 21, 14, 28, 42};
  ASSERT_EQ(own, values.Shown());
  // A's variable Loss is Gain*2. If it took the place of B's quantity, B's trace would read 2 F L
  // and show 2, 4, 6, 4, 8, 12 instead.
  Adopt(m_a.outputVariables, L"Loss", L"Gain*2");
  const long source = AddSourceReport(L"R", {L"Loss"});
  io::CBlock clipboard = CopyAllTraces(source);
  // Copying posts nothing of interest here, so the check below sees only the paste's messages.
  Messages().Clear();

  refhost::RecordingPasteListener listener;
  VelmorCommand cmd;
  // The traces are pasted into B's own report on solution 30, so the quantity Loss of "Values" is
  // what the variable's name meets.
  EXPECT_TRUE(m_b.mgr->PasteTraces(values.reportID, clipboard, &listener, &cmd));
  cmd.EndDo();
  EXPECT_EQ(std::vector<AString>{L"The output variable \"Loss\" is not pasted: the solution \"Values\" has a quantity "
                                 L"or an output variable of that name, which stands for it."},
            TakeTexts());
  EXPECT_EQ(nullptr, m_b.outputVariables.FindOutputVariable(L"Loss"));
  EXPECT_EQ(own, values.Shown());

  // After undo, B's values are unchanged.
  cmd.Undo();
  EXPECT_EQ(own, values.Shown());

  io::CBlock reports(L"Reports"), variables(L"Variables");
  ASSERT_EQ(io::kNoError, m_b.mgr->DoDataExchange(reports, false));
  ASSERT_EQ(io::kNoError, m_b.outputVariables.DoDataExchange(variables, false));
  // Reports and variables are reopened from what was written. The variable manager is read first
  // and set on the owner before the report manager reads.
  rep::OutputVariableMgr reopened(&m_b.solutions);
  m_b.owner.SetOutputVariableMgr(&reopened);
  ASSERT_EQ(io::kNoError, reopened.DoDataExchange(variables, true));
  m_b.mgr = std::make_unique<rep::ReportManager>(&m_b.owner, true);
  ASSERT_EQ(io::kNoError, m_b.mgr->DoDataExchange(reports, true));
  EXPECT_EQ(own, values.Shown());
  EXPECT_TRUE(TakeTexts().empty());
  // The owner must stop pointing at reopened, a local that is destroyed when the test ends.
  m_b.owner.SetOutputVariableMgr(&m_b.outputVariables);
}

TEST_F(ReportCopyPasteTest, ReadsKeepOneVariablePerNameAndTellOfOddOnes) {
  struct Item {
    const wchar_t* name;
    const wchar_t* text;
  };
  struct Case {
    std::vector<Item> items;
    std::vector<AString> projectHolds, projectTells, clipboardHolds, clipboardTells;
    const char* why;
  };
  // The two texts are appended to the quoted variable name to form the expected messages.
  const AString leftOut = L"\" is left out: a variable of that name was read before it.";
  const AString itself = L"\" refers to itself, directly or through other output variables: it has no values.";
  const Case cases[] = {
      {{{L"Twice", L"Gain*2"}, {L"Twice", L"Gain*7"}},
       {L"Twice"}, {L"The output variable \"Twice" + leftOut},
       {L"Twice"}, {L"The output variable \"Twice" + leftOut},
       "a name repeated"},
      {{{L"Twice", L"Gain*2"}, {L"TWICE", L"Gain*7"}},
       {L"Twice"}, {L"The output variable \"TWICE" + leftOut},
       {L"Twice"}, {L"The output variable \"TWICE" + leftOut},
       "a name repeated in another case"},
      {{{L"Self", L"Self*2"}},
       {L"Self"}, {L"The output variable \"Self" + itself},
       {L"Self"}, {L"The output variable \"Self" + itself},
       "a cycle of one"},
      {{{L"A", L"B+1"}, {L"B", L"a*2"}, {L"C", L"A*3"}},
       {L"A", L"B", L"C"}, {L"The output variable \"A" + itself, L"The output variable \"B" + itself},
       {L"A", L"B", L"C"}, {L"The output variable \"A" + itself, L"The output variable \"B" + itself},
       "a cycle of two, and a variable that only reads it"},
      {{{L"Gain", L"S11*2"}},
       {L"Gain"},
       {L"The output variable \"Gain\" has the name of a quantity of the solution \"Other\": expressions read the "
        L"output variable, not the quantity."},
       {},
       {L"The output variable \"Gain\" is not pasted: the solution \"Other\" has a quantity or an output variable "
        L"of that name, which stands for it."},
       "a quantity's name"},
      {{{L"V", L"Solved+1"}, {L"Solved", L"V*2"}},
       {L"V", L"Solved"}, {},
       {L"V"},
       {L"The output variable \"Solved\" is not pasted: the solution \"Other\" has a quantity or an output variable "
        L"of that name, which stands for it."},
       "a name that the solution's own output variable takes: V reads that one, and no cycle is closed"},
      {{{L"A", L"B+"}, {L"B", L"A*2"}},
       {L"A", L"B"}, {L"The output variable \"A" + itself, L"The output variable \"B" + itself},
       {L"A", L"B"}, {L"The output variable \"A" + itself, L"The output variable \"B" + itself},
       "a cycle through a text that does not parse"},
  };
  // Each case is read twice into fresh designs, once as a project's variables and once from a
  // clipboard, so the two reads can differ only by how they arrive.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    io::CBlock sub(L"OutputVariables");
    // IDs start at 1 and follow the item order, so "the first of the name" is the item with the
    // lower ID.
    long id = 1;
    for (const Item& item : c.items) {
      OutputVariable v(item.name);
      v.SetID(id++);
      v.SetValueBaseText(item.text, ValueState(1, 15, 1));
      io::CBlock_func func(item.name);
      v.WriteToFunc(func);
      sub << func;
    }
    const auto names = [](const rep::OutputVariableMgr& mgr) {
      std::vector<OutputVariable*> all;
      mgr.GetOutputVariables(all, nullptr);
      std::vector<AString> out;
      for (const OutputVariable* v : all) out.push_back(v->GetName());
      return out;
    };
    {
      SCOPED_TRACE("from a project");
      reptest::PasteDesign b(2, 200);
      // Solution "Other" has its own output variable Solved = Gain*3. That is the name one case
      // collides with.
      b.AddSolution(20, L"Other", {1, 2}).AddOutputVariable(L"Solved", L"Gain*3");
      b.solutions.AddDesignSolutionDefinition(b.Dsd(20));
      Messages().Clear();
      io::CBlock project(L"Project");
      project << sub;
      EXPECT_EQ(io::kNoError, b.outputVariables.DoDataExchange(project, true));
      EXPECT_EQ(c.projectHolds, names(b.outputVariables));
      EXPECT_EQ(c.projectTells, TakeTexts());
      // Only cases that define Twice enter this branch. The kept Twice must be the first text,
      // Gain*2.
      if (const OutputVariable* twice = b.outputVariables.FindOutputVariable(L"Twice")) {
        EXPECT_EQ(AString(L"Gain*2"), twice->GetValueBaseText()) << "the first of the name";
      }
    }
    {
      SCOPED_TRACE("from a clipboard");
      reptest::PasteDesign b(2, 200);
      b.AddSolution(20, L"Other", {1, 2}).AddOutputVariable(L"Solved", L"Gain*3");
      b.solutions.AddDesignSolutionDefinition(b.Dsd(20));
      Messages().Clear();
      io::CBlock all(L"AllTracesInterpreter");
      // The per-trace block is empty, so the paste has variables to take and no traces.
      all << sub << io::CBlock(L"PerTraceInterpreter");
      io::CBlock clipboard(L"Clipboard");
      clipboard << all;
      refhost::RecordingPasteListener listener;
      VelmorCommand cmd;
      // Its result is not checked: the clipboard holds no Reports block.
      b.mgr->PasteReports(clipboard, &listener, &cmd);
      cmd.EndDo();
      EXPECT_EQ(c.clipboardHolds, names(b.outputVariables));
      EXPECT_EQ(c.clipboardTells, TakeTexts());
    }
  }
}

// The point set of a trace as its block's text.
std::wstring PointsetText(const rep::IBaseTraceDefinition* trace) {
  const auto* computed = dynamic_cast<const rep::TraceDefinition*>(trace);
  // This returns "none" for an imported trace, or for a point set that is not a
  // PointsetDefinition.
  const auto* held = computed ? dynamic_cast<const rep::PointsetDefinition*>(computed->GetPointsetDefinition()) : nullptr;
  if (!held) return L"none";
  // The const point set is copied, and the copy is written, so the trace itself is never touched.
  rep::PointsetDefinition copy(*held);
  io::CBlock block(L"PointsetDefinition");
  copy.DoDataExchange(block, false);
  return io::BlockToText(block);
}

// A point set with families and both containers comes through copies, a save and reopening, an
// undone replacement and a paste byte for byte; so does a family key that did not read.
TEST_F(ReportCopyPasteTest, APointSetWithBothContainersKeepsItsBlockOnEveryRoad) {
  refhost::ReferenceSolution& solution = *m_a.solutions.FindSolution(10);
  solution.AddSweep(solution.AddVariable(L"L", Value(1.0, 90), false), {1, 2});
  std::vector<VariableValuesDefParams> families(2);
  // The families are given by variation keys. One of these keys is made unreadable below.
  families[0].AssignVariationKey(L"L=1");
  families[1].AssignVariationKey(L"L=2");
  const rep::PointsetDefinition whole(Subsweeps({FreqSelection({1, 2})}), families,
                                      Subsweeps({FreqSelection({2}, rep::kSelectedValuesChoice, L"L")}));
  io::CBlock withUnreadKey(L"PointsetDefinition");
  rep::PointsetDefinition(whole).DoDataExchange(withUnreadKey, false);
  std::wstring text = io::BlockToText(withUnreadKey);
  // The quoted key "L=2" is exactly 5 characters. Replacing it inserts the extra key "L 3" just
  // before it in the same list.
  text.replace(text.find(L"\"L=2\""), 5, L"\"L 3\", \"L=2\"");
  ASSERT_TRUE(io::BlockFromText(text, withUnreadKey));
  rep::PointsetDefinition damaged;
  // The read reports a conversion failure, but the damaged point set still holds its data. The
  // round trip below expects it to write "L 3" back out.
  EXPECT_EQ(io::kConversionFailed, damaged.DoDataExchange(withUnreadKey, true));
  for (const rep::PointsetDefinition* pointset : std::vector<const rep::PointsetDefinition*>{&whole, &damaged}) {
    SCOPED_TRACE(pointset == &whole ? "whole" : "with a key that did not read");
    RoundTripPointset(*pointset, pointset == &whole);
  }
}

void ReportCopyPasteTest::RoundTripPointset(const rep::PointsetDefinition& pointset, bool whole) {
  // The trace is built from the given point set on solution 10 with A's design instance.
  rep::TraceDefinition made(*m_a.mgr, L"T", {L"S11"}, m_a.Dsd(10), pointset, ExtTraceInfo(),
                            m_a.owner.GetDesignInstanceID(), false, nullptr);
  const std::wstring expected = PointsetText(&made);
  ASSERT_NE(std::wstring::npos, expected.find(L"SpecifiableSubsweepsIfInFamilies")) << expected;
  ASSERT_NE(std::wstring::npos, expected.find(L"\"L=2\"")) << expected;
  // Only the damaged point set may carry the unread key "L 3". The whole one must not contain it.
  ASSERT_EQ(!whole, expected.find(L"\"L 3\"") != std::wstring::npos) << expected;

  std::unique_ptr<rep::IBaseTraceDefinition> clone(made.CloneDefinition());
  EXPECT_EQ(expected, PointsetText(clone.get())) << "clone";
  // U starts with an empty subsweep container. CopyFrom must replace it with made's whole point
  // set.
  auto copied = m_a.MakeTrace(10, L"U", {L"S11"}, Subsweeps({}));
  copied->CopyFrom(made);
  EXPECT_EQ(expected, PointsetText(copied.get())) << "copy";

  const long report = m_a.AddReport(L"R", {&made});
  std::vector<long> ids;
  m_a.Report(report).GetTraceIDs(ids);
  ASSERT_EQ(1u, ids.size());
  // Trace IDs are read back so the same ID can be looked up after reopening and replacing.
  EXPECT_EQ(expected, PointsetText(m_a.mgr->GetTraceDefinition(ids[0]))) << "in a report";

  io::CBlock project(L"Project");
  m_a.mgr->DoDataExchange(project, false);
  io::CBlock reread;
  // The project goes through its text and back, as a saved file would, before a fresh manager
  // reads it.
  ASSERT_TRUE(io::BlockFromText(io::BlockToText(project), reread));
  rep::ReportManager reopened(&m_a.owner, true);
  const io::ReadError status = reopened.DoDataExchange(reread, true);
  // Only the whole point set must read without error. The damaged one reports its failed key
  // again, yet must keep the same text.
  if (whole) {
    EXPECT_EQ(io::kNoError, status);
  }
  EXPECT_EQ(expected, PointsetText(reopened.GetTraceDefinition(ids[0]))) << "saved and reopened";

  {
    VelmorCommand cmd;
    auto replacement = m_a.MakeTrace(10, L"T", {L"S11"}, Subsweeps({FreqSelection({3})}));
    // The replacement selects only Freq 3, so its text differs. The undo must then bring back the
    // exact original.
    ASSERT_TRUE(m_a.mgr->ReplaceTraceDefinition(*replacement, ids[0], &cmd));
    EXPECT_NE(expected, PointsetText(m_a.mgr->GetTraceDefinition(ids[0])));
    cmd.EndDo();
    cmd.Undo();
    EXPECT_EQ(expected, PointsetText(m_a.mgr->GetTraceDefinition(ids[0]))) << "undone";
  }

  io::CBlock clipboard = CopyReports({report});
  refhost::RecordingPasteListener listener;
  VelmorCommand paste;
  ASSERT_TRUE(m_a.mgr->PasteReports(clipboard, &listener, &paste));
  paste.EndDo();
  const long pasted = m_a.ReportIDs().back();
  // The paste into the report's own design creates a new report rather than merging into the
  // source.
  ASSERT_NE(report, pasted);
  EXPECT_EQ(expected, PointsetText(m_a.Report(pasted).GetTraces().front())) << "pasted";
  EXPECT_NO_SOFT_ASSERT();
}

}  // namespace
