/*
 * Tests the four subsweep definition kinds, the container that owns them, their block reading and
 * writing, the factory and the validation visitor. EveryKind builds the reference container: one
 * definition of each kind plus an unnamed regular one, with awkward values such as a quoted name,
 * negative zero, 1e-300 and a double that differs from 2 only in its last digit. The copy,
 * round-trip and damaged-block tests compare against it through ExpectSameContent. That helper
 * reads selections and overriding columns through their display texts. SweepSet supplies the
 * sweeps the factory and visitor check definitions against.
 */
#include <limits>
#include <memory>
#include <vector>

#include "RepTest.h"
#include "orvex/core/CUndoableVersion.h"
#include "orvex/io/Block.h"
#include "orvex/io/BlockFile.h"
#include "orvex/values/Units.h"
#include "orvex/values/Variable.h"
#include "postorvex/columns/Column.h"
#include "postorvex/sweeps/RegularSubsweepDefParams.h"
#include "postorvex/sweeps/SpecialSubsweepDefParams.h"
#include "postorvex/sweeps/SpecifiableSubsweepDefParams.h"
#include "postorvex/sweeps/SubsweepDefParamsContainer.h"
#include "postorvex/sweeps/SubsweepDefParamsFactory.h"
#include "postorvex/sweeps/Sweep.h"
#include "postorvex/sweeps/SynchronizedSubsweepDefParams.h"
#include "postorvex/sweeps/SynchronizedSweep.h"
#include "postorvex/sweeps/ValidateSubsweepDefParamsVisitor.h"
#include "postorvex/variation/PointsetDefParams.h"

namespace {

// Returns an owned column; callers pass .get() to setters, which copy it (see
// SnapshotsAndAssignment), so the temporary can die right after the call.
std::unique_ptr<Column> Doubles(Units::FullUnitType units, const std::vector<double>& values) {
  std::unique_ptr<Column> c(Column::CreateColumn(val::kDoubleParam, units));
  c->GetDoubleColumn()->AppendValues(values);
  return c;
}

// A null column yields an empty vector, so callers compare nullness separately to tell no column
// from an empty one.
std::vector<AString> Texts(const Column* c) {
  std::vector<AString> out;
  for (size_t i = 0; c && i < c->GetCount(); ++i) out.push_back(c->GetSingleValueText(i));
  return out;
}

std::vector<AString> W(std::initializer_list<const wchar_t*> texts) {
  std::vector<AString> out;
  for (const wchar_t* t : texts) out.emplace_back(t);
  return out;
}

// Only regular and synchronized definitions expose a selection through this helper; any other kind
// gives null.
const Column* SelectionOf(const AbstractSubsweepDefParams* d) {
  if (auto* r = dynamic_cast<const RegularSubsweepDefParams*>(d)) return r->GetSelectedValues();
  if (auto* s = dynamic_cast<const SynchronizedSubsweepDefParams*>(d)) return s->GetSelectedValues();
  return nullptr;
}

// Gives null for every kind but specifiable, and for a specifiable definition that has no
// overriding column.
const Column* OverridingOf(const AbstractSubsweepDefParams* d) {
  auto* s = dynamic_cast<const SpecifiableSubsweepDefParams*>(d);
  return s ? s->GetOverridingColumnData() : nullptr;
}

// One definition of every kind, with awkward content.
SubsweepDefParamsContainer EveryKind() {
  // Order matters to other tests: 0 special "Time", 1 regular "Freq" with a selection, 2
  // specifiable with nominal 3mm and overriding values, 3 synchronized, 4 regular with an empty
  // name.
  SubsweepDefParamsContainer c;
  c.PushBackAndOwn(new SpecialSubsweepDefParams(AString(L"Time")));
  // The last value differs from 2 only in its final digits, so any write that loses precision
  // shows up after a round trip.
  auto freq = Doubles(Units::kGHz, {1.0, 1.5, 2.000000000000001});
  c.PushBackAndOwn(new RegularSubsweepDefParams(AString(L"Freq"), rep::kSelectedValuesChoice, freq.get()));
  auto* spec = new SpecifiableSubsweepDefParams(AString(L"len \"quoted\""), rep::kNominalValueChoice,
                                                Doubles(Units::kMm, {3}).get());
  // Negative zero checks that the sign survives a round trip, and 1e-300 sits near the bottom of
  // the double range.
  spec->SetOverridingColumnData(Doubles(Units::kMm, {-0.0, 1e-300}).get());
  c.PushBackAndOwn(spec);
  c.PushBackAndOwn(new SynchronizedSubsweepDefParams(AString(L"Sync"), rep::kAllValuesChoice));
  c.PushBackAndOwn(new RegularSubsweepDefParams(AString(L""), rep::kAllValuesChoice));
  return c;
}

// Compares kind, choice, name, selection texts and overriding texts for each index, and stops at
// the size check if the sizes differ.
void ExpectSameContent(const SubsweepDefParamsContainer& a, const SubsweepDefParamsContainer& b) {
  ASSERT_EQ(a.Size(), b.Size());
  for (size_t i = 0; i < a.Size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a[i]->GetSubsweepDefParamType(), b[i]->GetSubsweepDefParamType());
    EXPECT_EQ(a[i]->GetSubsweepDefChoiceType(), b[i]->GetSubsweepDefChoiceType());
    EXPECT_EQ(a[i]->GetSweepName(), b[i]->GetSweepName());
    EXPECT_EQ(Texts(SelectionOf(a[i])), Texts(SelectionOf(b[i])));
    EXPECT_EQ(SelectionOf(a[i]) != nullptr, SelectionOf(b[i]) != nullptr);
    EXPECT_EQ(Texts(OverridingOf(a[i])), Texts(OverridingOf(b[i])));
    EXPECT_EQ(OverridingOf(a[i]) != nullptr, OverridingOf(b[i]) != nullptr);
  }
}

}  // namespace

// Copy construction and copy assignment must both give independent definitions; editing the copies
// must leave the original as EveryKind built it.
TEST(SubsweepDefParamsContainer, CopiesAreDeep) {
  const SubsweepDefParamsContainer original = EveryKind();
  SubsweepDefParamsContainer copy(original);
  SubsweepDefParamsContainer assigned;
  // Assignment has to discard this definition and take the original's five.
  assigned.PushBackAndOwn(new SpecialSubsweepDefParams(AString(L"gone")));
  assigned = original;
  for (SubsweepDefParamsContainer* c : {&copy, &assigned}) {
    ExpectSameContent(original, *c);
    // Distinct pointers at each index show that the definitions were copied, not shared.
    for (size_t i = 0; i < c->Size(); ++i) EXPECT_NE(original[i], (*c)[i]);
    // Edit every definition of the copy and one column in place.
    for (size_t i = 0; i < c->Size(); ++i) c->GetForEdit(i)->SetSweepName(AString(L"edited"));
    auto* regular = dynamic_cast<RegularSubsweepDefParams*>(c->GetForEdit(1));
    regular->SetSelectedValues(Doubles(Units::kGHz, {9}).get());
    regular->SetSubsweepDefChoiceType(rep::kNominalValueChoice);
    dynamic_cast<SpecifiableSubsweepDefParams*>(c->GetForEdit(2))->SetOverridingColumnData(nullptr);
    // Removing index 0 leaves four definitions in each copy, which the move below checks.
    c->Remove(size_t(0));
  }
  // A freshly built EveryKind is the reference, so any edit that leaked into the original would
  // fail here.
  ExpectSameContent(EveryKind(), original);

  SubsweepDefParamsContainer moved(std::move(copy));
  EXPECT_EQ(4u, moved.Size());
  EXPECT_TRUE(copy.empty());  // NOLINT: a moved-from container is left empty
}

TEST(SubsweepDefParamsContainer, EditingOperations) {
  SubsweepDefParamsContainer c = EveryKind();
  // Lookup by sweep name ignores case; an empty name finds the unnamed definition; a prefix such
  // as "Fre" finds nothing.
  EXPECT_EQ(c[1], c.GetDefParamsFromSweepName(AString(L"FREQ")));
  EXPECT_EQ(c[4], c.GetDefParamsFromSweepName(AString()));
  EXPECT_EQ(nullptr, c.GetDefParamsFromSweepName(AString(L"Fre")));

  SpecialSubsweepDefParams outside(AString(L"Time"));
  // A definition counts as present only by pointer, so one with a matching name is not removed.
  // Index 5 is past the end, so that removal also fails.
  EXPECT_FALSE(c.Remove(&outside));
  EXPECT_FALSE(c.Remove(size_t(5)));
  const AbstractSubsweepDefParams* sync = c[3];
  // Removing the synchronized definition shifts the unnamed one from index 4 to index 3.
  EXPECT_TRUE(c.Remove(sync));
  EXPECT_EQ(4u, c.Size());
  EXPECT_EQ(AString(), c[3]->GetSweepName());

  c.Replace(0, new RegularSubsweepDefParams(AString(L"new")));
  EXPECT_EQ(AString(L"new"), c[0]->GetSweepName());
  // The out-of-range index leaves the size at 4.
  c.Replace(9, new RegularSubsweepDefParams(AString(L"lost")));  // taken and freed
  EXPECT_SOFT_ASSERT("index<Size()");
  // Indexing past the end returns null with the same soft assert instead of reading outside the
  // container.
  EXPECT_EQ(nullptr, c[9]);
  EXPECT_SOFT_ASSERT("index<Size()");
  c.PushBackAndOwn(nullptr);
  EXPECT_SOFT_ASSERT("def");

  RegularSubsweepDefParams mine(AString(L"mine"));
  // PushBackCopy stores its own copy, so renaming mine afterwards does not reach index 4.
  c.PushBackCopy(mine);
  mine.SetSweepName(AString(L"changed"));
  EXPECT_EQ(AString(L"mine"), c[4]->GetSweepName());

  std::vector<AString> names;
  for (const AbstractSubsweepDefParams* d : c) names.push_back(d->GetSweepName());
  // Iteration follows index order after the replace, the removal and the push.
  EXPECT_EQ(W({L"new", L"Freq", L"len \"quoted\"", L"", L"mine"}), names);
  c.ClearAll();
  EXPECT_TRUE(c.empty());
}

TEST(SubsweepDefParamsContainer, BlockRoundTripOfEveryKindThroughAFile) {
  SubsweepDefParamsContainer written = EveryKind();
  io::CBlock block(written.GetBlockName());
  EXPECT_EQ(AString(L"SubsweepDefParams"), block.GetName());
  // false writes the container into the block, and true reads from it; each definition becomes one
  // item, giving 5.
  ASSERT_EQ(io::kNoError, written.DoDataExchange(block, false));
  EXPECT_EQ(5u, block.GetNumItems());

  reptest::TempDir dir;
  LongFileName file(AString::FromUtf8(dir.File("subsweeps.txt")));
  ASSERT_EQ(io::kNoError, io::WriteBlockFile(file, block));
  io::CBlock fromFile;
  ASSERT_EQ(io::kNoError, io::ReadBlockFile(file, fromFile));

  SubsweepDefParamsContainer read;
  // This stale definition must be dropped, because reading replaces the whole content.
  read.PushBackAndOwn(new SpecialSubsweepDefParams(AString(L"replaced by the read")));
  EXPECT_EQ(io::kNoError, read.DoDataExchange(fromFile, true));
  ExpectSameContent(written, read);
  // The doubles read back bit for bit.
  const Column* overriding = OverridingOf(read[2]);
  ASSERT_NE(nullptr, overriding);
  // EXPECT_EQ would treat -0.0 and 0.0 as equal, so the sign bit is checked directly.
  EXPECT_TRUE(std::signbit(overriding->GetDoubleColumn()->GetValues()[0]));
  EXPECT_EQ(1e-300, overriding->GetDoubleColumn()->GetValues()[1]);
  EXPECT_EQ(2.000000000000001, SelectionOf(read[1])->GetDoubleColumn()->GetValues()[2]);
  EXPECT_EQ(Units::kGHz, SelectionOf(read[1])->GetUnits());

  // Written again, the block is the same.
  io::CBlock again(read.GetBlockName());
  read.DoDataExchange(again, false);
  // Writing the read container again must produce exactly the block first written.
  EXPECT_EQ(block, again);
}

TEST(SubsweepDefParamsContainer, ReadingDamagedBlocksLeavesTheBadDefinitionsOut) {
  // Builds a "Subsweep" block holding the given named values.
  auto sub = [](std::initializer_list<io::CBlock_named_value> items) {
    io::CBlock b(ACHAR("Subsweep"));
    for (const auto& nv : items) b << nv;
    return b;
  };
  auto nv = [](const wchar_t* k, const io::CBlock_value& v) { return io::CBlock_named_value(k, v); };
  // A valid definition placed on both sides of each damaged one.
  const io::CBlock good = sub({nv(L"Kind", 1), nv(L"SweepName", AString(L"ok")), nv(L"ChoiceType", 1)});
  // Its fields are valid, but its Selection sub-block holds only a ColumnType.
  io::CBlock badSelection = sub({nv(L"Kind", 2), nv(L"SweepName", AString(L"s")), nv(L"ChoiceType", 3)});
  io::CBlock selection(ACHAR("Selection"));
  selection << nv(L"ColumnType", 1);
  badSelection << selection;

  struct Case {
    const char* why;
    io::CBlock bad;
    io::ReadError expected;
  };
  // Going by the rows, a missing field gives error 2, and an unknown, mistyped or out-of-range
  // value or a damaged selection gives 1.
  const Case cases[] = {
      {"unknown kind", sub({nv(L"Kind", 9), nv(L"SweepName", AString(L"x")), nv(L"ChoiceType", 1)}), 1},
      {"no kind", sub({nv(L"SweepName", AString(L"x")), nv(L"ChoiceType", 1)}), 2},
      {"kind as text", sub({nv(L"Kind", AString(L"2")), nv(L"SweepName", AString(L"x"))}), 1},
      {"no sweep name", sub({nv(L"Kind", 2), nv(L"ChoiceType", 3)}), 2},
      {"choice out of range", sub({nv(L"Kind", 2), nv(L"SweepName", AString(L"x")), nv(L"ChoiceType", 4)}), 1},
      {"no choice", sub({nv(L"Kind", 3), nv(L"SweepName", AString(L"x"))}), 2},
      {"damaged selection", badSelection, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    io::CBlock block(ACHAR("SubsweepDefParams"));
    // Both good definitions are still read around the bad one, so read[1] is the second good one.
    block << good << c.bad << good;
    block << io::CBlock_named_value(ACHAR("Subsweep"), io::CBlock_value(3));  // not a block: ignored
    SubsweepDefParamsContainer read;
    EXPECT_EQ(c.expected, read.DoDataExchange(block, true));
    ASSERT_EQ(2u, read.Size());
    EXPECT_EQ(AString(L"ok"), read[1]->GetSweepName());
  }

  SubsweepDefParamsContainer held = EveryKind();
  // Reading an empty block empties the container and reports no error.
  io::CBlock empty;
  EXPECT_EQ(io::kNoError, held.DoDataExchange(empty, true));
  EXPECT_TRUE(held.empty());
}

// A block without a Kind fails with error 1 and changes nothing: name, choice and selection keep
// their earlier values.
TEST(SubsweepDefParams, ReadingADamagedBlockKeepsTheDefinition) {
  auto before = Doubles(Units::kGHz, {1, 2});
  RegularSubsweepDefParams def(AString(L"Freq"), rep::kNominalValueChoice, before.get());
  io::CBlock b(ACHAR("Subsweep"));
  b << io::CBlock_named_value(ACHAR("SweepName"), io::CBlock_value(AString(L"Other")));
  b << io::CBlock_named_value(ACHAR("ChoiceType"), io::CBlock_value(0));
  EXPECT_EQ(1, def.DoDataExchange(b, true));
  EXPECT_EQ(AString(L"Freq"), def.GetSweepName());
  EXPECT_EQ(rep::kNominalValueChoice, def.GetSubsweepDefChoiceType());
  EXPECT_EQ(W({L"1GHz", L"2GHz"}), Texts(def.GetSelectedValues()));

  io::CBlock otherKind(ACHAR("Subsweep"));
  // A block written by a specifiable definition is refused by a regular one, with the same error
  // and no change.
  SpecifiableSubsweepDefParams(AString(L"x")).DoDataExchange(otherKind, false);
  EXPECT_EQ(1, def.DoDataExchange(otherKind, true));
  EXPECT_EQ(AString(L"Freq"), def.GetSweepName());
}

TEST(SubsweepDefParams, SnapshotsAndAssignment) {
  auto sel = Doubles(Units::kMm, {1, 2});
  SpecifiableSubsweepDefParams def(AString(L"len"), rep::kSelectedValuesChoice, sel.get());
  def.SetOverridingColumnData(sel.get());
  // The clone is a snapshot; AssignForUndoFrom restores choice, selection and overriding column
  // after all three were cleared.
  std::unique_ptr<MUndoableObject> snapshot(def.Clone());
  def.SetSubsweepDefChoiceType(rep::kAllValuesChoice);
  def.SetSelectedValues(nullptr);
  def.SetOverridingColumnData(nullptr);
  def.AssignForUndoFrom(*snapshot);
  EXPECT_EQ(rep::kSelectedValuesChoice, def.GetSubsweepDefChoiceType());
  EXPECT_EQ(W({L"1mm", L"2mm"}), Texts(def.GetSelectedValues()));
  EXPECT_EQ(W({L"1mm", L"2mm"}), Texts(def.GetOverridingColumnData()));
  EXPECT_NE(sel.get(), def.GetSelectedValues());  // setters copy

  CUndoableVersion foreign;
  // Assigning from an object of another type, or from another definition kind, raises the "def"
  // soft assert.
  def.Assign(foreign);
  EXPECT_SOFT_ASSERT("def");
  SpecialSubsweepDefParams special;
  special.Assign(def);
  EXPECT_SOFT_ASSERT("def");

  std::unique_ptr<AbstractSubsweepDefParams> copy(def.CloneDefParams());
  ASSERT_NE(nullptr, dynamic_cast<SpecifiableSubsweepDefParams*>(copy.get()));

  // Choice 0 is refused and the earlier choice is kept.
  def.SetSubsweepDefChoiceType(0);
  EXPECT_SOFT_ASSERT("IsValidChoiceType(choiceType)");
  EXPECT_EQ(rep::kSelectedValuesChoice, def.GetSubsweepDefChoiceType());
  // A special definition made with no arguments defaults to the all-values choice.
  EXPECT_EQ(rep::kAllValuesChoice, SpecialSubsweepDefParams().GetSubsweepDefChoiceType());
}

TEST(SubsweepDefParams, SelectValuesParsesTextsInUnit90) {
  RegularSubsweepDefParams def(AString(L"Freq"));
  // 2500MHz is stored in the column's GHz unit, so it reads back as 2.5GHz.
  EXPECT_TRUE(def.SelectValues(W({L"1GHz", L"2500MHz"})));
  EXPECT_EQ(2u, def.GetNumSelectedValues());
  ASSERT_NE(nullptr, def.GetSelectedValues());
  EXPECT_EQ(Units::kGHz, def.GetSelectedValues()->GetUnits());
  EXPECT_EQ(W({L"1GHz", L"2.5GHz"}), Texts(def.GetSelectedValues()));

  // One text that is not a real number fails the whole call and leaves the earlier selection in
  // place.
  EXPECT_FALSE(def.SelectValues(W({L"3GHz", L"three"})));
  EXPECT_FALSE(def.SelectValues(W({L"3GHz", L"1+2i"})));
  EXPECT_EQ(W({L"1GHz", L"2.5GHz"}), Texts(def.GetSelectedValues()));

  // A plain number without a unit is accepted.
  EXPECT_TRUE(def.SelectValues(W({L"7"})));
  EXPECT_EQ(W({L"7"}), Texts(def.GetSelectedValues()));
  // An empty list leaves no column at all, not an empty column.
  EXPECT_TRUE(def.SelectValues({}));
  EXPECT_EQ(0u, def.GetNumSelectedValues());
  EXPECT_EQ(nullptr, def.GetSelectedValues());
}

TEST(PointsetDefParams, HoldsItsSubsweeps) {
  PointsetDefParams p;
  EXPECT_EQ(0u, p.SubsweepsSize());
  p.GetSubsweepDefParamsContainerForEdit().PushBackAndOwn(new RegularSubsweepDefParams(AString(L"a")));
  // The copy keeps its own definition after the source container is cleared.
  PointsetDefParams copy = p;
  p.GetSubsweepDefParamsContainerForEdit().ClearAll();
  EXPECT_EQ(1u, copy.SubsweepsSize());
  EXPECT_EQ(AString(L"a"), copy.GetSubsweepDefParamsContainer()[0]->GetSweepName());
}

namespace {

// The sweeps a validation looks at: one of each default kind, and an empty one.
struct SweepSet {
  // Variables are declared before the sweeps so that they exist when the sweeps take their
  // addresses.
  Variable freq{AString(L"Freq"), Units::kGHz};
  Variable len{AString(L"len"), Units::kMm};
  Variable time{AString(L"Time"), Units::kNs};
  Variable a{AString(L"a"), Units::kMm};
  Variable b{AString(L"b"), Units::kMm};
  Variable none{AString(L"none"), Units::kMm};
  Sweep regular{AString(L"Freq"), &freq, Doubles(Units::kGHz, {1, 2}).release()};
  Sweep specifiable{AString(L"len"), &len, Doubles(Units::kMm, {1, 2}).release(), false, 3};
  Sweep special{AString(L"Time"), &time, Doubles(Units::kNs, {1, 2}).release(), true};
  // Validation accepts only the group's first member name, "a", for a synchronized definition; "b"
  // is refused.
  SynchronizedSweep sync{{new Sweep(AString(L"a"), &a, Doubles(Units::kMm, {1}).release()),
                          new Sweep(AString(L"b"), &b, Doubles(Units::kMm, {2}).release())}};
  Sweep noDefault{AString(L"none"), &none, Doubles(Units::kMm, {1}).release()};
  std::vector<SweepBase*> all{&regular, &specifiable, &special, &sync, &noDefault};

  // Validation refuses any definition that names this sweep.
  SweepSet() { noDefault.SetMakesNoDefaultDefinition(true); }
};

}  // namespace

// A definition made to select values on is the sweep's default but for the values it carries.
TEST(SubsweepDefParamsFactory, DefaultSelectingNothingIsTheDefaultWithoutValues) {
  // For every sweep, the empty default must match the normal default in kind, name and choice, and
  // hold no selected values. The two must also be null together.
  SweepSet sweeps;
  for (SweepBase* sweep : sweeps.all) {
    SCOPED_TRACE(sweep->GetName().c_str());
    std::unique_ptr<AbstractSubsweepDefParams> byDefault(sweep->CreateDefaultSubsweepDefParams());
    std::unique_ptr<AbstractSubsweepDefParams> empty(SubsweepDefParamsFactory::CreateDefaultSelectingNothing(*sweep));
    ASSERT_EQ(byDefault == nullptr, empty == nullptr);
    if (!empty) continue;
    EXPECT_EQ(byDefault->GetSubsweepDefParamType(), empty->GetSubsweepDefParamType());
    EXPECT_EQ(byDefault->GetSweepName(), empty->GetSweepName());
    EXPECT_EQ(byDefault->GetSubsweepDefChoiceType(), empty->GetSubsweepDefChoiceType());
    const auto* selectable = dynamic_cast<const SelectableSubsweepDefParams*>(empty.get());
    EXPECT_EQ(0u, selectable ? selectable->GetNumSelectedValues() : 0u);
  }
}

// As the row texts name them, kinds 1 to 4 are special, regular, specifiable and synchronized;
// choice 3 needs a selection, and choices 1 and 2 do not.
TEST(ValidateSubsweepDefParamsVisitor, ValidationTable) {
  SweepSet sweeps;
  auto one = Doubles(Units::kMm, {1});
  struct Case {
    const char* why;
    int kind;
    const wchar_t* sweep;
    int choice;
    bool selected;
    bool valid;
  };
  const Case cases[] = {
      {"regular on a regular sweep", 2, L"Freq", 3, true, true},
      {"name without case", 2, L"FREQ", 3, true, true},
      {"no such sweep", 2, L"Fre", 3, true, false},
      {"choice 3 needs a selection", 2, L"Freq", 3, false, false},
      {"all values need none", 2, L"Freq", 1, false, true},
      {"nominal needs none", 2, L"Freq", 2, false, true},
      {"regular on a specifiable sweep", 2, L"len", 3, true, true},
      {"specifiable on a specifiable sweep", 3, L"len", 3, true, true},
      {"specifiable on a regular sweep", 3, L"Freq", 3, true, false},
      {"regular on a special sweep", 2, L"Time", 3, true, false},
      {"special on a special sweep", 1, L"Time", 1, false, true},
      {"special on a regular sweep", 1, L"Freq", 1, false, false},
      {"synchronized on a synchronized sweep", 4, L"a", 3, true, true},
      {"synchronized by a member's name", 4, L"b", 3, true, false},
      {"regular on a synchronized sweep", 2, L"a", 3, true, false},
      {"synchronized on a regular sweep", 4, L"Freq", 3, true, false},
      {"a sweep that makes no default", 2, L"none", 3, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::unique_ptr<AbstractSubsweepDefParams> def(
        SubsweepDefParamsFactory::Create(c.kind, AString(c.sweep), c.selected ? one.get() : nullptr));
    ASSERT_NE(nullptr, def);
    // Only selectable definitions take the row's choice; a special definition keeps its own.
    if (auto* s = dynamic_cast<SelectableSubsweepDefParams*>(def.get())) s->SetSubsweepDefChoiceType(c.choice);
    // A fresh visitor starts invalid; Accept returns the verdict, and IsValid keeps it.
    ValidateSubsweepDefParamsVisitor v(sweeps.all);
    EXPECT_FALSE(v.IsValid());
    EXPECT_EQ(c.valid, def->Accept(v));
    EXPECT_EQ(c.valid, v.IsValid());
  }
}

TEST(ValidateSubsweepDefParamsVisitor, OverridingValuesStandForTheSelection) {
  SweepSet sweeps;
  SpecifiableSubsweepDefParams def(AString(L"len"), rep::kSelectedValuesChoice);
  ValidateSubsweepDefParamsVisitor v(sweeps.all);
  // A selected-values choice with no selection and no overriding values fails until overriding
  // values are set.
  EXPECT_FALSE(def.Accept(v));
  def.SetOverridingColumnData(Doubles(Units::kMm, {5}).get());
  EXPECT_TRUE(def.Accept(v));
  // A later invalid definition resets the answer.
  EXPECT_FALSE(SpecialSubsweepDefParams(AString(L"Freq")).Accept(v));
  EXPECT_FALSE(v.IsValid());
}

// Own values that would show nothing are refused whatever the choice; a selection beside them
// does not save them.
TEST(ValidateSubsweepDefParamsVisitor, OverridingValuesThatShowNothingAreRefused) {
  SweepSet sweeps;
  // A NaN anywhere in the overriding values makes them unusable.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* why;
    std::vector<double> own;
    bool valid;
  };
  const Case cases[] = {
      {"no value", {}, false},
      {"a NaN", {nan}, false},
      {"a NaN among numbers", {4, nan, 6}, false},
      {"numbers", {4, 6}, true},
  };
  for (const Case& c : cases)
    for (int choice : {rep::kAllValuesChoice, rep::kNominalValueChoice, rep::kSelectedValuesChoice}) {
      SCOPED_TRACE(std::string(c.why) + ", choice " + std::to_string(choice));
      // Every definition carries a valid selection {5}, so only its own overriding values decide
      // the verdict.
      SpecifiableSubsweepDefParams def(AString(L"len"), choice, Doubles(Units::kMm, {5}).get());
      def.SetOverridingColumnData(Doubles(Units::kMm, c.own).get());
      // The definition's own check must agree with the visitor on each row.
      EXPECT_EQ(!c.valid, def.IsOverridingColumnUnusable());
      ValidateSubsweepDefParamsVisitor v(sweeps.all);
      EXPECT_EQ(c.valid, def.Accept(v));
      EXPECT_EQ(c.valid, v.IsValid());
    }
}

TEST(ValidateSubsweepDefParamsVisitor, SpecifiableSweeps) {
  SweepSet sweeps;
  ValidateSubsweepDefParamsVisitor v(sweeps.all);
  // Only the sweep built as specifiable qualifies; regular, special, no-default and null sweeps
  // all give false.
  EXPECT_TRUE(v.IsSpecifiableSweep(&sweeps.specifiable));
  EXPECT_FALSE(v.IsSpecifiableSweep(&sweeps.regular));
  EXPECT_FALSE(v.IsSpecifiableSweep(&sweeps.special));
  EXPECT_FALSE(v.IsSpecifiableSweep(&sweeps.noDefault));
  EXPECT_FALSE(v.IsSpecifiableSweep(nullptr));
}
