/*
 * Keeps one report trace's component expressions tied to a design solution definition, an owned
 * point set and a design instance ID, and checks, stores and repairs that tie. ValidateDefinition
 * checks the solution, its report-type support and context fit, then the point set.
 * UpdateOnCommand runs per host command through a chain of checks that share one
 * CommandUpdateState, in this order: sweeps, dependent variables, data, output variables,
 * datasets, expression validity, digital components. A repaired clone then replaces the trace in
 * its report; otherwise the edit is recorded. DoDataExchange exchanges the solution definition
 * before anything else, then the base data, point set and instance ID.
 */
#include "reports/TraceDefinition.h"

#include <algorithm>

#include "reports/GravikUtils.h"
#include "reports/TraceComponentDefinition.h"
#include "reports/PointsetDefinition.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportDefinitionCmdInfo.h"
#include "reports/ReportManager.h"
#include "quantities/ScopedProfiler.h"
#include "quantities/SimValueInfoServer.h"
#include "orvex/core/IMessageManager.h"
#include "orvex/core/MessageQueueRestorer.h"
#include "postorvex/solution/SimValueContext.h"
#include "Gravik/IReportDefinitionCmdInfo.h"
#include "hostapi/IReportManagerOwner.h"
#include "hostapi/IReportPasteListener.h"
#include "hostapi/ISolutionForReports.h"
#include "hostapi/ISolutionManagerForReports.h"
#include "hostapi/IVariableNameSpaceSetupper.h"
#include "orvex/core/Assert.h"
#include "orvex/core/Ids.h"
#include "orvex/core/IVelmorCommand.h"
#include "orvex/core/RenameQuantitiesCmdInfo.h"
#include "orvex/core/VelmorMessage.h"
#include "orvex/values/DatasetCommandInfo.h"
#include "orvex/values/Variable.h"
#include "orvex/values/VariableNameSpace.h"
#include "orvex/values/VariableValues.h"
#include "postorvex/connectivity/PostpPopulationUtils.h"
#include "postorvex/outputvars/COutputVarVlmrCmdInfo.h"
#include "postorvex/quantities/QuantityTypeParams.h"
#include "postorvex/sweeps/AbstractSubsweepDefParams.h"
#include "postorvex/sweeps/PostpSweepUtils.h"
#include "postorvex/sweeps/SelectableSubsweepDefParams.h"
#include "postorvex/sweeps/SpecifiableSubsweepDefParams.h"
#include "postorvex/sweeps/SubsweepDefParamsContainer.h"
#include "postorvex/sweeps/SweepBase.h"
#include "postorvex/sweeps/ValidateSubsweepDefParamsVisitor.h"
#include "postorvex/variation/VariableValuesDefParams.h"
#include "postorvex/traceinfo/TraceDefParams.h"

namespace rep {

namespace {
// Keys made once: a temporary text per lookup is an allocation per trace read.
const AString kDesignSolnDefn(L"DesignSolnDefn");
const AString kDesignInstanceID(L"DesignInstanceID");

// 17034 for each specifiable subsweep whose own values would show nothing.
void TellUnusableOverridingColumns(const IPointsetDefinition& pointset, const AString& traceName) {
  // Subsweeps of any other kind fail the cast and are skipped; each message carries the sweep name
  // as argument 0 and the trace name as argument 1.
  for (const AbstractSubsweepDefParams* def : pointset.GetSubsweepDefParamsContainer()) {
    const auto* specifiable = dynamic_cast<const SpecifiableSubsweepDefParams*>(def);
    if (!specifiable || !specifiable->IsOverridingColumnUnusable()) continue;
    VelmorMessage msg(1, 14, 17034, 0, 6, MessageManagerStrings::kNullStr, MessageManagerStrings::kNullStr, false);
    msg.AddArg(def->GetSweepName(), 0);
    msg.AddArg(traceName, 1);
    GetGlobalIMessageManager()->PostMessage(msg);
  }
}
}  // namespace

// The point set is not set here; a DoDataExchange read is what creates one, so code elsewhere
// checks m_pointset for null.
TraceDefinition::TraceDefinition(ReportManager& mgr, bool /*forReading*/, const ExtTraceInfo* extInfo)
    : BaseTraceDefinition(mgr, extInfo) {
  ReadUndoableFromStorage();
}

// The point set is cloned, so the trace owns its copy and later edits never reach the caller's
// object.
TraceDefinition::TraceDefinition(ReportManager& mgr, const AString& name, const std::vector<AString>& expressions,
                                 const DesignSolutionDefinition& dsd, const IPointsetDefinition& pointset,
                                 const ExtTraceInfo& info, long designInstanceID, bool tiedToExpression,
                                 const TraceFamiliesDisplayParameters* familiesParams)
    : BaseTraceDefinition(mgr, name, expressions, info, tiedToExpression, familiesParams), m_dsd(dsd),
      m_pointset(pointset.Clone()), m_designInstanceID(designInstanceID) {
  ReadUndoableFromStorage();
}

TraceDefinition::TraceDefinition(ReportManager& mgr, const std::vector<AString>& expressions,
                                 const DesignSolutionDefinition& dsd, const IPointsetDefinition& pointset,
                                 const ExtTraceInfo& info, long designInstanceID,
                                 const TraceFamiliesDisplayParameters* familiesParams)
    : BaseTraceDefinition(mgr, expressions, info, familiesParams), m_dsd(dsd), m_pointset(pointset.Clone()),
      m_designInstanceID(designInstanceID) {
  ReadUndoableFromStorage();
}

// Delegates to the two-argument copy so the copy stays under the same manager as the source.
TraceDefinition::TraceDefinition(const TraceDefinition& other) : TraceDefinition(other, other.GetManagerForEdit()) {}

// A null point set stays null in the copy; any other is cloned, so the two traces never share one.
TraceDefinition::TraceDefinition(const TraceDefinition& other, ReportManager& mgr)
    : IBaseTraceDefinition(), BaseTraceDefinition(other, mgr), ITraceDefinition(), MUndoableObject(), m_dsd(other.m_dsd),
      m_pointset(other.m_pointset ? other.m_pointset->Clone() : nullptr),
      m_designInstanceID(other.m_designInstanceID) {
  ReadUndoableFromStorage();
}

TraceDefinition::~TraceDefinition() = default;

// Each of the three clone entry points builds a full copy through the copy constructors, including
// a separate point set.
IBaseTraceDefinition* TraceDefinition::CloneDefinition() const { return new TraceDefinition(*this); }

// Same as CloneDefinition, but the copy is bound to the given manager instead of the source's.
BaseTraceDefinition* TraceDefinition::CloneForManager(ReportManager& mgr) const {
  return new TraceDefinition(*this, mgr);
}

MUndoableObject* TraceDefinition::Clone() const { return new TraceDefinition(*this); }

// A source of another type or the trace itself leaves everything unchanged; otherwise the base
// data is copied first, then the solution definition, a cloned point set and the instance ID.
void TraceDefinition::CopyFrom(const IBaseTraceDefinition& from) {
  const auto* def = dynamic_cast<const TraceDefinition*>(&from);
  ORVEX_ASSERT(def);
  if (!def || def == this) return;
  BaseTraceDefinition::CopyFrom(from);
  m_dsd = def->m_dsd;
  m_pointset.reset(def->m_pointset ? def->m_pointset->Clone() : nullptr);
  m_designInstanceID = def->m_designInstanceID;
}

// The undo path: only a TraceDefinition source is taken, and it is applied through CopyFrom.
void TraceDefinition::Assign(const MUndoableObject& from) {
  const auto* def = dynamic_cast<const TraceDefinition*>(&from);
  ORVEX_ASSERT(def);
  if (def) CopyFrom(*def);
}

// Checks run from cheapest to costliest and stop at the first failure; only a point set failure
// posts the unusable-column messages here, while the expression check posts its own.
bool TraceDefinition::ValidateDefinition(bool checkExpressions) {
  ScopedProfiler profile("TraceDefinition::ValidateDefinition");
  if (checkExpressions && !ValidateTraceExpressions(false)) return false;
  ISolutionManagerForReports* solMgr = GetManager().GetISolutionManagerForReports();
  // A null solution manager and an unknown solution ID both end as a failed validation.
  ISolutionForReports* solution = solMgr ? solMgr->GetSolution(m_dsd.GetSolutionID()) : nullptr;
  if (!solution) return false;
  const ReportTypeSolutionDefinition& rtsd = m_dsd.GetReportTypeSolutionDefinitionRef();
  if (!solution->SupportsReportType(rtsd.GetReportType())) return false;
  const SimValueContext context = rtsd.GetSimValueContext();
  if (!solution->DoesContextFitReportType(context, rtsd.GetReportType())) return false;
  const auto* pd = dynamic_cast<const PointsetDefinition*>(m_pointset.get());
  ORVEX_ASSERT(pd);
  if (!pd) return false;
  if (pd->Validate(solMgr, m_dsd)) return true;
  TellUnusableOverridingColumns(*pd, GetName());
  return false;
}

// Expressions are taken in component order; the manager fills one flag per expression, and the
// report turns each false flag into a message.
bool TraceDefinition::ValidateTraceExpressions(bool deliverHeld) {
  std::vector<AString> trExprs;
  GetTraceExpressions(trExprs);
  std::vector<bool> isValid;
  GetManagerForEdit().CheckExpressions(isValid, trExprs, m_dsd);
  return ReportInvalidExpressions(trExprs, isValid, deliverHeld);
}

// Returns true when every flag is set, including for an empty list; with mismatched sizes only the
// shorter length is walked.
bool TraceDefinition::ReportInvalidExpressions(const std::vector<AString>& trExprs, const std::vector<bool>& isValid,
                                               bool deliverHeld) {
  MessageQueueRestorer held(GetGlobalIMessageManager()->GetMessageHandler(), deliverHeld);
  ORVEX_ASSERT(isValid.size()==trExprs.size());
  bool allValid = true;
  for (size_t i = 0; i < trExprs.size() && i < isValid.size(); ++i) {
    if (isValid[i]) continue;
    // One message per invalid expression, carrying that expression's text.
    PostReportMessage(1, 17002, 17002, trExprs[i]);
    allValid = false;
  }
  return allValid;
}

// Returns an empty name when there is no solution manager or the ID names no solution.
AString TraceDefinition::GetSolutionName() const {
  const ISolutionManagerForReports* solMgr = GetManager().GetISolutionManagerForReports();
  ISolutionForReports* solution = solMgr ? solMgr->GetSolution(m_dsd.GetSolutionID()) : nullptr;
  return solution ? solution->GetName() : AString();
}

// Each component's IDs are added to the caller's set, so IDs shared by components appear once and
// entries already in the set are kept.
void TraceDefinition::ActivateOutputVariables(std::set<long>& outputVariableIDs) {
  for (unsigned i = 0; i < GetNumComponents(); ++i) {
    const ITraceComponentDefinition* comp = GetComponent(i);
    if (!comp) {
      // A null component is flagged in debug builds and skipped in release builds.
      ORVEX_ASSERT(0);
      continue;
    }
    std::vector<long> ids;
    GetManagerForEdit().ActivateOutputVariablesOfExpressions(ids, comp->GetExpression(), m_dsd);
    outputVariableIDs.insert(ids.begin(), ids.end());
  }
}

// The argument is ignored: both the design ID and the instance ID are taken from the manager.
void TraceDefinition::SetDesignID(long) {
  m_dsd.SetDesignID(GetManager().GetDesignID());
  m_designInstanceID = GetManager().GetDesignInstanceID();
}

PointsetDefinition* TraceDefinition::GetPointsetDefinitionForEdit() {
  return dynamic_cast<PointsetDefinition*>(m_pointset.get());
}

bool TraceDefinition::SetSolutionAndContext(IReportPasteListener* listener) {
  long solutionID = id::invalidID;
  // This context only serves as an out parameter for the listener; when the listener fails,
  // nothing on the trace changes.
  SimValueContext context(3, 0, 2, 0, 1.0, 1.0, 0.0, 0.0);
  if (!listener || !listener->GetNewSolution(solutionID, context, GetID())) return false;
  m_designInstanceID = GetManager().GetDesignInstanceID();
  m_dsd.SetSolutionID(solutionID);
  m_dsd.SetDesignID(GetManager().GetDesignID());
  // The report-type definition is edited as a local copy and written back, since the change only
  // counts once it is set on m_dsd.
  ReportTypeSolutionDefinition rtsd = m_dsd.GetReportTypeSolutionDefinition();
  rtsd.SetSimValueContext(context);
  m_dsd.SetReportTypeSolutionDefinition(rtsd);
  return true;
}

// The listener's point set is only read: its contents are copied into the trace's own, and a
// PointsetDefinition is created first when the trace has none.
bool TraceDefinition::SetPointsetFromLookup(IReportPasteListener* listener) {
  const IPointsetDefinition* pointset = listener ? listener->GetNewPointset(GetID()) : nullptr;
  if (!pointset) return false;
  if (!m_pointset) m_pointset.reset(new PointsetDefinition);
  m_pointset->CopyFrom(*pointset);
  return true;
}

// Two components need at least one subsweep and three need at least two; any other count passes.
// For example, three components with one subsweep give false.
bool TraceDefinition::IsPointsetValidForNumComponents(const IPointsetDefinition& pointset, unsigned numComponents) {
  const size_t numSubsweeps = pointset.GetSubsweepDefParamsContainer().Size();
  if (numComponents == 2) return numSubsweeps >= 1;
  if (numComponents == 3) return numSubsweeps >= 2;
  return true;
}

// The point set is passed on only when the trace has one; expressions follow component order.
void TraceDefinition::GetTraceDefParams(TraceDefParams& params) const {
  params.SetName(GetName());
  params.SetIsNameTiedToExpressionFlag(GetIsNameTiedToExpressionFlag());
  params.SetExtendedTraceInfo(GetExtendedTraceInfo());
  std::vector<AString> expressions;
  GetTraceExpressions(expressions);
  params.SetTraceExpressions(expressions);
  params.SetDesignSolutionDefinition(m_dsd);
  if (m_pointset) params.SetPointsetDefinition(*m_pointset);
}

// Appends without clearing and skips null components, so the result can be shorter than
// GetNumComponents; CheckDigitalComponentsOnCommand relies on this when it maps components to
// expressions.
void TraceDefinition::GetTraceExpressions(std::vector<AString>& expressions) const {
  for (unsigned i = 0; i < GetNumComponents(); ++i)
    if (const ITraceComponentDefinition* comp = GetComponent(i)) expressions.push_back(comp->GetExpression());
}

// The report is marked only when recordAsEdited is set and both the report and the command info
// exist; the version step below runs regardless of that.
void TraceDefinition::RecordEditInCommand(IVelmorCommand* cmd, bool recordAsEdited) {
  ReportDefinition* report = GetManager().FindReportContainingTrace(GetID());
  ReportDefinitionCmdInfo* info = GetOrCreateReportDefinitionCmdInfo(cmd, GetManagerForEdit().GetOwnerForEdit());
  if (recordAsEdited && report && info) {
    info->AddEditedTrace(report->GetReportID(), GetID());
    info->AddReportFlags(report->GetReportID(), ReportDefinitionCmdInfo::kTraceReplaced);
  }
  // With no version ID left the trace keeps its own; the user is told.
  if (!GetManagerForEdit().HasIDsLeftFor(ReportManager::Named(L"trace", GetName()), 0, 1)) return;
  // The version is added to the command before the trace's version ID is updated.
  AddVersionToCommand(cmd);
  UpdateVersionID();
}

io::ReadError TraceDefinition::DoDataExchange(io::CBlock& block, bool read) {
  // Errors from every part accumulate into the read status that is returned at the end; only the
  // two absent-block cases return early with -1.
  ClearReadStatus();
  if (!read) {
    io::CBlock dsdBlock(kDesignSolnDefn);
    RecordError(m_dsd.DoDataExchange(dsdBlock, false));
    block << std::move(dsdBlock);
  } else {
    // On a read, the solution definition comes first because its solution ID selects the name
    // space used below.
    io::CBlock* dsdBlock = block.FindBlockForEdit(kDesignSolnDefn);
    if (!dsdBlock) return -1;
    RecordError(m_dsd.DoDataExchange(*dsdBlock, true));
  }

  // The rest of the block is exchanged with the solution's variables known.
  VariableNameSpace nameSpace(1, 1, 0);
  ISolutionManagerForReports* solMgr = GetManagerForEdit().GetISolutionManagerForReports();
  // With no solution manager the name space is filled from nothing.
  nameSpace.FillFrom(solMgr ? solMgr->GetVariableNameSpaceSetupper(m_dsd.GetSolutionID()) : nullptr);

  RecordError(BaseTraceDefinition::DoDataExchange(block, read));

  if (!read) {
    // An empty point set block is still written when the trace has no PointsetDefinition, so a
    // later read finds the block.
    io::CBlock pointsetBlock(PointsetDefinition::GetStaticBlockName());
    if (auto* pointset = GetPointsetDefinitionForEdit()) RecordError(pointset->DoDataExchange(pointsetBlock, false));
    block << std::move(pointsetBlock);
  } else {
    // The old point set is dropped before its block is looked up, so a read without that block
    // leaves an empty point set, not the previous one.
    auto* pointset = new PointsetDefinition;
    m_pointset.reset(pointset);
    io::CBlock* pointsetBlock = block.FindBlockForEdit(PointsetDefinition::GetStaticBlockName());
    if (!pointsetBlock) return -1;
    RecordError(pointset->DoDataExchange(*pointsetBlock, true));
  }

  // The instance ID is exchanged last, after the point set.
  RecordError(io::DoDataExchange(block, read, kDesignInstanceID, m_designInstanceID, io::kReturnCode));
  return GetReadStatus();
}

// ---- updates on commands ----

struct TraceDefinition::CommandUpdateState {
  // Set by any check that finds the trace affected; it decides whether UpdateOnCommand replaces or
  // records anything.
  bool changed = false;
  bool recordAsEdited = true;                         // when changed without a replacement
  std::unique_ptr<IBaseTraceDefinition> replacement;  // a repaired copy to take the trace's place
  ISolutionForReports* solution = nullptr;            // the host's, never owned
  // One parse of the component expressions serves every check that reads them: a flagged command
  // runs on every trace of every report.
  std::unique_ptr<ReportManager::ExpressionFacts> facts;
  // Tells whether the cached facts were parsed with references; such a parse serves requests of
  // both kinds.
  bool factsWithReferences = false;

  // A new parse happens only when there is no cache, or when references are asked for and the
  // cache lacks them. For example, Facts(false) parses once, Facts(true) then reparses with
  // references, and a later Facts(false) reuses that second parse. A reparse replaces the object,
  // so a reference taken before it no longer refers to the live facts.
  const ReportManager::ExpressionFacts& Facts(const TraceDefinition& trace, bool withReferences) {
    if (facts && (factsWithReferences || !withReferences)) return *facts;
    std::vector<AString> expressions;
    trace.GetTraceExpressions(expressions);
    facts.reset(new ReportManager::ExpressionFacts);
    factsWithReferences = withReferences;
    trace.GetManagerForEdit().ValidateExpressions(*facts, expressions, trace.m_dsd, withReferences);
    return *facts;
  }
};

namespace {

// Compares without regard to case and stops at the first match.
bool ContainsNoCase(const std::vector<AString>& names, const AString& name) {
  for (const AString& n : names)
    if (n.CompareNoCase(name) == 0) return true;
  return false;
}

// What a point set or an expression names a sweep by: the name of its first variable.
AString VariableNameOfSweep(const SweepBase& sweep) {
  // A sweep with no first variable is named by its own name.
  const Variable* variable = sweep.GetVariable(0);
  return variable ? variable->GetName() : sweep.GetName();
}

// Every name inside a composite quantity's type, parts of parts included.
void CollectParts(const BaseQuantityTypeParam& param, std::vector<AString>& parts) {
  const auto* composite = dynamic_cast<const CompositeQuantityTypeParam*>(&param);
  if (!composite) return;
  for (size_t i = 0; i < composite->GetNumConstituents(); ++i) {
    parts.push_back(composite->GetConstituentQuantityName(i));
    if (const BaseQuantityTypeParam* inner = composite->GetConstituentQuantityTypeParam(i)) CollectParts(*inner, parts);
  }
}

// A part is named in the product's terms of the moment, before or after the rename.
bool IsNameOfARename(const IVelmorCommand* cmd, const AString& name) {
  // With no command, or no rename info in it, no name counts as renamed.
  const auto* renames =
      cmd ? dynamic_cast<const RenameQuantitiesCmdInfo*>(cmd->GetInfo(cmdinfo::kRenameQuantitiesKind)) : nullptr;
  return renames && (renames->GetIsQuantityRenamedByOldName(name) || renames->GetIsQuantityRenamedByNewName(name));
}

// Whether the command renames or changes a part of the composite quantities: the trace's tree of
// parts and their values then go stale, though the composites keep their names.
bool ChangesAPart(ISimValueInfoCache* cache, ISolutionForReports& solution, const IVelmorCommand* cmd,
                  const std::vector<AString>& composites, const DesignSolutionDefinition& dsd, long versionID) {
  // Only a SimValueInfoServer can give the type parameters; any other cache, or none, yields
  // false.
  auto* info = dynamic_cast<SimValueInfoServer*>(cache);
  if (!info) return false;
  std::vector<AString> parts;
  for (const AString& quantity : composites) {
    std::unique_ptr<BaseQuantityTypeParam> param;
    if (info->GetQuantityTypeParam(param, quantity, dsd, versionID) && param) CollectParts(*param, parts);
  }
  // The first part that was renamed or changed by the command ends the search.
  for (const AString& part : parts)
    if (IsNameOfARename(cmd, part) ||
        solution.DidCommandChangeQuantity(cmd, part, dsd.GetReportTypeSolutionDefinitionRef()))
      return true;
  return false;
}

// Matches either the variable itself or its name; the variable is dereferenced, so it must not be
// null.
bool IsAmongSweeps(const std::vector<SweepBase*>& sweeps, const Variable* variable) {
  return postp::FindSweepInVector(sweeps, variable) || postp::FindSweepInVector(sweeps, variable->GetName());
}

}  // namespace

// Null when there is no solution manager or the ID names no solution.
ISolutionForReports* TraceDefinition::GetSolutionObject() const {
  ISolutionManagerForReports* solMgr = GetManager().GetISolutionManagerForReports();
  return solMgr ? solMgr->GetSolution(m_dsd.GetSolutionID()) : nullptr;
}

bool TraceDefinition::UpdateOnCommand(IVelmorCommand* cmd) {
  IReportManagerOwner* owner = GetManager().GetOwnerForEdit();
  // Proceeds only when the owner asks for trace updates on this command or the trace's report is
  // flagged in it.
  if (!(owner && owner->ShouldUpdateTracesOnCommand(cmd)) && !IsReportFlaggedInCommand(cmd)) return false;

  // Without the host's solutions nothing can be judged: the trace stays as it is.
  ISolutionManagerForReports* solMgr = GetManager().GetISolutionManagerForReports();
  if (!solMgr) return false;
  const ReportTypeSolutionDefinition& rtsd = m_dsd.GetReportTypeSolutionDefinitionRef();
  std::vector<long> offered;
  solMgr->GetSolutionsForReportType(offered, rtsd.GetReportType());
  ISolutionForReports* solution = solMgr->GetSolution(m_dsd.GetSolutionID());
  // The solution must both exist and be among those offered for the trace's report type; otherwise
  // only a message is posted.
  if (!solution || std::find(offered.begin(), offered.end(), m_dsd.GetSolutionID()) == offered.end()) {
    PostReportMessage(0, 17009, 17008, GetName());
    return true;
  }
  if (!solution->SupportsReportType(rtsd.GetReportType()) ||
      !solution->DoesContextFitReportType(rtsd.GetSimValueContext(), rtsd.GetReportType())) {
    PostReportMessage(0, 17014, -1, GetName());
    return true;
  }

  CommandUpdateState state;  // deletes any replacement on every way out
  state.solution = solution;
  // The sweep check runs first because the dependent-variable check reduces the replacement it
  // builds; a true from either ends the update with nothing applied.
  if (UpdateSweepsOnCommand(state, cmd)) return true;
  if (UpdateDependentVariablesOnCommand(state, cmd)) return true;
  // A data change alone is enough to count the trace as changed.
  if (solution->DidCommandChangeData(cmd, rtsd)) state.changed = true;
  UpdateOutputVariablesOnCommand(state, cmd);
  UpdateDatasetsOnCommand(state, cmd);
  {
    std::vector<AString> expressions;
    GetTraceExpressions(expressions);
    // Uses the cached validity flags, so the expressions are not parsed again; each invalid one is
    // posted and marks the trace changed.
    if (!ReportInvalidExpressions(expressions, state.Facts(*this, false).valid, false)) state.changed = true;
  }
  // Runs last because it does nothing once another check has marked a change.
  CheckDigitalComponentsOnCommand(state, cmd);
  if (!state.changed) return false;

  // A replacement goes through the trace's report with the command; otherwise the edit itself is
  // recorded, as edited or not according to recordAsEdited.
  if (state.replacement) {
    ReportDefinition* ird = GetManager().FindReportContainingTrace(GetID());
    ORVEX_ASSERT(ird);
    // A trace no report holds has nothing to be replaced in, nor a report to mark.
    if (!ird) return false;
    ird->ReplaceTraceDefinition(*state.replacement, GetID(), cmd);
  } else {
    RecordEditInCommand(cmd, state.recordAsEdited);
  }
  AddUpdatedTraceToCommand(cmd);
  MarkTracesUpdatedInCommand(cmd, GetManagerForEdit().GetOwnerForEdit());
  // A change that was applied still returns false; only the early exits above return true.
  return false;
}

// Always returns false; the result reaches the caller only through state.changed. The first hit
// among edited user output variables, changed quantities or changed parts of composites stops the
// search.
bool TraceDefinition::UpdateOutputVariablesOnCommand(CommandUpdateState& state, IVelmorCommand* cmd) {
  const ReportManager::ExpressionFacts& facts = state.Facts(*this, false);
  // Every expression must parse and every output variable activate, as for an activation.
  for (bool valid : facts.valid)
    if (!valid) return false;
  const auto* outputVarInfo =
      dynamic_cast<const COutputVarVlmrCmdInfo*>(cmd ? cmd->GetInfo(COutputVarVlmrCmdInfo::kKind) : nullptr);
  if (outputVarInfo) {
    for (const std::vector<AString>& names : facts.userOutputVariableNames)
      for (const AString& name : names)
        if (outputVarInfo->IsOutputVarEdited(name)) {
          state.changed = true;
          return false;
        }
  }
  if (!state.solution) return false;
  const ReportTypeSolutionDefinition& rtsd = m_dsd.GetReportTypeSolutionDefinitionRef();
  for (const auto* perExpression : {&facts.compositeQuantities, &facts.simValueQuantities})
    for (const std::vector<AString>& quantities : *perExpression)
      for (const AString& quantity : quantities)
        if (state.solution->DidCommandChangeQuantity(cmd, quantity, rtsd)) {
          state.changed = true;
          return false;
        }
  ISolutionManagerForReports* solMgr = GetManager().GetISolutionManagerForReports();
  // The version ID picks which quantity type parameters ChangesAPart reads.
  const long versionID = GetVersionIDForPostprocessing(solMgr, m_dsd);
  for (const std::vector<AString>& composites : facts.compositeQuantities)
    if (ChangesAPart(GetManager().GetISimValueInfoCache(), *state.solution, cmd, composites, m_dsd, versionID)) {
      state.changed = true;
      return false;
    }
  return false;
}

// Always returns false and acts only through state.changed; a command with no dataset info, or one
// that edited no dataset, changes nothing.
bool TraceDefinition::UpdateDatasetsOnCommand(CommandUpdateState& state, IVelmorCommand* cmd) {
  if (!cmd) return false;
  ORVEX_ASSERT(!cmd->GetInfo(id::kProjectDataset));
  VelmorCommandInfo* info = cmd->GetInfo(DatasetCommandInfo::kKind);
  if (!info) return false;
  const auto* realDesignDatasetInfo = dynamic_cast<const DatasetCommandInfo*>(info);
  ORVEX_ASSERT(realDesignDatasetInfo);
  if (!realDesignDatasetInfo || !realDesignDatasetInfo->IsAnyDatasetEdited()) return false;
  // Needs the reference-aware facts, so this call may reparse the expressions and replace the
  // cached facts.
  for (const ReferencedDatasetMap& datasets : state.Facts(*this, true).datasets)
    for (const ReferencedDatasetMap::value_type& entry : datasets)
      if (realDesignDatasetInfo->IsAnyDatasetEdited(entry)) {
        state.changed = true;
        return false;
      }
  return false;
}

// Any component of digital parameter type marks the trace changed, but only for a flagged report
// and only when no earlier check found a change.
void TraceDefinition::CheckDigitalComponentsOnCommand(CommandUpdateState& state, IVelmorCommand* cmd) {
  if (state.changed || !IsReportFlaggedInCommand(cmd)) return;
  const ReportManager::ExpressionFacts& facts = state.Facts(*this, false);
  // Components [A, null, B] give expressions [A, B], so B is checked at index 1 while it is
  // component 2.
  size_t index = 0;  // of the expression: a missing component has none
  for (unsigned i = 0; i < GetNumComponents(); ++i) {
    if (!GetComponent(i)) {
      ORVEX_ASSERT(0);
      continue;
    }
    // The first invalid expression ends the check without marking a change.
    if (index >= facts.valid.size() || !facts.valid[index]) return;
    if (IsDigitalParameterType(facts.valueStates[index].GetParameterType())) {
      state.changed = true;
      return;
    }
    ++index;
  }
}

// Both must hold: the command's report info carries the flag, and the trace's report is among the
// elements that info edited.
bool TraceDefinition::IsReportFlaggedInCommand(IVelmorCommand* cmd) const {
  const IReportManagerOwner* owner = GetManager().GetOwner();
  if (!owner || !cmd) return false;
  VelmorCommandInfo* info =
      GetManager().GetOwnerForEdit()->GetContextedInfoFromCmd(cmd, owner->GetCmdInfoSourceForReports());
  const auto* reportInfo = dynamic_cast<const IReportDefinitionCmdInfo*>(info);
  if (!reportInfo || !reportInfo->GetFlag()) return false;
  // The flag first: finding the trace's report walks every trace of the manager.
  const ReportDefinition* report = GetManager().FindReportContainingTrace(GetID());
  return report && info->IsEditedElement(report->GetReportID());
}

// Records this trace as updated under its report's ID; with no command there is nothing to record
// into.
void TraceDefinition::AddUpdatedTraceToCommand(IVelmorCommand* cmd) {
  if (!cmd) return;
  ReportDefinition* report = GetManager().FindReportContainingTrace(GetID());
  if (!report) {
    ORVEX_ASSERT(0);
    return;
  }
  if (ReportDefinitionCmdInfo* info = GetOrCreateReportDefinitionCmdInfo(cmd, GetManagerForEdit().GetOwnerForEdit()))
    info->AddUpdatedTrace(report->GetReportID(), GetID());
}

// The trace itself is never edited: a clone with the renamed expressions replaces it in its report
// through the command.
void TraceDefinition::UpdateTraceExpressions(const QuantityRenameMap& renames, IVelmorCommand* cmd) {
  std::vector<AString> expressions;
  GetTraceExpressions(expressions);
  std::vector<AString> renamed = expressions;
  ReportManager& mgr = GetManagerForEdit();
  bool changed = false;
  std::vector<RefusedRename> refused;
  {
    // Messages raised while new texts are generated are held only for this scope; refused renames
    // are posted after it ends.
    MessageQueueRestorer held(GetGlobalIMessageManager()->GetMessageHandler(), false);
    for (size_t i = 0; i < expressions.size(); ++i) {
      AString newText;
      GenerateNewValueTextOfExpression(newText, expressions[i], renames, mgr.GetISolutionManagerForReports(),
                                       mgr.GetIOutputVariableMgrForEdit(), mgr.GetISimValueInfoCache(), m_dsd,
                                       &refused);
      // An empty result means the expression needs no rename and keeps its text.
      if (newText.empty()) continue;
      renamed[i] = newText;
      changed = true;
    }
  }
  PostRefusedRenames(refused);
  if (!changed) return;

  MessageQueueRestorer held(GetGlobalIMessageManager()->GetMessageHandler(), false);

  std::unique_ptr<IBaseTraceDefinition> cloned(CloneDefinition());
  auto* clone = dynamic_cast<TraceDefinition*>(cloned.get());
  // The clone must have one component per expression; a null component breaks that count, and then
  // nothing is replaced.
  if (!clone || clone->GetNumComponents() != renamed.size()) {
    ORVEX_ASSERT(0);
    return;
  }
  for (unsigned i = 0; i < clone->GetNumComponents(); ++i)
    if (auto* component = dynamic_cast<TraceComponentDefinition*>(clone->GetComponentForEdit(i)))
      component->SetExpression(renamed[i]);
  ReportDefinition* ird = mgr.FindReportContainingTrace(GetID());
  ORVEX_ASSERT(ird);
  if (ird) ird->ReplaceTraceDefinition(*clone, GetID(), cmd);
}

// ---- sweep repair ----

bool TraceDefinition::UpdateSweepsOnCommand(CommandUpdateState& state, IVelmorCommand* cmd) {
  // Returns true, which stops UpdateOnCommand, only when the trace's solution cannot be found;
  // every other outcome returns false.
  if (!cmd) return false;
  ISolutionForReports* isde = GetSolutionObject();
  ORVEX_ASSERT(isde);
  if (!isde) return true;
  const ReportTypeSolutionDefinition& rtsd = m_dsd.GetReportTypeSolutionDefinitionRef();
  // Nothing is repaired unless the command changed this solution's sweeps for the report type.
  if (!isde->DidCommandChangeSweeps(cmd, rtsd)) return false;
  bool invalid = false;
  std::unique_ptr<PointsetDefinition> rebuilt = RebuildPointsetForSolution(invalid);
  // A null point set, whether nothing needed change or the sweeps cannot be covered, leaves the
  // trace as it is and posts nothing.
  if (!rebuilt) return false;
  PostReportMessage(0, 17015, -1, GetName());

  std::vector<SweepBase*> sweeps;
  isde->GetSweeps(sweeps, rtsd.GetSimValueContext(), rtsd.GetReportType());
  std::vector<AString> expressions;
  GetTraceExpressions(expressions);
  // An empty expression takes the second sweep's variable name when there are at least two sweeps.
  // An expression that is only an intrinsic variable no longer swept takes the first sweep's name.
  // With sweeps [F, T], the expressions ["", X] with X unswept become [T, F].
  for (AString& expression : expressions) {
    if (expression.empty()) {
      if (sweeps.size() > 1) expression = VariableNameOfSweep(*sweeps[1]);
      continue;
    }
    const Variable* intrinsic = Value::GetIntrinsicVariable(expression.Trimmed());
    if (!intrinsic || IsAmongSweeps(sweeps, intrinsic)) continue;
    ORVEX_ASSERT(sweeps.size()>0);
    if (!sweeps.empty()) expression = VariableNameOfSweep(*sweeps[0]);
  }
  // The replacement keeps the name, flags and instance ID but takes the repaired expressions and
  // the rebuilt point set, with no families display parameters.
  state.replacement.reset(new TraceDefinition(GetManagerForEdit(), GetName(), expressions, m_dsd, *rebuilt,
                                              GetExtendedTraceInfo(), m_designInstanceID,
                                              GetIsNameTiedToExpressionFlag(), nullptr));
  state.changed = true;
  return false;
}

// Returns null with invalid false when nothing had to change, and null with invalid true when a
// sweep cannot be covered. Any other outcome returns a new point set that covers every current
// sweep.
std::unique_ptr<PointsetDefinition> TraceDefinition::RebuildPointsetForSolution(bool& invalid) const {
  ISolutionForReports* isde = GetSolutionObject();
  ORVEX_ASSERT(isde);
  if (!isde) return nullptr;
  const ReportTypeSolutionDefinition& rtsd = m_dsd.GetReportTypeSolutionDefinitionRef();
  std::vector<SweepBase*> sweeps;
  isde->GetSweeps(sweeps, rtsd.GetSimValueContext(), rtsd.GetReportType());

  SubsweepDefParamsContainer subsweeps;
  std::vector<VariableValuesDefParams> families;
  SubsweepDefParamsContainer specifiable;
  if (m_pointset) {
    subsweeps = m_pointset->GetSubsweepDefParamsContainer();
    m_pointset->GetVariableValuesDefParams(families);
    specifiable = m_pointset->GetSpecifiableSubsweepsIfInFamilies();
  }
  bool modified = false;

  // The index moves on only when a subsweep is kept or replaced; a removal shifts the next one
  // into place.
  for (size_t i = 0; i < subsweeps.Size();) {
    ValidateSubsweepDefParamsVisitor visitor(sweeps);
    subsweeps[i]->Accept(visitor);
    if (visitor.IsValid()) {
      ++i;
      continue;
    }
    modified = true;
    const SweepBase* sweep = postp::FindSweepInVector(sweeps, subsweeps[i]->GetSweepName());
    // An invalid subsweep is swapped for its sweep's default; if the sweep is gone or has no
    // default, the subsweep is removed.
    AbstractSubsweepDefParams* fresh = sweep ? sweep->CreateDefaultSubsweepDefParams() : nullptr;
    if (!fresh) {
      subsweeps.Remove(i);
      continue;
    }
    subsweeps.Replace(i++, fresh);
  }

  // Each family drops the variables of special sweeps and any variable that names no current
  // sweep.
  for (VariableValuesDefParams& family : families) {
    for (const SweepBase* sweep : sweeps) {
      const AString name = VariableNameOfSweep(*sweep);
      if (!sweep->IsSpecialSweep() || !family.DoesVariableExist(name)) continue;
      const bool retval = family.RemoveVariableValue(name);
      ORVEX_ASSERT(retval);
      modified = true;
    }
    std::vector<AString> names;
    family.GetVariableNames(names);
    for (const AString& name : names) {
      if (postp::FindSweepInVector(sweeps, name)) continue;
      const bool retval = family.RemoveVariableValue(name);
      ORVEX_ASSERT(retval);
      modified = true;
    }
  }
  // Families that lost every variable tell nothing apart.
  if (std::all_of(families.begin(), families.end(), [](const VariableValuesDefParams& f) { return f.empty(); }))
    families.clear();

  const ValidateSubsweepDefParamsVisitor specifiableCheck(sweeps);
  // Specifiable subsweeps stay only while their sweep can still be specified.
  for (size_t i = 0; i < specifiable.Size();) {
    if (specifiableCheck.IsSpecifiableSweep(postp::FindSweepInVector(sweeps, specifiable[i]->GetSweepName()))) {
      ++i;
      continue;
    }
    specifiable.Remove(i);
    modified = true;
  }

  // Sweeps whose variables the solution's variation already fixes need no coverage below.
  VariableValues variation;
  if (ISolutionManagerForReports* solMgr = GetManager().GetISolutionManagerForReports())
    solMgr->GetSolutionVariation(variation, m_dsd.GetSolutionID(), m_designInstanceID, rtsd);

  // A sweep counts as covered by its subsweep, by a variable in the first family, or by the
  // variation.
  for (const SweepBase* sweep : sweeps) {
    const AString name = VariableNameOfSweep(*sweep);
    if (subsweeps.GetDefParamsFromSweepName(sweep->GetName()) ||
        (!families.empty() && families.front().DoesVariableExist(name)) || variation.DoesVariableExist(name))
      continue;
    // A special sweep, or one with no values, cannot be covered, so the whole rebuild fails.
    if (sweep->IsSpecialSweep() || sweep->GetNumValues() == 0) {
      invalid = true;
      return nullptr;
    }
    modified = true;
    // Without families the sweep gets a selectable subsweep set to selected values; with families
    // its first value is added to every family.
    if (families.empty()) {
      std::unique_ptr<SelectableSubsweepDefParams> def = PointsetDefinition::CreateDefaultSelectableSubsweep(*sweep);
      if (!def) {
        ORVEX_ASSERT(0);
        invalid = true;
        return nullptr;
      }
      def->SetSubsweepDefChoiceType(kSelectedValuesChoice);
      subsweeps.PushBackAndOwn(def.release());
      continue;
    }
    Value first(Units::kNoUnit);
    first.SetValueText(sweep->GetValueText(0), Units::kNoUnit);
    for (VariableValuesDefParams& family : families) family.AddVariableValue(name, first);
  }

  auto rebuilt = [&] {
    auto pointset = std::make_unique<PointsetDefinition>(subsweeps, families, specifiable);
    // Family keys that did not read stay with the families they stood among, for the user to mend.
    if (m_pointset && !families.empty()) pointset->KeepUnreadFamilyKeysOf(*m_pointset);
    return pointset;
  };
  // When subsweeps or families remain, an unmodified result returns null. When none remain, the
  // first sweep's default subsweep is used, so a new point set is returned even if nothing was
  // modified.
  if (!subsweeps.empty() || !families.empty()) {
    if (!modified) return nullptr;
    return rebuilt();
  }
  AbstractSubsweepDefParams* fallback = sweeps.empty() ? nullptr : sweeps.front()->CreateDefaultSubsweepDefParams();
  if (!fallback) {
    invalid = true;
    return nullptr;
  }
  subsweeps.PushBackAndOwn(fallback);
  return rebuilt();
}

// Returns true only when removing sweeps would leave too few subsweeps for the component count;
// the caller then stops with nothing applied.
bool TraceDefinition::UpdateDependentVariablesOnCommand(CommandUpdateState& state, IVelmorCommand* cmd) {
  ISolutionManagerForReports* solMgr = GetManager().GetISolutionManagerForReports();
  if (!solMgr) return false;
  const ReportTypeSolutionDefinition& rtsd = m_dsd.GetReportTypeSolutionDefinitionRef();
  std::vector<AString> added, sweepsToRemove, namesToCheck;
  solMgr->GetVariableChanges(added, sweepsToRemove, namesToCheck, cmd, m_dsd.GetSolutionID(), rtsd,
                             m_designInstanceID);
  VariableValues variation;
  solMgr->GetSolutionVariation(variation, m_dsd.GetSolutionID(), m_designInstanceID, rtsd);
  // Dependent variables of the variation that the command asked to check become sweeps to remove.
  for (const Variable* dependent : postp::GetDependentVariables(variation)) {
    const AString& name = dependent->GetName();
    if (!ContainsNoCase(namesToCheck, name)) continue;
    auto same = std::find(namesToCheck.begin(), namesToCheck.end(), name);
    if (same != namesToCheck.end()) namesToCheck.erase(same);
    sweepsToRemove.push_back(name);
  }

  // Working from a clone keeps the trace itself untouched until UpdateOnCommand applies the
  // replacement.
  if (!sweepsToRemove.empty()) {
    // A replacement the sweep check made carries repairs of its own: reduce that one.
    const TraceDefinition* base = this;
    if (const auto* repaired = dynamic_cast<const TraceDefinition*>(state.replacement.get())) base = repaired;
    std::unique_ptr<IBaseTraceDefinition> cloned(base->CloneDefinition());
    auto* replacement = dynamic_cast<TraceDefinition*>(cloned.get());
    PointsetDefinition* reduced = replacement ? replacement->GetPointsetDefinitionForEdit() : nullptr;
    if (reduced) {
      reduced->RemoveSweeps(sweepsToRemove);
      // With three components and two subsweeps, removing one leaves one subsweep, so this returns
      // true and no replacement is kept.
      if (!IsPointsetValidForNumComponents(*reduced)) return true;
      state.replacement = std::move(cloned);
      state.changed = true;
    }
  }

  // Checked against the trace's own point set, not the replacement.
  if (namesToCheck.empty() || !m_pointset) return false;
  std::vector<AString> swept;
  if (const auto* pointset = dynamic_cast<const PointsetDefinition*>(m_pointset.get())) pointset->GetSweepNames(swept);
  for (const AString& name : namesToCheck) {
    const AbstractSubsweepDefParams* def = m_pointset->GetSubsweepDefParamsContainer().GetDefParamsFromSweepName(name);
    // A name that is swept at values other than nominal needs nothing; a name that is not swept,
    // or is swept only at its nominal value, marks the trace changed.
    if (ContainsNoCase(swept, name) && !(def && def->GetSubsweepDefChoiceType() == kNominalValueChoice)) continue;
    // The data follows the variable's new value; what the trace plots stays as it was.
    state.changed = true;
    state.recordAsEdited = false;
    return false;
  }
  return false;
}

}  // namespace rep
