// An output variable's value at one variation: read along a special first sweep, interpolated
// between its points, NaN outside it; the subsweeps a variation turns into.
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "Gravik/IReportDefinition.h"
#include "Gravik/IOutputVariableMgrForProducts.h"
#include "Gravik/IReportManager.h"
#include "Gravik/ITraceDataInterfaces.h"
#include "reports/GravikUtils.h"
#include "quantities/OutputVariableMgr.h"
#include "RepTest.h"
#include "reports/ReportManager.h"
#include "quantities/SimValueDataCache.h"
#include "orvex/core/MessageLog.h"
#include "orvex/core/VelmorCommand.h"
#include "orvex/values/VariableNameSpace.h"
#include "postorvex/columns/Column.h"
#include "postorvex/columns/DoubleColumn.h"
#include "postorvex/sweeps/AbstractSubsweepDefParams.h"
#include "postorvex/outputvars/OutputVariableDefParams.h"
#include "postorvex/sweeps/PostprocessSweep.h"
#include "postorvex/sweeps/RegularSubsweepDefParams.h"
#include "postorvex/sweeps/SelectableSubsweepDefParams.h"
#include "postorvex/sweeps/SpecifiableSubsweepDefParams.h"
#include "postorvex/sweeps/SubsweepDefParamsContainer.h"
#include "postorvex/solution/DesignSolutionDefinition.h"
#include "postorvex/traceinfo/ReportExtractionUtil.h"
#include "refhost/ReferenceDesign.h"
#include "refhost/ReferenceSolutionManager.h"

namespace {

// Run1 (10): Y = 10 F + L and W = 10 F² + L, with F special over 1 2 3 and L major over 1 2.
// Run2 (11): Y = 10 F + A, with A a regular major sweep over 1 2 ahead of F in the variation's order.
class OutputVariableEvaluationTest : public ::testing::Test {
protected:
  // Design 100 is set for instance 1; Dsd names the same design, and Evaluate passes the same 1,
  // so each test reaches Run1 (10) and Run2 (11) through them.
  OutputVariableEvaluationTest() {
    m_solutions.SetDesignOfInstance(1, 100);
    MakeSolution(10, L"Run1", L"L");
    MakeSolution(11, L"Run2", L"A");
  }

  // Points at the given major values only, though the major sweep runs over 1 2.
  void MakeSolution(long id, const AString& name, const AString& majorName,
                    const std::vector<double>& majorPoints = {1.0, 2.0},
                    const std::vector<double>& fValues = {1.0, 2.0, 3.0}) {
    // Every solution made here supports report type 1 only, the type that Dsd and Evaluate ask
    // for.
    refhost::ReferenceSolution& s = m_solutions.AddSolution(id, name);
    s.AddSupportedReportType(1);
    // Run2 solves F itself at every point, so that its trace holds one value per F.
    Variable* f = s.AddVariable(L"F", Value(1.0, Units::kNoUnit), id == 11);
    Variable* major = s.AddVariable(majorName, Value(1.0, Units::kNoUnit), true);
    s.AddQuantity(L"Y", ValueState(1, 15, 1), [f, major](const VariableValues& at) {
      return AComplex<double>(10 * at.GetVariableValue(f)->GetValue() + at.GetVariableValue(major)->GetValue(), 0);
    });
    // Curved in F, so that no straight line through two of its points meets a third.
    s.AddQuantity(L"W", ValueState(1, 15, 1), [f, major](const VariableValues& at) {
      const double fv = at.GetVariableValue(f)->GetValue();
      return AComplex<double>(10 * fv * fv + at.GetVariableValue(major)->GetValue(), 0);
    });
    // Z has an imaginary part of 1 at every point; the failure test expects evaluating it along
    // the special sweep to answer false with a soft assertion.
    s.AddQuantity(L"Z", ValueState(2, 15, 1), [f](const VariableValues& at) {
      return AComplex<double>(at.GetVariableValue(f)->GetValue(), 1);
    });
    // Missing is NaN at every point, so evaluating it must answer false and leave the caller's
    // result as it was.
    s.AddQuantity(L"Missing", ValueState(1, 15, 1), [](const VariableValues&) {
      return AComplex<double>(std::numeric_limits<double>::quiet_NaN(), 0);
    });
    // The third argument makes F the special sweep; fValues may run downwards, and the
    // order-independence test relies on that.
    s.AddSweep(f, fValues, true);
    s.AddSweep(major, {1, 2});
    // Run1 gets one instance per major value with F unset, the loop breaking after the first F;
    // Run2 gets three per major value, one for each F, so with the defaults Run1 holds 2 instances
    // and Run2 holds 6.
    for (double v : majorPoints)
      for (double fv : {1.0, 2.0, 3.0}) {
        VariableValues p;
        p.SetVariableValue(major, Value(v, Units::kNoUnit));
        if (id == 11) p.SetVariableValue(f, Value(fv, Units::kNoUnit));
        s.AddInstance(p);
        if (id != 11) break;
      }
  }

  // Each name is looked up in the given solution, so the same name can stand for different
  // variables in different solutions.
  VariableValues At(long solutionID, std::vector<std::pair<const wchar_t*, double>> values) {
    VariableValues out;
    for (const auto& v : values)
      out.SetVariableValue(m_solutions.FindSolution(solutionID)->FindVariable(v.first), Value(v.second, Units::kNoUnit));
    return out;
  }

  // Report type 1 matches the type that each solution supports; solution 10 is Run1 unless a test
  // names another.
  static DesignSolutionDefinition Dsd(long solutionID = 10) {
    return DesignSolutionDefinition(100, solutionID, ReportTypeSolutionDefinition(1));
  }

  // Tests rely on the result being written only when this answers true; where it answers false
  // they check that the starting value is still there.
  bool Evaluate(Value& result, const AString& expression, const VariableValues& at, long solutionID = 10) {
    return rep::EvaluateOutputVariable(result, expression, at, 1, &m_solutions, &m_user, Dsd(solutionID), &m_cache,
                                       nullptr);
  }

  // Gives the IDs of messages posted since the last Clear; tests that expect success also expect
  // this to be empty.
  static std::vector<int> PostedIDs() { return orvex::test::Messages().PostedIDs(); }

  refhost::ReferenceSolutionManager m_solutions;
  rep::SimValueDataCache m_cache{&m_solutions};
  rep::OutputVariableMgr m_user{&m_solutions};
};

// Y = 10 F + L, so F = 2.5 at L = 2 gives 25 + 2 = 27, halfway between 22 at F = 2 and 32 at F =
// 3; both ends of the sweep count as inside it.
TEST_F(OutputVariableEvaluationTest, ValuesAtPointsBetweenThemAndAtTheEnds) {
  struct Case {
    double f, l, expected;
    const char* why;
  };
  const Case cases[] = {
      {2, 1, 21, "a sweep point"},
      {2.5, 2, 27, "between two points"},
      {1, 1, 11, "the first point"},
      {3, 2, 32, "the last point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Value result(Units::kNoUnit);
    ASSERT_TRUE(Evaluate(result, L"Y", At(10, {{L"F", c.f}, {L"L", c.l}})));
    EXPECT_NEAR(c.expected, result.GetValue(), 1e-12);
    EXPECT_TRUE(PostedIDs().empty());
  }
  // The evaluation installs a report manager creator only while it runs; afterwards none is left
  // installed.
  EXPECT_EQ(nullptr, ReportExtractionUtil::GetReportManagerCreator()) << "the creator was put back";
}

// Between two points the product's interpolation orders decide: a held segment answers the value
// at its start, any other the straight line between its ends (W at L = 1: 11, 41, 91).
TEST_F(OutputVariableEvaluationTest, BetweenPointsTheProductsInterpolationOrdersDecide) {
  using Push = refhost::ReferenceSolution::SpecialPush;
  struct Case {
    Push how;
    std::vector<char> orders;
    double f, expected;
    const char* why;
  };
  // W at L = 1 is 11, 41 and 91 at F = 1, 2, 3. Order i governs the segment starting at point i:
  // with {1, 0, 1}, 1.5 lies in segment 0 (linear, (11 + 41) / 2 = 26) and 2.5 in segment 1 (held,
  // 41). With {0, 2, 1}, segment 0 is held (11) and order 2 in segment 1 is linear ((41 + 91) / 2
  // = 66).
  const Case cases[] = {
      {Push::kCommonPrimary, {}, 1.5, 26, "without orders every segment is linear"},
      {Push::kCommonPrimary, {}, 2.5, 66, "without orders every segment is linear"},
      {Push::kInterpolationOrders, {1, 0, 1}, 1.5, 26, "a linear segment"},
      {Push::kInterpolationOrders, {1, 0, 1}, 2.5, 41, "a held segment"},
      {Push::kInterpolationOrders, {0, 2, 1}, 1.5, 11, "the first segment held"},
      {Push::kInterpolationOrders, {0, 2, 1}, 2.5, 66, "an order other than 0 is linear"},
      {Push::kInterpolationOrders, {0, 0, 0}, 3, 91, "a sweep point answers its own value"},
  };
  refhost::ReferenceSolution& s = *m_solutions.FindSolution(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    s.SetSpecialPush(c.how);
    s.SetPushedInterpolationOrders(c.orders);
    // Each case changes what the solution pushes, so the cache is cleared so that no trace read
    // for the previous case is reused.
    m_cache.ClearAll();
    Value result(Units::kNoUnit);
    ASSERT_TRUE(Evaluate(result, L"W", At(10, {{L"F", c.f}, {L"L", 1}})));
    EXPECT_DOUBLE_EQ(c.expected, result.GetValue()) << "at F = " << c.f;
    EXPECT_TRUE(PostedIDs().empty());
  }
}

// The solution's points are shared between evaluations: a re-solve that adds a point is seen.
TEST_F(OutputVariableEvaluationTest, PointsOfANewVersionAreSeen) {
  // Run4 has instances only at L = 1, though its major sweep still runs over 1 2.
  MakeSolution(12, L"Run4", L"L", {1.0});
  refhost::ReferenceSolution& s = *m_solutions.FindSolution(12);
  VariableValues point = At(12, {{L"L", 2}});
  Value result(Units::kNoUnit);
  // 10·2 + 1 = 21, read from the only points the solution has so far.
  ASSERT_TRUE(Evaluate(result, L"Y", At(12, {{L"F", 2}, {L"L", 1}}), 12));
  EXPECT_NEAR(21, result.GetValue(), 1e-12);
  EXPECT_FALSE(Evaluate(result, L"Y", At(12, {{L"F", 2}, {L"L", 2}}), 12)) << "no point at L = 2 yet";
  // The failed evaluation posts messages; clearing them keeps them out of the checks that follow.
  orvex::test::Messages().Clear();

  s.AddInstance(point);
  // After the new instance and a new version, the same evaluations see the point at L = 2: 10·2 +
  // 2 = 22, while L = 1 still answers 10·3 + 1 = 31.
  s.NewVersion();
  ASSERT_TRUE(Evaluate(result, L"Y", At(12, {{L"F", 2}, {L"L", 2}}), 12));
  EXPECT_NEAR(22, result.GetValue(), 1e-12);
  ASSERT_TRUE(Evaluate(result, L"Y", At(12, {{L"F", 3}, {L"L", 1}}), 12));
  EXPECT_NEAR(31, result.GetValue(), 1e-12);
}

// Two special sweeps: the second keeps its whole range too, so the trace has a curve per G.
TEST_F(OutputVariableEvaluationTest, WithSeveralCurvesOnlyTheFirstIsRead) {
  refhost::ReferenceSolution& s = m_solutions.AddSolution(13, L"Run3");
  s.AddSupportedReportType(1);
  // F is not solved per point here, while G is; instances exist only at G = 1 and 2.
  Variable* f = s.AddVariable(L"F", Value(1.0, Units::kNoUnit), false);
  Variable* g = s.AddVariable(L"G", Value(1.0, Units::kNoUnit), true);
  s.AddQuantity(L"Y", ValueState(1, 15, 1), [f, g](const VariableValues& at) {
    return AComplex<double>(10 * at.GetVariableValue(f)->GetValue() + at.GetVariableValue(g)->GetValue(), 0);
  });
  s.AddSweep(f, {1, 2, 3}, true);
  s.AddSweep(g, {1, 2}, true);
  for (double v : {1.0, 2.0}) {
    VariableValues p;
    p.SetVariableValue(g, Value(v, Units::kNoUnit));
    s.AddInstance(p);
  }
  Value result(Units::kNoUnit);
  const VariableValues at = At(13, {{L"F", 2.5}, {L"G", 2}});
  ASSERT_TRUE(Evaluate(result, L"Y", at, 13));
  // 10·2.5 + 1 = 26, so the curve at G = 1 answers, not 27 for the asked G = 2.
  EXPECT_NEAR(26, result.GetValue(), 1e-12) << "the first curve, G=1, whatever the variation's G";
  const auto& posted = orvex::test::Messages().Posted();
  ASSERT_EQ(1u, posted.size());
  // Exactly one message is posted, and its one argument is the variation key of the asked point.
  EXPECT_EQ((std::array<int, 4>{14, 17031, 0, 6}), posted[0].message.GetInts());
  EXPECT_EQ(std::vector<AString>{at.GetVariationKey(true)}, posted[0].message.GetArgs());
}

TEST_F(OutputVariableEvaluationTest, JustOutsideTheSweepAnswersNaNWithItsMessages) {
  for (double f : {0.999, 3.001}) {
    SCOPED_TRACE(f);
    // The result starts at 5 to show that the answer overwrites it with NaN even though the call
    // answers true.
    Value result(5.0, Units::kNoUnit);
    EXPECT_TRUE(Evaluate(result, L"Y", At(10, {{L"F", f}, {L"L", 1}})));
    EXPECT_TRUE(std::isnan(result.GetValue()));
    const auto& posted = orvex::test::Messages().Posted();
    ASSERT_EQ(2u, posted.size());
    EXPECT_EQ((std::array<int, 4>{14, 17030, 0, 6}), posted[0].message.GetInts());
    EXPECT_EQ(1, posted[0].message.GetSeverity());
    // The first message's arguments are the asked F and the sweep's ends, 1 and 3, each as value
    // text; it has severity 1 and the second has severity 0.
    const std::vector<AString> range{Value(f, Units::kNoUnit).GetValueText(), Value(1.0, Units::kNoUnit).GetValueText(),
                                     Value(3.0, Units::kNoUnit).GetValueText()};
    EXPECT_EQ(range, posted[0].message.GetArgs());
    EXPECT_EQ((std::array<int, 4>{14, 17033, 0, 6}), posted[1].message.GetInts());
    EXPECT_EQ(0, posted[1].message.GetSeverity());
    orvex::test::Messages().Clear();
  }
}

// The special sweep is read along whatever the names of the other variables, which order the
// variation, and whichever way it runs.
TEST_F(OutputVariableEvaluationTest, TheSpecialSweepIsReadAlongWhateverTheNamesAndItsDirection) {
  struct Case {
    const wchar_t* major;
    std::vector<double> fValues;
    const char* why;
  };
  const Case cases[] = {
      {L"Zeta", {1, 2, 3}, "the major variable after the special one"},
      {L"Angle", {1, 2, 3}, "the major variable ahead of the special one"},
      {L"Zeta", {3, 2, 1}, "a sweep that runs downwards"},
      {L"Angle", {3, 2, 1}, "downwards, the major variable ahead"},
  };
  // Each case gets a new solution, 21 to 24, with ids clear of those the fixture and other tests
  // use.
  long id = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    MakeSolution(++id, L"Run", c.major, {1.0, 2.0}, c.fValues);
    struct Point {
      double f, expected;
    };
    // All at major value 2: 10·2.5 + 2 = 27, 12, 32 and 22, the same whichever way F was swept or
    // however the names order the variation.
    for (const Point& p : {Point{2.5, 27}, Point{1, 12}, Point{3, 32}, Point{2, 22}}) {
      Value result(Units::kNoUnit);
      ASSERT_TRUE(Evaluate(result, L"Y", At(id, {{L"F", p.f}, {c.major, 2}}), id));
      EXPECT_DOUBLE_EQ(p.expected, result.GetValue()) << "F = " << p.f;
      EXPECT_TRUE(PostedIDs().empty());
    }
    for (double outside : {0.999, 3.001}) {
      Value result(Units::kNoUnit);
      ASSERT_TRUE(Evaluate(result, L"Y", At(id, {{L"F", outside}, {c.major, 2}}), id));
      EXPECT_TRUE(std::isnan(result.GetValue()));
      // Outside either end, in either direction of the sweep, the same two messages are posted in
      // the same order.
      EXPECT_EQ((std::vector<int>{17030, 17033}), PostedIDs()) << "F = " << outside;
      orvex::test::Messages().Clear();
    }
  }
}

// Run2's A is a regular sweep ahead of the special F in the variation's order.
TEST_F(OutputVariableEvaluationTest, ARegularSweepAheadInTheVariationLeavesTheSpecialOneToLead) {
  Value result(Units::kNoUnit);
  // 10·2.5 + 2 = 27, interpolated between Run2's solved points at F = 2 and F = 3.
  ASSERT_TRUE(Evaluate(result, L"Y", At(11, {{L"A", 2}, {L"F", 2.5}}), 11));
  EXPECT_DOUBLE_EQ(27, result.GetValue()) << "read along F, though A comes first";
  EXPECT_TRUE(PostedIDs().empty());

  // Without F the one value at A = 2 is read as it is.
  const VariableValues at = At(11, {{L"A", 2}});
  ASSERT_TRUE(Evaluate(result, L"Y", at, 11));
  // 12 is 10·1 + 2, Y with F at 1 and A at 2.
  EXPECT_DOUBLE_EQ(12, result.GetValue());
  EXPECT_TRUE(PostedIDs().empty());

  // A value without text is no value: the caller's result stays as it was.
  Value kept(7.0, Units::kNoUnit);
  // Missing is NaN, which makes the call answer false, and kept stays at 7.
  EXPECT_FALSE(Evaluate(kept, L"Missing", at, 11));
  EXPECT_EQ(7.0, kept.GetValue());
  EXPECT_TRUE(PostedIDs().empty());
}

TEST_F(OutputVariableEvaluationTest, FailuresAnswerFalseAndLeaveTheResult) {
  struct Case {
    const wchar_t* expression;
    long solutionID;
    bool emptyVariation;
    std::vector<int> messages;
    const char* assertion;  // or null
    const char* why;
  };
  const Case cases[] = {
      {L"Y", 10, true, {24729}, nullptr, "no variable in the variation"},
      {L"Y", 99, false, {24729}, nullptr, "a solution the manager does not hold"},
      {L"Z", 10, false, {}, "qCol&&pCol", "a complex result along a special primary"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Value result(7.0, Units::kNoUnit);
    // The empty variation checks failure when no variable is given at all; the others use a valid
    // point, F = 2 and L = 1.
    const VariableValues at = c.emptyVariation ? VariableValues() : At(10, {{L"F", 2}, {L"L", 1}});
    EXPECT_FALSE(Evaluate(result, c.expression, at, c.solutionID));
    EXPECT_EQ(7.0, result.GetValue());
    EXPECT_EQ(c.messages, PostedIDs());
    if (c.assertion) {
      EXPECT_SOFT_ASSERT(c.assertion);
    }
    // Message 24729 carries the solution's name as its one argument: Run1 for id 10, and an empty
    // name for id 99, which the manager does not hold.
    if (!c.messages.empty() && c.messages[0] == 24729) {
      const AString name = c.solutionID == 10 ? AString(L"Run1") : AString();
      EXPECT_EQ(std::vector<AString>{name}, orvex::test::Messages().Posted()[0].message.GetArgs());
    }
    orvex::test::Messages().Clear();
  }
}

TEST_F(OutputVariableEvaluationTest, TheOutputVariableManagersFacesReachTheEvaluation) {
  // SolVar = 3 Y lives on the solution, so FromSolution = 6 Y: at F = 1.5, L = 2, Y = 17 gives
  // 102, and at F = 3, L = 1, Y = 31 gives 186.
  m_solutions.FindSolution(10)->AddOutputVariable(L"SolVar", L"Y*3");
  refhost::ReferenceDesign design;
  // The design is given the fixture's cache, so evaluations through the design and through
  // Evaluate share it.
  design.SetISimValueCache(&m_cache);
  struct Case {
    const wchar_t* name;
    const wchar_t* expression;
    double between, atTheEnd;  // at F = 1.5, L = 2 and at F = 3, L = 1
  };
  const Case cases[] = {
      {L"Twice", L"Y*2", 34, 62},
      {L"FromSolution", L"SolVar*2", 102, 186},  // over a variable that the solution defines
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.name).ToUtf8());
    OutputVariableDefParams def(id::invalidID, c.name, c.expression);
    VelmorCommand cmd;
    ASSERT_TRUE(m_user.CreateOutputVariable(def, Dsd(), &cmd));
    Value result(Units::kNoUnit);
    IOutputVariableMgrForProducts& products = *m_user.GetIOutputVariableMgrForProducts();
    // This goes through the products interface, looking the variable up by the name it was just
    // created under.
    ASSERT_TRUE(products.EvaluateOutputVariable(result, c.name, At(10, {{L"F", 1.5}, {L"L", 2}}), Dsd(), &design));
    EXPECT_NEAR(c.between, result.GetValue(), 1e-12);
    // Here the variation is given as text rather than as variable values, and the definition is
    // passed directly.
    ASSERT_TRUE(m_user.EvaluateOutputVariable(result, L"F=3, L=1", def, Dsd(), &design));
    EXPECT_NEAR(c.atTheEnd, result.GetValue(), 1e-12);
  }
}

TEST_F(OutputVariableEvaluationTest, TemporaryReportsTakeUniqueNames) {
  ReportExtractionUtil::InstalledCreator creator([](IReportManagerOwner* owner) -> rep::IReportManager* {
    return new rep::ReportManager(owner, true);
  });
  ReportExtractionUtil owner(&m_solutions, &m_user, &m_cache, 1);
  rep::IReportManager& mgr = *owner.GetIReportManagerForEdit();
  SubsweepDefParamsContainer subsweeps;
  // The subsweeps are built from the variation F = 2, L = 1 and then used for both temporary
  // reports.
  ASSERT_TRUE(rep::GetPostprocessingSweepVariableValues(subsweeps, At(10, {{L"F", 2}, {L"L", 1}}), Dsd(), 1,
                                                        &m_solutions));
  rep::ITraceData* first = rep::UpdateTraceDataOfTemporaryReport(owner, L"Y", subsweeps, &m_solutions, Dsd(), nullptr);
  rep::ITraceData* second = rep::UpdateTraceDataOfTemporaryReport(owner, L"Y", subsweeps, &m_solutions, Dsd(), nullptr);
  ASSERT_TRUE(first && second);
  // Each update creates a new report, so two updates give two distinct traces and two reports.
  EXPECT_NE(first, second);
  // Although the variation selects F = 2, the trace holds all three F points, the whole special
  // sweep.
  EXPECT_EQ(3u, first->GetDataColumn(0)->GetCount()) << "the whole special sweep";
  std::vector<long> ids;
  mgr.GetReportIDs(ids);
  ASSERT_EQ(2u, ids.size());
  EXPECT_EQ(AString(L"OutputVariableValue"), mgr.GetReportDefinition(ids[0])->GetReportName());
  // The first report takes the plain name and the second gets a different one, so the names do not
  // clash.
  EXPECT_NE(mgr.GetReportDefinition(ids[0])->GetReportName(), mgr.GetReportDefinition(ids[1])->GetReportName());

  // The same subsweeps name L, which Run2 lacks, so the update answers null and posts 24729.
  EXPECT_EQ(nullptr, rep::UpdateTraceDataOfTemporaryReport(owner, L"Y", subsweeps, &m_solutions, Dsd(11), nullptr))
      << "Run2 has no sweep L";
  EXPECT_EQ(std::vector<int>{24729}, PostedIDs());
}

// One variable per sweep kind, each alone in the variation.
TEST_F(OutputVariableEvaluationTest, SubsweepsPerSweepKind) {
  refhost::ReferenceSolution& s = m_solutions.AddSolution(12, L"Kinds");
  s.AddSupportedReportType(1);
  // Each postprocess sweep gets a fresh column of the values 1, 2 and 3.
  auto values = [] {
    auto* c = new DoubleColumn(Units::kNoUnit);
    c->AppendValues({1, 2, 3});
    return c;
  };
  auto postprocess = [&](const wchar_t* name, int kind) -> PostprocessSweep& {
    Variable* v = s.AddVariable(name, Value(1.0, Units::kNoUnit), false);
    return static_cast<PostprocessSweep&>(s.AddSweep(std::make_unique<PostprocessSweep>(name, v, values(), kind)));
  };
  postprocess(L"Pspec", 3);
  postprocess(L"Preg", 2);
  postprocess(L"Pspecial", 1);
  // The same kind as Pspec, but the sweep makes no default definition, which the cases expect to
  // fail with a soft assertion.
  postprocess(L"Pnone", 3).SetMakesNoDefaultDefinition(true);
  s.AddSweep(s.AddVariable(L"R", Value(1.0, Units::kNoUnit), false), {1, 2, 3});
  s.AddSweep(s.AddVariable(L"Sp", Value(1.0, Units::kNoUnit), false), {1, 2, 3}, true);
  // Sync's fourth argument gives a sweep that the cases expect to yield a synchronized definition.
  s.AddSweep(s.AddVariable(L"Sync", Value(1.0, Units::kNoUnit), false), {1, 2, 3}, false, 4);
  // Nosweep has no sweep at all; the cases expect success with no definition made.
  s.AddVariable(L"Nosweep", Value(1.0, Units::kNoUnit), false);

  struct Case {
    const wchar_t* variable;
    bool answer;
    int type;  // of the one definition made; 0: none made
    const char* assertion;
  };
  const Case cases[] = {
      {L"Pspec", true, AbstractSubsweepDefParams::kSpecifiable, nullptr},
      {L"Preg", true, AbstractSubsweepDefParams::kRegular, nullptr},
      {L"Pspecial", false, 0, "!\"if postprocessing sweep, has to be selectable or specifiable!\""},
      {L"Pnone", false, 0, "asd"},
      {L"R", true, AbstractSubsweepDefParams::kRegular, nullptr},
      {L"Sp", true, AbstractSubsweepDefParams::kSpecial, nullptr},
      {L"Sync", true, AbstractSubsweepDefParams::kSynchronized, nullptr},
      {L"Nosweep", true, 0, nullptr},
  };
  const DesignSolutionDefinition dsd(100, 12, ReportTypeSolutionDefinition(1));
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.variable).ToUtf8());
    SubsweepDefParamsContainer out;
    // Each variable is alone in the variation at value 2, so every definition made must select
    // exactly that value.
    EXPECT_EQ(c.answer, rep::GetPostprocessingSweepVariableValues(out, At(12, {{c.variable, 2}}), dsd, 1, &m_solutions));
    if (c.assertion) {
      EXPECT_SOFT_ASSERT(c.assertion);
    }
    if (c.type == 0) {
      EXPECT_EQ(0u, out.Size());
      continue;
    }
    ASSERT_EQ(1u, out.Size());
    EXPECT_EQ(c.type, out[0]->GetSubsweepDefParamType());
    // Special definitions are not checked for selected values; every other kind must be selectable
    // with the choice of selected values.
    if (c.type == AbstractSubsweepDefParams::kSpecial) continue;
    EXPECT_EQ(rep::kSelectedValuesChoice, out[0]->GetSubsweepDefChoiceType());
    const auto* selectable = dynamic_cast<const SelectableSubsweepDefParams*>(out[0]);
    ASSERT_NE(nullptr, selectable);
    EXPECT_EQ(1u, selectable->GetNumSelectedValues());
    // Regular definitions hold the selected 2.0 in their selected values; specifiable ones hold it
    // as overriding column data instead.
    if (const auto* regular = dynamic_cast<const RegularSubsweepDefParams*>(selectable)) {
      ASSERT_NE(nullptr, regular->GetSelectedValues());
      ASSERT_NE(nullptr, regular->GetSelectedValues()->GetDoubleColumn());
      EXPECT_EQ(std::vector<double>{2.0}, regular->GetSelectedValues()->GetDoubleColumn()->GetValues());
    }
    if (const auto* specifiable = dynamic_cast<const SpecifiableSubsweepDefParams*>(selectable)) {
      ASSERT_NE(nullptr, specifiable->GetOverridingColumnData());
      EXPECT_EQ(std::vector<double>{2.0}, specifiable->GetOverridingColumnData()->GetDoubleColumn()->GetValues());
    }
  }
}

TEST_F(OutputVariableEvaluationTest, DependentVariablesAreLeftToTheirDefinitions) {
  refhost::ReferenceSolution& s = *m_solutions.FindSolution(10);
  // W is added as a dependent variable, separate from Run1's quantity of the same name.
  Variable* w = s.AddVariable(L"W", Value(2.0, Units::kNoUnit), false);
  w->SetDependent(true);
  {
    // The name space is set up from the solution in a block before the definition 2*L is set, and
    // it lives only that long.
    VariableNameSpace names(1, 1, 0);
    s.GetNameSpaceSetupper().Setup(names);
    w->SetDefinition(L"2*L");
  }
  SubsweepDefParamsContainer out;
  EXPECT_TRUE(rep::GetPostprocessingSweepVariableValues(out, At(10, {{L"F", 2}, {L"L", 1}, {L"W", 2}}), Dsd(), 1,
                                                        &m_solutions));
  // W = 2 agrees with 2·L at L = 1, so W gets no subsweep of its own; only F and L do.
  ASSERT_EQ(2u, out.Size()) << "F and L; W follows L";
  SubsweepDefParamsContainer refused;
  // W = 5 conflicts with 2·1 = 2 from its definition, so building the subsweeps answers false.
  EXPECT_FALSE(rep::GetPostprocessingSweepVariableValues(refused, At(10, {{L"F", 2}, {L"L", 1}, {L"W", 5}}), Dsd(),
                                                         1, &m_solutions));
}

}  // namespace
