/*
 * Keeps the computed data of each trace in a map keyed by trace definition ID, owns every value in
 * it, and builds entries on demand as composite or plain trace data. Traces found as
 * ImportedTraceDefinition bypass the map and answer from their definitions. Update requests go
 * through GetCentralizedUpdateObjectsForGivenTraces, which reuses held data whose definition and
 * data versions still match and otherwise builds fresh data and swaps it in. A new solution first
 * deletes the stale entries and then asks for update objects for them and for every report trace
 * of that design and solution. Other entry points only mark entries as needing an update, or
 * delete them for a command. Every lookup goes through the report manager pointer, which each
 * method checks for null except where a definition was already found through it.
 */
#include "tracedata/ReportDataManager.h"

#include "reports/BaseTraceDefinition.h"
#include "update/CentUpdTraceDefObject.h"
#include "update/CentUpdUtils.h"
#include "tracedata/CompositeTraceData.h"
#include "reports/GravikUtils.h"
#include "quantities/OutputVariableMgr.h"
#include "tracedata/ReportDataManagerLink.h"
#include "reports/ReportDefinition.h"
#include "quantities/ScopedProfiler.h"
#include "tracedata/TraceData.h"
#include "reports/TraceDefinition.h"
#include "hostapi/ISolutionContextObject.h"
#include "hostapi/ISolutionForReports.h"
#include "hostapi/ISolutionManagerForReports.h"
#include "orvex/centupd/IDerivedDataDefinition.h"
#include "orvex/core/Assert.h"
#include "orvex/core/IVelmorCommand.h"
#include "orvex/core/Ids.h"
#include "orvex/core/VelDebug.h"
#include "orvex/core/VelmorCommandInfo.h"
#include "Gravik/ISimValueCache.h"
#include "reports/ImportedTraceDefinition.h"
#include "reports/ReportDefinitionCmdInfo.h"
#include "reports/ReportManager.h"
#include "hostapi/IReportManagerOwner.h"

namespace rep {

namespace {

// The cast goes through ISolutionPointSetUpdateObject, and the pointer it yields is the one handed
// out and, in GetCentralizedUpdateObjectsForGivenTraces, deleted.
ICentralizedUpdateObject* AsUpdateObject(CentUpdTraceDefObject* obj) { return static_cast<ISolutionPointSetUpdateObject*>(obj); }

// An imported trace's data is held by its definition, never in the map.
ImportedTraceDefinition* ImportedTraceOf(const ReportManager* mgr, long traceDefID) {
  // Null both when there is no manager and when the trace is not an ImportedTraceDefinition.
  return dynamic_cast<ImportedTraceDefinition*>(mgr ? mgr->FindTrace(traceDefID) : nullptr);
}

}  // namespace

ReportDataManager::ReportDataManager(ReportManager* mgr) : m_mgr(mgr) {}

ReportDataManager::~ReportDataManager() {
  // The map owns its values, so each one is deleted here.
  for (auto& entry : m_traceData) delete entry.second;
  m_traceData.clear();
}

// Entries found in the map or newly created: plain TraceData answers with its display data,
// CompositeTraceData answers with itself.
IAbstractTraceData* ReportDataManager::GetIAbstractTraceData(long traceDefID) {
  if (ImportedTraceDefinition* imported = ImportedTraceOf(m_mgr, traceDefID)) return imported->GetTraceData();
  auto it = m_traceData.find(traceDefID);
  if (it != m_traceData.end()) {
    if (auto* data = dynamic_cast<TraceData*>(it->second)) return data->GetTraceDataForDisplay();
    if (auto* composite = dynamic_cast<CompositeTraceData*>(it->second)) return composite;
    ORVEX_ASSERT(!"what other types?");
    return nullptr;
  }
  IBaseTraceDefinition* def = m_mgr ? m_mgr->GetTraceDefinition(traceDefID) : nullptr;
  if (!def) {
    ORVEX_ASSERT(!"No TraceDefinition by that ID");
    return nullptr;
  }
  // Stored data of imported traces is held by their definitions.
  if (def->GetTraceDefinitionType() == 2) return nullptr;
  // Data is created lazily on first request and stored, so later calls find it in the map.
  AbstractDynamicTraceData* data = CreateTraceDataForDefinition(traceDefID);
  if (!data) return nullptr;
  m_traceData[traceDefID] = data;
  if (auto* plain = dynamic_cast<TraceData*>(data)) return plain->GetTraceDataForDisplay();
  return data;
}

ITraceData* ReportDataManager::GetITraceData(long traceDefID) {
  // Null whenever the data found or created is not an ITraceData.
  return dynamic_cast<ITraceData*>(GetIAbstractTraceData(traceDefID));
}

bool ReportDataManager::HasTraceData(long traceDefID) const {
  // Unlike GetIAbstractTraceData, this only looks and never creates an entry.
  if (const ImportedTraceDefinition* imported = ImportedTraceOf(m_mgr, traceDefID))
    return imported->GetTraceData() != nullptr;
  return m_traceData.count(traceDefID) > 0;
}

// Deletes without detaching the data first, unlike TakeTraceData; false when nothing is held for
// the ID.
bool ReportDataManager::DeleteTraceData(long traceDefID) {
  auto it = m_traceData.find(traceDefID);
  if (it == m_traceData.end()) return false;
  delete it->second;
  m_traceData.erase(it);
  return true;
}

AString ReportDataManager::GetTraceSolutionName(long traceDefID) const {
  const BaseTraceDefinition* tdef = m_mgr ? m_mgr->FindTrace(traceDefID) : nullptr;
  ORVEX_ASSERT(tdef);
  // An empty name when the trace is not found, after the assert.
  return tdef ? tdef->GetSolutionName() : AString();
}

const IReportManager* ReportDataManager::GetReportManager() const { return m_mgr; }
IReportManager* ReportDataManager::GetReportManagerForEdit() { return m_mgr; }

// A linear search that skips composite entries; the match leaves the map through TakeTraceData, so
// the caller now owns it.
ITraceData* ReportDataManager::FindTraceDataByInterface(ITraceData* wanted) {
  for (const auto& entry : m_traceData) {
    auto* data = dynamic_cast<TraceData*>(entry.second);
    if (!data || static_cast<ITraceData*>(data) != wanted) continue;
    TakeTraceData(entry.first);
    // Returning right away matters: TakeTraceData erased the entry the loop was on.
    return wanted;
  }
  return nullptr;
}

// Removes without deleting, so ownership passes to the caller; null when nothing is held for the
// ID.
AbstractDynamicTraceData* ReportDataManager::TakeTraceData(long traceDefID) {
  auto it = m_traceData.find(traceDefID);
  if (it == m_traceData.end()) return nullptr;
  AbstractDynamicTraceData* data = it->second;
  m_traceData.erase(it);
  auto* link = dynamic_cast<ReportDataManagerLink*>(data);
  ORVEX_ASSERT(link);
  if (link) link->DetachFromReportDataManager();
  return data;
}

// Not stored in the map: the caller decides whether to keep it. IsCompositeTrace picks the class,
// and InitializeData runs before anyone sees the data.
AbstractDynamicTraceData* ReportDataManager::CreateDynamicTraceData(long traceDefID, long traceDefVersionID,
                                                                     long dataVersionID) {
  if (!m_mgr || !m_mgr->GetTraceDefinition(traceDefID)) return nullptr;
  AbstractDynamicTraceData* data = nullptr;
  if (m_mgr->IsCompositeTrace(traceDefID))
    data = new CompositeTraceData(*this, traceDefID, traceDefVersionID, dataVersionID);
  else
    data = new TraceData(*this, traceDefID, traceDefVersionID, dataVersionID);
  data->InitializeData();
  return data;
}

AbstractDynamicTraceData* ReportDataManager::CreateTraceDataForDefinition(long traceDefID) {
  // Only a TraceDefinition gets data here; any other definition type yields null.
  auto* td = m_mgr ? dynamic_cast<TraceDefinition*>(m_mgr->GetTraceDefinition(traceDefID)) : nullptr;
  if (!td) return nullptr;
  const long dataVersionID = GetVersionIDForPostprocessing(m_mgr->GetISolutionManagerForReports(),
                                                           td->GetDesignSolutionDefinition());
  return CreateDynamicTraceData(traceDefID, td->GetVersionID(), dataVersionID);
}

// For each ID: an invalid definition gets no update object; with no data held, fresh data is
// created and stored; held data whose definition and data versions both match gives its own update
// object; otherwise fresh data is built and may replace it.
void ReportDataManager::GetCentralizedUpdateObjectsForGivenTraces(std::vector<ICentralizedUpdateObject*>& out,
                                                                  const std::vector<long>& traceDefIDs, bool flag) {
  ScopedProfiler profile("ReportDataManager::GetCentralizedUpdateObjectsForGivenTraces");
  for (long id : traceDefIDs) {
    auto* td = m_mgr ? dynamic_cast<TraceDefinition*>(m_mgr->GetTraceDefinition(id)) : nullptr;
    if (!td) continue;
    if (!td->ValidateDefinition(true)) {
      // Values computed for an earlier version of the definition may read what the definition no
      // longer names: fresh data shows none.
      auto held = m_traceData.find(id);
      // Held data built for the current definition version is kept as it is; only data of another
      // version is deleted.
      if (held != m_traceData.end() && held->second && held->second->GetTraceDefVersionID() != td->GetVersionID()) {
        DeleteTraceData(id);
        TellTooDeepVariables(*td);
      }
      continue;
    }
    const long ppVersionID = GetVersionIDForPostprocessing(m_mgr->GetISolutionManagerForReports(),
                                                         td->GetDesignSolutionDefinition());
    // A design solution with no postprocessing version gets no update object and keeps whatever
    // data is held.
    if (ppVersionID == id::invalidID) continue;
    const long versionID = td->GetVersionID();
    auto it = m_traceData.find(id);
    if (it == m_traceData.end()) {
      AbstractDynamicTraceData* data = CreateDynamicTraceData(id, versionID, ppVersionID);
      if (!data) continue;
      if (CentUpdTraceDefObject* obj = data->GetCentralizedUpdateObject(flag)) out.push_back(AsUpdateObject(obj));
      m_traceData[id] = data;
      continue;
    }
    AbstractDynamicTraceData* td2 = it->second;
    if (td2->GetTraceDefVersionID() == versionID && td2->GetVersionIDOfData() == ppVersionID) {
      ORVEX_ASSERT_TEXT(versionID == td2->GetTraceDefVersionID(), "versionID==td->GetTraceDefVersionID()");
      ORVEX_ASSERT_TEXT(ppVersionID == td2->GetVersionIDOfData(), "ppVersionID==td->GetVersionIDOfData()");
      if (CentUpdTraceDefObject* obj = td2->GetCentralizedUpdateObject(flag)) out.push_back(AsUpdateObject(obj));
      continue;
    }
    AbstractDynamicTraceData* fresh = CreateDynamicTraceData(id, versionID, ppVersionID);
    if (!fresh) continue;
    CentUpdTraceDefObject* obj = fresh->GetCentralizedUpdateObject(flag);
    // Fresh data replaces held data only if its update object has connectivity or the held data
    // has none to show. For example, held data with values and a fresh object without
    // connectivity: the held data stays, and the fresh data and its object are discarded.
    if (obj && (obj->HasConnectivity() || !td2->HasData())) {
      out.push_back(AsUpdateObject(obj));
      delete td2;
      it->second = fresh;
    } else {
      // The rejected data's update object goes with it.
      if (obj) {
        // The object is released from the fresh data before it is deleted on its own, and the
        // fresh data is deleted after it.
        fresh->ReleaseCentralizedUpdateObject(obj);
        delete AsUpdateObject(obj);
      }
      delete fresh;
    }
  }
}

void ReportDataManager::TellTooDeepVariables(const TraceDefinition& td) const {
  // The checks that found the definition invalid keep their messages to themselves: an undo or a
  // redo of another command can take a variable past the cap, and the trace would go blank untold.
  auto* variables = dynamic_cast<OutputVariableMgr*>(m_mgr->GetIOutputVariableMgrForEdit());
  if (!variables) return;
  std::vector<AString> expressions;
  td.GetTraceExpressions(expressions);
  // Only the first expression with a too-deep variable is reported, so at most one message is
  // posted per call.
  for (const AString& expression : expressions) {
    AString name;
    if (!variables->FindTooDeepVariableOf(name, expression, td.GetDesignSolutionDefinition())) continue;
    OutputVariableMgr::PostNestsTooDeep(name);
    return;
  }
}

void ReportDataManager::GetCentralizedUpdateObjects(std::vector<ICentralizedUpdateObject*>& out, long reportID) {
  ScopedProfiler profile("ReportDataManager::GetCentralizedUpdateObjects");
  auto* report = m_mgr ? dynamic_cast<ReportDefinition*>(m_mgr->GetReportDefinition(reportID)) : nullptr;
  if (!report) return;
  std::vector<long> ids;
  report->GetTraceIDs(ids);
  // Report-driven requests always pass false for the flag.
  GetCentralizedUpdateObjectsForGivenTraces(out, ids, false);
}

std::unique_ptr<IDerivedDataDefinition> ReportDataManager::LoadDefinitionOf(const DesignSolutionDefinition& dsd,
                                                                            ISolutionForReports& solution) const {
  ISolutionContextObject* context = nullptr;
  IDerivedDataDefinition* load = nullptr;
  // Both out objects come back from the solution: the context is not needed and is deleted, and
  // the caller owns the load definition, which may be null.
  solution.BuildContextObjects(dsd.GetReportTypeSolutionDefinition(), context, load);
  delete context;
  return std::unique_ptr<IDerivedDataDefinition>(load);
}

bool ReportDataManager::MatchesNewSolution(const DesignSolutionDefinition& dsd, long dataVersionID, long designID,
                                           long solutionID, const ReportTypeSolutionDefinition& def,
                                           const VariableValues* major, long versionID,
                                           ISolutionForReports& solution) const {
  // An invalid data version never matches, nor does data of another design or solution.
  if (dsd.GetDesignID() != designID || dsd.GetSolutionID() != solutionID || dataVersionID == id::invalidID) return false;
  std::unique_ptr<IDerivedDataDefinition> load = LoadDefinitionOf(dsd, solution);
  if (!load) return false;
  // A missing major variation is compared as an empty VariableValues.
  return CentUpdUtils::MatchVariationWithParentLoadDefs(*load, dataVersionID, def, major ? *major : VariableValues(),
                                                        versionID, solution);
}

// True when given is empty or when some given name is missing from the trace's names. The trace's
// set compares names without case, so given {"A", "b"} against the trace's {"a", "B"} finds both
// and yields false.
bool ReportDataManager::CheckTraceDataConsistency(long traceDefID,
                                                  const std::map<long, std::set<AString, AString::NoCaseLess>>& names,
                                                  const std::set<AString>& given) const {
  if (given.empty()) return true;
  auto it = names.find(traceDefID);
  if (it == names.end()) {
    ORVEX_ASSERT(!"trace-data exists with no corresponding trace-def?");
    return false;
  }
  for (const AString& name : given)
    if (!it->second.count(name)) return true;
  return false;
}

void ReportDataManager::GetCentralizedUpdateObjectsOnNewSolution(std::vector<ICentralizedUpdateObject*>& out,
                                                                 long designID, long solutionID,
                                                                 const ReportTypeSolutionDefinition& def,
                                                                 const VariableValues* majorVariation, long versionID,
                                                                 long, long, const std::set<AString>& names,
                                                                 bool flag) {
  ScopedProfiler profile("ReportDataManager::GetCentralizedUpdateObjectsOnNewSolution");
  VelDebug::Printf(1, L"CoreCentUpd: Products calling OnNewSolution for DesignID[%d], SolID[%d], VersID[%d], MajorVV[%s] \n",
                   designID, solutionID, versionID, majorVariation ? majorVariation->GetVariationKey(true) : AString());
  TraceQuantityNames quantityNames;
  // The manager fills in the quantity names of each trace before the consistency checks below read
  // them.
  if (m_mgr) m_mgr->OnNewSolution(quantityNames);
  ISolutionForReports* solution = SolutionOf(solutionID);
  if (!solution) return;
  std::set<long> collected;
  // Erasing inside the loop is safe only because the iterator comes from erase on that path.
  for (auto it = m_traceData.begin(); it != m_traceData.end();) {
    auto* td = dynamic_cast<TraceDefinition*>(m_mgr->GetTraceDefinition(it->first));
    AbstractDynamicTraceData* data = it->second;
    // An entry is kept when its definition is gone, the flag is set and the definitions differ,
    // its data version is not versionID, its definition is invalid, or the consistency check
    // returns false. Because of the short-circuit, td is non-null past this line.
    const bool keep = !td || (flag && !def.Matches(td->GetDesignSolutionDefinition().GetReportTypeSolutionDefinition())) ||
                      data->GetVersionIDOfData() != versionID || !td->ValidateDefinition(true) ||
                      !CheckTraceDataConsistency(it->first, quantityNames, names);
    if (!keep) {
      const DesignSolutionDefinition dsd = td->GetDesignSolutionDefinition();
      // Data that is not kept is deleted only if it matches the new solution, or if it never got a
      // data version and belongs to the same design and solution.
      const bool stale = MatchesNewSolution(dsd, data->GetVersionIDOfData(), designID, solutionID, def, majorVariation,
                                            versionID, *solution) ||
                         (data->GetVersionIDOfData() == id::invalidID && dsd.GetDesignID() == designID &&
                          dsd.GetSolutionID() == solutionID);
      if (stale) {
        collected.insert(it->first);
        delete data;
        it = m_traceData.erase(it);
        continue;
      }
    }
    ++it;
  }
  std::vector<long> reportIDs;
  m_mgr->GetReportIDs(reportIDs);
  // The deleted IDs come first in sorted order, then report traces in report order; collected
  // stops any ID from being added twice.
  std::vector<long> ids(collected.begin(), collected.end());
  for (long reportID : reportIDs) {
    IReportDefinition* report = m_mgr->GetReportDefinition(reportID);
    std::vector<long> traceIDs;
    if (report) report->GetTraceIDs(traceIDs);
    for (long traceID : traceIDs) {
      if (collected.count(traceID)) continue;
      IBaseTraceDefinition* base = m_mgr->GetTraceDefinition(traceID);
      auto* td = dynamic_cast<ITraceDefinition*>(base);
      // Only non-imported ITraceDefinition traces are added; the entries deleted above are
      // recreated by the call below, since their IDs are no longer in the map.
      if (!base || base->GetTraceDefinitionType() == 2 || !td) continue;
      const DesignSolutionDefinition dsd = td->GetDesignSolutionDefinition();
      if (flag && !def.Matches(dsd.GetReportTypeSolutionDefinition())) continue;
      if (dsd.GetDesignID() != designID || dsd.GetSolutionID() != solutionID) continue;
      collected.insert(traceID);
      ids.push_back(traceID);
    }
  }
  GetCentralizedUpdateObjectsForGivenTraces(out, ids, flag);
}

// Nothing is deleted; entries pass when their definition, looked up by the data's own trace
// definition ID, has this design and solution and the predicate accepts them.
void ReportDataManager::MarkMatchingData(
    long designID, long solutionID, const std::function<bool(const AbstractDynamicTraceData&, const DesignSolutionDefinition&)>& matches) {
  for (auto& entry : m_traceData) {
    auto* td = m_mgr ? dynamic_cast<ITraceDefinition*>(m_mgr->GetTraceDefinition(entry.second->GetTraceDefID())) : nullptr;
    if (!td) continue;
    const DesignSolutionDefinition dsd = td->GetDesignSolutionDefinition();
    if (dsd.GetDesignID() == designID && dsd.GetSolutionID() == solutionID && matches(*entry.second, dsd))
      entry.second->SetNeedsUpdate(true);
  }
}

ISolutionForReports* ReportDataManager::SolutionOf(long solutionID) const {
  ISolutionManagerForReports* solMgr = m_mgr ? m_mgr->GetISolutionManagerForReports() : nullptr;
  return solMgr ? solMgr->GetSolution(solutionID) : nullptr;
}

// Does nothing when the solution is not found; each candidate loads its derived data definition to
// compare with def.
void ReportDataManager::SetNeedsUpdateForReportTypeSolution(long designID, long solutionID, long versionID,
                                                            const ReportTypeSolutionDefinition& def) {
  ISolutionForReports* solution = SolutionOf(solutionID);
  if (!solution) return;
  MarkMatchingData(designID, solutionID, [&](const AbstractDynamicTraceData& data, const DesignSolutionDefinition& dsd) {
    if (data.GetVersionIDOfData() != versionID) return false;
    std::unique_ptr<IDerivedDataDefinition> load = LoadDefinitionOf(dsd, *solution);
    return load && load->Matches(def);
  });
}

void ReportDataManager::SetNeedsUpdateForReportType(long designID, long solutionID, long versionID, int reportType) {
  // The solution is only checked for existence; the match rests on data version and report type.
  if (!SolutionOf(solutionID)) return;
  MarkMatchingData(designID, solutionID, [&](const AbstractDynamicTraceData& data, const DesignSolutionDefinition& dsd) {
    return data.GetVersionIDOfData() == versionID &&
           static_cast<int>(dsd.GetReportTypeSolutionDefinitionRef().GetReportType()) == reportType;
  });
}

void ReportDataManager::SetNeedsUpdateForSolution(long designID, long solutionID) {
  // Marks every entry of this design and solution, without checking that the solution exists.
  MarkMatchingData(designID, solutionID, [](const AbstractDynamicTraceData&, const DesignSolutionDefinition&) { return true; });
}

ISimValueDataCache* ReportDataManager::GetISimValueDataCacheForEdit() const {
  IReportManagerOwner* owner = m_mgr ? m_mgr->GetOwnerForEdit() : nullptr;
  ISimValueCache* cache = owner ? owner->GetISimValueCacheForEdit() : nullptr;
  // Null if any link in the chain from owner to cache is missing.
  return cache ? cache->GetISimValueDataCacheForEdit() : nullptr;
}

bool ReportDataManager::DeleteTraceDataForCommand(IVelmorCommand* cmd) {
  IReportManagerOwner* owner = m_mgr ? m_mgr->GetOwnerForEdit() : nullptr;
  VelmorCommandInfo* found = owner && cmd ? owner->GetContextedInfoFromCmd(cmd, owner->GetCmdInfoSourceForReports()) : nullptr;
  auto* info = dynamic_cast<ReportDefinitionCmdInfo*>(found);
  if (!info) return false;
  // When doing or redoing, traces of deleted reports and deleted traces lose their data; when
  // undoing, traces the command added lose theirs.
  const bool s1 = cmd->IsDoing(), s2 = cmd->IsUndoing(), s3 = cmd->IsRedoing();
  std::set<long> ids;
  auto addByReport = [&ids](const std::map<long, std::set<long>>& byReport) {
    for (const auto& entry : byReport) ids.insert(entry.second.begin(), entry.second.end());
  };
  if (s1 || s3) {
    std::map<long, std::set<long>> deleted;
    info->GetDeletedTraceIDsByReport(deleted);
    addByReport(deleted);
    std::set<long> deletedReports;
    info->GetDeletedReportIDs(deletedReports);
    for (long reportID : deletedReports) {
      // The info's answer replaces the set it is given: each report's traces come in a set of their own.
      std::set<long> ofReport;
      info->GetTraceIDsOfDeletedReport(ofReport, reportID);
      ids.insert(ofReport.begin(), ofReport.end());
    }
  } else if (s2) {
    std::map<long, std::set<long>> added;
    info->GetNewTraceIDsByReport(added);
    addByReport(added);
  }
  // On undo or redo whose traces are not yet updated, the edited traces of each edited report are
  // added as well.
  if ((s3 || s2) && !info->AreTracesUpdated()) {
    std::set<long> editedReports;
    info->GetEditedReportIDs(editedReports);
    for (long reportID : editedReports) info->GetEditedTraceIDs(ids, reportID);
  }
  for (long id : ids) DeleteTraceData(id);
  // True when any ID was collected, even if none of them had data to delete.
  return !ids.empty();
}

}  // namespace rep
