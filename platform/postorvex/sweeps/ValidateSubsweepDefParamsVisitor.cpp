/*
 * Checks a subsweep definition against the sweeps it may refer to. Each Visit method works out how
 * many values the definition selects and passes that count to Check. Check finds the sweep by name
 * and compares the definition's kind with the kind of default definition that sweep would create.
 * The outcome is both returned and left in m_valid.
 */
#include "postorvex/sweeps/ValidateSubsweepDefParamsVisitor.h"

#include <memory>

#include "postorvex/columns/Column.h"
#include "postorvex/sweeps/RegularSubsweepDefParams.h"
#include "postorvex/sweeps/SpecialSubsweepDefParams.h"
#include "postorvex/sweeps/SpecifiableSubsweepDefParams.h"
#include "postorvex/sweeps/SubsweepDefParamsFactory.h"
#include "postorvex/sweeps/SweepBase.h"
#include "postorvex/sweeps/SynchronizedSubsweepDefParams.h"

ValidateSubsweepDefParamsVisitor::ValidateSubsweepDefParamsVisitor(const std::vector<SweepBase*>& sweeps)
    : m_sweeps(sweeps) {}

ValidateSubsweepDefParamsVisitor::~ValidateSubsweepDefParamsVisitor() = default;

// Special definitions count as selecting no values, so a selected-values choice on one always
// fails.
bool ValidateSubsweepDefParamsVisitor::VisitSpecial(const SpecialSubsweepDefParams& def) { return Check(def, 0); }

bool ValidateSubsweepDefParamsVisitor::VisitRegular(const RegularSubsweepDefParams& def) {
  return Check(def, def.GetNumSelectedValues());
}

bool ValidateSubsweepDefParamsVisitor::VisitSpecifiable(const SpecifiableSubsweepDefParams& def) {
  // Values the user specified stand for the selection, whatever the choice.
  if (def.IsOverridingColumnUnusable()) {
    // An unusable overriding column fails before any sweep lookup.
    m_valid = false;
    return false;
  }
  const Column* overriding = def.GetOverridingColumnData();
  // When the overriding column exists, its entry count replaces the selection count.
  return Check(def, overriding ? static_cast<unsigned>(overriding->GetCount()) : def.GetNumSelectedValues());
}

bool ValidateSubsweepDefParamsVisitor::VisitSynchronized(const SynchronizedSubsweepDefParams& def) {
  return Check(def, def.GetNumSelectedValues());
}

bool ValidateSubsweepDefParamsVisitor::IsSpecifiableSweep(const SweepBase* sweep) const {
  return sweep && GetDefaultKind(*sweep) == AbstractSubsweepDefParams::kSpecifiable;
}

int ValidateSubsweepDefParamsVisitor::GetDefaultKind(const SweepBase& sweep) {
  // Builds a throwaway default definition that selects nothing, only to learn the sweep's kind;
  // the kind is 0 when the factory makes none.
  std::unique_ptr<AbstractSubsweepDefParams> def(SubsweepDefParamsFactory::CreateDefaultSelectingNothing(sweep));
  return def ? def->GetSubsweepDefParamType() : 0;
}

SweepBase* ValidateSubsweepDefParamsVisitor::FindSweep(const AbstractSubsweepDefParams& def) const {
  const AString name = def.GetSweepName();
  // Names compare without case; null entries are skipped and the first match wins.
  for (SweepBase* s : m_sweeps)
    if (s && s->GetName().CompareNoCase(name) == 0) return s;
  return nullptr;
}

bool ValidateSubsweepDefParamsVisitor::Check(const AbstractSubsweepDefParams& def, unsigned numSelected) {
  // Cleared up front so that every early return leaves m_valid false.
  m_valid = false;
  SweepBase* sweep = FindSweep(def);
  if (!sweep) return false;
  const int kind = def.GetSubsweepDefParamType();
  const int defaultKind = GetDefaultKind(*sweep);
  // A specifiable sweep also takes a regular definition.
  if (kind != defaultKind &&
      !(kind == AbstractSubsweepDefParams::kRegular && defaultKind == AbstractSubsweepDefParams::kSpecifiable))
    return false;
  // Even when the kinds match, the sweep must also have the matching trait.
  if (kind == AbstractSubsweepDefParams::kSpecial && !sweep->IsSpecialSweep()) return false;
  if (kind == AbstractSubsweepDefParams::kSynchronized && !sweep->GetSynchronizedSweep()) return false;
  // A definition that chooses selected values must select at least one.
  if (def.GetSubsweepDefChoiceType() == rep::kSelectedValuesChoice && numSelected == 0) return false;
  m_valid = true;
  return true;
}
