/*
 * Helpers for the centralized update. They decide whether a load unit really has to be loaded by
 * reading each of its minor points from the solution-value cache, and they fill the trace's
 * connectivity from the cache for every point they find complete. Regular sweeps check one sweep
 * cache per minor point. Special sweeps go through a MinorVVsCache and its connected objects, with
 * separate handling for a major and a minor primary. Another helper decides whether a variation of
 * a load definition comes from a target definition, walking up through parent load definitions
 * recursively. Small column checks compare the quantity row counts against a sweep column or
 * against per-quantity primaries.
 */
#include "update/CentUpdUtils.h"

#include <memory>
#include <vector>

#include "Gravik/ISimValueDataCache.h"
#include "update/SweepsVariableInfoMediator2.h"
#include "orvex/values/Value.h"
#include "postorvex/caches/MinorSpecialSweepCache.h"
#include "postorvex/caches/MinorSweepCache.h"
#include "postorvex/caches/MinorVVsCache.h"
#include "postorvex/columns/Column.h"
#include "postorvex/connectivity/CompositeVVObject.h"
#include "postorvex/connectivity/ConnectedVVObject.h"
#include "postorvex/connectivity/MinorPrimaryConnectivityLeafData.h"
#include "postorvex/connectivity/NonNestableCompositeVVObjectContext.h"
#include "postorvex/connectivity/SPS2Connectivity.h"
#include "postorvex/sweeps/SweepsIterator.h"
#include "postorvex/connectivity/PostpPopulationUtils.h"

#include "hostapi/ISolutionForReports.h"
#include "hostapi/ISolutionInstanceForReports.h"
#include "orvex/centupd/IDerivedDataDefinition.h"
#include "orvex/core/Assert.h"
#include "orvex/core/AutoVectorOfClonablePtrs.h"
#include "orvex/values/Variable.h"
#include "orvex/values/VariableValues.h"
#include "orvex/values/VariableValuesContext.h"

namespace CentUpdUtils {

namespace {

// Returns the first non-null candidate whose complete set of values equals the wanted one, or null
// if none matches.
ISolutionInstanceForReports* FindInstanceOfVariation(const std::vector<ISolutionInstanceForReports*>& candidates,
                                                     const VariableValues& wanted) {
  for (ISolutionInstanceForReports* candidate : candidates) {
    if (!candidate) continue;
    VariableValues own;
    candidate->GetVariableValues(own);
    if (own == wanted) return candidate;
  }
  return nullptr;
}

// A point at another value of a variable of the unit is another unit's: where the engine classifies
// nothing, the minor sweeps run over the unit's variables too, and the unit's cache keys none of them.
bool IsPointOfTheUnit(const VariableValues& point, const VariableValues& major) {
  return SweepsIterator::AgreesWith(point, major);
}

}  // namespace

bool MatchVariationWithParentLoadDefs(const IDerivedDataDefinition& loadDef, long versionID,
                                      const ReportTypeSolutionDefinition& target, const VariableValues& variation,
                                      long targetVersionID, ISolutionForReports& solution) {
  // A direct match needs the same definition and the same version; otherwise the search moves up
  // through the instance's parents.
  if (loadDef.Matches(target) && versionID == targetVersionID) return true;

  std::vector<Variable*> variables;
  solution.GetVariables(variables, loadDef, versionID);
  VariableValues wanted;
  {
    // Inside this scope the variation is current, so only the values of the load definition's own
    // variables are copied into wanted.
    VariableValuesContext inVariation(variation);
    wanted.CopyVarValuesFrom(variables);
  }

  std::vector<ISolutionInstanceForReports*> candidates;
  solution.GetSolutionInstances(candidates, loadDef, versionID);
  ISolutionInstanceForReports* instance = FindInstanceOfVariation(candidates, wanted);
  if (!instance) return false;

  AutoVectorOfClonablePtrs<IDerivedDataDefinition> parentLoadDefs;
  std::vector<long> versionIDs;
  instance->GetParentLoadDefinitions(parentLoadDefs, versionIDs);
  ORVEX_ASSERT(versionIDs.size()==parentLoadDefs.size());
  // Pairs are read only up to the shorter of the two lists, so a mismatch in length cannot index
  // past either one.
  const size_t n = std::min(versionIDs.size(), parentLoadDefs.size());
  // Each parent is matched recursively with its own version ID. The recursion stops at an instance
  // with no parents or at a variation no instance has.
  for (size_t i = 0; i < n; ++i) {
    if (!parentLoadDefs[i]) continue;
    if (MatchVariationWithParentLoadDefs(*parentLoadDefs[i], versionIDs[i], target, variation, targetVersionID,
                                         solution))
      return true;
  }
  return false;
}

}  // namespace CentUpdUtils

// Reading a load unit's data from the cache instead of loading it.

namespace CentUpdUtils {

namespace {

// Whether the sweep cache holds every quantity at the sweep variable's current value.
bool HasValuesAtCurrentValue(const MinorSweepCache& cache, const Variable& sweepVariable,
                             const std::set<long>& quantityIDs) {
  // A one-entry column of the variable's type and units holds its current value. The check fails
  // when that column cannot be created or the variable has no current value.
  std::unique_ptr<Column> current(Column::CreateColumn(sweepVariable.GetParameterType(), sweepVariable.GetUnits()));
  Value value;
  if (!current || !sweepVariable.GetCurrentValue(value)) return false;
  current->AppendValue(value);
  return cache.DoesCacheHaveValuesForQuantities(quantityIDs, *current);
}

}  // namespace

bool IsLoadNeeded(SPS2Connectivity& connectivity, const VariableValues& major, const std::set<long>& quantityIDs,
                  ISimValueDataCache& cache, rep::SweepsVariableInfoMediator2& mediator,
                  const DesignSolutionDefinition& dsd, long versionID, const Column* primarySweepColumn) {
  // Special sweeps rely on the cache's connected objects and never use the primary column.
  if (mediator.DoSpecialSweepsExist())
    return IsLoadNeededForSpecialSweeps(connectivity, major, quantityIDs, cache, mediator, dsd, versionID);
  ORVEX_ASSERT(primarySweepColumn);
  return IsLoadNeededForRegularSweeps(connectivity, major, quantityIDs, cache, mediator, dsd, versionID,
                                      primarySweepColumn);
}

// Returns true at the first minor point of the unit whose cache is missing or short. Points
// checked before that gap have already been set in the connectivity.
bool IsLoadNeededForRegularSweeps(SPS2Connectivity& connectivity, const VariableValues& major,
                                  const std::set<long>& quantityIDs, ISimValueDataCache& cache,
                                  rep::SweepsVariableInfoMediator2& mediator, const DesignSolutionDefinition& dsd,
                                  long versionID, const Column* primarySweepColumn) {
  VariableValuesContext majorValues(major);
  const std::vector<Variable*> majorVariables = postp::GetVariablesInVariableValues(major);
  const bool primaryIsMajor = mediator.IsVariableMajor(0);
  // For a major primary the sweep variable is taken from the first unit point that yields a
  // deepest variable, and it is kept for later points.
  Variable* sweepVariable = primaryIsMajor ? nullptr : mediator.GetSweepVariable(0);
  std::unique_ptr<SweepsIteratorBase> minor;
  mediator.CreateMinorSweepsIteratorExcludingSpecialsAndPrimary(minor);
  DegeneracyAwareSweepsIterator it(std::move(minor));
  for (it.Begin(); !it.End(); it.Advance()) {
    const VariableValues& point = it.GetVariableValues();
    if (!IsPointOfTheUnit(point, major)) continue;
    if (primaryIsMajor && !sweepVariable) sweepVariable = postp::GetDeepestVariableInVariableValues(point);
    VariableValuesContext pointValues(point);
    MinorSweepCache* sweepCache = cache.GetMinorSweepCacheAtCurrVarVals(sweepVariable, majorVariables, dsd, versionID);
    if (!sweepCache) return true;
    if (primaryIsMajor) {
      const Column* sweepColumn = sweepCache->GetSweepColumn();
      if (sweepVariable) {
        if (!HasValuesAtCurrentValue(*sweepCache, *sweepVariable, quantityIDs)) return true;
      } else {
        // A cache without a sweep column cannot say how many rows it must hold.
        if (!sweepColumn || !DoQuantityColumnsHaveCount(*sweepCache, quantityIDs, sweepColumn->GetCount())) return true;
      }
      connectivity.SetDataAtCurrVarVals(sweepCache);
    } else {
      Variable* primarySweepOrDeepestMinorVarIfMajorPrimary = sweepVariable;
      ORVEX_ASSERT(primarySweepOrDeepestMinorVarIfMajorPrimary==mediator.GetSweepVariable(0));
      if (!primarySweepColumn || !sweepCache->DoesCacheHaveValuesForQuantities(quantityIDs, *primarySweepColumn))
        return true;
      // The caller's primary column is paired with the cache, and that pair is set as the point's
      // leaf data.
      connectivity.SetDataAtCurrVarVals(new MinorPrimaryConnectivityLeafData(primarySweepColumn, sweepCache));
    }
  }
  // Every point of the unit was found complete in the cache, so no load is needed.
  return false;
}

bool IsLoadNeededForSpecialSweeps(SPS2Connectivity& connectivity, const VariableValues& major,
                                  const std::set<long>& quantityIDs, ISimValueDataCache& cache,
                                  rep::SweepsVariableInfoMediator2& mediator, const DesignSolutionDefinition& dsd,
                                  long versionID) {
  return !FillSpecialSweepConnectivityFromCache(connectivity, major, quantityIDs, cache, mediator, dsd, versionID);
}

namespace {

// A major primary over special families: a push keys its one row on the deepest variable it
// names, the product's own families among them, so the families' values are the rows the cache
// holds. Every row of a minor point's sweep cache is a point of the unit.
bool FillMajorPrimaryConnectivityFromCache(SPS2Connectivity& connectivity, const std::set<long>& quantityIDs,
                                           const MinorVVsCache& vvs, rep::SweepsVariableInfoMediator2& mediator) {
  // Only variables after the primary can be special families; their indices are collected from 1
  // onward.
  std::vector<Variable*> specials;
  for (unsigned i = 1; i < mediator.GetNumVariables(); ++i)
    if (mediator.IsVariableSpecial(i)) specials.push_back(mediator.GetVariable(i));
  std::unique_ptr<SweepsIteratorBase> minor;
  mediator.CreateMinorSweepsIteratorExcludingSpecialsAndPrimary(minor);
  DegeneracyAwareSweepsIterator it(std::move(minor));
  for (it.Begin(); !it.End(); it.Advance()) {
    const VariableValues& point = it.GetVariableValues();
    VariableValuesContext pointValues(point);
    VariableValues named = point;
    // The placeholder value only makes the specials named, so that the deepest-variable search
    // treats them like regular variables.
    for (Variable* special : specials) named.SetVariableValue(special, Value(0.0, Units::kNoUnit));
    Variable* sweepVariable = postp::GetDeepestVariableInVariableValues(named);
    const ConnectedVVObject* sweeps = vvs.GetConnectivityForSweepVar(sweepVariable);
    if (!sweeps) return false;
    // If the point itself names the row variable, the leaf is checked at that single current
    // value. Otherwise every row of the leaf is a point.
    const bool pointNamesTheRow = point.GetVariableValue(sweepVariable) != nullptr;
    auto fill = [&](VVLeafData* datum) {
      auto* leaf = dynamic_cast<MinorSweepCache*>(datum);
      const Column* sweepColumn = leaf ? leaf->GetSweepColumn() : nullptr;
      if (!sweepColumn) return false;
      if (pointNamesTheRow) {
        if (!HasValuesAtCurrentValue(*leaf, *sweepVariable, quantityIDs)) return false;
        connectivity.SetDataAtCurrVarVals(leaf);
        return true;
      }
      if (sweepColumn->GetCount() == 0 || !DoQuantityColumnsHaveCount(*leaf, quantityIDs, sweepColumn->GetCount()))
        return false;
      // Each row makes its sweep value current before the leaf is set. A 3-row column, for
      // example, sets the same leaf at three points.
      for (size_t row = 0; row < sweepColumn->GetCount(); ++row) {
        VariableValues at;
        Value value;
        if (!sweepColumn->GetEntryValue(row, value)) return false;
        at.SetVariableValue(sweepVariable, value);
        VariableValuesContext rowValues(at);
        connectivity.SetDataAtCurrVarVals(leaf);
      }
      return true;
    };
    std::set<Variable*> fixed;
    InsertVariables(fixed, postp::GetVariablesInVariableValues(point));
    // The row variable is left out of the fixed set because it varies inside the connected object.
    fixed.erase(sweepVariable);
    const std::vector<CompositeVVObject*> composites = sweeps->GetCompositeVVObjectsAtCurrVarVals(fixed);
    // With no composites at the current values, the single leaf at those values stands for the
    // point.
    if (composites.empty()) {
      if (!fill(sweeps->GetLeafDataAtCurrVarVals())) return false;
      continue;
    }
    for (const CompositeVVObject* composite : composites)
      for (const CompositeVVObject* object : composite->GetObjects(sweeps->GetPointDepth())) {
        NonNestableCompositeVVObjectContext objectValues(object);
        if (!fill(sweeps->GetDataForCompVVObject(object))) return false;
      }
  }
  return true;
}

}  // namespace

bool FillSpecialSweepConnectivityFromCache(SPS2Connectivity& connectivity, const VariableValues& major,
                                           const std::set<long>& quantityIDs, ISimValueDataCache& cache,
                                           rep::SweepsVariableInfoMediator2& mediator,
                                           const DesignSolutionDefinition& dsd, long versionID) {
  // The special variables are added to the connectivity before any lookup, matching what a push
  // would have done.
  postp::AddNonPrimarySpecialVariablesToConnectivityIfNeeded(connectivity, &mediator);
  VariableValuesContext majorValues(major);
  const std::vector<Variable*> majorVariables = postp::GetVariablesInVariableValues(major);
  MinorVVsCache* vvs = cache.GetMinorVVsCacheAtCurrVarVals(majorVariables, dsd, versionID);
  // A unit with no minor-variation cache has never been stored, so it has to be loaded.
  if (!vvs) return false;
  if (mediator.IsVariableMajor(0))
    return FillMajorPrimaryConnectivityFromCache(connectivity, quantityIDs, *vvs, mediator);
  std::unique_ptr<SweepsIteratorBase> minor;
  mediator.CreateMinorSweepsIteratorExcludingSpecialsAndPrimary(minor);
  DegeneracyAwareSweepsIterator it(std::move(minor));
  ConnectedVVObject* connected = vvs->GetConnectivityForSweepVar(mediator.GetSweepVariable(0));
  if (!connected) return false;
  for (it.Begin(); !it.End(); it.Advance()) {
    if (!IsPointOfTheUnit(it.GetVariableValues(), major)) continue;
    VariableValuesContext pointValues(it.GetVariableValues());
    std::set<Variable*> fixed;
    // The iterator leaves out the primary, so every variable of the point is fixed for the
    // composite lookup.
    InsertVariables(fixed, postp::GetVariablesInVariableValues(it.GetVariableValues()));
    const std::vector<CompositeVVObject*> composites = connected->GetCompositeVVObjectsAtCurrVarVals(fixed);
    if (composites.empty()) {
      auto* leaf = dynamic_cast<MinorSweepCache*>(connected->GetLeafDataAtCurrVarVals());
      if (!leaf || !DoQuantityColumnsMatchSweepColumn(*leaf, quantityIDs)) return false;
      // The leaf data gets no primary column; the row counts are checked against the cache's own
      // sweep or per-quantity primaries.
      connectivity.SetDataAtCurrVarVals(new MinorPrimaryConnectivityLeafData(nullptr, leaf));
      continue;
    }
    for (const CompositeVVObject* composite : composites) {
      for (const CompositeVVObject* object : composite->GetObjects(connected->GetPointDepth())) {
        NonNestableCompositeVVObjectContext objectValues(object);
        auto* leaf = dynamic_cast<MinorSweepCache*>(connected->GetDataForCompVVObject(object));
        if (!leaf || !DoQuantityColumnsMatchSweepColumn(*leaf, quantityIDs)) return false;
        connectivity.SetDataAtCurrVarVals(new MinorPrimaryConnectivityLeafData(nullptr, leaf));
      }
    }
  }
  return true;
}

// Quantity columns may have more rows than count, but not fewer. An empty ID set passes.
bool DoQuantityColumnsHaveCount(const MinorSweepCache& cache, const std::set<long>& quantityIDs, size_t count) {
  for (long id : quantityIDs) {
    const Column* column = cache.GetQuantityColumn(id);
    if (!column || column->GetCount() < count) return false;
  }
  return true;
}

// With a sweep column, every quantity is compared against its row count. Without one, each
// quantity needs its own primary column in a MinorSpecialSweepCache: if quantity 7's primary has 4
// rows, its column needs at least 4.
bool DoQuantityColumnsMatchSweepColumn(const MinorSweepCache& cache, const std::set<long>& quantityIDs) {
  const Column* sweepColumn = cache.GetSweepColumn();
  size_t n = sweepColumn ? sweepColumn->GetCount() : 0;
  for (long id : quantityIDs) {
    if (!sweepColumn) {
      auto* special = dynamic_cast<const MinorSpecialSweepCache*>(&cache);
      const Column* primary = special ? special->GetQuantityPrimaryColumn(id) : nullptr;
      if (!primary) return false;
      n = primary->GetCount();
    }
    const Column* column = cache.GetQuantityColumn(id);
    if (!column || column->GetCount() < n) return false;
  }
  return true;
}

// Going through the set drops duplicate variables.
void InsertVariables(std::set<Variable*>& into, const std::vector<Variable*>& variables) {
  into.insert(variables.begin(), variables.end());
}

}  // namespace CentUpdUtils
