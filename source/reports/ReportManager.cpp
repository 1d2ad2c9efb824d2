/*
 * Keeps the reports of one owner, hands out report, trace and version IDs, and passes the owner's
 * solution, output-variable and sim-value services to expression checks. Reports are held as owned
 * pointers in m_reports, and lookups by ID go through an index of reports and traces. The index is
 * built on demand, is not used while an edit is open, and is dropped when a stale entry is met.
 * Edits forward to the report that holds the ID, record undo deltas on the command and drop trace
 * data kept by the data manager. A project read restores the ID servers after the reports, moves
 * them past every loaded ID, and renumbers IDs that were drawn during the read or repeated.
 */
#include "reports/ReportManager.h"

#include <algorithm>
#include <climits>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "reports/BaseTraceDefinition.h"
#include "reports/ExtTraceInfoReadMemo.h"
#include "Gravik/ISimValueCache.h"
#include "reports/GravikUtils.h"
#include "reports/ImportedTraceDefinition.h"
#include "reports/PointsetDefinition.h"
#include "tracedata/CompositeTraceDataTableView.h"
#include "tracedata/ReportDataManager.h"
#include "reports/RemovalsByID.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportDefinitionCmdInfo.h"
#include "reports/TraceDefinition.h"
#include "quantities/ParserForSolution.h"
#include "quantities/RangedFunctionEvaluationHelper.h"
#include "quantities/SimValueInfoServer.h"
#include "quantities/VersionedQuantityParser.h"
#include "orvex/core/IMessageManager.h"
#include "orvex/core/MessageQueueRestorer.h"
#include "orvex/core/VelmorMessage.h"
#include "orvex/values/IValueParser.h"
#include "orvex/values/ReferencedMessages.h"
#include "orvex/values/Variable.h"
#include "postorvex/outputvars/OutputVariable.h"
#include "postorvex/outputvars/OutputVariableActivator2.h"
#include "Gravik/IOutputVariableMgr.h"
#include "orvex/values/IVariableNameSpaceSetupper.h"
#include "orvex/values/Value.h"
#include "orvex/values/ValueTextGenerator.h"
#include "orvex/values/VariableNameSpace.h"
#include "postorvex/quantities/BaseQuantityTypeParam.h"
#include "postorvex/quantities/CompositeReferencedPostprocessingQuantityMsg.h"
#include "postorvex/quantities/PostpQuantityUtils.h"
#include "hostapi/IReportManagerOwner.h"
#include "hostapi/IReportPasteListener.h"
#include "hostapi/ISolutionForReports.h"
#include "hostapi/ISolutionManagerForReports.h"
#include "postorvex/solution/ReportTypeSolutionDefinition.h"
#include "orvex/core/Assert.h"
#include "orvex/core/IVelmorCommand.h"
#include "orvex/core/Ids.h"
#include "orvex/values/VariableValues.h"
#include "orvex/io/LongFileName.h"
#include "orvex/io/NamedValue.h"
#include "hostapi/ISolutionContextObject.h"
#include "orvex/centupd/IDerivedDataDefinition.h"
#include "postorvex/plotdata/PlotExport.h"
#include "Gravik/ITraceDataInterfaces.h"

namespace rep {

namespace {
// Names of the blocks and values used by the manager's project layout and by the reports-with-data
// form.
const wchar_t* const kReports = L"Reports";
const wchar_t* const kNextVersID = L"NextVersID";
const wchar_t* const kReportID = L"ReportID";

// Key function that lets RemovalsByID find reports in the report list.
long ReportIDOf(const ReportDefinition* report) { return report->GetReportID(); }

// A next ID that a server reaches by issuing IDs that a file may carry; at id::endID it has none
// left.
bool IsIDServerState(long next) { return next >= INT32_MIN && next <= id::endID; }

// The message whose text lives in the engine, as output variables post it.
constexpr int kTextMessage = 24464;

// The IDs that a load gives to what it found without one of its own: the server's while it has any
// left, then the lowest that no held report or trace carries. The held IDs are gathered once, so
// that many draws cost one walk of them.
class IDsForLoad {
public:
  // Holds the manager by reference. Draws use its ID server and, once the server has run out, the
  // reports as they stand at the first such draw.
  explicit IDsForLoad(ReportManager& mgr) : m_mgr(mgr) {}
  // Example: the server has no storable ID left and the held IDs are initialID, initialID+1 and
  // initialID+3. The first draw answers initialID+2 and the next answers initialID+4, because each
  // answer joins m_held and the scan goes on from m_free.
  long Draw() {
    // While the server's next ID is storable, the server issues it and nothing is gathered.
    if (id::IsStorable(m_mgr.PeekNextUniqueID())) return m_mgr.GetNewUniqueID();
    // With none left the server stays so: every ID issued is held by now.
    if (!m_gathered) Gather();
    while (m_held.count(m_free) != 0) ++m_free;
    // Marking the answer as held keeps the next draw from giving it out again.
    m_held.insert(m_free);
    return m_free;
  }

private:
  // Report IDs and trace IDs go into one set, so a drawn ID differs from both kinds.
  void Gather() {
    for (const ReportDefinition* report : m_mgr.GetReports()) {
      m_held.insert(report->GetReportID());
      for (const BaseTraceDefinition* trace : report->GetTraces()) m_held.insert(trace->GetID());
    }
    m_gathered = true;
  }

  ReportManager& m_mgr;
  std::unordered_set<long> m_held;  // carried or drawn; an ID given up stays, which costs nothing
  long m_free = id::initialID;      // no ID below it is free
  bool m_gathered = false;
};

// Counts the ImportedTraceDefinition objects among the traces. Callers add this count to the
// version IDs a copy needs, so each imported trace asks for one version ID more than the one per
// copy. It accepts the interface vector and the report's own list alike.
template <class Traces>
long CountVersionIDsDrawnByCopying(const Traces& traces) {
  return static_cast<long>(std::count_if(traces.begin(), traces.end(), [](const IBaseTraceDefinition* t) {
    return dynamic_cast<const ImportedTraceDefinition*>(t) != nullptr;
  }));
}
}  // namespace

// The data manager is made with nothrow new and may be null; DeleteTraceDataOf,
// UpdateTraceDataOnCommand and CollectTraceDataWithData test it before use. Both ID servers start
// at id::initialID.
ReportManager::ReportManager(IReportManagerOwner* owner, bool /*mostDerived*/)
    : m_owner(owner), m_dataManager(nullptr), m_idServer(id::initialID, false, AString()), m_copyPasteMgr(*this),
      m_versionIDServer(id::initialID, false, AString()) {
  m_dataManager = new (std::nothrow) ReportDataManager(this);
}

// The reports are owned and deleted here; the data manager is deleted after them.
ReportManager::~ReportManager() {
  for (ReportDefinition* report : m_reports) delete report;
  m_reports.clear();
  // Reports go before their trace data.
  delete m_dataManager;
  m_dataManager = nullptr;
}

// ---- accessors ----

const IReportDataManager* ReportManager::GetReportDataManager() const { return m_dataManager; }
// May be null when the data manager could not be made.
IReportDataManager* ReportManager::GetReportDataManagerForEdit() { return m_dataManager; }

// Null without an owner, or when the owner has none. The other service getters below answer null
// in the same way.
ISolutionManagerForReports* ReportManager::GetISolutionManagerForReports() const {
  return m_owner ? m_owner->GetISolutionManagerForReportsForEdit() : nullptr;
}

// Two steps: the owner's sim value cache, then its info cache. The answer is null when either step
// finds none.
ISimValueInfoCache* ReportManager::GetISimValueInfoCache() const {
  ISimValueCache* cache = m_owner ? m_owner->GetISimValueCacheForEdit() : nullptr;
  return cache ? cache->GetISimValueInfoCacheForEdit() : nullptr;
}

IOutputVariableMgr* ReportManager::GetIOutputVariableMgrForEdit() {
  return m_owner ? m_owner->GetIOutputVariableMgrForEdit() : nullptr;
}

const IOutputVariableMgr* ReportManager::GetIOutputVariableMgr() const {
  return m_owner ? m_owner->GetIOutputVariableMgr() : nullptr;
}

// Without an owner, asserts and answers id::invalidID.
long ReportManager::GetDesignInstanceID() const {
  if (!m_owner) {
    ORVEX_ASSERT(0);
    return id::invalidID;
  }
  return m_owner->GetDesignInstanceID();
}

// Needs both the owner and its solution manager; the design is looked up by the design instance
// ID.
long ReportManager::GetDesignID() const {
  ISolutionManagerForReports* solMgr = GetISolutionManagerForReports();
  if (!m_owner || !solMgr) {
    ORVEX_ASSERT(0);
    return id::invalidID;
  }
  return solMgr->GetDesignID(GetDesignInstanceID());
}

// ---- creation ----

std::unique_ptr<IPointsetDefinition> ReportManager::CreatePointsetDefinition(
    const SubsweepDefParamsContainer& subsweeps, const std::vector<VariableValuesDefParams>& families,
    const SubsweepDefParamsContainer& specifiableIfInFamilies) const {
  return std::make_unique<PointsetDefinition>(subsweeps, families, specifiableIfInFamilies);
}

std::unique_ptr<IPointsetDefinition> ReportManager::CreatePointsetDefinition(
    const SubsweepDefParamsContainer& subsweeps, const std::vector<VariableValuesDefParams>& families) const {
  return std::make_unique<PointsetDefinition>(subsweeps, families);
}

std::unique_ptr<IPointsetDefinition> ReportManager::CreatePointsetDefinitionFromVariableValues(
    const SubsweepDefParamsContainer& subsweeps, const std::vector<VariableValues>* variations,
    const SubsweepDefParamsContainer* specifiableIfInFamilies) const {
  // A null `variations` is converted as an empty list of families. A null
  // `specifiableIfInFamilies` selects the two-argument overload.
  std::vector<VariableValuesDefParams> families;
  VariableValuesDefParams::ConvertToVariableValuesDefParams(variations ? *variations : std::vector<VariableValues>(),
                                                            families);
  if (specifiableIfInFamilies) return CreatePointsetDefinition(subsweeps, families, *specifiableIfInFamilies);
  return CreatePointsetDefinition(subsweeps, families);
}

std::unique_ptr<IBaseTraceDefinition> ReportManager::CreateTraceDefinition(
    const AString& name, const std::vector<AString>& expressions, const DesignSolutionDefinition& dsd,
    const IPointsetDefinition& pointset, const ExtTraceInfo& info,
    const TraceFamiliesDisplayParameters* familiesParams) {
  ORVEX_ASSERT(name.size() > 0);
  // The check asks for no unique ID and one version ID. On a shortage it posts the error and the
  // caller gets null.
  if (!HasIDsLeftFor(Named(L"trace", name), 0, 1)) return nullptr;
  return std::unique_ptr<IBaseTraceDefinition>(new TraceDefinition(
      *this, name, expressions, dsd, pointset, info, GetDesignInstanceID(), false, familiesParams));
}

std::unique_ptr<IBaseTraceDefinition> ReportManager::CreateTraceDefinition(
    const std::vector<AString>& expressions, const DesignSolutionDefinition& dsd, const IPointsetDefinition& pointset,
    const ExtTraceInfo& info, const TraceFamiliesDisplayParameters* familiesParams) {
  // The message names the trace after its last expression, or gives an empty name when there are
  // no expressions.
  if (!HasIDsLeftFor(Named(L"trace", expressions.empty() ? AString() : expressions.back()), 0, 1)) return nullptr;
  return std::unique_ptr<IBaseTraceDefinition>(
      new TraceDefinition(*this, expressions, dsd, pointset, info, GetDesignInstanceID(), familiesParams));
}

std::unique_ptr<IBaseTraceDefinition> ReportManager::CreateTraceDefinition(const AString& name,
                                                                           const std::vector<AString>& expressions,
                                                                           const DesignSolutionDefinition& dsd,
                                                                           const IPointsetDefinition& pointset,
                                                                           const ExtTraceInfo& info) {
  if (!HasIDsLeftFor(Named(L"trace", name), 0, 1)) return nullptr;
  return std::unique_ptr<IBaseTraceDefinition>(
      new TraceDefinition(*this, name, expressions, dsd, pointset, info, GetDesignInstanceID(), true, nullptr));
}

// A report with no traces, so the check that follows asks for zero IDs of either kind.
std::unique_ptr<IReportDefinition> ReportManager::CreateReportDefinition(const AString& name) {
  return CreateReportDefinition(std::vector<IBaseTraceDefinition*>(), name);
}

std::unique_ptr<IReportDefinition> ReportManager::CreateReportDefinition(
    const std::vector<IBaseTraceDefinition*>& traces, const AString& name) {
  // Each copy of a trace joins with a new ID and version ID.
  const long copies = static_cast<long>(traces.size());
  // Example: three source traces, one of them imported, ask for 3 IDs and 4 version IDs. The
  // report's own ID is not counted here.
  if (!HasIDsLeftFor(Named(L"report", name), copies, copies + VersionIDsDrawnByCopying(traces))) return nullptr;
  return std::unique_ptr<IReportDefinition>(new ReportDefinition(*this, name, traces));
}

// Null when allocation fails; the caller owns the result.
IReportDefinitionCmdInfo* ReportManager::CreateReportDefinitionCmdInfo() {
  return new (std::nothrow) ReportDefinitionCmdInfo;
}

// ---- names ----

void ReportManager::GetNames(std::list<AString>& names) const {
  // One name per report, in report order. MakeReportNamesUniqueAgainst relies on this to pair
  // names with reports.
  for (const ReportDefinition* report : m_reports) names.push_back(report->GetReportName());
}

AString ReportManager::GetUniqueReportName(const AString& wanted) const { return GetUniqueName(wanted, 1); }

bool ReportManager::IsReportNameUnique(const AString& name) const { return IsNameUnique(name); }

// The local name server is built from `wanted` alone, so each answer differs from the earlier
// answers of this call. The return value is the size of `out` after appending, which includes any
// entries it already held.
int ReportManager::GetUniqueReportNames(std::vector<AString>& out, const std::vector<AString>& wanted) const {
  LocalNameServer local;
  for (const AString& name : wanted) {
    AString unique = local.GetUniqueName(name, 1);
    out.push_back(unique);
    local.AddName(unique);
  }
  return static_cast<int>(out.size());
}

// An unknown report answers an empty name. GetUniqueTraceNames then answers 0 and leaves `out`
// alone.
AString ReportManager::GetUniqueTraceName(long reportID, const AString& wanted) const {
  ReportDefinition* report = FindReport(reportID);
  return report ? report->GetUniqueTraceName(wanted) : AString();
}

int ReportManager::GetUniqueTraceNames(std::vector<AString>& out, long reportID,
                                       const std::vector<AString>& wanted) const {
  ReportDefinition* report = FindReport(reportID);
  return report ? report->GetUniqueTraceNames(out, wanted) : 0;
}

// A missing report asserts and answers true.
bool ReportManager::IsTraceNameUnique(long reportID, const AString& name) const {
  ReportDefinition* report = FindReport(reportID);
  if (!report) {
    ORVEX_ASSERT(!"Please provide a valid report");
    return true;
  }
  return report->IsTraceNameUnique(name);
}

// New names are made unique against the other manager's names and against each new name already
// chosen, in report order. Every report is renamed and the listener told, even when the name comes
// back the same. Example: the other holds "A" and this holds "A" and "B". The first report gets a
// name other than "A", and "B" keeps its name unless it matches that new name.
bool ReportManager::MakeReportNamesUniqueAgainst(const ReportManager& other, IReportPasteListener* listener) {
  std::list<AString> oldNames;
  GetNames(oldNames);
  LocalNameServer local;
  std::list<AString> otherNames;
  other.GetNames(otherNames);
  local.AddNames(otherNames);
  std::vector<AString> newNames;
  for (const AString& name : oldNames) {
    newNames.push_back(local.GetUniqueName(name, 1));
    local.AddName(newNames.back());
  }
  // On a mismatch nothing is renamed and false is answered.
  if (newNames.size() != m_reports.size()) {
    ORVEX_ASSERT(0);
    return false;
  }
  auto oldName = oldNames.begin();
  auto newName = newNames.begin();
  for (ReportDefinition* report : m_reports) {
    report->SetReportName(*newName);
    if (listener) listener->OnReportNameChanged(*oldName, *newName);
    ++oldName;
    ++newName;
  }
  return true;
}

// ---- lookups ----

ReportDefinition* ReportManager::FindReport(long reportID) const {
  // When the index is usable, a miss answers null without a walk. An entry whose report now
  // carries another ID marks the index stale, and the walk of the list answers instead. During an
  // open edit only the walk is used.
  if (UseIndex()) {
    auto found = m_reportsByID.find(reportID);
    if (found == m_reportsByID.end()) return nullptr;
    if (found->second->GetReportID() == reportID) return found->second;
    InvalidateHeldIDs();
  }
  for (ReportDefinition* report : m_reports)
    if (report->GetReportID() == reportID) return report;
  return nullptr;
}

IReportDefinition* ReportManager::GetReportDefinition(long reportID) const { return FindReport(reportID); }

void ReportManager::GetReportIDs(std::vector<long>& ids) const {
  for (const ReportDefinition* report : m_reports) ids.push_back(report->GetReportID());
}

BaseTraceDefinition* ReportManager::FindTrace(long traceID) const {
  // FindHeldTrace answers null only when the index can't be used or is stale, and then every
  // report is walked. An ID missing from the index gets the empty entry, whose null trace is
  // returned at once.
  if (const HeldTrace* held = FindHeldTrace(traceID)) return held->trace;
  for (const ReportDefinition* report : m_reports)
    if (BaseTraceDefinition* trace = report->FindTrace(traceID)) return trace;
  return nullptr;
}

IBaseTraceDefinition* ReportManager::GetTraceDefinition(long traceID) const { return FindTrace(traceID); }

// A free ID is valid, below the server's next ID and held by no report or trace. An ID at or above
// the server's next one is never free, because the server may hand it out later.
bool ReportManager::IsTraceIDFree(long id) const {
  return id != id::invalidID && id < PeekNextUniqueID() && !IsHeldID(id);
}

// Rebuilt only when m_heldIDsKnown is false. Reports and traces go into separate maps, and emplace
// keeps the first entry when an ID repeats.
void ReportManager::IndexHeldIDs() const {
  if (m_heldIDsKnown) return;
  m_reportsByID.clear();
  m_tracesByID.clear();
  for (ReportDefinition* report : m_reports) {
    m_reportsByID.emplace(report->GetReportID(), report);
    for (BaseTraceDefinition* trace : report->GetTraces()) m_tracesByID.emplace(trace->GetID(), HeldTrace{trace, report});
  }
  m_heldIDsKnown = true;
}

// While any edit is open (m_openEdits above zero) the index is not used and callers walk the
// lists; otherwise the index is brought up to date first.
bool ReportManager::UseIndex() const {
  if (m_openEdits > 0) return false;
  IndexHeldIDs();
  return true;
}

// Builds the index even during an open edit and checks both maps, so an ID held by a report or by
// a trace counts as held.
bool ReportManager::IsHeldID(long id) const {
  IndexHeldIDs();
  return m_reportsByID.count(id) != 0 || m_tracesByID.count(id) != 0;
}

// Three answers: null when the index can't be used or the entry is stale (the caller then walks),
// the static empty entry for an ID the index lacks, or the entry itself.
const ReportManager::HeldTrace* ReportManager::FindHeldTrace(long traceID) const {
  static const HeldTrace kNone{nullptr, nullptr};
  if (!UseIndex()) return nullptr;
  auto found = m_tracesByID.find(traceID);
  if (found == m_tracesByID.end()) return &kNone;
  // A trace renumbered by an edit that forgot to say so: the walk answers instead.
  if (found->second.trace->GetID() != traceID) {
    InvalidateHeldIDs();
    return nullptr;
  }
  return &found->second;
}

ReportDefinition* ReportManager::FindReportContainingTrace(long traceID) const {
  // Same three cases as FindTrace. The walk asks each report in turn and answers the first one
  // that holds the trace.
  if (const HeldTrace* held = FindHeldTrace(traceID)) return held->report;
  for (ReportDefinition* report : m_reports)
    if (report->GetTraceDefinition(traceID)) return report;
  return nullptr;
}

long ReportManager::GetReportIDOfTrace(long traceID) const {
  const ReportDefinition* report = FindReportContainingTrace(traceID);
  // id::invalidID when no report holds the trace.
  return report ? report->GetReportID() : id::invalidID;
}

// ---- IDs ----

bool ReportManager::HasIDsLeftFor(const AString& what, long ids, long versionIDs) {
  // Unique IDs are checked before version IDs, so the message names only the first kind that is
  // short. Example: "No version ID is left for the report "Q"." when enough IDs are left but too
  // few version IDs.
  const wchar_t* missing = nullptr;
  if (m_idServer.CountIDsLeft() < ids)
    missing = L"ID";
  else if (m_versionIDServer.CountIDsLeft() < versionIDs)
    missing = L"version ID";
  if (!missing) return true;
  PostTextMessage(VelmorMessage::kError, AString(L"No ") + missing + L" is left for " + what + L".");
  return false;
}

// Posted only when a global message manager exists; the text is the message's single argument.
void ReportManager::PostTextMessage(int severity, const AString& text) {
  VelmorMessage msg(severity, 0, kTextMessage, 0, 6, MessageManagerStrings::kNullStr, MessageManagerStrings::kNullStr,
                    false);
  msg.AddArg(text, 0);
  if (IMessageManager* manager = GetGlobalIMessageManager()) manager->PostMessage(msg);
}

// Builds the `what` argument of HasIDsLeftFor. For example, Named(L"trace", "V1") gives: the trace
// "V1".
AString ReportManager::Named(const wchar_t* kind, const AString& name) {
  return AString(L"the ") + kind + L" \"" + name + L"\"";
}

// The two overloads feed one template, one for interface vectors and one for the report's own
// list.
long ReportManager::VersionIDsDrawnByCopying(const std::vector<IBaseTraceDefinition*>& traces) {
  return CountVersionIDsDrawnByCopying(traces);
}

long ReportManager::VersionIDsDrawnByCopying(const std::list<BaseTraceDefinition*>& traces) {
  return CountVersionIDsDrawnByCopying(traces);
}

// ---- editing ----

long ReportManager::AddReportDefinition(const IReportDefinition& report, IVelmorCommand* cmd) {
  // The copy is bound to this manager: the one that made the report may go first.
  const auto* source = dynamic_cast<const ReportDefinition*>(&report);
  // A report added twice, or made by another manager, brings trace IDs that this manager holds
  // or may issue later: its copies then get their own. The copies carry the source's IDs.
  auto needsNewTraceIDs = [this](long reportID, const std::vector<long>& traceIDs) {
    // `seen` catches a trace ID repeated inside the report. A trace ID equal to the report's own
    // ID also counts as a clash.
    std::set<long> seen;
    return std::any_of(traceIDs.begin(), traceIDs.end(), [&](long id) {
      return id == reportID || !IsTraceIDFree(id) || !seen.insert(id).second;
    });
  };
  std::vector<long> traceIDs;
  if (source) {
    source->GetTraceIDs(traceIDs);
    // The server's next ID stands in for the report ID the clone is about to draw, so this check
    // matches the one repeated on the clone. When any trace ID clashes, every trace is renumbered
    // and counted. Example: a 4-trace report added to the manager that already holds it asks for 5
    // IDs, plus 4 version IDs and one more per imported trace.
    const long renumbered = needsNewTraceIDs(PeekNextUniqueID(), traceIDs) ? static_cast<long>(traceIDs.size()) : 0;
    if (!HasIDsLeftFor(Named(L"report", source->GetReportName()), 1 + renumbered,
                       renumbered + VersionIDsDrawnByCopying(source->GetTraces())))
      return id::invalidID;
  }
  // Only a ReportDefinition can be copied. Any other IReportDefinition asserts and answers
  // id::invalidID, as does a failed ID check before this point.
  ReportDefinition* clone = source ? new ReportDefinition(*source, *this) : nullptr;
  if (!clone) {
    ORVEX_ASSERT(clone);
    return id::invalidID;
  }
  // The delta is made before the push, so it sees the list as it stood. Without a command nothing
  // is recorded for undo.
  auto* delta = cmd ? new HeldIDsListDelta<ReportDefinition*>(*this, m_reports) : nullptr;
  clone->SetReportID(GetNewUniqueID());
  traceIDs.clear();
  clone->GetTraceIDs(traceIDs);
  // Checked again with the clone's real report ID in place of the peeked one.
  if (needsNewTraceIDs(clone->GetReportID(), traceIDs)) {
    for (BaseTraceDefinition* trace : clone->GetTraces()) {
      // Drawn in its own statement so that the version ID is drawn before the unique ID. As two
      // arguments of one call, their order would be unspecified.
      const long versionID = GetNewVersionID();
      trace->SetIDAndVersionID(GetNewUniqueID(), versionID);
    }
    traceIDs.clear();
    clone->GetTraceIDs(traceIDs);
  }
  m_reports.push_back(clone);
  // A known index is updated here by hand. An unknown index is built in full on the next lookup.
  if (m_heldIDsKnown) {
    m_reportsByID.emplace(clone->GetReportID(), clone);
    for (BaseTraceDefinition* trace : clone->GetTraces())
      m_tracesByID.emplace(trace->GetID(), HeldTrace{trace, clone});
  }
  if (delta) {
    // Recorded as an addition at the last position. The command info lists the report and each of
    // its trace IDs as new.
    delta->AddChange(clone, static_cast<unsigned>(m_reports.size() - 1), true);
    cmd->AddDeltaState(delta);
    if (ReportDefinitionCmdInfo* info = GetOrCreateReportDefinitionCmdInfo(cmd, m_owner)) {
      info->AddNewElement(clone->GetReportID());
      for (long id : traceIDs) info->AddNewTrace(clone->GetReportID(), id);
    }
  }
  return clone->GetReportID();
}

bool ReportManager::DeleteReportDefinitions(const std::vector<long>& reportIDs, IVelmorCommand* cmd) {
  const HeldIDsEdit edit(*this);
  // The guard is taken before the checks. An empty list or a missing command deletes nothing and
  // answers false.
  if (reportIDs.empty() || !cmd) return false;
  RemovalsByID<ReportDefinition*> removals(m_reports, ReportIDOf);
  // Every ID must be held before any report is taken out, so a single unknown ID leaves all
  // reports in place.
  for (long id : reportIDs)
    if (!removals.Held(id)) return false;
  ReportDefinitionCmdInfo* info = GetOrCreateReportDefinitionCmdInfo(cmd, m_owner);
  auto* delta = new HeldIDsListDelta<ReportDefinition*>(*this, m_reports);
  for (long id : reportIDs) {
    unsigned position = 0;
    auto it = m_reports.end();
    // Take answers the report's iterator and its position in the list as it stands now; the delta
    // needs that position to put the report back.
    const bool found = removals.Take(id, it, position);
    ORVEX_ASSERT(found);
    if (!found) continue;
    ReportDefinition* report = *it;
    std::vector<long> traceIDs;
    report->GetTraceIDs(traceIDs);
    // Trace data is dropped at once. The report itself is not deleted here but handed to the delta
    // as a removal.
    DeleteTraceDataOf(traceIDs);
    if (info) info->AddDeletedReport(id, std::set<long>(traceIDs.begin(), traceIDs.end()));
    m_reports.erase(it);
    delta->AddChange(report, position, false);
  }
  cmd->AddDeltaState(delta);
  return true;
}

// Unknown IDs are skipped. Each report found loses its trace data and is deleted.
void ReportManager::DeleteReportDefinitionsWithoutUndo(const std::vector<long>& reportIDs) {
  const HeldIDsEdit edit(*this);
  RemovalsByID<ReportDefinition*> removals(m_reports, ReportIDOf);
  for (long id : reportIDs) {
    auto it = m_reports.end();
    unsigned position = 0;
    if (!removals.Take(id, it, position)) continue;
    ReportDefinition* report = *it;
    std::vector<long> traceIDs;
    report->GetTraceIDs(traceIDs);
    DeleteTraceDataOf(traceIDs);
    m_reports.erase(it);
    delete report;
  }
}

void ReportManager::DeleteTraceDataOf(const std::vector<long>& traceIDs) {
  // Nothing happens without a data manager.
  if (!m_dataManager) return;
  for (long id : traceIDs) m_dataManager->DeleteTraceData(id);
}

bool ReportManager::AddTraceDefinition(std::vector<long>& newIDs, const std::vector<IBaseTraceDefinition*>& traces,
                                       long reportID, IVelmorCommand* cmd) {
  // False for an unknown report. Otherwise the answer is the report's, with the new trace IDs in
  // `newIDs`.
  ReportDefinition* report = FindReport(reportID);
  return report && report->AddTraceDefinitions(newIDs, traces, cmd);
}

bool ReportManager::DeleteTraceDefinition(long traceID, IVelmorCommand* cmd) {
  ReportDefinition* report = FindReportContainingTrace(traceID);
  if (!report) return false;
  // The trace's stored data is dropped whatever the report answers.
  const bool ok = report->DeleteTraceDefinitions({traceID}, cmd);
  DeleteTraceDataOf({traceID});
  return ok;
}

bool ReportManager::ReplaceTraceDefinition(const IBaseTraceDefinition& newDef, long traceID, IVelmorCommand* cmd) {
  ReportDefinition* report = FindReportContainingTrace(traceID);
  if (!report) return false;
  // Replacing a definition also drops the trace's stored data, whatever the report answers.
  const bool ok = report->ReplaceTraceDefinition(newDef, traceID, cmd);
  DeleteTraceDataOf({traceID});
  return ok;
}

bool ReportManager::SetTraceNameToDefault(long traceID, IVelmorCommand* cmd) {
  ReportDefinition* report = FindReportContainingTrace(traceID);
  return report && report->SetTraceNameToDefault(traceID, cmd);
}

bool ReportManager::RenameTraceDefinition(const AString& name, long traceID, IVelmorCommand* cmd) {
  ReportDefinition* report = FindReportContainingTrace(traceID);
  return report && report->RenameTraceDefinition(name, traceID, cmd);
}

bool ReportManager::SetTraceExtendedTraceInfo(const ExtTraceInfo& info, long traceID, IVelmorCommand* cmd) {
  ReportDefinition* report = FindReportContainingTrace(traceID);
  if (!report) return false;
  // Changing the extended info drops the stored data, as a replace does.
  const bool ok = report->SetTraceExtendedTraceInfo(info, traceID, cmd);
  DeleteTraceDataOf({traceID});
  return ok;
}

bool ReportManager::SetTraceDefinitions(const IReportDefinition& source, long reportID, IVelmorCommand* cmd) {
  ReportDefinition* report = FindReport(reportID);
  // The source must be a ReportDefinition; any other kind answers false.
  const auto* src = dynamic_cast<const ReportDefinition*>(&source);
  return report && src && report->SetTraceDefinitions(*src, cmd);
}

bool ReportManager::RenameReport(const AString& name, long reportID, IVelmorCommand* cmd) {
  ReportDefinition* report = FindReport(reportID);
  return report && report->RenameWithUndo(name, cmd);
}

void ReportManager::DeleteTraceDefinitionsWithoutUndo(long reportID, const std::vector<long>& traceIDs) {
  ReportDefinition* report = FindReport(reportID);
  if (!report) {
    ORVEX_ASSERT(0);
    return;
  }
  report->DeleteTraceDefinitionsWithoutUndo(traceIDs);
  DeleteTraceDataOf(traceIDs);
}

bool ReportManager::UpdateReportsOnCommand(IVelmorCommand* cmd) {
  std::vector<long> goners;
  // A report answers true when all its traces became invalid. Those reports are deleted together,
  // with undo, through DeleteReportDefinitions; the answer is false when none goes.
  for (ReportDefinition* report : m_reports)
    if (report->UpdateOnCommand(cmd)) goners.push_back(report->GetReportID());
  if (goners.empty()) return false;
  return DeleteReportDefinitions(goners, cmd);
}

bool ReportManager::UpdateTraceDataOnCommand(IVelmorCommand* cmd) {
  // False without a data manager.
  return m_dataManager && m_dataManager->DeleteTraceDataForCommand(cmd);
}

void ReportManager::RecordPastedReports(IVelmorCommand* cmd, const std::set<long>& pastedReportIDs) {
  const HeldIDsEdit edit(*this);
  // Used for reports that are already in the list. Each named report is recorded as an addition at
  // its position, so undo takes it out. The assert checks that every named report was found.
  if (pastedReportIDs.empty() || !cmd) return;
  auto* delta = new HeldIDsListDelta<ReportDefinition*>(*this, m_reports);
  std::set<long> foundReportIDs;
  unsigned position = 0;
  for (ReportDefinition* report : m_reports) {
    if (pastedReportIDs.count(report->GetReportID())) {
      delta->AddChange(report, position, true);
      foundReportIDs.insert(report->GetReportID());
    }
    ++position;
  }
  ORVEX_ASSERT(foundReportIDs.size() == pastedReportIDs.size());
  cmd->AddDeltaState(delta);
}

// ---- paste steps ----

bool ReportManager::FixUpPastedTraceDefinitions(ReportManager& target, IReportPasteListener* listener,
                                                IVelmorCommand* cmd) {
  // This paste step and the ones that follow forward to every report and always answer true,
  // whatever the reports do.
  for (ReportDefinition* report : m_reports) report->FixUpPastedTraceDefinitions(target, listener, cmd);
  return true;
}

bool ReportManager::SetSolutionOfTraces(IReportPasteListener* listener) {
  for (ReportDefinition* report : m_reports) report->SetSolutionOfTraces(listener);
  return true;
}

bool ReportManager::SetPointsetsOfTraces(IReportPasteListener* listener) {
  for (ReportDefinition* report : m_reports) report->SetPointsetsOfTraces(listener);
  return true;
}

bool ReportManager::AssignNewIDs(ReportManager& target, IReportPasteListener* listener) {
  const HeldIDsEdit edit(*this);
  for (ReportDefinition* report : m_reports) report->AssignNewIDs(target, listener);
  return true;
}

bool ReportManager::AssignNewTraceIDs(ReportManager& target, IReportPasteListener* listener) {
  const HeldIDsEdit edit(*this);
  for (ReportDefinition* report : m_reports) report->AssignNewTraceIDs(target, listener);
  return true;
}

bool ReportManager::MakeTraceNamesUniqueForReport(long reportID, ReportManager& target, void*) {
  // One pass over the traces of every report: all of them join the one target report, so their
  // names must differ from each other too, not only from that report's.
  std::vector<BaseTraceDefinition*> traces;
  for (ReportDefinition* report : m_reports) traces.insert(traces.end(), report->GetTraces().begin(), report->GetTraces().end());
  ReportDefinition::MakeTraceNamesUniqueAgainst(traces, reportID, target);
  return true;
}

// ---- expression services ----

namespace {

// The global message manager is dereferenced without a null test.
IMessageHandler* GlobalMessageHandler() { return GetGlobalIMessageManager()->GetMessageHandler(); }

bool IsDoubleOrComplex(val::ParameterType type) { return type == 1 || type == 2; }

}  // namespace

void ReportManager::ValidateExpressions(ExpressionFacts& facts, const std::vector<AString>& exprs,
                                        const DesignSolutionDefinition& dsd, bool withReferences) {
  MessageQueueRestorer held(GlobalMessageHandler(), false);
  const size_t n = exprs.size();
  // Every output list first gets one default entry per expression, so an early return below leaves
  // all expressions invalid with empty facts.
  facts.valid.assign(n, false);
  facts.valueStates.assign(n, ValueState());
  facts.simValueQuantities.assign(n, {});
  facts.outputVariableNames.assign(n, {});
  facts.outputVariableTexts.assign(n, {});
  facts.userOutputVariableNames.assign(n, {});
  facts.datasets.assign(n, {});
  facts.variableNames.assign(n, {});
  facts.compositeQuantities.assign(n, {});

  ParserForSolution parser(GetISolutionManagerForReports(), GetIOutputVariableMgrForEdit(), GetISimValueInfoCache(),
                           dsd);
  // Without a parser every expression stays invalid.
  if (!parser) return;
  // The message's parse of each expression is the one the steps below read: parsing again under
  // the same parser and name space gives the same value, at the cost of the whole validation.
  std::vector<Value> values;
  std::unique_ptr<CompositeReferencedPostprocessingQuantityMsg> msg(
      BuildReferencedQuantityMsg(facts.valid, *parser, exprs, &values));
  if (!msg) return;
  // Padding to n keeps the per-expression indexing below in range if the build answered fewer
  // entries.
  values.resize(n, Value(Units::kNoUnit));
  facts.valid.resize(n, false);
  parser.Install();
  std::vector<ContextVariable*> outputVariables;
  msg->GetAllOutputVariables(outputVariables);
  // The parser is installed before the activator is built, and the activator is built once for the
  // output variables of all expressions together.
  OutputVariableActivator2 activator(outputVariables, parser.GetValueParser(), parser->GetVariableNameSpaceSetupper());

  for (size_t iexpr = 0; iexpr < n; ++iexpr) {
    const AString& expr = exprs[iexpr];
    std::vector<AString>& compositeQuants = facts.compositeQuantities[iexpr];
    msg->GetCompositeQuantitiesForExpr(expr, compositeQuants);
    // An expression that is itself a composite quantity is marked valid with parameter type 0 and
    // gets no further facts.
    if (!compositeQuants.empty()) {
      ORVEX_ASSERT(compositeQuants[0].CompareNoCase(exprs[iexpr])==0);
      facts.valid[iexpr] = true;
      facts.valueStates[iexpr].SetParameterType(0);
      continue;
    }
    // Sim value quantities are collected even for an expression that did not parse.
    msg->GetSimValueQuantitiesForExpr(expr, facts.simValueQuantities[iexpr]);
    if (!facts.valid[iexpr]) continue;  // did not parse
    Value& value = values[iexpr];
    facts.valueStates[iexpr] = value.GetValueState();
    std::vector<ContextVariable*> used;
    msg->GetOutputVariablesForExpr(expr, used);
    for (const ContextVariable* variable : used) {
      facts.outputVariableNames[iexpr].push_back(variable->GetName());
      facts.outputVariableTexts[iexpr].push_back(variable->GetValueBaseText());
      if (!parser->IsSolutionOutputVariable(*variable)) facts.userOutputVariableNames[iexpr].push_back(variable->GetName());
      // An output variable that failed to activate makes the expression invalid. The break leaves
      // the later variables out of its name lists.
      if (!activator.DidActivationSucceedForOutputVariable(variable)) {
        facts.valid[iexpr] = false;
        break;
      }
    }
    // Datasets and variable names are gathered only for valid expressions, and only when
    // `withReferences` asks for them.
    if (!facts.valid[iexpr] || !withReferences) continue;
    value.GetReferencedDatasets(facts.datasets[iexpr], false);
    ReferencedVariablesMsg referenced(true);
    value.ReceiveMsg(referenced);
    std::vector<Variable*> variables;
    referenced.GetVariables(variables);
    for (const Variable* variable : variables) facts.variableNames[iexpr].push_back(variable->GetName());
  }
}

// Runs the facts form without references and swaps its four lists out; the other facts are
// dropped.
void ReportManager::ValidateExpressions(std::vector<bool>& valid, std::vector<std::vector<AString>>& simValueQuantities,
                                        std::vector<std::vector<AString>>& outputVariableNames,
                                        std::vector<std::vector<AString>>& outputVariableTexts,
                                        const std::vector<AString>& expressions, const DesignSolutionDefinition& dsd) {
  ExpressionFacts facts;
  ValidateExpressions(facts, expressions, dsd, false);
  valid.swap(facts.valid);
  simValueQuantities.swap(facts.simValueQuantities);
  outputVariableNames.swap(facts.outputVariableNames);
  outputVariableTexts.swap(facts.outputVariableTexts);
}

void ReportManager::CheckExpressions(std::vector<bool>& valid, const std::vector<AString>& expressions,
                                     const DesignSolutionDefinition& dsd) {
  // Only the validity list is kept; the other lists are discarded.
  std::vector<std::vector<AString>> quantities, names, texts;
  ValidateExpressions(valid, quantities, names, texts, expressions, dsd);
}

bool ReportManager::IsExpressionValid(const AString& expr, const DesignSolutionDefinition& dsd,
                                      std::vector<AString>& simValueQuantities) {
  std::vector<AString> names, texts;
  std::vector<AString> quantities;
  if (!IsExpressionValid(expr, dsd, quantities, names, texts)) return false;
  simValueQuantities.swap(quantities);
  return true;
}

bool ReportManager::IsExpressionValid(const AString& expr, const DesignSolutionDefinition& dsd,
                                      std::vector<AString>& simValueQuantities,
                                      std::vector<AString>& outputVariableNames,
                                      std::vector<AString>& outputVariableTexts) {
  // One-expression form; the three outputs change only on success.
  std::vector<bool> valid;
  std::vector<std::vector<AString>> quantities, names, texts;
  ValidateExpressions(valid, quantities, names, texts, {expr}, dsd);
  if (valid.empty() || !valid[0]) return false;
  simValueQuantities.swap(quantities[0]);
  outputVariableNames.swap(names[0]);
  outputVariableTexts.swap(texts[0]);
  return true;
}

bool ReportManager::GetExpressionValueState(ValueState& out, const AString& expr, const DesignSolutionDefinition& dsd) {
  ExpressionFacts facts;
  ValidateExpressions(facts, {expr}, dsd, false);
  ORVEX_ASSERT_TEXT(facts.valid.size()>0, "exprValid.size()>0");
  ORVEX_ASSERT_TEXT(facts.valueStates.size()>0, "exprValStates.size()>0");
  if (facts.valid.empty() || facts.valueStates.empty()) return false;
  // `out` gets the value state even when the expression is invalid; the return value tells which.
  out = facts.valueStates[0];
  return facts.valid[0];
}

bool ReportManager::GetExpressionUnitType(Units::UnitType& out, const AString& expr,
                                          const DesignSolutionDefinition& dsd) {
  ValueState state;
  if (!GetExpressionValueState(state, expr, dsd)) return false;
  // `out` is set only for a valid expression.
  out = state.GetUnitType();
  return true;
}

bool ReportManager::ValidateExpressionWithMessage(const AString& expr, const DesignSolutionDefinition& dsd) {
  std::vector<AString> quantities, names, texts;
  if (IsExpressionValid(expr, dsd, quantities, names, texts)) return true;
  // The report message is posted only on failure.
  PostReportMessage(1, 17002, 17002, expr);
  return false;
}

// A failed activation answers false before `names` or `quantities` is touched. On success `names`
// gets only the variables that are not solution output variables, and `quantities` gets the
// composite quantities and then the sim value quantities, appended to what it already held.
bool ReportManager::ActivateOutputVariablesWorker(std::vector<AString>& names, std::vector<AString>& quantities,
                                                  const std::vector<AString>& expressions,
                                                  const DesignSolutionDefinition& dsd) {
  MessageQueueRestorer held(GlobalMessageHandler(), false);
  ParserForSolution parser(GetISolutionManagerForReports(), GetIOutputVariableMgrForEdit(), GetISimValueInfoCache(),
                           dsd);
  if (!parser) return false;
  std::unique_ptr<CompositeReferencedPostprocessingQuantityMsg> msg(rep::ValidateExpressions(*parser, expressions));
  if (!msg) return false;
  std::vector<ContextVariable*> outputVariables;
  msg->GetAllOutputVariables(outputVariables);
  OutputVariableActivator2 activator(outputVariables, parser.GetValueParser(), parser->GetVariableNameSpaceSetupper());
  if (activator.AnyActivationFailed()) return false;
  for (const ContextVariable* variable : outputVariables)
    if (!parser->IsSolutionOutputVariable(*variable)) names.push_back(variable->GetName());
  msg->GetAllCompositeQuantities(quantities);
  msg->GetAllSimValueQuantities(quantities);
  return true;
}

bool ReportManager::CanActivateOutputVariables(std::vector<AString>& quantities, const AString& expr,
                                               const DesignSolutionDefinition& dsd) {
  MessageQueueRestorer held(GlobalMessageHandler(), false);
  std::vector<AString> names;
  return ActivateOutputVariablesWorker(names, quantities, {expr}, dsd);
}

bool ReportManager::ActivateOutputVariablesOfExpressions(std::vector<long>& ids, const AString& expr,
                                                         const DesignSolutionDefinition& dsd) {
  MessageQueueRestorer held(GlobalMessageHandler(), false);
  std::vector<AString> names, quantities;
  const bool activated = ActivateOutputVariablesWorker(names, quantities, {expr}, dsd);
  // A name that the manager does not know, or no manager, adds no ID.
  const IOutputVariableMgr* outputVariables = GetIOutputVariableMgr();
  if (!outputVariables) return activated;
  for (const AString& name : names)
    if (const OutputVariable* variable = outputVariables->FindOutputVariable(name)) ids.push_back(variable->GetID());
  return activated;
}

// Parses the expression under a name space filled from the parser, with the parser installed for
// the scope. Only values of parameter type 1 or 2 are examined. The generator walks the value, and
// the strategy records the outermost function and its arguments on the way.
bool ReportManager::DetectOutermostFunction(VersionedQuantityParser& parser, const Function*& fn,
                                            std::vector<AString>& arguments, const AString& expression) {
  VariableNameSpace names(1, 1, 0);
  names.FillFrom(parser.GetVariableNameSpaceSetupper());
  InstalledParserScope installed(&parser);
  Value value(Units::kNoUnit);
  if (!SetValueTextIfNotEmpty(value, expression, Units::kNoUnit) || !IsDoubleOrComplex(value.GetParameterType()))
    return false;
  OuterMostFunctionDetectorStrategy strategy;
  ValueTextGenerator(value, strategy).GetNewValueText();
  fn = strategy.GetOutermostFunction();
  if (!fn) return false;
  strategy.GetOutermostFunctionArguments(arguments);
  return true;
}

bool ReportManager::GetOutermostFunction(const Function*& fn, AString& firstArgument, const AString& expr,
                                         const DesignSolutionDefinition& dsd) {
  ParserForSolution parser(GetISolutionManagerForReports(), GetIOutputVariableMgrForEdit(), GetISimValueInfoCache(),
                           dsd);
  if (!parser) return false;
  const Function* found = nullptr;
  std::vector<AString> arguments;
  if (!DetectOutermostFunction(*parser, found, arguments, expr)) return false;
  fn = found;
  // `firstArgument` keeps its old value when the function has no arguments, and `fn` keeps its old
  // value when no function is found.
  if (!arguments.empty()) firstArgument = arguments[0];
  return true;
}

bool ReportManager::GetOutermostFunctionName(AString& name, AString& firstArgument, const AString& expr,
                                             const DesignSolutionDefinition& dsd) {
  const Function* fn = nullptr;
  if (!GetOutermostFunction(fn, firstArgument, expr, dsd) || !fn) return false;
  name = fn->GetName();
  return true;
}

bool ReportManager::GetOutermostFunctionArguments(const Function*& fn, std::vector<AString>& arguments,
                                                  const AString& expr, const DesignSolutionDefinition& dsd) {
  ParserForSolution parser(GetISolutionManagerForReports(), GetIOutputVariableMgrForEdit(), GetISimValueInfoCache(),
                           dsd);
  return parser && DetectOutermostFunction(*parser, fn, arguments, expr);
}

bool ReportManager::DoesExpressionReduceDimension(const AString& expr, const DesignSolutionDefinition& dsd) {
  ParserForSolution parser(GetISolutionManagerForReports(), GetIOutputVariableMgrForEdit(), GetISimValueInfoCache(),
                           dsd);
  return parser && DetectDimensionReducingFunction(*parser, expr);
}

bool ReportManager::DoesExpressionReduceDimensionDeprecated(const AString& expr, const DesignSolutionDefinition& dsd) {
  // Asserts on every call, then answers as DoesExpressionReduceDimension.
  ORVEX_ASSERT(!"Please replace this call with DoesExpressionReduceDimension");
  return DoesExpressionReduceDimension(expr, dsd);
}

bool ReportManager::GenerateNewValueText(AString& newText, const AString& expression,
                                         const std::map<AString, AString, AString::NoCaseLess>& renames,
                                         const DesignSolutionDefinition& dsd) {
  std::vector<RefusedRename> refused;
  const bool parsed = GenerateNewValueTextOfExpression(newText, expression, renames, GetISolutionManagerForReports(),
                                                       GetIOutputVariableMgrForEdit(), GetISimValueInfoCache(), dsd,
                                                       &refused);
  // Refused renames are posted as messages. The return value only tells whether the expression
  // parsed.
  PostRefusedRenames(refused);
  return parsed;
}

void ReportManager::GetTraceExpressionsValueStates(long traceID, std::vector<ValueState>& states) {
  auto* trace = dynamic_cast<TraceDefinition*>(GetTraceDefinition(traceID));
  // Only computed traces have expressions; any other trace asserts and leaves `states` unchanged.
  if (!trace) {
    ORVEX_ASSERT(0);
    return;
  }
  std::vector<AString> expressions;
  trace->GetTraceExpressions(expressions);
  ExpressionFacts facts;
  ValidateExpressions(facts, expressions, trace->GetDesignSolutionDefinitionRef(), false);
  states.swap(facts.valueStates);
}

bool ReportManager::DetectDimensionReducingFunction(VersionedQuantityParser& parser, const AString& expression) {
  MessageQueueRestorer held(GetGlobalIMessageManager()->GetMessageHandler(), false);
  VariableNameSpace names(1, 1, 0);
  names.FillFrom(parser.GetVariableNameSpaceSetupper());
  // An expression that names a composite quantity type answers false before any parse; this test
  // runs only when the cache is a SimValueInfoServer. Otherwise the value must parse to parameter
  // type 1 or 2, and the strategy, fed by the generator's walk, decides.
  if (auto* info = dynamic_cast<SimValueInfoServer*>(parser.GetSimValueInfoCache())) {
    std::unique_ptr<BaseQuantityTypeParam> param;
    if (info->GetQuantityTypeParam(param, expression, parser.GetDesignSolutionDefinition(), parser.GetVersionID()) &&
        postp::IsCompositeQuantityType(param.get()))
      return false;
  }
  InstalledParserScope installed(&parser);
  Value value(Units::kNoUnit);
  if (!value.SetValueText(expression, Units::kNoUnit)) return false;
  val::ParameterType type = value.GetParameterType();
  if (type != 1 && type != 2) return false;
  RangeFnDimReduceDetectorStrategy strategy;
  ValueTextGenerator(value, strategy).GetNewValueText();
  return strategy.GetResult();
}

void ReportManager::CollectQuantityNamesOfTrace(std::set<AString, AString::NoCaseLess>& names,
                                                const TraceDefinition& trace) const {
  std::vector<AString> expressions;
  trace.GetTraceExpressions(expressions);
  // The editable output variable manager is reached through const_cast, because the parser is
  // built from it. The result is a case-insensitive set of the sim value quantities, composite
  // quantities and output variable names that the trace's expressions refer to.
  IOutputVariableMgr* outputVariables = const_cast<ReportManager*>(this)->GetIOutputVariableMgrForEdit();
  // The record lists output variables that the parser owns: it outlives every read of them.
  ParserForSolution parser(GetISolutionManagerForReports(), outputVariables, GetISimValueInfoCache(),
                           trace.GetDesignSolutionDefinitionRef());
  if (!parser) return;
  std::vector<bool> valid;
  std::unique_ptr<CompositeReferencedPostprocessingQuantityMsg> record(
      BuildReferencedQuantityMsg(valid, *parser, expressions));
  if (!record) return;
  std::vector<AString> quantities;
  record->GetAllSimValueQuantities(quantities);
  record->GetAllCompositeQuantities(quantities);
  names.insert(quantities.begin(), quantities.end());
  std::vector<ContextVariable*> used;
  record->GetAllOutputVariables(used);
  for (const ContextVariable* variable : used) names.insert(variable->GetName());
}

// True when any expression is a composite quantity. A trace that is not computed asserts and
// answers false.
bool ReportManager::IsCompositeTrace(long traceID) {
  auto* trace = dynamic_cast<TraceDefinition*>(GetTraceDefinition(traceID));
  if (!trace) {
    ORVEX_ASSERT(0);
    return false;
  }
  std::vector<AString> expressions;
  trace->GetTraceExpressions(expressions);
  ExpressionFacts facts;
  ValidateExpressions(facts, expressions, trace->GetDesignSolutionDefinitionRef(), false);
  for (const std::vector<AString>& composites : facts.compositeQuantities)
    if (!composites.empty()) return true;
  return false;
}

void ReportManager::OnNewSolution(TraceQuantityNames& names) const {
  for (const ReportDefinition* report : m_reports) {
    std::vector<long> traceIDs;
    report->GetTraceIDs(traceIDs);
    // FindTraces answers the traces in the sorted ID order, with null for an ID the report lacks.
    // Null and non-computed traces are skipped and keep any entry they had in `names`. Each
    // computed trace's entry is cleared before it is refilled.
    std::sort(traceIDs.begin(), traceIDs.end());
    const std::vector<BaseTraceDefinition*> traces = report->FindTraces(traceIDs);
    for (size_t i = 0; i < traceIDs.size(); ++i) {
      auto* trace = dynamic_cast<TraceDefinition*>(traces[i]);
      if (!trace) continue;
      std::set<AString, AString::NoCaseLess>& entry = names[traceIDs[i]];
      entry.clear();
      CollectQuantityNamesOfTrace(entry, *trace);
    }
  }
}

// ---- project block ----

io::ReadError ReportManager::DoDataExchange(io::CBlock& parent, bool read) {
  // Writes one block named GetBlockName. It holds the "Reports" block with all report blocks, the
  // ID server's next ID written directly, and a "NextVersID" block with the version server's next
  // ID. The read below takes that NextVersID block as the sign of this layout.
  if (!read) {
    io::CBlock manager(GetBlockName());
    io::CBlock reports(kReports);
    for (ReportDefinition* report : m_reports) {
      std::vector<long> traceIDs;
      report->GetTraceIDs(traceIDs);
      WriteReport(reports, *report, traceIDs);
    }
    manager << std::move(reports);
    m_idServer.WriteNextUniqueID(manager);
    io::CBlock nextVers(kNextVersID);
    m_versionIDServer.WriteNextUniqueID(nextVers);
    manager << std::move(nextVers);
    parent << std::move(manager);
    return GetReadStatus();
  }

  const HeldIDsEdit edit(*this);
  io::CBlock* manager = parent.FindBlockForEdit(GetBlockName());
  // When the manager block is absent, the reports stay as they are and the read status is
  // answered.
  if (!manager) return GetReadStatus();
  // Without a NextVersID block the report blocks sit directly inside the manager block.
  bool currentLayout = false;
  for (size_t i = 0; i < manager->GetNumItems(); ++i)
    if (manager->GetItemKind(i) == io::CBlock::kBlock && manager->GetItemName(i).CompareNoCase(kNextVersID) == 0)
      currentLayout = true;
  // Reports that drew an ID while being read; they are given new IDs below.
  std::vector<ReportDefinition*> drawnIDs;
  if (currentLayout) {
    // The writer writes one; the reports of any other are read too, or the next save loses them.
    for (size_t i = 0; i < manager->GetNumItems(); ++i)
      if (manager->GetItemKind(i) == io::CBlock::kBlock && manager->GetItemName(i) == kReports)
        RecordError(ReadReportsNotingDrawnIDs(*manager->GetBlockForEdit(i), &drawnIDs));
  } else {
    RecordError(ReadReportsNotingDrawnIDs(*manager, &drawnIDs));
  }
  // The server states are read back only after the reports, so any ID drawn during the report
  // reads came from the earlier state. The steps that follow deal with those IDs.
  m_idServer.ResetNextUniqueID(*manager);
  if (const io::CBlock* nextVers = manager->FindBlock(kNextVersID)) m_versionIDServer.ResetNextUniqueID(*nextVers);
  // Example: a next ID above id::endID counts as damage. It records kConversionFailed and restarts
  // the server at id::initialID, and the advance that follows lifts the server past the loaded
  // IDs.
  for (VelmorIDServer* server : {&m_idServer, &m_versionIDServer}) {
    // A state that no server reaches is damage: the held IDs decide where the server goes on.
    if (IsIDServerState(server->PeekNextUniqueID())) continue;
    RecordError(io::kConversionFailed);
    server->SetNextUniqueID(id::initialID);
  }
  // Advancing first means the draws below come from beyond every loaded ID, as long as the server
  // still has storable IDs.
  AdvanceIDServersPastLoaded();
  // An ID drawn while reading came from the server before its state was read back, and may
  // repeat one that another loaded report or trace carries.
  IDsForLoad drawn(*this);
  for (ReportDefinition* report : drawnIDs) report->SetReportID(drawn.Draw());
  RenumberRepeatedIDs();
  return GetReadStatus();
}

// The first holder keeps an ID. Each later report or trace that carries it records
// kConversionFailed and draws a new ID, and a renumbered trace keeps its version ID. Report IDs
// are compared only with report IDs, and trace IDs only with trace IDs.
void ReportManager::RenumberRepeatedIDs() {
  // Two reports or traces of one ID can be neither told apart by a lookup nor written back both:
  // the later one is damage, and takes an ID of its own.
  IDsForLoad free(*this);
  std::unordered_set<long> reportIDs, traceIDs;
  for (ReportDefinition* report : m_reports) {
    if (!reportIDs.insert(report->GetReportID()).second) {
      RecordError(io::kConversionFailed);
      report->SetReportID(free.Draw());
      reportIDs.insert(report->GetReportID());
    }
    for (BaseTraceDefinition* trace : report->GetTraces()) {
      if (traceIDs.insert(trace->GetID()).second) continue;
      RecordError(io::kConversionFailed);
      trace->SetIDAndVersionID(free.Draw(), trace->GetVersionID());
      traceIDs.insert(trace->GetID());
    }
  }
}

void ReportManager::AdvanceIDServersPastLoaded() {
  // The maxima start at 0, so the servers only ever move forward. Example: with a highest trace ID
  // of 41 and the ID server at 30, the server is set to 42; at 50 it stays.
  long highestVersion = 0;
  long highestID = 0;
  for (const ReportDefinition* report : m_reports) {
    highestID = std::max(highestID, report->GetReportID());
    for (const BaseTraceDefinition* trace : report->GetTraces()) {
      highestVersion = std::max(highestVersion, trace->GetVersionID());
      highestID = std::max(highestID, trace->GetID());
    }
  }
  // A lost or stale server state must never hand out an ID that a held object already carries.
  // The reads keep every ID below id::endID, so one past the highest is a state a server reaches.
  if (m_versionIDServer.PeekNextUniqueID() <= highestVersion) m_versionIDServer.SetNextUniqueID(highestVersion + 1);
  if (m_idServer.PeekNextUniqueID() <= highestID) m_idServer.SetNextUniqueID(highestID + 1);
}

bool ReportManager::WriteReportsOfBlock(io::CBlock& block, const std::vector<long>& reportIDs) {
  // One lookup table for the call, not a walk of the reports for each one written.
  std::unordered_map<long, ReportDefinition*> byID;
  byID.reserve(m_reports.size());
  for (ReportDefinition* report : m_reports) byID.emplace(report->GetReportID(), report);
  // Unknown IDs assert and are skipped, and a repeated ID writes its report again. The answer is
  // always true.
  for (long id : reportIDs) {
    auto found = byID.find(id);
    if (found == byID.end()) {
      ORVEX_ASSERT(0);
      continue;
    }
    std::vector<long> traceIDs;
    found->second->GetTraceIDs(traceIDs);
    WriteReport(block, *found->second, traceIDs);
  }
  return true;
}

bool ReportManager::WriteReportBlock(io::CBlock& block, long reportID, const std::vector<long>& traceIDs) {
  ReportDefinition* report = FindReport(reportID);
  if (!report) return false;
  return WriteReport(block, *report, traceIDs);
}

bool ReportManager::WriteReport(io::CBlock& block, ReportDefinition& report, const std::vector<long>& traceIDs) {
  // The report's block is appended even when its write failed; the return value passes the failure
  // on.
  io::CBlock reportBlock(report.GetReportName());
  const bool ok = report.WriteReportBlock(reportBlock, traceIDs);
  block << std::move(reportBlock);
  return ok;
}

io::ReadError ReportManager::ReadExtTraceInfo(const io::CBlock& block, ExtTraceInfo& info) {
  // The memo is made on the first read; FindExtTraceInfoRead answers null until then.
  if (!m_extInfoReadMemo) m_extInfoReadMemo = std::make_unique<ExtTraceInfoReadMemo>();
  return m_extInfoReadMemo->Read(block, info);
}

const ExtTraceInfo* ReportManager::FindExtTraceInfoRead(const io::CBlock& block) const {
  return m_extInfoReadMemo ? m_extInfoReadMemo->Find(block) : nullptr;
}

io::ReadError ReportManager::ReadReportsOfBlock(io::CBlock& block) {
  const HeldIDsEdit edit(*this);
  // With no list of drawn IDs, reports read here keep any ID they drew.
  return ReadReportsNotingDrawnIDs(block, nullptr);
}

std::vector<ReportDefinition*> ReportManager::AppendReportsTakenFrom(ReportManager& from) {
  const HeldIDsEdit edit(*this);
  std::vector<ReportDefinition*> appended;
  // Each report of `from` is taken with TakeForManager, and `from`'s own list of pointers is left
  // unchanged. The appended reports are answered in `from`'s order.
  for (ReportDefinition* report : from.m_reports) {
    m_reports.push_back(report->TakeForManager(*this).release());
    appended.push_back(m_reports.back());
  }
  return appended;
}

io::ReadError ReportManager::ReadReportsNotingDrawnIDs(io::CBlock& block, std::vector<ReportDefinition*>* drawnIDs) {
  io::ReadError result = io::kNoError;
  // Each block item becomes a report named after its block; other items are skipped. A report with
  // a read error is still added, and the answer is the error of the last report that failed.
  for (size_t i = 0; i < block.GetNumItems(); ++i) {
    if (block.GetItemKind(i) != io::CBlock::kBlock) continue;
    // Read where it stands: a copy of each report's subtree would double the cost of opening a project.
    io::CBlock& reportBlock = *block.GetBlockForEdit(i);
    // CreateReportDefinition asks for no IDs here, because the new report has no traces yet.
    std::unique_ptr<IReportDefinition> created = CreateReportDefinition(reportBlock.GetName());
    auto* report = static_cast<ReportDefinition*>(created.release());
    // Comparing the server's next ID before and after the read tells whether this report drew an
    // ID.
    const long nextIDBefore = PeekNextUniqueID();
    io::ReadError err = report->DoDataExchange(reportBlock, true);
    // Only a report whose block holds no readable ID draws one while reading.
    if (drawnIDs && PeekNextUniqueID() != nextIDBefore) drawnIDs->push_back(report);
    // A report keeps what could be read of it: one damaged trace or a foreign sub-block
    // must not lose the report and its other traces.
    if (err != io::kNoError) result = err;
    m_reports.push_back(report);
  }
  return result;
}

// ---- reports with data and imports, forwarded to the report ----

bool ReportManager::WriteTracesWithData(io::CBlock& block, long reportID, const std::vector<long>& traceIDs) {
  // This forwarder and the ones that follow answer false when the report ID is unknown.
  ReportDefinition* report = FindReport(reportID);
  return report && report->WriteTracesWithData(block, traceIDs);
}

bool ReportManager::ReadTracesWithData(long reportID, io::CBlock& block, IReportPasteListener* listener,
                                       IVelmorCommand* cmd) {
  ReportDefinition* report = FindReport(reportID);
  return report && report->ReadTracesWithData(block, listener, cmd);
}

bool ReportManager::ImportTracesFromFile(long reportID, const AString& fileName, IVelmorCommand* cmd, int code) {
  ReportDefinition* report = FindReport(reportID);
  return report && report->ImportTracesFromFile(fileName, cmd, code);
}

void ReportManager::HandleCommandForImportedTraces(IVelmorCommand* cmd) {
  for (ReportDefinition* report : m_reports) report->HandleCommandForImportedTraces(cmd);
}

bool ReportManager::CopyTraces(io::CBlock& clipboard, void* productArgument, long reportID,
                               const std::vector<long>& traceIDs) {
  return m_copyPasteMgr.CopyTraces(clipboard, productArgument, reportID, traceIDs);
}

bool ReportManager::PasteTraces(long reportID, io::CBlock& clipboard, IReportPasteListener* listener,
                                IVelmorCommand* cmd) {
  return m_copyPasteMgr.PasteTraces(reportID, clipboard, listener, cmd);
}

bool ReportManager::CopyReports(io::CBlock& clipboard, void* productArgument, const std::vector<long>& reportIDs) {
  return m_copyPasteMgr.CopyReports(clipboard, productArgument, reportIDs);
}

bool ReportManager::PasteReports(io::CBlock& clipboard, IReportPasteListener* listener, IVelmorCommand* cmd) {
  return m_copyPasteMgr.PasteReports(clipboard, listener, cmd);
}

bool ReportManager::WriteReportsWithData(io::CBlock& block, const std::vector<long>& reportIDs) {
  // Writes one block per report, named after it, holding its old ID as "ReportID" and its traces
  // with data. Unknown reports and partly written traces make the answer false, and the other
  // reports are still written.
  bool whole = true;
  for (long reportID : reportIDs) {
    const IReportDefinition* report = GetReportDefinition(reportID);
    if (!report) {
      whole = false;
      continue;
    }
    io::CBlock reportBlock(report->GetReportName());
    reportBlock << io::NamedValue(kReportID, reportID);
    std::vector<long> traceIDs;
    report->GetTraceIDs(traceIDs);
    if (!WriteTracesWithData(reportBlock, reportID, traceIDs)) whole = false;
    block << std::move(reportBlock);
  }
  return whole;
}

void ReportManager::ReadReportsWithData(io::CBlock& block, IReportPasteListener* listener, IVelmorCommand* cmd) {
  // Each report block becomes a new report with a unique name and a new ID. The listener hears of
  // both changes, and the traces are then read into the new report.
  for (size_t i = 0; i < block.GetNumItems(); ++i) {
    io::CBlock* rBlock = block.GetBlockForEdit(i);
    ORVEX_ASSERT(rBlock);
    if (!rBlock) continue;
    const AString oldName = rBlock->GetName();
    const AString newName = GetUniqueReportName(oldName);
    // Counted whole before anything is added: a report whose traces find no ID would go in empty.
    const long traces = ReportDefinition::CountTracesWithData(*rBlock);
    // Example: a block with 5 trace items needs 6 IDs and 5 version IDs. When they are short, the
    // whole report is skipped and nothing of it is added.
    if (!HasIDsLeftFor(Named(L"report", newName), 1 + traces, traces)) continue;
    if (listener) listener->OnReportNameChanged(oldName, newName);
    long oldID = id::invalidID;
    *rBlock >> io::NamedValue(kReportID, oldID);
    rBlock->ResetFound(true);
    std::unique_ptr<IReportDefinition> created = CreateReportDefinition(newName);
    // The empty report is copied into this manager and gets the next ID there; `created` is not
    // used after this.
    const long newID = AddReportDefinition(*created, cmd);
    if (newID == id::invalidID) continue;
    if (listener) listener->OnReportIDChanged(oldID, newID);
    ReadTracesWithData(newID, *rBlock, listener, cmd);
  }
}

bool ReportManager::ExportReport(long reportID, const AString& fileName, const PlotExportDefs::DisplayUnits& units,
                                 const std::vector<PlotExportDefs::DataTableTraceComplexFormat>& formats) {
  // False when the report is unknown or no trace has data to write. True only when the file was
  // written and no trace was left out.
  const IReportDefinition* report = GetReportDefinition(reportID);
  if (!report) return false;
  ExportedTraceData exported;
  if (!CollectTraceDataWithData(exported, *report)) return false;
  return PlotExport(LongFileName(fileName), *report, exported.data, units, formats).WriteOutput() && exported.whole;
}

bool ReportManager::ExportReport(long reportID, const AString& fileName, const PlotExportDefs::DisplayUnits& units,
                                 const AString& text1, const AString& text2, const AString& text3) {
  const IReportDefinition* report = GetReportDefinition(reportID);
  if (!report) return false;
  ExportedTraceData exported;
  if (!CollectTraceDataWithData(exported, *report)) return false;
  return PlotExport(LongFileName(fileName), *report, exported.data, units, text1, text2, text3).WriteOutput() &&
         exported.whole;
}

// Composite trace data is wrapped in a table view that `exported.views` keeps alive until the
// export is done. A trace with no table posts an error and marks the export partial, while a table
// with no points is left out silently. The answer tells whether any table was collected.
bool ReportManager::CollectTraceDataWithData(ExportedTraceData& exported, const IReportDefinition& report) {
  std::vector<long> traceIDs;
  report.GetTraceIDs(traceIDs);
  for (long traceID : traceIDs) {
    IAbstractTraceData* traceData = m_dataManager ? m_dataManager->GetIAbstractTraceData(traceID) : nullptr;
    const ITraceData* table = dynamic_cast<ITraceData*>(traceData);
    if (auto* composite = dynamic_cast<ICompositeTraceData*>(traceData)) {
      exported.views.push_back(CompositeTraceDataTableView::Create(*composite));
      table = exported.views.back().get();
    }
    if (!table) {
      const IBaseTraceDefinition* trace = report.GetTraceDefinition(traceID);
      PostTextMessage(VelmorMessage::kError, L"The trace \"" + (trace ? trace->GetName() : AString()) + L"\" of " +
                                                 Named(L"report", report.GetReportName()) +
                                                 L" holds no data that can be written to a data table and was left out.");
      exported.whole = false;
      continue;
    }
    // A file of headers without points would pass for an export of empty curves.
    if (table->HasData()) exported.data.push_back(table);
  }
  return !exported.data.empty();
}

int ReportManager::CountSolutionEntriesForVariableValues(std::vector<Variable*>& out,
                                                         const DesignSolutionDefinition& dsd,
                                                         const VariableValues& variation) {
  return CountEntries(out, dsd, &variation);
}

int ReportManager::CountSolutionEntries(std::vector<Variable*>& out, const DesignSolutionDefinition& dsd) {
  return CountEntries(out, dsd, nullptr);
}

int ReportManager::CountEntries(std::vector<Variable*>& out, const DesignSolutionDefinition& dsd,
                                const VariableValues* variation) {
  // Answers how many variables were appended to `out`, which keeps its earlier entries. The
  // context objects built by the solution are owned here and freed on return. Without a load
  // definition, nothing is counted.
  ISolutionManagerForReports* solMgr = GetISolutionManagerForReports();
  ISolutionForReports* solution = solMgr ? solMgr->GetSolution(dsd.GetSolutionID()) : nullptr;
  if (!solution) return 0;
  ISolutionContextObject* context = nullptr;
  IDerivedDataDefinition* loadDef = nullptr;
  solution->BuildContextObjects(dsd.GetReportTypeSolutionDefinitionRef(), context, loadDef);
  const std::unique_ptr<ISolutionContextObject> contextOwner(context);
  const std::unique_ptr<IDerivedDataDefinition> loadDefOwner(loadDef);
  if (!loadDef) return 0;
  const size_t before = out.size();
  solution->GetVariables(out, *loadDef, solution->GetVersionIDForPostprocessing(*loadDef), variation);
  return static_cast<int>(out.size() - before);
}

void ReportManager::SetDesignInstanceID(long designInstanceID) {
  for (ReportDefinition* report : m_reports) report->SetDesignInstanceID(designInstanceID);
}

bool ReportManager::ValidatePointsetDefinition(const IPointsetDefinition& pointset,
                                               const DesignSolutionDefinition& dsd) const {
  // Only a PointsetDefinition can be validated; any other kind asserts and answers false.
  const auto* ptDef = dynamic_cast<const PointsetDefinition*>(&pointset);
  ORVEX_ASSERT(ptDef);
  if (!ptDef) return false;
  return ptDef->Validate(GetISolutionManagerForReports(), dsd);
}

bool ReportManager::IsSimValueContextValidForReportType(long solutionID,
                                                        const ReportTypeSolutionDefinition& rtsd) const {
  // False when the solution is unknown or does not support the report type; otherwise the solution
  // judges the context.
  ISolutionManagerForReports* solMgr = GetISolutionManagerForReports();
  ISolutionForReports* solution = solMgr ? solMgr->GetSolution(solutionID) : nullptr;
  if (!solution || !solution->SupportsReportType(rtsd.GetReportType())) return false;
  return solution->DoesContextFitReportType(rtsd.GetSimValueContext(), rtsd.GetReportType());
}

bool ReportManager::UpdateTraceExpressions(const std::map<AString, AString, AString::NoCaseLess>& renames,
                                           IVelmorCommand* cmd) {
  // Every report applies the renames with the command. The answer comes from
  // MarkTracesUpdatedInCommand, not from the reports.
  for (ReportDefinition* report : m_reports) report->UpdateTraceExpressions(renames, cmd);
  return MarkTracesUpdatedInCommand(cmd, m_owner);
}

}  // namespace rep
