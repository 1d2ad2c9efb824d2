// Specifiable subsweeps: the values the user specifies stand for the sweep's, wherever they lie and
// in whatever units they are written.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CountedReportUpdate.h"
#include "EngineFixture.h"
#include "Gravik/IReportDataManager.h"
#include "Gravik/ITraceDataInterfaces.h"
#include "orvex/core/MessageLog.h"
#include "quantities/OutputVariableMgr.h"
#include "quantities/SimValueDataCache.h"
#include "reports/GravikUtils.h"
#include "postorvex/columns/Column.h"
#include "postorvex/sweeps/PostprocessSweep.h"
#include "postorvex/sweeps/SpecifiableSubsweepDefParams.h"
#include "postorvex/sweeps/SubsweepDefParamsContainer.h"
#include "postorvex/sweeps/SweepBase.h"

namespace {

// Solution 10: F regular over 1 2 3, L specifiable over 1 2 3 mm with its nominal value 1 mm; the
// product computes Gain = 10 F + L (L in mm) wherever the update puts L.
class SpecifiableSubsweepTest : public reptest::EngineFixture {
protected:
  SpecifiableSubsweepTest() {
    refhost::ReferenceSolution& s = *m_solutions.FindSolution(10);
    s.AddSupportedReportType(1);
    f = s.AddVariable(L"F", Value(1.0, Units::kNoUnit), false);
    l = s.AddVariable(L"L", Value(1.0, Units::kMm), false);
    s.AddQuantity(L"Gain", ValueState(1, 15, 1), Gain(f, l));
    s.AddSweep(f, {1, 2, 3});
    s.AddSweep(l, {1, 2, 3}, false, AbstractSubsweepDefParams::kSpecifiable);
    s.AddInstance(VariableValues());
    m_owner.SetSimValueCache(&m_cache);
  }
  ~SpecifiableSubsweepTest() override { m_owner.SetSimValueCache(nullptr); }

  // 10 F + L, with L in mm.
  static refhost::ReferenceQuantity::Function Gain(const Variable* f, const Variable* l) {
    return [f, l](const VariableValues& at) {
      return AComplex<double>(10 * at.GetVariableValue(f)->GetSIValue() + 1000 * at.GetVariableValue(l)->GetSIValue(),
                              0);
    };
  }

  // The point set over `sweeps`, L's definition with the overriding column and the choice given.
  rep::PointsetDefinition Pointset(const std::vector<const wchar_t*>& sweeps, const Column* overriding,
                                   int choice = rep::kAllValuesChoice) {
    refhost::ReferenceSolution& s = *m_solutions.FindSolution(10);
    SubsweepDefParamsContainer defs;
    for (const wchar_t* name : sweeps) {
      AbstractSubsweepDefParams* def = s.GetSweepOfVariable(name, SimValueContext(), 1)->CreateDefaultSubsweepDefParams();
      if (auto* specifiable = dynamic_cast<SpecifiableSubsweepDefParams*>(def)) {
        specifiable->SetSubsweepDefChoiceType(choice);
        specifiable->SetOverridingColumnData(overriding);
      }
      defs.PushBackAndOwn(def);
    }
    return rep::PointsetDefinition(defs, {});
  }

  // The trace [x, Gain] over the point set, updated; its data, or null when it shows none.
  rep::ITraceData* Show(const AString& x, const rep::PointsetDefinition& pointset) {
    rep::TraceDefinition trace(Mgr(), std::vector<AString>{x, L"Gain"},
                               DesignSolutionDefinition(100, 10, ReportTypeSolutionDefinition(1)), pointset,
                               ExtTraceInfo(), 1, nullptr);
    const long reportID = AddReport(AString::Format(L"R%d", ++m_reports), {&trace});
    std::vector<long> traceIDs;
    Report(reportID).GetTraceIDs(traceIDs);
    reptest::UpdateReportCountingLoads(Mgr(), reportID, 100, 10);
    rep::ITraceData* data = Mgr().GetReportDataManagerForEdit()->GetITraceData(traceIDs.at(0));
    return data && data->HasData() ? data : nullptr;
  }

  static std::unique_ptr<DoubleColumn> Lengths(Units::FullUnitType units, const std::vector<double>& values) {
    auto column = std::make_unique<DoubleColumn>(units);
    column->AppendValues(values);
    return column;
  }

  // Per curve, its key of variables away from their nominal values, then x and Gain along it.
  struct Curve {
    std::wstring key;
    std::vector<double> x, gain;
    bool operator==(const Curve& o) const { return key == o.key && x == o.x && gain == o.gain; }
    friend void PrintTo(const Curve& c, std::ostream* os) {
      *os << AString(c.key.c_str()).ToUtf8() << " x " << ::testing::PrintToString(c.x) << " Gain "
          << ::testing::PrintToString(c.gain);
    }
  };
  static std::vector<Curve> Curves(const rep::ITraceData& data) {
    std::vector<Curve> curves;
    const std::vector<double>& x = data.GetDataColumn(0)->GetDoubleColumn()->GetValues();
    const std::vector<double>& gain = data.GetDataColumn(1)->GetDoubleColumn()->GetValues();
    for (unsigned c = 0; c < data.GetNumCurves(); ++c) {
      Curve curve{data.GetCurveVariationKey(c, true).c_str(), {}, {}};
      const unsigned first = data.GetCurveOffset(c);
      for (unsigned k = 0; k < data.GetNumPointsInCurve(c); ++k) {
        curve.x.push_back(x.at(first + k));
        // Rounded, so that a length converted between units compares.
        curve.gain.push_back(std::round(gain.at(first + k) * 1e9) / 1e9);
      }
      curves.push_back(curve);
    }
    return curves;
  }

  Variable *f, *l;
  rep::SimValueDataCache m_cache{&m_solutions};
  int m_reports = 0;
};

// Held: the values the user specifies are shown, whether between the sweep's values, outside them,
// more of them than the sweep has, or in other units; along F and as the x axis.
TEST_F(SpecifiableSubsweepTest, OverridingValuesAreShownWhereverTheyLie) {
  struct Case {
    const char* why;
    const wchar_t* x;
    std::unique_ptr<DoubleColumn> overriding;
    std::vector<Curve> shown;
  };
  Case cases[] = {
      {"between the sweep's values", L"F", Lengths(Units::kMm, {1.5}), {{L"L=1.5mm", {1, 2, 3}, {11.5, 21.5, 31.5}}}},
      {"outside the sweep", L"F", Lengths(Units::kMm, {7}), {{L"L=7mm", {1, 2, 3}, {17, 27, 37}}}},
      {"more values than the sweep has",
       L"L",
       Lengths(Units::kMm, {0.5, 1, 1.5, 2, 2.5}),
       {{L"", {0.5, 1, 1.5, 2, 2.5}, {10.5, 11, 11.5, 12, 12.5}}}},
      {"in another unit", L"F", Lengths(Units::kCm, {0.25}), {{L"L=2.5mm", {1, 2, 3}, {12.5, 22.5, 32.5}}}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::vector<const wchar_t*> sweeps = AString(c.x) == L"L" ? std::vector<const wchar_t*>{L"L", L"F"}
                                                                     : std::vector<const wchar_t*>{L"F", L"L"};
    rep::ITraceData* data = Show(c.x, Pointset(sweeps, c.overriding.get()));
    ASSERT_NE(nullptr, data);
    if (AString(c.x) == L"L") {
      // Along L, one curve per F: the first is F = 1.
      ASSERT_EQ(3u, data->GetNumCurves());
      std::vector<Curve> curves = Curves(*data);
      curves[0].key.clear();
      EXPECT_EQ(c.shown[0], curves[0]);
      continue;
    }
    EXPECT_EQ(c.shown, Curves(*data));
  }
}

// The nominal check compares values, not numbers in their units: 1 m is not L's nominal 1 mm,
// 0.001 m is.
TEST_F(SpecifiableSubsweepTest, TheLegendNamesLOnlyAwayFromItsNominalValue) {
  struct Case {
    std::unique_ptr<DoubleColumn> overriding;
    const wchar_t* key;
  };
  Case cases[] = {
      {Lengths(Units::kMeter, {1}), L"L=1000mm"},
      {Lengths(Units::kMeter, {0.001}), L""},
      {Lengths(Units::kMm, {1}), L""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(AString(c.key).ToUtf8());
    rep::ITraceData* data = Show(L"F", Pointset({L"F", L"L"}, c.overriding.get()));
    ASSERT_NE(nullptr, data);
    ASSERT_EQ(1u, data->GetNumCurves());
    EXPECT_EQ(AString(c.key), data->GetCurveVariationKey(0, true));
  }
}

// An overriding column that would show nothing, or holds a value that is not a number, is refused
// when the definition is validated, and the user is told which sweep of which trace; the trace
// then asks for no update.
TEST_F(SpecifiableSubsweepTest, OverridingColumnsThatShowNothingAreRefusedAndTold) {
  struct Case {
    const char* why;
    std::unique_ptr<DoubleColumn> overriding;
    int choice;
  };
  Case cases[] = {
      {"empty, every value", Lengths(Units::kMm, {}), rep::kAllValuesChoice},
      {"empty, the nominal value", Lengths(Units::kMm, {}), rep::kNominalValueChoice},
      {"empty, selected values", Lengths(Units::kMm, {}), rep::kSelectedValuesChoice},
      {"a NaN among numbers", Lengths(Units::kMm, {1.5, std::numeric_limits<double>::quiet_NaN()}),
       rep::kAllValuesChoice},
      {"only a NaN", Lengths(Units::kMm, {std::numeric_limits<double>::quiet_NaN()}), rep::kSelectedValuesChoice},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.why);
    orvex::test::Messages().Clear();
    const rep::PointsetDefinition pointset = Pointset({L"F", L"L"}, c.overriding.get(), c.choice);
    EXPECT_FALSE(
        Mgr().ValidatePointsetDefinition(pointset, DesignSolutionDefinition(100, 10, ReportTypeSolutionDefinition(1))));
    rep::TraceDefinition trace(Mgr(), L"T", std::vector<AString>{L"F", L"Gain"},
                               DesignSolutionDefinition(100, 10, ReportTypeSolutionDefinition(1)), pointset,
                               ExtTraceInfo(), 1, false, nullptr);
    orvex::test::Messages().Clear();
    EXPECT_FALSE(trace.ValidateDefinition(true));
    const auto& posted = orvex::test::Messages().Posted();
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ(17034, posted[0].message.GetMessageID());
    EXPECT_EQ(1, posted[0].message.GetSeverity());
    EXPECT_EQ(std::vector<AString>({L"L", L"T"}), posted[0].message.GetArgs());
    EXPECT_EQ(nullptr, Show(L"F", pointset)) << "no values, and no update asked";
  }
  orvex::test::Messages().Clear();
}

// Held: a product's evaluation at a value of a specifiable sweep that the post-processing picks
// computes there, between, outside the sweep's values or in another unit. F is special (the
// result is read along it), L a post-processing sweep over 1 2 3 mm.
TEST_F(SpecifiableSubsweepTest, EvaluationForProductsAlongThem) {
  refhost::ReferenceSolution& s = m_solutions.AddSolution(12, L"Run3");
  s.AddSupportedReportType(1);
  Variable* fs = s.AddVariable(L"F", Value(1.0, Units::kNoUnit), false);
  Variable* ls = s.AddVariable(L"L", Value(1.0, Units::kMm), false);
  s.AddQuantity(L"Gain", ValueState(1, 15, 1), Gain(fs, ls));
  s.AddSweep(fs, {1, 2, 3}, true);
  s.AddSweep(std::make_unique<PostprocessSweep>(L"L", ls, Lengths(Units::kMm, {1, 2, 3}).release()));
  s.AddInstance(VariableValues());
  rep::OutputVariableMgr outputVariables(&m_solutions);
  struct Case {
    const char* why;
    Value l;
    double expected;
  };
  const Case cases[] = {
      {"a sweep value", Value(2.0, Units::kMm), 27},
      {"between the sweep's values", Value(1.5, Units::kMm), 26.5},
      {"outside the sweep", Value(7.0, Units::kMm), 32},
      {"in another unit", Value(0.25, Units::kCm), 27.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    VariableValues at;
    at.SetVariableValue(fs, Value(2.5, Units::kNoUnit));
    at.SetVariableValue(ls, c.l);
    Value result(Units::kNoUnit);
    ASSERT_TRUE(rep::EvaluateOutputVariable(result, L"Gain", at, 1, &m_solutions, &outputVariables,
                                            DesignSolutionDefinition(100, 12, ReportTypeSolutionDefinition(1)),
                                            &m_cache, nullptr));
    EXPECT_NEAR(c.expected, result.GetValue(), 1e-9);
    EXPECT_TRUE(orvex::test::Messages().PostedIDs().empty());
  }
}

}  // namespace
