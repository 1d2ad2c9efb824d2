/*
 * Holds a report: its name and ID in an undoable params object, and an owned list of trace
 * definitions bound to a ReportManager. Edits that take a command record undo through the params
 * snapshot and list deltas, and note new, edited or deleted traces on the command's report info;
 * most of them hold a ReportManager::HeldIDsEdit while they run. It writes and reads the report's
 * project block, with one TraceDef sub-block per trace tagged by a kind code (1 for
 * TraceDefinition, 2 for ImportedTraceDefinition). It also imports traces from data files, and
 * writes and reads an export form that carries each trace with its data columns, curve layout,
 * surfaces and primary sweep.
 */
#include "reports/ReportDefinition.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "tracedata/BaseCompositeTraceData.h"
#include "tracedata/BaseTraceData.h"
#include "tracedata/CommonTraceData.h"
#include "tracedata/ConcreteCompositeTraceData.h"
#include "tracedata/ConcreteTraceData.h"
#include "tracedata/ConcreteTracesImportHelper.h"
#include "Gravik/IReportDataManager.h"
#include "reports/BatchNamer.h"
#include "reports/GravikUtils.h"
#include "reports/ImportedTraceDefinition.h"
#include "reports/ListDeltaState.h"
#include "reports/ReportDefinitionCmdInfo.h"
#include "reports/RemovalsByID.h"
#include "reports/ReportManager.h"
#include "reports/TraceDefinition.h"
#include "reports/TraceDefinitionPasteHelper.h"
#include "hostapi/IReportManagerOwner.h"
#include "hostapi/IReportPasteListener.h"
#include "hostapi/ISolutionManagerForReports.h"
#include "orvex/core/Assert.h"
#include "orvex/core/I18n.h"
#include "orvex/core/IVelmorCommand.h"
#include "orvex/core/Ids.h"
#include "orvex/core/IMessageManager.h"
#include "orvex/core/VelmorMessage.h"
#include "orvex/io/LongFileName.h"
#include "orvex/io/NamedValue.h"
#include "orvex/io/NamedValueVectors.h"
#include "postorvex/columns/Column.h"
#include "postorvex/columns/FileColumnManager.h"

namespace rep {

namespace {
// Made once: a temporary text per lookup is an allocation per trace read.
const AString kTraceDef(L"TraceDef");
// The value name under which each TraceDef block carries its kind's name, written and read by
// ExchangeTraceDefinitionType.
const AString kTraceDefinitionType(L"TraceDefinitionType");
const wchar_t* const kUnknownTraceDefinitionType = L"UnknownTraceDefinitionType";
const wchar_t* const kImportedTraceDefinition = L"ImportedTraceDefinition";

// A copy bound to the report's manager, which outlives it, whoever made the source.
// Null for a source of a kind that a report cannot hold.
BaseTraceDefinition* CloneIntoReport(const IBaseTraceDefinition* source, ReportManager& mgr) {
  const auto* base = dynamic_cast<const BaseTraceDefinition*>(source);
  return base ? base->CloneForManager(mgr) : nullptr;
}

// The key function that RemovalsByID uses to index the trace list.
long TraceIDOf(const BaseTraceDefinition* trace) { return trace->GetID(); }

}  // namespace

// ---- ReportParams ----

ReportDefinition::ReportParams::ReportParams() : m_id(id::invalidID) { ReadUndoableFromStorage(); }

// A copy carries the name and ID and then reads its own undoable state, as the default constructor
// does.
ReportDefinition::ReportParams::ReportParams(const ReportParams& other)
    : MUndoableObject(), m_name(other.m_name), m_id(other.m_id) {
  ReadUndoableFromStorage();
}

ReportDefinition::ReportParams::~ReportParams() = default;

MUndoableObject* ReportDefinition::ReportParams::CreateSnapshotCopy() const { return new ReportParams(*this); }

// Only the name and ID are copied; a snapshot of another type is asserted and ignored.
void ReportDefinition::ReportParams::AssignFromSnapshot(const MUndoableObject& snapshot) {
  const auto* params = dynamic_cast<const ReportParams*>(&snapshot);
  ORVEX_ASSERT(params);
  if (!params || params == this) return;
  m_name = params->m_name;
  m_id = params->m_id;
}

// ---- construction ----

ReportDefinition::ReportDefinition(ReportManager& mgr, const AString& name,
                                   const std::vector<IBaseTraceDefinition*>& sourceTraces)
    : mMgr(mgr) {
  m_params.m_name = name;
  BatchNamer namer(m_traces);
  for (IBaseTraceDefinition* source : sourceTraces) {
    BaseTraceDefinition* clone = CloneIntoReport(source, mgr);
    // A source of a kind the report cannot hold is skipped, so the report may have fewer traces
    // than sources.
    if (!clone) continue;
    // The version ID is drawn before the unique ID; each clone gets both from mgr.
    const long versionID = mgr.GetNewVersionID();
    clone->SetIDAndVersionID(mgr.GetNewUniqueID(), versionID);
    m_traces.push_back(clone);
    // Named as it joins: against the clones before it only.
    namer.NameJoining(*clone);
  }
}

// A copy stays bound to the same manager as its source.
ReportDefinition::ReportDefinition(const ReportDefinition& other) : ReportDefinition(other, other.mMgr) {}

ReportDefinition::ReportDefinition(const ReportDefinition& other, ReportManager& mgr)
    : IReportDefinition(), VelmorNameServer(), io::CStreamio_block_object(), m_params(other.m_params), mMgr(mgr) {
  // Clones keep their source's IDs and versions; no ID is drawn.
  for (const BaseTraceDefinition* trace : other.m_traces)
    if (BaseTraceDefinition* clone = CloneIntoReport(trace, mMgr)) m_traces.push_back(clone);
}

ReportDefinition::~ReportDefinition() {
  // The report owns its traces and deletes them with itself.
  for (BaseTraceDefinition* trace : m_traces) delete trace;
  m_traces.clear();
}

// ---- IReportDefinition ----

void ReportDefinition::GetTraceIDs(std::vector<long>& ids) const {
  for (const BaseTraceDefinition* trace : m_traces) ids.push_back(trace->GetID());
}

BaseTraceDefinition* ReportDefinition::FindTrace(long traceID) const {
  for (BaseTraceDefinition* trace : m_traces)
    if (trace->GetID() == traceID) return trace;
  return nullptr;
}

// The result matches traceIDs index for index, with null where the report holds no such trace: for
// traces 3 and 8 held and IDs [8, 5, 3], the result is [trace 8, null, trace 3].
std::vector<BaseTraceDefinition*> ReportDefinition::FindTraces(const std::vector<long>& traceIDs) const {
  std::unordered_map<long, BaseTraceDefinition*> byID;
  byID.reserve(m_traces.size());
  // emplace keeps the first: FindTrace answers the first in list order too.
  for (BaseTraceDefinition* trace : m_traces) byID.emplace(trace->GetID(), trace);
  std::vector<BaseTraceDefinition*> found;
  found.reserve(traceIDs.size());
  for (long id : traceIDs) {
    auto it = byID.find(id);
    found.push_back(it == byID.end() ? nullptr : it->second);
  }
  return found;
}

IBaseTraceDefinition* ReportDefinition::GetTraceDefinition(long traceID) const { return FindTrace(traceID); }

IReportDefinition* ReportDefinition::Clone() const { return new ReportDefinition(*this); }

// The self-copy check comes before the old traces are deleted; deleting them first would destroy
// the source's traces too.
void ReportDefinition::CopyFrom(const IReportDefinition& from) {
  const ReportManager::HeldIDsEdit edit(mMgr);
  const auto* source = dynamic_cast<const ReportDefinition*>(&from);
  ORVEX_ASSERT(source);
  if (!source || source == this) return;
  const ReportDefinition& rd = *source;
  // The old traces are deleted, then the source's are cloned with their IDs kept, not drawn anew.
  for (BaseTraceDefinition* trace : m_traces) delete trace;
  m_traces.clear();
  m_params.AssignFromSnapshot(rd.m_params);
  ORVEX_ASSERT(&mMgr==&(rd.mMgr));
  for (const BaseTraceDefinition* trace : rd.m_traces)
    if (BaseTraceDefinition* clone = CloneIntoReport(trace, mMgr)) m_traces.push_back(clone);
}

bool ReportDefinition::ValidateDefinition() {
  bool valid = true;
  // Every trace is still validated after a failure, so each problem is reported, not just the
  // first.
  if (!mMgr.IsNameUnique(GetReportName())) {
    PostReportMessage(1, 17001, 17001, GetReportName());
    valid = false;
  }
  for (BaseTraceDefinition* trace : m_traces)
    if (!trace->ValidateDefinition(true)) valid = false;
  return valid;
}

void ReportDefinition::SetDesignInstanceID(long designInstanceID) {
  for (BaseTraceDefinition* trace : m_traces) trace->SetDesignID(designInstanceID);
}

void ReportDefinition::HandleCommandForImportedTraces(IVelmorCommand* cmd) {
  IReportManagerOwner* owner = mMgr.GetOwnerForEdit();
  // A report whose digital columns are kept leaves its imported traces as they are.
  if (owner && owner->DoesReportKeepDigitalColumns(GetReportID())) return;
  // Asked once for the report: a copy of an import's new IDs for each of its traces grows with
  // the square of their number.
  std::set<long> newIDs;
  if (!ImportedTraceDefinition::GetNewTraceIDsOfCommand(newIDs, cmd, mMgr, GetReportID()) || newIDs.empty()) return;
  // Only imported traces whose IDs are new in the command convert their columns.
  for (BaseTraceDefinition* trace : m_traces)
    if (auto* imported = dynamic_cast<ImportedTraceDefinition*>(trace)) imported->ConvertDigitalColumnsIfNew(newIDs);
}

void ReportDefinition::GetNames(std::list<AString>& names) const {
  for (const BaseTraceDefinition* trace : m_traces) names.push_back(trace->GetName());
}

// ---- naming ----

int ReportDefinition::GetUniqueTraceNames(std::vector<AString>& out, const std::vector<AString>& wanted) const {
  BatchNamer namer(m_traces);
  for (const AString& name : wanted) {
    out.push_back(namer.UniqueName(name));
    namer.Take(out.back());
  }
  return static_cast<int>(out.size());
}

AString ReportDefinition::GetDefaultTraceName(const BaseTraceDefinition& trace) const {
  return BatchNamer(m_traces, trace.GetID()).DefaultName(trace);
}

// ---- editing with undo ----

bool ReportDefinition::RenameWithUndo(const AString& name, IVelmorCommand* cmd) {
  // Without a command the name is not changed.
  if (!cmd) return false;
  // The snapshot is recorded before the change, so undo restores the old name and ID.
  cmd->RecordUndoable(m_params);
  m_params.m_name = name;
  if (ReportDefinitionCmdInfo* info = GetOrCreateReportDefinitionCmdInfo(cmd, mMgr.GetOwnerForEdit())) {
    info->AddEditedElement(GetReportID());
    info->AddReportFlags(GetReportID(), ReportDefinitionCmdInfo::kNameChanged);
  }
  return true;
}

bool ReportDefinition::AddTraceDefinitions(std::vector<long>& newIDs, const std::vector<IBaseTraceDefinition*>& sources,
                                           IVelmorCommand* cmd) {
  const ReportManager::HeldIDsEdit edit(mMgr);
  // Each copy joins with a new ID and version ID.
  const long copies = static_cast<long>(sources.size());
  // A single named source is named in the message about exhausted IDs; otherwise the report is
  // named.
  const AString what = copies == 1 && sources[0]
                           ? ReportManager::Named(L"trace", sources[0]->GetName())
                           : L"the traces added to " + ReportManager::Named(L"report", GetReportName());
  if (!mMgr.HasIDsLeftFor(what, copies, copies + ReportManager::VersionIDsDrawnByCopying(sources))) return false;
  ReportDefinitionCmdInfo* info = nullptr;
  ListDeltaState<BaseTraceDefinition*>* delta = nullptr;
  if (cmd) {
    info = GetOrCreateReportDefinitionCmdInfo(cmd, mMgr.GetOwnerForEdit());
    if (info) info->AddEditedElement(GetReportID());
    // A delta is made only with a command; it records each clone's position as it joins, and is
    // handed to the command after all of them.
    delta = new HeldIDsListDelta<BaseTraceDefinition*>(mMgr, m_traces);
  }
  std::vector<BaseTraceDefinition*> added;
  for (IBaseTraceDefinition* source : sources) {
    BaseTraceDefinition* clone = CloneIntoReport(source, mMgr);
    if (!clone) continue;
    const long versionID = mMgr.GetNewVersionID();
    clone->SetIDAndVersionID(mMgr.GetNewUniqueID(), versionID);
    if (info) info->AddNewTrace(GetReportID(), clone->GetID());
    m_traces.push_back(clone);
    // The position is the clone's index at the moment it joins, the last in the list.
    if (delta) delta->AddChange(clone, static_cast<unsigned>(m_traces.size() - 1), true);
    newIDs.push_back(clone->GetID());
    added.push_back(clone);
  }
  // Each named while all of them are held: a clone keeps its name when no other trace holds it,
  // even one added after it.
  BatchNamer namer(m_traces);
  for (BaseTraceDefinition* trace : added) namer.NameHeld(*trace);
  if (delta) cmd->AddDeltaState(delta);
  return true;
}

bool ReportDefinition::AddNewTraceDefinitions(const std::vector<BaseTraceDefinition*>& traces, IVelmorCommand* cmd) {
  const ReportManager::HeldIDsEdit edit(mMgr);
  // Takes ownership of the given traces with their IDs as they are; null entries are skipped.
  ReportDefinitionCmdInfo* info = cmd ? GetOrCreateReportDefinitionCmdInfo(cmd, mMgr.GetOwnerForEdit()) : nullptr;
  if (info) info->AddEditedElement(GetReportID());
  auto* delta = cmd ? new HeldIDsListDelta<BaseTraceDefinition*>(mMgr, m_traces) : nullptr;
  BatchNamer namer(m_traces);
  for (BaseTraceDefinition* trace : traces) {
    if (!trace) continue;
    // Named against the traces held before it, including those added earlier in this call.
    namer.NameJoining(*trace);
    if (info) info->AddNewTrace(GetReportID(), trace->GetID());
    m_traces.push_back(trace);
    if (delta) delta->AddChange(trace, static_cast<unsigned>(m_traces.size() - 1), true);
  }
  if (delta) cmd->AddDeltaState(delta);
  return true;
}

bool ReportDefinition::DeleteTraceDefinitions(const std::vector<long>& traceIDs, IVelmorCommand* cmd) {
  const ReportManager::HeldIDsEdit edit(mMgr);
  // Nothing happens without IDs or a command.
  if (traceIDs.empty() || !cmd) return false;
  RemovalsByID<BaseTraceDefinition*> removals(m_traces, TraceIDOf);
  // Checked before any change, so one unknown ID leaves the list untouched and returns false.
  for (long id : traceIDs)
    if (!removals.Held(id)) return false;
  ReportDefinitionCmdInfo* info = GetOrCreateReportDefinitionCmdInfo(cmd, mMgr.GetOwnerForEdit());
  auto* delta = new HeldIDsListDelta<BaseTraceDefinition*>(mMgr, m_traces);
  for (long id : traceIDs) {
    unsigned position = 0;
    auto it = m_traces.end();
    // Take gives the iterator and the position of the trace with that ID.
    const bool found = removals.Take(id, it, position);
    ORVEX_ASSERT(found);
    if (!found) continue;
    BaseTraceDefinition* trace = *it;
    if (info) info->AddDeletedTrace(GetReportID(), id);
    // The removed trace is not deleted here: it goes to the delta with its position, for undo to
    // put back.
    m_traces.erase(it);
    delta->AddChange(trace, position, false);
  }
  cmd->AddDeltaState(delta);
  return true;
}

void ReportDefinition::DeleteTraceDefinitionsWithoutUndo(const std::vector<long>& traceIDs) {
  const ReportManager::HeldIDsEdit edit(mMgr);
  RemovalsByID<BaseTraceDefinition*> removals(m_traces, TraceIDOf);
  // IDs the report does not hold are skipped; the removed traces are deleted.
  for (long id : traceIDs) {
    auto it = m_traces.end();
    unsigned position = 0;
    if (!removals.Take(id, it, position)) continue;
    BaseTraceDefinition* trace = *it;
    m_traces.erase(it);
    delete trace;
  }
}

bool ReportDefinition::SetTraceDefinitions(const ReportDefinition& source, IVelmorCommand* cmd) {
  const ReportManager::HeldIDsEdit edit(mMgr);
  // Replacing the traces with themselves, or doing so without a command, returns false and changes
  // nothing.
  if (!cmd || &source == this) return false;
  // Counted as if every copy needed an ID of its own.
  const long copies = static_cast<long>(source.m_traces.size());
  if (!mMgr.HasIDsLeftFor(ReportManager::Named(L"report", GetReportName()), copies,
                          copies + ReportManager::VersionIDsDrawnByCopying(source.m_traces)))
    return false;
  cmd->RecordUndoable(m_params);
  auto* delta = new HeldIDsListDelta<BaseTraceDefinition*>(mMgr, m_traces);
  // Removals are recorded from the back so that each position is right when undone in reverse.
  unsigned position = static_cast<unsigned>(m_traces.size());
  for (auto it = m_traces.rbegin(); it != m_traces.rend(); ++it) delta->AddChange(*it, --position, false);
  m_traces.clear();
  const long ownID = GetReportID();
  // The copies join the list through the delta too, so that undo takes them out again.
  // A copy keeps its ID unless another trace or report carries it or this manager never issued
  // it: lookups by trace ID, and the trace data keyed by it, would otherwise find only one of two.
  std::unordered_set<long> copied;
  // A copy needs a new ID when its ID is the report's own, is one an earlier copy in this call
  // took, or is not free in the manager. A copy whose ID is drawn also draws a new version ID.
  auto needsOwnID = [&](long id) { return id == ownID || copied.count(id) || !mMgr.IsTraceIDFree(id); };
  for (const BaseTraceDefinition* trace : source.m_traces) {
    BaseTraceDefinition* clone = CloneIntoReport(trace, mMgr);
    if (!clone) continue;
    if (needsOwnID(clone->GetID())) {
      const long versionID = mMgr.GetNewVersionID();
      clone->SetIDAndVersionID(mMgr.GetNewUniqueID(), versionID);
    }
    m_traces.push_back(clone);
    copied.insert(clone->GetID());
    delta->AddChange(clone, static_cast<unsigned>(m_traces.size() - 1), true);
  }
  cmd->AddDeltaState(delta);
  const ReportDefinition& rd = source;
  // The snapshot brings the source's name and ID, so the report's own ID is put back after it.
  m_params.AssignFromSnapshot(rd.m_params);
  ORVEX_ASSERT(&mMgr==&(rd.mMgr));
  SetReportID(ownID);
  if (ReportDefinitionCmdInfo* info = GetOrCreateReportDefinitionCmdInfo(cmd, mMgr.GetOwnerForEdit()))
    info->AddEditedElement(GetReportID());
  return true;
}

bool ReportDefinition::ReplaceTraceDefinition(const IBaseTraceDefinition& newDef, long traceID, IVelmorCommand* cmd) {
  const ReportManager::HeldIDsEdit edit(mMgr);
  if (!cmd) return false;
  BaseTraceDefinition* trace = FindTrace(traceID);
  // An unknown trace ID returns false before anything is recorded.
  if (!trace) return false;
  auto* oldTraceDef = dynamic_cast<TraceDefinition*>(trace);
  ORVEX_ASSERT(oldTraceDef);
  // Only a computed trace can take a computed definition's place.
  if (!oldTraceDef || !dynamic_cast<const TraceDefinition*>(&newDef)) return false;
  // Asks for no new IDs and one version ID, which UpdateVersionID at the end draws.
  if (!mMgr.HasIDsLeftFor(ReportManager::Named(L"trace", oldTraceDef->GetName()), 0, 1)) return false;
  if (ReportDefinitionCmdInfo* info = GetOrCreateReportDefinitionCmdInfo(cmd, mMgr.GetOwnerForEdit())) {
    info->AddEditedTrace(GetReportID(), traceID);
    info->AddReportFlags(GetReportID(), ReportDefinitionCmdInfo::kTraceReplaced);
  }
  // The version ID is kept before the copy, so that CopyFrom cannot carry the new definition's
  // version ID over.
  const long versionID = oldTraceDef->GetVersionID();
  // The content snapshot is recorded before the copy, so undo restores the old definition.
  cmd->RecordUndoable(*oldTraceDef);
  // The snapshot puts back the content only: the version ID that went with it comes back apart.
  oldTraceDef->AddVersionToCommand(cmd);
  const unsigned oldNumComps = oldTraceDef->GetNumComponents();
  const unsigned newNumComps = newDef.GetNumComponents();
  // The component counts are expected to match; the last component's expression on each side
  // decides whether a tied name changes.
  ORVEX_ASSERT(oldNumComps == newNumComps);
  AString oldLast = oldNumComps > 0 ? oldTraceDef->GetComponent(oldNumComps - 1)->GetExpression() : AString();
  AString newLast = newNumComps > 0 ? newDef.GetComponent(newNumComps - 1)->GetExpression() : AString();
  oldTraceDef->CopyFrom(newDef);
  // The trace's own ID first: the new definition's may be a sibling's, which naming would skip.
  oldTraceDef->SetIDAndVersionID(traceID, versionID);
  const bool tied = oldTraceDef->GetIsNameTiedToExpressionFlag();
  // A name tied to its expression follows the last component: when that expression changes, the
  // default name is taken. Otherwise only a name that clashes with another trace is changed, to
  // the default when tied or to a unique variant when not.
  if (tied && oldLast.Compare(newLast) != 0)
    oldTraceDef->SetName(GetDefaultTraceName(*oldTraceDef));
  else if (!IsTraceNameUnique(oldTraceDef->GetName()))  // the new definition's name may be a sibling's
    oldTraceDef->SetName(tied ? GetDefaultTraceName(*oldTraceDef) : GetUniqueTraceName(oldTraceDef->GetName()));
  // A new version marks the replaced content, so data made for the old definition no longer
  // matches it.
  oldTraceDef->UpdateVersionID();
  return true;
}

// Returns the result of adding the flag, or 0 when the command has no report info.
int ReportDefinition::MarkTraceEdited(IVelmorCommand* cmd, long traceID) {
  ReportDefinitionCmdInfo* info = GetOrCreateReportDefinitionCmdInfo(cmd, mMgr.GetOwnerForEdit());
  if (!info) return 0;
  info->AddEditedTrace(GetReportID(), traceID);
  return info->AddReportFlags(GetReportID(), ReportDefinitionCmdInfo::kNameChanged);
}

bool ReportDefinition::RenameTraceDefinition(const AString& name, long traceID, IVelmorCommand* cmd) {
  BaseTraceDefinition* trace = FindTrace(traceID);
  // A failed rename leaves the trace unmarked and returns false.
  if (!trace || !trace->SetNameWithUndo(name, false, cmd)) return false;
  MarkTraceEdited(cmd, traceID);
  return true;
}

bool ReportDefinition::SetTraceNameToDefault(long traceID, IVelmorCommand* cmd) {
  BaseTraceDefinition* trace = FindTrace(traceID);
  // Without a command nothing is renamed.
  if (!trace || !cmd) return false;
  if (!trace->SetNameWithUndo(GetDefaultTraceName(*trace), true, cmd)) return false;
  MarkTraceEdited(cmd, traceID);
  return true;
}

bool ReportDefinition::SetTraceExtendedTraceInfo(const ExtTraceInfo& info, long traceID, IVelmorCommand* cmd) {
  BaseTraceDefinition* trace = FindTrace(traceID);
  // False for an unknown trace ID.
  return trace && trace->SetExtendedTraceInfoWithUndo(info, cmd);
}

bool ReportDefinition::UpdateOnCommand(IVelmorCommand* cmd) {
  const ReportManager::HeldIDsEdit edit(mMgr);
  std::vector<long> invalid;
  for (BaseTraceDefinition* trace : m_traces)
    if (trace->UpdateOnCommand(cmd)) invalid.push_back(trace->GetID());
  if (invalid.empty()) return false;
  MarkTracesUpdatedInCommand(cmd, mMgr.GetOwnerForEdit());
  // When every trace is invalid, none is deleted: a message is posted and true returned. When only
  // some are, they are deleted with undo and false returned, as it is when none are.
  if (invalid.size() == m_traces.size()) {
    PostReportMessage(0, 17011, 170010, GetReportName());
    return true;
  }
  // DeleteTraceDefinitions does nothing without a command, so then the invalid traces stay.
  DeleteTraceDefinitions(invalid, cmd);
  return false;
}

void ReportDefinition::UpdateTraceExpressions(const QuantityRenameMap& renames, IVelmorCommand* cmd) {
  for (BaseTraceDefinition* trace : m_traces) trace->UpdateTraceExpressions(renames, cmd);
}

void ReportDefinition::ActivateOutputVariablesOfTraces(std::set<long>& outputVariableIDs,
                                                       const std::vector<long>& traceIDs) {
  for (BaseTraceDefinition* trace : FindTraces(traceIDs)) {
    // A trace ID the report does not hold is asserted and skipped.
    if (!trace) {
      ORVEX_ASSERT(0);
      continue;
    }
    trace->ActivateOutputVariables(outputVariableIDs);
  }
}

// ---- paste ----

bool ReportDefinition::AssignNewIDs(ReportManager& mgr, IReportPasteListener* listener) {
  const ReportManager::HeldIDsEdit edit(mMgr);
  const long newID = mgr.GetNewUniqueID();
  // The listener hears the old and new report IDs before the change.
  if (listener) listener->OnReportIDChanged(GetReportID(), newID);
  // The new ID comes from mgr, which may not be the manager this report is bound to.
  SetReportID(newID);
  return AssignNewTraceIDs(mgr, listener);
}

bool ReportDefinition::AssignNewTraceIDs(ReportManager& mgr, IReportPasteListener* listener) {
  const ReportManager::HeldIDsEdit edit(mMgr);
  for (BaseTraceDefinition* trace : m_traces) trace->AssignNewID(mgr, listener);
  return true;
}

// The report's traces are named against the traces of report reportID in mgr; the last argument is
// not used.
void ReportDefinition::MakeTraceNamesUniqueForReport(long reportID, ReportManager& mgr, void*) {
  MakeTraceNamesUniqueAgainst(std::vector<BaseTraceDefinition*>(m_traces.begin(), m_traces.end()), reportID, mgr);
}

void ReportDefinition::MakeTraceNamesUniqueAgainst(const std::vector<BaseTraceDefinition*>& traces, long reportID,
                                                   ReportManager& mgr) {
  std::vector<AString> names;
  for (const BaseTraceDefinition* trace : traces) names.push_back(trace->GetName());
  auto* other = dynamic_cast<ReportDefinition*>(mgr.GetReportDefinition(reportID));
  if (!other) {
    ORVEX_ASSERT(0);
    return;
  }
  std::vector<AString> unique;
  other->GetUniqueTraceNames(unique, names);
  // When the counts differ, no trace is renamed.
  if (unique.size() != traces.size()) {
    ORVEX_ASSERT(0);
    return;
  }
  auto name = unique.begin();
  for (BaseTraceDefinition* trace : traces) trace->SetName(*name++);
}

void ReportDefinition::RecordPastedTraces(IVelmorCommand* cmd, const std::set<long>& pastedTraceIDs) {
  const ReportManager::HeldIDsEdit edit(mMgr);
  // Nothing is recorded without IDs or a command.
  if (pastedTraceIDs.empty() || !cmd) return;
  auto* delta = new HeldIDsListDelta<BaseTraceDefinition*>(mMgr, m_traces);
  std::set<long> foundTraceIDs;
  unsigned position = 0;
  // The traces are already in the list; the delta records each pasted one as an insertion at its
  // current index.
  for (BaseTraceDefinition* trace : m_traces) {
    if (pastedTraceIDs.count(trace->GetID())) {
      delta->AddChange(trace, position, true);
      foundTraceIDs.insert(trace->GetID());
    }
    ++position;
  }
  // Every pasted ID is expected to be found in the list.
  ORVEX_ASSERT(foundTraceIDs.size() == pastedTraceIDs.size());
  cmd->AddDeltaState(delta);
}

void ReportDefinition::RebindTraces(IReportPasteListener* listener,
                                    bool (TraceDefinition::*rebind)(IReportPasteListener*)) {
  const ReportManager::HeldIDsEdit edit(mMgr);
  for (auto it = m_traces.begin(); it != m_traces.end();) {
    auto* def = dynamic_cast<TraceDefinition*>(*it);
    // Traces that are not computed are kept as they are; a computed one that fails to rebind is
    // reported by its report and trace name, deleted and erased, and the walk goes on from the
    // next trace.
    if (!def || (def->*rebind)(listener)) {
      ++it;
      continue;
    }
    PostReportMessage(1, 17008, -1, GetReportName() + L":" + def->GetName());
    delete *it;
    it = m_traces.erase(it);
  }
}

void ReportDefinition::SetSolutionOfTraces(IReportPasteListener* listener) {
  RebindTraces(listener, &TraceDefinition::SetSolutionAndContext);
}

void ReportDefinition::SetPointsetsOfTraces(IReportPasteListener* listener) {
  RebindTraces(listener, &TraceDefinition::SetPointsetFromLookup);
}

bool ReportDefinition::FixUpPastedTraceDefinitions(ReportManager& target, IReportPasteListener* listener,
                                                   IVelmorCommand* cmd) {
  for (BaseTraceDefinition* trace : m_traces)
    if (auto* def = dynamic_cast<TraceDefinition*>(trace))
      TraceDefinitionPasteHelper(*def).FixUpPastedTraceDefinition(target, listener, cmd);
  return true;
}

// ---- project block ----

io::ReadError ReportDefinition::DoDataExchange(io::CBlock& block, bool read) {
  const ReportManager::HeldIDsEdit edit(mMgr);
  if (read) {
    // The read's result is recorded into the status, which is what both branches return.
    RecordError(ReadReportBlock(block));
    return GetReadStatus();
  }
  std::vector<long> ids;
  // A write covers every trace of the report, in list order.
  GetTraceIDs(ids);
  WriteReportBlock(block, ids);
  return GetReadStatus();
}

bool ReportDefinition::WriteReportBlock(io::CBlock& block, const std::vector<long>& traceIDs) {
  // The ID and name are written first, then one TraceDef block for each requested ID that the
  // report holds, in the order asked.
  block << io::NamedValue(L"ReportID", GetReportID()) << io::NamedValue(L"ReportName", GetReportName());
  WriteTraceDefBlock(block, traceIDs);
  return true;
}

void ReportDefinition::WriteTraceDefBlock(io::CBlock& block, const std::vector<long>& traceIDs) {
  for (BaseTraceDefinition* baseTraceDef : FindTraces(traceIDs)) {
    ORVEX_ASSERT(baseTraceDef);
    // Nothing to write for a trace the report does not hold.
    if (!baseTraceDef) continue;
    io::CBlock traceDef(kTraceDef);
    int code = baseTraceDef->GetTraceDefinitionType();
    // The kind name is written before the trace's own content, because a read needs it to pick the
    // type to create.
    ExchangeTraceDefinitionType(traceDef, false, code);
    baseTraceDef->DoDataExchange(traceDef, false);
    block << std::move(traceDef);
  }
}

io::ReadError ReportDefinition::ReadReportBlock(io::CBlock& block) {
  const ReportManager::HeldIDsEdit edit(mMgr);
  long id = id::invalidID;
  AString name;
  block >> io::NamedValue(L"ReportID", id);
  // Found is checked right after each value, so each read value gets its own flag.
  const bool idFound = block.Found();
  block >> io::NamedValue(L"ReportName", name);
  const bool nameFound = block.Found();
  if (!idFound || !nameFound) ORVEX_ASSERT(0);
  // An ID that no server issues within 32 bits is damage: the report is renumbered.
  const bool idUsable = idFound && id::IsStorable(id);
  // Each value that was read is taken, so that a lost name does not cost the report its ID.
  if (idUsable) SetReportID(id);
  // Each value that was found is taken, even when the other is missing.
  if (nameFound) SetReportName(name);
  // A report without a readable ID must not share one with another report.
  if (!idUsable && GetReportID() == id::invalidID) SetReportID(mMgr.GetNewUniqueID());
  const io::ReadError traces = ReadTraceDefBlocks(block);
  // A trace error is returned first. Otherwise a stored ID that was found but is not storable
  // gives kConversionFailed; a missing ID or name gives the trace result, which may be kNoError,
  // besides the assertion.
  if (idUsable || !idFound || traces != io::kNoError) return traces;
  return io::kConversionFailed;
}

io::ReadError ReportDefinition::ReadTraceDefBlocks(io::CBlock& block) {
  const ReportManager::HeldIDsEdit edit(mMgr);
  io::ReadError result = io::kNoError;
  // Traces are appended to those already held; items that are not blocks are ignored.
  for (size_t i = 0; i < block.GetNumItems(); ++i) {
    if (block.GetItemKind(i) != io::CBlock::kBlock) continue;
    io::CBlock* item = block.GetBlockForEdit(i);
    if (item->GetName().CompareNoCase(kTraceDef) != 0) {
      // An unknown sub-block is recorded and skipped: the traces around it are still read.
      RecordError(-1);
      result = -1;
      continue;
    }
    io::CBlock& traceBlock = *item;
    int code = 0;
    ExchangeTraceDefinitionType(traceBlock, true, code);
    // Any code other than 1 or 2, including the 0 an unknown kind name gives, is skipped.
    if (code != 1 && code != 2) {
      // A kind this build cannot create: skipped, and the report says it was not read whole.
      RecordError(-1);
      result = -1;
      continue;
    }
    std::unique_ptr<BaseTraceDefinition> trace;
    if (code == 1) {
      // Started with the display settings its read would copy: defaults made only to be replaced
      // cost a trace more than the rest of its settings.
      const io::CBlock* extInfo = BaseTraceDefinition::FindExtTraceInfoBlock(traceBlock);
      // The display settings come from the manager's store of those already read, found by the
      // trace's ExtTraceInfo block.
      trace.reset(new TraceDefinition(mMgr, true, extInfo ? mMgr.FindExtTraceInfoRead(*extInfo) : nullptr));
    } else {
      trace.reset(new ImportedTraceDefinition(mMgr));
    }
    const io::ReadError err = trace->DoDataExchange(traceBlock, true);
    if (trace->GetID() == id::invalidID) {
      // A trace without an ID can be neither looked up nor written back as it was: left out,
      // and the report says it was not read whole.
      const io::ReadError lost = err != io::kNoError ? err : io::kMissingBlock;
      RecordError(lost);
      result = lost;
      continue;
    }
    auto* imported = dynamic_cast<ImportedTraceDefinition*>(trace.get());
    // A key missing from an older block leaves its default, a lesser loss; a trace without data
    // writes a block that its own read calls incomplete.
    const bool whole =
        err == io::kNoError || err == io::kKeyMissing || (imported && imported->ReadAsWrittenWithoutData());
    if (!whole) {
      // Kept with what did read (defaults for the rest, the version it drew, the data that did
      // read), but the report says it was not read whole, and the user is told which trace.
      RecordError(io::kConversionFailed);
      result = io::kConversionFailed;
      ReportManager::PostTextMessage(VelmorMessage::kWarning, L"The trace \"" + trace->GetName() + L"\" of " +
                                                                  ReportManager::Named(L"report", GetReportName()) +
                                                                  L" was read only in part.");
    }
    // Traces that read in part are kept too; ownership passes to the list.
    m_traces.push_back(trace.release());
  }
  return result;
}

std::unique_ptr<ReportDefinition> ReportDefinition::CopyForManager(ReportManager& mgr) const {
  // Built from an empty source list, so the constructor draws no IDs; the params snapshot then
  // brings this report's name and ID.
  auto copy = std::make_unique<ReportDefinition>(mgr, GetReportName(), std::vector<IBaseTraceDefinition*>());
  copy->m_params.AssignFromSnapshot(m_params);
  // Copies leave this report's traces untouched, while TakeForManager below moves them through
  // each trace's TakeForManager.
  copy->AppendCopiesOf(m_traces);
  return copy;
}

std::unique_ptr<ReportDefinition> ReportDefinition::TakeForManager(ReportManager& mgr) {
  auto copy = std::make_unique<ReportDefinition>(mgr, GetReportName(), std::vector<IBaseTraceDefinition*>());
  copy->m_params.AssignFromSnapshot(m_params);
  copy->AppendTakenFrom(m_traces);
  return copy;
}

std::vector<BaseTraceDefinition*> ReportDefinition::AppendCopiesOf(const std::list<BaseTraceDefinition*>& traces) {
  return AppendMadeOf(traces, [this](BaseTraceDefinition& t) { return t.CopyForManager(mMgr); });
}

std::vector<BaseTraceDefinition*> ReportDefinition::AppendTakenFrom(const std::list<BaseTraceDefinition*>& traces) {
  return AppendMadeOf(traces, [this](BaseTraceDefinition& t) { return t.TakeForManager(mMgr); });
}

template <class Copy>
std::vector<BaseTraceDefinition*> ReportDefinition::AppendMadeOf(const std::list<BaseTraceDefinition*>& traces,
                                                                 Copy copyOf) {
  const ReportManager::HeldIDsEdit edit(mMgr);
  std::vector<BaseTraceDefinition*> appended;
  for (BaseTraceDefinition* trace : traces) {
    // The maker decides whether the trace is copied or taken.
    BaseTraceDefinition* copy = copyOf(*trace);
    // As a read drops what it cannot create or look up.
    if (!copy || copy->GetID() == id::invalidID) {
      delete copy;
      continue;
    }
    m_traces.push_back(copy);
    appended.push_back(copy);
  }
  // Returns only the traces appended, in source order, so a caller can update just those.
  return appended;
}

io::ReadError ExchangeTraceDefinitionType(io::CBlock& block, bool read, int& code) {
  if (!read) {
    AString name = TraceDefinitionTypeName(code);
    // A write passes the return code of the value exchange on.
    return io::DoDataExchange(block, false, kTraceDefinitionType, name, io::kReturnCode);
  }
  AString name;
  // A read always returns kNoError; an unreadable or unknown name gives code 0, which
  // ReadTraceDefBlocks rejects.
  io::DoDataExchange(block, true, kTraceDefinitionType, name, io::kReturnCode);
  code = TraceDefinitionTypeFromName(name);
  return io::kNoError;
}

int TraceDefinitionTypeFromName(const AString& name) {
  // Maps the kind name back to 1 or 2, and to 0 for anything else.
  if (name.Compare(TraceDefinition::GetStaticBlockName()) == 0) return 1;
  if (name.Compare(kImportedTraceDefinition) == 0) return 2;
  return 0;
}

AString TraceDefinitionTypeName(int code) {
  if (code == 1) return TraceDefinition::GetStaticBlockName();
  if (code == 2) return kImportedTraceDefinition;
  // A code other than 1 or 2 is asserted and written under an unknown kind name, which a read maps
  // back to 0.
  ORVEX_ASSERT(0);
  return kUnknownTraceDefinitionType;
}

// ---- import of data files ----

bool ReportDefinition::ImportTracesFromFile(const AString& fileName, IVelmorCommand* cmd, int code) {
  // A missing file is reported as an error message with the file name, and nothing is imported.
  if (!LongFileName(fileName).Exists()) {
    VelmorMessage message(VelmorMessage::kError, 14, 17006, 17006, 6, MessageManagerStrings::kNullStr,
                          MessageManagerStrings::kNullStr, false);
    message.AddArg(fileName, 0);
    if (IMessageManager* manager = GetGlobalIMessageManager()) manager->PostMessage(message);
    return false;
  }
  ConcreteTracesImportHelper importer(fileName, this);
  if (!importer.ImportFile()) return false;
  // Each curve set imported becomes a trace with a new ID and a version of its own.
  const long made = static_cast<long>(importer.GetYComponents().size());
  if (!mMgr.HasIDsLeftFor(L"the traces imported into " + ReportManager::Named(L"report", GetReportName()), made, made))
    return false;
  std::vector<ImportedTraceDefinition*> traces;
  importer.CreateTraceDefinitions(traces, code);
  // The created traces are added with their own IDs, with undo when a command is given.
  return AddNewTraceDefinitions(std::vector<BaseTraceDefinition*>(traces.begin(), traces.end()), cmd);
}

// ---- the export form of traces with data ----

namespace {

const wchar_t* const kTraces = L"Traces";
const wchar_t* const kTraceComponents = L"TraceComponents";
const wchar_t* const kSurfsInfo = L"SurfsInfo";
const wchar_t* const kSurfNames = L"SurfNames";
const wchar_t* const kPrimarySweepInfo = L"PrimarySweepInfo";
const wchar_t* const kPrimarySweepName = L"PrimarySweepName";
const wchar_t* const kPrimarySweepCol = L"PrimarySweepCol";

// The fewest rows of any column the data holds: no curve may reach past it.
uint64_t RowsOfData(IAbstractTraceData& data) {
  // Starts at the largest value, so data with no columns limits nothing. Components of 100 and 80
  // rows with a sweep column of 90 give 80.
  uint64_t rows = std::numeric_limits<uint64_t>::max();
  if (auto* plain = dynamic_cast<BaseTraceData*>(&data)) {
    for (unsigned d = 0; d < plain->GetNumComponents(); ++d)
      if (const Column* column = plain->GetDataColumn(d)) rows = std::min<uint64_t>(rows, column->GetCount());
  } else if (auto* composite = dynamic_cast<ConcreteCompositeTraceData*>(&data)) {
    // Composite data answers for its leaves as a whole.
    rows = composite->GetRowsOfLeaves();
  }
  if (ITraceDataSweepInfo* sweep = data.GetTraceDataSweepInfo())
    if (const Column* column = sweep->GetPrimarySweepColumn()) rows = std::min<uint64_t>(rows, column->GetCount());
  return rows;
}

bool CurvesFitTheData(IAbstractTraceData& data) {
  uint64_t points = 0;
  // Summed in 64 bits: the points of all curves together must fit in the rows.
  for (unsigned i = 0; i < data.GetNumCurves(); ++i) points += data.GetNumPointsInCurve(i);
  if (points > RowsOfData(data)) return false;
  ISurfaceAwareTraceData* surfaces = nullptr;
  if (!QueryInterfaceOf(&data, surfaces)) return true;
  uint64_t curves = 0;
  for (unsigned s = 0; s < surfaces->GetNumSurfaces(); ++s) curves += surfaces->GetNumCurvesInSurface(s);
  // With surfaces, the curves they claim together must not exceed the curves held: surfaces of 2
  // and 3 curves need at least 5 curves.
  return curves <= data.GetNumCurves();
}

// Tells the user which trace of `report` a read left out: by the name its block gives, else by its
// place among the traces read (from 1).
void TellTraceLeftOut(const AString& report, const io::CBlock* tdBlock, size_t item) {
  AString name;
  if (tdBlock) {
    *tdBlock >> io::NamedValue(CommonTraceData::kTraceName, name);
    tdBlock->ResetFound(true);
  }
  // The place counts from 1: the item at index 0 is reported at position 1.
  const AString trace = name.empty() ? L"at position " + i18n::MakeNumberString(static_cast<long>(item + 1))
                                     : L"\"" + name + L"\"";
  ReportManager::PostTextMessage(VelmorMessage::kError, L"The trace " + trace + L" of " +
                                                            ReportManager::Named(L"report", report) +
                                                            L" could not be read and was left out.");
}

}  // namespace

bool ReportDefinition::WriteTracesWithData(io::CBlock& block, const std::vector<long>& traceIDs) {
  bool whole = true;
  io::CBlock traces(kTraces);
  const std::vector<BaseTraceDefinition*> found = FindTraces(traceIDs);
  // A trace ID the report does not hold makes the result false and writes nothing for it.
  for (size_t i = 0; i < traceIDs.size(); ++i) {
    const long traceID = traceIDs[i];
    BaseTraceDefinition* trace = found[i];
    if (!trace) {
      whole = false;
      continue;
    }
    // Each trace's block is named by its ID, which a read takes back as the old ID for the
    // listener.
    io::CBlock traceBlock(i18n::MakeNumberString(traceID));
    AString source;
    AString dataName;
    IAbstractTraceData* data = nullptr;
    if (auto* imported = dynamic_cast<ImportedTraceDefinition*>(trace)) {
      source = imported->GetSourceDescription();
      // An imported trace carries its own data; for a computed one the data comes from the report
      // data manager by trace ID.
      data = imported->GetTraceData();
      // A name the data only borrows from its definition would be read back as its own.
      if (auto* plain = dynamic_cast<ConcreteTraceData*>(data)) dataName = plain->GetOwnTraceName();
      if (auto* tree = dynamic_cast<ConcreteCompositeTraceData*>(data)) dataName = tree->GetOwnTraceName();
    } else {
      ISolutionManagerForReports* solMgr = mMgr.GetISolutionManagerForReports();
      if (auto* computed = dynamic_cast<TraceDefinition*>(trace))
        if (solMgr) solMgr->GetSourceDescription(source, computed->GetDesignSolutionDefinition());
      if (IReportDataManager* dataMgr = mMgr.GetReportDataManagerForEdit()) data = dataMgr->GetIAbstractTraceData(traceID);
    }
    traceBlock << io::NamedValue(CommonTraceData::kTraceName, trace->GetName());
    traceBlock << io::NamedValue(L"SourceDesc", source);
    io::CBlock extInfo(L"ExtTraceInfo");
    trace->GetExtendedTraceInfo().Write(extInfo);
    traceBlock << std::move(extInfo);
    io::CBlock_func expressions(L"TraceCompExprs");
    for (unsigned i = 0; i < trace->GetNumComponents(); ++i) expressions << trace->GetComponent(i)->GetExpression();
    traceBlock << std::move(expressions);
    traceBlock << io::NamedValue(L"TraceDataName", dataName);

    // No trace travels without its columns.
    io::CBlock components(kTraceComponents);
    bool composite = false;
    bool written = false;
    // Data that is neither plain nor composite, or no data at all, leaves written false.
    if (auto* plain = dynamic_cast<BaseTraceData*>(data)) {
      written = plain->WriteComponentsToBlock(components);
    } else if (auto* tree = dynamic_cast<BaseCompositeTraceData*>(data)) {
      composite = true;
      written = tree->WriteComponentsToBlock(components);
    }
    ITraceDataSweepInfo* sweep = data ? data->GetTraceDataSweepInfo() : nullptr;
    io::CBlock sweepInfo(kPrimarySweepInfo);
    if (written) {
      // The sweep info is made only for components that were written; a column that fails to write
      // makes the whole trace fail.
      sweepInfo << io::NamedValue(kPrimarySweepName, sweep ? sweep->GetPrimarySweepName() : AString());
      // Empty without a column: the reader takes a missing block for damage.
      io::CBlock columnBlock(kPrimarySweepCol);
      if (const Column* column = sweep ? sweep->GetPrimarySweepColumn() : nullptr) {
        FileColumnManager::LoadAndOptionallyUnloadCtxt loaded(column);
        written = column->WriteColumn(columnBlock) == io::kNoError;
      }
      sweepInfo << std::move(columnBlock);
    }
    // A trace whose components or sweep column did not write is dropped whole, with none of its
    // blocks added, and the result is false. So data is not null below.
    if (!written) {
      ORVEX_ASSERT(0);
      whole = false;
      continue;
    }
    // The composite flag tells a read which data type to create.
    traceBlock << io::NamedValue(L"IsCompositeData", composite);
    traceBlock << std::move(components);

    io::CBlock curves(CommonTraceData::kCurvesInfo);
    for (unsigned i = 0; i < data->GetNumCurves(); ++i) {
      // Each curve is a function block named by its index, holding its point count and variation
      // key; a read requires exactly this naming.
      io::CBlock_func curve(i18n::MakeNumberString(static_cast<long>(i)));
      curve << data->GetNumPointsInCurve(i) << data->GetCurveVariationKey(i, true);
      curves << std::move(curve);
    }
    traceBlock << std::move(curves);
    ISurfaceAwareTraceData* surfaces = nullptr;
    // Surface counts and names are written only for data that knows surfaces.
    if (QueryInterfaceOf(data, surfaces)) {
      std::vector<unsigned> counts;
      std::vector<AString> names;
      for (unsigned s = 0; s < surfaces->GetNumSurfaces(); ++s) {
        counts.push_back(surfaces->GetNumCurvesInSurface(s));
        names.push_back(surfaces->GetSurfaceVariationKey(s, true));
      }
      io::DoDataExchange(traceBlock, false, kSurfsInfo, counts, io::kReturnCode);
      io::DoDataExchange(traceBlock, false, kSurfNames, names, io::kReturnCode);
    }
    traceBlock << std::move(sweepInfo);
    traces << std::move(traceBlock);
  }
  block << std::move(traces);
  return whole;
}

// Counts every item of the Traces block, blocks or not, and 0 without the block; this count is
// what the ID check asks for.
long ReportDefinition::CountTracesWithData(const io::CBlock& block) {
  const io::CBlock* traces = block.FindBlock(kTraces);
  block.ResetFound(true);
  return traces ? static_cast<long>(traces->GetNumItems()) : 0;
}

bool ReportDefinition::ReadTracesWithData(io::CBlock& block, IReportPasteListener* listener, IVelmorCommand* cmd) {
  io::CBlock* traces = block.FindBlockForEdit(kTraces);
  block.ResetFound(true);
  // Without a Traces block nothing is read and false is returned.
  if (!traces) return false;
  const long items = CountTracesWithData(block);
  // One new ID and one version ID for each item.
  if (!mMgr.HasIDsLeftFor(L"the traces read into " + ReportManager::Named(L"report", GetReportName()), items, items))
    return false;
  bool whole = true;
  std::vector<BaseTraceDefinition*> kept;
  // Each read name is made unique against the report as it stands, not the traces read before it:
  // adding them names them once more.
  BatchNamer namer(m_traces);
  for (size_t item = 0; item < traces->GetNumItems(); ++item) {
    io::CBlock* tdBlock = traces->GetBlockForEdit(item);
    ORVEX_ASSERT(tdBlock);
    // A trace that fails is reported to the user and left out, and the others are still read.
    std::unique_ptr<ImportedTraceDefinition> trace = tdBlock ? ReadTraceWithData(*tdBlock, listener, namer) : nullptr;
    if (!trace) {
      TellTraceLeftOut(GetReportName(), tdBlock, item);
      whole = false;
      continue;
    }
    kept.push_back(trace.release());
  }
  // Added in one call, so a single command records them all.
  if (!kept.empty()) AddNewTraceDefinitions(kept, cmd);
  return whole;
}

std::unique_ptr<ImportedTraceDefinition> ReportDefinition::ReadTraceWithData(io::CBlock& tdBlock,
                                                                             IReportPasteListener* listener,
                                                                             BatchNamer& namer) {
  long oldID = id::invalidID;
  // The block name is the trace's old ID; when it is not a number, the listener gets an invalid
  // old ID.
  const bool bIsNumber = tdBlock.GetName().IsNumber(10, &oldID);
  ORVEX_ASSERT(bIsNumber);
  if (!bIsNumber) oldID = id::invalidID;

  AString name;
  AString source;
  AString dataName;
  tdBlock >> io::NamedValue(CommonTraceData::kTraceName, name);
  tdBlock >> io::NamedValue(L"SourceDesc", source);
  name = namer.UniqueName(name);
  ExtTraceInfo info;
  if (const io::CBlock* extInfo = tdBlock.FindBlock(L"ExtTraceInfo")) info.Read(*extInfo);
  tdBlock.ResetFound(true);

  std::vector<AString> expressions;
  bool isComposite = false;
  // The newer form lists the expressions in a function block and needs IsCompositeData. The older
  // form takes them from the component blocks and always reads plain data.
  if (const io::CBlock_func* exprs = tdBlock.FindFunc(L"TraceCompExprs")) {
    AString expression;
    for (size_t a = 0; a < exprs->GetNumArgs() && exprs->QueryArg(a, expression); ++a) expressions.push_back(expression);
    tdBlock >> io::NamedValue(L"TraceDataName", dataName);
    tdBlock.ResetFound(true);
    tdBlock >> io::NamedValue(L"IsCompositeData", isComposite);
    if (!tdBlock.Found()) {
      tdBlock.ResetFound(true);
      ORVEX_ASSERT(0);
      return nullptr;
    }
  } else {
    tdBlock.ResetFound(true);
    if (!ReadComponentExpressionsFromComponentBlocks(tdBlock, expressions)) {
      ORVEX_ASSERT(0);
      return nullptr;
    }
  }
  // A trace without its components block fails.
  io::CBlock* components = tdBlock.FindBlockForEdit(kTraceComponents);
  if (!components) {
    tdBlock.ResetFound(true);
    ORVEX_ASSERT(0);
    return nullptr;
  }

  auto trace = std::make_unique<ImportedTraceDefinition>(mMgr, source, name, expressions, info, false);
  // Drawn before the data is made, as the data is constructed with it; a trace that fails after
  // this point still used the ID.
  const long newID = mMgr.GetNewUniqueID();
  trace->SetID(newID);
  std::unique_ptr<ConcreteTraceData> plain;
  std::unique_ptr<ConcreteCompositeTraceData> tree;
  bool read = false;
  if (isComposite) {
    tree = std::make_unique<ConcreteCompositeTraceData>(mMgr, newID);
    if (!dataName.empty()) tree->SetTraceName(dataName);
    // Components that do not read fail the trace.
    read = tree->ReadComponentsFromBlock(*components);
  } else {
    plain = std::make_unique<ConcreteTraceData>(mMgr, newID);
    if (!dataName.empty()) plain->SetTraceName(dataName);
    read = plain->ReadComponentsFromBlock(*components);
  }
  if (!read) {
    ORVEX_ASSERT(0);
    return nullptr;
  }
  // Only one of the two data objects exists, so only it takes the curve info.
  auto setCurveInfo = [&](unsigned i, unsigned count, const AString& key) {
    if (plain) plain->SetCurveInfo(i, count, key);
    if (tree) tree->SetCurveInfo(i, count, key);
  };

  const io::CBlock* curves = tdBlock.FindBlock(CommonTraceData::kCurvesInfo);
  if (!curves) {
    tdBlock.ResetFound(true);
    ORVEX_ASSERT(0);
    return nullptr;
  }
  // The items must be named 0, 1, 2 and so on in order; the first gap or foreign item fails the
  // trace.
  for (size_t i = 0; i < curves->GetNumItems(); ++i) {
    const io::CBlock_func* curveFunc = curves->GetFunc(i);
    ORVEX_ASSERT(curveFunc);
    // A foreign or misnumbered item ends a project's walk of the curves as damage: here it fails
    // the trace, which would otherwise come with part of its curves, or with a gap that moves the
    // points of the curves after it.
    if (!curveFunc || curveFunc->GetName().CompareNoCase(i18n::MakeNumberString(static_cast<long>(i))) != 0)
      return nullptr;
    unsigned count = 0;
    AString key;
    // A curve whose count or key does not read would shift every curve after it.
    if (!curveFunc->QueryArg(0, count) || !curveFunc->QueryArg(1, key)) return nullptr;
    setCurveInfo(static_cast<unsigned>(i), count, key);
  }

  std::vector<unsigned> counts;
  std::vector<AString> names;
  const io::ReadError countsRead = io::DoDataExchange(tdBlock, true, kSurfsInfo, counts, io::kReturnCode);
  const io::ReadError namesRead = io::DoDataExchange(tdBlock, true, kSurfNames, names, io::kReturnCode);
  // The surface info is optional: when either key is missing, none is set. Composite data does not
  // take it.
  if (countsRead == io::kKeyMissing || namesRead == io::kKeyMissing) {
    tdBlock.ResetFound(true);
  } else if (plain) {
    // A surface count needs a name, and each name a count.
    if (counts.size() != names.size()) {
      ORVEX_ASSERT(0);
      return nullptr;
    }
    plain->SetSurfaceInfo(counts, names);
  }

  // The primary sweep block is required when read; without it the trace is still kept, with no
  // primary sweep.
  if (tdBlock.FindBlock(kPrimarySweepInfo)) {
    AString sweepName;
    std::unique_ptr<Column> column;
    CommonTraceData::ReadPrimarySweepInfo(tdBlock, sweepName, column, CommonTraceData::SweepColumnRead::kColumnBlockRequired);
    if (plain) {
      plain->SetPrimarySweepColumn(column.release());
      plain->SetPrimarySweepName(sweepName);
    } else {
      tree->SetPrimarySweepColumn(column.release());
      tree->SetPrimarySweepName(sweepName);
    }
  } else {
    ORVEX_ASSERT(!"Block for primary column not found");
    tdBlock.ResetFound(true);
  }

  // Ownership of the data passes to the trace before the check, so a trace that fails the check
  // deletes it with itself.
  IAbstractTraceData* data = plain ? static_cast<IAbstractTraceData*>(plain.release()) : tree.release();
  trace->SetTraceData(data);
  // Points past a column, or surfaces past the curves, would be read outside the data.
  if (!CurvesFitTheData(*data)) {
    ORVEX_ASSERT(0);
    return nullptr;
  }
  // The listener hears the old and new IDs only when the trace is kept.
  if (listener) listener->OnTraceIDChanged(oldID, newID);
  return trace;
}

bool ReportDefinition::ReadComponentExpressionsFromComponentBlocks(const io::CBlock& traceBlock,
                                                                   std::vector<AString>& out) {
  const io::CBlock* components = traceBlock.FindBlock(kTraceComponents);
  if (!components) {
    traceBlock.ResetFound(true);
    ORVEX_ASSERT(0);
    return false;
  }
  // Items that are not blocks named by their index are skipped; a component block without its
  // expression fails the whole read.
  for (size_t i = 0; i < components->GetNumItems(); ++i) {
    const io::CBlock* component = components->GetBlock(i);
    if (!component || component->GetName().CompareNoCase(i18n::MakeNumberString(static_cast<long>(i))) != 0) continue;
    AString expression;
    *component >> io::NamedValue(BaseTraceData::kTraceCompExpr, expression);
    if (!component->Found()) {
      component->ResetFound(true);
      ORVEX_ASSERT(0);
      return false;
    }
    out.push_back(expression);
  }
  return true;
}

}  // namespace rep
