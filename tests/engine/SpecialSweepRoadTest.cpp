#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "update/CentUpdTraceDefObject.h"
#include "EngineFixture.h"
#include "reports/GravikUtils.h"
#include "quantities/OutputVariableMgr.h"
#include "tracedata/ReportDataManager.h"
#include "quantities/SimValueDataCache.h"
#include "tracedata/TraceData.h"
#include "tracedata/TraceComponentData.h"
#include "ThrowingMonitor.h"
#include "orvex/centupd/CentralizedUpdateUtility.h"
#include "orvex/centupd/RecordingProgressMonitor.h"
#include "postorvex/columns/Column.h"
#include "postorvex/columns/DoubleMatrixColumn.h"
#include "postorvex/sweeps/AbstractSubsweepDefParams.h"
#include "postorvex/sweeps/SubsweepDefParamsContainer.h"
#include "postorvex/sweeps/SweepBase.h"

namespace {

using Push = refhost::ReferenceSolution::SpecialPush;

// Solution 10 with A(G, L) = 10G + L over the special sweep G = 1 2 3 (the product's own values,
// the primary) at the major points L = 1, 2. The trace shows A (copied from the cache), abs(G)
// (the primary's column through the function) and A*L (evaluated point by point).
class SpecialRoadTest : public reptest::EngineFixture {
protected:
  SpecialRoadTest() : m_cache(&m_solutions) {
    m_owner.SetSimValueCache(&m_cache);
    m_owner.SetOutputVariableMgr(&m_user);
    refhost::ReferenceSolution& s = Solution();
    s.AddSupportedReportType(1);
    g = s.AddVariable(L"G", Value(1.0, Units::kNoUnit), false);
    l = s.AddVariable(L"L", Value(1.0, Units::kNoUnit), true);
    s.AddQuantity(L"A", ValueState(1, 15, 1), [this](const VariableValues& at) {
      return AComplex<double>(10 * at.GetVariableValue(g)->GetValue() + at.GetVariableValue(l)->GetValue(), 0.0);
    });
    s.AddSweep(g, {1, 2, 3}, true);
    s.AddSweep(l, {1, 2});
    for (double lv : {1.0, 2.0}) {
      VariableValues p;
      p.SetVariableValue(l, Value(lv, Units::kNoUnit));
      s.AddInstance(p);
    }
    SubsweepDefParamsContainer defs;
    for (const wchar_t* name : {L"G", L"L"})
      defs.PushBackAndOwn(s.GetSweepOfVariable(name, SimValueContext(), 1)->CreateDefaultSubsweepDefParams());
    rep::PointsetDefinition pointset(defs, {});
    rep::TraceDefinition trace(Mgr(), std::vector<AString>{L"A", L"abs(G)", L"A*L"}, Dsd(), pointset, ExtTraceInfo(),
                               1, nullptr);
    const long reportID = AddReport(L"R", {&trace});
    std::vector<long> ids;
    Report(reportID).GetTraceIDs(ids);
    m_traceID = ids.at(0);
    NewData();
    CentralizedUpdateUtility::GetTestScript().record = [this](const ICentralizedUpdateObject*, const char* call, int n) {
      if (std::string(call) == "units") m_unitsAsked.push_back(n);
    };
  }
  static DesignSolutionDefinition Dsd() { return DesignSolutionDefinition(100, 10, ReportTypeSolutionDefinition(1)); }
  refhost::ReferenceSolution& Solution() { return *m_solutions.FindSolution(10); }
  void NewData() {
    auto* td = dynamic_cast<rep::TraceDefinition*>(Mgr().GetTraceDefinition(m_traceID));
    m_data = std::make_unique<rep::TraceData>(*Mgr().GetDataManager(), m_traceID, td->GetVersionID(),
                                              rep::GetVersionIDForPostprocessing(&m_solutions, Dsd()));
  }
  // The fixture's trace becomes one of these components over the same sweeps, in a report of its own.
  void ShowInANewReport(const std::vector<AString>& expressions) {
    rep::TraceDefinition trace(Mgr(), expressions, Dsd(),
                               *dynamic_cast<rep::TraceDefinition*>(Mgr().GetTraceDefinition(m_traceID))
                                    ->GetPointsetDefinition(),
                               ExtTraceInfo(), 1, nullptr);
    std::vector<long> ids;
    Report(AddReport(L"Shown", {&trace})).GetTraceIDs(ids);
    m_traceID = ids.at(0);
    NewData();
  }
  // Every instance pushes the named matrix quantities by script over G = 1 2 3; `at` gives
  // quantity q's matrix at (g, l).
  void ScriptMatrices(const std::vector<AString>& names,
                      const std::function<DoubleMatrixColumn::Matrix(size_t q, double gv, double lv)>& at) {
    for (const auto& instance : Solution().GetInstances()) {
      const double lv = instance->GetVariation().GetVariableValue(l)->GetValue();
      refhost::ScriptedPush call;
      auto primary = std::make_shared<DoubleColumn>();
      primary->AppendValues({1, 2, 3});
      call.primary = primary;
      call.quantities = names;
      for (size_t q = 0; q < names.size(); ++q) {
        auto m = std::make_shared<DoubleMatrixColumn>();
        for (double gv : {1.0, 2.0, 3.0}) m->AppendMatrix(at(q, gv, lv));
        call.columns.push_back(m);
      }
      instance->SetScript({call});
    }
  }
  int Populations() {
    int n = 0;
    for (const auto& instance : Solution().GetInstances()) n += instance->GetNumPopulateCalls();
    return n;
  }
  void Update(bool connectivityOnly = false, IProgressMonitor* monitor = nullptr) {
    m_data->SetNeedsUpdate(true);
    rep::CentUpdTraceDefObject* object = m_data->GetCentralizedUpdateObject(connectivityOnly);
    ASSERT_TRUE(object);
    CentralizedUpdateUtility::UpdateObjects(nullptr, {object}, monitor);
  }
  double At(unsigned component, size_t row) {
    return m_data->GetDataColumn(component)->GetDoubleColumn()->GetValues().at(row);
  }
  // Every component at every point equals the model; the curves are L = 1, 2 in that order.
  void CheckAgainstTheModel() {
    ASSERT_TRUE(m_data->HasData());
    ASSERT_EQ(2u, m_data->GetNumCurves());
    for (unsigned curve = 0; curve < 2; ++curve) {
      const double lv = curve + 1.0;
      EXPECT_EQ(AString::Format(L"L=%d", curve + 1), m_data->GetCurveVariationKey(curve, false));
      ASSERT_EQ(3u, m_data->GetNumPointsInCurve(curve));
      for (unsigned k = 0; k < 3; ++k) {
        const size_t row = m_data->GetCurveOffset(curve) + k;
        const double gv = k + 1.0;
        EXPECT_DOUBLE_EQ(10 * gv + lv, At(0, row));
        EXPECT_DOUBLE_EQ(gv, At(1, row));
        EXPECT_DOUBLE_EQ((10 * gv + lv) * lv, At(2, row));
      }
    }
    for (unsigned c = 0; c < 3; ++c) EXPECT_EQ(6u, m_data->GetDataColumn(c)->GetCount());
  }

  rep::SimValueDataCache m_cache;
  rep::OutputVariableMgr m_user{&m_solutions};
  Variable *g, *l;
  long m_traceID = 0;
  std::unique_ptr<rep::TraceData> m_data;
  std::vector<int> m_unitsAsked;
};

// Each way the product pushes a special primary lands in the cache and the curves alike; a second
// update fills the special connectivity from the cache without a load.
TEST_F(SpecialRoadTest, EveryPushOfASpecialPrimaryFillsTheTraceFromTheCache) {
  for (Push how : {Push::kCommonPrimary, Push::kInterpolationOrders, Push::kPerQuantityPrimaries}) {
    SCOPED_TRACE(static_cast<int>(how));
    NewData();
    m_cache.ClearAll();
    m_unitsAsked.clear();
    Solution().SetSpecialPush(how);
    Solution().SetPushedInterpolationOrders({0, 2, 1});
    const int before = Populations();
    Update();
    EXPECT_EQ(std::vector<int>({2}), m_unitsAsked);
    EXPECT_EQ(before + 2, Populations());
    EXPECT_FALSE(m_data->IsOutOfDate());
    CheckAgainstTheModel();
    const Column* orders = m_data->GetTraceComponentData().at(0)->GetInterpColumn();
    if (how == Push::kInterpolationOrders) {
      ASSERT_TRUE(orders) << "the orders of a copied quantity travel with it";
      ASSERT_TRUE(orders->GetCharColumn());
      EXPECT_EQ((std::vector<char>{0, 2, 1, 0, 2, 1}), orders->GetCharColumn()->GetValues()) << "per curve, in order";
    } else {
      EXPECT_EQ(nullptr, orders);
    }
    EXPECT_EQ(nullptr, m_data->GetTraceComponentData().at(2)->GetInterpColumn()) << "evaluated: no orders";

    Update();
    EXPECT_EQ(std::vector<int>({2, 0}), m_unitsAsked) << "served from the cache";
    EXPECT_EQ(before + 2, Populations());
    CheckAgainstTheModel();
  }
}

// Updating the connectivity only asks for every point, takes nothing from the product and refills
// the special connectivity from what the cache holds.
TEST_F(SpecialRoadTest, ConnectivityOnlyRefillsFromTheCacheWithoutAPush) {
  Update();
  CheckAgainstTheModel();
  const int before = Populations();
  Update(true);
  EXPECT_EQ(std::vector<int>({2, 2}), m_unitsAsked) << "every constituent point is asked for";
  EXPECT_EQ(before, Populations()) << "no value is asked of the product";
  EXPECT_FALSE(m_data->IsOutOfDate());
  CheckAgainstTheModel();
}

// Placeholder data: one invalid point.
void ExpectPlaceholder(rep::TraceData& data) {
  EXPECT_FALSE(data.HasData());
  ASSERT_EQ(1u, data.GetNumCurves());
  ASSERT_EQ(1u, data.GetDataColumn(0)->GetCount());
  EXPECT_TRUE(data.GetDataColumn(0)->IsInvalidAt(0));
}

// When the cache no longer holds the values, the refill leaves the trace to a full update.
TEST_F(SpecialRoadTest, ConnectivityOnlyRefillWithoutTheValuesLeavesTheTraceNeedingAnUpdate) {
  Update();
  m_cache.ClearAll();
  const int before = Populations();
  Update(true);
  EXPECT_SOFT_ASSERT("updatedConn");
  EXPECT_SOFT_ASSERT("updatedConn");
  EXPECT_EQ(before, Populations());
  ExpectPlaceholder(*m_data);
  rep::CentUpdTraceDefObject* next = m_data->GetCentralizedUpdateObject(false);
  ASSERT_TRUE(next) << "still needing an update";
  CentralizedUpdateUtility::UpdateObjects(nullptr, {next}, nullptr);
  EXPECT_EQ(before + 2, Populations());
  CheckAgainstTheModel();
}

// A special leaf holding no column of a component's quantity gives no curve of half-filled columns:
// the trace keeps its placeholder and needs an update.
TEST_F(SpecialRoadTest, ASpecialLeafWithoutAQuantityColumnLeavesTheTraceNeedingAnUpdate) {
  Solution().AddQuantity(L"B", ValueState(1, 15, 1));
  for (const auto& instance : Solution().GetInstances()) {
    refhost::ScriptedPush call;
    auto primary = std::make_shared<DoubleColumn>();
    primary->AppendValues({1, 2, 3});
    auto a = std::make_shared<DoubleColumn>();
    a->AppendValues({1, 2, 3});
    call.quantities = {L"A"};
    call.columns = {a};
    call.primary = primary;
    instance->SetScript({call});
  }
  ShowInANewReport({L"A", L"B"});
  Update();
  EXPECT_SOFT_ASSERT("&qtyCol");
  EXPECT_SOFT_ASSERT("&qtyCol");
  ExpectPlaceholder(*m_data);
  EXPECT_EQ(1u, m_data->GetDataColumn(1)->GetCount());
  rep::CentUpdTraceDefObject* next = m_data->GetCentralizedUpdateObject(false);
  ASSERT_TRUE(next) << "still needing an update";
  m_data->ReleaseCentralizedUpdateObject(next);
  delete static_cast<ICentralizedUpdateObject*>(static_cast<ISolutionPointSetUpdateObject*>(next));
}

// An orders column that cannot be made is a column the walk cannot fill, as a missing quantity
// column is: placeholder data, and the next update makes the trace whole, orders included.
TEST_F(SpecialRoadTest, AnOrdersColumnThatCannotBeMadeLeavesTheTraceNeedingAnUpdate) {
  Solution().SetSpecialPush(Push::kInterpolationOrders);
  Solution().SetPushedInterpolationOrders({0, 2, 1});
  Column::FailNextCreations(1, 8);  // the run's ninth column is the first component's orders
  Update();
  EXPECT_SOFT_ASSERT("newCol->GetCharColumn()");
  EXPECT_SOFT_ASSERT("tcInterpCol");
  ExpectPlaceholder(*m_data);
  rep::CentUpdTraceDefObject* next = m_data->GetCentralizedUpdateObject(false);
  ASSERT_TRUE(next) << "still needing an update";
  CentralizedUpdateUtility::UpdateObjects(nullptr, {next}, nullptr);
  CheckAgainstTheModel();
  const Column* orders = m_data->GetTraceComponentData().at(0)->GetInterpColumn();
  ASSERT_TRUE(orders && orders->GetCharColumn());
  EXPECT_EQ((std::vector<char>{0, 2, 1, 0, 2, 1}), orders->GetCharColumn()->GetValues());
}

// The orders columns the walk has made by the time a monitor throws go with the failed run.
TEST_F(SpecialRoadTest, AMonitorThrowingDuringTheBulkFillLeavesThePlaceholder) {
  Solution().SetSpecialPush(Push::kInterpolationOrders);
  Update();
  NewData();
  reptest::ThrowingMonitor counting;
  Update(false, &counting);
  CheckAgainstTheModel();
  ASSERT_GE(counting.GetTicks(), 2);
  NewData();
  reptest::ThrowingMonitor throwing({-1, counting.GetTicks() - 1, false});
  EXPECT_THROW(Update(false, &throwing), std::runtime_error);
  ExpectPlaceholder(*m_data);
  Update();
  CheckAgainstTheModel();
  EXPECT_TRUE(m_data->GetTraceComponentData().at(0)->GetInterpColumn());
}

// A matrix quantity on a special leaf is evaluated point by point, one row per element for every
// component; the product pushes it by script, as a product with matrices would.
TEST_F(SpecialRoadTest, MatrixQuantityGivesOneRowPerElementOnASpecialLeaf) {
  Solution().AddQuantity(L"M", ValueState(16, 15, 1));
  ScriptMatrices({L"M"}, [](size_t, double gv, double lv) { return DoubleMatrixColumn::Matrix(2, 1, {gv, 100 * lv}); });
  ShowInANewReport({L"M", L"G"});
  Update();
  EXPECT_EQ(std::vector<int>({2}), m_unitsAsked);
  ASSERT_EQ(2u, m_data->GetNumCurves());
  for (unsigned curve = 0; curve < 2; ++curve) {
    const double lv = curve + 1.0;
    ASSERT_EQ(6u, m_data->GetNumPointsInCurve(curve)) << "two elements at each of three primary values";
    for (unsigned k = 0; k < 6; ++k) {
      const size_t row = m_data->GetCurveOffset(curve) + k;
      const double gv = k / 2 + 1.0;
      EXPECT_DOUBLE_EQ(k % 2 ? 100 * lv : gv, At(0, row));
      EXPECT_DOUBLE_EQ(gv, At(1, row)) << "the primary repeats for each element";
    }
  }
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
bool SameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Matrices of other shapes side by side: a point gives as many rows as its largest matrix has
// elements, one invalid row when none has any. The others pair by row-major position and read
// invalid past their last element without complaint; an empty one complains at its point, as a
// lone empty one does.
TEST_F(SpecialRoadTest, MatricesOfOtherShapesGiveTheRowsOfTheLargest) {
  struct Shape {
    size_t rows, cols;
  };
  struct Case {
    const char* why;
    Shape a, b;
    unsigned rows;  // per point
  };
  const Case cases[] = {
      {"no element in either", {40, 0}, {0, 40}, 1},
      {"an empty matrix beside one element", {1000, 0}, {1, 1}, 1},
      {"a column beside a row", {40, 1}, {1, 40}, 40},
      {"one shape pairs by row and column", {2, 3}, {2, 3}, 6},
      {"other shapes of one count", {2, 3}, {3, 2}, 6},
      {"a shorter matrix", {2, 2}, {1, 3}, 4},
  };
  // Element k at point (g, l), negated in the second matrix.
  auto element = [](double sign, size_t k, double gv, double lv) { return sign * (1000 * lv + 100 * gv + k); };
  Solution().AddQuantity(L"MA", ValueState(16, 15, 1));
  Solution().AddQuantity(L"MB", ValueState(16, 15, 1));
  ShowInANewReport({L"MA", L"MB"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ScriptMatrices({L"MA", L"MB"}, [&](size_t q, double gv, double lv) {
      const Shape& shape = q == 0 ? c.a : c.b;
      DoubleMatrixColumn::Matrix m(shape.rows, shape.cols, {});
      for (size_t k = 0; k < shape.rows * shape.cols; ++k) m.elements.push_back(element(q == 0 ? 1 : -1, k, gv, lv));
      return m;
    });
    m_cache.ClearAll();
    NewData();
    Update();
    const size_t countA = c.a.rows * c.a.cols, countB = c.b.rows * c.b.cols;
    for (size_t empty : {countA, countB})
      for (int i = 0; empty == 0 && i < 2 * 6; ++i) EXPECT_SOFT_ASSERT("0");
    ASSERT_EQ(2u, m_data->GetNumCurves());
    for (unsigned curve = 0; curve < 2; ++curve) {
      const double lv = curve + 1.0;
      ASSERT_EQ(3 * c.rows, m_data->GetNumPointsInCurve(curve));
      for (unsigned k = 0; k < 3 * c.rows; ++k) {
        const size_t row = m_data->GetCurveOffset(curve) + k;
        const size_t j = k % c.rows;
        const double gv = k / c.rows + 1.0;
        const double a = j < countA ? element(1, j, gv, lv) : kNaN;
        const double b = j < countB ? element(-1, j, gv, lv) : kNaN;
        EXPECT_TRUE(SameNumber(a, At(0, row))) << row << ": " << At(0, row);
        EXPECT_TRUE(SameNumber(b, At(1, row))) << row << ": " << At(1, row);
      }
    }
  }
}

// A product may push a quantity's values in another unit than the quantity's own: every road, the
// whole-column copy, the evaluation point by point and the matrix elements, shows them in the
// quantity's unit, over a regular primary as over a special one.
TEST_F(SpecialRoadTest, PushedValuesShowInTheQuantitysUnitOnEveryRoad) {
  refhost::ReferenceSolution& s = Solution();
  s.AddQuantity(L"D", ValueState(1, Units::kLength, 1, Units::kMm));
  s.AddQuantity(L"MD", ValueState(16, Units::kLength, 1, Units::kMm));
  Variable* r = s.AddVariable(L"R", Value(1.0, Units::kNoUnit), false);
  s.AddSweep(r, {1, 2, 3});
  // The product pushes the quantity the trace asks for, 1 2 3 in metres.
  auto script = [&s](const wchar_t* quantity) {
    for (const auto& instance : s.GetInstances()) {
      refhost::ScriptedPush call;
      auto primary = std::make_shared<DoubleColumn>();
      primary->AppendValues({1, 2, 3});
      call.primary = primary;
      call.quantities = {quantity};
      if (AString(quantity) == L"MD") {
        auto md = std::make_shared<DoubleMatrixColumn>(Units::kMeter);
        for (double v : {1.0, 2.0, 3.0}) md->AppendMatrix({1, 1, {v}});
        call.columns = {md};
      } else {
        auto d = std::make_shared<DoubleColumn>(Units::kMeter);
        d->AppendValues({1, 2, 3});
        call.columns = {d};
      }
      instance->SetScript({call});
    }
  };
  struct Case {
    const wchar_t* expression;
    const wchar_t* quantity;
    std::vector<double> mm;  // along the first curve
  };
  const Case cases[] = {
      {L"D", L"D", {1000, 2000, 3000}},
      {L"D*2", L"D", {2000, 4000, 6000}},
      {L"MD", L"MD", {1000, 2000, 3000}},
  };
  for (const wchar_t* primary : {L"R", L"G"})
    for (const Case& c : cases) {
      SCOPED_TRACE(AString(primary).ToUtf8() + " " + AString(c.expression).ToUtf8());
      script(c.quantity);
      m_cache.ClearAll();
      SubsweepDefParamsContainer defs;
      for (const wchar_t* name : {primary, L"L"})
        defs.PushBackAndOwn(s.GetSweepOfVariable(name, SimValueContext(), 1)->CreateDefaultSubsweepDefParams());
      rep::TraceDefinition trace(Mgr(), std::vector<AString>{c.expression}, Dsd(), rep::PointsetDefinition(defs, {}),
                                 ExtTraceInfo(), 1, nullptr);
      std::vector<long> ids;
      Report(AddReport(L"Units", {&trace})).GetTraceIDs(ids);
      m_traceID = ids.at(0);
      NewData();
      Update();
      ASSERT_EQ(2u, m_data->GetNumCurves());
      ASSERT_EQ(3u, m_data->GetNumPointsInCurve(0));
      const Column* column = m_data->GetDataColumn(0);
      for (size_t k = 0; k < 3; ++k)
        EXPECT_DOUBLE_EQ(c.mm[k], Units::Convert(At(0, k), column->GetUnits(), Units::kMm)) << k;
    }
}

// Each quantity pushed with primary values of its own is shown at its own values: the curve runs
// over all of them, ascending, and a quantity is invalid where it has no value; copied (B) and
// evaluated (B*2) alike, each column one entry per point, and each curve starts at its own points.
TEST_F(SpecialRoadTest, QuantitiesWithOwnPrimariesShowTheirValuesAtTheirOwnPoints) {
  refhost::ReferenceSolution& s = Solution();
  s.AddQuantity(L"B", ValueState(1, 15, 1));
  struct Case {
    std::vector<double> bAt;     // B's own primary values; A's are 1 2 3
    std::vector<double> points;  // of each curve
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
      {{1.5, 2.5, 3.5}, {1, 1.5, 2, 2.5, 3, 3.5}},
      {{3, 1}, {1, 2, 3}},
      {{1, 2, 3}, {1, 2, 3}},
  };
  // A = 10G + L and B = 100G + L where each was pushed.
  auto model = [](double scale, const std::vector<double>& at, double g, double lv) {
    return std::find(at.begin(), at.end(), g) == at.end() ? std::nan("") : scale * g + lv;
  };
  const std::vector<double> aAt{1, 2, 3};
  ShowInANewReport({L"G", L"A", L"B", L"B*2"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points.size());
    for (const auto& instance : s.GetInstances()) {
      const double lv = instance->GetVariation().GetVariableValue(l)->GetValue();
      refhost::ScriptedPush call;
      call.operation = refhost::ScriptedPush::kWithPerQuantityPrimaries;
      auto column = [&](double scale, const std::vector<double>& at) {
        auto values = std::make_shared<DoubleColumn>();
        auto primary = std::make_shared<DoubleColumn>();
        for (double g : at) values->AddValue(scale * g + lv, false);
        primary->AppendValues(at);
        return std::make_pair(values, primary);
      };
      const auto a = column(10, aAt), b = column(100, c.bAt);
      call.quantities = {L"A", L"B"};
      call.columns = {a.first, b.first};
      call.perQuantityPrimaries[L"A"] = a.second;
      call.perQuantityPrimaries[L"B"] = b.second;
      instance->SetScript({call});
    }
    NewData();
    m_cache.ClearAll();
    Update();
    ASSERT_EQ(2u, m_data->GetNumCurves());
    const size_t n = c.points.size();
    for (unsigned component = 0; component < 4; ++component)
      EXPECT_EQ(2 * n, m_data->GetDataColumn(component)->GetCount()) << component;
    for (unsigned curve = 0; curve < 2; ++curve) {
      const double lv = curve + 1.0;
      ASSERT_EQ(n, m_data->GetNumPointsInCurve(curve));
      ASSERT_EQ(curve * n, m_data->GetCurveOffset(curve));
      for (size_t k = 0; k < n; ++k) {
        SCOPED_TRACE(k);
        const size_t row = curve * n + k;
        const double g = c.points[k];
        EXPECT_EQ(g, At(0, row));
        const double a = model(10, aAt, g, lv), b = model(100, c.bAt, g, lv);
        EXPECT_TRUE(std::isnan(a) ? std::isnan(At(1, row)) : a == At(1, row)) << At(1, row);
        EXPECT_TRUE(std::isnan(b) ? std::isnan(At(2, row)) : b == At(2, row)) << At(2, row);
        EXPECT_TRUE(std::isnan(b) ? std::isnan(At(3, row)) : 2 * b == At(3, row)) << At(3, row);
      }
    }
  }
}

// A(G, L) = 10G + L and B(G, L) = 100G + L pushed with primary values of their own, at each L.
void ScriptOwnPrimaries(refhost::ReferenceSolution& s, Variable* l, const std::vector<double>& aAt,
                        const std::vector<double>& bAt) {
  for (const auto& instance : s.GetInstances()) {
    const double lv = instance->GetVariation().GetVariableValue(l)->GetValue();
    refhost::ScriptedPush call;
    call.operation = refhost::ScriptedPush::kWithPerQuantityPrimaries;
    struct Own {
      const wchar_t* name;
      double scale;
      const std::vector<double>* at;
    };
    for (const Own& q : {Own{L"A", 10, &aAt}, Own{L"B", 100, &bAt}}) {
      auto values = std::make_shared<DoubleColumn>();
      auto primary = std::make_shared<DoubleColumn>();
      for (double g : *q.at) values->AddValue(q.scale * g + lv, false);
      primary->AppendValues(*q.at);
      call.quantities.push_back(q.name);
      call.columns.push_back(values);
      call.perQuantityPrimaries[q.name] = primary;
    }
    instance->SetScript({call});
  }
}

// Range functions over quantities with primaries of their own: a dataset over L is keyed by the
// point's own G, whichever quantity's values reach it, and a dataset over G holds the values the
// quantity has, not the points where it has none.
TEST_F(SpecialRoadTest, RangeFunctionsOverQuantitiesWithOwnPrimaries) {
  Solution().AddQuantity(L"B", ValueState(1, 15, 1));
  struct Case {
    std::vector<double> aAt, bAt;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, {0.5, 0.6, 0.7}},
      {{1, 2}, {1, 2, 3, 4}},
      {{1, 2, 3, 4}, {1, 2}},
  };
  ShowInANewReport({L"G", L"max(A, L)", L"max(B, L)", L"max(A)", L"max(B)", L"A"});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.aAt) + " " + testing::PrintToString(c.bAt));
    ScriptOwnPrimaries(Solution(), l, c.aAt, c.bAt);
    NewData();
    m_cache.ClearAll();
    Update();
    std::set<double> union_(c.aAt.begin(), c.aAt.end());
    union_.insert(c.bAt.begin(), c.bAt.end());
    const std::vector<double> points(union_.begin(), union_.end());
    auto has = [](const std::vector<double>& at, double g) { return std::find(at.begin(), at.end(), g) != at.end(); };
    ASSERT_EQ(2u, m_data->GetNumCurves());
    for (unsigned curve = 0; curve < 2; ++curve) {
      const double lv = curve + 1.0;
      ASSERT_EQ(points.size(), m_data->GetNumPointsInCurve(curve));
      for (size_t k = 0; k < points.size(); ++k) {
        const size_t row = m_data->GetCurveOffset(curve) + k;
        const double g = points[k];
        SCOPED_TRACE(testing::Message() << "G=" << g << " L=" << lv);
        EXPECT_EQ(g, At(0, row));
        EXPECT_TRUE(SameNumber(has(c.aAt, g) ? 10 * g + 2 : kNaN, At(1, row))) << At(1, row);
        EXPECT_TRUE(SameNumber(has(c.bAt, g) ? 100 * g + 2 : kNaN, At(2, row))) << At(2, row);
        EXPECT_DOUBLE_EQ(10 * c.aAt.back() + lv, At(3, row));
        EXPECT_DOUBLE_EQ(100 * c.bAt.back() + lv, At(4, row));
      }
    }
  }
}

// An integer quantity pushed over primary values of its own has no value where its values do not
// reach, copied (N) as evaluated (N*2), and reading there is no fault.
TEST_F(SpecialRoadTest, IntegerQuantityWithItsOwnPrimaryHasNoValueWhereItHasNone) {
  Solution().AddQuantity(L"N", ValueState(13, 15, 1));
  for (const auto& instance : Solution().GetInstances()) {
    const int lv = static_cast<int>(instance->GetVariation().GetVariableValue(l)->GetValue());
    refhost::ScriptedPush call;
    call.operation = refhost::ScriptedPush::kWithPerQuantityPrimaries;
    auto a = std::make_shared<DoubleColumn>(), aAt = std::make_shared<DoubleColumn>();
    a->AppendValues({10.0 + lv, 20.0 + lv, 30.0 + lv});
    aAt->AppendValues({1, 2, 3});
    std::shared_ptr<Column> n(Column::CreateColumn(val::kIntParam, Units::kNoUnit));
    n->GetIntColumn()->GetValues() = {100 + lv, 300 + lv};
    auto nAt = std::make_shared<DoubleColumn>();
    nAt->AppendValues({1, 3});
    call.quantities = {L"A", L"N"};
    call.columns = {a, n};
    call.perQuantityPrimaries[L"A"] = aAt;
    call.perQuantityPrimaries[L"N"] = nAt;
    instance->SetScript({call});
  }
  ShowInANewReport({L"G", L"N", L"N*2", L"A"});
  Update();
  ASSERT_EQ(2u, m_data->GetNumCurves());
  for (unsigned curve = 0; curve < 2; ++curve) {
    const double lv = curve + 1.0;
    ASSERT_EQ(3u, m_data->GetNumPointsInCurve(curve));
    for (unsigned k = 0; k < 3; ++k) {
      const size_t row = m_data->GetCurveOffset(curve) + k;
      const double g = k + 1.0;
      SCOPED_TRACE(testing::Message() << "G=" << g << " L=" << lv);
      EXPECT_DOUBLE_EQ(10 * g + lv, At(3, row));
      for (unsigned component : {1u, 2u}) {
        Value shown;
        const bool has = m_data->GetDataColumn(component)->GetEntryValue(row, shown);
        if (g == 2) {
          EXPECT_FALSE(has) << component << ": " << shown.GetValue();
          continue;
        }
        ASSERT_TRUE(has) << component;
        EXPECT_DOUBLE_EQ(component * (100 * g + lv), shown.GetValue()) << component;
      }
    }
  }
}

// Orders pushed for one point of the major sweep and not for another: the orders column keeps
// one order per row, in its curve's rows, and the rows pushed without orders take order 1, the
// order of a trace pushed without any.
TEST_F(SpecialRoadTest, OrdersPushedForSomeCurvesOnlyStayOnTheirRows) {
  struct Case {
    std::vector<char> first, second;  // pushed for L = 1 and L = 2; empty: pushed without orders
    std::vector<char> shown;
  };
  const Case cases[] = {
      {{}, {0, 0, 0}, {1, 1, 1, 0, 0, 0}},
      {{0, 2, 0}, {}, {0, 2, 0, 1, 1, 1}},
      {{0, 0, 0}, {2, 0, 2}, {0, 0, 0, 2, 0, 2}},
  };
  for (const Case& c : cases) {
    for (const auto& instance : Solution().GetInstances()) {
      const double lv = instance->GetVariation().GetVariableValue(l)->GetValue();
      const std::vector<char>& orders = lv == 1 ? c.first : c.second;
      refhost::ScriptedPush call;
      auto primary = std::make_shared<DoubleColumn>();
      primary->AppendValues({1, 2, 3});
      auto a = std::make_shared<DoubleColumn>();
      a->AppendValues({10 + lv, 20 + lv, 30 + lv});
      call.quantities = {L"A"};
      call.columns = {a};
      call.primary = primary;
      if (!orders.empty()) {
        call.operation = refhost::ScriptedPush::kWithInterpolationOrders;
        call.orders[L"A"] = std::make_shared<CharColumn>();
        call.orders[L"A"]->GetValues() = orders;
      }
      instance->SetScript({call});
    }
    NewData();
    m_cache.ClearAll();
    Update();
    CheckAgainstTheModel();
    const Column* shown = m_data->GetTraceComponentData().at(0)->GetInterpColumn();
    ASSERT_TRUE(shown && shown->GetCharColumn());
    EXPECT_EQ(c.shown, shown->GetCharColumn()->GetValues());
  }
}

// A non-primary special sweep H: the product pushes once per H value, the connectivity keys its
// points on H too, each (L, H) becomes a curve, and a second update finds every H point in the cache.
TEST_F(SpecialRoadTest, NonPrimarySpecialSweepGivesACurvePerValue) {
  refhost::ReferenceSolution& s = Solution();
  Variable* h = s.AddVariable(L"H", Value(1.0, Units::kNoUnit), false);
  s.AddQuantity(L"B", ValueState(1, 15, 1), [this, h](const VariableValues& at) {
    return AComplex<double>(10 * at.GetVariableValue(g)->GetValue() + 100 * at.GetVariableValue(h)->GetValue() +
                                at.GetVariableValue(l)->GetValue(),
                            0.0);
  });
  s.AddSweep(h, {1, 2}, true);
  SubsweepDefParamsContainer defs;
  for (const wchar_t* name : {L"G", L"H", L"L"})
    defs.PushBackAndOwn(s.GetSweepOfVariable(name, SimValueContext(), 1)->CreateDefaultSubsweepDefParams());
  rep::TraceDefinition trace(Mgr(), std::vector<AString>{L"B", L"H"}, Dsd(), rep::PointsetDefinition(defs, {}),
                             ExtTraceInfo(), 1, nullptr);
  std::vector<long> ids;
  Report(AddReport(L"Specials", {&trace})).GetTraceIDs(ids);
  m_traceID = ids.at(0);
  for (Push how : {Push::kCommonPrimary, Push::kInterpolationOrders, Push::kPerQuantityPrimaries}) {
    SCOPED_TRACE(static_cast<int>(how));
    NewData();
    m_cache.ClearAll();
    m_unitsAsked.clear();
    s.SetSpecialPush(how);
    const int before = Populations();
    Update();
    Update();
    EXPECT_EQ(std::vector<int>({2, 0}), m_unitsAsked) << "the second update is served from the cache";
    EXPECT_EQ(before + 2, Populations());
    ASSERT_EQ(4u, m_data->GetNumCurves());
    std::set<std::pair<double, double>> seen;
    for (unsigned curve = 0; curve < 4; ++curve) {
      ASSERT_EQ(3u, m_data->GetNumPointsInCurve(curve));
      const size_t first = m_data->GetCurveOffset(curve);
      const double hv = At(1, first);
      const double lv = At(0, first) - 10 - 100 * hv;
      seen.insert({lv, hv});
      for (unsigned k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(10 * (k + 1.0) + 100 * hv + lv, At(0, first + k));
        EXPECT_DOUBLE_EQ(hv, At(1, first + k));
      }
      EXPECT_EQ(AString::Format(L"H=%g, L=%g", hv, lv), m_data->GetCurveVariationKey(curve, false));
    }
    EXPECT_EQ((std::set<std::pair<double, double>>{{1, 1}, {1, 2}, {2, 1}, {2, 2}}), seen);
  }
}

// Calls a product may make, replayed verbatim: per-quantity primaries give each quantity its own
// points; on a major primary they are refused ("isSpecial", nothing stored: placeholder data), and
// interpolation orders are dropped with the values kept.
TEST_F(SpecialRoadTest, ScriptedPushesOfEachOperation) {
  struct Case {
    const wchar_t* primarySweep;
    refhost::ScriptedPush::Operation operation;
    const char* assertion;       // raised once per loaded unit, or null
    std::vector<double> values;  // of A along the first curve; empty: placeholder data
  };
  const Case cases[] = {
      {L"G", refhost::ScriptedPush::kWithPerQuantityPrimaries, nullptr, {11, 21}},
      {L"L", refhost::ScriptedPush::kWithPerQuantityPrimaries, "isSpecial", {}},
      {L"L", refhost::ScriptedPush::kWithInterpolationOrders,
       "!\"Call SetQuantityValues directly. We only handle interp orders for primary minor specials for now\"",
       {7, 14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assertion ? c.assertion : "per quantity");
    const bool major = std::wstring(c.primarySweep) == L"L";
    for (const auto& instance : Solution().GetInstances()) {
      const double lv = instance->GetVariation().GetVariableValue(l)->GetValue();
      refhost::ScriptedPush call;
      call.operation = c.operation;
      call.quantities = {L"A"};
      auto a = std::make_shared<DoubleColumn>();
      auto primary = std::make_shared<DoubleColumn>();
      if (major) {
        a->AppendValues({7 * lv});
        primary->AppendValues({lv});
        call.primary = primary;
        call.orders[L"A"] = std::make_shared<CharColumn>();
      } else {
        a->AppendValues({10 + lv, 20 + lv});
        primary->AppendValues({1, 2});
        call.perQuantityPrimaries[L"A"] = primary;
      }
      call.columns = {a};
      instance->SetScript({call});
    }
    SubsweepDefParamsContainer defs;
    defs.PushBackAndOwn(Solution().GetSweepOfVariable(c.primarySweep, SimValueContext(), 1)->CreateDefaultSubsweepDefParams());
    rep::TraceDefinition trace(Mgr(), std::vector<AString>{L"A"}, Dsd(), rep::PointsetDefinition(defs, {}),
                               ExtTraceInfo(), 1, nullptr);
    std::vector<long> ids;
    Report(AddReport(L"Scripted", {&trace})).GetTraceIDs(ids);
    m_traceID = ids.at(0);
    NewData();
    m_cache.ClearAll();
    Update();
    if (c.assertion) {
      EXPECT_SOFT_ASSERT(c.assertion);
      EXPECT_SOFT_ASSERT(c.assertion);
    }
    const DoubleColumn* column = m_data->GetDataColumn(0)->GetDoubleColumn();
    if (c.values.empty()) {
      EXPECT_FALSE(m_data->HasData());
      ASSERT_EQ(1u, column->GetCount()) << "placeholder: one invalid point";
      EXPECT_TRUE(column->IsInvalidAt(0));
      continue;
    }
    ASSERT_LE(c.values.size(), column->GetCount());
    EXPECT_EQ(c.values.size(), m_data->GetNumPointsInCurve(0));
    EXPECT_EQ(c.values, std::vector<double>(column->GetValues().begin(), column->GetValues().begin() + c.values.size()));
  }
}

// On the bulk path the leftover evaluations see the trace's running point index, so each curve's
// range function reads its own curve's dataset.
TEST_F(SpecialRoadTest, RangeFunctionOnSpecialLeavesReadsItsOwnCurve) {
  SubsweepDefParamsContainer defs;
  for (const wchar_t* name : {L"G", L"L"})
    defs.PushBackAndOwn(Solution().GetSweepOfVariable(name, SimValueContext(), 1)->CreateDefaultSubsweepDefParams());
  rep::TraceDefinition trace(Mgr(), std::vector<AString>{L"A", L"max(A)"}, Dsd(), rep::PointsetDefinition(defs, {}),
                             ExtTraceInfo(), 1, nullptr);
  std::vector<long> ids;
  Report(AddReport(L"Range", {&trace})).GetTraceIDs(ids);
  m_traceID = ids.at(0);
  NewData();
  Update();
  ASSERT_EQ(2u, m_data->GetNumCurves());
  for (unsigned curve = 0; curve < 2; ++curve)
    for (unsigned k = 0; k < 3; ++k) {
      const size_t row = m_data->GetCurveOffset(curve) + k;
      EXPECT_DOUBLE_EQ(10 * (k + 1.0) + curve + 1, At(0, row));
      EXPECT_DOUBLE_EQ(30 + curve + 1.0, At(1, row)) << "the largest A of the point's own curve";
    }
}

// A trace that reduces every curve to a point takes its x from the second sweep: on special leaves
// each L gives one point, the largest A of its own curve.
TEST_F(SpecialRoadTest, OnePointPerCurveOnSpecialLeaves) {
  SubsweepDefParamsContainer defs;
  for (const wchar_t* name : {L"G", L"L"})
    defs.PushBackAndOwn(Solution().GetSweepOfVariable(name, SimValueContext(), 1)->CreateDefaultSubsweepDefParams());
  rep::TraceDefinition trace(Mgr(), std::vector<AString>{L"max(A)"}, Dsd(), rep::PointsetDefinition(defs, {}),
                             ExtTraceInfo(), 1, nullptr);
  std::vector<long> ids;
  Report(AddReport(L"Reduced", {&trace})).GetTraceIDs(ids);
  m_traceID = ids.at(0);
  NewData();
  Update();
  EXPECT_EQ(AString(L"L"), m_data->GetPrimarySweepName());
  ASSERT_EQ(2u, m_data->GetNumCurves());
  for (unsigned curve = 0; curve < 2; ++curve) {
    ASSERT_EQ(1u, m_data->GetNumPointsInCurve(curve));
    const size_t row = m_data->GetCurveOffset(curve);
    EXPECT_DOUBLE_EQ(30 + curve + 1.0, At(0, row));
    ASSERT_TRUE(m_data->GetPrimarySweepColumn());
    EXPECT_DOUBLE_EQ(curve + 1.0, m_data->GetPrimarySweepColumn()->GetDoubleColumn()->GetValues().at(row));
  }
}

}  // namespace
