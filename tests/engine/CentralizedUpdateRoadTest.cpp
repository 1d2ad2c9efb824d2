/*
 * Runs whole centralized updates of a report trace, from placeholder data through loading the
 * solution instances into the cache to populated columns. RoadTest sets up solution 10 with the
 * complex quantity S = F + iL, F as the minor sweep, two instances at L = 1 and 2, and a report
 * whose trace plots F and mag(S)*L. FakeTraceData, or a real TraceData, receives the results. The
 * tests cover reuse of cached values, abandoned, failing and throwing runs, duplicate load units,
 * how ReportDataManager hands out data and update objects, marking and new solutions, dropping
 * data on commands, and family blocks read from text.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "quantities/OutputVariableMgr.h"
#include "update/CentUpdTraceDefObject.h"
#include "EngineFixture.h"
#include "ThrowingMonitor.h"
#include "Gravik/ITraceDataInterfaces.h"
#include "tracedata/PopulateTraceDataVisitor.h"
#include "tracedata/ReportDataManager.h"
#include "quantities/SimValueDataCache.h"
#include "update/SweepsVariableInfoMediator2.h"
#include "reports/GravikUtils.h"
#include "orvex/core/VelmorCommand.h"
#include "tracedata/TraceData.h"
#include "tracedata/TraceDataDatasets.h"
#include "update/VVConnectivityCreator2.h"
#include "quantities/VersionedQuantityParser.h"
#include "orvex/centupd/CentralizedUpdateUtility.h"
#include "orvex/centupd/RecordingProgressMonitor.h"
#include "orvex/core/VelDebug.h"
#include "orvex/core/MessageLog.h"
#include "orvex/io/BlockFile.h"
#include "orvex/values/VariableNameSpace.h"
#include "postorvex/columns/Column.h"
#include "postorvex/quantities/CompositeReferencedPostprocessingQuantityMsg.h"
#include "postorvex/sweeps/AbstractSubsweepDefParams.h"
#include "postorvex/sweeps/SubsweepDefParamsContainer.h"
#include "postorvex/sweeps/SubsweepsAdapter.h"
#include "postorvex/sweeps/SweepBase.h"

namespace {

// A computed trace reduced to what the update drives: its connectivity, flags and columns.
class FakeTraceData : public AbstractDynamicTraceData {
public:
  // Keeps a reference to the report data manager, so the manager must outlive this fake.
  FakeTraceData(long id, rep::ReportDataManager& mgr) : m_id(id), m_mgr(mgr) {}
  // Data exists only once a population has filled the F column. PopulateData empties both columns
  // first, so a failed population leaves no data.
  bool HasData() const override { return x.GetCount() > 0; }
  long GetVersionIDOfData() const override { return 1; }
  long GetCurrentSolutionContextVersionID() const override { return 1; }
  bool IsOutOfDate() const override { return false; }
  // There is no sweep info and no curves: the update reaches this fake only through its
  // connectivity, its flag and its columns.
  rep::ITraceDataSweepInfo* GetTraceDataSweepInfo() override { return nullptr; }
  unsigned GetNumCurves() const override { return 0; }
  unsigned GetNumPointsInCurve(unsigned) const override { return 0; }
  unsigned GetCurveOffset(unsigned) const override { return 0; }
  AString GetCurveVariationKey(unsigned, bool) const override { return AString(); }
  AString GetTraceName() const override { return AString(); }
  long GetTraceDefID() const override { return m_id; }
  long GetTraceDefVersionID() const override { return 1; }
  rep::ReportDataManager& GetReportDataManager() const override { return m_mgr; }
  const SPS2Connectivity* GetConnectivity() const override { return connectivity.get(); }
  SPS2Connectivity* GetConnectivity() override { return connectivity.get(); }
  void SetNeedsUpdate(bool needs) override { needsUpdate = needs; }
  // Counts every call, the failed ones too. Without quantity info or a mediator it returns false
  // with the columns empty. Otherwise the visitor walks the connectivity and writes the first
  // expression (F) into x and the second (mag(S)*L) into y, row by row.
  bool PopulateData(rep::CentUpdTraceDefObject& object, IProgressMonitor* monitor) override {
    ++populations;
    x.ClearValues();
    y.ClearValues();
    if (!object.GetQuantityInfo() || !object.GetSweepsMediator()) return false;
    rep::VersionedQuantityParser* parser = object.GetQuantityParser();
    std::vector<Value> expressions;
    {
      // The name space is set up by the parser's setupper before the parser is installed, so the
      // expressions are made with the trace's variable names known.
      VariableNameSpace names(1, 1, 0);
      parser->GetVariableNameSpaceSetupper()->Setup(names);
      // The parser is installed only for this block, while the two expression values are built.
      InstalledParserScope installed(parser);
      expressions = {Value(L"F", Units::kNoUnit), Value(L"mag(S)*L", Units::kNoUnit)};
    }
    // Dereferences the connectivity, so MakeObject or the update must have set it before
    // population.
    rep::TraceDataDatasets datasets(*object.GetSweepsMediator(), *connectivity, *object.GetQuantityInfo(), *parser,
                                    nullptr);
    rep::PopulateTraceDataVisitor visitor(expressions, {&x, &y}, parser, &datasets, monitor, false);
    connectivity->Accept(visitor);
    return true;
  }
  void UpdateTraceStateData() override {}
  void InitializeData() override {}
  rep::CentUpdTraceDefObject* GetCentralizedUpdateObject(bool) override { return nullptr; }
  void ReleaseCentralizedUpdateObject(rep::CentUpdTraceDefObject*) override {}

  // Owned by the fake. MakeObject builds it only when it is empty, and a test resets it to force a
  // fresh build.
  std::unique_ptr<SPS2Connectivity> connectivity;
  // Starts true; an update that completes clears it through SetNeedsUpdate.
  bool needsUpdate = true;
  int populations = 0;
  DoubleColumn x, y;

private:
  long m_id;
  rep::ReportDataManager& m_mgr;
};

// Solution 10 with S(F, L) = F + iL over F = 1 2 3 (minor) and L = 1 2 (major points).
class RoadTest : public reptest::EngineFixture {
protected:
  // Solution 10 must already be held by `m_solutions`, since it is dereferenced here. The cache
  // and the output variable manager are attached to the owner before any report is added.
  RoadTest() : m_cache(&m_solutions) {
    m_owner.SetSimValueCache(&m_cache);
    m_owner.SetOutputVariableMgr(&m_user);
    refhost::ReferenceSolution& s = *m_solutions.FindSolution(10);
    s.AddSupportedReportType(1);
    f = s.AddVariable(L"F", Value(1.0, Units::kNoUnit), false);
    l = s.AddVariable(L"L", Value(1.0, Units::kNoUnit), true);
    // S at a point is the complex number F + iL, so mag(S) = hypot(F, L). For example, at F=3, L=2
    // it is √13 ≈ 3.606.
    s.AddQuantity(L"S", ValueState(2, 15, 1), [this](const VariableValues& at) {
      return AComplex<double>(at.GetVariableValue(f)->GetValue(), at.GetVariableValue(l)->GetValue());
    });
    s.AddSweep(f, {1, 2, 3});
    s.AddSweep(l, {1, 2});
    // One instance per major value of L. These two instances are the load units an empty cache
    // asks for.
    for (double lv : {1.0, 2.0}) {
      VariableValues p;
      p.SetVariableValue(l, Value(lv, Units::kNoUnit));
      s.AddInstance(p);
    }
    // The subsweeps are F then L, so F is the primary and L names the families.
    for (const wchar_t* name : {L"F", L"L"})
      m_defs.PushBackAndOwn(s.GetSweepOfVariable(name, SimValueContext(), 1)->CreateDefaultSubsweepDefParams());
    rep::PointsetDefinition pointset(m_defs, {});
    rep::TraceDefinition trace(Mgr(), std::vector<AString>{L"F", L"mag(S)*L"}, Dsd(), pointset, ExtTraceInfo(), 1,
                               nullptr);
    long reportID = AddReport(L"R", {&trace});
    std::vector<long> ids;
    Report(reportID).GetTraceIDs(ids);
    // `at` throws if the report holds no trace, instead of reading past an empty vector.
    m_traceID = ids.at(0);
    m_data = std::make_unique<FakeTraceData>(m_traceID, *Mgr().GetDataManager());
  }
  static DesignSolutionDefinition Dsd() { return DesignSolutionDefinition(100, 10, ReportTypeSolutionDefinition(1)); }

  // What the trace data does before an update: the mediator, the connectivity and the object.
  rep::CentUpdTraceDefObject* MakeObject() {
    // The subsweeps and the mediator are handed to the object built below. The connectivity is
    // built only once, so later objects reuse the families already in the fake.
    auto* subsweeps = new rep::SubsweepsAdapter(m_defs, Dsd(), 1, &m_solutions, {});
    VariableValues design;
    m_solutions.GetSolutionVariation(design, 10, 1, ReportTypeSolutionDefinition(1));
    auto* mediator = new rep::SweepsVariableInfoMediator2(subsweeps, ReportTypeSolutionDefinition(1),
                                                          m_solutions.FindSolution(10), design, false);
    if (!m_data->connectivity)
      m_data->connectivity.reset(
          VVConnectivityCreator2::CreateSPS2ConnectivityExcludingSpecialsAndPrimaryMinor(*mediator, &design));
    return new rep::CentUpdTraceDefObject(m_data.get(), mediator, subsweeps, {}, false);
  }
  // Six rows: two families (L = 1, 2) of three F values each. For curve 1, row offset+0 must be x
  // = 1 and y = hypot(1, 2) × 2 ≈ 4.472.
  void CheckColumnsAgainstTheModel() {
    ASSERT_EQ(6u, m_data->x.GetCount());
    ASSERT_EQ(2u, m_data->connectivity->GetFamilyCount());
    for (unsigned curve = 0; curve < 2; ++curve) {
      VariableValues family;
      m_data->connectivity->GetVariableValuesForCurve(family, curve);
      const double lv = family.GetVariableValue(l)->GetValue();
      EXPECT_EQ(curve + 1.0, lv) << "families in the order of L";
      for (unsigned k = 0; k < 3; ++k) {
        const size_t row = m_data->connectivity->GetFamilyOffset(curve) + k;
        EXPECT_DOUBLE_EQ(k + 1.0, m_data->x.GetValues()[row]);
        EXPECT_NEAR(std::hypot(k + 1.0, lv) * lv, m_data->y.GetValues()[row], 1e-12);
      }
    }
  }

  // Computed data of the fixture's trace, as its manager would make it: placeholder data.
  std::unique_ptr<rep::TraceData> MakeTraceData() {
    // Uses the trace definition's version and the solution's postprocessing version, as the
    // manager would. InitializeData then leaves the placeholder.
    auto* td = dynamic_cast<rep::TraceDefinition*>(Mgr().GetTraceDefinition(m_traceID));
    auto data = std::make_unique<rep::TraceData>(*Mgr().GetDataManager(), m_traceID, td->GetVersionID(),
                                                 rep::GetVersionIDForPostprocessing(&m_solutions, Dsd()));
    data->InitializeData();
    return data;
  }
  // The placeholder is one curve whose two components each hold a single invalid point.
  static void ExpectPlaceholder(rep::TraceData& data) {
    EXPECT_FALSE(data.HasData());
    ASSERT_EQ(1u, data.GetNumCurves());
    ASSERT_EQ(2u, data.GetNumComponents());
    for (unsigned c = 0; c < 2; ++c) {
      ASSERT_EQ(1u, data.GetDataColumn(c)->GetCount());
      EXPECT_TRUE(data.GetDataColumn(c)->IsInvalidAt(0));
    }
  }
  static void ExpectTheModel(rep::TraceData& data) {
    ASSERT_TRUE(data.HasData());
    ASSERT_EQ(2u, data.GetNumCurves());
    for (unsigned curve = 0; curve < 2; ++curve) {
      ASSERT_EQ(3u, data.GetNumPointsInCurve(curve));
      for (unsigned k = 0; k < 3; ++k) {
        const size_t row = data.GetCurveOffset(curve) + k;
        const double lv = curve + 1.0, fv = k + 1.0;
        EXPECT_DOUBLE_EQ(fv, data.GetDataColumn(0)->GetDoubleColumn()->GetValues()[row]);
        EXPECT_NEAR(std::hypot(fv, lv) * lv, data.GetDataColumn(1)->GetDoubleColumn()->GetValues()[row], 1e-12);
      }
    }
  }
  // Sets the failure on every instance of solution 10, so each load unit behaves the same.
  void SetPushFailure(refhost::ReferenceSolutionInstance::PushFailure failure) {
    for (const auto& instance : m_solutions.FindSolution(10)->GetInstances()) instance->SetPushFailure(failure);
  }
  // Offered the next update (still needing one), which then brings the model's values.
  void ExpectTheNextUpdateToBringTheModel(rep::TraceData& data) {
    // With `false`, a null answer means the data is up to date. The helper relies on that both
    // before and after the update.
    rep::CentUpdTraceDefObject* next = data.GetCentralizedUpdateObject(false);
    ASSERT_TRUE(next) << "the trace still needs an update";
    CentralizedUpdateUtility::UpdateObjects(nullptr, {next}, nullptr);
    ExpectTheModel(data);
    EXPECT_EQ(nullptr, data.GetCentralizedUpdateObject(false)) << "up to date";
  }

  rep::SimValueDataCache m_cache;
  rep::OutputVariableMgr m_user{&m_solutions};
  SubsweepDefParamsContainer m_defs;
  Variable *f, *l;
  long m_traceID = 0;
  std::unique_ptr<FakeTraceData> m_data;
};

// The test script's hook records the number passed with each "units" call, so the number of load
// units asked in each update can be compared.
TEST_F(RoadTest, LoadsWhatIsMissingThenServesFromTheCache) {
  std::vector<int> unitsAsked;
  CentralizedUpdateUtility::GetTestScript().record = [&](const ICentralizedUpdateObject*, const char* call, int n) {
    if (std::string(call) == "units") unitsAsked.push_back(n);
  };
  RecordingProgressMonitor monitor;
  VelDebug::SetDebugLevel(3);
  CentralizedUpdateUtility::UpdateObjects(nullptr, {MakeObject()}, &monitor);
  VelDebug::SetDebugLevel(0);
  auto logged = [](const AString& line) {
    const std::vector<AString>& lines = orvex::test::DebugLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  const AString id = AString::Format(L"%d", m_traceID);
  // The log names the instance at L=1 as needed while it populates from L=2. Both major points go
  // through a load here.
  EXPECT_TRUE(logged(L"CoreCentUpd: TraceData[" + id + L"] needs SolnID[10], VersID[1], instance [L=1]\n"));
  EXPECT_TRUE(logged(L"CoreCentUpd: TraceData[" + id +
                     L"] calling PopulateQuantityValues on instance SolnID[10], VersID[1], MajorVV [L=2] \n"));
  EXPECT_TRUE(logged(L"CoreCentUpd: Products calling SetQuantityValues for SolnID[10], VersID[1], MajorVV[L=2], "
                     L"MinorVVExclPrimary[]\n"));
  // The empty cache asks for two units, one per instance.
  EXPECT_EQ(std::vector<int>({2}), unitsAsked) << "one unit per major point";
  EXPECT_FALSE(m_data->needsUpdate);
  CheckColumnsAgainstTheModel();

  // A new object reuses the fake's connectivity. The cache already holds both points, so zero
  // units are asked and the columns still match the model.
  CentralizedUpdateUtility::UpdateObjects(nullptr, {MakeObject()}, &monitor);
  EXPECT_EQ(std::vector<int>({2, 0}), unitsAsked) << "the second update loads nothing";
  EXPECT_FALSE(m_data->needsUpdate);
  CheckColumnsAgainstTheModel();
}

TEST_F(RoadTest, AbandonedOrFailedRunsLeaveTheTraceNeedingAnUpdate) {
  // The monitor built with this argument makes the update stop after population has started. The
  // flag stays set even though population ran once.
  RecordingProgressMonitor abandon(0);
  CentralizedUpdateUtility::UpdateObjects(nullptr, {MakeObject()}, &abandon);
  EXPECT_TRUE(m_data->needsUpdate);
  EXPECT_EQ(1, m_data->populations);

  // Reset, so MakeObject builds a fresh connectivity and nothing from the abandoned run is reused.
  m_data->connectivity.reset();
  std::vector<ISolutionInstanceForReports*> instances;
  refhost::ReferenceSolution& s = *m_solutions.FindSolution(10);
  rep::CentUpdTraceDefObject* object = MakeObject();
  // Fetches the instances the object's load definition selects at version 1, the same ones the
  // update will push from.
  s.GetSolutionInstances(instances, *object->GetSweepsMediator()->GetLoadDefinition(), 1);
  for (ISolutionInstanceForReports* i : instances)
    static_cast<refhost::ReferenceSolutionInstance*>(i)->SetPushFailure(
        refhost::ReferenceSolutionInstance::PushFailure::kAnswerFalse);
  CentralizedUpdateUtility::UpdateObjects(nullptr, {object}, nullptr);
  EXPECT_SOFT_ASSERT("ret_val");
  EXPECT_SOFT_ASSERT("ret_val");
  // The instances answer false, which raises two "ret_val" soft asserts. The trace keeps needing
  // an update, because values are missing.
  EXPECT_TRUE(m_data->needsUpdate) << "a failed push is never up to date with values missing";
}

TEST_F(RoadTest, AThrowingProductLeavesThePlaceholderToTheNextUpdate) {
  std::unique_ptr<rep::TraceData> data = MakeTraceData();
  // The exception thrown by a product leaves UpdateObjects. The trace data must stay a
  // placeholder, and once the failure is cleared the next update must succeed.
  SetPushFailure(refhost::ReferenceSolutionInstance::PushFailure::kThrow);
  EXPECT_THROW(CentralizedUpdateUtility::UpdateObjects(nullptr, {data->GetCentralizedUpdateObject(false)}, nullptr),
               std::runtime_error);
  ExpectPlaceholder(*data);
  SetPushFailure(refhost::ReferenceSolutionInstance::PushFailure::kNone);
  ExpectTheNextUpdateToBringTheModel(*data);
}

TEST_F(RoadTest, AThrowingMonitorLeavesThePlaceholderToTheNextUpdate) {
  // Values in the cache first, so that every run below polls alike.
  ExpectTheNextUpdateToBringTheModel(*MakeTraceData());
  reptest::ThrowingMonitor counting;
  std::unique_ptr<rep::TraceData> counted = MakeTraceData();
  CentralizedUpdateUtility::UpdateObjects(nullptr, {counted->GetCentralizedUpdateObject(false)}, &counting);
  ExpectTheModel(*counted);
  EXPECT_EQ(std::vector<AString>({L"Populating trace data"}), counting.GetMessages());
  EXPECT_GT(counting.GetTicks(), 0) << "the population ticks";
  const int polls = counting.Polls();
  // At least three polls are needed so that the first, middle and last are distinct. With polls =
  // 3 the cases throw at polls 0, 1 and 2.
  ASSERT_GE(polls, 3);
  const int ticks = counting.GetTicks();
  struct Case {
    const char* what;
    reptest::ThrowAt at;
  };
  // Each case sets one place to throw (a poll index, a tick index or the message) and leaves the
  // others at -1 or false, as the case names show.
  const Case cases[] = {
      {"the first poll, before population", {0, -1, false}},
      {"a poll during population", {polls / 2, -1, false}},
      {"the last poll, population done", {polls - 1, -1, false}},
      {"the last tick", {-1, ticks - 1, false}},
      {"the message of population", {-1, -1, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<rep::TraceData> data = MakeTraceData();
    reptest::ThrowingMonitor monitor(c.at);
    EXPECT_THROW(CentralizedUpdateUtility::UpdateObjects(nullptr, {data->GetCentralizedUpdateObject(false)}, &monitor),
                 std::runtime_error);
    ExpectPlaceholder(*data);
    // After each throw, the same data must still offer an update, and that update must bring the
    // model.
    ExpectTheNextUpdateToBringTheModel(*data);
  }
}

// Asking twice gives the same two units in the same order. Under the test script's delivery
// setting, each instance must still be populated only once.
TEST_F(RoadTest, AUnitDeliveredTwiceOrAskedForTwiceIsLoadedOnce) {
  rep::CentUpdTraceDefObject* object = MakeObject();
  std::vector<CentralizedLoadUnitInfo> first, second;
  object->GetNeededLoadUnits(first);
  object->GetNeededLoadUnits(second);
  ASSERT_EQ(2u, first.size());
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_TRUE(first[i].IsSameUnitAs(second[i]));
  CentralizedUpdateUtility::GetTestScript().deliverTwice = 0;
  CentralizedUpdateUtility::UpdateObjects(nullptr, {object}, nullptr);
  for (const auto& instance : m_solutions.FindSolution(10)->GetInstances())
    EXPECT_EQ(1, instance->GetNumPopulateCalls()) << "each point pushed once";
  EXPECT_FALSE(m_data->needsUpdate);
  CheckColumnsAgainstTheModel();
}

TEST_F(RoadTest, AnObjectThatCannotAskForItsUnitsLeavesTheTraceNeedingAnUpdate) {
  CentralizedUpdateUtility::UpdateObjects(nullptr, {MakeObject()}, nullptr);
  ASSERT_FALSE(m_data->needsUpdate);
  // Without a mediator or subsweeps (taken over by the object) there is nothing to ask for.
  CentralizedUpdateUtility::UpdateObjects(nullptr, {new rep::CentUpdTraceDefObject(m_data.get(), nullptr, nullptr, {}, false)},
                                          nullptr);
  EXPECT_SOFT_ASSERT("mSweepsMediator");
  EXPECT_TRUE(m_data->needsUpdate);
}

// Follows a real TraceData from its placeholder to the model and back. The first update names its
// families by their L values and shows F as component 0. After SetNeedsUpdate(true), the second
// update is served from the cache and asks for no units.
TEST_F(RoadTest, ComputedTraceDataFromPlaceholderToTheModelAndBackFromTheCache) {
  auto* td = dynamic_cast<rep::TraceDefinition*>(Mgr().GetTraceDefinition(m_traceID));
  ASSERT_TRUE(td);
  rep::TraceData data(*Mgr().GetDataManager(), m_traceID, td->GetVersionID(),
                      rep::GetVersionIDForPostprocessing(&m_solutions, Dsd()));
  data.InitializeData();
  EXPECT_FALSE(data.HasData());
  EXPECT_EQ(1u, data.GetNumCurves());
  EXPECT_EQ(1u, data.GetNumPointsInCurve(0));
  ASSERT_EQ(2u, data.GetNumComponents());
  EXPECT_EQ(1u, data.GetDataColumn(0)->GetCount()) << "placeholder: one invalid point";
  EXPECT_TRUE(data.GetDataColumn(0)->IsInvalidAt(0));

  RecordingProgressMonitor monitor;
  rep::CentUpdTraceDefObject* object = data.GetCentralizedUpdateObject(false);
  ASSERT_TRUE(object);
  CentralizedUpdateUtility::UpdateObjects(nullptr, {object}, &monitor);
  EXPECT_EQ(std::vector<AString>({L"Populating trace data"}), monitor.GetMessages());
  ASSERT_TRUE(data.HasData());
  EXPECT_FALSE(data.IsOutOfDate());
  ASSERT_EQ(2u, data.GetNumCurves());
  EXPECT_EQ(AString(L"L=1"), data.GetCurveVariationKey(0, false));
  EXPECT_EQ(AString(L"L=2"), data.GetCurveVariationKey(1, false));
  EXPECT_EQ(AString(L"F"), data.GetPrimarySweepName());
  EXPECT_EQ(data.GetDataColumn(0), data.GetPrimarySweepColumn()) << "the primary sweep is a component";
  for (unsigned curve = 0; curve < 2; ++curve)
    for (unsigned k = 0; k < 3; ++k) {
      const size_t row = data.GetCurveOffset(curve) + k;
      const double lv = curve + 1.0, fv = k + 1.0;
      EXPECT_DOUBLE_EQ(fv, data.GetDataColumn(0)->GetDoubleColumn()->GetValues()[row]);
      EXPECT_NEAR(std::hypot(fv, lv) * lv, data.GetDataColumn(1)->GetDoubleColumn()->GetValues()[row], 1e-12);
    }
  // An up-to-date trace offers no update object, so nothing would run for it.
  EXPECT_EQ(nullptr, data.GetCentralizedUpdateObject(false)) << "up to date: no update object";

  std::vector<int> unitsAsked;
  CentralizedUpdateUtility::GetTestScript().record = [&](const ICentralizedUpdateObject*, const char* call, int n) {
    if (std::string(call) == "units") unitsAsked.push_back(n);
  };
  data.SetNeedsUpdate(true);
  CentralizedUpdateUtility::UpdateObjects(nullptr, {data.GetCentralizedUpdateObject(false)}, nullptr);
  EXPECT_EQ(std::vector<int>({0}), unitsAsked) << "served from the cache";
  EXPECT_EQ(6u, data.GetDataColumn(1)->GetCount());
  EXPECT_EQ(2u, data.GetNumCurves());
}

// A trace is cut to one point per curve only when no component changes along the primary sweep: a
// component that uses F outside a reducing function runs over the whole of F, one that uses it
// only inside one (max(F)) is a number per curve. The placeholder names the same primary sweep as
// the populated data.
TEST_F(RoadTest, FormulasOfTheSweepsReduceOnlyWithoutThePrimary) {
  struct Case {
    const wchar_t* y;
    const wchar_t* primary;
    std::vector<double> values, primaries;  // curve after curve
  };
  const double s1 = std::sin(1.0), s2 = std::sin(2.0), s3 = std::sin(3.0);
  // Largest mag(S) over F = 1 2 3 is at F = 3: m1 for L = 1, m2 for L = 2.
  const double m1 = std::hypot(3, 1), m2 = std::hypot(3, 2);
  const Case cases[] = {
      {L"F*2", L"F", {2, 4, 6, 2, 4, 6}, {1, 2, 3, 1, 2, 3}},
      {L"sin(F)+L", L"F", {s1 + 1, s2 + 1, s3 + 1, s1 + 2, s2 + 2, s3 + 2}, {1, 2, 3, 1, 2, 3}},
      {L"L", L"L", {1, 2}, {1, 2}},
      {L"L*3+1", L"L", {4, 7}, {1, 2}},
      {L"max(mag(S))*L", L"L", {std::hypot(3, 1), std::hypot(3, 2) * 2}, {1, 2}},
      {L"max(F)", L"L", {3, 3}, {1, 2}},
      {L"max(F)*L", L"L", {3, 6}, {1, 2}},
      {L"max(F)+F", L"F", {4, 5, 6, 4, 5, 6}, {1, 2, 3, 1, 2, 3}},
      {L"max(mag(S))*F", L"F", {m1, 2 * m1, 3 * m1, m2, 2 * m2, 3 * m2}, {1, 2, 3, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.y).ToUtf8());
    rep::TraceDefinition trace(Mgr(), std::vector<AString>{c.y}, Dsd(), rep::PointsetDefinition(m_defs, {}),
                               ExtTraceInfo(), 1, nullptr);
    std::vector<long> ids;
    Report(AddReport(c.y, {&trace})).GetTraceIDs(ids);
    const long id = ids.at(0);
    auto* td = dynamic_cast<rep::TraceDefinition*>(Mgr().GetTraceDefinition(id));
    ASSERT_TRUE(td);
    rep::TraceData data(*Mgr().GetDataManager(), id, td->GetVersionID(),
                        rep::GetVersionIDForPostprocessing(&m_solutions, Dsd()));
    data.InitializeData();
    EXPECT_EQ(AString(c.primary), data.GetPrimarySweepName()) << "placeholder";
    // The placeholder already names the primary that population will use, with one value.
    EXPECT_TRUE(data.GetPrimarySweepColumn() && data.GetPrimarySweepColumn()->GetCount() == 1);

    CentralizedUpdateUtility::UpdateObjects(nullptr, {data.GetCentralizedUpdateObject(false)}, nullptr);
    EXPECT_EQ(AString(c.primary), data.GetPrimarySweepName());
    EXPECT_TRUE(data.GetPrimarySweepColumn());
    // Stops this case here so the loop below never dereferences a null primary column.
    if (!data.GetPrimarySweepColumn()) continue;
    std::vector<double> values, primaries;
    for (unsigned curve = 0; curve < data.GetNumCurves(); ++curve)
      for (unsigned k = 0; k < data.GetNumPointsInCurve(curve); ++k) {
        const size_t row = data.GetCurveOffset(curve) + k;
        values.push_back(data.GetDataColumn(0)->GetDoubleColumn()->GetValues().at(row));
        primaries.push_back(data.GetPrimarySweepColumn()->GetDoubleColumn()->GetValues().at(row));
      }
    EXPECT_EQ(c.primaries, primaries);
    EXPECT_EQ(c.values.size(), values.size());
    // Bounded by both sizes, so a count mismatch is reported by the check above rather than by
    // reading out of range.
    for (size_t i = 0; i < values.size() && i < c.values.size(); ++i)
      EXPECT_NEAR(c.values[i], values[i], 1e-12) << "at " << i;
  }
}

// GetITraceData creates the placeholder once and returns the same pointer afterwards. An unknown
// report or a design no trace uses gives no update objects.
TEST_F(RoadTest, ReportDataManagerHandsOutDataAndUpdateObjects) {
  rep::ReportDataManager& dm = *Mgr().GetDataManager();
  long reportID = Mgr().GetReportIDOfTrace(m_traceID);
  rep::ITraceData* placeholder = dm.GetITraceData(m_traceID);
  ASSERT_TRUE(placeholder);
  EXPECT_EQ(placeholder, dm.GetITraceData(m_traceID)) << "created once";
  EXPECT_EQ(1u, placeholder->GetNumCurves());
  EXPECT_EQ(1u, placeholder->GetDataColumn(1)->GetCount());

  std::vector<ICentralizedUpdateObject*> objects;
  dm.GetCentralizedUpdateObjects(objects, 424242);
  EXPECT_TRUE(objects.empty()) << "no such report";
  dm.GetCentralizedUpdateObjectsOnNewSolution(objects, 999, 10, ReportTypeSolutionDefinition(1), nullptr, 1, 0, 0, {},
                                              false);
  EXPECT_TRUE(objects.empty()) << "a design no trace uses";
  EXPECT_TRUE(dm.HasTraceData(m_traceID));

  dm.GetCentralizedUpdateObjects(objects, reportID);
  ASSERT_EQ(1u, objects.size());
  CentralizedUpdateUtility::UpdateObjects(nullptr, objects, nullptr);
  rep::ITraceData* data = dm.GetITraceData(m_traceID);
  ASSERT_EQ(2u, data->GetNumCurves());
  EXPECT_EQ(6u, data->GetDataColumn(1)->GetCount());

  objects.clear();
  dm.GetCentralizedUpdateObjects(objects, reportID);
  EXPECT_TRUE(objects.empty()) << "up to date";
  // Marking the design and solution makes the report offer its object again.
  dm.SetNeedsUpdateForSolution(100, 10);
  dm.GetCentralizedUpdateObjects(objects, reportID);
  ASSERT_EQ(1u, objects.size());
  // Deleting the data while its object is still out raises a soft assert. Running that object
  // afterwards must not bring the data back.
  dm.DeleteTraceData(m_traceID);  // while its update object is out
  EXPECT_SOFT_ASSERT("mDebugCentUpdObject==0");
  CentralizedUpdateUtility::UpdateObjects(nullptr, objects, nullptr);
  EXPECT_FALSE(dm.HasTraceData(m_traceID));

  objects.clear();
  dm.GetCentralizedUpdateObjects(objects, reportID);  // fresh data and its object, never run
  EXPECT_EQ(1u, objects.size());
  // The manager and its data go away while the object is out. The update then only gets rid of the
  // object.
  m_mgr.reset();  // the manager goes with its data; the object then only deletes itself
  EXPECT_SOFT_ASSERT("mDebugCentUpdObject==0");
  CentralizedUpdateUtility::UpdateObjects(nullptr, objects, nullptr);
}

// The host hands the command to the manager once it is done, undone or redone; by then every
// trace shown has data again, the touched ones included.
TEST_F(RoadTest, CommandsDropTheDataOfTheTracesTheyTouch) {
  rep::ReportDataManager& dm = *Mgr().GetDataManager();
  rep::IBaseTraceDefinition* model = Mgr().GetTraceDefinition(m_traceID);
  enum Touch { kNothing, kNewTrace, kEditedTrace, kEditedAndUpdated, kDeletedTrace, kOneReport, kTwoReports };
  struct Case {
    Touch touch;
    bool dropsDoing, dropsUndoing, dropsRedoing;
    const char* what;
  };
  const Case cases[] = {
      {kNothing, false, false, false, "a renamed report"},
      {kNewTrace, false, true, false, "a new trace"},
      {kEditedTrace, false, true, true, "an edited trace"},
      {kEditedAndUpdated, false, false, false, "an edited trace the command has updated"},
      {kDeletedTrace, true, false, true, "a deleted trace"},
      {kOneReport, true, false, true, "a deleted report"},
      {kTwoReports, true, false, true, "two deleted reports"},
  };
  auto traceIDs = [&](long reportID) {
    std::vector<long> ids;
    Report(reportID).GetTraceIDs(ids);
    return ids;
  };
  auto showEveryTrace = [&] {
    std::vector<long> reports;
    Mgr().GetReportIDs(reports);
    for (long reportID : reports)
      for (long id : traceIDs(reportID)) EXPECT_TRUE(dm.GetITraceData(id));
  };
  for (const Case& c : cases) {
    for (VelmorCommand::State state : {VelmorCommand::kDoing, VelmorCommand::kUndoing, VelmorCommand::kRedoing}) {
      SCOPED_TRACE(std::string(c.what) + (state == VelmorCommand::kDoing     ? ", doing"
                                          : state == VelmorCommand::kUndoing ? ", undoing"
                                                                             : ", redoing"));
      // Report A holds two traces of the model and B one, so deletions touch one, one or three
      // traces.
      const long a = AddReport(L"A", {model, model});
      const long b = AddReport(L"B", {model});
      const std::vector<long> inA = traceIDs(a), inB = traceIDs(b);
      std::vector<long> touched;
      VelmorCommand cmd;
      switch (c.touch) {
        case kNothing:
          EXPECT_TRUE(Mgr().RenameReport(L"S", a, &cmd));
          break;
        case kNewTrace:
          // The IDs of the new trace come back in `touched`.
          EXPECT_TRUE(Mgr().AddTraceDefinition(touched, {model}, a, &cmd));
          break;
        case kEditedTrace:
        case kEditedAndUpdated:
          EXPECT_TRUE(Mgr().RenameTraceDefinition(L"Edited", inA[0], &cmd));
          if (c.touch == kEditedAndUpdated) {
            // Marking the command as having updated its traces makes the slot drop nothing in any
            // state.
            EXPECT_TRUE(rep::MarkTracesUpdatedInCommand(&cmd, &m_owner));
          }
          touched = {inA[0]};
          break;
        case kDeletedTrace:
          EXPECT_TRUE(Mgr().DeleteTraceDefinition(inA[0], &cmd));
          touched = {inA[0]};
          break;
        case kOneReport:
          EXPECT_TRUE(Mgr().DeleteReportDefinitions({b}, &cmd));
          touched = inB;
          break;
        case kTwoReports:
          EXPECT_TRUE(Mgr().DeleteReportDefinitions({a, b}, &cmd));
          touched = inA;
          touched.insert(touched.end(), inB.begin(), inB.end());
          break;
      }
      cmd.EndDo();
      showEveryTrace();
      // Being done, the command dropped the data of what it deleted at once: shown again between an
      // undo and a redo, that has data when the slot runs for the command being done too.
      cmd.Undo();
      showEveryTrace();
      // In the undoing state the command is left undone, as the slot would see it after an undo.
      if (state != VelmorCommand::kUndoing) {
        cmd.Redo();
        showEveryTrace();
      }
      const bool drops = state == VelmorCommand::kDoing     ? c.dropsDoing
                         : state == VelmorCommand::kUndoing ? c.dropsUndoing
                                                            : c.dropsRedoing;
      for (long id : touched) EXPECT_TRUE(dm.HasTraceData(id)) << "trace " << id << " before the slot";
      const VelmorCommand::State after = cmd.GetState();
      // The state is changed only for the slot call and then restored, so the command keeps its
      // real state.
      cmd.SetState(state);
      EXPECT_EQ(drops, Mgr().UpdateTraceDataOnCommand(&cmd));
      cmd.SetState(after);
      for (long id : touched) EXPECT_EQ(!drops, dm.HasTraceData(id)) << "trace " << id;
      EXPECT_TRUE(dm.HasTraceData(m_traceID)) << "a trace the command did not touch";
      // Clears what this case made, so the next case starts with no leftover data or reports.
      for (long id : touched) dm.DeleteTraceData(id);
      Mgr().DeleteReportDefinitionsWithoutUndo({a, b});
    }
  }
}

// Runs the update of the report's traces, answering whether any trace needed one.
bool NeedsUpdate(rep::ReportDataManager& dm, long reportID) {
  // Running the objects also brings the trace up to date, so a second call without marking answers
  // false.
  std::vector<ICentralizedUpdateObject*> objects;
  dm.GetCentralizedUpdateObjects(objects, reportID);
  const bool needs = !objects.empty();
  CentralizedUpdateUtility::UpdateObjects(nullptr, objects, nullptr);
  return needs;
}

// Only a mark whose design, solution, data version and report type all match makes the trace need
// an update. Each check runs the update, so the next case starts up to date again.
TEST_F(RoadTest, MarkingByReportTypeAndSolutionDefinitionMatchesOnlyTheDataVersionAndIDs) {
  rep::ReportDataManager& dm = *Mgr().GetDataManager();
  const long reportID = Mgr().GetReportIDOfTrace(m_traceID);
  const long version = rep::GetVersionIDForPostprocessing(&m_solutions, Dsd());
  ASSERT_TRUE(dm.GetITraceData(m_traceID));
  ASSERT_TRUE(NeedsUpdate(dm, reportID));
  ASSERT_FALSE(NeedsUpdate(dm, reportID));
  struct Case {
    const char* what;
    long design, solution, version;
    int reportType;
    bool marks;
  };
  const Case cases[] = {
      {"all given match", 100, 10, version, 1, true},
      {"another design", 101, 10, version, 1, false},
      {"a solution the manager does not hold", 100, 11, version, 1, false},
      {"another data version", 100, 10, version + 1, 1, false},
      {"another report type", 100, 10, version, 2, false},
  };
  for (const Case& c : cases) {
    dm.SetNeedsUpdateForReportType(c.design, c.solution, c.version, c.reportType);
    EXPECT_EQ(c.marks, NeedsUpdate(dm, reportID)) << "by report type: " << c.what;
    dm.SetNeedsUpdateForReportTypeSolution(c.design, c.solution, c.version, ReportTypeSolutionDefinition(c.reportType));
    EXPECT_EQ(c.marks, NeedsUpdate(dm, reportID)) << "by report-type solution definition: " << c.what;
  }
  // Marking only sets the flag; the data survives every case.
  EXPECT_TRUE(dm.HasTraceData(m_traceID)) << "marking deletes nothing";
}

TEST_F(RoadTest, NewSolutionDropsStaleDataAndHandsOutAFreshObject) {
  rep::ReportDataManager& dm = *Mgr().GetDataManager();
  const long reportID = Mgr().GetReportIDOfTrace(m_traceID);
  const long version = rep::GetVersionIDForPostprocessing(&m_solutions, Dsd());
  ASSERT_TRUE(dm.GetITraceData(m_traceID));
  ASSERT_TRUE(NeedsUpdate(dm, reportID));
  VariableValues major;
  major.SetVariableValue(l, Value(2.0, Units::kNoUnit));

  std::vector<ICentralizedUpdateObject*> objects;
  // For another data version the data is kept and no object is offered.
  dm.GetCentralizedUpdateObjectsOnNewSolution(objects, 100, 10, ReportTypeSolutionDefinition(1), &major, version + 1,
                                              0, 0, {}, false);
  EXPECT_TRUE(dm.HasTraceData(m_traceID)) << "data of another version is kept";
  EXPECT_TRUE(objects.empty()) << "and up to date";
  CentralizedUpdateUtility::UpdateObjects(nullptr, objects, nullptr);

  objects.clear();
  // S is already read by the trace, so naming it changes nothing: the data is kept.
  dm.GetCentralizedUpdateObjectsOnNewSolution(objects, 100, 10, ReportTypeSolutionDefinition(1), &major, version, 0,
                                              0, {L"S"}, false);
  EXPECT_TRUE(dm.HasTraceData(m_traceID)) << "every given name is one the trace already reads";
  CentralizedUpdateUtility::UpdateObjects(nullptr, objects, nullptr);

  objects.clear();
  VelDebug::SetDebugLevel(1);
  // With no names and the same version, the stale data is replaced by fresh placeholder data with
  // one object, and the two log lines below are written.
  dm.GetCentralizedUpdateObjectsOnNewSolution(objects, 100, 10, ReportTypeSolutionDefinition(1), &major, version, 0,
                                              0, {}, false);
  VelDebug::SetDebugLevel(0);
  const std::wstring v = std::to_wstring(version);
  std::vector<AString> lines;
  // Keeps only the lines that start with the Products or Info prefixes, so other debug output does
  // not affect the comparison.
  for (const AString& line : orvex::test::DebugLines())
    if (line.rfind(L"CoreCentUpd: Products", 0) == 0 || line.rfind(L"CoreCentUpd: Info", 0) == 0) lines.push_back(line);
  EXPECT_EQ(std::vector<AString>({AString(L"CoreCentUpd: Products calling OnNewSolution for DesignID[100], SolID[10], "
                                          L"VersID[" + v + L"], MajorVV[L=2] \n"),
                                  AString(L"CoreCentUpd: Info from Product: for DesignID[100], SolnID[10], VersID[" + v +
                                          L"]...")}),
            lines);
  ASSERT_EQ(1u, objects.size());
  EXPECT_FALSE(dm.GetITraceData(m_traceID)->HasData()) << "stale data replaced by fresh data";
  CentralizedUpdateUtility::UpdateObjects(nullptr, objects, nullptr);
  rep::ITraceData* fresh = dm.GetITraceData(m_traceID);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(2u, fresh->GetNumCurves()) << "the fresh data is populated by its object";
}

}  // namespace

namespace {

// The keys of the "FamilyBlock" of a trace's block, in order; "none" when it has none.
std::vector<AString> FamilyKeysOf(const io::CBlock& traceBlock) {
  const io::CBlock* pointset = traceBlock.FindBlock(L"PointsetDefinition");
  // QueryUnamedValues advances `cursor` on each call and answers false after the last value.
  const io::CBlock_func* families = pointset ? pointset->FindFunc(L"FamilyBlock") : nullptr;
  if (!families) return {L"none"};
  std::vector<AString> keys;
  AString key;
  size_t cursor = 0;
  while (families->QueryUnamedValues(key, cursor)) keys.push_back(key);
  return keys;
}

// A text value of the block form: quoted, with its quotes and backslashes escaped.
std::wstring Quoted(const AString& text) {
  std::wstring out = L"\"";
  for (wchar_t c : text) {
    if (c == L'"' || c == L'\\') out += L'\\';
    out += c;
  }
  return out + L"\"";
}

}  // namespace

// Families that the solution's sweeps do not hold, of which the update finds no point.
class FamiliesRoadTest : public RoadTest {
protected:
  // A trace of F and F*L over F, read from a block whose "FamilyBlock" holds `keys`, in a report.
  long ReadTraceWithFamilies(const std::vector<AString>& keys, io::ReadError& status) {
    SubsweepDefParamsContainer overF;
    std::vector<SweepBase*> sweeps;
    m_solutions.FindSolution(10)->GetSweeps(sweeps, SimValueContext(), 1);
    // The first sweep of the solution's list becomes the only subsweep of the trace.
    overF.PushBackAndOwn(sweeps.at(0)->CreateDefaultSubsweepDefParams());
    rep::TraceDefinition written(Mgr(), L"T", std::vector<AString>{L"F", L"F*L"}, Dsd(),
                                 rep::PointsetDefinition(overF, {}), ExtTraceInfo(), 1, false, nullptr);
    written.SetIDAndVersionID(Mgr().GetNewUniqueID(), Mgr().GetNewVersionID());
    io::CBlock block(L"TraceDef");
    written.DoDataExchange(block, false);
    std::wstring families = L"FamilyBlock(";
    for (size_t i = 0; i < keys.size(); ++i) families += (i ? L", " : L"") + Quoted(keys[i]);
    families += L")";
    std::wstring text = io::BlockToText(block);
    const size_t at = text.find(L"FamilyBlock()");
    EXPECT_NE(std::wstring::npos, at);
    text.replace(at, std::wcslen(L"FamilyBlock()"), families);
    io::CBlock damaged;
    EXPECT_TRUE(io::BlockFromText(text, damaged));
    rep::TraceDefinition read(Mgr(), true);
    // The result of reading is returned through `status`. The trace is added to the report even
    // when reading failed.
    status = read.DoDataExchange(damaged, true);
    std::vector<long> ids;
    Report(AddReport(L"R", {&read})).GetTraceIDs(ids);
    return ids.at(0);
  }

  // The values of F*L the trace shows after an update, curve after curve ("|" between them).
  std::string Shown(long traceID) {
    auto* td = dynamic_cast<rep::TraceDefinition*>(Mgr().GetTraceDefinition(traceID));
    if (!td) return "no trace";
    rep::TraceData data(*Mgr().GetDataManager(), traceID, td->GetVersionID(),
                        rep::GetVersionIDForPostprocessing(&m_solutions, Dsd()));
    if (rep::CentUpdTraceDefObject* object = data.GetCentralizedUpdateObject(false))
      CentralizedUpdateUtility::UpdateObjects(nullptr, {object}, nullptr);
    if (!data.HasData()) return "";
    std::string out;
    for (unsigned curve = 0; curve < data.GetNumCurves(); ++curve) {
      if (curve) out += " |";
      for (unsigned k = 0; k < data.GetNumPointsInCurve(curve); ++k) {
        const double v = data.GetDataColumn(1)->GetDoubleColumn()->GetValues().at(data.GetCurveOffset(curve) + k);
        char text[32];
        std::snprintf(text, sizeof text, " %g", v);
        out += text;
      }
    }
    return out;
  }

  // Writes the trace out again and reads the family keys from that block, so the tests can check
  // that the keys are saved as they were read.
  std::vector<AString> Saved(long traceID) {
    io::CBlock block(L"TraceDef");
    dynamic_cast<rep::TraceDefinition&>(*Mgr().GetTraceDefinition(traceID)).DoDataExchange(block, false);
    return FamilyKeysOf(block);
  }
};

// Families that name a value the sweep lacks, NaN, or one family twice: nothing wrong is shown, and
// the save keeps the families as read.
TEST_F(FamiliesRoadTest, FamiliesTheSweepsLackShowNothingWrongAndSaveAsRead) {
  struct Case {
    std::vector<AString> keys;
    const char* shown;
  };
  const Case cases[] = {
      {{L"L=1", L"L=2"}, " 1 2 3 | 2 4 6"},
      {{L"L=7"}, ""},
      {{L"L=nan"}, ""},
      {{L"L=1", L"L=1"}, " 1 2 3"},
      {{L"L=2", L"L=7"}, " 2 4 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.keys.front()).ToUtf8() + (c.keys.size() > 1 ? ", " + c.keys.back().ToUtf8() : ""));
    io::ReadError status = -9;
    const long id = ReadTraceWithFamilies(c.keys, status);
    EXPECT_EQ(io::kNoError, status);
    EXPECT_EQ(c.shown, Shown(id));
    EXPECT_EQ(c.keys, Saved(id));
    EXPECT_NO_SOFT_ASSERT();
  }
}

// A family that does not resolve in the solution (a name it lacks, a text that is no value) or
// whose key did not read shows no curve and is told: never another family's curve, nor every point
// of the sweeps when no family is left.
TEST_F(FamiliesRoadTest, FamiliesThatDoNotResolveShowNoCurveAndAreTold) {
  const AString unresolved = L"\" of the trace \"T\" of the report \"R\" names no variable and value of its solution "
                             L"and shows no curve.";
  const AString unread = L"\" of the trace \"T\" of the report \"R\" could not be read and shows no curve.";
  struct Case {
    std::vector<AString> keys;
    const char* shown;
    std::vector<AString> messages;
    io::ReadError status;
  };
  const Case cases[] = {
      {{L"L=1", L"Q=2"}, " 1 2 3", {L"The family \"Q=2" + unresolved}, io::kNoError},
      {{L"L=abc"}, "", {L"The family \"L=abc" + unresolved}, io::kNoError},
      {{L"L=1", L"L=abc"}, " 1 2 3", {L"The family \"L=abc" + unresolved}, io::kNoError},
      {{L"Q=1"}, "", {L"The family \"Q=1" + unresolved}, io::kNoError},
      {{L"L=1", L"L 2"}, " 1 2 3", {L"The family \"L 2" + unread}, io::kConversionFailed},
      {{L"L 2"}, "", {L"The family \"L 2" + unread}, io::kConversionFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.keys.front()).ToUtf8() + (c.keys.size() > 1 ? ", " + c.keys.back().ToUtf8() : ""));
    io::ReadError status = -9;
    const long id = ReadTraceWithFamilies(c.keys, status);
    EXPECT_EQ(c.status, status);
    // Cleared after reading, so only messages posted by the update are compared.
    orvex::test::Messages().Clear();
    EXPECT_EQ(c.shown, Shown(id));
    std::vector<AString> messages;
    // Only the first argument of each posted message is compared: the full text that names the
    // family, the trace and the report.
    for (const auto& posted : orvex::test::Messages().Posted())
      if (!posted.message.GetArgs().empty()) messages.push_back(posted.message.GetArgs()[0]);
    EXPECT_EQ(c.messages, messages);
    EXPECT_EQ(c.keys, Saved(id));
    EXPECT_NO_SOFT_ASSERT();
  }
}
