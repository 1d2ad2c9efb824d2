/*
 * Tests SweepsVariableInfoMediator2 and TraceExtendedLoadInfo over one reference solution with
 * sweeps F (minor) and L (major), design variable W = 5, and points at L = 1 and 2. Subsweeps
 * builds an adapter from default subsweeps of the named variables, in the given order, for design
 * 100 and solution 10. Mediator wraps that adapter with the nominal design and the optional skip
 * flag. The tests check variable order and constants, major, special and demandable
 * classification, the iterators and the connected object, the lines logged at debug level 1, the
 * static check of variable sets, and that a cloned load info answers like its source.
 */
#include <memory>
#include <vector>

#include "RepTest.h"
#include "update/SweepsVariableInfoMediator2.h"
#include "orvex/core/VelDebug.h"
#include "orvex/values/Variable.h"
#include "postorvex/columns/Column.h"
#include "postorvex/connectivity/ConnectedVVObject.h"
#include "postorvex/solution/DesignSolutionDefinition.h"
#include "postorvex/sweeps/AbstractSubsweepDefParams.h"
#include "postorvex/sweeps/SubsweepDefParamsContainer.h"
#include "postorvex/sweeps/SubsweepsAdapter.h"
#include "postorvex/sweeps/SweepBase.h"
#include "postorvex/sweeps/SweepsIterator.h"
#include "refhost/ReferenceSolutionManager.h"

namespace {

// F: frequency sweep (minor), L: length sweep (major), W: a design variable; points at L = 1, 2.
struct MediatorTest : ::testing::Test {
  // `solution` is a reference into `manager`, which is declared first, so it exists before this
  // initializer runs.
  MediatorTest() : solution(manager.AddSolution(10, L"Run1")) {
    solution.AddSupportedReportType(1);
    f = solution.AddVariable(L"F", Value(1.0, Units::kNoUnit), false);
    l = solution.AddVariable(L"L", Value(1.0, Units::kNoUnit), true);
    w = solution.AddVariable(L"W", Value(5.0, Units::kNoUnit), false);
    solution.AddSweep(f, {1, 2, 3});
    solution.AddSweep(l, {1, 2});
    // One point per L value; the mediator's sweep-point list below has these two positions.
    for (double lv : {1.0, 2.0}) {
      VariableValues p;
      p.SetVariableValue(l, Value(lv, Units::kNoUnit));
      solution.AddInstance(p);
    }
  }
  std::unique_ptr<rep::SubsweepsAdapter> Subsweeps(std::vector<const wchar_t*> sweeps) {
    SubsweepDefParamsContainer defs;
    for (const wchar_t* name : sweeps)
      defs.PushBackAndOwn(solution.GetSweepOfVariable(name, SimValueContext(), 1)->CreateDefaultSubsweepDefParams());
    return std::make_unique<rep::SubsweepsAdapter>(defs, DesignSolutionDefinition(100, 10, ReportTypeSolutionDefinition(1)),
                                                   1, &manager, std::vector<VariableValues>{});
  }
  // The design is the nominal variation, which gives W its value 5; `skip` asks for the skipped
  // classification.
  std::unique_ptr<rep::SweepsVariableInfoMediator2> Mediator(rep::SubsweepsAdapter* subsweeps, bool skip = false) {
    VariableValues design;
    solution.GetNominalVariation(design);
    return std::make_unique<rep::SweepsVariableInfoMediator2>(subsweeps, ReportTypeSolutionDefinition(1), &solution,
                                                              design, skip);
  }
  static int Steps(SweepsIteratorBase& it) {
    int n = 0;
    for (it.Begin(); !it.End(); it.Advance()) ++n;
    return n;
  }

  refhost::ReferenceSolutionManager manager;
  refhost::ReferenceSolution& solution;
  Variable *f, *l, *w;
};

TEST_F(MediatorTest, VariablesConstantsAndClasses) {
  auto subsweeps = Subsweeps({L"F", L"L"});
  auto m = Mediator(subsweeps.get());
  // Sweep variables come in subsweep order, then W, the constant, at index 2.
  ASSERT_EQ(3u, m->GetNumVariables());
  EXPECT_EQ(f, m->GetVariable(0));
  EXPECT_EQ(l, m->GetVariable(1));
  EXPECT_EQ(w, m->GetVariable(2)) << "a design variable that no subsweep names is a constant";
  EXPECT_EQ(3u, m->GetNumSweepVariables());
  EXPECT_EQ(3u, m->GetNumValues(0));
  EXPECT_EQ(1u, m->GetNumValues(2));
  Value v;
  // GetValue takes variable index then value index: W's only value is 5, and F's third value is 3.
  EXPECT_TRUE(m->GetValue(v, 2, 0, nullptr));
  EXPECT_DOUBLE_EQ(5.0, v.GetValue());
  EXPECT_TRUE(m->GetValue(v, 0, 2, nullptr));
  EXPECT_DOUBLE_EQ(3.0, v.GetValue());
  EXPECT_FALSE(m->IsVariableMajor(0));
  EXPECT_TRUE(m->IsVariableMajor(1));
  // The lookup ignores case, so "l" finds L; an unknown name gives -1.
  EXPECT_EQ(1, m->GetVariableIndex(L"l"));
  EXPECT_EQ(-1, m->GetVariableIndex(L"Nothing"));
  // An index past the last variable gives null and raises the soft assert checked next.
  EXPECT_EQ(nullptr, m->GetVariable(3));
  EXPECT_SOFT_ASSERT("!\"Don't give me indeces outside the range\"");

  std::unique_ptr<SweepsIteratorBase> minor, major;
  m->CreateMinorSweepsIteratorExcludingSpecialsAndPrimary(minor);
  // The major iterator walks L's two values.
  m->CreateMajorSweepsIterator(major);
  EXPECT_EQ(1, Steps(*minor)) << "the minor primary is not walked; W has its one value";
  EXPECT_EQ(2, Steps(*major));
  std::unique_ptr<ConnectedVVObject> connected(m->CreateConnectedVVObject());
  EXPECT_EQ(std::vector<Variable*>({l, w}), connected->GetVariables()) << "no minor primary";
  // One position per solution point, L = 1 and L = 2; the same object is returned on every call.
  EXPECT_EQ(2u, m->GetAllSweepPointsVariableValues().GetPointPositions().size());
  EXPECT_EQ(&m->GetAllSweepPointsVariableValues(), &m->GetAllSweepPointsVariableValues());
}

TEST_F(MediatorTest, MajorPrimaryAndSkippedClassification) {
  // With only L named, the primary sweep is major, unlike the F-first order above.
  auto subsweeps = Subsweeps({L"L"});
  auto m = Mediator(subsweeps.get());
  std::unique_ptr<ConnectedVVObject> connected(m->CreateConnectedVVObject());
  ASSERT_TRUE(connected);
  EXPECT_EQ(l, connected->GetVariables().front()) << "a major primary is in the connected object";

  // Level 1 makes the mediator log what the product pushes; level 0 is set back so later code logs
  // nothing.
  VelDebug::SetDebugLevel(1);
  auto skipped = Mediator(subsweeps.get(), true);
  VelDebug::SetDebugLevel(0);
  // Under skipped classification W is not added as a constant.
  EXPECT_EQ(1u, skipped->GetNumVariables()) << "no constants";
  EXPECT_EQ(1u, skipped->GetNumSweepVariables());
  EXPECT_TRUE(skipped->IsVariableMajor(0)) << "the product pushes one row of a major primary per unit";
  EXPECT_FALSE(skipped->DoSpecialSweepsExist());
  const std::vector<AString>& lines = orvex::test::DebugLines();
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(AString(L"\n\tCoreCentUpd: From Product: MajorVars... "), lines[0]);
  EXPECT_EQ(AString(L"[L]"), lines[1]);
}

// Skipped classification leaves the primary what the product pushes it as; every other variable is
// a plain minor one.
TEST_F(MediatorTest, SkippedClassificationKeepsOnlyThePrimarysKind) {
  // S gets a sweep whose third argument is true; the cases below expect S to count as special when
  // it is primary.
  Variable* s = solution.AddVariable(L"S", Value(1.0, Units::kNoUnit), false);
  solution.AddSweep(s, {1, 2}, true);
  struct Case {
    std::vector<const wchar_t*> sweeps;
    bool major, special;  // of the primary
  };
  // The primary is the first name: L is kept major, S kept special, and F is neither; the other
  // two variables are always plain minor.
  for (const Case& c : {Case{{L"L", L"S", L"F"}, true, false}, Case{{L"S", L"L", L"F"}, false, true},
                        Case{{L"F", L"L", L"S"}, false, false}}) {
    SCOPED_TRACE(AString(c.sweeps.front()).c_str());
    auto subsweeps = Subsweeps(c.sweeps);
    auto m = Mediator(subsweeps.get(), true);
    ASSERT_EQ(3u, m->GetNumVariables());
    EXPECT_EQ(c.major, m->IsVariableMajor(0));
    EXPECT_EQ(c.special, m->IsVariableSpecial(0));
    EXPECT_EQ(c.special, m->DoSpecialSweepsExist());
    for (unsigned i = 1; i < 3; ++i) {
      EXPECT_FALSE(m->IsVariableMajor(i)) << i;
      EXPECT_FALSE(m->IsVariableSpecial(i)) << i;
    }
    // No variable is demandable under skipped classification, whatever the order.
    for (unsigned i = 0; i < 3; ++i) EXPECT_FALSE(m->IsVariableDemandable(i)) << i;
  }
}

// A second solution with only the minor sweep G, so the product has no major variable to log.
TEST_F(MediatorTest, LogsAProductWithoutMajorVariables) {
  refhost::ReferenceSolution& flat = manager.AddSolution(11, L"Run2");
  flat.AddSupportedReportType(1);
  Variable* g = flat.AddVariable(L"G", Value(1.0, Units::kNoUnit), false);
  flat.AddSweep(g, {1, 2});
  SubsweepDefParamsContainer defs;
  defs.PushBackAndOwn(flat.GetSweepOfVariable(L"G", SimValueContext(), 1)->CreateDefaultSubsweepDefParams());
  rep::SubsweepsAdapter subsweeps(defs, DesignSolutionDefinition(100, 11, ReportTypeSolutionDefinition(1)), 1, &manager,
                                  {});
  VelDebug::SetDebugLevel(1);
  // An empty design is passed, so G is the only variable.
  rep::SweepsVariableInfoMediator2 m(&subsweeps, ReportTypeSolutionDefinition(1), &flat, VariableValues(), false);
  VelDebug::SetDebugLevel(0);
  EXPECT_FALSE(m.IsVariableMajor(0));
  EXPECT_EQ(std::vector<AString>({L"\n\tCoreCentUpd: From Product: No major variables\n"}), orvex::test::DebugLines());
}

// Only the variable sets are compared: a = 1 and a = 2 match, but once `two` also holds b the sets
// differ.
TEST(MediatorStatics, FamiliesWithTheSameVariables) {
  Variable a(L"a", Units::kNoUnit), b(L"b", Units::kNoUnit);
  VariableValues one, two;
  one.SetVariableValue(&a, Value(1.0, Units::kNoUnit));
  two.SetVariableValue(&a, Value(2.0, Units::kNoUnit));
  EXPECT_TRUE(rep::SweepsVariableInfoMediator2::HaveExactlySameVariables({one}));
  EXPECT_TRUE(rep::SweepsVariableInfoMediator2::HaveExactlySameVariables({one, two}));
  two.SetVariableValue(&b, Value(2.0, Units::kNoUnit));
  EXPECT_FALSE(rep::SweepsVariableInfoMediator2::HaveExactlySameVariables({one, two}));
}

}  // namespace

#include "update/TraceExtendedLoadInfo.h"
#include "hostapi/ISolutionContextObject.h"
#include "refhost/ReferenceDerivedDataDefinition.h"

namespace {

TEST_F(MediatorTest, ExtendedLoadInfoAndItsClone) {
  auto subsweeps = Subsweeps({L"F", L"L"});
  auto m = Mediator(subsweeps.get());
  refhost::ReferenceContextObject context(3);
  VariableValues family;
  family.SetVariableValue(w, Value(5.0, Units::kNoUnit));
  // Quantity map {S11 → 4}, trace definition 77, context 3, the F/L subsweeps, one family with W =
  // 5, and the mediator.
  rep::TraceExtendedLoadInfo info({{L"S11", 4}}, 77, &context, subsweeps.get(), {family}, m.get());
  std::unique_ptr<IExtendedLoadInfo> clone(info.Clone());
  auto* copy = dynamic_cast<rep::ITraceExtendedLoadInfo*>(clone.get());
  ASSERT_TRUE(copy);
  rep::QuantityIDMap quantities{{L"old", 1}};
  // GetQuantityMap returns the count and replaces the caller's map, with keys in lower case: "S11"
  // is found as "s11".
  EXPECT_EQ(1u, copy->GetQuantityMap(quantities));
  EXPECT_EQ(4, quantities[L"s11"]);
  EXPECT_EQ(1u, quantities.size()) << "the caller's map is replaced";
  EXPECT_EQ(77, copy->GetTraceDefinitionID());
  EXPECT_EQ(subsweeps.get(), copy->GetSubsweeps());
  std::vector<VariableValues> variations(3);
  // A list of three is replaced by the one family, not appended to.
  EXPECT_EQ(1u, copy->GetVariableValuesList(variations));
  EXPECT_EQ(std::vector<VariableValues>({family}), variations);
  // Each CloneSolutionContext gives a distinct object, both from the source and from the clone.
  std::unique_ptr<ISolutionContextObject> c1 = info.CloneSolutionContext(), c2 = copy->CloneSolutionContext();
  EXPECT_NE(c1.get(), c2.get());
  // The primary column is F's three values.
  EXPECT_EQ(3u, copy->GetPrimarySweepColumn()->GetCount());
  EXPECT_EQ(1, Steps(*copy->CreateMinorSweepsIteratorExcludingSpecialsAndPrimary()));

  rep::SubsweepsAdapter none(SubsweepDefParamsContainer(), DesignSolutionDefinition(100, 10, ReportTypeSolutionDefinition(1)),
                             1, &manager, {});
  // With no subsweeps, no context and no mediator, the primary column and the cloned context are
  // both null.
  rep::TraceExtendedLoadInfo empty({}, 1, nullptr, &none, {}, nullptr);
  EXPECT_EQ(nullptr, empty.GetPrimarySweepColumn());
  EXPECT_EQ(nullptr, empty.CloneSolutionContext());
}

}  // namespace
