/*
 * Exercises the report manager through the engine fixture. Each test creates, adds, renames,
 * replaces and deletes reports and traces under undoable commands, then checks three things: undo
 * and redo restore the exact state, the command info names exactly the IDs touched, and destroying
 * the command frees what it holds. Most tests build content with the fixture's MakeTrace and
 * AddReport, look it up again through Mgr() and Report(), and close each command with EndDo before
 * calling Undo or Redo. Report and trace IDs come from one unique-ID server and version IDs from
 * another, and several tests check that IDs stay distinct across copies, pastes, save and
 * read-back. The tests outside the fixture read projects whose IDs or versions sit at the top of
 * the range, and expect each creation that needs one to be refused whole with one posted message.
 */
#include <functional>
#include <map>
#include <sstream>
#include <utility>

#include "EngineFixture.h"
#include "ForeignKinds.h"
#include "PasteFixture.h"
#include "StoredTraceFixture.h"
#include "reports/ImportedTraceDefinition.h"
#include "tracedata/ReportDataManager.h"
#include "reports/ReportDefinitionCmdInfo.h"
#include "orvex/core/I18n.h"
#include "orvex/io/BlockFile.h"
#include "orvex/values/VariableValues.h"
#include "postorvex/families/DisplayHistogramAcrossTraceFamiliesParameters.h"
#include "postorvex/outputvars/OutputVariable.h"
#include "postorvex/sweeps/RegularSubsweepDefParams.h"
#include "refhost/RecordingPasteListener.h"

using reptest::EngineFixture;

// Adds two lookups to the engine fixture that many tests share: the report command info a command
// holds, and the report names in list order.
class ReportManagerTest : public EngineFixture {
protected:
  // Answers null when the command holds no info for the owner's report source, or holds one of
  // another kind. Tests that dereference the result unchecked rely on the edit having recorded an
  // info.
  rep::ReportDefinitionCmdInfo* InfoOf(VelmorCommand& cmd) {
    return dynamic_cast<rep::ReportDefinitionCmdInfo*>(cmd.GetInfo(m_owner.GetCmdInfoSourceForReports()));
  }
  // GetNames fills a list, which is copied into a vector so that one EXPECT_EQ can compare it with
  // a braced vector of names.
  std::vector<AString> ReportNames() {
    std::list<AString> names;
    Mgr().GetNames(names);
    return std::vector<AString>(names.begin(), names.end());
  }
};

// A manager with no reports starts both of its servers at 1. It takes its design instance and
// design IDs from the fixture's owner and hands out the fixture's solution manager.
TEST_F(ReportManagerTest, FreshManager) {
  std::vector<long> ids;
  Mgr().GetReportIDs(ids);
  EXPECT_TRUE(ids.empty());
  EXPECT_NE(nullptr, Mgr().GetReportDataManager());
  EXPECT_EQ(Mgr().GetReportDataManager(), Mgr().GetReportDataManagerForEdit());
  EXPECT_EQ(1, Mgr().PeekNextUniqueID());
  EXPECT_EQ(1, Mgr().PeekNextVersionID());
  EXPECT_EQ(1, Mgr().GetDesignInstanceID());
  EXPECT_EQ(100, Mgr().GetDesignID());
  EXPECT_EQ(&m_solutions, Mgr().GetISolutionManagerForReports());
  EXPECT_EQ(nullptr, Mgr().GetReportDefinition(1));
  EXPECT_EQ(nullptr, Mgr().GetTraceDefinition(1));
  // A trace ID that no report holds answers -1, not 0, so callers can tell it apart from any
  // issued ID.
  EXPECT_EQ(-1, Mgr().GetReportIDOfTrace(1));
  // The manager is expected not to answer QueryInterface for IReportManager.
  EXPECT_EQ(nullptr, static_cast<IInterfaceQueriable&>(Mgr()).QueryInterface(typeid(rep::IReportManager)));
}

TEST_F(ReportManagerTest, ManagerWithoutOwner) {
  // Built with a null owner. Each design lookup then answers -1 and raises its own soft assertion
  // "0", so each call is followed by its own check.
  rep::ReportManager orphan(nullptr, true);
  EXPECT_EQ(-1, orphan.GetDesignInstanceID());
  EXPECT_SOFT_ASSERT("0");
  EXPECT_EQ(-1, orphan.GetDesignID());
  EXPECT_SOFT_ASSERT("0");
}

// Reports and their traces draw IDs from the one unique-ID server. Two reports, each holding a
// copy of one trace, must therefore give four distinct IDs.
TEST_F(ReportManagerTest, ReportAndTraceIDsComeFromOneServer) {
  auto trace = MakeTrace({L"x", L"y"});
  const long r1 = AddReport(L"A", {trace.get()});
  const long r2 = AddReport(L"B", {trace.get()});
  std::vector<long> traces1, traces2;
  Report(r1).GetTraceIDs(traces1);
  Report(r2).GetTraceIDs(traces2);
  // Four entries in the set means no report ID was reused as a trace ID, and no trace ID twice.
  std::set<long> all = {r1, r2, traces1[0], traces2[0]};
  EXPECT_EQ(4u, all.size());
  EXPECT_EQ(r1, Mgr().GetReportIDOfTrace(traces1[0]));
  EXPECT_EQ(&Report(r2), Mgr().FindReportContainingTrace(traces2[0]));
  EXPECT_EQ(traces2[0], Mgr().GetTraceDefinition(traces2[0])->GetID());
  // Version IDs come from the other server and move on with every copy.
  EXPECT_NE(Report(r1).FindTrace(traces1[0])->GetVersionID(), Report(r2).FindTrace(traces2[0])->GetVersionID());
}

// Name comparison ignores case: "Report" and "report" both count as "Report". The first unique
// form is therefore "Report1", while a name no report holds comes back unchanged.
TEST_F(ReportManagerTest, UniqueNames) {
  AddReport(L"Report");
  AddReport(L"report");
  EXPECT_EQ(AString(L"Report1"), Mgr().GetUniqueReportName(L"Report"));
  EXPECT_EQ(AString(L"Other"), Mgr().GetUniqueReportName(L"Other"));
  EXPECT_FALSE(Mgr().IsReportNameUnique(L"REPORT"));  // two reports hold it
  EXPECT_TRUE(Mgr().IsReportNameUnique(L"Other"));

  // Unique among themselves only: the existing reports are not consulted.
  std::vector<AString> out;
  // The answer is the count of names written to out. Only the duplicate within the request is
  // renamed, so the second "Report" becomes "Report1" even though existing reports hold "Report".
  EXPECT_EQ(3, Mgr().GetUniqueReportNames(out, {L"Report", L"Report", L"X"}));
  EXPECT_EQ(std::vector<AString>({L"Report", L"Report1", L"X"}), out);

  // Report 999 does not exist. The trace-name calls then answer an empty name, zero names and
  // "unique", and the soft assertion checked below covers all three calls.
  EXPECT_EQ(AString(), Mgr().GetUniqueTraceName(999, L"t"));
  std::vector<AString> none;
  EXPECT_EQ(0, Mgr().GetUniqueTraceNames(none, 999, {L"t"}));
  EXPECT_TRUE(Mgr().IsTraceNameUnique(999, L"t"));
  EXPECT_SOFT_ASSERT("!\"Please provide a valid report\"");
}

// If two reports ever carry one ID, GetReportDefinition finds the one earlier in the list, and the
// later one cannot be reached by ID.
TEST_F(ReportManagerTest, LookupsAnswerTheFirstOfEqualIDs) {
  const long r = AddReport(L"A");
  rep::ReportDefinition& first = Report(r);
  // A second report given the same ID by hand stays hidden behind the first.
  std::unique_ptr<rep::IReportDefinition> twin = Mgr().CreateReportDefinition(L"B");
  Mgr().AddReportDefinition(*twin, nullptr);
  std::vector<long> ids;
  Mgr().GetReportIDs(ids);
  // GetReportIDs lists reports in the order they were added, so ids[1] is the twin. Giving it r by
  // hand makes two reports share one ID.
  Report(ids[1]).SetReportID(r);
  EXPECT_EQ(&first, Mgr().GetReportDefinition(r));
}

// Renames this manager's reports so that none clashes, ignoring case, with a name held by the
// target manager. Its "A" meets the target's "a" and becomes "A1".
TEST_F(ReportManagerTest, MakeReportNamesUniqueAgainstAnotherManager) {
  AddReport(L"A");
  AddReport(L"B");
  rep::ReportManager target(&m_owner, true);
  std::unique_ptr<rep::IReportDefinition> existing = target.CreateReportDefinition(L"a");
  target.AddReportDefinition(*existing, nullptr);
  refhost::RecordingPasteListener listener;
  EXPECT_TRUE(Mgr().MakeReportNamesUniqueAgainst(target, &listener));
  // ReportNames reads this manager's reports, not the target's, so it shows the renamed list.
  EXPECT_EQ(std::vector<AString>({L"A1", L"B"}), ReportNames());
  // The listener hears of every report, not only the renamed ones. That gives two changes here:
  // "A" to "A1", then "B" to "B".
  ASSERT_EQ(2u, listener.ReportNameChanges().size());
  EXPECT_EQ(AString(L"B"), listener.ReportNameChanges()[1].first);  // equal pairs are told too
  EXPECT_EQ(AString(L"B"), listener.ReportNameChanges()[1].second);
}

// Adding one definition object twice gives two reports. Each copy draws its own report ID, trace
// IDs and version IDs.
TEST_F(ReportManagerTest, AddReportWithUndoAndRedo) {
  auto trace = MakeTrace({L"x"});
  std::unique_ptr<rep::IReportDefinition> report = Mgr().CreateReportDefinition({trace.get()}, L"R");
  VelmorCommand cmd;
  const long r1 = Mgr().AddReportDefinition(*report, &cmd);
  const long r2 = Mgr().AddReportDefinition(*report, &cmd);  // the same object twice: two reports
  EXPECT_NE(r1, r2);
  std::vector<long> t1, t2;
  Report(r1).GetTraceIDs(t1);
  Report(r2).GetTraceIDs(t2);
  EXPECT_NE(t1[0], t2[0]);  // and their traces do not share an ID
  EXPECT_NE(Report(r1).FindTrace(t1[0])->GetVersionID(), Report(r2).FindTrace(t2[0])->GetVersionID());

  // Both additions went into one command, so one info holds both new reports. Its new traces are
  // kept per report.
  rep::ReportDefinitionCmdInfo* info = InfoOf(cmd);
  ASSERT_NE(nullptr, info);
  std::set<long> added;
  info->GetNewReportIDs(added);
  EXPECT_EQ(std::set<long>({r1, r2}), added);
  std::set<long> newTraces;
  info->GetNewTraceIDs(newTraces, r2);
  EXPECT_EQ(std::set<long>({t2[0]}), newTraces);

  // EndDo closes the command. Every test here calls it before the first Undo.
  cmd.EndDo();
  cmd.Undo();
  std::vector<long> ids;
  Mgr().GetReportIDs(ids);
  EXPECT_TRUE(ids.empty());
  cmd.Redo();
  Mgr().GetReportIDs(ids);
  // Redo brings both reports back, in the order they were first added.
  EXPECT_EQ(std::vector<long>({r1, r2}), ids);
}

// Deletion needs a command and a list in which every ID exists. Otherwise nothing is deleted and
// nothing is recorded, which the zero delta count checks.
TEST_F(ReportManagerTest, DeleteReportsRestoresPositionsOnUndo) {
  const long a = AddReport(L"A"), b = AddReport(L"B"), c = AddReport(L"C");
  VelmorCommand refused;
  EXPECT_FALSE(Mgr().DeleteReportDefinitions({a, 999}, &refused));  // refused as a whole
  EXPECT_FALSE(Mgr().DeleteReportDefinitions({a}, nullptr));
  EXPECT_FALSE(Mgr().DeleteReportDefinitions({}, &refused));
  EXPECT_EQ(0u, refused.GetNumDeltaStates());

  VelmorCommand cmd;
  // The IDs are given out of list order (c before a), yet undo must put each report back at its
  // former position, giving a, b, c.
  EXPECT_TRUE(Mgr().DeleteReportDefinitions({c, a}, &cmd));
  std::vector<long> ids;
  Mgr().GetReportIDs(ids);
  EXPECT_EQ(std::vector<long>({b}), ids);
  // The info marks a as deleted, so listeners can tell a deleted report from an edited one.
  EXPECT_TRUE(InfoOf(cmd)->IsDeletedReport(a));
  cmd.EndDo();
  cmd.Undo();
  ids.clear();
  Mgr().GetReportIDs(ids);
  EXPECT_EQ(std::vector<long>({a, b, c}), ids);
  cmd.Redo();
  ids.clear();
  Mgr().GetReportIDs(ids);
  EXPECT_EQ(std::vector<long>({b}), ids);
  // The command is destroyed while the deletion stands: it frees the two reports (leak check).
}

// A repeated ID is deleted once, and the call still answers true. The second lookup misses and
// raises the soft assertion "found".
TEST_F(ReportManagerTest, DuplicateIDInDeleteListRaisesFound) {
  const long a = AddReport(L"A");
  VelmorCommand cmd;
  EXPECT_TRUE(Mgr().DeleteReportDefinitions({a, a}, &cmd));
  EXPECT_SOFT_ASSERT("found");
}

// Without undo, the known IDs are deleted and the unknown ID 12345 is passed over, with no
// refusal.
TEST_F(ReportManagerTest, DeleteWithoutUndo) {
  const long a = AddReport(L"A"), b = AddReport(L"B");
  Mgr().DeleteReportDefinitionsWithoutUndo({a, 12345});
  std::vector<long> ids;
  Mgr().GetReportIDs(ids);
  EXPECT_EQ(std::vector<long>({b}), ids);
}

// Trace edits go through the manager by trace ID, and the manager finds the report that holds the
// trace. y is named "Fixed" by hand.
TEST_F(ReportManagerTest, TraceEditsRouteToTheirReport) {
  auto x = MakeTrace({L"x"});
  auto y = MakeTrace({L"y"}, L"Fixed");
  const long r = AddReport(L"R", {x.get(), y.get()});
  std::vector<long> ids;
  Report(r).GetTraceIDs(ids);

  VelmorCommand cmd;
  EXPECT_TRUE(Mgr().RenameTraceDefinition(L"Renamed", ids[0], &cmd));
  // An unknown trace ID is refused, and so is a rename without a command. Neither changes the
  // trace.
  EXPECT_FALSE(Mgr().RenameTraceDefinition(L"Nope", 999, &cmd));
  EXPECT_FALSE(Mgr().RenameTraceDefinition(L"Nope", ids[0], nullptr));
  EXPECT_TRUE(Mgr().RenameReport(L"R2", r, &cmd));
  EXPECT_FALSE(Mgr().RenameReport(L"R3", 999, &cmd));
  EXPECT_EQ(AString(L"Renamed"), Mgr().GetTraceDefinition(ids[0])->GetName());
  // Renaming a trace unties its name from its expressions, and undo ties it again.
  EXPECT_FALSE(Mgr().GetTraceDefinition(ids[0])->GetIsNameTiedToExpressionFlag());
  EXPECT_EQ(AString(L"R2"), Report(r).GetReportName());
  // A trace rename and a report rename both set flag 2 on the report, so the combined flags stay
  // 2.
  EXPECT_EQ(2, InfoOf(cmd)->GetReportFlags(r));
  std::set<long> edited;
  InfoOf(cmd)->GetEditedTraceIDs(edited, r);
  EXPECT_EQ(std::set<long>({ids[0]}), edited);

  cmd.EndDo();
  cmd.Undo();
  EXPECT_EQ(AString(L"x"), Mgr().GetTraceDefinition(ids[0])->GetName());
  EXPECT_TRUE(Mgr().GetTraceDefinition(ids[0])->GetIsNameTiedToExpressionFlag());
  EXPECT_EQ(AString(L"R"), Report(r).GetReportName());
  cmd.Redo();
  EXPECT_EQ(AString(L"Renamed"), Mgr().GetTraceDefinition(ids[0])->GetName());
  EXPECT_EQ(AString(L"R2"), Report(r).GetReportName());
}

// Both added traces are copies of x. Each draws a fresh ID, and newIDs holds them in the order
// given.
TEST_F(ReportManagerTest, AddAndDeleteTracesWithUndo) {
  const long r = AddReport(L"R");
  auto x = MakeTrace({L"x"});
  VelmorCommand cmd;
  std::vector<long> newIDs;
  EXPECT_TRUE(Mgr().AddTraceDefinition(newIDs, {x.get(), x.get()}, r, &cmd));
  ASSERT_EQ(2u, newIDs.size());
  // Names are made unique after all are in: the first meets the second's "x".
  EXPECT_EQ(std::vector<AString>({L"x_", L"x"}), TraceNames(r));
  // Report 999 does not exist, so nothing is added and newIDs is left as it was.
  EXPECT_FALSE(Mgr().AddTraceDefinition(newIDs, {x.get()}, 999, &cmd));
  EXPECT_TRUE(Mgr().DeleteTraceDefinition(newIDs[0], &cmd));
  EXPECT_EQ(std::vector<AString>({L"x"}), TraceNames(r));
  std::set<long> deleted;
  // Deleted traces are kept per report. Only newIDs[0] was deleted, although both traces were
  // added under the same command.
  InfoOf(cmd)->GetDeletedTraceIDs(deleted, r);
  EXPECT_EQ(std::set<long>({newIDs[0]}), deleted);

  cmd.EndDo();
  cmd.Undo();
  // One Undo reverses the additions and the deletion together, leaving the report with no traces.
  EXPECT_TRUE(TraceNames(r).empty());
  cmd.Redo();
  EXPECT_EQ(std::vector<AString>({L"x"}), TraceNames(r));
}

// A tied name follows the second expression, so {x, y} is named "y" and {x, z} is named "z".
// Replacing keeps the trace's ID but draws a new version.
TEST_F(ReportManagerTest, ReplaceTraceRenamesTiedTracesAndRenewsTheVersion) {
  auto x = MakeTrace({L"x", L"y"});
  const long r = AddReport(L"R", {x.get()});
  std::vector<long> ids;
  Report(r).GetTraceIDs(ids);
  const long oldVersion = Report(r).FindTrace(ids[0])->GetVersionID();
  auto replacement = MakeTrace({L"x", L"z"});

  VelmorCommand cmd;
  EXPECT_TRUE(Mgr().ReplaceTraceDefinition(*replacement, ids[0], &cmd));
  rep::BaseTraceDefinition* trace = Report(r).FindTrace(ids[0]);
  ASSERT_NE(nullptr, trace);
  EXPECT_EQ(AString(L"z"), trace->GetName());
  EXPECT_EQ(ids[0], trace->GetID());
  EXPECT_GT(trace->GetVersionID(), oldVersion);
  // A replace sets flag 4 on the report that holds the trace, not flag 2.
  EXPECT_EQ(4, InfoOf(cmd)->GetReportFlags(r));

  cmd.EndDo();
  cmd.Undo();
  trace = Report(r).FindTrace(ids[0]);
  EXPECT_EQ(AString(L"y"), trace->GetName());
  // Undo restores the components as well as the name, so the second expression reads "y" again.
  EXPECT_EQ(AString(L"y"), trace->GetComponent(1)->GetExpression());
}

// The replacing definition answers 3 from GetTraceDefinitionType. The manager refuses it before
// recording anything.
TEST_F(ReportManagerTest, ReplaceRefusesAForeignKindOfDefinition) {
  auto x = MakeTrace({L"x"});
  const long r = AddReport(L"R", {x.get()});
  std::vector<long> ids;
  Report(r).GetTraceIDs(ids);
  // A minimal IBaseTraceDefinition with no components and an untied name "n". Only its type answer
  // differs from the report's own traces.
  struct NotComputed : rep::IBaseTraceDefinition {
    long GetID() const override { return 0; }
    unsigned GetNumComponents() const override { return 0; }
    const rep::ITraceComponentDefinition* GetComponent(unsigned) const override { return nullptr; }
    ExtTraceInfo GetExtendedTraceInfo() const override { return ExtTraceInfo(); }
    const TraceFamiliesDisplayParameters* GetFamiliesDisplayParams() const override { return nullptr; }
    void SetExtendedTraceInfo(const ExtTraceInfo&) override {}
    IBaseTraceDefinition* CloneDefinition() const override { return nullptr; }
    void CopyFrom(const IBaseTraceDefinition&) override {}
    bool ValidateDefinition(bool) override { return true; }
    AString GetName() const override { return L"n"; }
    bool GetIsNameTiedToExpressionFlag() const override { return false; }
    int GetTraceDefinitionType() const override { return 3; }
  } foreign;
  VelmorCommand cmd;
  EXPECT_FALSE(Mgr().ReplaceTraceDefinition(foreign, ids[0], &cmd));
  EXPECT_EQ(0u, cmd.GetNumUndoables());
  EXPECT_EQ(AString(L"x"), Report(r).FindTrace(ids[0])->GetName());
}

// SetTraceDefinitions copies S's name and traces into r, while r keeps its own ID. S held y twice,
// so the copies are named "y" and "y_".
TEST_F(ReportManagerTest, SetTraceDefinitionsUndoRestoresTheExactList) {
  auto x = MakeTrace({L"x"});
  auto y = MakeTrace({L"y"});
  const long r = AddReport(L"R", {x.get()});
  const long s = AddReport(L"S", {y.get(), y.get()});
  VelmorCommand cmd;
  EXPECT_TRUE(Mgr().SetTraceDefinitions(Report(s), r, &cmd));
  EXPECT_EQ(r, Report(r).GetReportID());
  EXPECT_EQ(AString(L"S"), Report(r).GetReportName());
  EXPECT_EQ(std::vector<AString>({L"y", L"y_"}), TraceNames(r));
  cmd.EndDo();
  cmd.Undo();
  // Undo restores r's former single trace and its name "R" exactly.
  EXPECT_EQ(std::vector<AString>({L"x"}), TraceNames(r));
  EXPECT_EQ(AString(L"R"), Report(r).GetReportName());
  cmd.Redo();
  EXPECT_EQ(std::vector<AString>({L"y", L"y_"}), TraceNames(r));
}

// kYAxis2 reads back as 2. The edit draws a new version and sets flag 4, and without a command it
// is refused.
TEST_F(ReportManagerTest, ExtendedTraceInfoEditRecordsTheTrace) {
  auto x = MakeTrace({L"x"});
  const long r = AddReport(L"R", {x.get()});
  std::vector<long> ids;
  Report(r).GetTraceIDs(ids);
  const long before = Report(r).FindTrace(ids[0])->GetVersionID();
  ExtTraceInfo info;
  info.SetYAxis(rep::kYAxis2);
  VelmorCommand cmd;
  EXPECT_TRUE(Mgr().SetTraceExtendedTraceInfo(info, ids[0], &cmd));
  EXPECT_EQ(2, Report(r).FindTrace(ids[0])->GetExtendedTraceInfo().GetYAxis());
  EXPECT_GT(Report(r).FindTrace(ids[0])->GetVersionID(), before);
  EXPECT_EQ(4, InfoOf(cmd)->GetReportFlags(r));
  cmd.EndDo();
  cmd.Undo();
  // Undo returns the y axis to 0, the value of a default ExtTraceInfo.
  EXPECT_EQ(0, Report(r).FindTrace(ids[0])->GetExtendedTraceInfo().GetYAxis());
  EXPECT_FALSE(Mgr().SetTraceExtendedTraceInfo(info, ids[0], nullptr));
}

// x is created untied, with the name "Custom". Resetting it to the default takes the name from the
// second expression, "mag", and ties it again.
TEST_F(ReportManagerTest, SetTraceNameToDefault) {
  auto x = MakeTrace({L"x", L"mag"}, L"Custom");
  const long r = AddReport(L"R", {x.get()});
  std::vector<long> ids;
  Report(r).GetTraceIDs(ids);
  // Without a command the reset is refused, so the trace keeps "Custom" until the next call.
  EXPECT_FALSE(Mgr().SetTraceNameToDefault(ids[0], nullptr));
  VelmorCommand cmd;
  EXPECT_TRUE(Mgr().SetTraceNameToDefault(ids[0], &cmd));
  EXPECT_EQ(AString(L"mag"), Report(r).FindTrace(ids[0])->GetName());
  EXPECT_TRUE(Report(r).FindTrace(ids[0])->GetIsNameTiedToExpressionFlag());
}

// With no solution data changed there is nothing to update: the call answers false and records no
// delta.
TEST_F(ReportManagerTest, UpdateReportsOnCommandWithNothingToDo) {
  AddReport(L"R");
  VelmorCommand cmd;
  EXPECT_FALSE(Mgr().UpdateReportsOnCommand(&cmd));
  EXPECT_EQ(0u, cmd.GetNumDeltaStates());
}

// Both traces are copies of x. Deleting without undo drops ids[1] and passes over 777, which no
// trace holds.
TEST_F(ReportManagerTest, DeleteTracesWithoutUndo) {
  auto x = MakeTrace({L"x"});
  const long r = AddReport(L"R", {x.get(), x.get()});
  std::vector<long> ids;
  Report(r).GetTraceIDs(ids);
  Mgr().DeleteTraceDefinitionsWithoutUndo(r, {ids[1], 777});
  EXPECT_EQ(1u, Report(r).GetTraces().size());
  // Report 999 does not exist, so the call only raises the soft assertion "0", and ids[0] is left
  // where it was.
  Mgr().DeleteTraceDefinitionsWithoutUndo(999, {ids[0]});
  EXPECT_SOFT_ASSERT("0");
}

// Records b as pasted under the command so that undo removes it. 4242 is not held, so the found
// and requested counts differ and an assertion is raised.
TEST_F(ReportManagerTest, PastedReportsAreRecordedForUndo) {
  const long a = AddReport(L"A"), b = AddReport(L"B");
  VelmorCommand cmd;
  Mgr().RecordPastedReports(&cmd, {b, 4242});
  EXPECT_SOFT_ASSERT("foundReportIDs.size() == pastedReportIDs.size()");
  cmd.EndDo();
  cmd.Undo();
  std::vector<long> ids;
  Mgr().GetReportIDs(ids);
  // Only b was found, so undo removes b alone and leaves a.
  EXPECT_EQ(std::vector<long>({a}), ids);
  cmd.Redo();
}

// Only a computed trace takes a computed definition's place; a refusal leaves no trace in the command.
TEST_F(ReportManagerTest, ReplaceRefusesATraceOfAnotherKind) {
  const long r = AddReport(L"R");
  auto* plain = new reptest::PlainTrace(Mgr(), {L"p"});
  plain->SetIDAndVersionID(Mgr().GetNewUniqueID(), Mgr().GetNewVersionID());
  VelmorCommand setup;
  Report(r).AddNewTraceDefinitions({plain}, &setup);
  setup.EndDo();
  const long versionBefore = plain->GetVersionID();

  auto replacement = MakeTrace({L"z"});
  VelmorCommand cmd;
  // The manager finds the trace but it is not a computed trace. The replace is refused with the
  // assertion "oldTraceDef", and the command, name and version stay as they were.
  EXPECT_FALSE(Mgr().ReplaceTraceDefinition(*replacement, plain->GetID(), &cmd));
  EXPECT_SOFT_ASSERT("oldTraceDef");
  EXPECT_EQ(0u, cmd.GetNumUndoables());
  EXPECT_EQ(0u, cmd.GetNumInfos());
  EXPECT_EQ(AString(L"p"), plain->GetName());
  EXPECT_EQ(versionBefore, plain->GetVersionID());
}

// With no expressions, both default names are empty. The second is therefore told apart by the
// suffix alone, becoming "_".
TEST_F(ReportManagerTest, TracesWithoutComponentsAreReplacedAndNamed) {
  auto empty = MakeTrace({});
  const long r = AddReport(L"R", {empty.get(), empty.get()});
  std::vector<long> ids;
  Report(r).GetTraceIDs(ids);
  auto other = MakeTrace({});
  VelmorCommand cmd;
  EXPECT_TRUE(Mgr().ReplaceTraceDefinition(*other, ids[0], &cmd));
  EXPECT_TRUE(Mgr().SetTraceNameToDefault(ids[1], &cmd));
  EXPECT_EQ(std::vector<AString>({L"", L"_"}), TraceNames(r));
}

// A trace that no report holds has no report to be recorded under: its edit still stands.
TEST_F(ReportManagerTest, ExtendedTraceInfoOfATraceOutsideEveryReport) {
  // loose belongs to no report. Its edit still changes the axis, draws a new version and is
  // undone, but no info is recorded.
  auto loose = MakeTrace({L"x"});
  const long before = loose->GetVersionID();
  ExtTraceInfo info;
  info.SetYAxis(rep::kYAxis1);
  VelmorCommand cmd;
  EXPECT_TRUE(loose->SetExtendedTraceInfoWithUndo(info, &cmd));
  EXPECT_EQ(1, loose->GetExtendedTraceInfo().GetYAxis());
  EXPECT_GT(loose->GetVersionID(), before);
  EXPECT_EQ(0u, cmd.GetNumInfos());
  cmd.EndDo();
  cmd.Undo();
  EXPECT_EQ(0, loose->GetExtendedTraceInfo().GetYAxis());
}

namespace {

// What an edit may change, report by report in list order, as text so that a mismatch shows.
std::wstring DescribeReports(const rep::ReportManager& mgr) {
  std::wostringstream out;
  std::vector<long> ids;
  mgr.GetReportIDs(ids);
  for (long id : ids) {
    auto* report = dynamic_cast<rep::ReportDefinition*>(mgr.GetReportDefinition(id));
    out << L"report " << id << L" '" << report->GetReportName().c_str() << L"':";
    for (const rep::BaseTraceDefinition* t : report->GetTraces()) {
      out << L" [" << t->GetID() << L" v" << t->GetVersionID() << L" '" << t->GetName().c_str() << L"'"
          << (t->GetIsNameTiedToExpressionFlag() ? L" tied" : L"") << L" y" << t->GetExtendedTraceInfo().GetYAxis();
      for (unsigned i = 0; i < t->GetNumComponents(); ++i) out << L" " << t->GetComponent(i)->GetExpression().c_str();
      out << L"]";
    }
    out << L"\n";
  }
  return out.str();
}

// The IDs that a command info names.
struct InfoSummary {
  std::set<long> newReports, editedReports, deletedReports;
  // Trace sets are keyed by report ID. tracesOfDeletedReports holds, for each deleted report, the
  // traces it carried.
  std::map<long, std::set<long>> newTraces, editedTraces, deletedTraces, tracesOfDeletedReports;
  // Only reports whose flags are nonzero appear here, matching how Summarize fills it.
  std::map<long, int> flags;
  bool operator==(const InfoSummary& o) const {
    return newReports == o.newReports && editedReports == o.editedReports && deletedReports == o.deletedReports &&
           newTraces == o.newTraces && editedTraces == o.editedTraces && deletedTraces == o.deletedTraces &&
           tracesOfDeletedReports == o.tracesOfDeletedReports && flags == o.flags;
  }
};

// These printers let gtest show both summaries when a comparison fails.
std::ostream& operator<<(std::ostream& out, const std::set<long>& ids) {
  out << "{";
  for (long id : ids) out << " " << id;
  return out << " }";
}

std::ostream& operator<<(std::ostream& out, const std::map<long, std::set<long>>& byReport) {
  for (const auto& entry : byReport) out << " " << entry.first << ":" << entry.second;
  return out;
}

std::ostream& operator<<(std::ostream& out, const InfoSummary& s) {
  out << "new reports " << s.newReports << ", edited " << s.editedReports << ", deleted " << s.deletedReports
      << "; new traces" << s.newTraces << "; edited traces" << s.editedTraces << "; deleted traces"
      << s.deletedTraces << "; traces of deleted reports" << s.tracesOfDeletedReports << "; flags";
  for (const auto& entry : s.flags) out << " " << entry.first << ":" << entry.second;
  return out;
}

// A null info gives an empty summary. An edit that records no info therefore matches an expected
// summary with every field empty.
InfoSummary Summarize(const rep::ReportDefinitionCmdInfo* info, const std::set<long>& reportIDs) {
  InfoSummary s;
  if (!info) return s;
  info->GetNewReportIDs(s.newReports);
  info->GetEditedReportIDs(s.editedReports);
  info->GetDeletedReportIDs(s.deletedReports);
  info->GetNewTraceIDsByReport(s.newTraces);
  info->GetEditedTraceIDsByReport(s.editedTraces);
  info->GetDeletedTraceIDsByReport(s.deletedTraces);
  // operator[] creates the entry, so each deleted report appears here even if it carried no
  // traces.
  for (long id : s.deletedReports) info->GetTraceIDsOfDeletedReport(s.tracesOfDeletedReports[id], id);
  // Flags are read only for the reports named in reportIDs, and zero flags are left out.
  for (long id : reportIDs)
    if (int f = info->GetReportFlags(id)) s.flags[id] = f;
  return s;
}

}  // namespace

// Every edit, undone and redone: the reports come back exactly (IDs, names, version IDs,
// components), the command info names exactly the IDs touched, and the command frees what it
// owns whether it ends undone or done.
TEST_F(ReportManagerTest, EveryEditUndoesAndRedoesExactly) {
  // a and b are the two reports. a0 and a1 are a's traces in list order, and b0 is b's one trace.
  struct Ids {
    long a, b, a0, a1, b0;
  };
  struct Case {
    const char* why;
    // Runs the edit under the command and answers the info it must leave.
    std::function<InfoSummary(VelmorCommand&, const Ids&, std::set<long>& touchedReports)> edit;
  };
  // Both live outside the cases so that the lambdas can fill them. extra is remade for each run,
  // and source is released only after the command is gone.
  std::unique_ptr<rep::IReportDefinition> source;
  std::unique_ptr<rep::TraceDefinition> extra;
  const Case cases[] = {
      {"add a report",
       [&](VelmorCommand& cmd, const Ids&, std::set<long>& touched) {
         // source holds one copy of extra, so the new report C brings one new trace.
         source = Mgr().CreateReportDefinition({extra.get()}, L"C");
         const long c = Mgr().AddReportDefinition(*source, &cmd);
         std::vector<long> t;
         Report(c).GetTraceIDs(t);
         touched.insert(c);
         InfoSummary s;
         s.newReports = {c};
         s.newTraces[c] = {t[0]};
         return s;
       }},
      {"delete two reports",
       [&](VelmorCommand& cmd, const Ids& i, std::set<long>&) {
         // Deleting b before a must still record both reports, each with the traces it held.
         EXPECT_TRUE(Mgr().DeleteReportDefinitions({i.b, i.a}, &cmd));
         InfoSummary s;
         s.deletedReports = {i.a, i.b};
         s.tracesOfDeletedReports[i.a] = {i.a0, i.a1};
         s.tracesOfDeletedReports[i.b] = {i.b0};
         return s;
       }},
      {"add traces",
       [&](VelmorCommand& cmd, const Ids& i, std::set<long>&) {
         std::vector<long> added;
         // Two copies of extra are added to a. Each draws its own ID, and both are recorded as new
         // traces of a.
         EXPECT_TRUE(Mgr().AddTraceDefinition(added, {extra.get(), extra.get()}, i.a, &cmd));
         InfoSummary s;
         s.editedReports = {i.a};
         s.newTraces[i.a] = std::set<long>(added.begin(), added.end());
         return s;
       }},
      {"delete a trace",
       [&](VelmorCommand& cmd, const Ids& i, std::set<long>&) {
         EXPECT_TRUE(Mgr().DeleteTraceDefinition(i.a0, &cmd));
         InfoSummary s;
         s.editedReports = {i.a};
         s.deletedTraces[i.a] = {i.a0};
         return s;
       }},
      {"replace a trace",
       [&](VelmorCommand& cmd, const Ids& i, std::set<long>&) {
         auto replacement = MakeTrace({L"x", L"w"});
         EXPECT_TRUE(Mgr().ReplaceTraceDefinition(*replacement, i.a0, &cmd));
         InfoSummary s;
         s.editedReports = {i.a};
         s.editedTraces[i.a] = {i.a0};
         // A replace records the trace as edited and sets flag 4.
         s.flags[i.a] = 4;
         return s;
       }},
      {"rename a trace",
       [&](VelmorCommand& cmd, const Ids& i, std::set<long>&) {
         EXPECT_TRUE(Mgr().RenameTraceDefinition(L"N", i.a0, &cmd));
         InfoSummary s;
         s.editedReports = {i.a};
         s.editedTraces[i.a] = {i.a0};
         // A rename records the trace as edited and sets flag 2.
         s.flags[i.a] = 2;
         return s;
       }},
      {"default name",
       [&](VelmorCommand& cmd, const Ids& i, std::set<long>&) {
         // a1 comes from y, which is untied with the name "Custom", so resetting it to the default
         // name is a real change.
         EXPECT_TRUE(Mgr().SetTraceNameToDefault(i.a1, &cmd));
         InfoSummary s;
         s.editedReports = {i.a};
         s.editedTraces[i.a] = {i.a1};
         s.flags[i.a] = 2;
         return s;
       }},
      {"extended trace info",
       [&](VelmorCommand& cmd, const Ids& i, std::set<long>&) {
         ExtTraceInfo info;
         info.SetYAxis(rep::kYAxis2);
         EXPECT_TRUE(Mgr().SetTraceExtendedTraceInfo(info, i.b0, &cmd));
         InfoSummary s;
         s.editedReports = {i.b};
         s.editedTraces[i.b] = {i.b0};
         s.flags[i.b] = 4;
         return s;
       }},
      {"replace a report's content",
       [&](VelmorCommand& cmd, const Ids& i, std::set<long>&) {
         source = Mgr().CreateReportDefinition({extra.get(), extra.get(), extra.get()}, L"S");
         // Setting a report's content marks only the report as edited. No trace sets or flags are
         // expected.
         EXPECT_TRUE(Mgr().SetTraceDefinitions(*source, i.a, &cmd));
         InfoSummary s;
         s.editedReports = {i.a};
         return s;
       }},
      {"rename a report",
       [&](VelmorCommand& cmd, const Ids& i, std::set<long>&) {
         // Renaming a report edits the report alone, with flag 2 and no trace sets.
         EXPECT_TRUE(Mgr().RenameReport(L"A2", i.a, &cmd));
         InfoSummary s;
         s.editedReports = {i.a};
         s.flags[i.a] = 2;
         return s;
       }},
  };

  for (const Case& c : cases) {
    // Every edit runs twice: once leaving the command done and once undone before it is destroyed.
    // The command's cleanup is checked in both states.
    for (bool endsUndone : {false, true}) {
      SCOPED_TRACE(std::string(c.why) + (endsUndone ? ", command ends undone" : ", command ends done"));
      // A new manager for each run, so IDs start again from 1 and the two runs of a case see the
      // same IDs.
      m_mgr = std::make_unique<rep::ReportManager>(&m_owner, true);
      extra = MakeTrace({L"e"});
      auto x = MakeTrace({L"x", L"mag"});
      // Both traces have the expressions {x, y}. y is named by hand and so is untied.
      auto y = MakeTrace({L"x", L"y"}, L"Custom");
      Ids i{};
      i.a = AddReport(L"A", {x.get(), y.get()});
      i.b = AddReport(L"B", {x.get()});
      std::vector<long> t;
      Report(i.a).GetTraceIDs(t);
      // GetTraceIDs appends, so t holds a's two traces and then b's one, which makes t[2] the ID
      // b0.
      Report(i.b).GetTraceIDs(t);
      i.a0 = t[0], i.a1 = t[1], i.b0 = t[2];

      const std::wstring before = DescribeReports(Mgr());
      auto cmd = std::make_unique<VelmorCommand>();
      // Both fixture reports start in the set, so flags on either of them are compared as well.
      std::set<long> touched = {i.a, i.b};
      const InfoSummary expected = c.edit(*cmd, i, touched);
      const std::wstring after = DescribeReports(Mgr());
      // Every case must change what DescribeReports shows. Otherwise the undo and redo checks
      // below would prove nothing.
      EXPECT_NE(before, after);
      EXPECT_EQ(expected, Summarize(InfoOf(*cmd), touched));

      cmd->EndDo();
      cmd->Undo();
      // The text includes version IDs, so undo must restore the versions as well as the names and
      // IDs.
      EXPECT_EQ(before, DescribeReports(Mgr()));
      if (!endsUndone) {
        cmd->Redo();
        EXPECT_EQ(after, DescribeReports(Mgr()));
      }
      cmd.reset();  // frees what the command holds (leak and double-free check)
      // Destroying the command must not change the reports: they stay as they were left, done or
      // undone.
      EXPECT_EQ(endsUndone ? before : after, DescribeReports(Mgr()));
      source.reset();
    }
  }
}

// Copies of definitions of another kind cannot join a report: they are dropped, not leaked.
TEST_F(ReportManagerTest, DefinitionsOfAnotherKindAreNotTakenIn) {
  // ForeignTrace is a definition of another kind. Its copy is dropped from the report, and only x
  // is kept.
  reptest::ForeignTrace foreignTrace;
  auto x = MakeTrace({L"x"});
  const long r = AddReport(L"R", {&foreignTrace, x.get()});
  EXPECT_EQ(std::vector<AString>({L"x"}), TraceNames(r));
  std::vector<long> added;
  VelmorCommand cmd;
  // The call still answers true, yet adds nothing, so added is empty and the report keeps one
  // trace.
  EXPECT_TRUE(Mgr().AddTraceDefinition(added, {&foreignTrace}, r, &cmd));
  EXPECT_TRUE(added.empty());
  EXPECT_EQ(1u, Report(r).GetTraces().size());

  reptest::ForeignReport foreignReport;
  VelmorCommand add;
  // A foreign report cannot be cloned. The addition answers -1, raises "clone" and records no
  // delta.
  EXPECT_EQ(-1, Mgr().AddReportDefinition(foreignReport, &add));
  EXPECT_SOFT_ASSERT("clone");
  EXPECT_EQ(0u, add.GetNumDeltaStates());
  std::vector<long> ids;
  Mgr().GetReportIDs(ids);
  EXPECT_EQ(std::vector<long>({r}), ids);
}

// Trace IDs that the manager holds, or will issue, cannot come in with an added report.
TEST_F(ReportManagerTest, AddedReportsBringNoTakenTraceIDs) {
  const long empty = AddReport(L"E");
  auto x = MakeTrace({L"x"});
  struct Case {
    const char* why;
    // Drawing 40 IDs first pushes the other manager's trace IDs beyond any this manager has
    // issued.
    int idsDrawnFirst;  // by the manager that makes the report
  };
  const Case cases[] = {
      {"trace ID equal to a report ID here", 0},
      {"trace ID not issued here yet", 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    rep::ReportManager other(&m_owner, true);
    // These draws discard IDs only to move the other manager's server forward.
    for (int i = 0; i < c.idsDrawnFirst; ++i) other.GetNewUniqueID();
    std::unique_ptr<rep::IReportDefinition> report = other.CreateReportDefinition({x.get()}, L"R");
    const long r = Mgr().AddReportDefinition(*report, nullptr);
    std::vector<long> reportIDs, ids;
    Mgr().GetReportIDs(reportIDs);
    ids = reportIDs;
    // Trace IDs are appended after the report IDs, so ids holds every ID the manager carries.
    for (long id : reportIDs) Report(id).GetTraceIDs(ids);
    const std::set<long> all(ids.begin(), ids.end());
    EXPECT_EQ(ids.size(), all.size());  // no ID twice
    // Every held ID lies below this manager's next ID, so each one was issued here.
    EXPECT_LT(*all.rbegin(), Mgr().PeekNextUniqueID());
    EXPECT_NE(r, empty);
  }
  // The managers that made them are gone: the reports and their traces still answer.
  std::vector<long> reportIDs;
  Mgr().GetReportIDs(reportIDs);
  VelmorCommand cmd;
  for (long id : reportIDs) {
    EXPECT_TRUE(Mgr().RenameReport(L"Renamed", id, &cmd));
    for (const rep::BaseTraceDefinition* t : Report(id).GetTraces())
      EXPECT_EQ(AString(L"Run1"), t->GetSolutionName());
  }
  io::CBlock project(L"Project");
  EXPECT_EQ(io::kNoError, Mgr().DoDataExchange(project, false));
}

TEST_F(ReportManagerTest, DataManagerWithoutData) {
  // The data manager points back to its report manager, and holds nothing for trace 1.
  rep::ReportDataManager* data = Mgr().GetDataManager();
  ASSERT_NE(nullptr, data);
  EXPECT_EQ(&Mgr(), data->GetReportManager());
  EXPECT_FALSE(data->DeleteTraceData(1));
  EXPECT_EQ(nullptr, data->GetITraceData(1));
  // Asking for the data of an unknown trace answers null and raises this assertion.
  EXPECT_SOFT_ASSERT("!\"No TraceDefinition by that ID\"");
  EXPECT_EQ(nullptr, data->GetISimValueDataCacheForEdit());  // the owner has no cache
  VelmorCommand cmd;
  // With no info in the command, or no command, there is nothing to update.
  EXPECT_FALSE(Mgr().UpdateTraceDataOnCommand(&cmd));
  EXPECT_FALSE(Mgr().UpdateTraceDataOnCommand(nullptr));
  const long r = AddReport(L"R");
  EXPECT_TRUE(Mgr().RenameReport(L"S", r, &cmd));
  EXPECT_FALSE(Mgr().UpdateTraceDataOnCommand(&cmd));  // an info, but no data to drop
}

// The host may discard a design's manager before its undo stack: the records then free what
// they own without reaching back into the manager.
TEST_F(ReportManagerTest, CommandsMayOutliveTheirManager) {
  for (bool undone : {false, true}) {
    SCOPED_TRACE(undone ? "command undone" : "command done");
    m_mgr = std::make_unique<rep::ReportManager>(&m_owner, true);
    auto x = MakeTrace({L"x"});
    const long a = AddReport(L"A", {x.get(), x.get()});
    const long b = AddReport(L"B", {x.get()});
    std::vector<long> ids;
    Report(a).GetTraceIDs(ids);
    auto replacement = MakeTrace({L"y"});
    std::unique_ptr<rep::IReportDefinition> added = Mgr().CreateReportDefinition({x.get()}, L"C");

    auto cmd = std::make_unique<VelmorCommand>();
    Mgr().AddReportDefinition(*added, cmd.get());
    EXPECT_TRUE(Mgr().ReplaceTraceDefinition(*replacement, ids[0], cmd.get()));
    EXPECT_TRUE(Mgr().DeleteTraceDefinition(ids[1], cmd.get()));
    EXPECT_TRUE(Mgr().DeleteReportDefinitions({b}, cmd.get()));
    cmd->EndDo();
    if (undone) cmd->Undo();
    m_mgr.reset();
    cmd.reset();
  }
  // The loop left m_mgr empty, so the fixture is given a manager again.
  m_mgr = std::make_unique<rep::ReportManager>(&m_owner, true);
}

// Reports and traces copied in from another manager belong to this one: they stay usable after
// the manager that made them is gone.
TEST_F(ReportManagerTest, CopiesFromAnotherManagerOutliveIt) {
  struct Case {
    const char* why;
    // Some ways of bringing content in expect this assertion, because the source report belongs to
    // another manager.
    const char* assertion;  // null: none
    // Brings the other manager's report or trace in; answers the ID of the report that took it.
    std::function<long(rep::ReportDefinition& foreignReport, rep::TraceDefinition& foreignTrace, VelmorCommand&)> bringIn;
  };
  const Case cases[] = {
      {"add a report", nullptr,
       [&](rep::ReportDefinition& report, rep::TraceDefinition&, VelmorCommand& cmd) {
         return Mgr().AddReportDefinition(report, &cmd);
       }},
      {"create a report from traces", nullptr,
       [&](rep::ReportDefinition&, rep::TraceDefinition& trace, VelmorCommand& cmd) {
         std::unique_ptr<rep::IReportDefinition> created = Mgr().CreateReportDefinition({&trace}, L"Created");
         const auto& report = dynamic_cast<const rep::ReportDefinition&>(*created);
         EXPECT_EQ(&Mgr(), &report.GetReportManager());
         EXPECT_EQ(&Mgr(), &report.GetTraces().front()->GetManager());
         return Mgr().AddReportDefinition(*created, &cmd);
       }},
      {"add traces", nullptr,
       [&](rep::ReportDefinition&, rep::TraceDefinition& trace, VelmorCommand& cmd) {
         // The report is made here, and the foreign trace is then copied into it.
         const long r = AddReport(L"Own");
         std::vector<long> added;
         EXPECT_TRUE(Mgr().AddTraceDefinition(added, {&trace}, r, &cmd));
         return r;
       }},
      {"set a report's traces", "&mMgr==&(rd.mMgr)",
       [&](rep::ReportDefinition& report, rep::TraceDefinition&, VelmorCommand& cmd) {
         const long r = AddReport(L"Own");
         EXPECT_TRUE(Mgr().SetTraceDefinitions(report, r, &cmd));
         return r;
       }},
      {"copy a report", "&mMgr==&(rd.mMgr)",
       [&](rep::ReportDefinition& report, rep::TraceDefinition&, VelmorCommand&) {
         rep::ReportDefinition& own = Report(AddReport(L"Own"));
         // CopyFrom takes the foreign report's content straight into a report that this manager
         // already holds.
         own.CopyFrom(report);
         return own.GetReportID();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    m_mgr = std::make_unique<rep::ReportManager>(&m_owner, true);
    auto other = std::make_unique<rep::ReportManager>(&m_owner, true);
    // The 30 draws make the other manager's IDs lie beyond those this manager issues during the
    // case.
    for (int i = 0; i < 30; ++i) other->GetNewUniqueID();  // its IDs lie beyond this manager's
    rep::TraceDefinition trace(*other, std::vector<AString>{L"x", L"y"},
                               DesignSolutionDefinition(100, 10, ReportTypeSolutionDefinition(1)),
                               rep::PointsetDefinition(), ExtTraceInfo(), 1, nullptr);
    std::unique_ptr<rep::IReportDefinition> made = other->CreateReportDefinition({&trace}, L"Foreign");
    auto& foreignReport = dynamic_cast<rep::ReportDefinition&>(*made);
    // The foreign report is given an ID from its own manager, as a held report would carry.
    foreignReport.SetReportID(other->GetNewUniqueID());
    auto cmd = std::make_unique<VelmorCommand>();
    const long r = c.bringIn(foreignReport, trace, *cmd);
    if (c.assertion) {
      EXPECT_SOFT_ASSERT(c.assertion);
    }
    // The other manager and its report are destroyed before the copy is used. Anything still tied
    // to them would be left dangling.
    made.reset();
    other.reset();

    ASSERT_NE(nullptr, Mgr().GetReportDefinition(r));
    ASSERT_EQ(1u, Report(r).GetTraces().size());
    const long t = Report(r).GetTraces().front()->GetID();
    EXPECT_EQ(&Mgr(), &Report(r).GetReportManager());
    EXPECT_EQ(&Mgr(), &Report(r).GetTraces().front()->GetManager());
    cmd->EndDo();
    VelmorCommand use;
    EXPECT_TRUE(Mgr().RenameReport(L"Renamed", r, &use));
    EXPECT_TRUE(Mgr().RenameTraceDefinition(L"Trace", t, &use));
    ExtTraceInfo info;
    info.SetYAxis(rep::kYAxis2);
    EXPECT_TRUE(Mgr().SetTraceExtendedTraceInfo(info, t, &use));
    // A report rename sets 2 and an extended-info edit sets 4. Both went into one command for r,
    // giving 6.
    EXPECT_EQ(6, InfoOf(use)->GetReportFlags(r));

    io::CBlock project(L"Project");
    EXPECT_EQ(io::kNoError, Mgr().DoDataExchange(project, false));
    // A separate manager reads the saved project, to show that the renamed trace, its axis and its
    // solution survive save and load.
    rep::ReportManager read(&m_owner, true);
    EXPECT_EQ(io::kNoError, read.DoDataExchange(project, true));
    const auto* readTrace = dynamic_cast<const rep::TraceDefinition*>(read.GetTraceDefinition(t));
    ASSERT_NE(nullptr, readTrace);
    EXPECT_EQ(AString(L"Trace"), readTrace->GetName());
    EXPECT_EQ(2, readTrace->GetExtendedTraceInfo().GetYAxis());
    EXPECT_EQ(AString(L"Run1"), readTrace->GetSolutionName());
    EXPECT_EQ(AString(L"Renamed"), read.GetReportDefinition(r)->GetReportName());
  }
}

// The replacing definition may carry a sibling's ID or name: the replaced trace still ends with
// a name of its own, and keeps its own ID.
TEST_F(ReportManagerTest, ReplacementKeepsTraceNamesUnique) {
  struct Spec {
    std::vector<AString> expressions;
    AString name;  // empty: named after the expressions
  };
  struct Case {
    const char* why;
    Spec first, second;
    // A copy of the second carries the second's ID and name. It must not bring either into the
    // first trace.
    bool fromSibling;  // the first is replaced by a copy of the second; else the second by `replacement`
    Spec replacement;
    std::vector<AString> names;  // afterwards
  };
  // Tied names are told apart with "_" and untied names with a number. Replacing {x, a} by a copy
  // of {x, b} gives "b_", and replacing Alpha by a copy of Beta gives "Beta1".
  const Case cases[] = {
      {"tied, new expression is the sibling's name, sibling's ID", {{L"x", L"a"}, L""}, {{L"x", L"b"}, L""}, true,
       {}, {L"b_", L"b"}},
      {"untied, sibling's name and ID", {{L"x"}, L"Alpha"}, {{L"y"}, L"Beta"}, true, {}, {L"Beta1", L"Beta"}},
      {"tied, same expression, the new name is the sibling's", {{L"x"}, L""}, {{L"x"}, L""}, false, {{L"x"}, L""},
       {L"x", L"x_"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    m_mgr = std::make_unique<rep::ReportManager>(&m_owner, true);
    auto first = MakeTrace(c.first.expressions, c.first.name);
    auto second = MakeTrace(c.second.expressions, c.second.name);
    const long r = AddReport(L"R", {first.get(), second.get()});
    std::vector<long> ids;
    Report(r).GetTraceIDs(ids);
    // The first trace is replaced when the new definition is the sibling's copy. Otherwise the
    // second trace is replaced.
    const long replaced = c.fromSibling ? ids[0] : ids[1];
    std::unique_ptr<rep::IBaseTraceDefinition> newDef(
        c.fromSibling ? Report(r).FindTrace(ids[1])->CloneDefinition()
                      : MakeTrace(c.replacement.expressions, c.replacement.name).release());
    VelmorCommand cmd;
    EXPECT_TRUE(Mgr().ReplaceTraceDefinition(*newDef, replaced, &cmd));
    EXPECT_EQ(c.names, TraceNames(r));
    std::vector<long> after;
    Report(r).GetTraceIDs(after);
    // The trace IDs must be the same, in the same order, as before the replace.
    EXPECT_EQ(ids, after);
  }
}

namespace {

// Every report and trace ID of a manager, in list order.
std::vector<long> AllIDs(const rep::ReportManager& mgr) {
  std::vector<long> reportIDs;
  mgr.GetReportIDs(reportIDs);
  std::vector<long> ids = reportIDs;
  for (long r : reportIDs) mgr.GetReportDefinition(r)->GetTraceIDs(ids);
  return ids;
}

// A set drops duplicates, so equal sizes mean no ID appears twice.
bool NoIDTwice(const std::vector<long>& ids) { return std::set<long>(ids.begin(), ids.end()).size() == ids.size(); }

}  // namespace

// Copied traces keep their IDs only where this manager issued them and no other trace or report
// carries them: lookups by trace ID, and the trace data keyed by it, must find one trace only.
TEST_F(ReportManagerTest, SetTraceDefinitionsRenumbersOnlyTakenOrForeignIDs) {
  auto x = MakeTrace({L"x"});
  auto y = MakeTrace({L"y"});
  const long live = AddReport(L"Live", {x.get(), y.get()});
  const long target = AddReport(L"Target", {x.get()});
  std::vector<long> liveIDs;
  Report(live).GetTraceIDs(liveIDs);

  std::unique_ptr<rep::IReportDefinition> made =
      Mgr().CreateReportDefinition({x.get(), y.get(), y.get(), y.get(), y.get()}, L"Detached");
  auto& detached = dynamic_cast<rep::ReportDefinition&>(*made);
  std::vector<long> detachedIDs;
  detached.GetTraceIDs(detachedIDs);
  // 100 past the next ID: an ID this manager has not issued yet.
  const long unissued = Mgr().PeekNextUniqueID() + 100;
  // The cases are: a live report's trace ID, a report ID, -1, and an ID not yet issued. They go to
  // traces two to five in this order.
  const long retaken[] = {liveIDs[0], live, -1, unissued};  // another's trace, a report, none, not issued
  auto it = std::next(detached.GetTraces().begin());
  // Each of these traces also gets version 1, so a kept version would show as below nextVersion.
  for (long id : retaken) (*it++)->SetIDAndVersionID(id, 1);

  const long nextID = Mgr().PeekNextUniqueID();
  const long nextVersion = Mgr().PeekNextVersionID();
  VelmorCommand cmd;
  EXPECT_TRUE(Mgr().SetTraceDefinitions(detached, target, &cmd));
  std::vector<long> got;
  Report(target).GetTraceIDs(got);
  ASSERT_EQ(5u, got.size());
  // The first trace's ID was issued here and is free, so the copy keeps both its ID and its
  // version.
  EXPECT_EQ(detachedIDs[0], got[0]);  // free and issued here: kept
  auto trace = Report(target).GetTraces().begin();
  EXPECT_LT((*trace)->GetVersionID(), nextVersion);
  for (size_t i = 1; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    ++trace;
    // Every other trace draws a fresh ID and a fresh version, both at or above the values seen
    // before the call.
    EXPECT_GE(got[i], nextID);
    EXPECT_GE((*trace)->GetVersionID(), nextVersion);
    EXPECT_EQ(&Report(target), Mgr().FindReportContainingTrace(got[i]));
  }
  EXPECT_TRUE(NoIDTwice(AllIDs(Mgr())));

  // A live report's content copied into another: edits by trace ID reach the copy alone.
  VelmorCommand copyLive;
  // The live report's traces carry IDs that it still holds, so every copied trace must be
  // renumbered.
  EXPECT_TRUE(Mgr().SetTraceDefinitions(Report(live), target, &copyLive));
  EXPECT_TRUE(NoIDTwice(AllIDs(Mgr())));
  got.clear();
  Report(target).GetTraceIDs(got);
  // got[0] is the copy's ID, so the rename reaches the target and leaves the live report's "x" as
  // it was.
  EXPECT_TRUE(Mgr().RenameTraceDefinition(L"Copy", got[0], &copyLive));
  EXPECT_EQ(std::vector<AString>({L"Copy", L"y"}), TraceNames(target));
  EXPECT_EQ(std::vector<AString>({L"x", L"y"}), TraceNames(live));

  // And they stay apart through save and load.
  io::CBlock project(L"Project");
  Mgr().DoDataExchange(project, false);
  rep::ReportManager read(&m_owner, true);
  EXPECT_EQ(io::kNoError, read.DoDataExchange(project, true));
  EXPECT_EQ(AllIDs(Mgr()), AllIDs(read));

  // The commands are undone in the reverse of the order they were done. The target goes back to
  // its single trace x.
  copyLive.EndDo();
  copyLive.Undo();
  cmd.EndDo();
  cmd.Undo();
  EXPECT_EQ(std::vector<AString>({L"x"}), TraceNames(target));
}

// The creation slots 3 to 11.
TEST_F(ReportManagerTest, CreationSlots) {
  SubsweepDefParamsContainer subsweeps;
  subsweeps.PushBackAndOwn(new RegularSubsweepDefParams(L"Freq"));
  SubsweepDefParamsContainer specifiable;
  specifiable.PushBackAndOwn(new RegularSubsweepDefParams(L"L"));
  // oneMm is given the text "1mm" and then used both as a family value and as the variable's
  // value.
  Value oneMm(90);
  oneMm.SetValueText(L"1mm", 90);
  VariableValuesDefParams family;
  family.AddVariableValue(L"L", oneMm);
  // Adds the variable L to solution 10, so that the variations below can refer to it.
  Variable* len = m_solutions.FindSolution(10)->AddVariable(L"L", oneMm, true);
  VariableValues at;
  at.SetVariableValue(len, oneMm);
  const std::vector<VariableValues> variations = {at};

  struct PointsetCase {
    const char* why;
    std::unique_ptr<rep::IPointsetDefinition> made;
    size_t families, specifiable;
  };
  // Each case gives the number of families and of specifiable subsweeps that the created pointset
  // should hold.
  PointsetCase pointsets[] = {
      {"slot 3", Mgr().CreatePointsetDefinition(subsweeps, {family}, specifiable), 1, 1},
      {"slot 4", Mgr().CreatePointsetDefinition(subsweeps, {family, family}), 2, 0},
      {"slot 5", Mgr().CreatePointsetDefinitionFromVariableValues(subsweeps, &variations, &specifiable), 1, 1},
      {"slot 5 without variations", Mgr().CreatePointsetDefinitionFromVariableValues(subsweeps, nullptr, nullptr), 0,
       0},
  };
  for (const PointsetCase& c : pointsets) {
    SCOPED_TRACE(c.why);
    ASSERT_NE(nullptr, c.made);
    std::vector<VariableValuesDefParams> families;
    EXPECT_EQ(c.families, c.made->GetVariableValuesDefParams(families));
    EXPECT_EQ(1u, c.made->GetSubsweepDefParamsContainer().Size());
    EXPECT_EQ(c.specifiable, c.made->GetSpecifiableSubsweepsIfInFamilies().Size());
  }
  std::vector<VariableValuesDefParams> fromValues;
  pointsets[2].made->GetVariableValuesDefParams(fromValues);
  // pointsets[2] was made from variations, and its one family must name the variable L.
  EXPECT_TRUE(fromValues[0].DoesVariableExist(L"L"));

  // Solution 11 under design 100. Every trace created below is checked for solution ID 11.
  const DesignSolutionDefinition dsd(100, 11, ReportTypeSolutionDefinition(1));
  const rep::IPointsetDefinition& pointset = *pointsets[0].made;
  ExtTraceInfo info;
  info.SetYAxis(rep::kYAxis2);
  DisplayHistogramAcrossTraceFamiliesParameters histogram;
  struct TraceCase {
    const char* why;
    std::unique_ptr<rep::IBaseTraceDefinition> made;
    const char* assertion;  // null: none
    AString name;
    bool tied;
    AString families;
  };
  // The cases cover: a name given, which leaves it untied; no name, which ties it to the second
  // expression, "y"; and a name given together with the tie. A histogram makes the families type
  // "DisplayHistogram", and null makes it "DisplayAll".
  TraceCase traces[] = {
      {"slot 6", Mgr().CreateTraceDefinition(L"Named", {L"x", L"y"}, dsd, pointset, info, &histogram), nullptr,
       L"Named", false, L"DisplayHistogram"},
      {"slot 6 without a name", Mgr().CreateTraceDefinition(AString(), {L"x", L"y"}, dsd, pointset, info, nullptr),
       "name.size() > 0", L"", false, L"DisplayAll"},
      {"slot 7", Mgr().CreateTraceDefinition({L"x", L"y"}, dsd, pointset, info, &histogram), nullptr, L"y", true,
       L"DisplayHistogram"},
      {"slot 8", Mgr().CreateTraceDefinition(L"Custom", {L"x", L"y"}, dsd, pointset, info), nullptr, L"Custom", true,
       L"DisplayAll"},
  };
  // The array's initializers have already run all four creations. The nameless creation's
  // assertion is therefore checked once here, before the loop.
  EXPECT_SOFT_ASSERT("name.size() > 0");
  for (const TraceCase& c : traces) {
    SCOPED_TRACE(c.why);
    const auto* def = dynamic_cast<const rep::TraceDefinition*>(c.made.get());
    ASSERT_NE(nullptr, def);
    EXPECT_EQ(c.name, def->GetName());
    EXPECT_EQ(c.tied, def->GetIsNameTiedToExpressionFlag());
    EXPECT_EQ(c.families, def->GetFamiliesDisplayDefinition().GetDisplayFamiliesType());
    EXPECT_EQ(2u, def->GetNumComponents());
    // The design instance ID is 1 for every case, the value this manager answered in FreshManager.
    EXPECT_EQ(1, def->GetDesignInstanceID());
    EXPECT_EQ(11, def->GetDesignSolutionDefinitionRef().GetSolutionID());
    EXPECT_EQ(2, def->GetExtendedTraceInfo().GetYAxis());
    // Each trace holds its own copy of the pointset. The specifiable subsweep of pointsets[0] must
    // still be in it.
    EXPECT_NE(&pointset, def->GetPointsetDefinition());  // a copy of its own
    EXPECT_EQ(1u, def->GetPointsetDefinition()->GetSpecifiableSubsweepsIfInFamilies().Size());
  }

  std::unique_ptr<rep::IReportDefinition> empty = Mgr().CreateReportDefinition(L"Empty");
  EXPECT_EQ(AString(L"Empty"), empty->GetReportName());
  // A report that has not been added to the manager has the ID -1 and no traces.
  EXPECT_EQ(-1, empty->GetReportID());
  std::vector<long> none;
  empty->GetTraceIDs(none);
  EXPECT_TRUE(none.empty());
  std::unique_ptr<rep::IReportDefinition> full =
      Mgr().CreateReportDefinition({traces[2].made.get(), traces[2].made.get()}, L"Full");
  std::vector<long> ids;
  full->GetTraceIDs(ids);
  ASSERT_EQ(2u, ids.size());
  EXPECT_NE(ids[0], ids[1]);
  // Both IDs were drawn during creation, so both lie below the next ID.
  EXPECT_LT(ids[1], Mgr().PeekNextUniqueID());
  EXPECT_EQ(AString(L"y_"), full->GetTraceDefinition(ids[1])->GetName());

  // A new command info names no reports and has its flag clear.
  std::unique_ptr<rep::IReportDefinitionCmdInfo> info11(Mgr().CreateReportDefinitionCmdInfo());
  ASSERT_NE(nullptr, dynamic_cast<rep::ReportDefinitionCmdInfo*>(info11.get()));
  std::set<long> noReports;
  info11->GetNewReportIDs(noReports);
  EXPECT_TRUE(noReports.empty());
  EXPECT_FALSE(info11->GetFlag());
}

// The manager keeps an index of the IDs its reports and traces carry; after every kind of edit,
// undo, redo and read it must answer as a walk over all of them would.
// The lookups by ID answer from an index: every edit, undo and redo must keep it true.
TEST_F(ReportManagerTest, FreeTraceIDsAndLookupsStayTrueThroughEveryEdit) {
  auto x = MakeTrace({L"x"});
  auto y = MakeTrace({L"y"});
  std::unique_ptr<rep::IReportDefinition> source = Mgr().CreateReportDefinition({x.get(), y.get()}, L"S");
  // Walks every report and trace, then asks the index about each ID from 1 up to the next ID. The
  // index must answer exactly as the walk does.
  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    std::map<long, std::pair<rep::BaseTraceDefinition*, rep::ReportDefinition*>> walked;
    std::map<long, rep::ReportDefinition*> reports;
    for (rep::ReportDefinition* report : Mgr().GetReports()) {
      reports.emplace(report->GetReportID(), report);
      for (rep::BaseTraceDefinition* trace : report->GetTraces()) walked.emplace(trace->GetID(), std::make_pair(trace, report));
    }
    for (long id = 1; id <= Mgr().PeekNextUniqueID(); ++id) {
      const auto trace = walked.find(id);
      const bool isTrace = trace != walked.end();
      EXPECT_EQ(isTrace ? trace->second.first : nullptr, Mgr().FindTrace(id)) << id;
      EXPECT_EQ(isTrace ? trace->second.second : nullptr, Mgr().FindReportContainingTrace(id)) << id;
      const auto report = reports.find(id);
      EXPECT_EQ(report != reports.end() ? report->second : nullptr, Mgr().GetReportDefinition(id)) << id;
      const bool held = isTrace || report != reports.end();
      // An ID counts as free only if it was issued, meaning below the next ID, and no report or
      // trace holds it. The next ID itself is never free.
      EXPECT_EQ(id < Mgr().PeekNextUniqueID() && !held, Mgr().IsTraceIDFree(id)) << id;
    }
  };
  check("fresh");
  VelmorCommand add;
  const long r1 = Mgr().AddReportDefinition(*source, &add);
  const long r2 = Mgr().AddReportDefinition(*source, &add);  // the second copy takes new trace IDs
  add.EndDo();
  check("added twice");
  // Undone reports no longer hold their IDs, so the check expects those IDs to be free.
  add.Undo();
  check("additions undone");
  const long kept = Mgr().AddReportDefinition(*source, nullptr);  // its trace IDs are free again
  check("added while the others are undone");
  // The report added without undo is removed before the redo, so the index is checked over the
  // redone reports alone.
  Mgr().DeleteReportDefinitionsWithoutUndo({kept});
  add.Redo();
  check("additions redone");

  VelmorCommand traces;
  std::vector<long> newIDs;
  ASSERT_TRUE(Mgr().AddTraceDefinition(newIDs, {x.get()}, r1, &traces));
  check("trace added");
  // Deletes r2's first trace under the same command as the addition to r1.
  ASSERT_TRUE(Mgr().DeleteTraceDefinition(Report(r2).GetTraces().front()->GetID(), &traces));
  check("trace deleted");
  // Sets r2's content from source, whose traces are those the first addition was made from.
  ASSERT_TRUE(Mgr().SetTraceDefinitions(*source, r2, &traces));
  check("traces set");
  auto z = MakeTrace({L"z"});
  // Replaces r1's first trace with z. Its ID must stay in the index, pointing to the new content.
  ASSERT_TRUE(Mgr().ReplaceTraceDefinition(*z, Report(r1).GetTraces().front()->GetID(), &traces));
  check("trace replaced");
  traces.EndDo();
  traces.Undo();
  check("trace edits undone");
  traces.Redo();
  check("trace edits redone");

  VelmorCommand remove;
  ASSERT_TRUE(Mgr().DeleteReportDefinitions({r1}, &remove));
  remove.EndDo();
  check("report deleted");
  remove.Undo();
  check("deletion undone");

  io::CBlock project(L"Project");
  ASSERT_EQ(io::kNoError, Mgr().DoDataExchange(project, false));
  // A manager that reads the project must rebuild an index that agrees with its own lookups.
  rep::ReportManager reread(&m_owner, true);
  ASSERT_EQ(io::kNoError, reread.DoDataExchange(project, true));
  std::vector<long> before, after;
  Mgr().GetReportIDs(before);
  reread.GetReportIDs(after);
  EXPECT_EQ(before, after);
  for (long id = 1; id <= reread.PeekNextUniqueID(); ++id)
    EXPECT_EQ(id < reread.PeekNextUniqueID() && !reread.FindTrace(id) && !reread.GetReportDefinition(id),
              reread.IsTraceIDFree(id))
        << id;
}

// Undo and redo of one command that edits many places of a long list put every node back exactly.
TEST_F(ReportManagerTest, UndoOfManyScatteredEditsIsExact) {
  std::vector<long> ids;
  // Makes twelve reports, R0 to R11, whose IDs are kept in list order.
  for (int i = 0; i < 12; ++i) ids.push_back(AddReport(L"R" + i18n::MakeNumberString(i)));
  VelmorCommand cmd;
  // Deletes five reports out of order and scattered along the list, then adds N at the end, then
  // deletes R9. All of this goes into one command.
  ASSERT_TRUE(Mgr().DeleteReportDefinitions({ids[7], ids[0], ids[11], ids[3], ids[4]}, &cmd));
  Mgr().AddReportDefinition(*Mgr().CreateReportDefinition(L"N"), &cmd);
  ASSERT_TRUE(Mgr().DeleteReportDefinitions({ids[9]}, &cmd));
  cmd.EndDo();
  const std::vector<AString> done = ReportNames();
  // R0, R3, R4, R7, R9 and R11 are gone, and N follows the six that are left.
  EXPECT_EQ(std::vector<AString>({L"R1", L"R2", L"R5", L"R6", L"R8", L"R10", L"N"}), done);
  cmd.Undo();
  std::vector<long> restored;
  Mgr().GetReportIDs(restored);
  // Undo restores the twelve original IDs in their original order and removes N.
  EXPECT_EQ(ids, restored);
  cmd.Redo();
  EXPECT_EQ(done, ReportNames());
}

namespace {

// The last value a server issues. A report given this ID leaves the unique-ID server at id::endID,
// as the top-of-range test checks.
constexpr long kLastIssued = 2147483646;

// Writes the report manager and the output variables into one project block. It is used both as a
// snapshot for comparison and as input for read-back.
io::CBlock WrittenProject(reptest::PasteDesign& d) {
  io::CBlock project(L"Project");
  d.mgr->DoDataExchange(project, false);
  d.outputVariables.DoDataExchange(project, false);
  return project;
}

// Gives the design the report "Held" with the trace "T", renumbered by `renumber`, and reads it
// back from its project: the servers go on past the report's ID and the trace's version, as after
// reading a file that carries them.
void HoldReadBack(reptest::PasteDesign& design, const std::function<void(rep::ReportDefinition&)>& renumber) {
  // Solution 21 must exist before the trace that refers to it is made.
  design.AddSolution(21, L"RUN1", {1, 2, 3});
  {
    std::unique_ptr<rep::TraceDefinition> trace =
        design.MakeTrace(21, L"T", {L"Gain"}, reptest::Subsweeps({reptest::FreqSelection({1})}));
    // The report holds a copy of the trace, so the local trace can go once the scope ends.
    renumber(design.Report(design.AddReport(L"Held", {trace.get()})));
  }
  design.mgr->InvalidateHeldIDs();
  io::CBlock project = WrittenProject(design);
  // A new manager reads the project. The servers then continue from the renumbered report ID and
  // trace version.
  design.mgr = std::make_unique<rep::ReportManager>(&design.owner, true);
  EXPECT_EQ(io::kNoError, design.mgr->DoDataExchange(project, true));
}

// Gives the design the report "Held", read back so that `idsLeft` IDs and `versionsLeft` versions
// are left to issue.
void HoldWithIDsLeft(reptest::PasteDesign& design, long idsLeft, long versionsLeft) {
  HoldReadBack(design, [&](rep::ReportDefinition& held) {
    held.SetReportID(kLastIssued - idsLeft);
    held.GetTraces().front()->SetIDAndVersionID(held.GetTraces().front()->GetID(), kLastIssued - versionsLeft);
  });
  // ASSERT works here because the helper returns void. Callers wrap it in ASSERT_NO_FATAL_FAILURE
  // so that a failure ends the case.
  ASSERT_EQ(idsLeft, id::endID - design.mgr->PeekNextUniqueID());
  ASSERT_EQ(versionsLeft, id::endID - design.mgr->PeekNextVersionID());
}

// Reads into `reread` the project that the design saves.
void ReadBackSaved(rep::ReportManager& reread, reptest::PasteDesign& design) {
  io::CBlock saved = WrittenProject(design);
  EXPECT_EQ(io::kNoError, reread.DoDataExchange(saved, true));
}

// Adds the report `name` of imported traces, one per name, each holding its own curves.
long AddImportedReport(reptest::PasteDesign& design, const AString& name, const std::vector<const wchar_t*>& traces) {
  const long reportID = design.AddReport(name, {});
  std::vector<rep::BaseTraceDefinition*> imported;
  for (const wchar_t* traceName : traces) {
    auto* trace =
        new rep::ImportedTraceDefinition(*design.mgr, L"lab.csv", traceName, {L"Freq", L"Y"}, ExtTraceInfo(), false);
    rep::ConcreteTraceData* data = reptest::TwoCurvesOverFreq(*design.mgr, 0);
    data->SetTraceName(traceName);
    trace->SetTraceData(data);
    trace->SetIDAndVersionID(design.mgr->GetNewUniqueID(), 0);
    imported.push_back(trace);
  }
  // Added without a command, so the additions are not recorded for undo.
  design.Report(reportID).AddNewTraceDefinitions(imported, nullptr);
  return reportID;
}

std::vector<long> TraceIDsOf(rep::ReportManager& mgr, long reportID) {
  std::vector<long> ids;
  mgr.GetReportDefinition(reportID)->GetTraceIDs(ids);
  return ids;
}

// What a reader of each trace's data sees, trace by trace.
std::vector<std::string> CurvesOf(rep::ReportManager& mgr, long reportID) {
  std::vector<std::string> out;
  for (long id : TraceIDsOf(mgr, reportID)) {
    rep::ITraceData* data = mgr.GetReportDataManagerForEdit()->GetITraceData(id);
    out.push_back(data ? reptest::Describe(*data) : "no data");
  }
  return out;
}

}  // namespace

// A project read with its report at the last ID a server issues, or its trace at the last version:
// each creation that needs an ID or a version is refused with a message before it changes
// anything, and what is held is saved and read back whole.
TEST(ReportManagerIDs, CreationsAtTheTopOfTheRangeAreRefused) {
  enum Top { kID, kVersion };
  // Bundles what a creation may need: the held design and its report and trace, the source design
  // and report to copy from, the command, the listener, and the CSV file path.
  struct Target {
    reptest::PasteDesign& design;
    rep::ReportManager& mgr;
    long reportID, traceID;
    reptest::PasteDesign& source;
    long sourceReport;
    VelmorCommand& cmd;
    refhost::RecordingPasteListener& listener;
    const std::string& csv;
  };
  auto heldTrace = [](Target& t) -> rep::BaseTraceDefinition& { return *t.mgr.FindTrace(t.traceID); };
  auto sourceTraceIDs = [](Target& t) {
    std::vector<long> ids;
    t.source.Report(t.sourceReport).GetTraceIDs(ids);
    return ids;
  };
  // Each tried with no ID left, and with no version left.
  auto addTrace = [&](Target& t) {
    std::vector<long> added;
    return t.mgr.AddTraceDefinition(added, {&heldTrace(t)}, t.reportID, &t.cmd);
  };
  // Copies the source report's traces to a clipboard block, then pastes them into the held report.
  auto pasteTraces = [&](Target& t) {
    io::CBlock clipboard(L"Clipboard");
    EXPECT_TRUE(t.source.mgr->CopyTraces(clipboard, nullptr, t.sourceReport, sourceTraceIDs(t)));
    return t.mgr.PasteTraces(t.reportID, clipboard, &t.listener, &t.cmd);
  };
  struct Case {
    const char* why;
    Top top;
    std::function<bool(Target&)> create;  // whether it answered that it created
    const wchar_t* message;
  };
  const Case cases[] = {
      {"a new report", kID,
       [](Target& t) {
         // An addition that gets no ID answers id::invalidID, so any other answer counts as
         // created.
         return t.mgr.AddReportDefinition(*t.mgr.CreateReportDefinition(L"New"), &t.cmd) != id::invalidID;
       },
       L"No ID is left for the report \"New\"."},
      {"a new report holding a copy of a trace", kID,
       [&](Target& t) { return t.mgr.CreateReportDefinition({&heldTrace(t)}, L"New") != nullptr; },
       L"No ID is left for the report \"New\"."},
      {"a trace added to a report", kID,
       addTrace,
       L"No ID is left for the trace \"T\"."},
      {"traces pasted into a report", kID,
       pasteTraces,
       L"No ID is left for the traces pasted into the report \"Held\"."},
      {"reports pasted", kID,
       [](Target& t) {
         io::CBlock clipboard(L"Clipboard");
         EXPECT_TRUE(t.source.mgr->CopyReports(clipboard, nullptr, {t.sourceReport}));
         return t.mgr.PasteReports(clipboard, &t.listener, &t.cmd);
       },
       L"No ID is left for the pasted reports."},
      {"traces read with their data", kID,
       [&](Target& t) {
         io::CBlock block(L"R");
         EXPECT_TRUE(t.source.mgr->WriteTracesWithData(block, t.sourceReport, sourceTraceIDs(t)));
         return t.mgr.ReadTracesWithData(t.reportID, block, &t.listener, &t.cmd);
       },
       L"No ID is left for the traces read into the report \"Held\"."},
      {"reports read with their data", kID,
       [](Target& t) {
         io::CBlock block(L"Reports");
         EXPECT_TRUE(t.source.mgr->WriteReportsWithData(block, {t.sourceReport}));
         std::vector<long> before, after;
         t.mgr.GetReportIDs(before);
         t.mgr.ReadReportsWithData(block, &t.listener, &t.cmd);
         t.mgr.GetReportIDs(after);
         // ReadReportsWithData answers nothing, so a change in the report list is what counts as
         // created.
         return before != after;
       },
       L"No ID is left for the report \"R\"."},
      {"traces imported from a file", kID,
       [](Target& t) { return t.mgr.ImportTracesFromFile(t.reportID, AString::FromUtf8(t.csv), &t.cmd, 1); },
       L"No ID is left for the traces imported into the report \"Held\"."},
      {"a new trace definition", kVersion,
       [&](Target& t) {
         const auto& held = dynamic_cast<const rep::TraceDefinition&>(heldTrace(t));
         return t.mgr.CreateTraceDefinition(L"New", {L"Gain"}, held.GetDesignSolutionDefinitionRef(),
                                            *held.GetPointsetDefinition(), ExtTraceInfo()) != nullptr;
       },
       L"No version ID is left for the trace \"New\"."},
      {"a trace added to a report, at the last version", kVersion,
       addTrace,
       L"No version ID is left for the trace \"T\"."},
      {"a trace replaced", kVersion,
       [&](Target& t) {
         std::unique_ptr<rep::IBaseTraceDefinition> edited(heldTrace(t).CloneDefinition());
         return t.mgr.ReplaceTraceDefinition(*edited, t.traceID, &t.cmd);
       },
       L"No version ID is left for the trace \"T\"."},
      {"a trace's extended information set", kVersion,
       [](Target& t) {
         ExtTraceInfo info;
         info.SetYAxis(rep::kYAxis2);
         return t.mgr.SetTraceExtendedTraceInfo(info, t.traceID, &t.cmd);
       },
       L"No version ID is left for the trace \"T\"."},
      {"traces pasted into a report, at the last version", kVersion,
       pasteTraces,
       L"No version ID is left for the traces pasted into the report \"Held\"."},
      {"a trace whose solution's data a command changed", kVersion,
       [&](Target& t) {
         // Turns on trace updates and marks solution 21 as changed by the command. A refused
         // version leaves the held trace's version as it was.
         const long version = heldTrace(t).GetVersionID();
         t.design.owner.SetUpdateTracesOnCommand(true);
         t.design.solutions.FindSolution(21)->SetCommandChangesData(&t.cmd);
         t.mgr.UpdateReportsOnCommand(&t.cmd);
         return heldTrace(t).GetVersionID() != version;
       },
       L"No version ID is left for the trace \"T\"."},
  };
  reptest::TempDir dir;
  const std::string csv = dir.File("imported.csv");
  // A small CSV file that the import case reads. It is written once for all cases.
  reptest::WriteFileBytes(csv, "T [s],A\n1,2\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    reptest::PasteDesign source(1, 100);
    source.AddSolution(10, L"Run1", {1, 2, 3});
    // An output variable goes with the trace that uses it.
    auto* twice = new OutputVariable(L"Twice");
    twice->SetValueBaseText(L"Gain*2", ValueState(1, 15, 1));
    ASSERT_TRUE(source.outputVariables.ChangeOutputVariableID(twice));
    std::unique_ptr<rep::TraceDefinition> sourceTrace =
        source.MakeTrace(10, L"S", {L"Twice"}, reptest::Subsweeps({reptest::FreqSelection({1, 2})}));
    const long sourceReport = source.AddReport(L"R", {sourceTrace.get()});

    // The design at the top: its report, or its trace's version, the last a server issues.
    reptest::PasteDesign design(2, 200);
    HoldReadBack(design, [&](rep::ReportDefinition& held) {
      if (c.top == kID) held.SetReportID(kLastIssued);
      if (c.top == kVersion)
        held.GetTraces().front()->SetIDAndVersionID(held.GetTraces().front()->GetID(), kLastIssued);
    });
    // The server chosen by the case has reached id::endID, so it has nothing left to issue.
    EXPECT_EQ(id::endID, c.top == kID ? design.mgr->PeekNextUniqueID() : design.mgr->PeekNextVersionID());
    const std::vector<long> reportIDs = design.ReportIDs();
    ASSERT_EQ(1u, reportIDs.size());
    std::vector<long> traceIDs;
    design.Report(reportIDs[0]).GetTraceIDs(traceIDs);
    ASSERT_EQ(1u, traceIDs.size());
    // The project text before the attempt. The attempt must leave it byte for byte the same.
    const std::string before = io::BlockToText(WrittenProject(design)).ToUtf8();
    // Cleared so that only messages posted by the attempt are compared.
    orvex::test::Messages().Clear();

    VelmorCommand cmd;
    refhost::RecordingPasteListener listener;
    Target target{design, *design.mgr, reportIDs[0], traceIDs[0], source, sourceReport, cmd, listener, csv};
    EXPECT_FALSE(c.create(target));
    // Exactly one message must be posted, with the case's text as its last argument.
    EXPECT_EQ(std::vector<std::vector<AString>>({{L"24464", L"error", c.message}}), reptest::PostedWithArgs());
    orvex::test::Messages().Clear();
    EXPECT_EQ(before, io::BlockToText(WrittenProject(design)).ToUtf8()) << "a refused creation changed what is held";

    // Reads the saved project into a new manager, which must find the held report's trace under
    // the same ID.
    rep::ReportManager reread(&design.owner, true);
    io::CBlock saved = WrittenProject(design);
    EXPECT_EQ(io::kNoError, reread.DoDataExchange(saved, true));
    std::vector<long> rereadTraces;
    reread.GetReportDefinition(reportIDs[0])->GetTraceIDs(rereadTraces);
    EXPECT_EQ(traceIDs, rereadTraces);
  }
}

// A report read with its data takes an ID for itself and an ID and a version for each of its
// traces: near the top of the range it goes in whole, or not at all with a message, and what is
// held saves and reads back with every trace.
TEST(ReportManagerIDs, ReportsReadWithDataNearTheTopGoInWholeOrNotAtAll) {
  struct Case {
    long idsLeft, versionsLeft;
    const wchar_t* message;  // null: the report goes in whole
  };
  // Reading "R" needs one ID for the report and one for each of its three traces, so four in all.
  // With 0 to 3 IDs left it is refused, and with 4 it goes in. It also needs three versions, so 2
  // versions left refuses it and 3 is enough.
  const Case cases[] = {
      {0, 100, L"No ID is left for the report \"R\"."},
      {1, 100, L"No ID is left for the report \"R\"."},
      {2, 100, L"No ID is left for the report \"R\"."},
      {3, 100, L"No ID is left for the report \"R\"."},
      {4, 100, nullptr},
      {8, 100, nullptr},
      {100, 2, L"No version ID is left for the report \"R\"."},
      {100, 3, nullptr},
  };
  // The report "R" of three traces, each holding its own curves.
  reptest::PasteDesign source(1, 100);
  const long sourceReport = AddImportedReport(source, L"R", {L"Cold", L"Warm", L"Hot"});
  io::CBlock written(L"Reports");
  // Written once. Each case reads its own copy of the block.
  ASSERT_TRUE(source.mgr->WriteReportsWithData(written, {sourceReport}));
  // The curves of the source traces. A report that goes in must show the same curves.
  const std::vector<std::string> sourceCurves = CurvesOf(*source.mgr, sourceReport);

  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.idsLeft) + " IDs and " + std::to_string(c.versionsLeft) + " versions left");
    reptest::PasteDesign design(2, 200);
    ASSERT_NO_FATAL_FAILURE(HoldWithIDsLeft(design, c.idsLeft, c.versionsLeft));
    const std::vector<long> before = design.ReportIDs();
    const std::string beforeText = io::BlockToText(WrittenProject(design)).ToUtf8();
    orvex::test::Messages().Clear();

    io::CBlock block = written;
    refhost::RecordingPasteListener listener;
    VelmorCommand cmd;
    design.mgr->ReadReportsWithData(block, &listener, &cmd);
    cmd.EndDo();
    const std::vector<long> after = design.ReportIDs();
    if (c.message) {
      EXPECT_EQ(std::vector<std::vector<AString>>({{L"24464", L"error", c.message}}), reptest::PostedWithArgs());
      EXPECT_EQ(beforeText, io::BlockToText(WrittenProject(design)).ToUtf8()) << "a refused report changed what is held";
      // A refused report must not reach the listener.
      EXPECT_TRUE(listener.Calls().empty()) << "the listener was told of a report that did not come";
    } else {
      EXPECT_TRUE(reptest::PostedWithArgs().empty());
      ASSERT_EQ(before.size() + 1, after.size());
      EXPECT_EQ(AString(L"R"), design.mgr->GetReportDefinition(after.back())->GetReportName());
      EXPECT_EQ(sourceCurves, CurvesOf(*design.mgr, after.back()));
      // One trace ID change for each of the three traces read in.
      EXPECT_EQ(3u, listener.TraceIDChanges().size());
    }
    orvex::test::Messages().Clear();

    rep::ReportManager reread(&design.owner, true);
    ReadBackSaved(reread, design);
    std::vector<long> rereadIDs;
    reread.GetReportIDs(rereadIDs);
    // Whether the report was refused or went in, the project saves and reads back with the same
    // reports, and each report keeps its trace IDs.
    ASSERT_EQ(after, rereadIDs);
    for (long id : after) EXPECT_EQ(TraceIDsOf(*design.mgr, id), TraceIDsOf(reread, id));
    if (!c.message) {
      EXPECT_EQ(sourceCurves, CurvesOf(reread, after.back()));
    }
  }
}

// A report refused for want of IDs, or of versions, is passed over: the reports after it in the
// block still go in, each whole, and what is held saves and reads back.
TEST(ReportManagerIDs, ReportsReadWithDataGoOnPastOneRefused) {
  // "R" takes 6 IDs and 5 versions, "S" 3 and 2, "U" 2 and 1: each case leaves just enough for the
  // last two.
  struct Case {
    long idsLeft, versionsLeft;
    const wchar_t* message;
  };
  // With 5 IDs left, "R" needs 6 and is refused, while "S" and "U" need 3 + 2 = 5 and go in. With
  // 3 versions left, "R" needs 5 and is refused, while "S" and "U" need 2 + 1 = 3.
  const Case cases[] = {
      {5, 100, L"No ID is left for the report \"R\"."},
      {100, 3, L"No version ID is left for the report \"R\"."},
  };
  reptest::PasteDesign source(1, 100);
  const long r = AddImportedReport(source, L"R", {L"R1", L"R2", L"R3", L"R4", L"R5"});
  const long s = AddImportedReport(source, L"S", {L"S1", L"S2"});
  const long u = AddImportedReport(source, L"U", {L"U1"});
  io::CBlock written(L"Reports");
  // All three reports are written into one block, in the order R, S, U.
  ASSERT_TRUE(source.mgr->WriteReportsWithData(written, {r, s, u}));

  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.idsLeft) + " IDs and " + std::to_string(c.versionsLeft) + " versions left");
    reptest::PasteDesign design(2, 200);
    ASSERT_NO_FATAL_FAILURE(HoldWithIDsLeft(design, c.idsLeft, c.versionsLeft));
    const std::vector<long> before = design.ReportIDs();
    orvex::test::Messages().Clear();

    io::CBlock block = written;
    refhost::RecordingPasteListener listener;
    VelmorCommand cmd;
    design.mgr->ReadReportsWithData(block, &listener, &cmd);
    cmd.EndDo();
    EXPECT_EQ(std::vector<std::vector<AString>>({{L"24464", L"error", c.message}}), reptest::PostedWithArgs());
    orvex::test::Messages().Clear();
    const std::vector<long> after = design.ReportIDs();
    ASSERT_EQ(before.size() + 2, after.size());
    // The reports read in are appended, so the last two in the list are S and U.
    const long newS = after[after.size() - 2];
    const long newU = after.back();
    EXPECT_EQ(AString(L"S"), design.mgr->GetReportDefinition(newS)->GetReportName());
    EXPECT_EQ(AString(L"U"), design.mgr->GetReportDefinition(newU)->GetReportName());
    EXPECT_EQ(CurvesOf(*source.mgr, s), CurvesOf(*design.mgr, newS));
    EXPECT_EQ(CurvesOf(*source.mgr, u), CurvesOf(*design.mgr, newU));
    // The listener hears only of S and U, each keeping its name, and nothing of the refused "R".
    EXPECT_EQ((std::vector<std::pair<AString, AString>>{{L"S", L"S"}, {L"U", L"U"}}), listener.ReportNameChanges());
    // Three trace ID changes: two from S and one from U.
    EXPECT_EQ(3u, listener.TraceIDChanges().size());

    rep::ReportManager reread(&design.owner, true);
    ReadBackSaved(reread, design);
    std::vector<long> rereadIDs;
    reread.GetReportIDs(rereadIDs);
    // The saved project reads back with the same report list, S and U included.
    ASSERT_EQ(after, rereadIDs);
    EXPECT_EQ(CurvesOf(*source.mgr, s), CurvesOf(reread, newS));
    EXPECT_EQ(CurvesOf(*source.mgr, u), CurvesOf(reread, newU));
  }
}
