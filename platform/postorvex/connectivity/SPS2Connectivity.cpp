/*
 * Owns the variation tree and every MinorPrimaryConnectivityLeafData handed to it. Special
 * variables are added as tree levels. Owned data are deleted when the tree drops them or a new
 * datum replaces them. Population reports curves one at a time, building a table of node, point
 * count and running offset, so a trace point index maps to its curve by binary search. Any change
 * to the tree's shape clears that table and the surface cache. Each subclass turns a located point
 * back into variable values: the major-primary one walks the curve's point nodes, and the
 * minor-primary one reads the primary from the leaf's column or sweep cache.
 */
#include "postorvex/connectivity/SPS2Connectivity.h"

#include <algorithm>
#include <list>

#include "orvex/core/Assert.h"
#include "orvex/values/Value.h"
#include "postorvex/caches/MinorSpecialSweepCache.h"
#include "postorvex/caches/MinorSweepCache.h"
#include "postorvex/columns/Column.h"
#include "postorvex/connectivity/CompositeVVObject.h"
#include "postorvex/connectivity/ConnectedVVObject.h"
#include "postorvex/connectivity/MinorPrimaryConnectivityLeafData.h"

SPS2Connectivity::Visitor::~Visitor() = default;

SPS2Connectivity::SPS2Connectivity(ConnectedVVObject* connected) : m_connected(connected) {}

SPS2Connectivity::~SPS2Connectivity() {
  // Only data in m_owned are deleted; any other datum set on a point stays with its owner.
  for (VVLeafData* data : m_owned) delete data;
}

bool SPS2Connectivity::Owns(const VVLeafData* data) const {
  // The const_cast only matches the set's key type for the lookup; nothing is modified.
  return m_owned.count(const_cast<VVLeafData*>(data)) != 0;
}

void SPS2Connectivity::GetVariables(std::vector<Variable*>& out) const {
  if (!m_connected) return;
  // Specials already in the tree are skipped here and appended after, so they come last, in the
  // order they were added.
  for (Variable* v : m_connected->GetVariables())
    if (std::find(m_specials.begin(), m_specials.end(), v) == m_specials.end()) out.push_back(v);
  out.insert(out.end(), m_specials.begin(), m_specials.end());
}

bool SPS2Connectivity::AddSpecialVariable(Variable* variable) {
  if (!m_connected || !variable) return false;
  const std::vector<Variable*>& levels = m_connected->GetVariables();
  if (std::find(levels.begin(), levels.end(), variable) != levels.end()) return false;
  // If the primary is the deepest level, the special goes just above it so curves still run along
  // the primary. The former points go, their owned data are deleted, and the curve and surface
  // tables are cleared. Otherwise the special becomes the deepest level and the former points
  // become inner nodes.
  if (IsPrimaryTheDeepestLevel()) {
    std::list<VVLeafData*> removed;
    m_connected->AddLevelAboveDeepest(variable, removed);
    for (VVLeafData* data : removed)
      if (m_owned.erase(data)) delete data;
    ResetPointCurveData();
  } else {
    m_connected->AddDeepestLevel(variable);
  }
  m_specials.push_back(variable);
  return true;
}

void SPS2Connectivity::Replace(VVLeafData* old, VVLeafData* data) {
  // Only MinorPrimaryConnectivityLeafData is taken into ownership.
  if (data && dynamic_cast<MinorPrimaryConnectivityLeafData*>(data)) m_owned.insert(data);
  // The old datum is deleted only when owned and different from the new one, so setting the same
  // pointer again keeps it alive.
  if (old && old != data && m_owned.erase(old)) delete old;
}

void SPS2Connectivity::AddPointAtCurrVarVals(VVLeafData* data) {
  if (!m_connected) return;
  // The old datum is read before it is overwritten so it can be released afterwards.
  VVLeafData* old = m_connected->GetLeafDataAtCurrVarVals();
  m_connected->SetLeafDataAtCurrVarVals(data);
  Replace(old, data);
}

void SPS2Connectivity::SetDataAtCurrVarVals(VVLeafData* data) {
  if (!m_connected) return;
  // The points along special levels are made as their values come (from the product or the
  // cache); only a tree without such levels is complete before its data is set.
  if (m_specials.empty() && !m_connected->HasPointAtCurrVarVals()) ORVEX_ASSERT(!"no point at the current values");
  AddPointAtCurrVarVals(data);
}

void SPS2Connectivity::DeleteAssociatedStructures(const VariableValues& major) {
  if (!m_connected) return;
  std::list<VVLeafData*> removed;
  m_connected->DeleteBranchesAssociatedWithVariableValue(removed, major);
  // The removed list can hold nulls from points without a datum; those are skipped.
  for (VVLeafData* data : removed)
    if (data && m_owned.erase(data)) delete data;
  // Removed nodes may be listed as curves or surfaces, so both tables are cleared.
  ResetPointCurveData();
}

void SPS2Connectivity::ResetPointCurveData() {
  m_curves.clear();
  m_numPoints = 0;
  m_surfacesComputed = false;
  m_surfaces.clear();
  m_surfaceCurveCounts.clear();
}

void SPS2Connectivity::UpdatePointCurveDataSerially(const CompositeVVObject* curveObject, unsigned curveIndex,
                                                    unsigned numPoints) {
  // Curves must come in order, each index equal to the count so far; any other report asserts and
  // is ignored. For example, after curves of 5 and 3 points, the next must be index 2, and it gets
  // offset 8.
  ORVEX_ASSERT(curveIndex==GetFamilyCount());
  if (curveIndex != GetFamilyCount()) return;
  m_curves.push_back(Curve{curveObject, numPoints, m_numPoints});
  m_numPoints += numPoints;
}

unsigned SPS2Connectivity::GetNumPointsInFamily(unsigned family) const {
  return family < m_curves.size() ? m_curves[family].numPoints : 0;
}

unsigned SPS2Connectivity::GetFamilyOffset(unsigned family) const {
  // Past the end this returns the total, so the offset of GetFamilyCount() equals GetNumPoints().
  return family < m_curves.size() ? m_curves[family].offset : m_numPoints;
}

namespace {

// Takes the node's values, or empty ones for a null node, and drops the primary, which varies
// along the curve.
void ValuesWithout(VariableValues& out, const CompositeVVObject* node, const Variable* primary) {
  out = node ? node->GetVariableValues() : VariableValues();
  if (primary) out.RemoveVariableValue(primary);
}

}  // namespace

void SPS2Connectivity::GetVariableValuesForCurve(VariableValues& out, unsigned family) const {
  if (family >= m_curves.size()) {
    out.clear();
    return;
  }
  ValuesWithout(out, m_curves[family].object, GetPrimaryForValues());
}

void SPS2Connectivity::SetSurfaceInfoCache(const std::vector<const CompositeVVObject*>& surfaces,
                                           const std::vector<unsigned>& curveCounts) {
  m_surfaces = surfaces;
  m_surfaceCurveCounts = curveCounts;
  // The counts are padded with zeros or cut to match the number of surfaces.
  m_surfaceCurveCounts.resize(m_surfaces.size(), 0);
  m_surfacesComputed = true;
}

unsigned SPS2Connectivity::GetNumCurvesInSurface(unsigned surface) const {
  return surface < m_surfaceCurveCounts.size() ? m_surfaceCurveCounts[surface] : 0;
}

void SPS2Connectivity::GetVariableValuesForSurface(VariableValues& out, unsigned surface) const {
  if (surface >= m_surfaces.size()) {
    out.clear();
    return;
  }
  ValuesWithout(out, m_surfaces[surface], GetPrimaryForValues());
}

bool SPS2Connectivity::LocatePoint(int point, unsigned& family, unsigned& indexInFamily) const {
  if (point < 0 || static_cast<unsigned>(point) >= m_numPoints) return false;
  // Finds the first curve whose offset exceeds the point; the one before holds it. With offsets 0,
  // 5, 8, point 6 stops at index 2 and steps back to family 1, giving index 6 - 5 = 1. A curve of
  // zero points shares its offset with the next one and is never chosen.
  auto it = std::upper_bound(m_curves.begin(), m_curves.end(), static_cast<unsigned>(point),
                             [](unsigned p, const Curve& c) { return p < c.offset; });
  if (it == m_curves.begin()) return false;
  --it;
  family = static_cast<unsigned>(it - m_curves.begin());
  indexInFamily = static_cast<unsigned>(point) - it->offset;
  return indexInFamily < it->numPoints;
}

MajorPrimarySPS2Connectivity::MajorPrimarySPS2Connectivity(ConnectedVVObject* connected)
    : SPS2Connectivity(connected) {}

MajorPrimarySPS2Connectivity::~MajorPrimarySPS2Connectivity() = default;

const Variable* MajorPrimarySPS2Connectivity::GetPrimaryForValues() const {
  const ConnectedVVObject* c = GetConnectedVVObject();
  // The front variable is the deepest level, along which each curve runs.
  return c && !c->GetVariables().empty() ? c->GetVariables().front() : nullptr;
}

VariableValues MajorPrimarySPS2Connectivity::GetVariableValuesAtPointIndex(int point, long) const {
  unsigned family = 0, k = 0;
  if (!LocatePoint(point, family, k)) return VariableValues();
  const ConnectedVVObject* c = GetConnectedVVObject();
  const CompositeVVObject* curve = GetCurveObject(family);
  if (!c || !curve) return VariableValues();
  unsigned seen = 0;
  // Only point nodes with a datum are counted, so the k-th such node is the answer; a point
  // without a datum takes no index.
  for (const CompositeVVObject* p : curve->GetObjects(c->GetPointDepth())) {
    if (!c->GetDataForCompVVObject(p)) continue;
    if (seen++ == k) return p->GetVariableValues();
  }
  return VariableValues();
}

MinorPrimarySPS2Connectivity::MinorPrimarySPS2Connectivity(Variable* primary, bool special,
                                                           ConnectedVVObject* connected)
    : SPS2Connectivity(connected), m_primary(primary), m_special(special) {}

MinorPrimarySPS2Connectivity::~MinorPrimarySPS2Connectivity() = default;

void MinorPrimarySPS2Connectivity::GetVariables(std::vector<Variable*>& out) const {
  // The primary comes before the base's tree variables and specials.
  out.push_back(m_primary);
  SPS2Connectivity::GetVariables(out);
}

VariableValues MinorPrimarySPS2Connectivity::GetVariableValuesAtPointIndex(int point, long quantityID) const {
  unsigned family = 0, k = 0;
  if (!LocatePoint(point, family, k)) return VariableValues();
  const ConnectedVVObject* c = GetConnectedVVObject();
  const CompositeVVObject* leaf = GetCurveObject(family);
  if (!c || !leaf) return VariableValues();
  // The reported node is a tree point standing for a whole curve; its values do not include the
  // primary.
  VariableValues out = leaf->GetVariableValues();
  auto* data = dynamic_cast<const MinorPrimaryConnectivityLeafData*>(c->GetDataForCompVVObject(leaf));
  const Column* primary = data ? data->GetPrimaryColumn() : nullptr;
  // The primary column is looked up in order: the datum's own, then the cache's sweep column,
  // then, for a special sweep cache, the column for this quantity.
  if (!primary && data && data->GetMinorSweepCache()) {
    const MinorSweepCache* cache = data->GetMinorSweepCache();
    primary = cache->GetSweepColumn();
    auto* special = dynamic_cast<const MinorSpecialSweepCache*>(cache);
    if (!primary && special) primary = special->GetQuantityPrimaryColumn(quantityID);
  }
  Value v;
  // Entry k gives the primary's value. If no column or entry is found, the values come back
  // without the primary.
  if (primary && m_primary && primary->GetEntryValue(k, v)) out.SetVariableValue(m_primary, v);
  return out;
}
