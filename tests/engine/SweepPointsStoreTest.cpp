/*
 * Tests the per-solution cache of sweep points, and a host that reuses raw storage for its
 * solutions and their points. SweepPointsStore::Get is keyed here by solution, derived-data
 * definition, report-type definition and version ID. The tests expect the same object back until
 * one of these changes: the solution gets a new version, the solution gains a point, or the store
 * is cleared. PooledSolution places its two points in storage the caller supplies, and
 * PooledHostTest places every solution at the same address. The last test checks that a solution
 * made where a deleted one lived shows its own values, once the cache has been told of the
 * deletion.
 */
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "CountedReportUpdate.h"
#include "EngineFixture.h"
#include "Gravik/ITraceDataInterfaces.h"
#include "RepTest.h"
#include "quantities/OutputVariableMgr.h"
#include "quantities/SimValueDataCache.h"
#include "quantities/SweepPointsStore.h"
#include "postorvex/columns/Column.h"
#include "postorvex/sweeps/AbstractSubsweepDefParams.h"
#include "postorvex/sweeps/SubsweepDefParamsContainer.h"
#include "postorvex/sweeps/SweepBase.h"
#include "orvex/centupd/IDerivedDataDefinition.h"
#include "hostapi/ISolutionContextObject.h"
#include "refhost/ReferenceSolution.h"

namespace {

TEST(SweepPointsStore, SharedUntilTheSolutionChanges) {
  refhost::ReferenceSolution s(10, L"Run1");
  s.AddSupportedReportType(1);
  Variable* l = s.AddVariable(L"L", Value(1.0, Units::kNoUnit), true);
  VariableValues at;
  at.SetVariableValue(l, Value(1.0, Units::kNoUnit));
  s.AddInstance(at);
  const ReportTypeSolutionDefinition def(1);
  ISolutionContextObject* context = nullptr;
  IDerivedDataDefinition* load = nullptr;
  s.BuildContextObjects(def, context, load);
  std::unique_ptr<ISolutionContextObject> ownedContext(context);
  std::unique_ptr<IDerivedDataDefinition> ownedLoad(load);
  rep::SweepPointsStore store;

  // Get takes the solution, the load definition, the report type and the current version; the
  // results are compared by identity, so a changed pointer means the points were read again.
  auto first = store.Get(s, *load, def, s.GetVersionIDForPostprocessing(*load));
  ASSERT_EQ(1u, first->GetVariations().size());
  EXPECT_EQ(first, store.Get(s, *load, def, s.GetVersionIDForPostprocessing(*load))) << "read once";
  EXPECT_NE(first, store.Get(s, *load, ReportTypeSolutionDefinition(2), s.GetVersionIDForPostprocessing(*load)))
      << "another definition has points of its own";

  // NewVersion changes what GetVersionIDForPostprocessing returns, so the next Get misses even
  // though the solution's points are unchanged.
  s.NewVersion();
  auto renewed = store.Get(s, *load, def, s.GetVersionIDForPostprocessing(*load));
  EXPECT_NE(first, renewed) << "a new version is read again, though its point objects are the same";
  EXPECT_EQ(1u, first->GetVariations().size()) << "the former points stay with whoever holds them";

  // A second point, L = 2, is added without a new version; Get must still notice it, and its
  // position 1 must hold exactly `at`.
  at.SetVariableValue(l, Value(2.0, Units::kNoUnit));
  s.AddInstance(at);
  auto grown = store.Get(s, *load, def, s.GetVersionIDForPostprocessing(*load));
  EXPECT_NE(renewed, grown) << "a point added at the same version";
  ASSERT_EQ(2u, grown->GetVariations().size());
  EXPECT_EQ(at, grown->GetVariations()[1]);

  std::vector<size_t> positions;
  // Only the second point's L = 2 lies in [1.5, 2.5]; L = 1 at position 0 is outside, so the only
  // result is position 1.
  grown->FindPositions(positions, l, 1.5, 2.5);
  EXPECT_EQ(std::vector<size_t>{1}, positions);
  // Clear drops every cached entry, so even unchanged inputs build a new object.
  store.Clear();
  EXPECT_NE(grown, store.Get(s, *load, def, s.GetVersionIDForPostprocessing(*load)));
}

}  // namespace

// ---- A host that pools its objects

namespace {

// A reference solution whose sweep points live in storage the host keeps and hands to the next
// solution: S = scale * F * L over F = 1 2 3 (minor) and L = 1 2 (major points).
class PooledSolution : public refhost::ReferenceSolution {
public:
  using PointStorage = std::aligned_storage_t<sizeof(refhost::ReferenceSolutionInstance),
                                              alignof(refhost::ReferenceSolutionInstance)>;

  // `storage` must outlive the solution: its two points are built in that storage, not on the
  // heap, and only destroyed in the destructor.
  PooledSolution(long id, double scale, PointStorage (&storage)[2]) : ReferenceSolution(id, L"Pooled") {
    AddSupportedReportType(1);
    Variable* f = AddVariable(L"F", Value(1.0, Units::kNoUnit), false);
    Variable* l = AddVariable(L"L", Value(1.0, Units::kNoUnit), true);
    // S is the product scale·F·L; with scale 1 at F = 3, L = 2 it is 6.
    AddQuantity(L"S", ValueState(1, 15, 1), [f, l, scale](const VariableValues& at) {
      return AComplex<double>(scale * at.GetVariableValue(f)->GetValue() * at.GetVariableValue(l)->GetValue(), 0);
    });
    AddSweep(f, {1, 2, 3});
    AddSweep(l, {1, 2});
    for (size_t k = 0; k < 2; ++k) {
      VariableValues at;
      at.SetVariableValue(l, Value(k + 1.0, Units::kNoUnit));
      // Point k has L = k + 1, so the points are L = 1 and L = 2, built in place in the caller's
      // storage.
      auto* point = new (&storage[k]) refhost::ReferenceSolutionInstance(at, nullptr);
      point->SetSolution(this);
      m_points.push_back(point);
    }
  }
  // The points were built with placement new, so they are destroyed by explicit destructor calls
  // and their storage is left for the host to reuse.
  ~PooledSolution() override {
    for (ISolutionInstanceForReports* point : m_points)
      static_cast<refhost::ReferenceSolutionInstance*>(point)->~ReferenceSolutionInstance();
  }
  // The definition and version are ignored; every call appends the same two point objects to
  // `out`.
  void GetSolutionInstances(std::vector<ISolutionInstanceForReports*>& out, const IDerivedDataDefinition&,
                            long) override {
    out.insert(out.end(), m_points.begin(), m_points.end());
  }

private:
  std::vector<ISolutionInstanceForReports*> m_points;  // in the host's storage
};

class PooledHostTest : public reptest::EngineFixture {
protected:
  // The cache and the output-variable manager both read the fixture's solution manager, and the
  // owner is pointed at both.
  PooledHostTest() : m_cache(&m_solutions) {
    m_owner.SetSimValueCache(&m_cache);
    m_owner.SetOutputVariableMgr(&m_user);
  }
  // The report manager goes first, then the cache is unhooked from the owner; the live solution
  // sits in raw storage, so it must be destroyed explicitly.
  ~PooledHostTest() override {
    m_mgr.reset();
    m_owner.SetSimValueCache(nullptr);
    if (m_live) m_live->~PooledSolution();
  }

  // Every solution is built in the same m_solutionStorage, with points in the same m_pointStorage,
  // so a new one takes the address of the last; DeleteSolution must run first, or the old one is
  // overwritten without being destroyed.
  PooledSolution& MakeSolution(long id, double scale) {
    m_live = new (&m_solutionStorage) PooledSolution(id, scale, m_pointStorage);
    m_solutions.AddSolutionInCallersStorage(*m_live);
    return *m_live;
  }
  // The solution is removed from the manager by ID before it is destroyed; its storage is kept for
  // the next MakeSolution.
  void DeleteSolution() {
    m_solutions.RemoveSolution(m_live->GetID());
    m_live->~PooledSolution();
    m_live = nullptr;
  }

  // A report of the trace [F, S] of the solution, updated; answers its values of S.
  std::vector<double> ShowS(PooledSolution& s) {
    SubsweepDefParamsContainer defs;
    for (const wchar_t* name : {L"F", L"L"})
      defs.PushBackAndOwn(s.GetSweepOfVariable(name, SimValueContext(), 1)->CreateDefaultSubsweepDefParams());
    // Default subsweeps for F and L, so the trace covers all 3 × 2 points of design 100.
    rep::PointsetDefinition pointset(defs, {});
    rep::TraceDefinition trace(Mgr(), std::vector<AString>{L"F", L"S"},
                               DesignSolutionDefinition(100, s.GetID(), ReportTypeSolutionDefinition(1)), pointset,
                               ExtTraceInfo(), 1, nullptr);
    const long reportID = AddReport(L"R" + std::to_wstring(s.GetID()), {&trace});
    std::vector<long> ids;
    Report(reportID).GetTraceIDs(ids);
    reptest::UpdateReportCountingLoads(Mgr(), reportID, 100, s.GetID());
    const rep::ITraceData* data = Mgr().GetReportDataManagerForEdit()->GetITraceData(ids.at(0));
    // Component 1 is S, since component 0 is F; with no data, or no double column, the result is
    // an empty vector.
    const Column* values = data && data->HasData() ? data->GetDataColumn(1) : nullptr;
    return values && values->GetDoubleColumn() ? values->GetDoubleColumn()->GetValues() : std::vector<double>();
  }

  rep::SimValueDataCache m_cache;
  rep::OutputVariableMgr m_user{&m_solutions};
  std::aligned_storage_t<sizeof(PooledSolution), alignof(PooledSolution)> m_solutionStorage;
  PooledSolution::PointStorage m_pointStorage[2];
  PooledSolution* m_live = nullptr;  // in m_solutionStorage
};

// Both ways the host tells the cache after it deleted a solution: the command that did it (slot 10)
// or the sweep of obsolete versions (slot 11).
TEST_F(PooledHostTest, ASolutionMadeInTheStorageOfADeletedOneShowsItsOwnPoints) {
  struct Case {
    const char* told;
    void (*tell)(rep::SimValueDataCache&);
  };
  // The cases differ only in how the cache learns of the deletion; each runs the same
  // delete-and-reuse sequence.
  const Case cases[] = {
      {"the deleting command", [](rep::SimValueDataCache& cache) {
         VelmorCommand deletion;
         cache.DeleteEntriesFlaggedBySolutionManager(&deletion);
       }},
      {"obsolete versions", [](rep::SimValueDataCache& cache) { cache.DeleteEntriesOfObsoleteVersions(); }},
  };
  // IDs rise from 12, so each solution has a new ID while reusing the same address.
  long id = 12;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    // With scale 1, L = 1 gives F·1 = 1, 2, 3 and L = 2 gives F·2 = 2, 4, 6.
    EXPECT_EQ(std::vector<double>({1, 2, 3, 2, 4, 6}), ShowS(MakeSolution(id++, 1)));

    // The host deletes the solution, tells the cache, and pools the storage.
    DeleteSolution();
    c.tell(m_cache);
    // The new solution takes the deleted one's storage with scale 10, so stale cached points would
    // give it the old values; the expected values are 10, 20, 30, 20, 40, 60.
    PooledSolution& next = MakeSolution(id++, 10);
    EXPECT_EQ(std::vector<double>({10, 20, 30, 20, 40, 60}), ShowS(next));
    DeleteSolution();
    // The cache is told again, so the next case starts with no entry for the deleted solution.
    c.tell(m_cache);
  }
}

}  // namespace
