/*
 * Sorts the variables behind a report's sweeps into numbered slots and answers, per slot, its
 * values and whether it is major, special or demandable. The constructor fixes the slot order: one
 * slot per subsweep (slot i is subsweep i), then design-variation variables that are neither swept
 * nor dependent, kept as constants, then the explicit family variables. It also builds the
 * solution's context and load definition, and the majors come from the load definition's
 * variables, matched by name. Iterators are built from per-slot masks over these flags.
 * GetAllSweepPointsVariableValues builds the index of the solution's points once, limits it to the
 * values the major sweeps hold, and caches it.
 */
#include "update/SweepsVariableInfoMediator2.h"

#include "quantities/SweepPointsStore.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "hostapi/ISolutionContextObject.h"
#include "hostapi/ISolutionForReports.h"
#include "hostapi/ISolutionInstanceForReports.h"
#include "orvex/centupd/IDerivedDataDefinition.h"
#include "orvex/core/Assert.h"
#include "orvex/core/VelDebug.h"
#include "orvex/values/Variable.h"
#include "postorvex/connectivity/ConnectedVVObject.h"
#include "postorvex/sweeps/SubsweepsAdapter.h"
#include "postorvex/sweeps/PostprocessSweep.h"
#include "postorvex/sweeps/SweepBase.h"
#include "postorvex/sweeps/SweepsIterator.h"
#include "postorvex/connectivity/PostpPopulationUtils.h"

namespace rep {

namespace {

// Finds the sweep of the named variable for the definition's context and report type. It answers
// false when there is no solution, no sweep (asserted) or no postprocess sweep.
bool DoesCreatePostprocessSubsweep(ISolutionForReports* solution, const AString& name,
                                   const ReportTypeSolutionDefinition& def) {
  SweepBase* sb = solution ? solution->GetSweepOfVariable(name, def.GetSimValueContextRef(), def.GetReportType())
                           : nullptr;
  ORVEX_ASSERT(sb);
  if (!sb) return false;
  PostprocessSweep* pp = sb->GetPostprocessSweep();
  return pp && pp->DoesCreatePostprocessSubsweep();
}

// Wider than the major sweeps' own test of nearness, so that it never drops a point they accept.
bool PassesFilter(const VariableValues& point, const std::pair<Variable*, std::vector<double>>& filter) {
  // A point that lacks the variable is rejected.
  const Value* v = point.GetVariableValue(filter.first);
  if (!v) return false;
  // String values pass without a check, because filters only hold real numbers.
  if (v->GetParameterType() == val::kStringParam) return true;
  const AComplex<double> si = v->GetSIComplexValue();
  // Complex or non-finite values can never match a real filter value, so they are rejected.
  if (si.imag() != 0.0 || !std::isfinite(si.real())) return false;
  const double x = si.real();
  // The window is relative, so at x = 2e9 it is 2, and a filter value in [2e9-2, 2e9+2] matches.
  // At x = 0 the window is 0, so only an exact 0 matches.
  const double window = 1e-9 * std::abs(x);
  // The filter values are sorted, so the first value not below x-window is the only candidate. The
  // point passes if that value is also at most x+window.
  auto it = std::lower_bound(filter.second.begin(), filter.second.end(), x - window);
  return it != filter.second.end() && *it <= x + window;
}

// Matches names case-insensitively and skips null entries. Two distinct Variable objects with the
// same name therefore count as the same variable.
bool HasNameOf(const std::vector<Variable*>& variables, const AString& name) {
  for (const Variable* v : variables)
    if (v && v->GetName().CompareNoCase(name) == 0) return true;
  return false;
}

}  // namespace

// Answers the key stored in the index, not the caller's argument, so the pointer stays valid while
// this index lives.
const VariableValues* SweepsVariableInfoMediator2::SweepPointsIndex::FindPoint(const VariableValues& values) const {
  auto it = m_positions.find(values);
  return it == m_positions.end() ? nullptr : &it->first;
}

ISolutionInstanceForReports* SweepsVariableInfoMediator2::SweepPointsIndex::FindInstance(
    const VariableValues& values) const {
  auto it = m_positions.find(values);
  // The mapped value is a position in m_instances. Points that had no matching instance map to a
  // null entry.
  return it == m_positions.end() || it->second >= m_instances.size() ? nullptr : m_instances[it->second];
}

SweepsVariableInfoMediator2::SweepsVariableInfoMediator2(SubsweepsAdapter* subsweeps,
                                                         const ReportTypeSolutionDefinition& def,
                                                         ISolutionForReports* solution,
                                                         const VariableValues& designVariation,
                                                         bool skipClassification, SweepPointsStore* store)
    : m_solution(solution), m_subsweeps(subsweeps), m_def(def), m_store(store) {
  // Collects every swept name: subsweep primaries, synchronized companions and family variables. A
  // design-variation entry with one of these names is then not also taken as a constant.
  std::vector<Variable*> sweepVariables;
  const size_t numSubsweeps = subsweeps ? subsweeps->size() : 0;
  for (size_t i = 0; i < numSubsweeps; ++i) {
    const SubsweepAdapter& sub = (*subsweeps)[i];
    // Each subsweep contributes only its first variable as a slot, so slot i lines up with
    // subsweep i. GetNumValues and GetValue rely on this.
    mVars.push_back(sub.GetVariable(0));
    sweepVariables.push_back(sub.GetVariable(0));
    // Synchronized companions are excluded from the constants but get no slot of their own.
    if (sub.GetSweep() && sub.GetSweep()->GetSynchronizedSweep())
      for (unsigned j = 1; j < sub.GetNumVariables(); ++j) sweepVariables.push_back(sub.GetVariable(j));
  }
  const std::vector<Variable*> dependent = postp::GetDependentVariables(designVariation);
  std::vector<Variable*> familyVariables;
  // Family variables are read from the first family only. GetExplicitFamiliesIfAny asserts that
  // every family has the same variables.
  const std::vector<VariableValues>* families = subsweeps ? GetExplicitFamiliesIfAny(*subsweeps) : nullptr;
  if (families && !families->empty())
    for (const auto& entry : families->front().GetVariableValueMap()) {
      familyVariables.push_back(const_cast<Variable*>(entry.first));
      sweepVariables.push_back(const_cast<Variable*>(entry.first));
    }
  // When classification is skipped, no constant slots are made.
  if (!skipClassification) {
    for (const auto& entry : designVariation.GetVariableValueMap()) {
      auto* variable = const_cast<Variable*>(entry.first);
      if (HasNameOf(sweepVariables, variable->GetName())) continue;
      if (std::find(dependent.begin(), dependent.end(), variable) != dependent.end()) continue;
      // Keyed by the slot index the variable is about to take, so GetValue can answer for
      // constants.
      m_constantValues[static_cast<unsigned>(mVars.size())] = entry.second;
      m_constantVariableValues.SetVariableValue(variable, entry.second);
      mVars.push_back(variable);
    }
  }
  // Slots below m_numValued have values, from a subsweep or a constant. Family slots above it have
  // none in this mediator.
  m_numValued = static_cast<unsigned>(mVars.size());
  mVars.insert(mVars.end(), familyVariables.begin(), familyVariables.end());
  // Every flag starts false and covers every slot. The assertions at the end check that the sizes
  // agree.
  mIsMajor.assign(mVars.size(), false);
  mIsSpecial.assign(mVars.size(), false);
  mIsDemandable.assign(mVars.size(), false);
  if (!skipClassification) {
    for (size_t i = 0; i < numSubsweeps; ++i) {
      const SubsweepAdapter& sub = (*subsweeps)[i];
      // Only subsweep slots get these two flags here.
      mIsSpecial[i] = sub.GetSweep() && sub.GetSweep()->IsSpecialSweep();
      mIsDemandable[i] = sub.IsPostprocessSubsweep();
    }
    // Family slots are demandable when their sweep creates a postprocess subsweep. Constant slots
    // stay not demandable.
    for (size_t i = m_numValued; i < mVars.size(); ++i)
      mIsDemandable[i] = DoesCreatePostprocessSubsweep(solution, mVars[i]->GetName(), def);
  }

  if (solution) {
    ISolutionContextObject* context = nullptr;
    IDerivedDataDefinition* load = nullptr;
    // The solution fills both objects through out parameters, and the mediator takes ownership of
    // them through reset.
    solution->BuildContextObjects(def, context, load);
    m_context.reset(context);
    m_loadDefinition.reset(load);
    // This version is passed to every later GetVariables, GetSolutionInstances and
    // ProvideSweepPoint call.
    if (m_loadDefinition) m_loadVersion = solution->GetVersionIDForPostprocessing(*m_loadDefinition);
  }
  std::vector<Variable*> majors;
  // Without a load definition, majors stays empty and no slot can be major.
  if (solution && m_loadDefinition) solution->GetVariables(majors, *m_loadDefinition, m_loadVersion);
  if (!skipClassification) {
    for (size_t i = 0; i < mVars.size(); ++i) mIsMajor[i] = mVars[i] && HasNameOf(majors, mVars[i]->GetName());
    // Dependent values are kept only when their names are major.
    const VariableValues dependentValues = postp::GetDependentVariableValues(designVariation);
    for (const auto& entry : dependentValues.GetVariableValueMap())
      if (HasNameOf(majors, entry.first->GetName())) m_dependentValues.SetVariableValue(entry.first, entry.second);
  } else if (numSubsweeps > 0 && mVars[0]) {
    // The product shapes every push by its primary: one row per unit for a primary of the units,
    // rows of its own for a sweep of its own. Taken otherwise, its pushes overlay one another or
    // have nowhere to land.
    const SubsweepAdapter& primary = (*subsweeps)[0];
    mIsSpecial[0] = primary.GetSweep() && primary.GetSweep()->IsSpecialSweep();
    mIsMajor[0] = HasNameOf(majors, mVars[0]->GetName());
  }
  // The major variables are printed at debug level 1.
  if (VelDebug::IsOn(1)) {
    std::vector<Variable*> logged;
    if (solution && m_loadDefinition) solution->GetVariables(logged, *m_loadDefinition, m_loadVersion);
    if (logged.empty()) {
      VelDebug::Printf(1, L"\n\tCoreCentUpd: From Product: No major variables\n");
    } else {
      VelDebug::Printf(1, L"\n\tCoreCentUpd: From Product: MajorVars... ");
      for (const Variable* v : logged) VelDebug::Printf(1, L"[%s]", v->GetName());
    }
  }
  ORVEX_ASSERT(mVars.size()==mIsMajor.size());
  ORVEX_ASSERT(mVars.size()==mIsSpecial.size());
  ORVEX_ASSERT(mVars.size()==mIsDemandable.size());
}

SweepsVariableInfoMediator2::~SweepsVariableInfoMediator2() = default;

// An index out of range asserts and yields null.
Variable* SweepsVariableInfoMediator2::GetVariable(unsigned index) const {
  if (index >= mVars.size()) {
    ORVEX_ASSERT(!"Don't give me indeces outside the range");
    return nullptr;
  }
  return mVars[index];
}

// In skip mode only slot 0 can be flagged special.
bool SweepsVariableInfoMediator2::DoSpecialSweepsExist() const {
  return std::find(mIsSpecial.begin(), mIsSpecial.end(), true) != mIsSpecial.end();
}

bool SweepsVariableInfoMediator2::IsVariableMajor(unsigned varIndex) const {
  ORVEX_ASSERT(varIndex<mIsMajor.size());
  return varIndex < mIsMajor.size() && mIsMajor[varIndex];
}

// Returns the first case-insensitive name match, or -1 if there is none.
int SweepsVariableInfoMediator2::GetVariableIndex(const AString& name) const {
  for (size_t i = 0; i < mVars.size(); ++i)
    if (mVars[i] && mVars[i]->GetName().CompareNoCase(name) == 0) return static_cast<int>(i);
  return -1;
}

bool SweepsVariableInfoMediator2::IsVariableSpecial(unsigned varIndex) const {
  if (varIndex >= mIsSpecial.size()) {
    ORVEX_ASSERT(0);
    return false;
  }
  return mIsSpecial[varIndex];
}

// Subsweep slots report the subsweep's count. Constant and family slots report 1, although
// GetValue fails for family slots.
unsigned SweepsVariableInfoMediator2::GetNumValues(unsigned varIndex) const {
  if (varIndex >= mVars.size()) {
    ORVEX_ASSERT(!"don't give me indeces outside the range");
    return 0;
  }
  const size_t numSubsweeps = m_subsweeps ? m_subsweeps->size() : 0;
  return varIndex < numSubsweeps ? (*m_subsweeps)[varIndex].GetValueCount() : 1;
}

bool SweepsVariableInfoMediator2::GetValue(Value& out, unsigned varIndex, unsigned valueIndex,
                                           const VariableValues* context) const {
  if (varIndex >= mVars.size()) {
    ORVEX_ASSERT(!"Don't give me indeces outside the range");
    return false;
  }
  const size_t numSubsweeps = m_subsweeps ? m_subsweeps->size() : 0;
  if (varIndex < numSubsweeps) {
    const SubsweepAdapter& sub = (*m_subsweeps)[varIndex];
    // An empty subsweep has no value at any index.
    if (sub.GetValueCount() == 0) return false;
    Variable* variable = mVars[varIndex];
    out = Value(variable ? variable->GetUnits() : Units::kNoUnit);
    // The subsweep's text for the index, given the optional context, is parsed in the variable's
    // units, or with no unit when the slot is null.
    out.SetValueText(sub.GetSingleValueText(valueIndex, context), variable ? variable->GetUnits() : Units::kNoUnit);
    return true;
  }
  // Constants come from the stored map, and family slots find nothing here.
  auto it = m_constantValues.find(varIndex);
  if (it == m_constantValues.end()) return false;
  out = it->second;
  return true;
}

const std::vector<VariableValues>* SweepsVariableInfoMediator2::GetExplicitFamiliesIfAny() const {
  return m_subsweeps ? GetExplicitFamiliesIfAny(*m_subsweeps) : nullptr;
}

// The lookup goes by name, so any Variable with a matching name maps to the slot.
bool SweepsVariableInfoMediator2::IsSpecialVariable(const Variable* variable) const {
  const int index = variable ? GetVariableIndex(variable->GetName()) : -1;
  return index >= 0 && mIsSpecial[static_cast<size_t>(index)];
}

bool SweepsVariableInfoMediator2::IsVariableDemandable(unsigned varIndex) const {
  ORVEX_ASSERT(varIndex<mIsDemandable.size());
  return varIndex < mIsDemandable.size() && mIsDemandable[varIndex];
}

// Strips the value of every demandable slot variable and reports whether any was present.
bool SweepsVariableInfoMediator2::RemoveDemandableVariableValues(VariableValues& values) const {
  bool removed = false;
  for (size_t i = 0; i < mVars.size(); ++i)
    if (mIsDemandable[i] && mVars[i]) removed = values.RemoveVariableValue(mVars[i]) || removed;
  return removed;
}

// The mask is read by slot, so active must not be longer than mVars. With families, the iterator
// takes the set of active variables instead of the mask.
void SweepsVariableInfoMediator2::CreateIterator(const std::vector<bool>& active,
                                                 std::unique_ptr<SweepsIteratorBase>& out) const {
  if (GetExplicitFamiliesIfAny()) {
    std::set<Variable*> activeSet;
    for (size_t i = 0; i < active.size(); ++i)
      if (active[i]) activeSet.insert(mVars[i]);
    out = std::make_unique<SweepsAndFamiliesIterator>(activeSet, this);
  } else {
    out = std::make_unique<SweepsIterator>(active, this);
  }
}

void SweepsVariableInfoMediator2::CreateMinorSweepsIteratorExcludingSpecialsAndPrimary(
    std::unique_ptr<SweepsIteratorBase>& out) const {
  std::vector<bool> active(mVars.size(), false);
  // Slot 0, the primary, is never active. Index 0 stays false.
  for (size_t i = 1; i < mVars.size(); ++i) active[i] = !mIsMajor[i] && !mIsSpecial[i];
  CreateIterator(active, out);
}

void SweepsVariableInfoMediator2::CreateMajorSweepsIterator(std::unique_ptr<SweepsIteratorBase>& out) const {
  CreateIterator(mIsMajor, out);
}

void SweepsVariableInfoMediator2::CreateDemandableMajorSweepsIterator(std::unique_ptr<SweepsIteratorBase>& out) const {
  std::vector<bool> active(mVars.size(), false);
  // Used below to enumerate the combinations the solution is asked to provide.
  for (size_t i = 0; i < mVars.size(); ++i) active[i] = mIsMajor[i] && mIsDemandable[i];
  CreateIterator(active, out);
}

// The primary is included only when it is major. Other slots are included unless they are special.
ConnectedVVObject* SweepsVariableInfoMediator2::CreateConnectedVVObject() const {
  std::vector<Variable*> variables;
  std::vector<bool> major;
  if (!mVars.empty() && mIsMajor[0]) {
    variables.push_back(mVars[0]);
    major.push_back(true);
  }
  for (size_t i = 1; i < mVars.size(); ++i) {
    if (mIsSpecial[i]) continue;
    variables.push_back(mVars[i]);
    major.push_back(mIsMajor[i]);
  }
  return ConnectedVVObject::CreateConnectedVVObjectWithMajorMinorKnowledge(variables, major);
}

// Both outputs are cleared first, so without a solution or load definition they come back empty.
// out[i] describes instances[i].
void SweepsVariableInfoMediator2::CollectPoints(std::vector<VariableValues>& out,
                                                std::vector<ISolutionInstanceForReports*>* instancesOut) const {
  out.clear();
  if (instancesOut) instancesOut->clear();
  if (!m_solution || !m_loadDefinition) return;
  std::vector<ISolutionInstanceForReports*> instances;
  m_solution->GetSolutionInstances(instances, *m_loadDefinition, m_loadVersion);
  out.resize(instances.size());
  for (size_t i = 0; i < instances.size(); ++i) instances[i]->GetVariableValues(out[i]);
  if (instancesOut) *instancesOut = instances;
}

// Builds one sorted list of SI values for each valued major slot that is not in any family. For
// example, values 2GHz and 1GHz give {1e9, 2e9}.
SweepsVariableInfoMediator2::ValueFilters SweepsVariableInfoMediator2::GetMajorValueFilters() const {
  ValueFilters filters;
  const std::vector<VariableValues>* families = GetExplicitFamiliesIfAny();
  for (unsigned i = 0; i < m_numValued; ++i) {
    if (!mIsMajor[i] || !mVars[i]) continue;
    bool inFamilies = false;
    if (families)
      for (const VariableValues& family : *families) inFamilies = inFamilies || family.HasVariable(mVars[i]);
    const unsigned count = GetNumValues(i);
    // A slot with no values, or one that a family covers, gets no filter.
    if (inFamilies || count == 0) continue;
    std::vector<double> sorted;
    bool real = true;
    for (unsigned k = 0; k < count && real; ++k) {
      Value v;
      // If any value cannot be read, the whole result is empty, which means no filtering at all.
      if (!GetValue(v, i, k, nullptr)) return {};
      const AComplex<double> si = v.GetSIComplexValue();
      real = v.GetParameterType() != val::kStringParam && si.imag() == 0.0 && std::isfinite(si.real());
      sorted.push_back(si.real());
    }
    // One string, complex or non-finite value leaves the slot without a filter, because the loop
    // stops at it.
    if (!real) continue;
    std::sort(sorted.begin(), sorted.end());
    filters.emplace_back(mVars[i], std::move(sorted));
  }
  return filters;
}

// Keeps the points at the given positions that pass every filter. For duplicate points, the first
// occurrence wins, because emplace fails for the later ones.
void SweepsVariableInfoMediator2::IndexPoints(const std::vector<VariableValues>& points,
                                              const std::vector<ISolutionInstanceForReports*>& instances,
                                              const std::vector<size_t>& positions, const ValueFilters& filters) {
  m_points = std::make_unique<SweepPointsIndex>();
  for (size_t i : positions) {
    bool kept = true;
    for (size_t f = 0; f < filters.size() && kept; ++f) kept = PassesFilter(points[i], filters[f]);
    if (kept && m_points->m_positions.emplace(points[i], m_points->m_instances.size()).second)
      m_points->m_instances.push_back(i < instances.size() ? instances[i] : nullptr);
  }
}

// Built once, then served from the cache. The shared store is used only when no slot is both major
// and demandable, since that case must ask the solution for points.
const SweepsVariableInfoMediator2::SweepPointsIndex& SweepsVariableInfoMediator2::GetAllSweepPointsVariableValues() {
  if (m_points) return *m_points;
  bool anyDemandableMajor = false;
  for (size_t i = 0; i < mVars.size(); ++i) anyDemandableMajor = anyDemandableMajor || (mIsMajor[i] && mIsDemandable[i]);
  std::vector<size_t> positions;
  // Ordering every point of a solution with many major variations costs far more than the one
  // variation a trace usually asks for: only the points the major sweeps can accept are kept.
  if (m_store && !anyDemandableMajor && m_solution && m_loadDefinition) {
    const std::shared_ptr<SweepPointsStore::Points> shared =
        m_store->Get(*m_solution, *m_loadDefinition, m_def, m_loadVersion);
    const auto filters = GetMajorValueFilters();
    if (filters.empty()) {
      // Without filters, every stored variation is a candidate.
      for (size_t i = 0; i < shared->GetVariations().size(); ++i) positions.push_back(i);
    } else {
      // Wider than the filter's own window around the point's value.
      for (double value : filters.front().second)
        shared->FindPositions(positions, filters.front().first, value - 2e-9 * std::abs(value),
                              value + 2e-9 * std::abs(value));
      // The store search uses only the first filter and a doubled window. Positions found for
      // several values are sorted and deduplicated so that each point is indexed once. IndexPoints
      // then applies every filter.
      std::sort(positions.begin(), positions.end());
      positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    }
    IndexPoints(shared->GetVariations(), shared->GetInstances(), positions, filters);
    return *m_points;
  }
  // Without the store, or with demandable majors, all points come from the solution itself.
  std::vector<VariableValues> points;
  std::vector<ISolutionInstanceForReports*> instances;
  CollectPoints(points, &instances);
  // Each distinct point, stripped of its demandable values, is combined with every demandable
  // major combination. The solution is asked to provide each combination it does not already hold.
  if (anyDemandableMajor && m_solution && m_loadDefinition) {
    std::set<VariableValues> all(points.begin(), points.end());
    std::set<VariableValues> strippedSet;
    for (const VariableValues& p : points) {
      VariableValues stripped = p;
      bool removed = RemoveDemandableVariableValues(stripped);
      // Every collected point is expected to carry at least one demandable value.
      ORVEX_ASSERT(removed);
      (void)removed;
      strippedSet.insert(stripped);
    }
    for (const VariableValues& stripped : strippedSet) {
      std::unique_ptr<SweepsIteratorBase> it;
      CreateDemandableMajorSweepsIterator(it);
      for (it->Begin(); !it->End(); it->Advance()) {
        VariableValues combination = it->GetVariableValues();
        combination.Merge(stripped, true);
        if (!all.count(combination)) m_solution->ProvideSweepPoint(*m_loadDefinition, m_loadVersion, combination);
      }
    }
    // Collected again so that the newly provided points are indexed.
    CollectPoints(points, &instances);
  }
  for (size_t i = 0; i < points.size(); ++i) positions.push_back(i);
  IndexPoints(points, instances, positions, GetMajorValueFilters());
  return *m_points;
}

// Fewer than two families agree trivially. Otherwise each family must match the first family's
// size and contain each of its variables.
bool SweepsVariableInfoMediator2::HaveExactlySameVariables(const std::vector<VariableValues>& families) {
  if (families.size() < 2) return true;
  const VariableValues& first = families.front();
  for (const VariableValues& f : families) {
    if (f.size() != first.size()) return false;
    for (const auto& entry : first.GetVariableValueMap())
      if (!f.HasVariable(entry.first)) return false;
  }
  return true;
}

const std::vector<VariableValues>* SweepsVariableInfoMediator2::GetExplicitFamiliesIfAny(
    const SubsweepsAdapter& subsweeps) {
  // The result is returned unchanged. The check runs only as an assertion.
  const std::vector<VariableValues>* retval = subsweeps.GetExplicitFamiliesIfAny();
  if (retval) ORVEX_ASSERT(HaveExactlySameVariables(*retval));
  return retval;
}

}  // namespace rep
