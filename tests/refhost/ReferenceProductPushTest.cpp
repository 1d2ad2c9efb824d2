/*
 * Checks how a reference solution instance pushes computed quantity values into a simulation value
 * container. The fixture builds a solution whose quantities are formulas of swept variables. A
 * stub trace info hands over a subsweeps adapter and a name-to-id quantity map. A recording
 * container copies each push: its minor variation, its ids, its value columns read as SI complex
 * numbers, and its primary column. Each test adds an instance at one major variation, calls
 * PopulateQuantityValues once or several times, and checks the recorded pushes against values
 * worked out from the formulas.
 */
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "Gravik/ITraceExtendedLoadInfo.h"
#include "RepTest.h"
#include "hostapi/ISolutionContextObject.h"
#include "orvex/centupd/RecordingProgressMonitor.h"
#include "postorvex/ISimValueQuantityValueContainer.h"
#include "postorvex/columns/Column.h"
#include "postorvex/columns/DoubleColumn.h"
#include "postorvex/solution/DesignSolutionDefinition.h"
#include "postorvex/sweeps/AbstractSubsweepDefParams.h"
#include "postorvex/sweeps/SubsweepDefParamsContainer.h"
#include "postorvex/sweeps/SubsweepsAdapter.h"
#include "postorvex/sweeps/SweepBase.h"
#include "postorvex/sweeps/Sweep.h"
#include "postorvex/sweeps/SynchronizedSweep.h"
#include "postorvex/sweeps/SweepsAbstraction.h"
#include "postorvex/sweeps/SweepsIterator.h"
#include "refhost/ReferenceSolutionManager.h"

namespace {

// What the engine's container would receive.
struct Push {
  // The minor variation the push was made for; the tests expect it to be empty when only the
  // primary subsweep varies.
  VariableValues minor;
  std::vector<long> ids;
  // One vector per pushed column, in the same order as ids, with one SI complex entry per primary
  // row.
  std::vector<std::vector<AComplex<double>>> values;
  std::vector<double> primary;
  // Which entry point was used: 2 for SetQuantityValues, 1 for the variant with interpolation
  // orders.
  int kind;
  // Clones, so that tests can still read the typed enum, int and char columns after
  // PopulateQuantityValues has returned.
  std::vector<std::shared_ptr<Column>> columns;  // copies of what arrived
};

class RecordingContainer : public ISimValueQuantityValueContainer {
public:
  void SetQuantityValues(const VariableValues& minor, const std::vector<long>& ids,
                         const std::vector<const Column*>& values, Column& primary, const AString&) override {
    Record(minor, ids, values, primary, 2);
  }
  void SetQuantityValuesWithInterpolationOrders(const VariableValues& minor, const std::vector<long>& ids,
                                                const std::map<long, const CharColumn*>& orders,
                                                const std::vector<const Column*>& values, Column& primary,
                                                const AString&) override {
    // The interpolation-order variant must receive exactly one order column per quantity id.
    EXPECT_EQ(ids.size(), orders.size());
    Record(minor, ids, values, primary, 1);
  }
  void Record(const VariableValues& minor, const std::vector<long>& ids, const std::vector<const Column*>& values,
              Column& primary, int kind) {
    // Values, primary and columns start empty and are filled below, so each push keeps its own
    // copy.
    Push p{minor, ids, {}, {}, kind, {}};
    for (const Column* c : values) {
      p.columns.emplace_back(c->CloneColumn());
      std::vector<AComplex<double>> v;
      for (size_t i = 0; i < c->GetCount(); ++i) {
        AComplex<double> si;
        // An entry that yields no SI complex value is stored as a NaN pair, so the row count still
        // matches the column's count.
        v.push_back(c->GetEntryComplexSI(i, si) ? si : AComplex<double>(NAN, NAN));
      }
      p.values.push_back(v);
    }
    for (size_t i = 0; i < primary.GetCount(); ++i) {
      AComplex<double> si;
      // Only the real part is kept, because the primary sweep values in these tests are real
      // numbers.
      p.primary.push_back(primary.GetEntryComplexSI(i, si) ? si.real() : NAN);
    }
    pushes.push_back(p);
  }
  std::vector<Push> pushes;
};

// The info of a trace over the primary subsweep only: no minor variables.
class Info : public rep::ITraceExtendedLoadInfo {
public:
  // The adapter is not owned. Each test keeps its unique_ptr alive for as long as the Info is in
  // use.
  Info(rep::SubsweepsAdapter* subsweeps, rep::QuantityIDMap quantities)
      : m_subsweeps(subsweeps), m_quantities(std::move(quantities)) {}
  // The clone shares the same adapter pointer and copies the quantity map.
  IExtendedLoadInfo* Clone() const override { return new Info(m_subsweeps, m_quantities); }
  IInterfaceQueriable* GetInterfaceQueriable() override { return this; }
  unsigned GetQuantityMap(rep::QuantityIDMap& out) const override {
    out = m_quantities;
    return static_cast<unsigned>(out.size());
  }
  long GetTraceDefinitionID() const override { return 7; }
  rep::SubsweepsAdapter* GetSubsweeps() const override { return m_subsweeps; }
  std::unique_ptr<ISolutionContextObject> CloneSolutionContext() const override { return nullptr; }
  // An empty list: the trace has no minor variations besides the primary and special sweeps.
  unsigned GetVariableValuesList(std::vector<VariableValues>& out) const override {
    out.clear();
    return 0;
  }
  // An empty iterator, because nothing outside the primary and special sweeps is to be stepped.
  std::unique_ptr<SweepsIteratorBase> CreateMinorSweepsIteratorExcludingSpecialsAndPrimary() const override {
    return std::make_unique<SweepsIterator>(std::vector<bool>{}, nullptr);
  }
  // The first subsweep is taken as the primary one, which is why Subsweeps puts the primary name
  // first. Returns null when the adapter is empty.
  const Column* GetPrimarySweepColumn() const override {
    return m_subsweeps->size() ? (*m_subsweeps)[0].GetColumn() : nullptr;
  }

private:
  rep::SubsweepsAdapter* m_subsweeps;
  rep::QuantityIDMap m_quantities;
};

// S(f, L) = L + i*f over a frequency sweep (minor) and a length (major).
struct PushTest : ::testing::Test {
  // The solution id 10 and the instance-to-design mapping 1 to 100 must match the
  // DesignSolutionDefinition(100, 10, ...) and instance 1 that Subsweeps passes to the adapter.
  PushTest() : solution(manager.AddSolution(10, L"Run1")) {
    solution.AddSupportedReportType(1);
    // L is added with true and F with false. The tests treat L as major, so it is fixed per
    // instance, and F as minor, so it is swept within a push.
    length = solution.AddVariable(L"L", Value(2.0, Units::kNoUnit), true);
    freq = solution.AddVariable(L"F", Value(1.0, Units::kNoUnit), false);
    // S = L + i*F; for example, at L = 4 and F = 2 it gives 4 + 2i.
    solution.AddQuantity(L"S", ValueState(2, 15, 1), [this](const VariableValues& at) {
      return AComplex<double>(at.GetVariableValue(length)->GetValue(), at.GetVariableValue(freq)->GetValue());
    });
    // Re = 10*L as a real value, so it is constant across an F sweep.
    solution.AddQuantity(L"Re", ValueState(1, 15, 1), [this](const VariableValues& at) {
      return AComplex<double>(at.GetVariableValue(length)->GetValue() * 10, 0);
    });
    solution.AddSweep(freq, {1, 2, 3});
    solution.AddSweep(length, {2, 4});
    manager.SetDesignOfInstance(1, 100);
  }
  // Takes the default subsweep of each named sweep, in the order given. The first name becomes the
  // primary subsweep.
  std::unique_ptr<rep::SubsweepsAdapter> Subsweeps(std::vector<const wchar_t*> sweepNames) {
    SubsweepDefParamsContainer defs;
    for (const wchar_t* name : sweepNames)
      defs.PushBackAndOwn(solution.GetSweepOfVariable(name, SimValueContext(), 1)->CreateDefaultSubsweepDefParams());
    return std::make_unique<rep::SubsweepsAdapter>(defs, DesignSolutionDefinition(100, 10, ReportTypeSolutionDefinition(1)),
                                                   1, &manager, std::vector<VariableValues>{});
  }
  // A major variation that sets only L. Other variables keep their nominal or swept values.
  VariableValues AtLength(double l) {
    VariableValues v;
    v.SetVariableValue(length, Value(l, Units::kNoUnit));
    return v;
  }

  refhost::ReferenceSolutionManager manager;
  refhost::ReferenceSolution& solution;
  Variable* length;
  Variable* freq;
};

// At L = 4 the rows are F = 1, 2, 3. Re is 40 on every row and S is 4+1i, 4+2i, 4+3i. Ids come as
// 6 then 5 because the map orders "Re" before "S", so values[0] is Re.
TEST_F(PushTest, MinorPrimaryPushesTheModelAtEveryPrimaryValue) {
  auto subsweeps = Subsweeps({L"F"});
  ASSERT_EQ(1u, subsweeps->size());
  EXPECT_EQ(3u, (*subsweeps)[0].GetValueCount());
  EXPECT_EQ(freq, (*subsweeps)[0].GetVariable(0));
  Info info(subsweeps.get(), {{L"S", 5}, {L"Re", 6}});
  refhost::ReferenceSolutionInstance& instance = solution.AddInstance(AtLength(4));
  RecordingContainer container;
  EXPECT_TRUE(instance.PopulateQuantityValues(&container, &info, nullptr));
  ASSERT_EQ(1u, container.pushes.size());
  const Push& p = container.pushes[0];
  EXPECT_TRUE(p.minor.empty()) << "the minor variation never holds the primary";
  EXPECT_EQ(std::vector<double>({1, 2, 3}), p.primary);
  ASSERT_EQ(std::vector<long>({6, 5}), p.ids) << "quantities in the map's order";
  for (size_t row = 0; row < 3; ++row) {
    EXPECT_EQ(AComplex<double>(40, 0), p.values[0][row]);
    EXPECT_EQ(AComplex<double>(4, row + 1.0), p.values[1][row]);
  }
}

// With L as the primary, there is a single row at the unit's L = 2. F is not in the subsweeps, so
// it keeps its nominal 1, giving S = 2 + 1i.
TEST_F(PushTest, MajorPrimaryPushesOneRow) {
  auto subsweeps = Subsweeps({L"L"});
  Info info(subsweeps.get(), {{L"S", 5}});
  RecordingContainer container;
  EXPECT_TRUE(solution.AddInstance(AtLength(2)).PopulateQuantityValues(&container, &info, nullptr));
  ASSERT_EQ(1u, container.pushes.size());
  EXPECT_EQ(std::vector<double>({2}), container.pushes[0].primary);
  EXPECT_EQ(AComplex<double>(2, 1), container.pushes[0].values[0][0]) << "F at its nominal value";
}

TEST_F(PushTest, DigitalQuantitiesArriveInTheirOwnKind) {
  // number = 10*L + F, which at L = 4 is 41, 42, 43 over the F rows.
  auto number = [this](const VariableValues& at) {
    return 10 * at.GetVariableValue(length)->GetValue() + at.GetVariableValue(freq)->GetValue();
  };
  // Rounded to the nearest whole number; what a kind cannot hold arrives as its invalid marker.
  solution.AddEnumQuantity(L"Mode", ValueState(val::kEnumParam, 15, 1), L"Modes",
                           [=](const VariableValues& at) { return AComplex<double>(number(at) + 0.4, 0); });
  // Count: -41.6 and -42.6 round to -42 and -43. At F = 3, number is 43, so the value is NaN and
  // arrives as IntColumn::kInvalidValue.
  solution.AddQuantity(L"Count", ValueState(val::kIntParam, 15, 1), [=](const VariableValues& at) {
    return AComplex<double>(number(at) < 43 ? -number(at) - 0.6 : NAN, 0);
  });
  // Flag: 100, 200, 300. 200 is stored through a char cast, while 300 becomes
  // CharColumn::kInvalidValue.
  solution.AddQuantity(L"Flag", ValueState(val::kCharParam, 15, 1), [=](const VariableValues& at) {
    return AComplex<double>(100 * (number(at) - 40), 0);
  });
  auto subsweeps = Subsweeps({L"F"});
  Info info(subsweeps.get(), {{L"Mode", 5}, {L"Count", 6}, {L"Flag", 7}});
  RecordingContainer container;
  EXPECT_TRUE(solution.AddInstance(AtLength(4)).PopulateQuantityValues(&container, &info, nullptr));
  ASSERT_EQ(1u, container.pushes.size());
  const Push& p = container.pushes[0];
  // Sorted by name the order is Count, Flag, Mode, so columns[0] is Count, [1] is Flag and [2] is
  // Mode.
  ASSERT_EQ(std::vector<long>({6, 7, 5}), p.ids);
  const EnumColumn* mode = p.columns[2]->GetEnumColumn();
  const IntColumn* count = p.columns[0]->GetIntColumn();
  const CharColumn* flag = p.columns[1]->GetCharColumn();
  ASSERT_TRUE(mode && count && flag);
  // Mode: 41.4, 42.4, 43.4 round to 41, 42, 43.
  EXPECT_EQ(std::vector<int32_t>({41, 42, 43}), mode->GetValues());
  EXPECT_EQ(std::vector<int32_t>({-42, -43, IntColumn::kInvalidValue}), count->GetValues());
  EXPECT_EQ(std::vector<char>({100, static_cast<char>(200), CharColumn::kInvalidValue}), flag->GetValues())
      << "300 is out of a character's range";
}

TEST_F(PushTest, FailuresAndAbandon) {
  auto subsweeps = Subsweeps({L"F"});
  Info info(subsweeps.get(), {{L"S", 5}});
  RecordingContainer container;
  refhost::ReferenceSolutionInstance& instance = solution.AddInstance(AtLength(2));
  // Without trace info the call returns false. The count of 1 checked below shows that none of the
  // first three calls pushed anything.
  EXPECT_FALSE(instance.PopulateQuantityValues(&container, nullptr, nullptr)) << "no trace info";
  instance.SetPushFailure(refhost::ReferenceSolutionInstance::PushFailure::kAnswerFalse);
  EXPECT_FALSE(instance.PopulateQuantityValues(&container, &info, nullptr));
  instance.SetPushFailure(refhost::ReferenceSolutionInstance::PushFailure::kThrow);
  EXPECT_THROW(instance.PopulateQuantityValues(&container, &info, nullptr), std::runtime_error);
  instance.SetPushFailure(refhost::ReferenceSolutionInstance::PushFailure::kWrongLength);
  // kWrongLength still reports success, but it pushes 4 entries against 3 primary rows.
  EXPECT_TRUE(instance.PopulateQuantityValues(&container, &info, nullptr));
  ASSERT_EQ(1u, container.pushes.size());
  EXPECT_EQ(4u, container.pushes[0].values[0].size());
  instance.SetPushFailure(refhost::ReferenceSolutionInstance::PushFailure::kNone);
  // With this monitor the call still returns true and pushes nothing, so the push count stays at
  // the one from kWrongLength.
  RecordingProgressMonitor abandoned(0);
  EXPECT_TRUE(instance.PopulateQuantityValues(&container, &info, &abandoned));
  EXPECT_EQ(1u, container.pushes.size()) << "an abandoned push pushes nothing and leaves the abandon to the caller";
}

// A non-primary special sweep: one push per value of its own, with the value current and in the
// minor variation.
TEST_F(PushTest, NonPrimarySpecialSweepPushesOncePerValue) {
  // H is minor. The third argument of AddSweep marks its sweep as special, per the comment above.
  // T = 100*H + F.
  Variable* h = solution.AddVariable(L"H", Value(0.0, Units::kNoUnit), false);
  solution.AddSweep(h, {5, 6}, true);
  solution.AddQuantity(L"T", ValueState(1, 15, 1), [this, h](const VariableValues& at) {
    return AComplex<double>(100 * at.GetVariableValue(h)->GetValue() + at.GetVariableValue(freq)->GetValue(), 0);
  });
  auto subsweeps = Subsweeps({L"F", L"H"});
  Info info(subsweeps.get(), {{L"T", 3}});
  RecordingContainer container;
  EXPECT_TRUE(solution.AddInstance(AtLength(2)).PopulateQuantityValues(&container, &info, nullptr));
  // One push per H value: 5 gives 501, 502, 503 and 6 gives 601, 602, 603. H is in the minor
  // variation and F is not.
  ASSERT_EQ(2u, container.pushes.size());
  for (size_t k = 0; k < 2; ++k) {
    const Push& p = container.pushes[k];
    const double hv = 5.0 + k;
    ASSERT_NE(nullptr, p.minor.GetVariableValue(h));
    EXPECT_EQ(hv, p.minor.GetVariableValue(h)->GetValue());
    EXPECT_EQ(nullptr, p.minor.GetVariableValue(freq));
    EXPECT_EQ(std::vector<double>({1, 2, 3}), p.primary);
    for (size_t row = 0; row < 3; ++row) EXPECT_EQ(AComplex<double>(100 * hv + row + 1, 0), p.values[0][row]);
  }
}

// A special sweep over a major variable: the unit has one value of it, so one push, at that value.
TEST_F(PushTest, MajorSpecialSweepPushesTheUnitsValueOnly) {
  // M is major, and the unit fixes it at 6, so its special sweep values 5 and 6 yield one push
  // only: T = 601, 602, 603.
  Variable* m = solution.AddVariable(L"M", Value(0.0, Units::kNoUnit), true);
  solution.AddSweep(m, {5, 6}, true);
  solution.AddQuantity(L"T", ValueState(1, 15, 1), [this, m](const VariableValues& at) {
    return AComplex<double>(100 * at.GetVariableValue(m)->GetValue() + at.GetVariableValue(freq)->GetValue(), 0);
  });
  auto subsweeps = Subsweeps({L"F", L"M"});
  Info info(subsweeps.get(), {{L"T", 3}});
  VariableValues unit = AtLength(2);
  unit.SetVariableValue(m, Value(6.0, Units::kNoUnit));
  RecordingContainer container;
  EXPECT_TRUE(solution.AddInstance(unit).PopulateQuantityValues(&container, &info, nullptr));
  ASSERT_EQ(1u, container.pushes.size());
  EXPECT_EQ(nullptr, container.pushes[0].minor.GetVariableValue(m)) << "the unit names it";
  for (size_t row = 0; row < 3; ++row) EXPECT_EQ(AComplex<double>(600 + row + 1, 0), container.pushes[0].values[0][row]);
}

// A synchronized primary sweep, X = 1 2 3 with Y = 30 20 10: each row is computed at both members'
// values of its point, though only X is stepped.
TEST_F(PushTest, SynchronizedPrimarySetsEveryMemberOfThePoint) {
  Variable* x = solution.AddVariable(L"X", Value(2.0, Units::kNoUnit), false);
  Variable* y = solution.AddVariable(L"Y", Value(20.0, Units::kNoUnit), false);
  // Builds one member sweep of a variable over the given values, held in a DoubleColumn.
  auto member = [](Variable* v, const std::vector<double>& values) {
    auto* column = new DoubleColumn(Units::kNoUnit);
    column->AppendValues(values);
    return new Sweep(v->GetName(), v, column);
  };
  solution.AddSweep(
      std::make_unique<SynchronizedSweep>(std::vector<Sweep*>{member(x, {1, 2, 3}), member(y, {30, 20, 10})}));
  // T = 1000*X + Y. Pairing X = 1, 2, 3 with Y = 30, 20, 10 gives 1030, 2020, 3010. Stepping X
  // alone would leave Y at its nominal 20.
  solution.AddQuantity(L"T", ValueState(1, 15, 1), [x, y](const VariableValues& at) {
    return AComplex<double>(1000 * at.GetVariableValue(x)->GetValue() + at.GetVariableValue(y)->GetValue(), 0);
  });
  auto subsweeps = Subsweeps({L"X"});
  Info info(subsweeps.get(), {{L"T", 3}});
  RecordingContainer container;
  EXPECT_TRUE(solution.AddInstance(AtLength(2)).PopulateQuantityValues(&container, &info, nullptr));
  ASSERT_EQ(1u, container.pushes.size());
  EXPECT_EQ(std::vector<double>({1, 2, 3}), container.pushes[0].primary);
  EXPECT_EQ((std::vector<AComplex<double>>{{1030, 0}, {2020, 0}, {3010, 0}}), container.pushes[0].values[0]);
  // Y must have no current value after the push, so later evaluations fall back to nominal values.
  EXPECT_FALSE(y->HasCurrentValue()) << "nothing is left current after the push";
}

}  // namespace
