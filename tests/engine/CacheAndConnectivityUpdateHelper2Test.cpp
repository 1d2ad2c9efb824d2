// What a product pushes lands only in the variation it names, in the trace, in the cache and in
// what the project saves of the cache.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CountedReportUpdate.h"
#include "EngineFixture.h"
#include "Gravik/IReportDataManager.h"
#include "Gravik/ITraceDataInterfaces.h"
#include "quantities/SimValueDataCache.h"
#include "quantities/SimValueInfoServer.h"
#include "update/CacheAndConnectivityUpdateHelper2.h"
#include "update/SweepsVariableInfoMediator2.h"
#include "orvex/values/VariableValuesContext.h"
#include "postorvex/connectivity/CompositeVVObject.h"
#include "postorvex/connectivity/ConnectedVVObject.h"
#include "postorvex/connectivity/SPS2Connectivity.h"
#include "postorvex/quantities/SimValueParams.h"
#include "postorvex/sweeps/SubsweepsAdapter.h"
#include "orvex/io/Block.h"
#include "postorvex/columns/Column.h"
#include "postorvex/sweeps/AbstractSubsweepDefParams.h"
#include "postorvex/sweeps/SubsweepDefParamsContainer.h"
#include "postorvex/sweeps/SweepBase.h"

namespace {

// Solution 10 over F = 1 2 3 (the primary), G = 1 2 (minor) and L = 1 2 (major points); the
// product pushes Gain by script. The trace shows Gain and max(Gain) along F, one curve per (G, L).
class PushedVariationsTest : public reptest::EngineFixture {
protected:
  PushedVariationsTest() {
    m_solutions.UseTempDirFileService();
    refhost::ReferenceSolution& s = Solution();
    s.AddSupportedReportType(1);
    f = s.AddVariable(L"F", Value(1.0, Units::kNoUnit), false);
    g = s.AddVariable(L"G", Value(1.0, Units::kNoUnit), false);
    l = s.AddVariable(L"L", Value(1.0, Units::kNoUnit), true);
    s.AddQuantity(L"Gain", ValueState(1, 15, 1));
    s.AddSweep(f, {1, 2, 3});
    s.AddSweep(g, {1, 2});
    s.AddSweep(l, {1, 2});
    for (double lv : {1.0, 2.0}) {
      VariableValues p;
      p.SetVariableValue(l, Value(lv, Units::kNoUnit));
      s.AddInstance(p);
    }
  }
  ~PushedVariationsTest() override { m_owner.SetSimValueCache(nullptr); }

  refhost::ReferenceSolution& Solution() { return *m_solutions.FindSolution(10); }

  // A push of Gain = base + 1, base + 2, base + 3 along F at the named minor values.
  refhost::ScriptedPush Push(const std::map<const Variable*, double>& minor, double base) {
    refhost::ScriptedPush call;
    for (const auto& entry : minor) call.minor.SetVariableValue(entry.first, Value(entry.second, Units::kNoUnit));
    auto primary = std::make_shared<DoubleColumn>();
    primary->AppendValues({1, 2, 3});
    auto gain = std::make_shared<DoubleColumn>();
    gain->AppendValues({base + 1, base + 2, base + 3});
    call.quantities = {L"Gain"};
    call.columns = {gain};
    call.primary = primary;
    return call;
  }
  // What a faithful product pushes at L: one push per G, with Gain = 100L + 10G + 1, 2, 3.
  std::vector<refhost::ScriptedPush> Faithful(double lv) {
    return {Push({{g, 1}}, 100 * lv + 10), Push({{g, 2}}, 100 * lv + 20)};
  }

  // A run of the desktop on the project: the cache reads the saved block, the trace over the named
  // sweeps of the solution is updated. Answers the units loaded; `shown` gets, per curve key, Gain
  // and max(Gain) along the curve.
  using Shown = std::map<std::wstring, std::vector<double>>;
  int Run(rep::SimValueDataCache& cache, const io::CBlock& project, Shown& shown, long solutionID = 10,
          const std::vector<const wchar_t*>& sweeps = {L"F", L"G", L"L"}) {
    cache.ReadCacheFiles(project);
    m_owner.SetSimValueCache(&cache);
    m_mgr = std::make_unique<rep::ReportManager>(&m_owner, true);
    SubsweepDefParamsContainer defs;
    for (const wchar_t* name : sweeps)
      defs.PushBackAndOwn(m_solutions.FindSolution(solutionID)
                              ->GetSweepOfVariable(name, SimValueContext(), 1)
                              ->CreateDefaultSubsweepDefParams());
    rep::TraceDefinition trace(Mgr(), std::vector<AString>{L"Gain", L"max(Gain)"},
                               DesignSolutionDefinition(100, solutionID, ReportTypeSolutionDefinition(1)),
                               rep::PointsetDefinition(defs, {}), ExtTraceInfo(), 1, nullptr);
    const long reportID = AddReport(L"R", {&trace});
    std::vector<long> traceIDs;
    Report(reportID).GetTraceIDs(traceIDs);
    const int loads = reptest::UpdateReportCountingLoads(Mgr(), reportID, 100, solutionID);
    shown.clear();
    rep::ITraceData* data = Mgr().GetReportDataManagerForEdit()->GetITraceData(traceIDs.at(0));
    if (!data || !data->HasData()) return loads;
    const std::vector<double>& gain = data->GetDataColumn(0)->GetDoubleColumn()->GetValues();
    const std::vector<double>& max = data->GetDataColumn(1)->GetDoubleColumn()->GetValues();
    for (unsigned curve = 0; curve < data->GetNumCurves(); ++curve) {
      std::vector<double>& values = shown[data->GetCurveVariationKey(curve, false).c_str()];
      const unsigned first = data->GetCurveOffset(curve);
      for (unsigned k = 0; k < data->GetNumPointsInCurve(curve); ++k) values.push_back(gain.at(first + k));
      values.push_back(max.at(first));
    }
    return loads;
  }

  Variable *f, *g, *l;
};

// Each case adds pushes to those of a faithful product at one unit; what is shown, after the update
// and after the project is saved and opened again, is what the faithful product pushed. So too
// where the host asks the engine not to classify variables: the unit's own L is then no major
// variable, and a push that leaves it to the unit is still faithful.
TEST_F(PushedVariationsTest, PushesLandOnlyInTheVariationTheyName) {
  for (bool skipClassification : {false, true}) {
  SCOPED_TRACE(skipClassification ? "classification skipped" : "classified");
  Solution().SetSkipVariableClassification(skipClassification);
  struct Case {
    const char* why;
    double unit;                                                 // L of the unit that pushes them
    std::vector<std::pair<std::map<const Variable*, double>, double>> before, after;  // minor values, base
    const char* assertion;                                       // raised once per refused push, or null
  };
  const Case cases[] = {
      {"a major variable at another value", 2, {}, {{{{l, 1}, {g, 1}}, 700}}, "!\"pushed variation names a major variable at another value\""},
      {"a major variable at another value, first", 2, {{{{l, 1}, {g, 2}}, 700}}, {}, "!\"pushed variation names a major variable at another value\""},
      {"a major variable at its own value", 2, {}, {{{{l, 2}, {g, 1}}, 210}}, nullptr},
      {"G left out, then G given", 1, {{{}, 500}}, {}, "!\"pushed variation leaves out a swept minor variable\""},
      {"G given, then left out", 1, {}, {{{}, 700}}, "!\"pushed variation leaves out a swept minor variable\""},
      {"a G the sweep lacks", 1, {}, {{{{g, 5}}, 900}}, nullptr},
  };
  const Shown faithful{{L"G=1, L=1", {111, 112, 113, 113}},
                       {L"G=2, L=1", {121, 122, 123, 123}},
                       {L"G=1, L=2", {211, 212, 213, 213}},
                       {L"G=2, L=2", {221, 222, 223, 223}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    for (const auto& instance : Solution().GetInstances()) {
      const double lv = instance->GetVariation().GetVariableValue(l)->GetValue();
      std::vector<refhost::ScriptedPush> script;
      if (lv == c.unit)
        for (const auto& push : c.before) script.push_back(Push(push.first, push.second));
      for (const refhost::ScriptedPush& push : Faithful(lv)) script.push_back(push);
      if (lv == c.unit)
        for (const auto& push : c.after) script.push_back(Push(push.first, push.second));
      instance->SetScript(script);
    }
    rep::SimValueDataCache first(&m_solutions), reopened(&m_solutions);
    io::CBlock saved(L"Project");
    Shown shown;
    EXPECT_EQ(2, Run(first, io::CBlock(), shown));
    if (c.assertion) {
      EXPECT_SOFT_ASSERT(c.assertion);
    }
    EXPECT_EQ(faithful, shown);
    ASSERT_TRUE(first.WriteCacheFiles(saved));
    EXPECT_EQ(0, Run(reopened, saved, shown)) << "served from the saved cache";
    EXPECT_EQ(faithful, shown);
  }
  }
}

// The reference product computing Gain = 100 L + 10 G + F itself pushes what the scripts of a
// faithful product push, whether the engine classifies the variables or not.
TEST_F(PushedVariationsTest, TheReferenceProductIsFaithfulWhateverTheClassification) {
  Solution().AddQuantity(L"Gain", ValueState(1, 15, 1), [this](const VariableValues& at) {
    return AComplex<double>(100 * at.GetVariableValue(l)->GetValue() + 10 * at.GetVariableValue(g)->GetValue() +
                                at.GetVariableValue(f)->GetValue(),
                            0);
  });
  const Shown faithful{{L"G=1, L=1", {111, 112, 113, 113}},
                       {L"G=2, L=1", {121, 122, 123, 123}},
                       {L"G=1, L=2", {211, 212, 213, 213}},
                       {L"G=2, L=2", {221, 222, 223, 223}}};
  for (bool skipClassification : {false, true}) {
    SCOPED_TRACE(skipClassification ? "classification skipped" : "classified");
    Solution().SetSkipVariableClassification(skipClassification);
    rep::SimValueDataCache cache(&m_solutions);
    Shown shown;
    EXPECT_EQ(2, Run(cache, io::CBlock(), shown));
    EXPECT_EQ(faithful, shown);
  }
}

// L is major, swept in mm at 9 and 13 (solution 11); the product names the unit's L in m as
// L * 0.001, which is the unit's value to the last bit or two. Its pushes land in the unit.
class MajorValueInOtherUnitsTest : public PushedVariationsTest {
protected:
  MajorValueInOtherUnitsTest() {
    refhost::ReferenceSolution& s = *m_solutions.FindSolution(11);
    s.AddSupportedReportType(1);
    Variable* f = s.AddVariable(L"F", Value(1.0, Units::kNoUnit), false);
    Variable* l = s.AddVariable(L"L", Value(9.0, Units::kMm), true);
    s.AddQuantity(L"Gain", ValueState(1, 15, 1));
    s.AddSweep(f, {1, 2, 3});
    s.AddSweep(l, {9, 13});
    for (double lv : {9.0, 13.0}) {
      VariableValues p;
      p.SetVariableValue(l, Value(lv, Units::kMm));
      refhost::ScriptedPush call = Push({}, lv);
      call.minor.SetVariableValue(l, Value(lv * 0.001, Units::kMeter));
      s.AddInstance(p).SetScript({call});
    }
  }
};

TEST_F(MajorValueInOtherUnitsTest, APushNamingTheUnitsValueInOtherUnitsLands) {
  ASSERT_NE(Value(9.0, Units::kMm).GetSIValue(), Value(9 * 0.001, Units::kMeter).GetSIValue())
      << "the test needs a value that differs in its last bits";
  const Shown pushed{{L"L=9mm", {10, 11, 12, 12}}, {L"L=13mm", {14, 15, 16, 16}}};
  rep::SimValueDataCache first(&m_solutions), reopened(&m_solutions);
  io::CBlock saved(L"Project");
  Shown shown;
  EXPECT_EQ(2, Run(first, io::CBlock(), shown, 11, {L"F", L"L"}));
  EXPECT_EQ(pushed, shown);
  ASSERT_TRUE(first.WriteCacheFiles(saved));
  EXPECT_EQ(0, Run(reopened, saved, shown, 11, {L"F", L"L"})) << "served from the saved cache";
  EXPECT_EQ(pushed, shown);
}

// A major primary L with families over F: A(F, L) = 10F + L is pushed by the product at each F, L.
// Whether F is a regular sweep (solution 10) or the product's own special one (solution 11), each
// F gives one curve running along L.
class MajorPrimaryFamiliesTest : public reptest::EngineFixture {
protected:
  static void Model(refhost::ReferenceSolution& s, bool special) {
    s.AddSupportedReportType(1);
    Variable* f = s.AddVariable(L"F", Value(0.1, Units::kNoUnit), false);
    Variable* l = s.AddVariable(L"L", Value(1.0, Units::kNoUnit), true);
    s.AddQuantity(L"A", ValueState(1, 15, 1), [f, l](const VariableValues& at) {
      return AComplex<double>(10 * at.GetVariableValue(f)->GetValue() + at.GetVariableValue(l)->GetValue(), 0.0);
    });
    s.AddSweep(f, {0.1, 1.0 / 3, 0.7}, special);
    s.AddSweep(l, {1, 2});
    for (double lv : {1.0, 2.0}) {
      VariableValues p;
      p.SetVariableValue(l, Value(lv, Units::kNoUnit));
      s.AddInstance(p);
    }
  }
};

TEST_F(MajorPrimaryFamiliesTest, FamiliesOverASpecialSweepAreThoseOverARegularOne) {
  rep::SimValueDataCache cache(&m_solutions);
  m_owner.SetSimValueCache(&cache);
  for (long solutionID : {10L, 11L}) {
    SCOPED_TRACE(solutionID == 10 ? "regular" : "special");
    refhost::ReferenceSolution& s = *m_solutions.FindSolution(solutionID);
    Model(s, solutionID == 11);
    SubsweepDefParamsContainer defs;
    for (const wchar_t* name : {L"L", L"F"})
      defs.PushBackAndOwn(s.GetSweepOfVariable(name, SimValueContext(), 1)->CreateDefaultSubsweepDefParams());
    rep::TraceDefinition trace(Mgr(), std::vector<AString>{L"L", L"A"},
                               DesignSolutionDefinition(100, solutionID, ReportTypeSolutionDefinition(1)),
                               rep::PointsetDefinition(defs, {}), ExtTraceInfo(), 1, nullptr);
    const long reportID = AddReport(AString::Format(L"R%d", static_cast<int>(solutionID)), {&trace});
    std::vector<long> traceIDs;
    Report(reportID).GetTraceIDs(traceIDs);
    reptest::UpdateReportCountingLoads(Mgr(), reportID, 100, solutionID);
    rep::ITraceData* data = Mgr().GetReportDataManagerForEdit()->GetITraceData(traceIDs.at(0));
    ASSERT_TRUE(data && data->HasData());
    ASSERT_EQ(3u, data->GetNumCurves());
    const std::vector<double>& x = data->GetDataColumn(0)->GetDoubleColumn()->GetValues();
    const std::vector<double>& a = data->GetDataColumn(1)->GetDoubleColumn()->GetValues();
    std::vector<double> families;
    for (unsigned curve = 0; curve < 3; ++curve) {
      ASSERT_EQ(2u, data->GetNumPointsInCurve(curve));
      const unsigned first = data->GetCurveOffset(curve);
      EXPECT_EQ(std::vector<double>({1, 2}), std::vector<double>(x.begin() + first, x.begin() + first + 2));
      EXPECT_NEAR(a[first] - x[first], a[first + 1] - x[first + 1], 1e-12) << "one F along the curve";
      families.push_back((a[first] - x[first]) / 10);
    }
    std::sort(families.begin(), families.end());
    EXPECT_NEAR(0.1, families[0], 1e-12);
    EXPECT_NEAR(1.0 / 3, families[1], 1e-12);
    EXPECT_NEAR(0.7, families[2], 1e-12);
  }
}

// The container keys the points on the special F itself, with no cache check before it: each curve
// of the connectivity holds one F and runs along L.
TEST_F(MajorPrimaryFamiliesTest, PushesKeyTheCurvesOnTheSpecialFamilies) {
  refhost::ReferenceSolution& s = *m_solutions.FindSolution(11);
  Model(s, true);
  const DesignSolutionDefinition dsd(100, 11, ReportTypeSolutionDefinition(1));
  SubsweepDefParamsContainer defs;
  for (const wchar_t* name : {L"L", L"F"})
    defs.PushBackAndOwn(s.GetSweepOfVariable(name, SimValueContext(), 1)->CreateDefaultSubsweepDefParams());
  rep::SubsweepsAdapter sweeps(defs, dsd, 1, &m_solutions, {});
  rep::SweepsVariableInfoMediator2 mediator(&sweeps, ReportTypeSolutionDefinition(1), &s, VariableValues(), false);
  ASSERT_TRUE(mediator.IsVariableMajor(0) && mediator.IsVariableSpecial(1));
  MajorPrimarySPS2Connectivity connectivity(mediator.CreateConnectedVVObject());
  rep::SimValueDataCache cache(&m_solutions);
  SimValueParams params;
  const long a = cache.GetInfoServer().GetSimValueID(params, L"A", dsd, 1);
  Variable* f = s.FindVariable(L"F");
  Variable* l = s.FindVariable(L"L");
  for (double lv : {1.0, 2.0}) {
    VariableValues major;
    major.SetVariableValue(l, Value(lv, Units::kNoUnit));
    rep::CacheAndConnectivityUpdateHelper2 helper(&connectivity, dsd, 1, major, &mediator, &cache);
    for (double fv : {0.1, 0.7}) {
      VariableValues minor;
      minor.SetVariableValue(f, Value(fv, Units::kNoUnit));
      DoubleColumn primary, values;
      primary.AppendValues({lv});
      values.AppendValues({10 * fv + lv});
      helper.SetQuantityValues(minor, {a}, {&values}, primary, L"major");
    }
  }
  const ConnectedVVObject& tree = *connectivity.GetConnectedVVObject();
  ASSERT_EQ(2u, tree.GetCurves().size());
  for (const CompositeVVObject* curve : tree.GetCurves()) {
    ASSERT_EQ(2u, curve->GetCompositeVVObjects().size());
    for (const CompositeVVObject* point : curve->GetCompositeVVObjects()) {
      EXPECT_TRUE(tree.GetDataForCompVVObject(point));
      EXPECT_EQ(curve->GetVariableValues().GetVariableValue(f)->GetValue(),
                point->GetVariableValues().GetVariableValue(f)->GetValue());
    }
  }
}

}  // namespace
