/*
 * A regular subsweep definition that can also hold an overriding column, kept as a private copy.
 * The copy constructor, assignment and Assign all clone the column, so no two definitions share
 * one. Reading and writing add the column after the base content.
 */
#include "postorvex/sweeps/SpecifiableSubsweepDefParams.h"

#include "orvex/core/Assert.h"
#include "orvex/io/Block.h"
#include "postorvex/columns/Column.h"
#include "postorvex/sweeps/ValidateSubsweepDefParamsVisitor.h"

SpecifiableSubsweepDefParams::SpecifiableSubsweepDefParams(const AString& sweepName, int choiceType,
                                                           const Column* selected)
    : RegularSubsweepDefParams(sweepName, choiceType, selected) {}

SpecifiableSubsweepDefParams::~SpecifiableSubsweepDefParams() = default;

SpecifiableSubsweepDefParams::SpecifiableSubsweepDefParams(const SpecifiableSubsweepDefParams& other)
    : RegularSubsweepDefParams(other),
      m_overriding(other.m_overriding ? other.m_overriding->CloneColumn() : nullptr) {}

SpecifiableSubsweepDefParams& SpecifiableSubsweepDefParams::operator=(const SpecifiableSubsweepDefParams& other) {
  if (this == &other) return *this;
  RegularSubsweepDefParams::operator=(other);
  // The setter clones the other's column; self-assignment has already returned above.
  SetOverridingColumnData(other.m_overriding.get());
  return *this;
}

MUndoableObject* SpecifiableSubsweepDefParams::Clone() const { return new SpecifiableSubsweepDefParams(*this); }

void SpecifiableSubsweepDefParams::Assign(const MUndoableObject& from) {
  const auto* def = dynamic_cast<const SpecifiableSubsweepDefParams*>(&from);
  // Passing another definition type asserts and leaves this one unchanged.
  ORVEX_ASSERT(def);
  if (def) *this = *def;
}

bool SpecifiableSubsweepDefParams::Accept(ValidateSubsweepDefParamsVisitor& visitor) const {
  return visitor.VisitSpecifiable(*this);
}

void SpecifiableSubsweepDefParams::SetOverridingColumnData(const Column* overriding) {
  // Passing the held column itself keeps it as it is instead of cloning it again.
  if (overriding == m_overriding.get()) return;
  m_overriding.reset(overriding ? overriding->CloneColumn() : nullptr);
}

bool SpecifiableSubsweepDefParams::IsOverridingColumnUnusable() const {
  if (!m_overriding) return false;
  // A held column with no entries counts as unusable; having no column at all does not.
  if (m_overriding->GetCount() == 0) return true;
  for (size_t i = 0; i < m_overriding->GetCount(); ++i)
    if (m_overriding->IsInvalidAt(i)) return true;
  return false;
}

io::ReadError SpecifiableSubsweepDefParams::ExchangeContent(io::CBlock& block, bool read) {
  const io::ReadError result = RegularSubsweepDefParams::ExchangeContent(block, read);
  // The base's read result is passed on, and the optional column is exchanged under the key
  // "Overriding".
  return ExchangeOptionalColumn(block, read, ACHAR("Overriding"), m_overriding, result);
}
