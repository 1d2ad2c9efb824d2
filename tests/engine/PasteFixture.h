// Two designs of the reference host, each with its own report manager, for copy and paste between them.
#pragma once

#include <memory>
#include <vector>

#include "quantities/OutputVariableMgr.h"
#include "reports/PointsetDefinition.h"
#include "RepTest.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportManager.h"
#include "quantities/SimValueDataCache.h"
#include "reports/TraceDefinition.h"
#include "orvex/core/MessageLog.h"
#include "orvex/core/VelmorCommand.h"
#include "orvex/values/ValueState.h"
#include "postorvex/columns/DoubleColumn.h"
#include "postorvex/sweeps/RegularSubsweepDefParams.h"
#include "postorvex/sweeps/SubsweepDefParamsContainer.h"
#include "refhost/RecordingPasteListener.h"
#include "refhost/ReferenceReportManagerOwner.h"
#include "refhost/ReferenceSolutionManager.h"

namespace reptest {

// One design: its solutions, its owner and output variables, and its report manager.
struct PasteDesign {
  PasteDesign(long designInstanceID, long designID) : designID(designID) {
    solutions.SetDesignOfInstance(designInstanceID, designID);
    owner.SetDesignInstanceID(designInstanceID);
    owner.SetSolutionManager(&solutions);
    owner.SetSimValueCache(&cache);
    owner.SetOutputVariableMgr(&outputVariables);
    // The manager is made last, once the owner knows its solutions, cache and output variables. It
    // gets the owner's address, so the owner must outlive it; mgr is declared last and is
    // therefore destroyed first.
    mgr = std::make_unique<rep::ReportManager>(&owner, true);
  }

  // A solution sweeping Freq over the values given, knowing S11 (complex) and Gain (double).
  refhost::ReferenceSolution& AddSolution(long id, const AString& name, const std::vector<double>& freqs) {
    refhost::ReferenceSolution& s = solutions.AddSolution(id, name);
    // Freq starts at the first swept value, or at 1.0 when freqs is empty, so even an empty sweep
    // leaves the variable with a value.
    s.AddVariable(L"Freq", Value(freqs.empty() ? 1.0 : freqs.front(), 90), false);
    s.AddQuantity(L"S11", ValueState(2, 15, 1));
    s.AddQuantity(L"Gain", ValueState(1, 15, 1));
    // The sweep goes in after AddVariable, since FindVariable must already find Freq.
    s.AddSweep(s.FindVariable(L"Freq"), freqs);
    return s;
  }

  DesignSolutionDefinition Dsd(long solutionID) const {
    return DesignSolutionDefinition(designID, solutionID, ReportTypeSolutionDefinition(1));
  }

  // A computed trace of the solution over the given subsweep definitions; the caller owns it.
  std::unique_ptr<rep::TraceDefinition> MakeTrace(long solutionID, const AString& name,
                                                  const std::vector<AString>& expressions,
                                                  const SubsweepDefParamsContainer& subsweeps,
                                                  const std::vector<VariableValuesDefParams>& families = {}) {
    // Families default to none, giving a pointset of the subsweeps alone.
    rep::PointsetDefinition pointset(subsweeps, families);
    return std::make_unique<rep::TraceDefinition>(*mgr, name, expressions, Dsd(solutionID), pointset, ExtTraceInfo(),
                                                  owner.GetDesignInstanceID(), false, nullptr);
  }

  long AddReport(const AString& name, const std::vector<rep::IBaseTraceDefinition*>& traces) {
    std::unique_ptr<rep::IReportDefinition> report = mgr->CreateReportDefinition(traces, name);
    // Answers the ID that the manager gives the added report; use it with Report and ReportIDs.
    return mgr->AddReportDefinition(*report, nullptr);
  }

  rep::ReportDefinition& Report(long id) {
    // The id must name a report that mgr holds and that is a ReportDefinition, since the cast's
    // result is dereferenced unchecked.
    return *dynamic_cast<rep::ReportDefinition*>(mgr->GetReportDefinition(id));
  }

  std::vector<long> ReportIDs() const {
    std::vector<long> ids;
    mgr->GetReportIDs(ids);
    return ids;
  }

  std::vector<AString> ReportNames() const {
    std::vector<AString> names;
    // Names come in the order GetReportIDs gives the IDs, so they line up index by index with
    // ReportIDs().
    for (long id : ReportIDs()) names.push_back(mgr->GetReportDefinition(id)->GetReportName());
    return names;
  }

  long designID;
  refhost::ReferenceSolutionManager solutions;
  refhost::ReferenceReportManagerOwner owner;
  // cache and outputVariables take &solutions in their initializers, which works only because
  // solutions is declared above them and so is built first.
  rep::SimValueDataCache cache{&solutions};
  rep::OutputVariableMgr outputVariables{&solutions};
  std::unique_ptr<rep::ReportManager> mgr;
};

// The selection of a subsweep definition over Freq, in the column's unit.
inline RegularSubsweepDefParams* FreqSelection(const std::vector<double>& values,
                                               int choice = rep::kSelectedValuesChoice, const AString& sweep = L"Freq") {
  DoubleColumn column(90);
  for (double v : values) column.AddValue(v, false);
  // With no values, the definition is given nullptr instead of a column, so it holds no selection
  // at all. The caller owns the returned object, normally by handing it to Subsweeps.
  return new RegularSubsweepDefParams(sweep, choice, values.empty() ? nullptr : &column);
}

inline SubsweepDefParamsContainer Subsweeps(std::vector<AbstractSubsweepDefParams*> defs) {
  SubsweepDefParamsContainer out;
  // The container takes ownership of each pointer, so each pointer should be passed here once and
  // never deleted by the caller.
  for (AbstractSubsweepDefParams* d : defs) out.PushBackAndOwn(d);
  return out;
}

// The texts of a definition's selected values; empty when none.
inline std::vector<AString> SelectedTexts(const AbstractSubsweepDefParams* def) {
  std::vector<AString> texts;
  // Only regular definitions carry selected values. Any other kind, or a null def (dynamic_cast of
  // null gives null), yields an empty list.
  const auto* regular = dynamic_cast<const RegularSubsweepDefParams*>(def);
  const Column* selected = regular ? regular->GetSelectedValues() : nullptr;
  if (selected)
    for (size_t i = 0; i < selected->GetCount(); ++i) texts.push_back(selected->GetSingleValueText(i));
  return texts;
}

// Message IDs with their severity ("error" or "warning") and arguments, as posted.
inline std::vector<std::vector<AString>> PostedWithArgs() {
  // Each entry is the message ID, then the severity word, then the arguments. For example, a
  // warning with one argument gives {id, "warning", arg}, and a severity other than error or
  // warning is written as its number.
  std::vector<std::vector<AString>> out;
  for (const auto& posted : orvex::test::Messages().Posted()) {
    const int severity = posted.message.GetSeverity();
    std::vector<AString> entry{AString(std::to_wstring(posted.message.GetMessageID())),
                               severity == VelmorMessage::kError     ? AString(L"error")
                               : severity == VelmorMessage::kWarning ? AString(L"warning")
                                                                     : AString(std::to_wstring(severity))};
    for (const AString& a : posted.message.GetArgs()) entry.push_back(a);
    out.push_back(entry);
  }
  return out;
}

}  // namespace reptest
