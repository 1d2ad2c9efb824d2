/*
 * Keeps an imported trace's definition together with the stored trace data it owns, plain or
 * composite, and saves, reads, clones and moves the two as one. Copying, taking, renumbering and
 * reading all set the data's trace-definition ID to the definition's own, since the data answers
 * for its owner. Reading exchanges the base items first, so the ID read there is the one given to
 * the data read after. The data is looked for as plain data first, then as composite data. Only
 * plain data can be taken by another manager or have its digital columns converted; composite data
 * is always cloned.
 */
#include "reports/ImportedTraceDefinition.h"

#include "tracedata/ConcreteCompositeTraceData.h"
#include "tracedata/ConcreteTraceData.h"
#include "reports/ReportDefinitionCmdInfo.h"
#include "reports/ReportManager.h"
#include "hostapi/IReportManagerOwner.h"
#include "orvex/core/Assert.h"
#include "orvex/io/Block.h"

namespace rep {

namespace {
const wchar_t* const kBlockName = L"ImportedTraceDefinition";
const wchar_t* const kSourceDescription = L"SourceDescription";
const wchar_t* const kTraceData = L"TraceData";
const wchar_t* const kCompositeTraceData = L"CompositeTraceData";

// Reads stored data of one kind from the sub-block; null when the sub-block is missing. `read` is
// what the data's read answered.
template <class Data>
std::unique_ptr<Data> ReadData(io::CBlock& block, const wchar_t* key, ReportManager& mgr, long traceDefID,
                               io::ReadError& read) {
  io::CBlock* sub = block.FindBlockForEdit(key);
  // Setting the found flag back to true leaves an absent sub-block to the caller. The caller tries
  // the other kind of data next and records kMissingBlock only when both are absent.
  block.ResetFound(true);
  if (!sub) return nullptr;
  auto data = std::make_unique<Data>(mgr, traceDefID);
  read = data->DoDataExchange(*sub, true);
  if (data->GetTraceDefID() != traceDefID) {
    // The data is its owner's: another ID would answer another trace's name and expressions, and
    // be saved again.
    if (read == io::kNoError) read = io::kConversionFailed;
    data->SetTraceDefID(traceDefID);
  }
  return data;
}
}  // namespace

ImportedTraceDefinition::ImportedTraceDefinition(ReportManager& mgr) : BaseTraceDefinition(mgr) {}

ImportedTraceDefinition::ImportedTraceDefinition(ReportManager& mgr, const AString& sourceDescription,
                                                 const AString& name, const std::vector<AString>& expressions,
                                                 const ExtTraceInfo& info, bool tiedToExpression)
    : BaseTraceDefinition(mgr, name, expressions, info, tiedToExpression, nullptr),
      m_sourceDescription(sourceDescription) {}

ImportedTraceDefinition::ImportedTraceDefinition(ReportManager& mgr, const AString& sourceDescription,
                                                 const std::vector<AString>& expressions, const ExtTraceInfo& info)
    : BaseTraceDefinition(mgr, expressions, info, nullptr), m_sourceDescription(sourceDescription) {}

ImportedTraceDefinition::~ImportedTraceDefinition() = default;

AString ImportedTraceDefinition::GetStaticBlockName() { return kBlockName; }

IBaseTraceDefinition* ImportedTraceDefinition::CloneDefinition() const {
  // The clone goes to this definition's own manager; the const_cast is there because
  // CloneForManager takes a non-const manager.
  return CloneForManager(const_cast<ReportManager&>(GetManager()));
}

BaseTraceDefinition* ImportedTraceDefinition::CloneForManager(ReportManager& mgr) const {
  std::vector<AString> expressions;
  for (unsigned i = 0; i < GetNumComponents(); ++i) expressions.push_back(GetComponent(i)->GetExpression());
  // The clone is rebuilt from the component expressions and is never tied to an expression,
  // whatever the source was.
  auto* clone = new ImportedTraceDefinition(mgr, m_sourceDescription, GetName(), expressions, GetExtendedTraceInfo(), false);
  // Owners renumber a clone before they rely on its ID; until then it answers the source's.
  clone->BaseTraceDefinition::SetID(GetID());
  // The data is deep-copied for the target manager; a source without data gives a clone without
  // data.
  if (m_data) clone->SetTraceData(CloneTraceData(m_data.get(), mgr));
  return clone;
}

ImportedTraceDefinition::ImportedTraceDefinition(const ImportedTraceDefinition& other, ReportManager& mgr)
    : IBaseTraceDefinition(), IImportedTraceDefinition(), BaseTraceDefinition(other, mgr),
      m_sourceDescription(other.m_sourceDescription) {
  // Without data in the source the clone is null and this copy has none. The ID given is the one
  // the base copy assigned to this definition.
  IAbstractTraceData* data = CloneTraceData(other.m_data.get(), mgr);
  SetTraceDefIDOfTraceData(data, GetID());
  m_data.reset(data);
}

BaseTraceDefinition* ImportedTraceDefinition::CopyForManager(ReportManager& mgr) const {
  return new ImportedTraceDefinition(*this, mgr);
}

BaseTraceDefinition* ImportedTraceDefinition::TakeForManager(ReportManager& mgr) {
  // Composite or absent data falls back to a full copy.
  auto* plain = dynamic_cast<ConcreteTraceData*>(m_data.get());
  if (!plain) return CopyForManager(mgr);
  // The copy's own data is the one taken: none is cloned first.
  std::unique_ptr<IAbstractTraceData> held = std::move(m_data);
  auto* copy = new ImportedTraceDefinition(*this, mgr);
  // With m_data empty the copy constructor cloned nothing. The data is put back before TakeFor, so
  // this definition still holds the object the data was taken from.
  m_data = std::move(held);
  IAbstractTraceData* taken = plain->TakeFor(mgr);
  // The taken data gets the copy's ID, which may differ from this definition's.
  SetTraceDefIDOfTraceData(taken, copy->GetID());
  copy->m_data.reset(taken);
  return copy;
}

void ImportedTraceDefinition::CopyFrom(const IBaseTraceDefinition& from) {
  const auto* source = dynamic_cast<const ImportedTraceDefinition*>(&from);
  ORVEX_ASSERT(source);
  // A self-copy returns at once; a source of another kind is refused after the assertion.
  if (!source || source == this) return;
  BaseTraceDefinition::CopyFrom(from);
  m_sourceDescription = source->m_sourceDescription;
  // The data belongs to this definition's manager: the source's may go first.
  IAbstractTraceData* copy = CloneTraceData(source->m_data.get(), GetManagerForEdit());
  SetTraceDefIDOfTraceData(copy, GetID());
  // SetTraceData deletes the data held before; a source without data leaves this definition with
  // none.
  SetTraceData(copy);
}

AString ImportedTraceDefinition::GetPrimarySweepName() const {
  // Without data or sweep info the answer is empty, with an assertion.
  ITraceDataSweepInfo* info = m_data ? m_data->GetTraceDataSweepInfo() : nullptr;
  if (!info) {
    ORVEX_ASSERT(0);
    return AString();
  }
  return info->GetPrimarySweepName();
}

void ImportedTraceDefinition::SetID(long id) {
  BaseTraceDefinition::SetID(id);
  // Every renumbering through this override keeps the data's ID in step with the definition's.
  SetTraceDefIDOfTraceData(m_data.get(), id);
}

AString ImportedTraceDefinition::GetSolutionName() const { return L"Imported"; }

io::ReadError ImportedTraceDefinition::DoDataExchange(io::CBlock& block, bool read) {
  // Each step's error goes through RecordError, and later steps still run; the combined status is
  // returned at the end.
  ClearReadStatus();
  RecordError(BaseTraceDefinition::DoDataExchange(block, read));
  RecordError(io::DoDataExchange(block, read, kSourceDescription, m_sourceDescription, io::kReturnCode));
  if (!read) {
    // A definition without data writes no data sub-block; reading such a block later sets
    // m_readAsWrittenWithoutData.
    if (!m_data) return GetReadStatus();
    if (auto* plain = dynamic_cast<ConcreteTraceData*>(m_data.get())) {
      io::CBlock sub(kTraceData);
      RecordError(plain->DoDataExchange(sub, false));
      block << std::move(sub);
    } else if (auto* composite = dynamic_cast<ConcreteCompositeTraceData*>(m_data.get())) {
      io::CBlock sub(kCompositeTraceData);
      RecordError(composite->DoDataExchange(sub, false));
      block << std::move(sub);
    } else {
      // Data of any other kind cannot be written, so the write is marked failed.
      RecordError(io::kWriteFailed);
    }
    return GetReadStatus();
  }
  // Reset on every read, so the flag describes only the last one.
  m_readAsWrittenWithoutData = false;
  ReportManager& mgr = GetManagerForEdit();
  io::ReadError dataRead = io::kNoError;
  // GetID is the ID just read by the base items. Example: a block saved with ID 7 whose TraceData
  // holds 9 gives data with ID 7 and a conversion failure.
  if (auto plain = ReadData<ConcreteTraceData>(block, kTraceData, mgr, GetID(), dataRead)) {
    SetTraceData(plain.release());
  } else if (auto composite = ReadData<ConcreteCompositeTraceData>(block, kCompositeTraceData, mgr, GetID(), dataRead)) {
    SetTraceData(composite.release());
  } else {
    // True only when nothing before failed: the block was whole but held no data, and the data
    // held before stays.
    m_readAsWrittenWithoutData = GetReadStatus() == io::kNoError;
    RecordError(io::kMissingBlock);
  }
  // dataRead stays kNoError when neither sub-block was found.
  RecordError(dataRead);
  return GetReadStatus();
}

void ImportedTraceDefinition::SetTraceData(IAbstractTraceData* data) {
  ORVEX_ASSERT(dynamic_cast<ConcreteTraceData*>(data)||dynamic_cast<ConcreteCompositeTraceData*>(data));
  // Given the data it holds, the definition keeps it rather than freeing what it is handed.
  if (data == m_data.get()) return;
  m_data.reset(data);
}

void ImportedTraceDefinition::ConvertDigitalColumnsOnCommand(IVelmorCommand* cmd) {
  // Composite or absent data is never converted.
  if (!dynamic_cast<ConcreteTraceData*>(m_data.get())) return;
  ReportManager& mgr = GetManagerForEdit();
  std::set<long> newIDs;
  // The report holding this trace picks which of the command's new traces are looked at.
  if (GetNewTraceIDsOfCommand(newIDs, cmd, mgr, mgr.GetReportIDOfTrace(GetID()))) ConvertDigitalColumnsIfNew(newIDs);
}

void ImportedTraceDefinition::ConvertDigitalColumnsIfNew(const std::set<long>& newTraceIDs) {
  auto* plain = dynamic_cast<ConcreteTraceData*>(m_data.get());
  // Example: new IDs {4, 7} convert the data of trace 7 and leave trace 5 as it is.
  if (plain && newTraceIDs.count(GetID()) != 0) plain->ConvertDigitalColumnsToDouble();
}

bool ImportedTraceDefinition::GetNewTraceIDsOfCommand(std::set<long>& out, IVelmorCommand* cmd, ReportManager& mgr,
                                                      long reportID) {
  IReportManagerOwner* owner = mgr.GetOwnerForEdit();
  if (!owner) return false;
  auto* info = dynamic_cast<IReportDefinitionCmdInfo*>(
      owner->GetContextedInfoFromCmd(cmd, owner->GetCmdInfoSourceForReports()));
  // A command without a report record, or info of another kind, answers false with `out`
  // untouched.
  if (!info) return false;
  info->GetNewTraceIDs(out, reportID);
  return true;
}

IAbstractTraceData* ImportedTraceDefinition::CloneTraceData(const IAbstractTraceData* data, ReportManager& mgr) {
  if (auto* plain = dynamic_cast<const ConcreteTraceData*>(data)) return plain->Clone(mgr);
  if (auto* composite = dynamic_cast<const ConcreteCompositeTraceData*>(data)) return composite->Clone(mgr);
  return nullptr;
}

void ImportedTraceDefinition::SetTraceDefIDOfTraceData(IAbstractTraceData* data, long traceDefID) {
  // Null or data of another kind is left as it is, so callers need not check first.
  if (auto* plain = dynamic_cast<ConcreteTraceData*>(data)) plain->SetTraceDefID(traceDefID);
  if (auto* composite = dynamic_cast<ConcreteCompositeTraceData*>(data)) composite->SetTraceDefID(traceDefID);
}

}  // namespace rep
