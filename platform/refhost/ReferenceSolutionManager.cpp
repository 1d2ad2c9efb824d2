/*
 * Answers the report engine's solution-manager queries from state that a test or host sets up.
 * Solutions are kept either owned in m_solutions or by pointer in m_callersSolutions. Adding a
 * solution under an ID removes that ID from the other map, so each ID lives in at most one of
 * them. FindSolution looks in both maps and serves most queries. Report-type lists, design IDs,
 * variable changes and design solution definitions come back as the setters stored them, and
 * variable-change queries are counted.
 */
#include "refhost/ReferenceSolutionManager.h"

#include <algorithm>
#include <stdexcept>

#include "orvex/core/Ids.h"
#include "postorvex/solution/DesignSolutionDefinition.h"

namespace refhost {

ReferenceSolutionManager::ReferenceSolutionManager() = default;
ReferenceSolutionManager::~ReferenceSolutionManager() = default;

ISolutionForReports* ReferenceSolutionManager::GetSolution(long solutionID) const { return FindSolution(solutionID); }

// The owned map is searched first, but because the add methods erase the ID from the other map, at
// most one map can match.
ReferenceSolution* ReferenceSolutionManager::FindSolution(long id) const {
  auto it = m_solutions.find(id);
  if (it != m_solutions.end()) return it->second.get();
  auto callers = m_callersSolutions.find(id);
  return callers == m_callersSolutions.end() ? nullptr : callers->second;
}

// Replaces any solution already under this ID. An owned one is destroyed, so references taken from
// an earlier AddSolution for the same ID become invalid.
ReferenceSolution& ReferenceSolutionManager::AddSolution(long id, const AString& name) {
  m_callersSolutions.erase(id);
  auto& slot = m_solutions[id];
  slot = std::make_unique<ReferenceSolution>(id, name);
  return *slot;
}

// The solution stays in the caller's storage. It must outlive its entry, which only RemoveSolution
// or AddSolution for the same ID takes away.
void ReferenceSolutionManager::AddSolutionInCallersStorage(ReferenceSolution& solution) {
  m_solutions.erase(solution.GetID());
  m_callersSolutions[solution.GetID()] = &solution;
}

// A list set for the report type is answered as it stands, even when it is empty. Without one, the
// IDs of both maps whose solutions support the type are sorted ascending. Both paths append to out
// and keep what it already holds.
void ReferenceSolutionManager::GetSolutionsForReportType(std::vector<long>& out, unsigned reportType) {
  auto offered = m_offered.find(reportType);
  if (offered != m_offered.end()) {
    out.insert(out.end(), offered->second.begin(), offered->second.end());
    return;
  }
  std::vector<long> supporting;
  for (auto& entry : m_solutions)
    if (entry.second->SupportsReportType(reportType)) supporting.push_back(entry.first);
  for (auto& entry : m_callersSolutions)
    if (entry.second->SupportsReportType(reportType)) supporting.push_back(entry.first);
  std::sort(supporting.begin(), supporting.end());
  out.insert(out.end(), supporting.begin(), supporting.end());
}

IVariableNameSpaceSetupper* ReferenceSolutionManager::GetVariableNameSpaceSetupper(long solutionID) {
  ReferenceSolution* solution = FindSolution(solutionID);
  return solution ? &solution->GetNameSpaceSetupper() : nullptr;
}

void ReferenceSolutionManager::GetSolutionVariation(VariableValues& out, long solutionID, long,
                                                    const ReportTypeSolutionDefinition&) {
  if (ReferenceSolution* solution = FindSolution(solutionID)) solution->GetNominalVariation(out);
}

// Throws only when the ID matches the scripted one and is not id::invalidID. An instance with no
// design set answers id::invalidID.
long ReferenceSolutionManager::GetDesignID(long designInstanceID) {
  if (designInstanceID == m_throwingDesignInstance && designInstanceID != id::invalidID)
    throw std::runtime_error("design instance scripted to throw");
  auto it = m_designs.find(designInstanceID);
  return it == m_designs.end() ? id::invalidID : it->second;
}

void ReferenceSolutionManager::GetVariableChanges(std::vector<AString>& added, std::vector<AString>& deleted,
                                                  std::vector<AString>& changed, const IVelmorCommand* cmd,
                                                  long solutionID, const ReportTypeSolutionDefinition&, long) {
  // Counted before the lookup, so queries that find no answer count too.
  ++m_variableChangeQueries;
  auto it = m_variableChanges.find({cmd, solutionID});
  if (it == m_variableChanges.end()) return;
  // Appends to the caller's vectors rather than replacing their contents.
  added.insert(added.end(), it->second.added.begin(), it->second.added.end());
  deleted.insert(deleted.end(), it->second.deleted.begin(), it->second.deleted.end());
  changed.insert(changed.end(), it->second.changed.begin(), it->second.changed.end());
}

void ReferenceSolutionManager::SetVariableChanges(const IVelmorCommand* cmd, long solutionID,
                                                  const std::vector<AString>& added,
                                                  const std::vector<AString>& deleted,
                                                  const std::vector<AString>& changed) {
  // A later call for the same command and solution replaces the earlier answer whole.
  m_variableChanges[{cmd, solutionID}] = {added, deleted, changed};
}

TempDirManagedFileService& ReferenceSolutionManager::UseTempDirFileService() {
  // The service is made once and reused by later calls. Each call also reinstalls it over any
  // service set through SetManagedFileService.
  if (!m_ownFileService) m_ownFileService = std::make_unique<TempDirManagedFileService>();
  m_fileService = m_ownFileService.get();
  return *m_ownFileService;
}

void ReferenceSolutionManager::GetSourceDescription(AString& out, const DesignSolutionDefinition& trace) {
  ReferenceSolution* solution = FindSolution(trace.GetSolutionID());
  // An unknown solution ID gives an empty description.
  out = solution ? solution->GetName() : AString();
}

void ReferenceSolutionManager::GetDesignSolutionDefinitions(std::vector<DesignSolutionDefinition>& out) {
  out.insert(out.end(), m_designSolutions.begin(), m_designSolutions.end());
}

}  // namespace refhost
