/*
 * Tests how trace definitions and their parts are written, read and copied: trace components,
 * families display definitions, point sets and whole traces. Most tests write an object into an
 * io::CBlock with DoDataExchange(block, false) and read it back with DoDataExchange(block, true).
 * Others damage a block, or copy between unlike kinds, and then check the return code, the soft
 * assertion expected and that the target kept its state. Tests built on EngineFixture use its
 * report manager, solutions and MakeTrace; the plain TEST cases need none of these.
 */
#include <functional>
#include <sstream>

#include "EngineFixture.h"
#include "ForeignKinds.h"
#include "reports/ReportDefinitionCmdInfo.h"
#include "reports/TraceComponentDefinition.h"
#include "reports/TraceFamiliesDisplayDefinition.h"
#include "orvex/io/BlockFile.h"
#include "orvex/io/BlockFunc.h"
#include "orvex/values/Units.h"
#include "postorvex/families/DisplayAllTraceFamiliesParameters.h"
#include "postorvex/families/DisplayHistogramAcrossTraceFamiliesParameters.h"
#include "postorvex/families/DisplayStatisticsOfTraceFamiliesParameters.h"
#include "postorvex/families/TraceFamiliesDisplayParameters.h"
#include "postorvex/sweeps/RegularSubsweepDefParams.h"

using reptest::EngineFixture;

// Each expression must survive a write and a read exactly, including the empty one and one with
// quotes and a non-ASCII letter.
TEST(TraceComponentDefinition, BlockRoundTripAndCopies) {
  for (const wchar_t* expr : {L"", L"mag(S(1,1))", L"a \"quoted\" \u00e9 text"}) {
    rep::TraceComponentDefinition source(expr);
    io::CBlock block(source.GetBlockName());
    source.DoDataExchange(block, false);
    rep::TraceComponentDefinition read;
    EXPECT_EQ(io::kNoError, read.DoDataExchange(block, true));
    EXPECT_EQ(AString(expr), read.GetExpression());
  }
  rep::TraceComponentDefinition a(L"a");
  // The static_cast relies on Clone returning a TraceComponentDefinition; setting "b" on the clone
  // must leave the source at "a", so the two do not share the expression.
  std::unique_ptr<rep::ITraceComponentDefinition> clone(a.Clone());
  static_cast<rep::TraceComponentDefinition*>(clone.get())->SetExpression(L"b");
  EXPECT_EQ(AString(L"a"), a.GetExpression());
  a.CopyFrom(*clone);
  EXPECT_EQ(AString(L"b"), a.GetExpression());

  // A block with the right name but no expression value reads with the code 2 this test expects.
  // The read leaves the constructor's expression "kept" in place rather than clearing it.
  io::CBlock empty(L"TraceComponentDefinition");
  rep::TraceComponentDefinition missing(L"kept");
  EXPECT_EQ(2, missing.DoDataExchange(empty, true));
  EXPECT_EQ(AString(L"kept"), missing.GetExpression());
}

// A default definition is of kind DisplayAll. The write stores that kind's name under the value
// DisplayFamiliesType, which is read here with io::DoDataExchange so the block layout itself is
// checked.
TEST(TraceFamiliesDisplayDefinition, KindsByNameAndOwnParameters) {
  rep::TraceFamiliesDisplayDefinition def;
  EXPECT_EQ(AString(L"DisplayAll"), def.GetDisplayFamiliesType());
  io::CBlock block(def.GetBlockName());
  def.DoDataExchange(block, false);
  AString type;
  EXPECT_EQ(io::kNoError, io::DoDataExchange(block, true, L"DisplayFamiliesType", type, io::kReturnCode));
  EXPECT_EQ(AString(L"DisplayAll"), type);

  // The copy constructor, Clone and assignment each take the histogram parameters. Resetting def
  // to DisplayAll afterwards must not reach any of them, so each copy owns its parameters.
  DisplayHistogramAcrossTraceFamiliesParameters histogram;
  def.SetFamiliesDisplayParams(histogram);
  rep::TraceFamiliesDisplayDefinition copy(def);
  std::unique_ptr<MUndoableObject> clone(def.Clone());
  rep::TraceFamiliesDisplayDefinition assigned;
  assigned = def;
  def.SetFamiliesDisplayParams(DisplayAllTraceFamiliesParameters());
  const std::vector<const rep::TraceFamiliesDisplayDefinition*> copies = {
      &copy, dynamic_cast<const rep::TraceFamiliesDisplayDefinition*>(clone.get()), &assigned};
  for (const rep::TraceFamiliesDisplayDefinition* d : copies)
    EXPECT_EQ(AString(L"DisplayHistogram"), d->GetDisplayFamiliesType());

  // The lowercase spelling of DisplayAll is not accepted as a kind name: no parameters are made
  // and the soft assertion "0" is raised.
  std::unique_ptr<TraceFamiliesDisplayParameters> none(
      rep::TraceFamiliesDisplayDefinition::CreateFamiliesDisplayParams(L"displayall"));
  EXPECT_EQ(nullptr, none);
  EXPECT_SOFT_ASSERT("0");
}

// Reading a written statistics definition into a default one replaces its DisplayAll parameters
// with the kind named in the block.
TEST(TraceFamiliesDisplayDefinition, ReadingReplacesOrKeepsTheKind) {
  rep::TraceFamiliesDisplayDefinition stats;
  stats.SetFamiliesDisplayParams(DisplayStatisticsOfTraceFamiliesParameters());
  io::CBlock block(L"TraceFamiliesDisplayDefinition");
  stats.DoDataExchange(block, false);
  rep::TraceFamiliesDisplayDefinition read;
  EXPECT_EQ(io::kNoError, read.DoDataExchange(block, true));
  EXPECT_EQ(AString(L"DisplayStatistics"), read.GetDisplayFamiliesType());

  // An unknown or missing kind keeps valid parameters and reports the block.
  io::CBlock unknown(L"TraceFamiliesDisplayDefinition");
  // This block holds only a kind name that no parameters exist for.
  unknown << io::CBlock_named_value(L"DisplayFamiliesType", io::CBlock_value(AString(L"DisplayEverything")));
  // The read fails, and the DisplayStatistics parameters from the previous read are kept.
  EXPECT_NE(io::kNoError, read.DoDataExchange(unknown, true));
  EXPECT_EQ(AString(L"DisplayStatistics"), read.GetDisplayFamiliesType());
  io::CBlock missing(L"TraceFamiliesDisplayDefinition");
  rep::TraceFamiliesDisplayDefinition fresh;
  EXPECT_NE(io::kNoError, fresh.DoDataExchange(missing, true));
  EXPECT_EQ(AString(L"DisplayAll"), fresh.GetDisplayFamiliesType());
}

using TraceDefinitionTest = EngineFixture;

// Built from the expressions x and y, the trace takes the last one, y, as its name and keeps the
// name tied to the expressions.
TEST_F(TraceDefinitionTest, ConstructionNamesAndComponents) {
  auto named = MakeTrace({L"x", L"y"});
  EXPECT_EQ(AString(L"y"), named->GetName());
  EXPECT_TRUE(named->GetIsNameTiedToExpressionFlag());
  EXPECT_EQ(2u, named->GetNumComponents());
  // Asking for component 2 of two returns null and raises the soft assertion named below.
  EXPECT_EQ(nullptr, named->GetComponent(2));
  EXPECT_SOFT_ASSERT("!\"Asking for more dimensions than I have\"");

  // With no expressions the name is empty but still tied, and even component 0 is out of range.
  auto empty = MakeTrace({});
  EXPECT_EQ(AString(), empty->GetName());
  EXPECT_TRUE(empty->GetIsNameTiedToExpressionFlag());
  EXPECT_EQ(nullptr, empty->GetComponent(0));
  EXPECT_SOFT_ASSERT("!\"Asking for more dimensions than I have\"");

  EXPECT_EQ(1, named->GetTraceDefinitionType());
  EXPECT_EQ(AString(L"TraceDefinition"), named->GetBlockName());
  EXPECT_EQ(AString(L"Run1"), named->GetSolutionName());
}

// CloneDefinition keeps the ID, 5, but gives the clone its own point set and components, so no
// pointer is shared.
TEST_F(TraceDefinitionTest, ClonesAndCopiesAreIndependent) {
  auto source = MakeTrace({L"x", L"y"}, L"Source");
  source->SetIDAndVersionID(5, 6);
  std::unique_ptr<rep::IBaseTraceDefinition> clone(source->CloneDefinition());
  auto* cloneDef = dynamic_cast<rep::TraceDefinition*>(clone.get());
  ASSERT_NE(nullptr, cloneDef);
  EXPECT_EQ(5, cloneDef->GetID());
  EXPECT_NE(source->GetPointsetDefinition(), cloneDef->GetPointsetDefinition());
  EXPECT_NE(source->GetComponent(0), cloneDef->GetComponent(0));

  // CopyFrom takes the ID, name and components of the source but keeps the target's own version
  // ID. The copied components are new objects, not the source's.
  auto target = MakeTrace({L"z"});
  const long targetVersion = target->GetVersionID();
  target->CopyFrom(*source);
  EXPECT_EQ(5, target->GetID());
  EXPECT_EQ(targetVersion, target->GetVersionID());
  EXPECT_EQ(AString(L"Source"), target->GetName());
  ASSERT_EQ(2u, target->GetNumComponents());
  EXPECT_NE(source->GetComponent(1), target->GetComponent(1));
  target->CopyFrom(*target);  // onto itself: nothing changes
  EXPECT_EQ(2u, target->GetNumComponents());
}

// The foreign trace belongs to a second ReportManager built on the same owner.
TEST_F(TraceDefinitionTest, CopyFromAnotherManagerIsFlaggedButMade) {
  rep::ReportManager other(&m_owner, true);
  DesignSolutionDefinition dsd(100, 11, ReportTypeSolutionDefinition(1));
  rep::TraceDefinition foreign(other, std::vector<AString>{L"q"}, dsd, rep::PointsetDefinition(), ExtTraceInfo(), 1,
                               nullptr);
  auto target = MakeTrace({L"z"});
  // The copy raises the soft assertion that compares the two managers, yet it is still made: the
  // solution ID 11 of the foreign design solution arrives in the target.
  target->CopyFrom(foreign);
  EXPECT_SOFT_ASSERT("&mMgr == &(btrFrom.mMgr)");
  EXPECT_EQ(11, target->GetDesignSolutionDefinitionRef().GetSolutionID());
}

// The name is given apart from the expressions, so after the round trip it reads back as "Name"
// with the tie flag false.
TEST_F(TraceDefinitionTest, BlockRoundTrip) {
  auto source = MakeTrace({L"Freq", L"dB(S11)"}, L"Name");
  source->SetIDAndVersionID(42, 43);
  io::CBlock block(L"TraceDef");
  EXPECT_EQ(io::kNoError, source->DoDataExchange(block, false));
  rep::TraceDefinition read(Mgr(), true);
  EXPECT_EQ(io::kNoError, read.DoDataExchange(block, true));
  EXPECT_EQ(42, read.GetID());
  EXPECT_EQ(AString(L"Name"), read.GetName());
  EXPECT_FALSE(read.GetIsNameTiedToExpressionFlag());
  std::vector<AString> exprs;
  read.GetTraceExpressions(exprs);
  EXPECT_EQ(std::vector<AString>({L"Freq", L"dB(S11)"}), exprs);
  // The design solution definition is compared with its operator==, so all of it must survive the
  // write, not just its solution ID.
  EXPECT_TRUE(read.GetDesignSolutionDefinitionRef() == source->GetDesignSolutionDefinitionRef());
  EXPECT_EQ(1, read.GetDesignInstanceID());
  ASSERT_NE(nullptr, read.GetPointsetDefinition());
}

// Each damaged block is a copy of a good one with one sub-block renamed to Other, so the read
// cannot find it under its expected name.
TEST_F(TraceDefinitionTest, DamagedBlocks) {
  auto source = MakeTrace({L"x"});
  io::CBlock good(L"TraceDef");
  source->DoDataExchange(good, false);

  io::CBlock noDsd(good);
  noDsd.FindBlockForEdit(L"DesignSolnDefn")->SetName(L"Other");
  auto target = MakeTrace({L"kept"});
  // A missing design solution block gives -1 before the name is touched, so the target keeps
  // "kept".
  EXPECT_EQ(-1, target->DoDataExchange(noDsd, true));
  EXPECT_EQ(AString(L"kept"), target->GetName());

  io::CBlock noComponents(good);
  noComponents.FindBlockForEdit(L"Components")->SetName(L"Other");
  rep::TraceDefinition read(Mgr(), true);
  EXPECT_EQ(-1, read.DoDataExchange(noComponents, true));

  io::CBlock noPointset(good);
  noPointset.FindBlockForEdit(L"PointsetDefinition")->SetName(L"Other");
  rep::TraceDefinition read2(Mgr(), true);
  EXPECT_EQ(-1, read2.DoDataExchange(noPointset, true));
  // Even when its block is missing, the read leaves the trace with a point set rather than null.
  EXPECT_NE(nullptr, read2.GetPointsetDefinition());  // a new empty one
}

// A copy from another kind is refused as a whole; a copy onto itself must not empty the target
// before reading from it.
TEST_F(TraceDefinitionTest, CopiesRefuseOtherKindsAndLeaveThemselvesAlone) {
  auto trace = MakeTrace({L"x", L"y"}, L"Target");
  trace->SetIDAndVersionID(7, 8);
  // PlainTrace, ForeignTrace, ForeignComponent and ForeignPointset come from ForeignKinds.h and
  // give objects of other concrete types behind the same interfaces.
  reptest::PlainTrace plain(Mgr(), {L"p", L"q"});
  reptest::ForeignTrace foreignTrace;
  rep::TraceComponentDefinition component(L"expr");
  reptest::ForeignComponent foreignComponent;
  SubsweepDefParamsContainer subsweeps;
  subsweeps.PushBackAndOwn(new RegularSubsweepDefParams(L"Freq"));
  rep::PointsetDefinition pointset(subsweeps, {}, subsweeps);
  reptest::ForeignPointset foreignPointset;
  rep::TraceFamiliesDisplayDefinition families;
  families.SetFamiliesDisplayParams(DisplayHistogramAcrossTraceFamiliesParameters());
  // CUndoableVersion is an undoable record that is not a definition of any kind; it is handed to
  // the two Assign cases.
  CUndoableVersion notADefinition;

  // Takes a text snapshot of every target: trace ID, version, name, component count, solution ID
  // and point set pointer, the plain trace's name and count, the component expression, both
  // subsweep container sizes, and the families kind and parameters pointer. Because pointers are
  // printed, a copy that reallocates the point set or the parameters counts as a change even if
  // the values match.
  auto state = [&] {
    std::vector<AString> exprs, plainExprs;
    trace->GetTraceExpressions(exprs);
    for (unsigned i = 0; i < plain.GetNumComponents(); ++i) plainExprs.push_back(plain.GetComponent(i)->GetExpression());
    std::wostringstream out;
    out << trace->GetID() << L' ' << trace->GetVersionID() << L' ' << trace->GetName().c_str() << L' '
        << exprs.size() << L' ' << trace->GetDesignSolutionDefinitionRef().GetSolutionID() << L' '
        << trace->GetPointsetDefinition() << L'|' << plain.GetName().c_str() << L' ' << plainExprs.size() << L'|'
        << component.GetExpression().c_str() << L'|' << pointset.GetSubsweepDefParamsContainer().Size() << L' '
        << pointset.GetSpecifiableSubsweepsIfInFamilies().Size() << L'|'
        << families.GetDisplayFamiliesType().c_str() << L' ' << families.GetFamiliesDisplayParams();
    return out.str();
  };

  struct Case {
    const char* why;
    const char* assertion;  // null: none
    std::function<void()> copy;
  };
  // The first six cases copy across kinds, and each must raise the named soft assertion. The rest
  // copy or assign an object onto itself and must raise none.
  const Case cases[] = {
      {"computed trace from another kind of trace", "def", [&] { trace->CopyFrom(plain); }},
      {"computed trace restored from another record", "def", [&] { trace->Assign(notADefinition); }},
      {"common part from a trace known only by its interface", "fromBase", [&] { plain.CopyFrom(foreignTrace); }},
      {"component from another kind", "from", [&] { component.CopyFrom(foreignComponent); }},
      {"point set from another kind", "from", [&] { pointset.CopyFrom(foreignPointset); }},
      {"families display from another record", "fromDefn", [&] { families.Assign(notADefinition); }},
      {"computed trace onto itself", nullptr, [&] { trace->CopyFrom(*trace); }},
      {"computed trace assigned itself", nullptr, [&] { trace->Assign(*trace); }},
      {"common part onto itself", nullptr, [&] { plain.CopyFrom(plain); }},
      {"component onto itself", nullptr, [&] { component.CopyFrom(component); }},
      {"point set onto itself", nullptr, [&] { pointset.CopyFrom(pointset); }},
      {"families display assigned itself", nullptr, [&] { families.Assign(families); }},
      {"families display by operator onto itself", nullptr, [&] {
         const auto& self = families;  // through a reference: the self-assignment is the point
         families = self;
       }},
  };
  // A single snapshot serves all cases, since every case must leave every object as it was. A case
  // that does change something therefore also fails the cases after it.
  const std::wstring before = state();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    c.copy();
    // EXPECT_NO_SOFT_ASSERT then checks that nothing was raised beyond the assertion this case
    // expects.
    if (c.assertion) {
      EXPECT_SOFT_ASSERT(c.assertion);
    }
    EXPECT_NO_SOFT_ASSERT();
    EXPECT_EQ(before, state());
  }
}

namespace {

// Collects, in order, the unnamed values of the FamilyBlock function in a point set block, or none
// if the block has no such function. QueryUnamedValues fills key and moves cursor, and the loop
// ends when it returns false.
std::vector<AString> FamilyKeys(const io::CBlock& pointset) {
  std::vector<AString> keys;
  const io::CBlock_func* families = pointset.FindFunc(L"FamilyBlock");
  AString key;
  size_t cursor = 0;
  while (families && families->QueryUnamedValues(key, cursor)) keys.push_back(key);
  return keys;
}

}  // namespace

// A key that assigns no variable gives no family, is told by the read, and stays in its place for
// the saves: the next save does not lose what the user may still mend.
TEST(PointsetDefinition, FamilyKeysThatDoNotReadAreToldAndKeptForTheSave) {
  // Each bad key assigns no variable: one has no equals sign, one has no name, one has no value,
  // one has an unclosed quote, and one is empty.
  const wchar_t* bad[] = {L"L 2mm", L"=2mm, W=3", L"L=, W=3", L"L=\"2mm, W=3", L""};
  for (const wchar_t* key : bad) {
    SCOPED_TRACE(AString(key).ToUtf8());
    io::CBlock block(L"PointsetDefinition");
    io::CBlock_func familyBlock(L"FamilyBlock");
    // The bad key sits between two good ones, so the test also checks that the good ones keep
    // their order around it.
    familyBlock << AString(L"L=1mm, W=3") << AString(key) << AString(L"L=3mm, W=4");
    block << familyBlock;
    // The keys are taken before the read, for comparison with what the later save writes.
    const std::vector<AString> asRead = FamilyKeys(block);
    rep::PointsetDefinition read;
    // The read reports kConversionFailed but still gives the two good families in order, and it
    // lists the bad key under GetUnreadFamilyKeys.
    EXPECT_EQ(io::kConversionFailed, read.DoDataExchange(block, true));
    std::vector<VariableValuesDefParams> families;
    ASSERT_EQ(2u, read.GetVariableValuesDefParams(families));
    EXPECT_EQ(AString(L"L=1mm, W=3"), families[0].GetVariationKey());
    EXPECT_EQ(AString(L"L=3mm, W=4"), families[1].GetVariationKey());
    EXPECT_EQ(std::vector<AString>{key}, read.GetUnreadFamilyKeys());

    // The unread key passes through Clone and CopyFrom. The save from the copy must write all
    // three keys in their first order, and reading that save fails again.
    std::unique_ptr<rep::IPointsetDefinition> clone(read.Clone());
    rep::PointsetDefinition copied;
    copied.CopyFrom(*clone);
    io::CBlock saved(L"PointsetDefinition");
    copied.DoDataExchange(saved, false);
    EXPECT_EQ(asRead, FamilyKeys(saved));
    rep::PointsetDefinition reread;
    EXPECT_EQ(io::kConversionFailed, reread.DoDataExchange(saved, true)) << "told again";
  }
}

// Keys that do not read keep their places among those that do, before, between and after them.
TEST(PointsetDefinition, FamilyKeysThatDoNotReadKeepTheirPlaces) {
  // Keys such as "?", "!" and "!!" have no equals sign and so do not read; they are placed before,
  // between and after the keys that do.
  const std::vector<std::vector<AString>> orders = {
      {L"?", L"L=1"}, {L"L=1", L"?"}, {L"?", L"L=1", L"!", L"!!", L"L=2", L"?"}, {L"?", L"!"}};
  for (const std::vector<AString>& keys : orders) {
    io::CBlock block(L"PointsetDefinition");
    io::CBlock_func familyBlock(L"FamilyBlock");
    for (const AString& key : keys) familyBlock << key;
    block << familyBlock;
    rep::PointsetDefinition read;
    // The return code is ignored here; only the order of the saved keys is checked.
    read.DoDataExchange(block, true);
    io::CBlock saved(L"PointsetDefinition");
    read.DoDataExchange(saved, false);
    EXPECT_EQ(keys, FamilyKeys(saved));
  }
}

// A family left without variables (a sweep taken out of the point set) is not written: its empty
// key would read back as damage.
TEST(PointsetDefinition, FamiliesWithoutVariablesAreNotWritten) {
  // Both families fix only L, so removing the sweep L leaves them with no variables.
  VariableValuesDefParams l1, l2;
  l1.AssignVariationKey(L"L=1");
  l2.AssignVariationKey(L"L=2");
  SubsweepDefParamsContainer subsweeps;
  subsweeps.PushBackAndOwn(new RegularSubsweepDefParams(L"Freq"));
  rep::PointsetDefinition pointset(subsweeps, {l1, l2});
  EXPECT_TRUE(pointset.RemoveSweeps({L"L"}));
  io::CBlock saved(L"PointsetDefinition");
  pointset.DoDataExchange(saved, false);
  // Neither family's key is written, so the save reads back with kNoError.
  EXPECT_EQ(std::vector<AString>{}, FamilyKeys(saved));
  rep::PointsetDefinition read;
  EXPECT_EQ(io::kNoError, read.DoDataExchange(saved, true));
}

// Damage to the subsweep definitions is told whether or not the second container follows.
TEST(PointsetDefinition, DamagedSubsweepsAreToldBeforeASecondContainerThatReads) {
  // Freq, L and W are written as subsweeps, with L also in the second, specifiable container when
  // withSecond is set.
  SubsweepDefParamsContainer subsweeps;
  for (const wchar_t* name : {L"Freq", L"L", L"W"}) subsweeps.PushBackAndOwn(new RegularSubsweepDefParams(name));
  SubsweepDefParamsContainer specifiable;
  specifiable.PushBackAndOwn(new RegularSubsweepDefParams(L"L"));
  struct Damage {
    const wchar_t* after;  // in the definition of L
    const wchar_t* from;
    const wchar_t* to;
  };
  const Damage damages[] = {{L"\"Freq\"", L"Kind = 2", L"Kind = 4242"},
                            {L"\"L\"", L"ChoiceType = 3", L"ChoiceType = 9"}};
  // Each damage is tried both with and without the second container in the written point set.
  for (bool withSecond : {true, false}) {
    rep::PointsetDefinition pointset(subsweeps, {}, withSecond ? specifiable : SubsweepDefParamsContainer());
    io::CBlock written(L"PointsetDefinition");
    pointset.DoDataExchange(written, false);
    // The block is turned into text, edited with a plain string replace and parsed back, so the
    // damage lands in the written layout itself.
    const std::wstring text = io::BlockToText(written);
    for (const Damage& d : damages) {
      SCOPED_TRACE(AString(d.to).ToUtf8() + (withSecond ? " with the second container" : " alone"));
      std::wstring damaged = text;
      // The search for the text to damage starts at the first occurrence of the after marker.
      const size_t at = damaged.find(d.from, damaged.find(d.after));
      ASSERT_NE(std::wstring::npos, at) << AString(text).ToUtf8();
      damaged.replace(at, std::wcslen(d.from), d.to);
      io::CBlock block;
      ASSERT_TRUE(io::BlockFromText(damaged, block));
      rep::PointsetDefinition read;
      // The read reports the damage, drops the damaged L subsweep and keeps Freq and W. When the
      // second container is present, it is still read, with its one subsweep.
      EXPECT_EQ(io::kConversionFailed, read.DoDataExchange(block, true));
      std::vector<AString> names;
      read.GetSweepNames(names);
      EXPECT_EQ((std::vector<AString>{L"Freq", L"W"}), names);
      EXPECT_EQ(withSecond ? 1u : 0u, read.GetSpecifiableSubsweepsIfInFamilies().Size());
    }
  }
}

// A trace with no components still writes a Components sub-block with no items, and a read of it
// succeeds.
TEST_F(TraceDefinitionTest, NoComponentsStillWriteAndReadTheirBlock) {
  auto empty = MakeTrace({});
  ExtTraceInfo info;
  info.SetYAxis(rep::kYAxis2);
  empty->SetExtendedTraceInfo(info);
  io::CBlock block(L"TraceDef");
  EXPECT_EQ(io::kNoError, empty->DoDataExchange(block, false));
  const io::CBlock* components = block.FindBlock(L"Components");
  ASSERT_NE(nullptr, components);
  EXPECT_EQ(0u, components->GetNumItems());

  rep::TraceDefinition read(Mgr(), true);
  EXPECT_EQ(io::kNoError, read.DoDataExchange(block, true));
  EXPECT_EQ(0u, read.GetNumComponents());
  // The second Y axis set before the write must come back as 2, which shows the read continues
  // past the empty components.
  EXPECT_EQ(2, read.GetExtendedTraceInfo().GetYAxis());  // read on past the empty components
}

// By these cases, a point set with k subsweeps suits k+1 components but not k+2, while an empty
// point set suits 1 and 4 components but not 2.
TEST_F(TraceDefinitionTest, PointsetSizeForComponents) {
  rep::PointsetDefinition none;
  SubsweepDefParamsContainer one;
  one.PushBackAndOwn(new RegularSubsweepDefParams(L"Freq"));
  SubsweepDefParamsContainer two(one);
  two.PushBackAndOwn(new RegularSubsweepDefParams(L"L"));
  rep::PointsetDefinition withOne(one, {}), withTwo(two, {});
  struct Case { const rep::PointsetDefinition* p; unsigned comps; bool valid; };
  const Case cases[] = {{&none, 1, true},    {&none, 2, false},   {&withOne, 2, true},
                        {&withOne, 3, false}, {&withTwo, 3, true}, {&none, 4, true}};
  for (const Case& c : cases)
    EXPECT_EQ(c.valid, rep::TraceDefinition::IsPointsetValidForNumComponents(*c.p, c.comps)) << c.comps;
}

// The point set has Freq as a subsweep, L as a specifiable subsweep, and one family that fixes L
// to the text value 1mm.
TEST_F(TraceDefinitionTest, PointsetEditsAndBlock) {
  SubsweepDefParamsContainer subsweeps;
  subsweeps.PushBackAndOwn(new RegularSubsweepDefParams(L"Freq"));
  SubsweepDefParamsContainer specifiable;
  specifiable.PushBackAndOwn(new RegularSubsweepDefParams(L"L"));
  VariableValuesDefParams family;
  Value one(90);
  one.SetValueText(L"1mm", 90);
  family.AddVariableValue(L"L", one);
  rep::PointsetDefinition pointset(subsweeps, {family}, specifiable);

  std::vector<AString> names;
  // GetSweepNames returns the count and lists the subsweeps first, then the specifiable ones.
  EXPECT_EQ(2u, pointset.GetSweepNames(names));
  EXPECT_EQ(std::vector<AString>({L"Freq", L"L"}), names);

  io::CBlock block(L"PointsetDefinition");
  pointset.DoDataExchange(block, false);
  // A copy of the block is kept to show that reading leaves the block unchanged.
  const io::CBlock kept = block;
  rep::PointsetDefinition read;
  read.DoDataExchange(block, true);
  EXPECT_TRUE(kept == block) << "sub-blocks are read where they stand, and left as they were";
  std::vector<AString> readNames;
  read.GetSweepNames(readNames);
  EXPECT_EQ(names, readNames);
  EXPECT_EQ(1u, read.GetSpecifiableSubsweepsIfInFamilies().Size());

  // Removing L returns true and takes L out of the family and out of the specifiable container. A
  // name that is not there returns false.
  EXPECT_TRUE(pointset.RemoveSweeps({L"L"}));
  std::vector<VariableValuesDefParams> families;
  pointset.GetVariableValuesDefParams(families);
  EXPECT_FALSE(families[0].DoesVariableExist(L"L"));
  EXPECT_EQ(0u, pointset.GetSpecifiableSubsweepsIfInFamilies().Size());
  EXPECT_FALSE(pointset.RemoveSweeps({L"Nope"}));

  rep::PointsetDefinition empty;
  std::vector<AString> none;
  EXPECT_EQ(0u, empty.GetSweepNames(none));
  // An empty point set writes no SpecifiableSubsweepsIfInFamilies block.
  io::CBlock emptyBlock(L"PointsetDefinition");
  empty.DoDataExchange(emptyBlock, false);
  EXPECT_EQ(nullptr, emptyBlock.FindBlock(L"SpecifiableSubsweepsIfInFamilies"));
  // Reading that block into read, which still holds one specifiable subsweep from before, leaves
  // it with none, so a read resets the container rather than adding to it.
  read.DoDataExchange(emptyBlock, true);
  EXPECT_EQ(0u, read.GetSpecifiableSubsweepsIfInFamilies().Size());
}

// Solution 10 gets three swept variables: Freq with three points, L with two, and T, added through
// a sweep flagged true, which the last case shows cannot be fixed.
TEST_F(TraceDefinitionTest, PointsetValidatesAgainstTheSolutionSweeps) {
  refhost::ReferenceSolution& sol = *m_solutions.FindSolution(10);
  Variable* freq = sol.AddVariable(L"Freq", Value(1.0, Units::kGHz), false);
  Variable* len = sol.AddVariable(L"L", Value(1.0, Units::kMm), true);
  Variable* time = sol.AddVariable(L"T", Value(0.0, Units::kSecond), false);
  sol.AddSweep(freq, {1, 2, 3});
  sol.AddSweep(len, {1, 2});
  sol.AddSweep(time, {0, 1}, true);
  const DesignSolutionDefinition dsd(100, 10, ReportTypeSolutionDefinition(1));

  auto subsweeps = [](std::initializer_list<const wchar_t*> names) {
    SubsweepDefParamsContainer c;
    for (const wchar_t* n : names) c.PushBackAndOwn(new RegularSubsweepDefParams(n, 1));
    return c;
  };
  auto family = [](const wchar_t* name) {
    VariableValuesDefParams f;
    f.AddVariableValue(name, Value(1.0, Units::kNoUnit));
    return f;
  };
  struct Case {
    const char* why;
    rep::PointsetDefinition pointset;
    bool valid;
  };
  // The third case names its subsweep "freq" in lowercase and still validates against the sweep
  // Freq.
  const Case cases[] = {
      {"no subsweeps", rep::PointsetDefinition(), false},
      {"subsweeps alone", rep::PointsetDefinition(subsweeps({L"Freq"}), {}), true},
      {"a fixed variable that is swept", rep::PointsetDefinition(subsweeps({L"freq"}), {family(L"L")}), true},
      {"an unknown sweep", rep::PointsetDefinition(subsweeps({L"Phase"}), {}), false},
      {"a fixed variable without a sweep", rep::PointsetDefinition(subsweeps({L"Freq"}), {family(L"W")}), false},
      {"a special sweep cannot be fixed", rep::PointsetDefinition(subsweeps({L"Freq"}), {family(L"T")}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(c.valid, c.pointset.Validate(&m_solutions, dsd));
  }
  // A design solution that names solution 99, which m_solutions is not given here, fails
  // validation even for a point set valid against solution 10.
  DesignSolutionDefinition elsewhere(100, 99, ReportTypeSolutionDefinition(1));
  EXPECT_FALSE(rep::PointsetDefinition(subsweeps({L"Freq"}), {}).Validate(&m_solutions, elsewhere));
}

TEST_F(TraceDefinitionTest, BlockIsReadWithTheSolutionVariablesKnown) {
  refhost::ReferenceSolution& sol = *m_solutions.FindSolution(10);
  sol.AddVariable(L"L", Value(1.0, Units::kMm), true);
  VariableValuesDefParams family;
  // The family fixes L by text, 2mm, with no unit, and the read takes place while L is known to
  // solution 10.
  family.AddVariableValue(L"L", Value(AString(L"2mm"), Units::kNoUnit));
  auto trace = std::make_unique<rep::TraceDefinition>(
      Mgr(), std::vector<AString>{L"x"}, DesignSolutionDefinition(100, 10, ReportTypeSolutionDefinition(1)),
      rep::PointsetDefinition(SubsweepDefParamsContainer(), {family}), ExtTraceInfo(), 1, nullptr);
  io::CBlock block(L"TraceDef");
  trace->DoDataExchange(block, false);
  rep::TraceDefinition read(Mgr(), true);
  EXPECT_EQ(io::kNoError, read.DoDataExchange(block, true));
  std::vector<VariableValuesDefParams> families;
  read.GetPointsetDefinition()->GetVariableValuesDefParams(families);
  ASSERT_EQ(1u, families.size());
  // The variation key after the round trip must equal the key of the family first given.
  EXPECT_EQ(family.GetVariationKey(), families[0].GetVariationKey());
}

// The bookkeeping of an edit that changes what a trace plots, under a real command.
TEST_F(TraceDefinitionTest, RecordEditInCommand) {
  // Each pass makes a new trace and report, so the two flag values do not share state.
  for (bool recordAsEdited : {true, false}) {
    SCOPED_TRACE(recordAsEdited ? "recorded as edited" : "version only");
    auto x = MakeTrace({L"x"});
    const long r = AddReport(L"R", {x.get()});
    // The command acts on the trace held by the report, not on x, which only supplied its
    // definition.
    auto* trace = dynamic_cast<rep::TraceDefinition*>(Report(r).GetTraces().front());
    const long versionBefore = trace->GetVersionID();
    const unsigned long undoVersionBefore = trace->GetUndoVersion();
    VelmorCommand cmd;
    trace->RecordEditInCommand(&cmd, recordAsEdited);
    const long versionAfter = trace->GetVersionID();
    EXPECT_GT(versionAfter, versionBefore);
    EXPECT_EQ(2u, cmd.GetNumUndoables());  // the undo version and the version ID
    auto* info = dynamic_cast<rep::ReportDefinitionCmdInfo*>(cmd.GetInfo(m_owner.GetCmdInfoSourceForReports()));
    ASSERT_NE(nullptr, info);
    std::set<long> edited;
    info->GetEditedTraceIDs(edited, r);
    // Only a call that records the edit lists the trace's ID as edited and marks the report, with
    // flags 4; a version-only call leaves the flags 0.
    EXPECT_EQ(recordAsEdited ? std::set<long>({trace->GetID()}) : std::set<long>(), edited);
    EXPECT_EQ(recordAsEdited ? 4 : 0, info->GetReportFlags(r));
    EXPECT_EQ(recordAsEdited, info->IsEditedReport(r));

    // EndDo closes the command before Undo. Undo must restore both the version ID and the undo
    // version, and Redo must bring back the later version ID.
    cmd.EndDo();
    cmd.Undo();
    EXPECT_EQ(versionBefore, trace->GetVersionID());
    EXPECT_EQ(undoVersionBefore, trace->GetUndoVersion());
    cmd.Redo();
    EXPECT_EQ(versionAfter, trace->GetVersionID());
  }
}
