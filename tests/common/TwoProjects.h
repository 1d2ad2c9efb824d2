// Projects open side by side in one desktop process, for tests of what one project sees while
// another updates: the desktop handles the second project's edits inside the first one's progress
// calls, on the same thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Gravik/IBaseTraceDefinition.h"
#include "Gravik/IOutputVariableMgr.h"
#include "Gravik/IPointsetDefinition.h"
#include "Gravik/IReportDataManager.h"
#include "Gravik/IReportDefinition.h"
#include "Gravik/IReportManager.h"
#include "Gravik/ISimValueCache.h"
#include "Gravik/ITraceDefinition.h"
#include "Gravik/ITraceDataInterfaces.h"
#include "RepTest.h"
#include "orvex/centupd/CentralizedUpdateUtility.h"
#include "orvex/centupd/IDerivedDataManager.h"
#include "orvex/centupd/RecordingProgressMonitor.h"
#include "orvex/core/MessageLog.h"
#include "postorvex/columns/Column.h"
#include "postorvex/columns/DoubleColumn.h"
#include "postorvex/outputvars/OutputVariableDefParams.h"
#include "postorvex/solution/DesignSolutionDefinition.h"
#include "postorvex/sweeps/SubsweepDefParamsContainer.h"
#include "postorvex/sweeps/SweepBase.h"
#include "postorvex/traceinfo/ExtTraceInfo.h"
#include "postorvex/variation/VariableValuesDefParams.h"
#include "refhost/ReferenceReportManagerOwner.h"
#include "refhost/ReferenceSolutionManager.h"

namespace reptest {

// How a desktop makes a project's engine objects: through the loaded plug-in or directly.
struct ProjectMaker {
  std::function<ISimValueCache*(ISolutionManagerForReports*)> cache;
  std::function<IOutputVariableMgr*(ISolutionManagerForReports*)> outputVariables;
  std::function<std::unique_ptr<rep::IReportManager>(IReportManagerOwner*)> reportManager;
};

// One open project: solution 10 with F over 1 2 3, L over the given majors and S = F * scale + L,
// optionally a variable OnlyInA, and one report "R" of the trace [F, S].
class OpenProject {
public:
  OpenProject(const ProjectMaker& make, double scale, const std::vector<double>& majors, bool withOnlyInA) {
    m_solutions.SetDesignOfInstance(1, 100);
    refhost::ReferenceSolution& s = m_solutions.AddSolution(10, L"Run1");
    s.AddSupportedReportType(1);
    Variable* f = s.AddVariable(L"F", Value(1.0, Units::kNoUnit), false);
    Variable* l = s.AddVariable(L"L", Value(majors.front(), Units::kNoUnit), true);
    if (withOnlyInA) s.AddVariable(L"OnlyInA", Value(5.0, Units::kNoUnit), false);
    s.AddQuantity(L"S", ValueState(1, 15, 1), [f, l, scale](const VariableValues& at) {
      return AComplex<double>(at.GetVariableValue(f)->GetValue() * scale + at.GetVariableValue(l)->GetValue(), 0);
    });
    s.AddSweep(f, {1, 2, 3});
    s.AddSweep(l, majors);
    for (double lv : majors) {
      VariableValues p;
      p.SetVariableValue(l, Value(lv, Units::kNoUnit));
      s.AddInstance(p);
    }
    m_cache.reset(make.cache(&m_solutions));
    m_outputVariables.reset(make.outputVariables(&m_solutions));
    m_owner.SetDesignInstanceID(1);
    m_owner.SetSolutionManager(&m_solutions);
    m_owner.SetSimValueCache(m_cache.get());
    m_owner.SetOutputVariableMgr(m_outputVariables.get());
    m_mgr = make.reportManager(&m_owner);
    SubsweepDefParamsContainer defs;
    for (const wchar_t* name : {L"F", L"L"})
      defs.PushBackAndOwn(s.GetSweepOfVariable(name, SimValueContext(), 1)->CreateDefaultSubsweepDefParams());
    std::unique_ptr<rep::IPointsetDefinition> pointset =
        m_mgr->CreatePointsetDefinition(defs, std::vector<VariableValuesDefParams>());
    std::unique_ptr<rep::IBaseTraceDefinition> trace =
        m_mgr->CreateTraceDefinition(L"T", {L"F", L"S"}, Dsd(), *pointset, ExtTraceInfo());
    std::unique_ptr<rep::IReportDefinition> report = m_mgr->CreateReportDefinition({trace.get()}, L"R");
    m_reportID = m_mgr->AddReportDefinition(*report, nullptr);
    std::vector<long> ids;
    m_mgr->GetReportDefinition(m_reportID)->GetTraceIDs(ids);
    m_traceID = ids.at(0);
  }
  ~OpenProject() {
    m_mgr.reset();
    m_outputVariables.reset();
    m_cache.reset();
  }
  OpenProject(const OpenProject&) = delete;
  OpenProject& operator=(const OpenProject&) = delete;

  rep::IReportManager& Mgr() { return *m_mgr; }
  IOutputVariableMgr& OutputVariables() { return *m_outputVariables; }
  // Adds a report of one trace [F, expression] under the command; answers its ID.
  long AddReportOf(const AString& name, const AString& expression, IVelmorCommand* cmd) {
    const rep::IBaseTraceDefinition* first = m_mgr->GetTraceDefinition(m_traceID);
    const auto* computed = dynamic_cast<const rep::ITraceDefinition*>(first);
    std::unique_ptr<rep::IBaseTraceDefinition> trace = m_mgr->CreateTraceDefinition(
        name, {L"F", expression}, Dsd(), *computed->GetPointsetDefinition(), ExtTraceInfo());
    std::unique_ptr<rep::IReportDefinition> report = m_mgr->CreateReportDefinition({trace.get()}, name);
    return m_mgr->AddReportDefinition(*report, cmd);
  }

  static DesignSolutionDefinition Dsd() { return DesignSolutionDefinition(100, 10, ReportTypeSolutionDefinition(1)); }

  // Updates the report (by default "R") as the host does, the monitor told of its progress.
  void Update(IProgressMonitor* monitor, long reportID = 0) {
    rep::IReportDataManager* data = m_mgr->GetReportDataManagerForEdit();
    data->SetNeedsUpdateForSolution(100, 10);
    std::vector<ICentralizedUpdateObject*> objects;
    data->GetCentralizedUpdateObjects(objects, reportID ? reportID : m_reportID);
    Loader loader;
    CentralizedUpdateUtility::UpdateObjects(&loader, objects, monitor);
  }
  // The values of the second component that the first trace of the report (by default "R") shows.
  std::vector<double> Shown(long reportID = 0) {
    std::vector<long> ids;
    if (const rep::IReportDefinition* report = m_mgr->GetReportDefinition(reportID ? reportID : m_reportID))
      report->GetTraceIDs(ids);
    rep::ITraceData* data = ids.empty() ? nullptr : m_mgr->GetReportDataManagerForEdit()->GetITraceData(ids[0]);
    const Column* values = data ? data->GetDataColumn(1) : nullptr;
    return values && values->GetDoubleColumn() ? values->GetDoubleColumn()->GetValues() : std::vector<double>();
  }
  // What the expression services (slots 1, 3, 9 and 11, then 2, 8, 10, 13 and 5) and the
  // output-variable check answer for one text, with the messages they post, as one line.
  std::string Answers(const AString& text) {
    orvex::test::Messages().Clear();
    std::string out = m_mgr->ValidateExpressionWithMessage(text, Dsd()) ? "1:valid" : "1:invalid";
    ValueState state;
    out += m_mgr->GetExpressionValueState(state, text, Dsd()) ? " 3:type " + std::to_string(state.GetParameterType())
                                                             : " 3:none";
    std::vector<AString> quantities;
    out += m_mgr->IsExpressionValid(text, Dsd(), quantities) ? " 9:valid" : " 9:invalid";
    std::vector<bool> valid;
    std::vector<std::vector<AString>> simValues, names, texts;
    m_mgr->ValidateExpressions(valid, simValues, names, texts, {text}, Dsd());
    out += !valid.empty() && valid[0] ? " 11:valid" : " 11:invalid";
    Units::UnitType unitType = Units::kNoUnitType;
    out += m_mgr->GetExpressionUnitType(unitType, text, Dsd()) ? " 2:" + std::to_string(unitType) : " 2:none";
    std::vector<AString> behind, variableNames, variableTexts;
    out += m_mgr->CanActivateOutputVariables(behind, text, Dsd()) ? " 8:yes" : " 8:no";
    out += m_mgr->IsExpressionValid(text, Dsd(), quantities, variableNames, variableTexts) ? " 10:valid" : " 10:invalid";
    out += m_mgr->DoesExpressionReduceDimension(text, Dsd()) ? " 13:reduces" : " 13:keeps";
    AString outermost, firstArgument;
    out += m_mgr->GetOutermostFunctionName(outermost, firstArgument, text, Dsd()) ? " 5:" + outermost.ToUtf8() : " 5:none";
    OutputVariableDefParams def(id::invalidID, L"Probe", text);
    out += m_outputVariables->ValidateOutputVariableExpression(def, Dsd()) ? " ov:valid" : " ov:invalid";
    for (int id : orvex::test::Messages().PostedIDs()) out += " msg " + std::to_string(id);
    orvex::test::Messages().Clear();
    return out;
  }

private:
  class Loader : public IDerivedDataManager {
  public:
    bool LoadUnit(const CentralizedLoadUnitInfo&) override { return true; }
  };

  refhost::ReferenceSolutionManager m_solutions;
  refhost::ReferenceReportManagerOwner m_owner;
  std::unique_ptr<ISimValueCache> m_cache;
  std::unique_ptr<IOutputVariableMgr> m_outputVariables;
  std::unique_ptr<rep::IReportManager> m_mgr;
  long m_reportID = 0;
  long m_traceID = 0;  // the trace of "R"
};

// A desktop's monitor that hands the thread to the desktop's events at every call.
class DesktopMonitor : public RecordingProgressMonitor {
public:
  explicit DesktopMonitor(std::function<void()> events) : m_events(std::move(events)) {}
  void BeginTask(const AString& name, int total) override {
    RecordingProgressMonitor::BeginTask(name, total);
    Handle();
  }
  void Tick() override {
    RecordingProgressMonitor::Tick();
    Handle();
  }
  void SetMessage(const AString& message) override {
    RecordingProgressMonitor::SetMessage(message);
    Handle();
  }
  bool IsAbandoned() override {
    Handle();
    return false;
  }

private:
  void Handle() { m_events(); }
  std::function<void()> m_events;
};

// Asks B's services for each text at every monitor call of A's update and expects the answers that
// B gave before it; B's own report is updated inside A's at the first call. Answers what B showed then.
inline std::vector<double> UpdateAAskingB(OpenProject& a, OpenProject& b, const std::vector<AString>& texts) {
  std::vector<std::string> outside;
  for (const AString& text : texts) outside.push_back(b.Answers(text));
  std::vector<double> shownInside;
  int calls = 0;
  DesktopMonitor monitor([&] {
    ++calls;
    for (size_t i = 0; i < texts.size(); ++i) {
      SCOPED_TRACE(texts[i].ToUtf8() + " at monitor call " + std::to_string(calls));
      EXPECT_EQ(outside[i], b.Answers(texts[i]));
    }
    if (calls != 1) return;
    b.Update(nullptr);
    shownInside = b.Shown();
  });
  a.Update(&monitor);
  EXPECT_GT(calls, 1);
  return shownInside;
}

}  // namespace reptest
