/*
 * Links each later member of every synchronized sweep to the first member. A Follower registers
 * itself as the member variable's current-value source and answers with the member's value at the
 * point where the first member's current SI value lies. The context owns the followers, which
 * register when created and unregister when destroyed.
 */
#include "postorvex/sweeps/SynchronizedMembersContext.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "orvex/values/IVariableValueSource.h"
#include "orvex/values/Value.h"
#include "orvex/values/Variable.h"
#include "postorvex/columns/Column.h"
#include "postorvex/sweeps/SubsweepsAdapter.h"
#include "postorvex/sweeps/Sweep.h"
#include "postorvex/sweeps/SynchronizedSweep.h"

namespace {

// Equality up to conversion rounding, shared by the search comparator and the final match check.
bool SameValue(double a, double b) { return SynchronizedSweep::IsSameValue(a, b); }

}  // namespace

class SynchronizedMembersContext::Follower : public IVariableValueSource {
  using Entry = std::pair<double, int>;

public:
  // Leader points with NaN SI values are left out, so they can never be matched. The member's SI
  // values are kept by point for GetCurrentComplexSI.
  Follower(const Sweep& first, const Sweep& member)
      : m_leader(first.GetVariable(0)), m_member(member.GetVariable(0)), m_values(member.GetValuesColumn()),
        m_memberSI(SynchronizedSweep::GetSIValues(member)) {
    const std::vector<double> leader = SynchronizedSweep::GetSIValues(first);
    for (size_t i = 0; i < leader.size(); ++i)
      if (!std::isnan(leader[i])) m_byLeader.emplace_back(leader[i], static_cast<int>(i));
    // The first of equal values wins, as in a walk along the sweep.
    std::stable_sort(m_byLeader.begin(), m_byLeader.end(),
                     [](const Entry& a, const Entry& b) { return a.first < b.first; });
    // Makes this follower the member's source; the destructor undoes this with the returned token.
    if (m_member) m_token = m_member->PushCurrentSource(this);
  }
  ~Follower() override {
    if (m_member) m_member->PopCurrentValue(m_token);
  }

  bool GetCurrentValue(Value& out) const override {
    // Reads the member's stored value at the matched point; false without a match or without a
    // values column.
    const int point = Point();
    return point >= 0 && m_values && m_values->GetEntryValue(static_cast<size_t>(point), out);
  }
  bool GetCurrentComplexSI(AComplex<double>& out) const override {
    // Answers with a real-only SI value; a NaN entry at the point counts as no value.
    const int point = Point();
    if (point < 0 || static_cast<size_t>(point) >= m_memberSI.size()) return false;
    out = AComplex<double>(m_memberSI[static_cast<size_t>(point)], 0.0);
    return !std::isnan(out.real());
  }

private:
  int Point() const {
    if (!m_leader || !m_leader->HasCurrentValue()) return -1;
    const double si = m_leader->GetCurrentComplexSI().real();
    if (std::isnan(si)) return -1;
    // Finds the first entry not below si, counting entries within tolerance of si as not below, so
    // the search lands on the first of an equal run. For example, leader SI values [1,2,2] at
    // points 0,1,2 and si 2 give point 1.
    auto it = std::lower_bound(m_byLeader.begin(), m_byLeader.end(), si,
                               [](const Entry& e, double x) { return e.first < x && !SameValue(e.first, x); });
    return it != m_byLeader.end() && SameValue(it->first, si) ? it->second : -1;
  }

  const Variable* m_leader;                      // the first member's variable
  const Variable* m_member;                      // made to follow it
  const Column* m_values;                        // the member's, not owned
  std::vector<double> m_memberSI;                // by point
  std::vector<Entry> m_byLeader;                 // the first member's SI values with their points, sorted
  long m_token = 0;
};

SynchronizedMembersContext::SynchronizedMembersContext(const rep::SubsweepsAdapter& subsweeps) {
  for (size_t i = 0; i < subsweeps.size(); ++i) Follow(subsweeps[i].GetSweep());
}

SynchronizedMembersContext::~SynchronizedMembersContext() {
  while (!m_followers.empty()) m_followers.pop_back();
}

void SynchronizedMembersContext::Follow(SweepBase* sweep) {
  SynchronizedSweep* sync = sweep ? sweep->GetSynchronizedSweep() : nullptr;
  // Sweeps that are not synchronized, or have a single member, get no follower; each member after
  // the first follows the first.
  if (!sync || sync->GetNumMembers() < 2) return;
  const Sweep& first = **sync->begin();
  for (auto it = sync->begin() + 1; it != sync->end(); ++it)
    m_followers.push_back(std::make_unique<Follower>(first, **it));
}
