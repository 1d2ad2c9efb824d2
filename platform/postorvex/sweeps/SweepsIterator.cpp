/*
 * Enumerates the points of a sweep space as VariableValues and tests whether a given point belongs
 * to that space. SweepsIterator makes each active variable that has values an axis and walks their
 * Cartesian product like an odometer. StepAxes moves the positions, and Compose lays the current
 * axis values over m_fixed into m_current. SweepsAndFamiliesIterator puts each explicit family
 * into m_fixed in turn and runs the whole product under it. DegeneracyAwareSweepsIterator wraps
 * either one so that an empty space still yields one step. Begin must be called before
 * GetVariableValues is read, then Advance and End alternate.
 */
#include "postorvex/sweeps/SweepsIterator.h"

#include <algorithm>
#include <cmath>

#include "postorvex/sweeps/SweepsAbstraction.h"

SweepsVarInfoAbstraction::~SweepsVarInfoAbstraction() = default;
SweepsValuesInfoAbstraction::~SweepsValuesInfoAbstraction() = default;
SweepsAbstraction::~SweepsAbstraction() = default;
SweepsIteratorBase::~SweepsIteratorBase() = default;

// If either side is a string, both compare as exact text. Otherwise they compare in SI with a
// tolerance scaled by the larger magnitude: 1.0 and 1.0+5e-13 match, while 0 matches only an exact
// 0 because the scale is then 0.
bool SweepsIterator::IsSameValue(const Value& a, const Value& b) {
  if (a.GetParameterType() == val::kStringParam || b.GetParameterType() == val::kStringParam)
    return a.GetStringValue() == b.GetStringValue();
  const AComplex<double> x = a.GetSIComplexValue();
  const AComplex<double> y = b.GetSIComplexValue();
  const double scale = std::max(std::abs(x), std::abs(y));
  return std::abs(x - y) <= 1e-12 * scale;
}

// Variables of `values` that `at` lacks are skipped, so an empty `values`, or one sharing no
// variable with `at`, agrees.
bool SweepsIterator::AgreesWith(const VariableValues& values, const VariableValues& at) {
  for (const auto& entry : values.GetVariableValueMap()) {
    const Value* own = at.GetVariableValue(entry.first);
    if (own && !IsSameValue(*own, entry.second)) return false;
  }
  return true;
}

SweepsIterator::SweepsIterator(const SweepsValuesInfoAbstraction* info) : m_info(info) {}

SweepsIterator::SweepsIterator(const std::vector<bool>& active, const SweepsValuesInfoAbstraction* info)
    : m_info(info) {
  // Without info nothing is added and the iterator is empty and done; indices past the
  // abstraction's variable count are ignored.
  const unsigned n = info ? info->GetNumSweepVariables() : 0;
  for (unsigned i = 0; i < active.size() && i < n; ++i)
    if (active[i]) AddAxis(i);
  // Having no axes at all also counts as empty; a valueless active variable has already set
  // m_empty in AddAxis.
  m_empty = m_empty || m_axes.empty();
  m_done = m_empty;
}

SweepsIterator::~SweepsIterator() = default;

// Reads every value of variable i through the abstraction, passing no context, and builds the SI
// lookup only when all of them are finite real numbers.
void SweepsIterator::AddAxis(unsigned i) {
  Variable* variable = m_info->GetSweepVariable(i);
  const unsigned count = m_info->GetNumValues(i);
  // Such a variable gives the product zero points, but it is kept so that AxesAccept can still
  // require it in a point.
  if (count == 0) {
    m_activeWithoutValues.push_back(variable);
    m_empty = true;
    return;
  }
  Axis axis{variable, {}, {}};
  axis.values.reserve(count);
  for (unsigned k = 0; k < count; ++k) {
    Value v;
    m_info->GetValue(v, i, k, nullptr);
    axis.values.push_back(v);
  }
  // `real` turns false at the first string, complex or non-finite value and stays false, so
  // sortedSI may hold only a prefix until it is cleared below.
  bool real = true;
  for (const Value& v : axis.values) {
    const AComplex<double> si = v.GetSIComplexValue();
    real = real && v.GetParameterType() != val::kStringParam && si.imag() == 0.0 && std::isfinite(si.real());
    if (real) axis.sortedSI.push_back(si.real());
  }
  // An empty sortedSI makes IsOneOf fall back to the linear IsSameValue scan.
  if (real)
    std::sort(axis.sortedSI.begin(), axis.sortedSI.end());
  else
    axis.sortedSI.clear();
  m_axes.push_back(std::move(axis));
  // m_position stays parallel to m_axes, and each new axis starts at its first value.
  m_position.push_back(0);
}

void SweepsIterator::Begin() {
  // The first point is each axis at index 0, laid over m_fixed.
  std::fill(m_position.begin(), m_position.end(), 0);
  m_done = m_empty;
  if (!m_done) Compose();
}

bool SweepsIterator::End() const { return m_done; }

// Odometer step. With axes of 2 and 3 values the positions go (0,0),(1,0),(0,1),(1,1),(0,2),(1,2);
// the next call wraps to (0,0) and returns false. With no axes it returns false at once.
bool SweepsIterator::StepAxes() {
  for (size_t a = 0; a < m_axes.size(); ++a) {
    if (++m_position[a] < m_axes[a].values.size()) return true;
    m_position[a] = 0;
  }
  return false;
}

void SweepsIterator::Advance() {
  // Once done, further calls change nothing.
  if (m_done) return;
  if (!StepAxes()) {
    m_done = true;
    return;
  }
  Compose();
}

void SweepsIterator::Compose() {
  // Starts from a copy of m_fixed, so axis values overwrite a family value for the same variable
  // and nothing from the previous step lingers.
  m_current = m_fixed;
  for (size_t a = 0; a < m_axes.size(); ++a) m_current.SetVariableValue(m_axes[a].variable, m_axes[a].values[m_position[a]]);
}

bool SweepsIterator::IsOneOf(const Value& value, const Axis& axis) {
  // The sorted path is taken only for a numeric value against an all-real axis; a complex or
  // non-finite probe is then never a member.
  if (!axis.sortedSI.empty() && value.GetParameterType() != val::kStringParam) {
    const AComplex<double> si = value.GetSIComplexValue();
    if (si.imag() != 0.0 || !std::isfinite(si.real())) return false;
    const double tolerance = 1e-12 * std::abs(si.real());
    // The window of twice the probe's tolerance narrows the candidates, and each candidate then
    // passes the same relative test as IsSameValue.
    auto it = std::lower_bound(axis.sortedSI.begin(), axis.sortedSI.end(), si.real() - 2 * tolerance);
    for (; it != axis.sortedSI.end() && *it <= si.real() + 2 * tolerance; ++it)
      if (std::abs(*it - si.real()) <= 1e-12 * std::max(std::abs(*it), std::abs(si.real()))) return true;
    return false;
  }
  for (const Value& v : axis.values)
    if (IsSameValue(value, v)) return true;
  return false;
}

// Every axis variable must be present with one of its values, and every valueless active variable
// must be present; when a design variation is given, the latter must also equal its value there.
bool SweepsIterator::AxesAccept(const VariableValues& point, VariableValues& constantPart,
                                const VariableValues* designVariation) const {
  for (const Axis& axis : m_axes) {
    const Value* v = point.GetVariableValue(axis.variable);
    if (!v || !IsOneOf(*v, axis)) return false;
    // The stored value is the point's own, not the axis's matching entry.
    constantPart.SetVariableValue(axis.variable, *v);
  }
  for (Variable* variable : m_activeWithoutValues) {
    const Value* v = point.GetVariableValue(variable);
    if (!v) return false;
    const Value* design = designVariation ? designVariation->GetVariableValue(variable) : nullptr;
    if (designVariation && (!design || !IsSameValue(*v, *design))) return false;
    constantPart.SetVariableValue(variable, *v);
  }
  return true;
}

bool SweepsIterator::IsConstituent(const VariableValues& point, VariableValues& constantPart,
                                   const VariableValues* designVariation) const {
  // Cleared first so no values from an earlier call remain; a rejected point may still leave a
  // partial set.
  constantPart.clear();
  return AxesAccept(point, constantPart, designVariation);
}

// Each family is cut down to its active variables. Those variables are kept off the axes, and the
// other active variables the abstraction lists become axes.
SweepsAndFamiliesIterator::SweepsAndFamiliesIterator(const std::set<Variable*>& active,
                                                     const SweepsValuesInfoAbstraction* info)
    : SweepsIterator(info) {
  const std::vector<VariableValues>* families = info ? info->GetExplicitFamiliesIfAny() : nullptr;
  std::set<Variable*> inFamilies;
  if (families) {
    for (const VariableValues& family : *families) {
      VariableValues restricted;
      for (const auto& entry : family.GetVariableValueMap()) {
        // The map keys are const; the cast lets them be stored in the set and list of Variable*.
        auto* variable = const_cast<Variable*>(entry.first);
        if (!active.count(variable)) continue;
        restricted.SetVariableValue(variable, entry.second);
        // m_familyVariables records each family variable once, in first-seen order.
        if (inFamilies.insert(variable).second) m_familyVariables.push_back(variable);
      }
      // Families that differ only in inactive variables collapse into one, so no point is walked
      // twice.
      if (std::find(m_families.begin(), m_families.end(), restricted) == m_families.end())
        m_families.push_back(restricted);
    }
  }
  const unsigned n = info ? info->GetNumSweepVariables() : 0;
  for (unsigned i = 0; i < n; ++i) {
    Variable* variable = info->GetSweepVariable(i);
    if (active.count(variable) && !inFamilies.count(variable)) AddAxis(i);
  }
  // With families present, having no axes still leaves one point per family, so emptiness from
  // missing axes is judged only without families; a valueless free variable still empties
  // everything.
  if (m_families.empty()) m_empty = m_empty || m_axes.empty();
  m_done = m_empty;
}

SweepsAndFamiliesIterator::~SweepsAndFamiliesIterator() = default;

void SweepsAndFamiliesIterator::Begin() {
  m_family = 0;
  // The first family must be in m_fixed before the base Begin composes the first point; without
  // families m_fixed stays as it is.
  if (!m_families.empty()) m_fixed = m_families[0];
  SweepsIterator::Begin();
}

bool SweepsAndFamiliesIterator::End() const { return m_done; }

// Axes move fastest. Only when they wrap does the next family become m_fixed, with the axes
// already back at their start. Without families, m_family goes from 0 to 1, which is at least 0,
// so the walk ends after one pass of the axes.
void SweepsAndFamiliesIterator::Advance() {
  if (m_done) return;
  if (StepAxes()) {
    Compose();
    return;
  }
  if (++m_family >= m_families.size()) {
    m_done = true;
    return;
  }
  m_fixed = m_families[m_family];
  Compose();
}

// The point must equal some family in every one of that family's variables. The first such
// family's values are taken from the point into constantPart, and then the axis rule applies to
// the free variables.
bool SweepsAndFamiliesIterator::IsConstituent(const VariableValues& point, VariableValues& constantPart,
                                              const VariableValues* designVariation) const {
  constantPart.clear();
  if (!m_families.empty()) {
    bool matched = false;
    for (const VariableValues& family : m_families) {
      bool all = true;
      for (const auto& entry : family.GetVariableValueMap()) {
        const Value* v = point.GetVariableValue(entry.first);
        if (!v || !IsSameValue(*v, entry.second)) {
          all = false;
          break;
        }
      }
      if (all) {
        matched = true;
        for (const auto& entry : family.GetVariableValueMap())
          constantPart.SetVariableValue(entry.first, *point.GetVariableValue(entry.first));
        break;
      }
    }
    if (!matched) return false;
  }
  return AxesAccept(point, constantPart, designVariation);
}

DegeneracyAwareSweepsIterator::DegeneracyAwareSweepsIterator(std::unique_ptr<SweepsIteratorBase> wrapped)
    : m_wrapped(std::move(wrapped)), m_degenerate(!m_wrapped || m_wrapped->End()) {}

DegeneracyAwareSweepsIterator::~DegeneracyAwareSweepsIterator() = default;

void DegeneracyAwareSweepsIterator::Begin() {
  if (m_degenerate) {
    m_degenerateDone = false;
    return;
  }
  m_wrapped->Begin();
}

bool DegeneracyAwareSweepsIterator::End() const { return m_degenerate ? m_degenerateDone : m_wrapped->End(); }

void DegeneracyAwareSweepsIterator::Advance() {
  if (m_degenerate)
    m_degenerateDone = true;
  else
    m_wrapped->Advance();
}

const VariableValues& DegeneracyAwareSweepsIterator::GetVariableValues() const {
  return m_degenerate ? m_none : m_wrapped->GetVariableValues();
}

bool DegeneracyAwareSweepsIterator::IsConstituent(const VariableValues& point, VariableValues& constantPart,
                                                  const VariableValues* designVariation) const {
  // A degenerate space accepts every point, with an empty constant part.
  if (m_degenerate) {
    constantPart.clear();
    return true;
  }
  return m_wrapped->IsConstituent(point, constantPart, designVariation);
}
