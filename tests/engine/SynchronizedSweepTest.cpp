// Synchronized sweeps: X = 1 2 3 stepped together with Y = 30 20 10. Every member shows its own
// value at each point, on the minor, major and special roads, and in evaluation for products.
#include <cmath>
#include <memory>
#include <vector>

#include "EngineFixture.h"
#include "reports/GravikUtils.h"
#include "quantities/OutputVariableMgr.h"
#include "quantities/SimValueDataCache.h"
#include "tracedata/ReportDataManager.h"
#include "tracedata/TraceData.h"
#include "update/CentUpdTraceDefObject.h"
#include "update/SweepsVariableInfoMediator2.h"
#include "orvex/centupd/CentralizedUpdateUtility.h"
#include "orvex/core/MessageLog.h"
#include "postorvex/columns/Column.h"
#include "postorvex/columns/DoubleColumn.h"
#include "postorvex/sweeps/AbstractSubsweepDefParams.h"
#include "postorvex/sweeps/SubsweepDefParamsContainer.h"
#include "postorvex/sweeps/SubsweepDefParamsFactory.h"
#include "postorvex/sweeps/SelectableSubsweepDefParams.h"
#include "postorvex/sweeps/SubsweepsAdapter.h"
#include "postorvex/sweeps/Sweep.h"
#include "postorvex/sweeps/SynchronizedSubsweepDefParams.h"
#include "postorvex/sweeps/SynchronizedSweep.h"

namespace {

// Which kind of sweep the synchronized sweep is installed as in a solution; most tests loop over
// all three through kRoads, so each expectation must hold for each of them.
enum class Road { kMinor, kMajor, kSpecial };

// Label for SCOPED_TRACE; the final empty return is reached only by a value outside the three
// enumerators.
const char* NameOf(Road road) {
  switch (road) {
    case Road::kMinor: return "minor";
    case Road::kMajor: return "major";
    case Road::kSpecial: return "special";
  }
  return "";
}

// Solution 10 sweeps X with Y (and Z = 5 6 7 as a third member) as a minor sweep, solution 11 as a
// major one, solution 12 as a special one. QX = 100 X + 1, QY = 1000 + Y; P is a major variable with
// one point, M a variable without a sweep.
class SynchronizedSweepTest : public reptest::EngineFixture {
protected:
  // The cache and output variable manager are wired into m_owner before any solution is built.
  // Only solution 12 is added here, while MakeSolution dereferences FindSolution for 10 and 11 as
  // well, so those two must already exist when this constructor body runs.
  SynchronizedSweepTest() {
    m_owner.SetSimValueCache(&m_cache);
    m_owner.SetOutputVariableMgr(&m_user);
    m_solutions.AddSolution(12, L"Run3");
    MakeSolution(10, Road::kMinor);
    MakeSolution(11, Road::kMajor);
    MakeSolution(12, Road::kSpecial);
  }

  // Must agree with the ids the constructor passes to MakeSolution: minor is 10, major 11, special
  // 12.
  static long SolutionOf(Road road) { return road == Road::kMinor ? 10 : road == Road::kMajor ? 11 : 12; }

  // The third AddVariable argument is true for X only on the major road and always true for P. The
  // second SynchronizedSweep argument is true only on the special road. P is swept over the single
  // value 1. On the major road one instance is added per X value 1, 2 and 3, each with P = 1 and
  // that X. On the other roads majors holds one dummy element, so the loop adds exactly one
  // instance with only P set, and xv goes unused.
  void MakeSolution(long id, Road road) {
    refhost::ReferenceSolution& s = *m_solutions.FindSolution(id);
    s.AddSupportedReportType(1);
    // The nominals 2, 20 and 6 are the middle point of each member, so the design variation
    // matches point two; the "design variation" evaluation case expects QX = 100 * 2 + 1 = 201
    // there.
    Variable* x = s.AddVariable(L"X", Value(2.0, Units::kNoUnit), road == Road::kMajor);
    Variable* y = s.AddVariable(L"Y", Value(20.0, Units::kNoUnit), false);
    Variable* z = s.AddVariable(L"Z", Value(6.0, Units::kNoUnit), false);
    Variable* p = s.AddVariable(L"P", Value(1.0, Units::kNoUnit), true);
    s.AddVariable(L"M", Value(1.0, Units::kNoUnit), false);
    // Each quantity reads only its own variable from the point, so QX shows whether X was set and
    // QY whether Y was set. For example, QX at X = 3 is 301 and QY at Y = 10 is 1010.
    s.AddQuantity(L"QX", ValueState(1, 15, 1), [x](const VariableValues& at) {
      return AComplex<double>(100 * at.GetVariableValue(x)->GetValue() + 1, 0.0);
    });
    s.AddQuantity(L"QY", ValueState(1, 15, 1), [y](const VariableValues& at) {
      return AComplex<double>(1000 + at.GetVariableValue(y)->GetValue(), 0.0);
    });
    // X is listed first, so X is the first member, the one traces run along. Z is a third member,
    // with the same count of three values as X and Y.
    s.AddSweep(std::make_unique<SynchronizedSweep>(
        std::vector<Sweep*>{Member(x, {1, 2, 3}), Member(y, {30, 20, 10}), Member(z, {5, 6, 7})},
        road == Road::kSpecial));
    s.AddSweep(p, {1});
    const std::vector<double> majors = road == Road::kMajor ? std::vector<double>{1, 2, 3} : std::vector<double>{0};
    for (double xv : majors) {
      VariableValues point;
      point.SetVariableValue(p, Value(1.0, Units::kNoUnit));
      if (road == Road::kMajor) point.SetVariableValue(x, Value(xv, Units::kNoUnit));
      s.AddInstance(point);
    }
  }

  // Solution 13, with X and Y (nominal 2 and 20) and no sweep yet.
  refhost::ReferenceSolution& Solution13() {
    // Callers add the sweeps, quantities and instance themselves; report type 1 matches the one
    // Dsd asks for.
    refhost::ReferenceSolution& s = m_solutions.AddSolution(13, L"Run4");
    s.AddSupportedReportType(1);
    s.AddVariable(L"X", Value(2.0, Units::kNoUnit), false);
    s.AddVariable(L"Y", Value(20.0, Units::kNoUnit), false);
    return s;
  }

  // The sweep takes the variable's own name, so a subsweep can be looked up by that name.
  static Sweep* Member(Variable* v, const std::vector<double>& values) {
    auto* column = new DoubleColumn(Units::kNoUnit);
    column->AppendValues(values);
    return new Sweep(v->GetName(), v, column);
  }

  // The default subsweep of each named sweep of a solution, every value.
  SubsweepDefParamsContainer DefaultSubsweeps(long solutionID, const std::vector<const wchar_t*>& names) {
    // Names are handled in the order given, which sets the order of the subsweeps in the
    // container. Each default subsweep that is selectable is switched to all values, so every
    // point of the sweep is shown rather than the default choice.
    SubsweepDefParamsContainer defs;
    for (const wchar_t* name : names) {
      AbstractSubsweepDefParams* def =
          m_solutions.FindSolution(solutionID)->GetSweepOfVariable(name, SimValueContext(), 1)
              ->CreateDefaultSubsweepDefParams();
      if (auto* selectable = dynamic_cast<SelectableSubsweepDefParams*>(def))
        selectable->SetSubsweepDefChoiceType(rep::kAllValuesChoice);
      defs.PushBackAndOwn(def);
    }
    return defs;
  }

  // Design 100 and report type 1, the same key for the traces and for evaluation, so both read the
  // same solution data.
  static DesignSolutionDefinition Dsd(long solutionID) {
    return DesignSolutionDefinition(100, solutionID, ReportTypeSolutionDefinition(1));
  }

  // The synchronized subsweep as asked for through `member`, every value; then P.
  SubsweepDefParamsContainer Subsweeps(Road road, const AString& member) {
    // Special roads ask the factory for the special kind, the others for the synchronized kind. In
    // both cases the synchronized subsweep comes first and P's default subsweep is appended, so
    // the point set also covers the one-point major variable P.
    SubsweepDefParamsContainer defs;
    const int kind = road == Road::kSpecial ? AbstractSubsweepDefParams::kSpecial
                                            : AbstractSubsweepDefParams::kSynchronized;
    AbstractSubsweepDefParams* sync = SubsweepDefParamsFactory::Create(kind, member, nullptr);
    if (auto* selectable = dynamic_cast<SelectableSubsweepDefParams*>(sync))
      selectable->SetSubsweepDefChoiceType(rep::kAllValuesChoice);
    defs.PushBackAndOwn(sync);
    defs.PushBackAndOwn(
        m_solutions.FindSolution(SolutionOf(road))->GetSweepOfVariable(L"P", SimValueContext(), 1)
            ->CreateDefaultSubsweepDefParams());
    return defs;
  }

  // Shows the expressions over the synchronized sweep in a report of their own and updates them.
  void Show(Road road, const std::vector<AString>& expressions, const AString& member = L"X") {
    ShowOver(SolutionOf(road), Subsweeps(road, member), expressions);
  }
  // The expressions over the given subsweeps of a solution.
  void ShowOver(long solutionID, const SubsweepDefParamsContainer& subsweeps, const std::vector<AString>& expressions) {
    // The point set has no families. Each call adds a new report named R1, R2 and so on through
    // m_reports, takes its first trace, and replaces m_data with fresh trace data for it. The data
    // is marked as needing an update and then pushed through the centralized update, so the
    // columns are filled when this returns.
    const rep::PointsetDefinition pointset(subsweeps, {});
    rep::TraceDefinition trace(Mgr(), expressions, Dsd(solutionID), pointset, ExtTraceInfo(), 1, nullptr);
    std::vector<long> ids;
    Report(AddReport(AString::Format(L"R%d", ++m_reports), {&trace})).GetTraceIDs(ids);
    // at(0) throws if the report came back with no trace ids.
    m_traceID = ids.at(0);
    auto* td = dynamic_cast<rep::TraceDefinition*>(Mgr().GetTraceDefinition(m_traceID));
    m_data = std::make_unique<rep::TraceData>(*Mgr().GetDataManager(), m_traceID, td->GetVersionID(),
                                              rep::GetVersionIDForPostprocessing(&m_solutions, Dsd(solutionID)));
    m_data->SetNeedsUpdate(true);
    rep::CentUpdTraceDefObject* object = m_data->GetCentralizedUpdateObject(false);
    // In a void helper, ASSERT_TRUE returns only from ShowOver; the caller's later checks then see
    // unfilled data.
    ASSERT_TRUE(object);
    CentralizedUpdateUtility::UpdateObjects(nullptr, {object}, nullptr);
  }

  // Answers an empty vector when the component has no column or no double column, so a comparison
  // fails visibly instead of dereferencing null.
  std::vector<double> Component(unsigned c) {
    const Column* column = m_data->GetDataColumn(c);
    if (!column || !column->GetDoubleColumn()) return {};
    return column->GetDoubleColumn()->GetValues();
  }

  // Variables are looked up by name in the given solution; each pair sets one value without units.
  VariableValues At(long solutionID, const std::vector<std::pair<const wchar_t*, double>>& values) {
    VariableValues out;
    for (const auto& v : values)
      out.SetVariableValue(m_solutions.FindSolution(solutionID)->FindVariable(v.first),
                           Value(v.second, Units::kNoUnit));
    return out;
  }

  // Returns whether evaluation succeeded and writes the value into result. Every call uses report
  // type 1, the fixture's managers and cache, and the same Dsd as the traces.
  bool Evaluate(Value& result, const AString& expression, const VariableValues& at, long solutionID) {
    return rep::EvaluateOutputVariable(result, expression, at, 1, &m_solutions, &m_user, Dsd(solutionID), &m_cache,
                                       nullptr);
  }

  static std::vector<int> PostedIDs() { return orvex::test::Messages().PostedIDs(); }

  // Both are built from m_solutions, which belongs to the fixture base and so exists before these
  // members.
  rep::SimValueDataCache m_cache{&m_solutions};
  rep::OutputVariableMgr m_user{&m_solutions};
  // Id of the trace that the latest ShowOver added; m_data holds that trace's updated data.
  long m_traceID = 0;
  // Counter that makes each report name unique across Show calls within one test.
  int m_reports = 0;
  std::unique_ptr<rep::TraceData> m_data;
};

const Road kRoads[] = {Road::kMinor, Road::kMajor, Road::kSpecial};

// Held: a trace runs along the first member, with the product's values at each of its points.
TEST_F(SynchronizedSweepTest, TracesRunAlongTheFirstMember) {
  for (Road road : kRoads) {
    SCOPED_TRACE(NameOf(road));
    // Component 0 is X along its points 1, 2 and 3, and component 1 is QX = 100 * X + 1, giving
    // 101, 201 and 301.
    Show(road, {L"X", L"QX"});
    EXPECT_TRUE(m_data->HasData());
    EXPECT_EQ((std::vector<double>{1, 2, 3}), Component(0));
    EXPECT_EQ((std::vector<double>{101, 201, 301}), Component(1));
  }
}

// Every member takes its own value at each point, whichever member the subsweep was asked through.
TEST_F(SynchronizedSweepTest, EveryMemberShowsItsOwnValueAtEachPoint) {
  for (Road road : kRoads) {
    // The subsweep is asked for through X and then through Y; the results must be the same
    // whichever member is named.
    for (const wchar_t* asked : {L"X", L"Y"}) {
      SCOPED_TRACE(NameOf(road));
      SCOPED_TRACE(AString(asked).ToUtf8());
      Show(road, {L"X", L"Y"}, asked);
      EXPECT_EQ((std::vector<double>{1, 2, 3}), Component(0));
      EXPECT_EQ((std::vector<double>{30, 20, 10}), Component(1));
      Show(road, {L"Y", L"QX"}, asked);
      EXPECT_EQ((std::vector<double>{30, 20, 10}), Component(0)) << "the x axis";
      EXPECT_EQ((std::vector<double>{101, 201, 301}), Component(1));
      // Products of two later members point by point: 30 * 5 = 150, 20 * 6 = 120 and 10 * 7 = 70.
      Show(road, {L"Z", L"Y*Z"}, asked);
      EXPECT_EQ((std::vector<double>{5, 6, 7}), Component(0)) << "a third member";
      EXPECT_EQ((std::vector<double>{150, 120, 70}), Component(1));
      // The first member times the third: 1 * 5, 2 * 6 and 3 * 7.
      Show(road, {L"Z", L"X*Z"}, asked);
      EXPECT_EQ((std::vector<double>{5, 12, 21}), Component(1)) << "the first member beside a third";
      EXPECT_NO_SOFT_ASSERT();
    }
  }
}

// The product computes a quantity that reads a later member at that member's value of the point.
TEST_F(SynchronizedSweepTest, TheProductSetsEveryMemberOfThePointItPushes) {
  for (Road road : kRoads) {
    SCOPED_TRACE(NameOf(road));
    // QY reads Y rather than X, so 1000 + 30 at the first point shows that Y was set to its own
    // value there.
    Show(road, {L"X", L"QY"});
    EXPECT_EQ((std::vector<double>{1030, 1020, 1010}), Component(1));
  }
}

// Held: a member of the synchronized subsweep is not a constant, though only the first is swept.
TEST_F(SynchronizedSweepTest, AMemberIsNotAConstant) {
  // The mediator is built over solution 10's subsweeps with the nominal variation as the design.
  // Only X and P receive indexes (0 and 1); Y and Z get -1, yet neither may appear among the
  // constants. M, which has no sweep, is a constant.
  const SubsweepDefParamsContainer defs = Subsweeps(Road::kMinor, L"X");
  rep::SubsweepsAdapter subsweeps(defs, Dsd(10), 1, &m_solutions, {});
  refhost::ReferenceSolution& s = *m_solutions.FindSolution(10);
  VariableValues design;
  s.GetNominalVariation(design);
  rep::SweepsVariableInfoMediator2 mediator(&subsweeps, ReportTypeSolutionDefinition(1), &s, design, false);
  EXPECT_EQ(0, mediator.GetVariableIndex(L"X"));
  EXPECT_EQ(1, mediator.GetVariableIndex(L"P"));
  EXPECT_EQ(-1, mediator.GetVariableIndex(L"Y"));
  EXPECT_EQ(-1, mediator.GetVariableIndex(L"Z"));
  VariableValues constants;
  mediator.GetConstantVariableValues(constants);
  EXPECT_FALSE(constants.HasVariable(s.FindVariable(L"Y")));
  EXPECT_FALSE(constants.HasVariable(s.FindVariable(L"Z")));
  EXPECT_TRUE(constants.HasVariable(s.FindVariable(L"M")));
}

// Held: a synchronized sweep that is not the primary gives one curve per point, keyed by its first
// member, and each member keeps its own value along its curve.
TEST_F(SynchronizedSweepTest, CurvesOverTheSweepAreKeyedByPoint) {
  // F, swept over 1 and 2, is listed before X, so it is the primary. This gives one curve per
  // point of X, with the two F values along each curve. For example, curve 1, point 0 has QX = 100
  // * 2 + 1 = 201 and Y = 30 - 10 * 1 = 20.
  refhost::ReferenceSolution& s = Solution13();
  Variable* f = s.AddVariable(L"F", Value(1.0, Units::kNoUnit), false);
  Variable* x = s.FindVariable(L"X");
  Variable* y = s.FindVariable(L"Y");
  s.AddQuantity(L"QX", ValueState(1, 15, 1), [x, f](const VariableValues& at) {
    return AComplex<double>(100 * at.GetVariableValue(x)->GetValue() + at.GetVariableValue(f)->GetValue(), 0.0);
  });
  s.AddSweep(f, {1, 2});
  s.AddSweep(std::make_unique<SynchronizedSweep>(std::vector<Sweep*>{Member(x, {1, 2, 3}), Member(y, {30, 20, 10})}));
  // A single instance with no values set.
  s.AddInstance(VariableValues());
  ShowOver(13, DefaultSubsweeps(13, {L"F", L"X"}), {L"F", L"QX", L"Y"});
  ASSERT_EQ(3u, m_data->GetNumCurves());
  for (unsigned curve = 0; curve < 3; ++curve) {
    SCOPED_TRACE(curve);
    // The key names only the first member, as X=1 through X=3; Y is not part of it.
    EXPECT_EQ(AString::Format(L"X=%d", curve + 1), m_data->GetCurveVariationKey(curve, false));
    ASSERT_EQ(2u, m_data->GetNumPointsInCurve(curve));
    for (unsigned k = 0; k < 2; ++k) {
      // Rows of all curves lie in one column, so a point is found at the curve's offset plus its
      // index.
      const size_t row = m_data->GetCurveOffset(curve) + k;
      EXPECT_EQ(100.0 * (curve + 1) + k + 1, Component(1).at(row));
      EXPECT_EQ(30.0 - 10 * curve, Component(2).at(row));
    }
  }
  EXPECT_NO_SOFT_ASSERT();
}

// Held: a synchronized sweep of one member, or with a member shorter than the first, breaks nothing:
// where a member has no value of the point, it shows none.
TEST_F(SynchronizedSweepTest, OddMemberCountsBreakNothing) {
  // W is the only member of its sweep. X is paired with a Y of two values against X's three, and
  // that mismatch raises the soft assert checked right after it.
  refhost::ReferenceSolution& s = Solution13();
  Variable* w = s.AddVariable(L"W", Value(1.0, Units::kNoUnit), false);
  Variable* x = s.FindVariable(L"X");
  Variable* y = s.FindVariable(L"Y");
  s.AddQuantity(L"QW", ValueState(1, 15, 1), [w](const VariableValues& at) {
    return AComplex<double>(10 * at.GetVariableValue(w)->GetValue(), 0.0);
  });
  s.AddSweep(std::make_unique<SynchronizedSweep>(std::vector<Sweep*>{Member(w, {1, 2, 3})}));
  s.AddSweep(std::make_unique<SynchronizedSweep>(std::vector<Sweep*>{Member(x, {1, 2, 3}), Member(y, {30, 20})}));
  EXPECT_SOFT_ASSERT("m_members.empty()||HaveEqualCounts(m_members)");
  s.AddInstance(VariableValues());

  // A one-member synchronized sweep behaves like a plain sweep: QW = 10 * W gives 10, 20 and 30.
  ShowOver(13, DefaultSubsweeps(13, {L"W"}), {L"W", L"QW"});
  EXPECT_EQ((std::vector<double>{1, 2, 3}), Component(0));
  EXPECT_EQ((std::vector<double>{10, 20, 30}), Component(1));
  ShowOver(13, DefaultSubsweeps(13, {L"X"}), {L"X", L"Y"});
  const std::vector<double> ys = Component(1);
  ASSERT_EQ(3u, ys.size());
  EXPECT_EQ(30, ys[0]);
  EXPECT_EQ(20, ys[1]);
  // X's third point has no Y value; isnan is needed because NaN never compares equal.
  EXPECT_TRUE(std::isnan(ys[2]));
  EXPECT_NO_SOFT_ASSERT();

  Value result(Units::kNoUnit);
  // Evaluation through the one-member sweep: W = 2 selects its second point, and QW = 20.
  EXPECT_TRUE(Evaluate(result, L"QW", At(13, {{L"W", 2}}), 13));
  EXPECT_EQ(20, result.GetValue());
  EXPECT_NO_SOFT_ASSERT();
}

// Evaluation for products selects the point by the member it is given.
TEST_F(SynchronizedSweepTest, EvaluationSelectsThePointByTheMemberGiven) {
  // A case gives the point values, the expression, whether evaluation should succeed, the expected
  // value (NaN for "no number"), the message ids it should post, and a label.
  struct Case {
    Road road;
    std::vector<std::pair<const wchar_t*, double>> at;
    const wchar_t* expression;
    bool answer;
    double expected;
    std::vector<int> messages;
    const char* why;
  };
  // For example, Y = 10 alone selects the third point, X = 3, so QX = 301. On the special road, Y
  // = 15 lies between 20 and 10, so X becomes 2.5 and QX = 251. A pair of inconsistent values, or
  // a value of no point, fails with two messages. An X outside its sweep still answers, with NaN
  // and two other messages.
  const Case cases[] = {
      {Road::kMinor, {{L"Y", 10}}, L"QX", true, 301, {}, "a later member alone"},
      {Road::kMinor, {{L"Y", 30}}, L"QX", true, 101, {}, "its first point"},
      {Road::kMinor, {{L"X", 3}}, L"QX", true, 301, {}, "the first member alone"},
      {Road::kMinor, {{L"X", 3}, {L"Y", 10}}, L"QX", true, 301, {}, "both, consistent"},
      {Road::kMinor, {{L"X", 2}, {L"Y", 20}, {L"P", 1}, {L"M", 1}}, L"QX", true, 201, {}, "the design variation"},
      {Road::kMinor, {{L"X", 2}, {L"Y", 20}, {L"Z", 6}}, L"QY", true, 1020, {}, "three members"},
      {Road::kMinor, {{L"X", 3}, {L"Y", 20}}, L"QX", false, 0, {24605, 24729}, "inconsistent"},
      {Road::kMinor, {{L"Y", 15}}, L"QX", false, 0, {24605, 24729}, "no point of the member"},
      {Road::kMajor, {{L"Y", 10}}, L"QX", true, 301, {}, "a major sweep"},
      {Road::kMajor, {{L"X", 1}, {L"Y", 30}}, L"QY", true, 1030, {}, "a major sweep, both members"},
      {Road::kSpecial, {{L"Y", 15}}, L"QX", true, 251, {}, "a special sweep, between points"},
      {Road::kSpecial, {{L"Y", 10}}, L"QX", true, 301, {}, "a special sweep, at a point"},
      {Road::kSpecial, {{L"X", 3}, {L"Y", 10}}, L"QX", true, 301, {}, "a special sweep, both members"},
      {Road::kSpecial, {{L"X", 3}, {L"Y", 20}}, L"QX", false, 0, {24605, 24729}, "a special sweep, inconsistent"},
      {Road::kSpecial, {{L"X", 2.5}, {L"Y", 15}}, L"QX", true, 251, {}, "a special sweep, both between points"},
      {Road::kSpecial, {{L"X", 5}}, L"QX", true, NAN, {17030, 17033}, "the first member outside its sweep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Messages are cleared for each case, so PostedIDs holds only what that evaluation posted.
    orvex::test::Messages().Clear();
    // Pre-set to -1, so a successful call that never writes the result does not pass by accident.
    Value result(-1.0, Units::kNoUnit);
    EXPECT_EQ(c.answer, Evaluate(result, c.expression, At(SolutionOf(c.road), c.at), SolutionOf(c.road)));
    // NaN needs its own check because EXPECT_NEAR with NaN always fails. The value is not checked
    // on failure, since it is then undefined by this test.
    if (c.answer && std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(result.GetValue()));
    } else if (c.answer) {
      EXPECT_NEAR(c.expected, result.GetValue(), 1e-9);
    }
    EXPECT_EQ(c.messages, PostedIDs());
    EXPECT_NO_SOFT_ASSERT();
  }
}

}  // namespace
