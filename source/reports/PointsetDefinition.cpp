/*
 * Holds the point set a trace plots: subsweep definitions, families of fixed variable values, and
 * a second subsweep container, and exchanges them with a project block. A write puts the subsweep
 * container, a function block of family variation keys and, when it is not empty, the second
 * container into the block. A read takes them back, keeping each family key that does not parse
 * together with its position, so that the next write puts it back in the same slot. GetSweepNames,
 * RemoveSweeps and Validate work on the subsweep names plus the variable names of the first
 * family.
 */
#include "reports/PointsetDefinition.h"

#include "orvex/core/Assert.h"
#include "postorvex/solution/DesignSolutionDefinition.h"
#include "postorvex/sweeps/AbstractSubsweepDefParams.h"
#include "postorvex/sweeps/PostpSweepUtils.h"
#include "postorvex/sweeps/ReportTraceDefUtils.h"
#include "postorvex/sweeps/SelectableSubsweepDefParams.h"
#include "postorvex/sweeps/SweepBase.h"
#include "postorvex/sweeps/ValidateSubsweepDefParamsVisitor.h"

namespace rep {

namespace {
// Made once: a temporary text per lookup is an allocation per trace read.
const AString kFamilyBlock(L"FamilyBlock");
const AString kSpecifiableIfInFamilies(L"SpecifiableSubsweepsIfInFamilies");
// Built from a default container's block name, so a read looks up the same name that a write takes
// from m_subsweeps.GetBlockName().
const AString kSubsweeps(SubsweepDefParamsContainer().GetBlockName());
}  // namespace

PointsetDefinition::PointsetDefinition(const SubsweepDefParamsContainer& subsweeps,
                                       const std::vector<VariableValuesDefParams>& families)
    : m_families(families), m_subsweeps(subsweeps) {}

PointsetDefinition::PointsetDefinition(const SubsweepDefParamsContainer& subsweeps,
                                       const std::vector<VariableValuesDefParams>& families,
                                       const SubsweepDefParamsContainer& specifiableIfInFamilies)
    : m_families(families), m_subsweeps(subsweeps), m_specifiableIfInFamilies(specifiableIfInFamilies) {}

// The unread family keys are copied too, so a clone writes back the keys its source could not
// read.
PointsetDefinition::PointsetDefinition(const PointsetDefinition& other)
    : IPointsetDefinition(), m_families(other.m_families), m_subsweeps(other.m_subsweeps),
      m_specifiableIfInFamilies(other.m_specifiableIfInFamilies), m_unreadFamilyKeys(other.m_unreadFamilyKeys) {}

PointsetDefinition::~PointsetDefinition() = default;

IPointsetDefinition* PointsetDefinition::Clone() const { return new PointsetDefinition(*this); }

void PointsetDefinition::CopyFrom(const IPointsetDefinition& other) {
  const auto* from = dynamic_cast<const PointsetDefinition*>(&other);
  ORVEX_ASSERT(from);
  // A self-copy returns before any assignment; a source of another type leaves this object
  // unchanged in builds where the assertion does not stop.
  if (!from || from == this) return;
  m_subsweeps = from->m_subsweeps;
  m_families = from->m_families;
  m_specifiableIfInFamilies = from->m_specifiableIfInFamilies;
  m_unreadFamilyKeys = from->m_unreadFamilyKeys;
}

// Replaces the content of out rather than appending to it, and returns the number of families.
unsigned PointsetDefinition::GetVariableValuesDefParams(std::vector<VariableValuesDefParams>& out) const {
  out = m_families;
  return static_cast<unsigned>(m_families.size());
}

// The positions are dropped; the order is the order in which a read met the keys.
std::vector<AString> PointsetDefinition::GetUnreadFamilyKeys() const {
  std::vector<AString> keys;
  for (const auto& unread : m_unreadFamilyKeys) keys.push_back(unread.second);
  return keys;
}

void PointsetDefinition::KeepUnreadFamilyKeysOf(const IPointsetDefinition& from) {
  // A source that is not a PointsetDefinition leaves the current unread keys in place.
  if (const auto* pointset = dynamic_cast<const PointsetDefinition*>(&from))
    m_unreadFamilyKeys = pointset->m_unreadFamilyKeys;
}

// Appends without clearing and returns only the number added: with names already holding 1 entry,
// 2 subsweeps and 3 variables in the first family, names ends with 6 entries and 5 is returned.
unsigned PointsetDefinition::GetSweepNames(std::vector<AString>& names) const {
  const size_t before = names.size();
  for (size_t i = 0; i < m_subsweeps.Size(); ++i) names.push_back(m_subsweeps[i]->GetSweepName());
  if (!m_families.empty()) m_families.front().GetVariableNames(names);
  return static_cast<unsigned>(names.size() - before);
}

// The result is true when a name left the subsweeps or any family. A name that is found only in
// the specifiable container is still removed from it, but that alone does not make the result
// true.
bool PointsetDefinition::RemoveSweeps(const std::vector<AString>& names) {
  bool removed = false;
  for (const AString& name : names) {
    if (const AbstractSubsweepDefParams* def = m_subsweeps.GetDefParamsFromSweepName(name)) {
      removed = true;
      m_subsweeps.Remove(def);
    }
    for (VariableValuesDefParams& family : m_families)
      if (family.RemoveVariableValue(name)) removed = true;
    if (const AbstractSubsweepDefParams* def = m_specifiableIfInFamilies.GetDefParamsFromSweepName(name)) {
      ORVEX_ASSERT(removed==true);
      m_specifiableIfInFamilies.Remove(def);
    }
  }
  return removed;
}

bool PointsetDefinition::Validate(ISolutionManagerForReports* solMgr, const DesignSolutionDefinition& dsd) const {
  // A point set with no subsweep definitions never validates.
  if (m_subsweeps.empty()) return false;
  const ReportTypeSolutionDefinition& rtsd = dsd.GetReportTypeSolutionDefinitionRef();
  std::vector<SweepBase*> sweeps;
  ReportTraceDefUtils::GetSolutionSweeps(sweeps, dsd.GetSolutionID(), solMgr, rtsd.GetSimValueContextRef(),
                                         rtsd.GetReportType());
  for (size_t i = 0; i < m_subsweeps.Size(); ++i) {
    // A new visitor for each definition, so each verdict is made against the solution's sweeps
    // alone; the first invalid definition ends the check.
    ValidateSubsweepDefParamsVisitor visitor(sweeps);
    m_subsweeps[i]->Accept(visitor);
    if (!visitor.IsValid()) return false;
  }
  // Every variable name of the first family must name a sweep of the solution that is not a
  // special sweep.
  if (m_families.empty()) return true;
  std::vector<AString> fixedNames;
  m_families.front().GetVariableNames(fixedNames);
  for (const AString& name : fixedNames) {
    const SweepBase* sweep = postp::FindSweepInVector(sweeps, name);
    if (!sweep || sweep->IsSpecialSweep()) return false;
  }
  return true;
}

std::unique_ptr<SelectableSubsweepDefParams> PointsetDefinition::CreateDefaultSelectableSubsweep(
    const SweepBase& sweep) {
  std::unique_ptr<AbstractSubsweepDefParams> def(sweep.CreateDefaultSubsweepDefParams());
  auto* selectable = dynamic_cast<SelectableSubsweepDefParams*>(def.get());
  // On failure def still owns the object and deletes it on return; release comes only after the
  // cast succeeds, so ownership passes once.
  if (!selectable) return nullptr;
  def.release();
  return std::unique_ptr<SelectableSubsweepDefParams>(selectable);
}

io::ReadError PointsetDefinition::DoDataExchange(io::CBlock& block, bool read) {
  io::ReadError result = io::kNoError;
  if (!read) {
    io::CBlock subsweeps(m_subsweeps.GetBlockName());
    // The result is the subsweep write's, replaced by the second container's when that one is
    // written.
    result = m_subsweeps.DoDataExchange(subsweeps, false);
    block << std::move(subsweeps);
    io::CBlock_func familyBlock(kFamilyBlock);
    // A key that did not read goes back where it stood: the next read tells of it again.
    auto unread = m_unreadFamilyKeys.begin();
    size_t family = 0;
    // at counts slots in the merged order of families and unread keys. With families F0 and F1 and
    // an unread key K kept at position 1: at 0 writes F0, at 1 writes K, at 2 writes F1. Once the
    // families run out, the keys left are written in order.
    for (size_t at = 0; family < m_families.size() || unread != m_unreadFamilyKeys.end(); ++at) {
      if (unread != m_unreadFamilyKeys.end() && (unread->first <= at || family == m_families.size())) {
        familyBlock << (unread++)->second;
        continue;
      }
      // A family whose every variable went (a sweep removed) tells nothing apart, and its empty
      // key would read back as damage.
      const VariableValuesDefParams& next = m_families[family++];
      if (!next.empty()) familyBlock << next.GetVariationKey();
    }
    block << familyBlock;
    if (!m_specifiableIfInFamilies.empty()) {
      io::CBlock specifiable(kSpecifiableIfInFamilies);
      result = m_specifiableIfInFamilies.DoDataExchange(specifiable, false);
      block << std::move(specifiable);
    }
    return result;
  }

  // Sub-blocks are read where they stand: a read changes nothing in them.
  if (io::CBlock* subsweeps = block.FindBlockForEdit(kSubsweeps)) {
    // Without the block the container is read from an empty block, and that read's result starts
    // the overall result.
    result = m_subsweeps.DoDataExchange(*subsweeps, true);
  } else {
    io::CBlock none;
    result = m_subsweeps.DoDataExchange(none, true);
  }

  if (const io::CBlock_func* familyBlock = block.FindFunc(kFamilyBlock)) {
    // Cleared only when the block exists, so a block without FamilyBlock keeps the unread keys
    // held before the read.
    m_unreadFamilyKeys.clear();
    AString key;
    size_t cursor = 0;
    // Positions start at the number of families already held. From an empty start, keys A (good),
    // B (bad) and C (good) give families A and C and the unread key (1, B), which the next write
    // puts back as A, B, C.
    for (size_t at = m_families.size(); familyBlock->QueryUnamedValues(key, cursor); ++at) {
      VariableValuesDefParams family;
      if (family.AssignVariationKey(key) > 0) {
        m_families.push_back(family);
        continue;
      }
      m_unreadFamilyKeys.emplace_back(at, key);
      // An earlier error is kept: only a clean result is turned into kConversionFailed.
      if (result == io::kNoError) result = io::kConversionFailed;
    }
  } else {
    // Without a family block no family is read, and the failed lookup's found state is reset.
    block.ResetFound(true);
  }

  // Cleared before the lookup, so a block without the container leaves it empty, which the write
  // then skips.
  m_specifiableIfInFamilies.ClearAll();
  // The first container's damage is not hidden by a second one that reads.
  if (io::CBlock* specifiable = block.FindBlockForEdit(kSpecifiableIfInFamilies)) {
    const io::ReadError second = m_specifiableIfInFamilies.DoDataExchange(*specifiable, true);
    if (result == io::kNoError) result = second;
  }
  return result;
}

}  // namespace rep
