/*
 * Takes the values a solution instance pushes for one loaded unit and stores them, one minor
 * variation per call, in the solution-value cache, then adds the resulting sweep cache to the
 * trace's connectivity when the point set selects that variation. Each call checks that the push
 * belongs to this unit and fits it, and only then writes. A major primary sweep stores a single
 * row keyed on the deepest variable of the minor variation; a minor primary stores the whole
 * pushed primary column, with or without interpolation orders or per-quantity primaries. Two
 * pieces of state are shared across calls: the special variables are added to the connectivity
 * only once, and the minor sweeps iterator is created on first use and then reused.
 */
#include "update/CacheAndConnectivityUpdateHelper2.h"

#include <algorithm>

#include "quantities/ScopedProfiler.h"
#include "quantities/SimValueDataCache.h"
#include "update/SweepsVariableInfoMediator2.h"
#include "orvex/core/Assert.h"
#include "orvex/core/VelDebug.h"
#include "orvex/values/Variable.h"
#include "orvex/values/VariableValuesContext.h"
#include "postorvex/caches/MinorSweepCache.h"
#include "postorvex/columns/Column.h"
#include "postorvex/columns/LinkVariableToColumnContext.h"
#include "postorvex/connectivity/MinorPrimaryConnectivityLeafData.h"
#include "postorvex/connectivity/SPS2Connectivity.h"
#include "postorvex/sweeps/SweepsAbstraction.h"
#include "postorvex/sweeps/SweepsIterator.h"
#include "postorvex/connectivity/PostpPopulationUtils.h"

namespace rep {

// The variable list is worked out once from the unit's major variation, and every cache lookup and
// update made through this helper reuses it.
CacheAndConnectivityUpdateHelper2::CacheAndConnectivityUpdateHelper2(SPS2Connectivity* connectivity,
                                                                     const DesignSolutionDefinition& dsd,
                                                                     long versionID,
                                                                     const VariableValues& majorVariation,
                                                                     SweepsVarInfoAbstraction* sweepsInfo,
                                                                     SimValueDataCache* dataCache)
    : mMajorVariation(majorVariation), mMajorVariables(postp::GetVariablesInVariableValues(majorVariation)),
      mSweepsInfo(sweepsInfo), mConnectivity(connectivity), mDesignSolution(dsd), mVersionID(versionID),
      mDataCache(dataCache) {}

CacheAndConnectivityUpdateHelper2::~CacheAndConnectivityUpdateHelper2() = default;

void CacheAndConnectivityUpdateHelper2::AddNonPrimarySpecialVariablesOnce() {
  // A null connectivity returns without setting the flag, so a later call with a connectivity
  // present would still add the variables.
  if (mSpecialVariablesAdded || !mConnectivity) return;
  postp::AddNonPrimarySpecialVariablesToConnectivityIfNeeded(*mConnectivity, mSweepsInfo);
  mSpecialVariablesAdded = true;
}

bool CacheAndConnectivityUpdateHelper2::IsPushForThisUnit(const VariableValues& minorVariation) const {
  // The minor variation is made current over the unit's: a major value of its own would redirect
  // the push into another unit. A value the point set takes for the unit's (in other units, or
  // rounded) is the unit's.
  if (!SweepsIterator::AgreesWith(minorVariation, mMajorVariation)) {
    ORVEX_ASSERT(!"pushed variation names a major variable at another value");
    return false;
  }
  // A swept variable left out would key the unit's sweep cache without it, so that every value
  // of it shares one cache.
  VariableValues constants;
  if (auto* mediator = dynamic_cast<SweepsVariableInfoMediator2*>(mSweepsInfo))
    mediator->GetConstantVariableValues(constants);
  // The unit's own values count too: where the host has the engine classify nothing, its variables
  // are swept minor ones, and the product rightly leaves them to the unit, which keys them.
  for (unsigned i = 1; i < mSweepsInfo->GetNumVariables(); ++i) {
    const Variable* variable = mSweepsInfo->GetVariable(i);
    if (!variable || mSweepsInfo->IsVariableMajor(i) || constants.GetVariableValue(variable) ||
        mMajorVariation.GetVariableValue(variable))
      continue;
    if (!minorVariation.GetVariableValue(variable)) {
      ORVEX_ASSERT(!"pushed variation leaves out a swept minor variable");
      return false;
    }
  }
  return true;
}

bool CacheAndConnectivityUpdateHelper2::IsSelectedByThePointSet(const VariableValues& minorVariation) {
  auto* mediator = dynamic_cast<SweepsVariableInfoMediator2*>(mSweepsInfo);
  // Without a mediator, or without a minor sweeps iterator, there is nothing to filter against, so
  // every push counts as selected.
  if (!mediator) return true;
  if (!mMinorSweeps) mediator->CreateMinorSweepsIteratorExcludingSpecialsAndPrimary(mMinorSweeps);
  if (!mMinorSweeps) return true;
  // A product may leave out the variables the point set holds constant and those of the unit.
  VariableValues point;
  mediator->GetConstantVariableValues(point);
  point.Merge(mMajorVariation, true);
  point.Merge(minorVariation, true);
  VariableValues selected;
  return mMinorSweeps->IsConstituent(point, selected, nullptr);
}

void CacheAndConnectivityUpdateHelper2::LogCall(const wchar_t* format, const VariableValues& minorVariation) const {
  // The format must take, in order, the solution ID, the version ID, the major key and the minor
  // key.
  if (!VelDebug::IsOn(1)) return;
  VelDebug::Printf(1, format, mDesignSolution.GetSolutionID(), mVersionID, mMajorVariation.GetVariationKey(true),
                   minorVariation.GetVariationKey(true));
}

void CacheAndConnectivityUpdateHelper2::SetQuantityValues(const VariableValues& minorVariation,
                                                          const std::vector<long>& quantityIDs,
                                                          const std::vector<const Column*>& quantityValues,
                                                          Column& primaryValues, const AString& tag) {
  ScopedProfiler profile("CacheAndConnectivityUpdateHelper2::SetQuantityValues");
  LogCall(L"CoreCentUpd: Products calling SetQuantityValues for SolnID[%d], VersID[%d], MajorVV[%s], "
          L"MinorVVExclPrimary[%s]\n",
          minorVariation);
  // The plain push is the orders path with an empty orders map, so both entry points share the
  // same checks.
  SetQuantityValuesWithInterpolationOrders(minorVariation, quantityIDs, {}, quantityValues, primaryValues, tag);
}

void CacheAndConnectivityUpdateHelper2::SetQuantityValuesWithInterpolationOrders(
    const VariableValues& minorVariation, const std::vector<long>& quantityIDs,
    const std::map<long, const CharColumn*>& orders, const std::vector<const Column*>& quantityValues,
    Column& primaryValues, const AString& tag) {
  ScopedProfiler profile("CacheAndConnectivityUpdateHelper2::SetQuantityValuesWithInterpolationOrders");
  // If the sweeps info, connectivity or cache is missing, the call is dropped without any
  // assertion.
  if (!mSweepsInfo || !mConnectivity || !mDataCache) return;
  const bool isPrimarySweepMajor = mSweepsInfo->IsVariableMajor(0);
  const bool isSpecial = mSweepsInfo->IsVariableSpecial(0);
  // Interpolation orders are handled only for a minor, special primary. Any other layout drops the
  // orders and runs again with an empty map, which passes this check on the second pass.
  if (!orders.empty() && (isPrimarySweepMajor || !isSpecial)) {
    ORVEX_ASSERT(!"Call SetQuantityValues directly. We only handle interp orders for primary minor specials for now");
    SetQuantityValuesWithInterpolationOrders(minorVariation, quantityIDs, {}, quantityValues, primaryValues, tag);
    return;
  }
  LogCall(L"CoreCentUpd: SetQuantityValuesWithInterpolationOrders called for SolnID[%d], VersID[%d], MajorVV[%s], "
          L"MinorVVExclPrimary[%s]\n",
          minorVariation);
  // This check runs before anything is written, so a rejected push leaves both the cache and the
  // connectivity untouched.
  if (!IsPushForThisUnit(minorVariation)) return;
  ISimValueDataCache& cache = *mDataCache;
  Variable* primaryVariable = mSweepsInfo->GetVariable(0);

  // With a major primary, each push carries exactly one primary value, which is the unit's own
  // value.
  if (isPrimarySweepMajor) {
    const Column& primaryColValues = primaryValues;
    ORVEX_ASSERT(primaryColValues.GetCount() == 1);
    // Without a value there is no point to store.
    if (primaryValues.GetCount() == 0 || !primaryVariable) return;
    // The families over a special variable are keyed on it as over a regular one.
    if (mSweepsInfo->DoSpecialSweepsExist()) AddNonPrimarySpecialVariablesOnce();
    // The primary's value is removed from the major context because that value is supplied through
    // the linked column instead.
    VariableValues majorWithoutPrimary = mMajorVariation;
    majorWithoutPrimary.RemoveVariableValue(primaryVariable);
    VariableValuesContext majorValues(majorWithoutPrimary);
    VariableValuesContext minorValues(minorVariation);
    Variable* sweepVariable = postp::GetDeepestVariableInVariableValues(minorVariation);
    std::vector<Variable*> minorVariables = postp::GetVariablesInVariableValues(minorVariation);
    // The deepest minor variable becomes the row key of the sweep cache. The cache is keyed on the
    // remaining minor variables, so that variable has to be removed from the list.
    minorVariables.erase(std::remove(minorVariables.begin(), minorVariables.end(), sweepVariable), minorVariables.end());
    LinkVariableToColumnContext link(primaryValues, primaryVariable);
    // Row 0 is the only row of the push. The column is set to that row for the cache update and
    // the connectivity point, then set back to -1 before the link is released.
    primaryValues.SetValue(0);
    MinorSweepCache* sweepCache =
        cache.UpdateCacheForMajorPrimaryAtCurrVarVal(sweepVariable, mMajorVariables, minorVariables, mDesignSolution,
                                                     mVersionID, primaryValues, quantityIDs, quantityValues, tag);
    if (sweepCache && IsSelectedByThePointSet(minorVariation)) mConnectivity->AddPointAtCurrVarVals(sweepCache);
    primaryValues.SetValue(-1);
    return;
  }

  // With a minor primary, the whole primary column of the push is stored as the sweep of a single
  // cache entry.
  if (mSweepsInfo->DoSpecialSweepsExist()) AddNonPrimarySpecialVariablesOnce();
  const std::vector<Variable*> minorVariables = postp::GetVariablesInVariableValues(minorVariation);
  MinorSweepCache* sweepCache = nullptr;
  // The major and minor values stay current for the rest of the method, so the cache entry and the
  // connectivity point are keyed at them.
  VariableValuesContext majorValues(mMajorVariation);
  VariableValuesContext minorValues(minorVariation);
  {
    ScopedProfiler update(
        "CacheAndConnectivityUpdateHelper2::SetQuantityValuesWithInterpolationOrders_UpdateCacheForMinorSweepAtCurrVarVal");
    if (!orders.empty()) {
      ORVEX_ASSERT(isSpecial==true && isPrimarySweepMajor==false);
      sweepCache = cache.UpdateCacheForMinorSpecialSweepWithInterpolationOrders(
          primaryVariable, mMajorVariables, minorVariables, mDesignSolution, mVersionID, primaryValues, quantityIDs,
          orders, quantityValues, tag);
    } else {
      sweepCache = cache.UpdateCacheForMinorSweepAtCurrVarVal(primaryVariable, isSpecial, mMajorVariables,
                                                              minorVariables, mDesignSolution, mVersionID,
                                                              primaryValues, quantityIDs, quantityValues, tag);
    }
  }
  ScopedProfiler leaf(
      "CacheAndConnectivityUpdateHelper2::SetQuantityValuesWithInterpolationOrders_CreateMinorPrimaryConnectivityLeafData");
  // A special primary passes no primary column to the leaf data; a regular primary passes the
  // caller's column.
  if (sweepCache && IsSelectedByThePointSet(minorVariation))
    mConnectivity->AddPointAtCurrVarVals(new MinorPrimaryConnectivityLeafData(isSpecial ? nullptr : &primaryValues, sweepCache));
}

// Per-quantity primaries are accepted only when the primary is a minor special sweep; any other
// layout asserts and returns. The data4 column is passed where the other paths pass the primary
// column.
void CacheAndConnectivityUpdateHelper2::SetQuantityValuesWithPerQuantityPrimaries(
    const VariableValues& minorVariation, const std::vector<long>& quantityIDs,
    const std::map<long, Column*>& primaries, const std::vector<const Column*>& quantityValues, Column& data4,
    const AString& tag) {
  ScopedProfiler profile("CacheAndConnectivityUpdateHelper2::SetQuantityValuesWithPerQuantityPrimaries");
  if (!mSweepsInfo || !mConnectivity || !mDataCache) return;
  const bool isSpecial = mSweepsInfo->IsVariableSpecial(0);
  const bool isPrimarySweepMajor = mSweepsInfo->IsVariableMajor(0);
  ORVEX_ASSERT(isSpecial);
  if (!isSpecial) return;
  ORVEX_ASSERT(!isPrimarySweepMajor);
  if (isPrimarySweepMajor) return;
  if (VelDebug::IsOn(1)) {
    LogCall(L"CoreCentUpd: SetQuantityValuesWithPerQuantityPrimaries called for SolnID[%d], VersID[%d], "
            L"MajorVV[%s], MinorVVExclPrimary[%s]\n",
            minorVariation);
    VelDebug::Printf(1, L"CoreCentUpd: SetQuantityValuesWithPerQuantityPrimaries: Number of primary values per "
                        L"quantity id:");
    for (const auto& entry : primaries)
      VelDebug::Printf(1, L"\"%d - %d\" ", entry.first, entry.second ? static_cast<long>(entry.second->GetCount()) : 0L);
    VelDebug::Printf(1, L"\n");
  }
  ORVEX_ASSERT_TEXT(mSweepsInfo->DoSpecialSweepsExist(), "mSweepsInfo.DoSpecialSweepsExist()");
  if (!IsPushForThisUnit(minorVariation)) return;
  // Unlike the other paths, the special variables are added here without checking
  // DoSpecialSweepsExist, which is only asserted above.
  AddNonPrimarySpecialVariablesOnce();
  const std::vector<Variable*> minorVariables = postp::GetVariablesInVariableValues(minorVariation);
  VariableValuesContext majorValues(mMajorVariation);
  VariableValuesContext minorValues(minorVariation);
  ISimValueDataCache& cache = *mDataCache;
  MinorSweepCache* sweepCache = cache.UpdateCacheForMinorSpecialSweepWithPerQuantityPrimaries(
      mSweepsInfo->GetVariable(0), mMajorVariables, minorVariables, mDesignSolution, mVersionID, data4, quantityIDs,
      primaries, quantityValues, tag);
  if (sweepCache && IsSelectedByThePointSet(minorVariation))
    mConnectivity->AddPointAtCurrVarVals(new MinorPrimaryConnectivityLeafData(nullptr, sweepCache));
}

}  // namespace rep
