/*
 * Each instance drives one trace through a centralized update. The constructor resolves the trace
 * definition, the solution's context and load definition, the version ID, and the quantity parser
 * together with its quantity info. GetNeededLoadUnits lists the major sweep points whose data the
 * cache cannot supply and records them in mNeededLoadUnits. NotifyOnLoad then has each loaded
 * unit's solution instance push values into a CacheAndConnectivityUpdateHelper2, and removes the
 * unit from that map once the push succeeds. NotifyDoneUpdate must come last: it flags the trace
 * for another update if any unit is still missing, populates the trace, and deletes this object.
 */
#include "update/CentUpdTraceDefObject.h"

#include "update/CacheAndConnectivityUpdateHelper2.h"
#include "update/CentUpdUtils.h"
#include "Gravik/ITraceDataInterfaces.h"
#include "reports/GravikUtils.h"
#include "tracedata/ReportDataManager.h"
#include "reports/ReportManager.h"
#include "quantities/ScopedProfiler.h"
#include "quantities/SimValueDataCache.h"
#include "update/SweepsVariableInfoMediator2.h"
#include "reports/TraceDefinition.h"
#include "update/TraceExtendedLoadInfo.h"
#include "quantities/VersionedQuantityParser.h"
#include "hostapi/ISolutionContextObject.h"
#include "hostapi/ISolutionForReports.h"
#include "hostapi/ISolutionInstanceForReports.h"
#include "hostapi/ISolutionManagerForReports.h"
#include "orvex/centupd/IProgressMonitor.h"
#include "orvex/core/Assert.h"
#include "orvex/core/Ids.h"
#include "orvex/core/VelDebug.h"
#include "postorvex/columns/Column.h"
#include "postorvex/connectivity/SPS2Connectivity.h"
#include "postorvex/quantities/CompositeReferencedPostprocessingQuantityMsg.h"
#include "postorvex/sweeps/SubsweepsAdapter.h"
#include "postorvex/sweeps/SynchronizedMembersContext.h"
#include "postorvex/sweeps/SweepsIterator.h"
#include "postorvex/connectivity/PostpPopulationUtils.h"

namespace rep {

SolutionLoadContext::SolutionLoadContext() = default;
SolutionLoadContext::~SolutionLoadContext() {
  loadDefinition.reset();
  context.reset();
}

// mLoadContext is always allocated, so later methods dereference it without checking. A lookup
// that fails leaves mTraceDefinition null, and GetNeededLoadUnits then requests nothing.
CentUpdTraceDefObject::CentUpdTraceDefObject(AbstractDynamicTraceData* traceData,
                                             SweepsVariableInfoMediator2* mediator, SubsweepsAdapter* subsweeps,
                                             const std::vector<VariableValues>& explicitVariations,
                                             bool updateConnectivityOnly)
    : mTraceData(traceData), mSweepsMediator(mediator), mSubsweeps(subsweeps),
      mExplicitVariations(explicitVariations), mQuantityParser(nullptr), mQuantityInfo(nullptr),
      mLoadContext(new SolutionLoadContext), mTraceDefinition(nullptr),
      mUpdateConnectivityOnly(updateConnectivityOnly) {
  ReportManager* manager = mTraceData ? mTraceData->GetReportDataManager().GetManager() : nullptr;
  IBaseTraceDefinition* base = manager ? manager->GetTraceDefinition(mTraceData->GetTraceDefID()) : nullptr;
  auto* tdef = dynamic_cast<TraceDefinition*>(base);
  ORVEX_ASSERT(tdef);
  mTraceDefinition = tdef;
  if (!tdef) return;
  mLoadContext->dsd = tdef->GetDesignSolutionDefinition();
  ISolutionManagerForReports* solMgr = manager->GetISolutionManagerForReports();
  ISolutionForReports* sde = solMgr ? solMgr->GetSolution(mLoadContext->dsd.GetSolutionID()) : nullptr;
  ORVEX_ASSERT(sde);
  if (sde) {
    ISolutionContextObject* context = nullptr;
    IDerivedDataDefinition* load = nullptr;
    sde->BuildContextObjects(mLoadContext->dsd.GetReportTypeSolutionDefinition(), context, load);
    mLoadContext->context.reset(context);
    mLoadContext->loadDefinition.reset(load);
    // The version ID is taken from the load definition, so it is assigned only when the solution
    // built one.
    if (load) mVersionID = sde->GetVersionIDForPostprocessing(*load);
  }
  IValueParser* parser = CreateVersionedQuantityParser(solMgr, manager->GetIOutputVariableMgrForEdit(),
                                                       manager->GetISimValueInfoCache(), mLoadContext->dsd);
  // A parser that is not a VersionedQuantityParser is discarded and no quantity info is built.
  mQuantityParser = parser ? dynamic_cast<VersionedQuantityParser*>(parser) : nullptr;
  if (mQuantityParser) mQuantityInfo = AddSimValueQuantitiesOfExpression(*mQuantityParser, mTraceDefinition, true);
}

// The object owns the subsweeps, the mediator, the quantity info, the parser and the load context.
// The parser is freed through its queriable interface pointer.
CentUpdTraceDefObject::~CentUpdTraceDefObject() {
  delete mSubsweeps;
  delete mSweepsMediator;
  delete mQuantityInfo;
  if (mQuantityParser) delete mQuantityParser->GetInterfaceQueriable();
  delete mLoadContext;
}

long CentUpdTraceDefObject::GetSolutionID() const { return mLoadContext->dsd.GetSolutionID(); }

long CentUpdTraceDefObject::GetTraceDefinitionID() const { return mTraceData ? mTraceData->GetTraceDefID() : id::invalidID; }

long CentUpdTraceDefObject::GetReportID() const {
  ReportManager* manager = mTraceData ? mTraceData->GetReportDataManager().GetManager() : nullptr;
  return manager ? manager->GetReportIDOfTrace(GetTraceDefinitionID()) : id::invalidID;
}

AbstractQuantityInfo* CentUpdTraceDefObject::GetQuantityInfo() const {
  ORVEX_ASSERT(mQuantityInfo);
  return mQuantityInfo;
}

SweepsVariableInfoMediator2* CentUpdTraceDefObject::GetSweepsMediator() const {
  ORVEX_ASSERT(mSweepsMediator);
  return mSweepsMediator;
}

bool CentUpdTraceDefObject::HasConnectivity() const { return mTraceData && mTraceData->GetConnectivity() != nullptr; }

void CentUpdTraceDefObject::GetNeededLoadUnits(std::vector<CentralizedLoadUnitInfo>& units) {
  if (!HasConnectivity()) return;
  // Later calls replay only the units still recorded. Units that have already loaded were removed
  // from the map, so they are not requested again.
  if (mLoadUnitsGathered) {
    for (const auto& entry : mNeededLoadUnits) units.push_back(entry.second);
    return;
  }
  // What the update cannot do without: it then asks for nothing and, never having gathered its
  // units, the trace stays to be updated.
  if (!mQuantityInfo || !mQuantityParser || !mSweepsMediator || !mSubsweeps || !mTraceDefinition ||
      !mLoadContext->loadDefinition)
    return;
  // Data taken out of its manager asks for nothing more.
  ReportManager* manager = mTraceData->GetReportDataManager().GetManager();
  if (!manager) return;
  // The flag is set before the loop, so a call that finds every point already cached still counts
  // as gathered.
  mLoadUnitsGathered = true;
  QuantityIDMap quantities;
  MapLeafQuantitiesToSimValueIDs(quantities, *GetQuantityInfo(), manager->GetISimValueInfoCache(), mLoadContext->dsd,
                                 mVersionID);
  TraceExtendedLoadInfo info(quantities, GetObjectID(), mLoadContext->context.get(), mSubsweeps, mExplicitVariations,
                             mSweepsMediator);
  SolutionLoadDefinition load(mLoadContext->dsd.GetDesignID(), GetSolutionID(), mLoadContext->loadDefinition.get());
  ORVEX_ASSERT(mSubsweeps->size()>0);
  // This copy of the first subsweep's values is what regular sweeps compare the cache against.
  std::unique_ptr<Column> primary(mSubsweeps->size() > 0 ? (*mSubsweeps)[0].CreateCopyOfValues() : nullptr);
  std::set<long> ids;
  // Several quantities can map to the same value ID, so the set collects each ID only once.
  for (const auto& q : quantities) ids.insert(q.second);
  VariableValues design;
  if (ISolutionManagerForReports* solMgr = manager->GetISolutionManagerForReports())
    solMgr->GetSolutionVariation(design, GetSolutionID(), mTraceDefinition->GetDesignInstanceID(),
                                 mLoadContext->dsd.GetReportTypeSolutionDefinition());
  const VariableValues& dependent = mSweepsMediator->GetDependentVariableValues();
  ISimValueDataCache* cache = mTraceData->GetReportDataManager().GetISimValueDataCacheForEdit();
  // One iterator serves every point: its constituent test keeps no state between points.
  std::unique_ptr<SweepsIteratorBase> major;
  mSweepsMediator->CreateMajorSweepsIterator(major);
  for (const auto& entry : mSweepsMediator->GetAllSweepPointsVariableValues().GetPointPositions()) {
    const VariableValues& point = entry.first;
    VariableValues majorPart;
    // The design variation is passed to the constituent test, and majorPart receives the major
    // portion of the point.
    if (!major->IsConstituent(point, majorPart, &design)) continue;
    if (!postp::DoesConstantVVHaveComputedDependentVV(point, dependent, &majorPart)) continue;
    // In connectivity-only mode every point is requested. Otherwise IsLoadNeeded both checks the
    // cache and, for a point it finds complete, fills the connectivity from the cache, so that
    // point needs no load.
    if (!mUpdateConnectivityOnly && cache && mTraceData->GetConnectivity() &&
        !CentUpdUtils::IsLoadNeeded(*mTraceData->GetConnectivity(), point, ids, *cache, *mSweepsMediator,
                                    mLoadContext->dsd, mVersionID, primary.get()))
      continue;
    CentralizedLoadUnitInfo unit(load, mVersionID, point);
    unit.AddExtendedLoadInfo(info);
    units.push_back(unit);
    mNeededLoadUnits.emplace(point, unit);
    VelDebug::Printf(3, L"CoreCentUpd: TraceData[%d] needs SolnID[%d], VersID[%d], instance [%s]\n",
                     mTraceData->GetTraceDefID(), GetSolutionID(), mVersionID, point.GetVariationKey(true));
  }
}

void CentUpdTraceDefObject::NotifyOnLoad(const CentralizedLoadUnitInfo& unit, IProgressMonitor* monitor) {
  ScopedProfiler profile("CentUpdTraceDefObject::NotifyOnLoad");
  if (!mTraceData) return;
  const VariableValues& major = unit.GetMajorVariableValues();
  // In connectivity-only mode nothing is pushed; the connectivity for the requested point is
  // rebuilt from the cache.
  if (mUpdateConnectivityOnly) {
    // A point the cache no longer holds stays requested: the trace is then offered the next update.
    auto requested = mNeededLoadUnits.find(major);
    if (requested != mNeededLoadUnits.end() && UpdateSpecialSweepConnectivityFromCache(unit))
      mNeededLoadUnits.erase(requested);
    return;
  }
  const TraceExtendedLoadInfo* info = nullptr;
  // A unit can carry load info for several traces; only the entry with this trace's ID is used.
  for (size_t i = 0; i < unit.GetNumExtendedLoadInfos() && !info; ++i) {
    auto* candidate = dynamic_cast<const TraceExtendedLoadInfo*>(unit.GetExtendedLoadInfo(i));
    if (candidate && candidate->GetTraceDefinitionID() == mTraceData->GetTraceDefID()) info = candidate;
  }
  if (!info) return;
  auto requested = mNeededLoadUnits.find(major);
  // A unit this trace never requested, or has already filled, is ignored.
  if (requested == mNeededLoadUnits.end()) return;
  if (monitor && monitor->IsAbandoned()) return;
  ISolutionInstanceForReports* instance = mSweepsMediator->GetAllSweepPointsVariableValues().FindInstance(major);
  SPS2Connectivity* connectivity = mTraceData->GetConnectivity();
  auto* cache = dynamic_cast<SimValueDataCache*>(mTraceData->GetReportDataManager().GetISimValueDataCacheForEdit());
  // A unit that names no point object, or a trace without connectivity or cache, stays requested.
  if (!instance || !connectivity || !cache) return;
  CacheAndConnectivityUpdateHelper2 container(connectivity, mLoadContext->dsd, mVersionID, major, mSweepsMediator,
                                              cache);
  if (VelDebug::IsOn(1)) {
    VariableValues instanceValues;
    instance->GetVariableValues(instanceValues);
    VelDebug::Printf(1, L"CoreCentUpd: TraceData[%d] calling PopulateQuantityValues on instance SolnID[%d], VersID[%d], MajorVV [%s] \n",
                     mTraceData->GetTraceDefID(), GetSolutionID(), mVersionID, instanceValues.GetVariationKey(true));
  }
  // The instance is given its own clone of the load info, and the clone is freed when this method
  // returns.
  std::unique_ptr<IExtendedLoadInfo> ownInfo(info->Clone());
  bool ret_val = false;
  {
    ScopedProfiler populate("CentUpdTraceDefObject::PopulateQuantityValues");
    ret_val = instance->PopulateQuantityValues(&container, ownInfo.get(), monitor);
  }
  ORVEX_ASSERT(ret_val);
  // The unit counts as loaded only when the product pushed it and the run goes on.
  if (ret_val && !(monitor && monitor->IsAbandoned())) mNeededLoadUnits.erase(requested);
}

// The quantity IDs are gathered from every trace's load info on the unit, not only from this
// trace's, so the cache check covers all of them.
bool CentUpdTraceDefObject::UpdateSpecialSweepConnectivityFromCache(const CentralizedLoadUnitInfo& unit) {
  ORVEX_ASSERT(mSweepsMediator->DoSpecialSweepsExist());
  std::set<long> ids;
  for (size_t i = 0; i < unit.GetNumExtendedLoadInfos(); ++i)
    if (auto* info = dynamic_cast<const ITraceExtendedLoadInfo*>(unit.GetExtendedLoadInfo(i))) {
      QuantityIDMap quantities;
      info->GetQuantityMap(quantities);
      for (const auto& q : quantities) ids.insert(q.second);
    }
  SPS2Connectivity* connectivity = mTraceData->GetConnectivity();
  ISimValueDataCache* cache = mTraceData->GetReportDataManager().GetISimValueDataCacheForEdit();
  if (!connectivity || !cache) {
    ORVEX_ASSERT(0);
    return false;
  }
  bool updatedConn = CentUpdUtils::FillSpecialSweepConnectivityFromCache(
      *connectivity, unit.GetMajorVariableValues(), ids, *cache, *mSweepsMediator, mLoadContext->dsd, mVersionID);
  ORVEX_ASSERT(updatedConn);
  return updatedConn;
}

namespace {

// Ends an update on every way out of NotifyDoneUpdate, a host's monitor or product that throws
// included: the object goes, and a trace whose population did not succeed keeps placeholder data
// and is offered the next update.
class DoneUpdateScope {
public:
  DoneUpdateScope(CentUpdTraceDefObject& object, AbstractDynamicTraceData* data) : m_object(object), m_data(data) {}
  ~DoneUpdateScope() {
    // A population that returned true needs no cleanup beyond deleting the object.
    if (m_data && !m_populated) {
      try {
        // A population that returned has let go of the object itself.
        if (!m_populationReturned) m_data->ReleaseCentralizedUpdateObject(&m_object);
        // No curve of the run that failed stays behind the placeholder.
        if (SPS2Connectivity* connectivity = m_data->GetConnectivity()) connectivity->ResetPointCurveData();
        m_data->InitializeData();
        m_data->SetNeedsUpdate(true);
      } catch (...) {
        // Already unwinding: the object must go all the same.
      }
    }
    // The object deletes itself through the interface it was created as. Nothing may touch it
    // after NotifyDoneUpdate returns.
    delete static_cast<ISolutionPointSetUpdateObject*>(&m_object);
  }
  DoneUpdateScope(const DoneUpdateScope&) = delete;
  DoneUpdateScope& operator=(const DoneUpdateScope&) = delete;

  // Population returning false leaves m_populationReturned true, so the destructor resets the data
  // without releasing the object again.
  void PopulationReturned(bool populated) {
    m_populationReturned = true;
    m_populated = populated;
  }

private:
  CentUpdTraceDefObject& m_object;   // deleted by the scope
  AbstractDynamicTraceData* m_data;  // not owned; null when the data went before the update ended
  bool m_populationReturned = false;
  bool m_populated = false;
};

}  // namespace

void CentUpdTraceDefObject::NotifyDoneUpdate(IProgressMonitor* monitor) {
  // The scope is declared first, so it is destroyed last, after the profiler and the members
  // context, and also on the early return when mTraceData is null.
  DoneUpdateScope done(*this, mTraceData);
  ScopedProfiler profile("CentUpdTraceDefObject::NotifyDoneUpdate");
  if (monitor) monitor->IsAbandoned();
  if (!mTraceData) return;
  mTraceData->UpdateTraceStateData();
  // Units never pushed (not loaded, failed, abandoned) leave the trace to be updated again.
  const bool missing = !mNeededLoadUnits.empty() || !mLoadUnitsGathered || !mQuantityInfo;
  mTraceData->SetNeedsUpdate(missing);
  // The connectivity structures of points that never loaded are deleted, so no partial curve stays
  // at those points.
  for (const auto& entry : mNeededLoadUnits)
    if (SPS2Connectivity* connectivity = mTraceData->GetConnectivity())
      connectivity->DeleteAssociatedStructures(entry.first);
  // The sweeps step only a synchronized sweep's first member; the others are read from it.
  std::unique_ptr<SynchronizedMembersContext> members;
  if (mSubsweeps) members = std::make_unique<SynchronizedMembersContext>(*mSubsweeps);
  done.PopulationReturned(mTraceData->PopulateData(*this, monitor));
}

}  // namespace rep
