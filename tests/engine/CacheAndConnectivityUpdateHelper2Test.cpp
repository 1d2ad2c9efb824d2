// What a product pushes lands only in the variation it names, in the trace, in the cache and in
// what the project saves of the cache.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CountedReportUpdate.h"
#include "EngineFixture.h"
#include "Gravik/IReportDataManager.h"
#include "Gravik/ITraceDataInterfaces.h"
#include "quantities/SimValueDataCache.h"
#include "quantities/SimValueInfoServer.h"
#include "reports/GravikUtils.h"
#include "tracedata/ReportDataManager.h"
#include "tracedata/TraceData.h"
#include "update/CentUpdTraceDefObject.h"
#include "orvex/centupd/CentralizedUpdateUtility.h"
#include "update/CacheAndConnectivityUpdateHelper2.h"
#include "update/CentUpdUtils.h"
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
// The same pushes travel three roads: F a regular sweep, F the product's own (special) sweep with
// Gain pushed over primary values of its own (solution 11), and L the primary with F and G its
// families (solution 10, each push one value along L).
class PushedVariationsTest : public reptest::EngineFixture {
protected:
  enum Road { kRegularPrimary, kOwnPrimaries, kMajorPrimary };

  PushedVariationsTest() {
    m_solutions.UseTempDirFileService();
    Model(*m_solutions.FindSolution(10), false);
    Model(*m_solutions.FindSolution(11), true);
    Use(kRegularPrimary);
  }
  ~PushedVariationsTest() override { m_owner.SetSimValueCache(nullptr); }

  static void Model(refhost::ReferenceSolution& s, bool specialF) {
    s.AddSupportedReportType(1);
    Variable* f = s.AddVariable(L"F", Value(1.0, Units::kNoUnit), false);
    Variable* g = s.AddVariable(L"G", Value(1.0, Units::kNoUnit), false);
    Variable* l = s.AddVariable(L"L", Value(1.0, Units::kNoUnit), true);
    s.AddQuantity(L"Gain", ValueState(1, 15, 1));
    s.AddSweep(f, {1, 2, 3}, specialF);
    s.AddSweep(g, {1, 2});
    s.AddSweep(l, {1, 2});
    for (double lv : {1.0, 2.0}) {
      VariableValues p;
      p.SetVariableValue(l, Value(lv, Units::kNoUnit));
      s.AddInstance(p);
    }
  }
  void Use(Road road) {
    m_road = road;
    f = Solution().FindVariable(L"F");
    g = Solution().FindVariable(L"G");
    l = Solution().FindVariable(L"L");
  }
  // The road, the host asking the engine to classify nothing or not; answers the run's name.
  std::string Use(Road road, bool skipClassification) {
    Use(road);
    Solution().SetSkipVariableClassification(skipClassification);
    const char* name = road == kRegularPrimary ? "regular primary" : road == kOwnPrimaries ? "own primaries"
                                                                                        : "major primary";
    return std::string(name) + (skipClassification ? ", classification skipped" : ", classified");
  }
  long SolutionID() const { return m_road == kOwnPrimaries ? 11 : 10; }
  refhost::ReferenceSolution& Solution() { return *m_solutions.FindSolution(SolutionID()); }

  // A push of Gain = base + 1, base + 2, base + 3 along F at the named minor values; on the
  // major-primary road, of Gain = base + F at the named F (1 when not named) for the unit's L, lv.
  refhost::ScriptedPush Push(const std::map<const Variable*, double>& minor, double base, double lv = 1) {
    refhost::ScriptedPush call;
    for (const auto& entry : minor) call.minor.SetVariableValue(entry.first, Value(entry.second, Units::kNoUnit));
    auto primary = std::make_shared<DoubleColumn>();
    auto gain = std::make_shared<DoubleColumn>();
    call.quantities = {L"Gain"};
    call.columns = {gain};
    if (m_road == kMajorPrimary) {
      const double fv = minor.count(f) ? minor.at(f) : 1;
      if (!minor.count(f)) call.minor.SetVariableValue(f, Value(fv, Units::kNoUnit));
      gain->AppendValues({base + fv});
      primary->AppendValues({lv});
      call.primary = primary;
      return call;
    }
    primary->AppendValues({1, 2, 3});
    gain->AppendValues({base + 1, base + 2, base + 3});
    if (m_road == kOwnPrimaries) {
      call.operation = refhost::ScriptedPush::kWithPerQuantityPrimaries;
      call.perQuantityPrimaries[L"Gain"] = primary;
    } else {
      call.primary = primary;
    }
    return call;
  }
  // What a faithful product pushes at L: one push per G, with Gain = 100L + 10G + 1, 2, 3; on
  // the major-primary road one push per (F, G), with Gain = 100L + 10G + F.
  std::vector<refhost::ScriptedPush> Faithful(double lv) {
    if (m_road != kMajorPrimary) return {Push({{g, 1}}, 100 * lv + 10), Push({{g, 2}}, 100 * lv + 20)};
    std::vector<refhost::ScriptedPush> pushes;
    for (double gv : {1.0, 2.0})
      for (double fv : {1.0, 2.0, 3.0}) pushes.push_back(Push({{g, gv}, {f, fv}}, 100 * lv + 10 * gv, lv));
    return pushes;
  }
  // What a faithful product's pushes show, per curve key: Gain along the curve, then max(Gain).
  using Shown = std::map<std::wstring, std::vector<double>>;
  Shown FaithfulShown() const {
    if (m_road != kMajorPrimary)
      return {{L"G=1, L=1", {111, 112, 113, 113}},
              {L"G=2, L=1", {121, 122, 123, 123}},
              {L"G=1, L=2", {211, 212, 213, 213}},
              {L"G=2, L=2", {221, 222, 223, 223}}};
    Shown shown;
    for (int gv : {1, 2})
      for (int fv : {1, 2, 3}) {
        const double v = 10.0 * gv + fv;
        shown[AString::Format(L"F=%d, G=%d", fv, gv).c_str()] = {100 + v, 200 + v, 200 + v};
      }
    return shown;
  }

  // A run of the desktop on the project: the cache reads the saved block, the trace over the named
  // sweeps of the solution (by default the road's) is updated. Answers the units loaded; `shown`
  // gets, per curve key, Gain and max(Gain) along the curve.
  int Run(rep::SimValueDataCache& cache, const io::CBlock& project, Shown& shown, long solutionID = 0,
          std::vector<const wchar_t*> sweeps = {}) {
    if (!solutionID) solutionID = SolutionID();
    if (sweeps.empty())
      sweeps = m_road == kMajorPrimary ? std::vector<const wchar_t*>{L"L", L"F", L"G"}
                                       : std::vector<const wchar_t*>{L"F", L"G", L"L"};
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

  Road m_road = kRegularPrimary;
  Variable *f = nullptr, *g = nullptr, *l = nullptr;
};

// Each case adds pushes to those of a faithful product at one unit; what is shown, after the update
// and after the project is saved and opened again, is what the faithful product pushed, on every
// road a push travels. So too where the host asks the engine not to classify variables: the unit's
// own L is then no major variable unless it is the primary, and a push that leaves it to the unit
// is still faithful; the product's own F is still its own.
TEST_F(PushedVariationsTest, PushesLandOnlyInTheVariationTheyName) {
  enum Var { kF, kG, kL };
  struct Case {
    const char* why;
    double unit;                                                      // L of the unit that pushes them
    std::vector<std::pair<std::map<Var, double>, double>> before, after;  // minor values, base
    const char* assertion;                                            // raised once per refused push, or null
    bool onMajorPrimary;                                              // whether the case applies there
  };
  const Case cases[] = {
      {"a major variable at another value", 2, {}, {{{{kL, 1}, {kG, 1}}, 700}}, "!\"pushed variation names a major variable at another value\"", true},
      {"a major variable at another value, first", 2, {{{{kL, 1}, {kG, 2}}, 700}}, {}, "!\"pushed variation names a major variable at another value\"", true},
      {"a major variable at its own value", 2, {}, {{{{kL, 2}, {kG, 1}}, 210}}, nullptr, false},
      {"G left out, then G given", 1, {{{}, 500}}, {}, "!\"pushed variation leaves out a swept minor variable\"", true},
      {"G given, then left out", 1, {}, {{{}, 700}}, "!\"pushed variation leaves out a swept minor variable\"", true},
      {"a G the sweep lacks", 1, {}, {{{{kG, 5}}, 900}}, nullptr, true},
      {"a G the sweep lacks, first", 1, {{{{kG, 5}}, 900}}, {}, nullptr, true},
  };
  for (Road road : {kRegularPrimary, kOwnPrimaries, kMajorPrimary})
  for (bool skipClassification : {false, true}) {
    SCOPED_TRACE(Use(road, skipClassification));
    const Shown faithful = FaithfulShown();
    auto push = [&](const std::pair<std::map<Var, double>, double>& p, double lv) {
      std::map<const Variable*, double> minor;
      for (const auto& entry : p.first) minor[entry.first == kF ? f : entry.first == kG ? g : l] = entry.second;
      return Push(minor, p.second, lv);
    };
    for (const Case& c : cases) {
      if (road == kMajorPrimary && !c.onMajorPrimary) continue;
      SCOPED_TRACE(c.why);
      for (const auto& instance : Solution().GetInstances()) {
        const double lv = instance->GetVariation().GetVariableValue(l)->GetValue();
        std::vector<refhost::ScriptedPush> script;
        if (lv == c.unit)
          for (const auto& p : c.before) script.push_back(push(p, lv));
        for (const refhost::ScriptedPush& p : Faithful(lv)) script.push_back(p);
        if (lv == c.unit)
          for (const auto& p : c.after) script.push_back(push(p, lv));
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

// A project saved while the product could not give L = 2 loads only that unit when opened again:
// the cache check of a unit asks only for the unit's own points, on every road, whether the engine
// classifies the variables or not.
TEST_F(PushedVariationsTest, OnlyTheUnitTheSavedCacheLacksIsLoaded) {
  using Failure = refhost::ReferenceSolutionInstance::PushFailure;
  for (Road road : {kRegularPrimary, kOwnPrimaries, kMajorPrimary})
  for (bool skipClassification : {false, true}) {
    SCOPED_TRACE(Use(road, skipClassification));
    for (const auto& instance : Solution().GetInstances()) {
      const double lv = instance->GetVariation().GetVariableValue(l)->GetValue();
      instance->SetScript(Faithful(lv));
      instance->SetPushFailure(lv == 2 ? Failure::kAnswerFalse : Failure::kNone);
    }
    rep::SimValueDataCache first(&m_solutions), reopened(&m_solutions);
    io::CBlock saved(L"Project");
    Shown shown;
    EXPECT_EQ(2, Run(first, io::CBlock(), shown));
    EXPECT_SOFT_ASSERT("ret_val");
    ASSERT_TRUE(first.WriteCacheFiles(saved));
    for (const auto& instance : Solution().GetInstances()) instance->SetPushFailure(Failure::kNone);
    EXPECT_EQ(1, Run(reopened, saved, shown)) << "L = 1 served from the saved cache";
    EXPECT_EQ(FaithfulShown(), shown);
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

// L is major, swept in mm at 9 and 13 (solution 12); the product names the unit's L in m as
// L * 0.001, which is the unit's value to the last bit or two. Its pushes land in the unit.
class MajorValueInOtherUnitsTest : public PushedVariationsTest {
protected:
  MajorValueInOtherUnitsTest() {
    refhost::ReferenceSolution& s = m_solutions.AddSolution(12, L"Run3");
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
  EXPECT_EQ(2, Run(first, io::CBlock(), shown, 12, {L"F", L"L"}));
  EXPECT_EQ(pushed, shown);
  ASSERT_TRUE(first.WriteCacheFiles(saved));
  EXPECT_EQ(0, Run(reopened, saved, shown, 12, {L"F", L"L"})) << "served from the saved cache";
  EXPECT_EQ(pushed, shown);
}

// A major primary L with families over F: A(F, L) = 10F + L is pushed by the product at each F, L.
// Whether F is a regular sweep (solution 10) or the product's own special one (solution 11), each
// F gives one curve running along L.
class MajorPrimaryFamiliesTest : public reptest::EngineFixture {
protected:
  // A is scaled by `scale` when given, read at each push.
  static void Model(refhost::ReferenceSolution& s, bool special, const double* scale = nullptr) {
    s.AddSupportedReportType(1);
    Variable* f = s.AddVariable(L"F", Value(0.1, Units::kNoUnit), false);
    Variable* l = s.AddVariable(L"L", Value(1.0, Units::kNoUnit), true);
    s.AddQuantity(L"A", ValueState(1, 15, 1), [f, l, scale](const VariableValues& at) {
      const double a = 10 * at.GetVariableValue(f)->GetValue() + at.GetVariableValue(l)->GetValue();
      return AComplex<double>(scale ? *scale * a : a, 0.0);
    });
    s.AddSweep(f, {0.1, 1.0 / 3, 0.7}, special);
    s.AddSweep(l, {1, 2});
    for (double lv : {1.0, 2.0}) {
      VariableValues p;
      p.SetVariableValue(l, Value(lv, Units::kNoUnit));
      s.AddInstance(p);
    }
  }
  // Models the solution once (special F for solution 11) and shows [L, A] over L and F in a report
  // of its own; answers the report's ID, `traceID` the trace's.
  long ShowOverFamilies(long solutionID, const double* scale, long& traceID) {
    refhost::ReferenceSolution& s = *m_solutions.FindSolution(solutionID);
    if (!s.FindVariable(L"F")) Model(s, solutionID == 11, scale);
    SubsweepDefParamsContainer defs;
    for (const wchar_t* name : {L"L", L"F"})
      defs.PushBackAndOwn(s.GetSweepOfVariable(name, SimValueContext(), 1)->CreateDefaultSubsweepDefParams());
    rep::TraceDefinition trace(Mgr(), std::vector<AString>{L"L", L"A"},
                               DesignSolutionDefinition(100, solutionID, ReportTypeSolutionDefinition(1)),
                               rep::PointsetDefinition(defs, {}), ExtTraceInfo(), 1, nullptr);
    const long reportID = AddReport(AString::Format(L"R%d", static_cast<int>(solutionID)), {&trace});
    std::vector<long> traceIDs;
    Report(reportID).GetTraceIDs(traceIDs);
    traceID = traceIDs.at(0);
    return reportID;
  }
};

TEST_F(MajorPrimaryFamiliesTest, FamiliesOverASpecialSweepAreThoseOverARegularOne) {
  rep::SimValueDataCache cache(&m_solutions);
  m_owner.SetSimValueCache(&cache);
  for (long solutionID : {10L, 11L}) {
    SCOPED_TRACE(solutionID == 10 ? "regular" : "special");
    std::vector<long> traceIDs(1);
    const long reportID = ShowOverFamilies(solutionID, nullptr, traceIDs[0]);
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

// With nothing changed, the next updates take every family from the cache, over special families
// as over regular ones, and show the same values.
TEST_F(MajorPrimaryFamiliesTest, AnUpdateWithNothingChangedLoadsNothing) {
  rep::SimValueDataCache cache(&m_solutions);
  m_owner.SetSimValueCache(&cache);
  for (long solutionID : {10L, 11L}) {
    SCOPED_TRACE(solutionID == 10 ? "regular" : "special");
    std::vector<long> traceIDs(1);
    const long reportID = ShowOverFamilies(solutionID, nullptr, traceIDs[0]);
    std::vector<int> loads;
    std::vector<std::vector<double>> shown;
    for (int run = 0; run < 3; ++run) {
      loads.push_back(reptest::UpdateReportCountingLoads(Mgr(), reportID, 100, solutionID));
      rep::ITraceData* data = Mgr().GetReportDataManagerForEdit()->GetITraceData(traceIDs.at(0));
      ASSERT_TRUE(data && data->HasData());
      EXPECT_EQ(3u, data->GetNumCurves());
      shown.push_back(data->GetDataColumn(1)->GetDoubleColumn()->GetValues());
    }
    EXPECT_EQ(std::vector<int>({2, 0, 0}), loads);
    EXPECT_EQ(6u, shown[0].size());
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_EQ(shown[0], shown[2]);

    if (solutionID == 10) continue;
    // Updating the connectivity only refills it from the cache, the families' values with it, and
    // asks the product for nothing.
    auto* data = dynamic_cast<rep::TraceData*>(Mgr().GetReportDataManagerForEdit()->GetITraceData(traceIDs.at(0)));
    ASSERT_TRUE(data);
    int populations = 0;
    for (const auto& instance : m_solutions.FindSolution(solutionID)->GetInstances())
      populations -= instance->GetNumPopulateCalls();
    data->SetNeedsUpdate(true);
    rep::CentUpdTraceDefObject* object = data->GetCentralizedUpdateObject(true);
    ASSERT_TRUE(object);
    CentralizedUpdateUtility::UpdateObjects(nullptr, {object}, nullptr);
    for (const auto& instance : m_solutions.FindSolution(solutionID)->GetInstances())
      populations += instance->GetNumPopulateCalls();
    EXPECT_EQ(0, populations);
    ASSERT_TRUE(data->HasData());
    EXPECT_FALSE(data->IsOutOfDate());
    EXPECT_EQ(shown[0], data->GetDataColumn(1)->GetDoubleColumn()->GetValues());
  }
}

// A re-solve of one of two solutions at L = 2 gives that solution's trace the new values there;
// the other solution's trace keeps its values and takes nothing from the product, over regular
// and special families alike.
TEST_F(MajorPrimaryFamiliesTest, AReSolveOfOneSolutionKeepsTheOthersValues) {
  m_solutions.UseTempDirFileService();
  rep::SimValueDataCache cache(&m_solutions);
  m_owner.SetSimValueCache(&cache);
  std::map<long, double> scale{{10, 1}, {11, 1}};
  std::map<long, long> traceOf, reportOf;
  for (long solutionID : {10L, 11L}) {
    reportOf[solutionID] = ShowOverFamilies(solutionID, &scale[solutionID], traceOf[solutionID]);
    EXPECT_EQ(2, reptest::UpdateReportCountingLoads(Mgr(), reportOf[solutionID], 100, solutionID));
  }
  // Per solution, (L, A) at every point of its trace.
  auto shown = [&](long solutionID) {
    std::vector<std::pair<double, double>> points;
    rep::ITraceData* data = Mgr().GetReportDataManagerForEdit()->GetITraceData(traceOf[solutionID]);
    if (!data || !data->HasData()) return points;
    const std::vector<double>& x = data->GetDataColumn(0)->GetDoubleColumn()->GetValues();
    const std::vector<double>& a = data->GetDataColumn(1)->GetDoubleColumn()->GetValues();
    for (size_t i = 0; i < x.size() && i < a.size(); ++i) points.emplace_back(x[i], a[i]);
    return points;
  };
  for (long resolved : {10L, 11L}) {
    SCOPED_TRACE(resolved == 10 ? "regular re-solved" : "special re-solved");
    const long other = resolved == 10 ? 11 : 10;
    const auto otherBefore = shown(other);
    const auto resolvedBefore = shown(resolved);
    ASSERT_EQ(6u, otherBefore.size());
    ASSERT_EQ(6u, resolvedBefore.size());
    scale[resolved] *= 3;
    VariableValues major;
    major.SetVariableValue(m_solutions.FindSolution(resolved)->FindVariable(L"L"), Value(2.0, Units::kNoUnit));
    const DesignSolutionDefinition dsd(100, resolved, ReportTypeSolutionDefinition(1));
    const long version = rep::GetVersionIDForPostprocessing(&m_solutions, dsd);
    // What the host does on a re-solve: the cache forgets the variation, the traces are told.
    cache.InvalidateDataForVariableValues(100, resolved, version, ReportTypeSolutionDefinition(1), major);
    std::vector<ICentralizedUpdateObject*> objects;
    Mgr().GetDataManager()->GetCentralizedUpdateObjectsOnNewSolution(
        objects, 100, resolved, ReportTypeSolutionDefinition(1), &major, version, 0, 0, {}, false);
    reptest::CountingLoader loader;
    CentralizedUpdateUtility::UpdateObjects(&loader, objects, nullptr);
    EXPECT_EQ(otherBefore, shown(other));
    const auto resolvedAfter = shown(resolved);
    ASSERT_EQ(resolvedBefore.size(), resolvedAfter.size());
    for (size_t i = 0; i < resolvedAfter.size(); ++i) {
      if (resolvedAfter[i].first != 2) continue;
      EXPECT_DOUBLE_EQ(3 * resolvedBefore[i].second, resolvedAfter[i].second) << i;
    }
    EXPECT_EQ(0, reptest::UpdateReportCountingLoads(Mgr(), reportOf[other], 100, other)) << "the other's cache stays";
    EXPECT_EQ(otherBefore, shown(other));
  }
  // Saved and opened again, both traces show what they showed, from the saved cache alone.
  const std::map<long, std::vector<std::pair<double, double>>> held{{10, shown(10)}, {11, shown(11)}};
  io::CBlock saved(L"Project");
  ASSERT_TRUE(cache.WriteCacheFiles(saved));
  rep::SimValueDataCache reopened(&m_solutions);
  reopened.ReadCacheFiles(saved);
  m_owner.SetSimValueCache(&reopened);
  m_mgr = std::make_unique<rep::ReportManager>(&m_owner, true);
  for (long solutionID : {10L, 11L}) {
    reportOf[solutionID] = ShowOverFamilies(solutionID, &scale[solutionID], traceOf[solutionID]);
    EXPECT_EQ(0, reptest::UpdateReportCountingLoads(Mgr(), reportOf[solutionID], 100, solutionID)) << solutionID;
    EXPECT_EQ(held.at(solutionID), shown(solutionID)) << solutionID;
  }
  m_owner.SetSimValueCache(nullptr);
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
  // The cache check keys a connectivity of its own on the same families; a quantity never pushed
  // makes a unit a load.
  MajorPrimarySPS2Connectivity fromCache(mediator.CreateConnectedVVObject());
  for (double lv : {1.0, 2.0}) {
    VariableValues major;
    major.SetVariableValue(l, Value(lv, Units::kNoUnit));
    EXPECT_TRUE(CentUpdUtils::IsLoadNeeded(fromCache, major, {a, a + 1000}, cache, mediator, dsd, 1, nullptr));
    EXPECT_FALSE(CentUpdUtils::IsLoadNeeded(fromCache, major, {a}, cache, mediator, dsd, 1, nullptr)) << lv;
  }
  for (const MajorPrimarySPS2Connectivity* keyed : {&connectivity, &fromCache}) {
    const ConnectedVVObject& tree = *keyed->GetConnectedVVObject();
    ASSERT_EQ(2u, tree.GetCurves().size());
    std::set<double> families;
    for (const CompositeVVObject* curve : tree.GetCurves()) {
      families.insert(curve->GetVariableValues().GetVariableValue(f)->GetValue());
      ASSERT_EQ(2u, curve->GetCompositeVVObjects().size());
      for (const CompositeVVObject* point : curve->GetCompositeVVObjects()) {
        EXPECT_TRUE(tree.GetDataForCompVVObject(point));
        EXPECT_EQ(curve->GetVariableValues().GetVariableValue(f)->GetValue(),
                  point->GetVariableValues().GetVariableValue(f)->GetValue());
      }
    }
    EXPECT_EQ(std::set<double>({0.1, 0.7}), families);
  }
}

}  // namespace
