/*
 * Tests the data cache's store, lookup, invalidation and deletion paths through the fixture's
 * helpers. Push stores one leaf per major variation, version and report type, and Find and
 * FindMinors look it up again. The update calls read the major point from a VariableValuesContext
 * in scope at the call. Deleting by command, by solution, by variation or by obsolete version is
 * then checked through NumVersionEntries and the instance and invalidation counters of the minor
 * caches.
 */
#include "quantities/SimValueDataCache.h"

#include <memory>
#include <vector>

#include "SimValueCacheFixture.h"
#include "quantities/SimValueInfoServer.h"
#include "orvex/core/Ids.h"
#include "orvex/core/RenameQuantitiesCmdInfo.h"
#include "orvex/core/VelmorCommand.h"
#include "orvex/values/Variable.h"
#include "orvex/values/VariableValuesContext.h"
#include "postorvex/caches/MinorDoubleSpecialSweepCache.h"
#include "postorvex/caches/MinorVVsCache.h"
#include "postorvex/columns/CharColumn.h"
#include "postorvex/columns/DoubleColumn.h"
#include "postorvex/connectivity/ConnectedVVObject.h"
#include "postorvex/solution/DesignSolutionDefinition.h"

using reptest::CacheTest;
using reptest::kMM;

// With base 10 the gain column reads 11 12 13 and the loss its negation, so 21 22 23 after the
// base-20 push shows the values replaced within the same leaf rather than a new leaf made.
TEST_F(CacheTest, UpdatesStoreWhatIsPushedAndGettersFindIt) {
  // The counter is read first and compared by difference, so caches alive from elsewhere in the
  // process do not change the result.
  const size_t minorsBefore = MinorVVsCache::GetInstanceCount();
  MinorSweepCache* first = Push(1, 1, 10);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ((std::vector<double>{11, 12, 13}), Values(first, m_gain));
  EXPECT_EQ((std::vector<double>{-11, -12, -13}), Values(first, m_loss));

  // The same variation again: the same caches, values merged.
  EXPECT_EQ(first, Push(1, 1, 20));
  EXPECT_EQ((std::vector<double>{21, 22, 23}), Values(first, m_gain));
  // Another major variation: a second leaf.
  MinorSweepCache* second = Push(2, 1, 30);
  EXPECT_NE(first, second);
  // Two major variations give exactly two minor caches; the repeated push at L = 1 made none.
  EXPECT_EQ(minorsBefore + 2, MinorVVsCache::GetInstanceCount());

  EXPECT_EQ(first, Find(1, 1));
  EXPECT_EQ(second, Find(2, 1));
  EXPECT_NE(nullptr, FindMinors(1, 1));
  EXPECT_NE(FindMinors(1, 1), FindMinors(2, 1));
  EXPECT_EQ(nullptr, Find(3, 1));
  EXPECT_EQ(nullptr, FindMinors(3, 1));
  // Other versions and report types are other entries: lookups leave them empty.
  EXPECT_EQ(nullptr, Find(1, 1, 2));
  EXPECT_EQ(nullptr, Find(1, 1, 1, 7));
  // One entry holds the three pushes; the other two were made by the missed lookups above and stay
  // empty.
  EXPECT_EQ(3u, NumVersionEntries());
}

// Each call appends a single row for its F, so the leaf ends with three rows in call order.
TEST_F(CacheTest, MajorPrimaryUpdatesWriteOneRowPerCall) {
  MinorSweepCache* cache = nullptr;
  for (double f : {1.0, 2.0, 3.0}) {
    VariableValues at = Major(1, 1);
    at.SetVariableValue(m_f, Value(f, 113));
    // The update takes no variation argument; the major point comes from this context.
    VariableValuesContext current(at);
    DoubleColumn primary(113), gain;
    primary.AppendValues({f});
    gain.AppendValues({f * 100});
    cache = m_cache.UpdateCacheForMajorPrimaryAtCurrVarVal(m_f, {m_l, m_w}, {}, Dsd(), 1, primary, {m_gain}, {&gain},
                                                           L"major");
  }
  ASSERT_NE(nullptr, cache);
  EXPECT_EQ(3u, cache->GetRowCount());
  EXPECT_EQ((std::vector<double>{100, 200, 300}), Values(cache, m_gain));
}

// Keyed by L alone, a push at another W would overwrite the cache of W = 1.
TEST_F(CacheTest, AVersionTakesOnlyItsOwnMajorVariables) {
  // The version was made by pushes over L and W, so calls naming L alone are refused with a soft
  // assert and leave the W = 1 leaf as it was.
  MinorSweepCache* first = Push(1, 1, 10);
  ASSERT_NE(nullptr, first);
  VariableValuesContext current(Major(1, 2));
  DoubleColumn primary(113), gain;
  primary.AppendValues({1, 2, 3});
  gain.AppendValues({0, 0, 0});
  EXPECT_EQ(nullptr, m_cache.UpdateCacheForMinorSweepAtCurrVarVal(m_f, false, {m_l}, {}, Dsd(), 1, primary, {m_gain},
                                                                   {&gain}, L"fewer"));
  // EXPECT_SOFT_ASSERT checks the text of the assertion raised by the call just before it.
  EXPECT_SOFT_ASSERT("!\"major variables differ from the version's\"");
  EXPECT_EQ(nullptr, m_cache.GetMinorSweepCacheAtCurrVarVals(m_f, {m_l}, Dsd(), 1));
  EXPECT_SOFT_ASSERT("!\"major variables differ from the version's\"");
  EXPECT_EQ((std::vector<double>{11, 12, 13}), Values(first, m_gain));
}

// The sweep cache count rises by two: the double special cache and the regular one; the cache made
// for the text sweep is not kept.
TEST_F(CacheTest, SpecialUpdatesNeedASpecialSweepCache) {
  const size_t sweepsBefore = MinorSweepCache::GetInstanceCount();
  VariableValuesContext current(Major(1, 1));
  DoubleColumn primary(113), gain;
  primary.AppendValues({1, 2});
  gain.AppendValues({5, 6});
  CharColumn orders;
  const std::map<long, const CharColumn*> noOrders;
  const std::map<long, Column*> noPrimaries;

  // A double special sweep gets a double special cache.
  MinorSweepCache* special = m_cache.UpdateCacheForMinorDoubleSpecialSweepAtCurrVarVal(
      m_f, {m_l, m_w}, {}, Dsd(), 1, primary, {m_gain}, noOrders, {&gain}, L"special");
  ASSERT_NE(nullptr, dynamic_cast<MinorDoubleSpecialSweepCache*>(special));
  EXPECT_EQ((std::vector<double>{5, 6}), Values(special, m_gain));
  // The orders form and the per-quantity-primaries form, called at the same sweep variable, return
  // the existing special cache rather than a new one.
  EXPECT_EQ(special, m_cache.UpdateCacheForMinorSpecialSweepWithInterpolationOrders(
                         m_f, {m_l, m_w}, {}, Dsd(), 1, primary, {m_loss}, noOrders, {&gain}, L"orders"));
  EXPECT_EQ(special, m_cache.UpdateCacheForMinorSpecialSweepWithPerQuantityPrimaries(
                         m_f, {m_l, m_w}, {}, Dsd(), 1, primary, {m_loss}, noPrimaries, {&gain}, L"primaries"));

  // A regular cache already there is not updated by the special forms.
  DoubleColumn other(113);
  other.AppendValues({9});
  Variable regularSweep(L"R", 90);
  MinorSweepCache* regular = m_cache.UpdateCacheForMinorSweepAtCurrVarVal(&regularSweep, false, {m_l, m_w}, {}, Dsd(),
                                                                          1, other, {m_gain}, {&other}, L"regular");
  ASSERT_NE(nullptr, regular);
  // On the regular cache's variable each special form returns null with its own soft assert, so
  // loss never reaches that cache.
  EXPECT_EQ(nullptr, m_cache.UpdateCacheForMinorDoubleSpecialSweepAtCurrVarVal(
                         &regularSweep, {m_l, m_w}, {}, Dsd(), 1, primary, {m_loss}, noOrders, {&gain}, L"x"));
  EXPECT_SOFT_ASSERT("!ACHAR(\"Supported only for minor, special and double-param-type primary\")");
  EXPECT_EQ(nullptr, m_cache.UpdateCacheForMinorSpecialSweepWithInterpolationOrders(
                         &regularSweep, {m_l, m_w}, {}, Dsd(), 1, primary, {m_loss}, noOrders, {&gain}, L"x"));
  EXPECT_SOFT_ASSERT("0");
  EXPECT_EQ(nullptr, m_cache.UpdateCacheForMinorSpecialSweepWithPerQuantityPrimaries(
                         &regularSweep, {m_l, m_w}, {}, Dsd(), 1, primary, {m_loss}, noPrimaries, {&gain}, L"x"));
  EXPECT_SOFT_ASSERT("0");
  EXPECT_FALSE(regular->HasQuantity(m_loss));

  // A special sweep whose values are no doubles: the cache made for the call is not kept.
  Variable textSweep(L"T", 90, 13);
  EXPECT_EQ(nullptr, m_cache.UpdateCacheForMinorDoubleSpecialSweepAtCurrVarVal(
                         &textSweep, {m_l, m_w}, {}, Dsd(), 1, primary, {m_gain}, noOrders, {&gain}, L"x"));
  EXPECT_SOFT_ASSERT("!ACHAR(\"Supported only for minor, special and double-param-type primary\")");
  // Nothing is left under the text sweep, so a later lookup sees no half-made cache.
  EXPECT_EQ(nullptr, m_cache.GetMinorSweepCacheAtCurrVarVals(&textSweep, {m_l, m_w}, Dsd(), 1));
  EXPECT_EQ(sweepsBefore + 2, MinorSweepCache::GetInstanceCount());
}

// Named invalidation targets Major(1, 1), yet both L = 1 and L = 2 lose their gain, so it reaches
// every variation of the version; loss stays everywhere.
TEST_F(CacheTest, InvalidateByNameOnlyTouchesTheNamedQuantities) {
  Push(1, 1, 10);
  Push(2, 1, 20);
  Push(1, 1, 30, 2);  // another version, not reached by the target
  const rep::SimValueDataCache::QuantityNames names{L"GAIN"};
  m_cache.InvalidateDataForVariableValues(100, 10, 1, ReportTypeSolutionDefinition(1), Major(1, 1), &names);
  for (double l : {1.0, 2.0}) {
    EXPECT_FALSE(Find(l, 1)->HasQuantity(m_gain));
    EXPECT_TRUE(Find(l, 1)->HasQuantity(m_loss));
  }
  // Version 2 is another entry, and its gain survives.
  EXPECT_TRUE(Find(1, 1, 2)->HasQuantity(m_gain));
}

// An empty name list deletes whole branches instead of single quantities.
TEST_F(CacheTest, InvalidateWithoutNamesDeletesTheVariationsBranches) {
  Push(1, 1, 10);
  Push(1, 2, 20);
  Push(2, 1, 30);
  const size_t invalidated = MinorVVsCache::GetInvalidateCount();
  VariableValues onlyL;
  onlyL.SetVariableValue(m_l, Value(1.0, kMM));
  const rep::SimValueDataCache::QuantityNames none;
  // Only L is given, so both W leaves under L = 1 match and go, while L = 2 stays.
  m_cache.InvalidateDataForVariableValues(100, 10, 1, ReportTypeSolutionDefinition(1), onlyL, &none);
  EXPECT_EQ(nullptr, Find(1, 1));
  EXPECT_EQ(nullptr, Find(1, 2));
  EXPECT_NE(nullptr, Find(2, 1));
  // Each deleted branch counts once as an invalidated minor cache, giving two here.
  EXPECT_EQ(invalidated + 2, MinorVVsCache::GetInvalidateCount());

  // A solution that the manager no longer holds is skipped.
  m_host.RemoveSolution(10);
  m_cache.InvalidateDataForVariableValues(100, 10, 1, ReportTypeSolutionDefinition(1), Major(2, 1));
  EXPECT_NE(nullptr, Find(2, 1));
}

// Deletion by variation touches only report type 1 of version 1; report type 2 and version 2 keep
// their leaves.
TEST_F(CacheTest, DeleteForVariableValuesTouchesOneReportTypeAndVersion) {
  Push(1, 1, 10);
  Push(1, 1, 20, 1, 2);
  Push(1, 1, 30, 2);
  m_cache.DeleteDataForVariableValues(100, 10, 1, 1, Major(1, 1));
  EXPECT_EQ(nullptr, Find(1, 1));
  EXPECT_NE(nullptr, Find(1, 1, 1, 2));
  EXPECT_NE(nullptr, Find(1, 1, 2));
  EXPECT_EQ(3u, NumVersionEntries());  // the version entry stays

  // DeleteSolutionData drops every version entry of the solution; solution 55 holds nothing, and
  // the call on it must pass without failure.
  m_cache.DeleteSolutionData(100, 10);
  EXPECT_EQ(0u, NumVersionEntries());
  m_cache.DeleteSolutionData(100, 55);
}

TEST_F(CacheTest, CommandsDeleteWhatTheSolutionFlags) {
  Push(1, 1, 10);
  Push(1, 1, 20, 1, 2);
  // A null command returns true and deletes nothing, so both entries stay.
  EXPECT_TRUE(m_cache.DeleteEntriesFlaggedBySolutionManager(nullptr));
  EXPECT_EQ(2u, NumVersionEntries());

  // The solution flags a quantity in every context.
  VelmorCommand edit(L"Edit");
  // The flag set is cleared after the call, so later calls see only what they set themselves.
  Solution().m_changedQuantities.insert(L"loss");
  m_cache.DeleteEntriesFlaggedBySolutionManager(&edit);
  Solution().m_changedQuantities.clear();
  EXPECT_FALSE(Find(1, 1)->HasQuantity(m_loss));
  EXPECT_FALSE(Find(1, 1, 1, 2)->HasQuantity(m_loss));
  EXPECT_TRUE(Find(1, 1)->HasQuantity(m_gain));

  // A rename invalidates the quantity and drops its ID.
  VelmorCommand rename(L"Rename");
  // The rename drops the gain data and the info server's ID for it, so parameters for that ID are
  // no longer found.
  auto* renames = new RenameQuantitiesCmdInfo;
  renames->AddRename(L"Gain", L"Gain2");
  rename.AddInfo(RenameQuantitiesCmdInfo::kKind, renames);
  m_cache.DeleteEntriesFlaggedBySolutionManager(&rename);
  EXPECT_FALSE(Find(1, 1)->HasQuantity(m_gain));
  SimValueParams params;
  EXPECT_FALSE(m_cache.GetInfoServer().GetSimValueParams(params, m_gain));

  // A changed context goes whole; changed variables take the whole solution.
  Solution().m_changedContexts.insert(ReportTypeSolutionDefinition(2));
  m_cache.DeleteEntriesFlaggedBySolutionManager(&edit);
  Solution().m_changedContexts.clear();
  EXPECT_EQ(1u, NumVersionEntries());
  m_host.m_deletedVariables.insert(10);
  m_cache.DeleteEntriesFlaggedBySolutionManager(&edit);
  EXPECT_EQ(0u, NumVersionEntries());
}

// Versions 2 and 3 are valid; the version 1 entry goes and three remain (version 2, and version 3
// under two report types).
TEST_F(CacheTest, ObsoleteVersionsGo) {
  Solution().SetVersionIDs(3, 3);
  Push(1, 1, 10, 1);
  Push(1, 1, 20, 2);
  Push(1, 1, 30, 3);
  Push(1, 1, 40, 3, 2);
  Solution().SetValidVersionIDs({2, 3});
  m_cache.DeleteEntriesOfObsoleteVersions();
  EXPECT_EQ(3u, NumVersionEntries());
  EXPECT_EQ(nullptr, Find(1, 1, 1));
  EXPECT_NE(nullptr, Find(1, 1, 2));

  // With no valid version at all, every entry goes.
  Solution().m_noValidVersion = true;
  m_cache.DeleteEntriesOfObsoleteVersions();
  EXPECT_EQ(0u, NumVersionEntries());
}

// A second cache built and destroyed in a scope returns both instance counters to their earlier
// values, so destruction frees every minor and sweep cache it made.
TEST_F(CacheTest, DestructionFreesEverything) {
  const size_t minors = MinorVVsCache::GetInstanceCount();
  const size_t sweeps = MinorSweepCache::GetInstanceCount();
  {
    rep::SimValueDataCache other(&m_host);
    VariableValuesContext current(Major(1, 1));
    DoubleColumn primary(113), gain;
    primary.AppendValues({1});
    gain.AppendValues({2});
    SimValueParams params;
    // The ID comes from this cache's own info server, not the fixture's.
    const long id = other.GetInfoServer().GetSimValueID(params, L"Gain", Dsd(), 1);
    other.UpdateCacheForMinorSweepAtCurrVarVal(m_f, false, {m_l, m_w}, {}, Dsd(), 1, primary, {id}, {&gain}, L"");
    EXPECT_EQ(minors + 1, MinorVVsCache::GetInstanceCount());
  }
  EXPECT_EQ(minors, MinorVVsCache::GetInstanceCount());
  EXPECT_EQ(sweeps, MinorSweepCache::GetInstanceCount());
}

// One object answers both the data and the info faces; the info face is its info server, and the
// edit and read getters return the same pointer.
TEST_F(CacheTest, FacesOfTheCache) {
  ISimValueCache& host = m_cache;
  EXPECT_EQ(static_cast<ISimValueDataCache*>(&m_cache), host.GetISimValueDataCacheForEdit());
  EXPECT_EQ(static_cast<const ISimValueDataCache*>(&m_cache), host.GetISimValueDataCache());
  EXPECT_EQ(static_cast<ISimValueInfoCache*>(&m_cache.GetInfoServer()), host.GetISimValueInfoCacheForEdit());
  EXPECT_EQ(host.GetISimValueInfoCacheForEdit(), host.GetISimValueInfoCache());
  EXPECT_EQ(&m_cache, dynamic_cast<ISimValueDataCache*>(&host));
}
