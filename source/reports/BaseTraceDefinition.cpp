/*
 * Implements the trace definition that computed and imported traces share: its construction from
 * expressions or as a copy bound to a manager, one owned component per dimension, undoable edits
 * of the name, display settings and version, and the block write and read of all of these. The
 * name and tie flag live in a TraceParams record and the version ID in a VersionIDRecord, so a
 * command can record each one and put it back on undo. An undoable edit records its objects on the
 * command before it changes them, and only then renews the version ID from the manager. Reading
 * seeds each field with its current value, so a field the block does not change keeps that value.
 */
#include "reports/BaseTraceDefinition.h"

#include "reports/GravikUtils.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportDefinitionCmdInfo.h"
#include "reports/ReportManager.h"
#include "reports/TraceComponentDefinition.h"
#include "hostapi/IReportPasteListener.h"
#include "orvex/core/Assert.h"
#include "orvex/core/IVelmorCommand.h"
#include "orvex/core/Ids.h"

namespace rep {

namespace {
// Keys made once: a temporary text per lookup is an allocation per trace read.
const AString kID(L"ID");
const AString kName(L"Name");
const AString kTieNameToExpr(L"TieNameToExpr");
const AString kComponents(L"Components");
const AString kExtendedTraceInfo(L"ExtendedTraceInfo");
const AString kVersionID(L"VersionID");
}  // namespace

// ---- TraceParams ----

BaseTraceDefinition::TraceParams::TraceParams(const AString& name, bool tiedToExpression)
    : m_name(name), m_tiedToExpression(tiedToExpression) {
  ReadUndoableFromStorage();
}

// The base is built fresh instead of copied, and only the name and tie flag come from `other`.
BaseTraceDefinition::TraceParams::TraceParams(const TraceParams& other) : MUndoableObject() {
  ReadUndoableFromStorage();
  m_name = other.m_name;
  m_tiedToExpression = other.m_tiedToExpression;
}

// Goes through Assign, so only the name and tie flag are copied, and assigning an object to itself
// does nothing.
BaseTraceDefinition::TraceParams& BaseTraceDefinition::TraceParams::operator=(const TraceParams& other) {
  Assign(other);
  return *this;
}

BaseTraceDefinition::TraceParams::~TraceParams() = default;

// The caller owns the new copy. Commands take such copies to record a state they can put back.
MUndoableObject* BaseTraceDefinition::TraceParams::Clone() const { return new TraceParams(*this); }

void BaseTraceDefinition::TraceParams::Assign(const MUndoableObject& from) {
  const auto* params = dynamic_cast<const TraceParams*>(&from);
  ORVEX_ASSERT(params);
  // A record of another type asserts and leaves this one unchanged. Assigning from itself is
  // skipped.
  if (!params || params == this) return;
  m_name = params->m_name;
  m_tiedToExpression = params->m_tiedToExpression;
}

// ---- VersionIDRecord ----

MUndoableObject* BaseTraceDefinition::VersionIDRecord::Clone() const { return new VersionIDRecord(*this); }

void BaseTraceDefinition::VersionIDRecord::Assign(const MUndoableObject& from) {
  const auto* record = dynamic_cast<const VersionIDRecord*>(&from);
  ORVEX_ASSERT(record);
  // A record of another type asserts and changes nothing.
  if (record) m_versionID = record->m_versionID;
}

// ---- BaseTraceDefinition ----

BaseTraceDefinition::BaseTraceDefinition(ReportManager& mgr, const ExtTraceInfo* info)
    : m_id(id::invalidID), m_extTraceInfo(info ? ExtTraceInfo(*info) : ExtTraceInfo()), mMgr(mgr),
      m_traceParams(AString(), true), m_versionID(mgr.GetNewVersionID()) {}

// Each expression becomes one owned component, in the given order. Without `familiesParams` the
// families display keeps its defaults.
BaseTraceDefinition::BaseTraceDefinition(ReportManager& mgr, const AString& name,
                                         const std::vector<AString>& expressions, const ExtTraceInfo& info,
                                         bool tiedToExpression, const TraceFamiliesDisplayParameters* familiesParams)
    : m_id(id::invalidID), m_extTraceInfo(info), mMgr(mgr), m_traceParams(name, tiedToExpression),
      m_versionID(mgr.GetNewVersionID()) {
  for (const AString& e : expressions) m_components.push_back(new TraceComponentDefinition(e));
  if (familiesParams) m_familiesDisplay.SetFamiliesDisplayParams(*familiesParams);
}

BaseTraceDefinition::BaseTraceDefinition(ReportManager& mgr, const std::vector<AString>& expressions,
                                         const ExtTraceInfo& info, const TraceFamiliesDisplayParameters* familiesParams)
    : m_id(id::invalidID), m_extTraceInfo(info), mMgr(mgr), m_traceParams(AString(), true),
      m_versionID(mgr.GetNewVersionID()) {
  for (const AString& e : expressions) m_components.push_back(new TraceComponentDefinition(e));
  // With no expressions the name is empty. The tie flag stays true from the initializer.
  m_traceParams.SetName(expressions.empty() ? AString() : expressions.back());
  if (familiesParams) m_familiesDisplay.SetFamiliesDisplayParams(*familiesParams);
}

// Delegates to the two-argument copy, bound to the same manager as `other`.
BaseTraceDefinition::BaseTraceDefinition(const BaseTraceDefinition& other) : BaseTraceDefinition(other, other.mMgr) {}

// The ID and version ID are copied as they are, so the copy and the original share both. Each
// component is cloned, so each object owns and deletes only its own components.
BaseTraceDefinition::BaseTraceDefinition(const BaseTraceDefinition& other, ReportManager& mgr)
    : IBaseTraceDefinition(), io::CStreamio_block_object(), m_id(other.m_id), m_extTraceInfo(other.m_extTraceInfo),
      mMgr(mgr), m_traceParams(other.m_traceParams), m_versionID(other.m_versionID),
      m_familiesDisplay(other.m_familiesDisplay) {
  // The undo version is copied through CopyFrom, not by construction.
  m_undoVersion.CopyFrom(other.m_undoVersion);
  for (const ITraceComponentDefinition* c : other.m_components) m_components.push_back(c->Clone());
}

BaseTraceDefinition::~BaseTraceDefinition() { DeleteAllComponents(); }

// An index past the last component asserts and returns null. GetComponentForEdit passes that null
// on.
const ITraceComponentDefinition* BaseTraceDefinition::GetComponent(unsigned index) const {
  if (index >= m_components.size()) {
    ORVEX_ASSERT(!"Asking for more dimensions than I have");
    return nullptr;
  }
  return m_components[index];
}

ITraceComponentDefinition* BaseTraceDefinition::GetComponentForEdit(unsigned index) {
  // The components are owned, non-const objects, so removing const here is sound.
  return const_cast<ITraceComponentDefinition*>(GetComponent(index));
}

const TraceFamiliesDisplayParameters* BaseTraceDefinition::GetFamiliesDisplayParams() const {
  return m_familiesDisplay.GetFamiliesDisplayParams();
}

// The vector is cleared after the deletes, so no pointer to a freed component stays in it.
void BaseTraceDefinition::DeleteAllComponents() {
  for (ITraceComponentDefinition* c : m_components) delete c;
  m_components.clear();
}

// Replaces the ID, name, tie flag, display settings, undo version, families display and
// components. The manager and the version ID are left as they are, and both objects must share one
// manager.
void BaseTraceDefinition::CopyFrom(const IBaseTraceDefinition& from) {
  const auto* fromBase = dynamic_cast<const BaseTraceDefinition*>(&from);
  ORVEX_ASSERT(fromBase);
  // A source of another type asserts and changes nothing. Copying from itself is skipped, which is
  // also why the components can be deleted before the clones are made.
  if (!fromBase || fromBase == this) return;
  const BaseTraceDefinition& btrFrom = *fromBase;
  ORVEX_ASSERT(&mMgr == &(btrFrom.mMgr));
  m_id = btrFrom.m_id;
  m_traceParams.Assign(btrFrom.m_traceParams);
  m_extTraceInfo = btrFrom.m_extTraceInfo;
  m_undoVersion.CopyFrom(btrFrom.m_undoVersion);
  m_familiesDisplay = btrFrom.m_familiesDisplay;
  DeleteAllComponents();
  for (unsigned i = 0; i < btrFrom.GetNumComponents(); ++i) m_components.push_back(btrFrom.m_components[i]->Clone());
}

// In this base class every kind answers null, meaning a report block cannot carry it.
BaseTraceDefinition* BaseTraceDefinition::CopyForManager(ReportManager&) const { return nullptr; }

// Draws a new version ID from the manager on each call.
void BaseTraceDefinition::UpdateVersionID() { m_versionID.m_versionID = mMgr.GetNewVersionID(); }

// Both values are taken as given. No version ID is drawn from the manager.
void BaseTraceDefinition::SetIDAndVersionID(long id, long versionID) {
  SetID(id);
  m_versionID.m_versionID = versionID;
}

// Without a command this returns false and changes nothing. The record is taken before the change,
// so undo puts back the name and the flag together.
bool BaseTraceDefinition::SetNameWithUndo(const AString& name, bool tiedToExpression, IVelmorCommand* cmd) {
  if (!cmd) return false;
  cmd->RecordUndoable(m_traceParams);
  m_traceParams.SetName(name);
  m_traceParams.SetIsNameTiedToExpressionFlag(tiedToExpression);
  return true;
}

bool BaseTraceDefinition::SetExtendedTraceInfoWithUndo(const ExtTraceInfo& info, IVelmorCommand* cmd) {
  if (!cmd) return false;
  // When the manager reports no IDs left, this returns false before anything is recorded or
  // changed.
  if (!mMgr.HasIDsLeftFor(ReportManager::Named(L"trace", GetName()), 0, 1)) return false;
  cmd->RecordUndoable(m_extTraceInfo);
  // The version objects are recorded before UpdateVersionID renews the version, as
  // AddVersionToCommand requires.
  AddVersionToCommand(cmd);
  m_extTraceInfo = info;
  UpdateVersionID();
  // A trace held by no report has no report to record the edit under.
  ReportDefinition* report = mMgr.FindReportContainingTrace(m_id);
  if (!report) return true;
  // The report's info on the command gets the trace's ID as edited, and its report is flagged
  // kTraceReplaced.
  if (ReportDefinitionCmdInfo* info2 = GetOrCreateReportDefinitionCmdInfo(cmd, mMgr.GetOwnerForEdit())) {
    info2->AddEditedTrace(report->GetReportID(), m_id);
    info2->AddReportFlags(report->GetReportID(), ReportDefinitionCmdInfo::kTraceReplaced);
  }
  return true;
}

void BaseTraceDefinition::AddVersionToCommand(IVelmorCommand* cmd) {
  if (!cmd) return;
  // Both version objects are recorded, so undo and redo restore the undo version together with the
  // version ID.
  cmd->RecordUndoable(m_undoVersion);
  cmd->RecordUndoable(m_versionID);
}

// Always returns true. The listener hears the old and the new ID before the change, while m_id
// still holds the old one.
bool BaseTraceDefinition::AssignNewID(ReportManager& mgr, IReportPasteListener* listener) {
  long newID = mgr.GetNewUniqueID();
  if (listener) listener->OnTraceIDChanged(m_id, newID);
  SetID(newID);
  return true;
}

// Does nothing in this base class.
void BaseTraceDefinition::SetDesignID(long) {}

const io::CBlock* BaseTraceDefinition::FindExtTraceInfoBlock(const io::CBlock& traceBlock) {
  return traceBlock.FindBlock(kExtendedTraceInfo);
}

// Writes in this order: ID, undo version, name, tie flag, a components block with one sub-block
// per component, the extended info block, the families block, then the version ID. Each step's
// error is recorded, and the result is the collected status.
io::ReadError BaseTraceDefinition::DoDataExchange(io::CBlock& block, bool read) {
  if (!read) {
    RecordError(io::DoDataExchange(block, false, kID, m_id, io::kReturnCode));
    RecordError(m_undoVersion.DoDataExchange(block, false));
    AString name = m_traceParams.GetName();
    bool tied = m_traceParams.GetIsNameTiedToExpressionFlag();
    RecordError(io::DoDataExchange(block, false, kName, name, io::kReturnCode));
    RecordError(io::DoDataExchange(block, false, kTieNameToExpr, tied, io::kReturnCode));
    io::CBlock components(kComponents);
    for (ITraceComponentDefinition* c : m_components) {
      // Components are written as TraceComponentDefinition, the kind that the constructors and the
      // read create.
      auto* comp = static_cast<TraceComponentDefinition*>(c);
      io::CBlock compBlock(comp->GetBlockName());
      RecordError(comp->DoDataExchange(compBlock, false));
      components << std::move(compBlock);
    }
    block << std::move(components);
    io::CBlock extInfo(kExtendedTraceInfo);
    RecordError(m_extTraceInfo.Write(extInfo));
    block << std::move(extInfo);
    io::CBlock families(m_familiesDisplay.GetBlockName());
    RecordError(m_familiesDisplay.DoDataExchange(families, false));
    block << std::move(families);
    // Kept so that a loaded trace has the version it was saved with.
    RecordError(io::DoDataExchange(block, false, kVersionID, m_versionID.m_versionID, io::kReturnCode));
    return GetReadStatus();
  }

  // Seeded with the current ID, which stays in place unless a storable ID is read.
  long readID = m_id;
  RecordError(io::DoDataExchange(block, true, kID, readID, io::kReturnCode));
  // An ID that no server issues within 32 bits is damage: the trace keeps the one it had.
  if (id::IsStorable(readID))
    m_id = readID;
  else
    RecordError(io::kConversionFailed);
  RecordError(m_undoVersion.DoDataExchange(block, true));
  AString name = m_traceParams.GetName();
  bool tied = m_traceParams.GetIsNameTiedToExpressionFlag();
  // When no name is read the current one stays. The result of this read is not recorded as an
  // error.
  io::DoDataExchange(block, true, kName, name, io::kReturnCode);
  RecordError(io::DoDataExchange(block, true, kTieNameToExpr, tied, io::kReturnCode));
  m_traceParams.SetName(std::move(name));
  m_traceParams.SetIsNameTiedToExpressionFlag(tied);

  // Sub-blocks are read where they stand: a read changes nothing in them.
  io::CBlock* components = block.FindBlockForEdit(kComponents);
  // Without a components block this returns -1 at once, before the display settings, the families
  // display or the version ID are read.
  if (!components) return -1;
  const AString& compName = TraceComponentDefinition::GetStaticBlockName();
  // Components that are read are appended after any the trace already holds.
  m_components.reserve(m_components.size() + components->GetNumItems());
  for (size_t i = 0; i < components->GetNumItems(); ++i) {
    // Items with any other name are skipped.
    if (components->GetItemName(i) != compName) continue;
    io::CBlock* compBlock = components->GetBlockForEdit(i);
    if (!compBlock) continue;
    auto comp = std::make_unique<TraceComponentDefinition>();
    // A component whose read answers -1 is dropped, and the unique_ptr frees it.
    if (comp->DoDataExchange(*compBlock, true) == -1) continue;
    m_components.push_back(comp.release());
  }
  if (const io::CBlock* extInfo = FindExtTraceInfoBlock(block))
    RecordError(mMgr.ReadExtTraceInfo(*extInfo, m_extTraceInfo));
  if (io::CBlock* families = block.FindBlockForEdit(TraceFamiliesDisplayDefinition::GetStaticBlockName()))
    RecordError(m_familiesDisplay.DoDataExchange(*families, true));
  // Older blocks carry no version: the one drawn at construction stands.
  long versionID = m_versionID.m_versionID;
  // The version ID is taken only when its read answers kNoError.
  if (io::DoDataExchange(block, true, kVersionID, versionID, io::kReturnCode) == io::kNoError) {
    // One beyond 32 bits is damage: the trace keeps the version it drew.
    if (!id::IsStorable(versionID))
      RecordError(io::kConversionFailed);
    else
      m_versionID.m_versionID = versionID;
  }
  return GetReadStatus();
}

}  // namespace rep
