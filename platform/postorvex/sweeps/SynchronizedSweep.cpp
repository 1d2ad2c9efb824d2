/*
 * Implements a sweep made of several owned Sweep members that share one value index. Name, value
 * text and count come from the first member, while each member supplies its own variable. Static
 * helpers turn a member's values column into SI numbers and compare them with a relative
 * tolerance. GetFirstMemberSI uses these helpers to map a value of one member to the first
 * member's value at the same point.
 */
#include "postorvex/sweeps/SynchronizedSweep.h"

#include <algorithm>
#include <cmath>

#include "orvex/core/Assert.h"
#include "orvex/values/Value.h"
#include "orvex/values/Variable.h"
#include "postorvex/columns/Column.h"
#include "postorvex/sweeps/AbstractSubsweepDefParams.h"
#include "postorvex/sweeps/SubsweepDefParamsFactory.h"
#include "postorvex/sweeps/Sweep.h"

namespace {

// Compares every count with the first member's; the caller must not pass an empty list, since
// front() would then have no element.
bool HaveEqualCounts(const std::vector<Sweep*>& members) {
  for (const Sweep* s : members)
    if (s->GetNumValues() != members.front()->GetNumValues()) return false;
  return true;
}

}  // namespace

SynchronizedSweep::SynchronizedSweep(const std::vector<Sweep*>& members, bool special)
    : m_members(members), m_special(special) {
  ORVEX_ASSERT(!m_members.empty());
  // The empty check short-circuits, so HaveEqualCounts is never reached with an empty list.
  ORVEX_ASSERT(m_members.empty()||HaveEqualCounts(m_members));
}

SynchronizedSweep::~SynchronizedSweep() {
  // Deletes every member; copying is disabled because two copies would delete the same members.
  for (Sweep* s : m_members) delete s;
}

AbstractSubsweepDefParams* SynchronizedSweep::CreateDefaultSubsweepDefParams() const {
  return CreateDefaultSubsweepDefParamsSelecting(m_members.empty() ? nullptr : m_members.front()->m_values);
}

AbstractSubsweepDefParams* SynchronizedSweep::CreateDefaultSubsweepDefParamsSelecting(const Column* selected) const {
  // m_makesNoDefault suppresses any default; otherwise the kind follows m_special and the name is
  // the first member's.
  if (m_makesNoDefault) return nullptr;
  int kind = m_special ? AbstractSubsweepDefParams::kSpecial : AbstractSubsweepDefParams::kSynchronized;
  return SubsweepDefParamsFactory::Create(kind, GetName(), selected);
}

AString SynchronizedSweep::GetValueText(unsigned index) const {
  return m_members.empty() ? AString() : m_members.front()->GetValueText(index);
}

unsigned SynchronizedSweep::GetNumValues() const {
  return m_members.empty() ? 0u : m_members.front()->GetNumValues();
}

Variable* SynchronizedSweep::GetVariable(unsigned index) const {
  // The index picks a member, not a value: member i's first variable, or null past the last
  // member.
  return index < m_members.size() ? m_members[index]->GetVariable(0) : nullptr;
}

AString SynchronizedSweep::GetName() const { return m_members.empty() ? AString() : m_members.front()->GetName(); }

bool SynchronizedSweep::GetFirstMemberSI(const AString& member, double si, bool between, double& out) const {
  if (m_members.empty() || std::isnan(si)) return false;
  const Sweep* named = nullptr;
  for (const Sweep* s : m_members)
    if (!named && s->GetVariable(0) && s->GetVariable(0)->GetName().CompareNoCase(member) == 0) named = s;
  if (!named) return false;
  const std::vector<double> first = GetSIValues(*m_members.front());
  const std::vector<double> values = GetSIValues(*named);
  // Only points that both members have are searched.
  const size_t n = std::min(first.size(), values.size());
  // An exact match at any point is preferred over interpolation between points.
  for (size_t i = 0; i < n; ++i) {
    if (!IsSameValue(values[i], si)) continue;
    out = first[i];
    return !std::isnan(out);
  }
  // With values [10,20], first [1,3] and si 15: t = 0.5, so out = 1 + 0.5*2 = 2.
  for (size_t i = 0; between && i + 1 < n; ++i) {
    const double lo = std::min(values[i], values[i + 1]);
    const double hi = std::max(values[i], values[i + 1]);
    // The bounds are strict because the endpoints were already tried above; a NaN on either side
    // makes the test fail and skips the pair.
    if (!(si > lo && si < hi)) continue;
    const double t = (si - values[i]) / (values[i + 1] - values[i]);
    out = first[i] + t * (first[i + 1] - first[i]);
    return !std::isnan(out);
  }
  return false;
}

std::vector<double> SynchronizedSweep::GetSIValues(const Sweep& member) {
  // One entry per column entry, so indices line up with points; a missing column gives an empty
  // vector.
  std::vector<double> out;
  const Column* values = member.GetValuesColumn();
  for (size_t i = 0; values && i < values->GetCount(); ++i) {
    Value v;
    out.push_back(values->GetEntryValue(i, v) ? v.GetSIComplexValue().real() : std::nan(""));
  }
  return out;
}

bool SynchronizedSweep::IsSameValue(double a, double b) {
  // The exact check lets equal infinities match, where their difference would be NaN and fail the
  // tolerance test.
  return a == b || std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}
