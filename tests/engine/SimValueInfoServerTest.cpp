/*
 * Tests the info server that gives IDs to quantity parameters and records type information from
 * solutions. The fixture's host holds solution 10 and solution 11, which share quantity names that
 * differ in letter case or value state. Typed adds solution 12, whose quantities are answered by a
 * type provider that counts each question it gets. With that count the tests check when the server
 * serves a record and when it asks again. They also check IDs that are never reused, composites
 * built back from their records, and records dropped by rename commands, changed quantities and
 * changed contexts.
 */
#include "quantities/SimValueInfoServer.h"

#include <memory>

#include "QuantityHost.h"
#include "orvex/core/Ids.h"
#include "orvex/core/RenameQuantitiesCmdInfo.h"
#include "orvex/core/VelmorCommand.h"
#include "postorvex/quantities/PostpQuantityUtils.h"
#include "postorvex/solution/DesignSolutionDefinition.h"

namespace {

// The first field stays at 100 in every definition here; only the solution and the report type
// vary.
DesignSolutionDefinition Dsd(long solutionID, unsigned reportType = 1) {
  return DesignSolutionDefinition(100, solutionID, ReportTypeSolutionDefinition(reportType));
}

// A command being done that renames the quantity `from` to `to`.
std::unique_ptr<VelmorCommand> RenameCommand(const AString& from, const AString& to) {
  auto cmd = std::make_unique<VelmorCommand>(L"Rename quantity");
  auto* renames = new RenameQuantitiesCmdInfo;
  renames->AddRename(from, to);
  cmd->AddInfo(RenameQuantitiesCmdInfo::kKind, renames);
  return cmd;
}

// Constituents are set at indices 0, 1, … in the order given, which is the order the built
// composite reports them in.
CompositeQuantityTypeParam Composite(int type, const std::vector<std::pair<AString, const BaseQuantityTypeParam*>>& parts) {
  CompositeQuantityTypeParam c;
  c.SetCompositeType(type);
  for (size_t i = 0; i < parts.size(); ++i) c.SetConstituent(i, parts[i].first, parts[i].second);
  return c;
}

class InfoServerTest : public ::testing::Test {
protected:
  InfoServerTest() : m_server(&m_host) {
    reptest::QuantitySolution& plain = m_host.AddQuantitySolution(10, L"Plain");
    plain.AddQuantity(L"Gain", ValueState(1, 15, 1));
    plain.AddQuantity(L"S11", ValueState(2, 15, 1));
    plain.AddEnumQuantity(L"Mode", L"ModeType");
    reptest::QuantitySolution& other = m_host.AddQuantitySolution(11, L"Other");
    other.AddQuantity(L"gain", ValueState(1, 15, 1));
    // Same name as in solution 10 but another value state, so it gets its own ID.
    other.AddQuantity(L"S11", ValueState(1, 15, 1));  // same name, another state
  }

  // Solution 12 answers through the type provider: Volt is plain, Pick an enumeration with its
  // type name, BadEnum an enumeration without one, and Field a composite of Inner (Re, Im) and
  // Volt. Odd is a kind the server does not record.
  reptest::QuantitySolution& Typed() {
    reptest::QuantitySolution& s = m_host.AddQuantitySolution(12, L"Typed");
    reptest::TypeProvider& types = s.UseTypeParameters();
    const QuantityTypeParam re(ValueState(1, 15, 1)), im(ValueState(1, 15, 1));
    types.Set(L"Volt", QuantityTypeParam(ValueState(1, 2, 1)));
    types.Set(L"Pick", EnumQuantityTypeParam(ValueState(15, 15, 1), L"PickType"));
    types.Set(L"BadEnum", QuantityTypeParam(ValueState(15, 15, 1)));
    const CompositeQuantityTypeParam inner = Composite(2, {{L"Re", &re}, {L"Im", &im}});
    types.Set(L"Field", Composite(1, {{L"Inner", &inner}, {L"Volt", &volt}}));
    types.Set(L"Odd", OtherQuantityTypeParam());
    return s;
  }

  reptest::QuantityHost m_host;
  rep::SimValueInfoServer m_server;
  // Kept as a member so composites set later in a test can point at it.
  const QuantityTypeParam volt{ValueState(1, 2, 1)};
};

}  // namespace

// Equal parameters give one ID whatever the solution, version or letter case; a new value state
// takes the next ID, so IDs run gain, gain + 1, gain + 2.
TEST_F(InfoServerTest, OneIDPerQuantityParameters) {
  SimValueParams params;
  const long gain = m_server.GetSimValueID(params, L"Gain", Dsd(10), 1);
  ASSERT_NE(id::invalidID, gain);
  EXPECT_EQ(AString(L"Gain"), params.GetQuantityText());
  // The same quantity in another solution, version or letter case: the same ID.
  EXPECT_EQ(gain, m_server.GetSimValueID(params, L"gain", Dsd(11), 7));
  EXPECT_EQ(gain, m_server.GetSimValueID(params, L"GAIN", Dsd(10, 2), 1));
  // Another value state: another ID, the next one.
  const long s11 = m_server.GetSimValueID(params, L"S11", Dsd(10), 1);
  const long s11Real = m_server.GetSimValueID(params, L"S11", Dsd(11), 1);
  EXPECT_EQ(gain + 1, s11);
  EXPECT_EQ(gain + 2, s11Real);
  EXPECT_EQ(3u, m_server.GetNumIDs());

  SimValueParams found;
  ASSERT_TRUE(m_server.GetSimValueParams(found, s11Real));
  EXPECT_EQ(1, found.GetValueStateRef().GetParameterType());
  // A failed lookup of an unknown ID returns false and leaves the parameters as they were.
  SimValueParams untouched(ValueState(2, 15, 1), L"keep");
  EXPECT_FALSE(m_server.GetSimValueParams(untouched, 999));
  EXPECT_EQ(AString(L"keep"), untouched.GetQuantityText());
}

// An unknown name, or a solution the host lacks, gives an invalid ID, changes nothing in the
// parameters and allocates no ID; the membership check ignores letter case.
TEST_F(InfoServerTest, UnknownQuantitiesGetNoID) {
  SimValueParams params(ValueState(2, 15, 1), L"before");
  EXPECT_EQ(id::invalidID, m_server.GetSimValueID(params, L"Nothing", Dsd(10), 1));
  EXPECT_EQ(id::invalidID, m_server.GetSimValueID(params, L"Gain", Dsd(99), 1));
  EXPECT_EQ(AString(L"before"), params.GetQuantityText());
  EXPECT_EQ(0u, m_server.GetNumIDs());
  EXPECT_TRUE(m_server.IsQuantityOfSolution(L"gain", Dsd(10)));
  EXPECT_FALSE(m_server.IsQuantityOfSolution(L"Nothing", Dsd(10)));
  EXPECT_FALSE(m_server.IsQuantityOfSolution(L"Gain", Dsd(99)));
}

// The enumeration type name comes from the plain solution's own enumeration and from the type
// provider alike.
TEST_F(InfoServerTest, EnumerationsCarryTheirTypeName) {
  SimValueParams params;
  ASSERT_NE(id::invalidID, m_server.GetSimValueID(params, L"Mode", Dsd(10), 1));
  EXPECT_EQ(AString(L"ModeType"), params.GetEnumTypeName());

  Typed();
  ASSERT_NE(id::invalidID, m_server.GetSimValueID(params, L"Pick", Dsd(12), 1));
  EXPECT_EQ(AString(L"PickType"), params.GetEnumTypeName());
  // An enumeration described without its type name still gets an ID.
  ASSERT_NE(id::invalidID, m_server.GetSimValueID(params, L"BadEnum", Dsd(12), 1));
  // BadEnum is reported but not refused, and its type name stays empty.
  EXPECT_SOFT_ASSERT("!\"where's the enum-type-name?\"");
  EXPECT_TRUE(params.GetEnumTypeName().empty());
}

// The rename names the quantity in lower case and still drops Gain's ID, while S11 keeps its own.
TEST_F(InfoServerTest, IDsAreNeverReusedAfterARename) {
  SimValueParams params;
  const long gain = m_server.GetSimValueID(params, L"Gain", Dsd(10), 1);
  const long s11 = m_server.GetSimValueID(params, L"S11", Dsd(10), 1);
  std::unique_ptr<VelmorCommand> rename = RenameCommand(L"gain", L"Gain2");
  EXPECT_TRUE(m_server.DeleteEntriesForCommand(rename.get()));
  EXPECT_FALSE(m_server.GetSimValueParams(params, gain));
  EXPECT_TRUE(m_server.GetSimValueParams(params, s11));
  EXPECT_EQ(1u, m_server.GetNumIDs());

  // The solution now answers to the new name; the new ID is new.
  static_cast<reptest::QuantitySolution*>(m_host.GetSolution(10))->AddQuantity(L"Gain2", ValueState(1, 15, 1));
  const long renamed = m_server.GetSimValueID(params, L"Gain2", Dsd(10), 1);
  // New IDs are above every earlier one, so even Gain, asked again by its old name, gets a fresh
  // ID rather than the dropped one.
  EXPECT_GT(renamed, s11);
  const long again = m_server.GetSimValueID(params, L"Gain", Dsd(10), 1);
  EXPECT_GT(again, renamed);
  // A null command returns true and drops nothing, leaving the three IDs.
  EXPECT_TRUE(m_server.DeleteEntriesForCommand(nullptr));
  EXPECT_EQ(3u, m_server.GetNumIDs());
}

// The provider is asked once per quantity, context and version: a lookup in another letter case
// and a type query are served from the record.
TEST_F(InfoServerTest, TypeInformationIsAskedOncePerContextVersion) {
  reptest::TypeProvider& types = Typed().UseTypeParameters();
  SimValueParams params;
  const long volt = m_server.GetSimValueID(params, L"Volt", Dsd(12), 1);
  ASSERT_NE(id::invalidID, volt);
  EXPECT_EQ(volt, m_server.GetSimValueID(params, L"volt", Dsd(12), 1));
  std::unique_ptr<BaseQuantityTypeParam> out;
  EXPECT_TRUE(m_server.GetQuantityTypeParam(out, L"Volt", Dsd(12), 1));
  EXPECT_EQ(1, types.Asked(L"Volt"));
  // A new version of the context asks again, once.
  EXPECT_EQ(volt, m_server.GetSimValueID(params, L"Volt", Dsd(12), 2));
  EXPECT_EQ(volt, m_server.GetSimValueID(params, L"Volt", Dsd(12), 2));
  EXPECT_EQ(2, types.Asked(L"Volt"));
  // Version 2 asks once more, and only once for two lookups; AskedAt counts the questions made at
  // that version.
  EXPECT_EQ(1, types.AskedAt(2));
  // Another report type is another context.
  m_server.GetSimValueID(params, L"Volt", Dsd(12, 5), 2);
  EXPECT_EQ(3, types.Asked(L"Volt"));
}

// A composite gets no ID and leaves the parameters untouched, yet its record is made.
TEST_F(InfoServerTest, CompositesKeepTheirShapeAndGetNoID) {
  reptest::TypeProvider& types = Typed().UseTypeParameters();
  SimValueParams params(ValueState(2, 15, 1), L"before");
  EXPECT_EQ(id::invalidID, m_server.GetSimValueID(params, L"Field", Dsd(12), 1));
  EXPECT_EQ(AString(L"before"), params.GetQuantityText());

  // Built from the record, with the same structure and constituent order, without asking again.
  std::unique_ptr<BaseQuantityTypeParam> built;
  // Built from the record in lower case, with no second question to the provider.
  ASSERT_TRUE(m_server.GetQuantityTypeParam(built, L"field", Dsd(12), 1));
  EXPECT_EQ(1, types.Asked(L"Field"));
  const auto* field = dynamic_cast<const CompositeQuantityTypeParam*>(built.get());
  ASSERT_NE(nullptr, field);
  EXPECT_EQ(1, field->GetCompositeType());
  ASSERT_EQ(2u, field->GetNumConstituents());
  EXPECT_EQ(AString(L"Inner"), field->GetConstituentQuantityName(0));
  EXPECT_EQ(AString(L"Volt"), field->GetConstituentQuantityName(1));
  const auto* inner = dynamic_cast<const CompositeQuantityTypeParam*>(field->GetConstituentQuantityTypeParam(0));
  ASSERT_NE(nullptr, inner);
  EXPECT_EQ(2, inner->GetCompositeType());
  EXPECT_EQ(AString(L"Im"), inner->GetConstituentQuantityName(1));
  std::vector<AString> leaves;
  // The leaves come out depth-first in constituent order, Re, Im, Volt, so the nesting was kept.
  postp::GetLeafConstituentQuantities(*field, leaves);
  EXPECT_EQ((std::vector<AString>{L"Re", L"Im", L"Volt"}), leaves);
  // Constituents were recorded under their own names.
  ASSERT_NE(id::invalidID, m_server.GetSimValueID(params, L"Re", Dsd(12), 1));
  EXPECT_EQ(0, types.Asked(L"Re"));
}

TEST_F(InfoServerTest, AnswersThatCannotBeBuiltEnd) {
  reptest::TypeProvider& types = Typed().UseTypeParameters();
  SimValueParams params;
  // An answer of a kind the translator does not record: asked once, nothing built.
  EXPECT_EQ(id::invalidID, m_server.GetSimValueID(params, L"Odd", Dsd(12), 1));
  EXPECT_SOFT_ASSERT("!\"I don't handle this type\"");
  EXPECT_EQ(1, types.Asked(L"Odd"));

  // A composite that contains itself, and a pair that contains each other.
  const QuantityTypeParam plain(ValueState(1, 15, 1));
  types.Set(L"Loop", Composite(3, {{L"Loop", &plain}}));
  types.Set(L"PairA", Composite(3, {{L"PairB", nullptr}}));
  types.Set(L"PairB", Composite(3, {{L"PairA", nullptr}}));
  std::unique_ptr<BaseQuantityTypeParam> built;
  EXPECT_FALSE(m_server.GetQuantityTypeParam(built, L"Loop", Dsd(12), 1));
  EXPECT_FALSE(m_server.GetQuantityTypeParam(built, L"PairA", Dsd(12), 1));
  EXPECT_EQ(nullptr, built);
  // Each is asked at most twice, so the build of a cycle stops instead of repeating.
  EXPECT_LE(types.Asked(L"PairA"), 2);
  EXPECT_LE(types.Asked(L"PairB"), 2);

  // A solution that does not use type parameters has none to give.
  EXPECT_FALSE(m_server.GetQuantityTypeParam(built, L"Gain", Dsd(10), 1));
}

// Volt is recorded under report types 1 and 2, so the rename costs two new questions (four in
// all), while Pick, untouched, stays at one.
TEST_F(InfoServerTest, CommandsDropObsoleteTypeInformation) {
  reptest::QuantitySolution& typed = Typed();
  reptest::TypeProvider& types = typed.UseTypeParameters();
  SimValueParams params;
  m_server.GetSimValueID(params, L"Volt", Dsd(12), 1);
  m_server.GetSimValueID(params, L"Volt", Dsd(12, 2), 1);
  m_server.GetSimValueID(params, L"Pick", Dsd(12), 1);
  ASSERT_EQ(2, types.Asked(L"Volt"));

  // A rename drops the quantity in every context.
  std::unique_ptr<VelmorCommand> rename = RenameCommand(L"Volt", L"Volt2");
  m_server.DeleteEntriesForCommand(rename.get());
  m_server.GetSimValueID(params, L"Volt", Dsd(12), 1);
  m_server.GetSimValueID(params, L"Volt", Dsd(12, 2), 1);
  EXPECT_EQ(4, types.Asked(L"Volt"));
  m_server.GetSimValueID(params, L"Pick", Dsd(12), 1);
  EXPECT_EQ(1, types.Asked(L"Pick"));

  // The solution flags one quantity, then one whole context.
  VelmorCommand edit(L"Edit");
  // The changed name is given in lower case and still drops Pick, which is asked a second time.
  typed.m_changedQuantities.insert(L"pick");
  m_server.DeleteEntriesForCommand(&edit);
  typed.m_changedQuantities.clear();
  m_server.GetSimValueID(params, L"Pick", Dsd(12), 1);
  EXPECT_EQ(2, types.Asked(L"Pick"));
  // Flagging report type 2 drops only that context: Volt under report type 1 is served from the
  // record, giving five questions, not six.
  typed.m_changedContexts.insert(ReportTypeSolutionDefinition(2));
  m_server.DeleteEntriesForCommand(&edit);
  m_server.GetSimValueID(params, L"Volt", Dsd(12), 1);
  m_server.GetSimValueID(params, L"Volt", Dsd(12, 2), 1);
  EXPECT_EQ(5, types.Asked(L"Volt"));
}

// A composite's record lists its parts by name: one that holds a part renamed or changed goes,
// and so does every composite holding it, while one the command does not touch stays.
TEST_F(InfoServerTest, CommandsDropCompositesHoldingAnObsoletePart) {
  // renamed and changed give the quantity that the command touches; fieldAsked and innerAsked are
  // the question counts expected afterwards.
  struct Case {
    const wchar_t* renamed;  // renamed by the command; none: the solution flags it as changed
    const wchar_t* changed;
    int fieldAsked;
    int innerAsked;
  };
  const Case cases[] = {
      {L"Re", nullptr, 2, 1},    // a part of a part: Inner and Field go
      {nullptr, L"Im", 2, 1},    // the same, flagged by the solution
      {L"Volt", nullptr, 2, 0},  // a direct part: Field goes, Inner stays
      {L"Pick", nullptr, 1, 0},  // not a part: both stay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.renamed ? c.renamed : c.changed).ToUtf8());
    // Each case builds its own host, provider and server, so question counts start at zero.
    reptest::QuantityHost host;
    reptest::QuantitySolution& typed = host.AddQuantitySolution(12, L"Typed");
    reptest::TypeProvider& types = typed.UseTypeParameters();
    const QuantityTypeParam re(ValueState(1, 15, 1)), im(ValueState(1, 15, 1)), volt(ValueState(1, 2, 1));
    const CompositeQuantityTypeParam inner = Composite(2, {{L"Re", &re}, {L"Im", &im}});
    types.Set(L"Inner", inner);
    types.Set(L"Field", Composite(1, {{L"Inner", &inner}, {L"Volt", &volt}}));
    rep::SimValueInfoServer server(&host);
    std::unique_ptr<BaseQuantityTypeParam> built;
    ASSERT_TRUE(server.GetQuantityTypeParam(built, L"Field", Dsd(12), 1));
    ASSERT_EQ(1, types.Asked(L"Field"));

    // A case with no rename still runs a command, renaming an absent name, so only the solution's
    // flag can drop anything.
    std::unique_ptr<VelmorCommand> cmd = RenameCommand(c.renamed ? c.renamed : L"Nothing", L"Other");
    if (c.changed) typed.m_changedQuantities.insert(c.changed);
    server.DeleteEntriesForCommand(cmd.get());
    typed.m_changedQuantities.clear();
    ASSERT_TRUE(server.GetQuantityTypeParam(built, L"Inner", Dsd(12), 1));
    // Inner was recorded while Field was built, so a direct query for it asks the provider only if
    // the command dropped that record.
    EXPECT_EQ(c.innerAsked, types.Asked(L"Inner")) << "recorded with Field, asked only once dropped";
    ASSERT_TRUE(server.GetQuantityTypeParam(built, L"Field", Dsd(12), 1));
    EXPECT_EQ(c.fieldAsked, types.Asked(L"Field"));
  }
}

// SetEnumTypeName is static: an enumeration state takes the empty name without a report, while the
// plain gain state refuses a name with a soft assert and keeps its empty one.
TEST_F(InfoServerTest, ARefusedEnumerationTypeNameIsReportedAndChangesNothing) {
  // The server sets names on enumerations only, which take any name, an empty one too.
  SimValueParams mode(ValueState(15, 15, 1), L"Mode");
  rep::SimValueInfoServer::SetEnumTypeName(mode, AString());
  EXPECT_NO_SOFT_ASSERT();
  SimValueParams gain(ValueState(1, 15, 1), L"Gain");
  rep::SimValueInfoServer::SetEnumTypeName(gain, L"ModeType");
  EXPECT_SOFT_ASSERT("setRetVal");
  EXPECT_EQ(AString(), gain.GetEnumTypeName());
}

// A composite recorded with type 0 is reported by a soft assert but still built, with type 0 and
// its Volt constituent.
TEST_F(InfoServerTest, ACompositeRecordedWithoutTypeIsReportedAndStillBuilt) {
  reptest::TypeProvider& types = Typed().UseTypeParameters();
  types.Set(L"Untyped", Composite(0, {{L"Volt", &volt}}));
  std::unique_ptr<BaseQuantityTypeParam> built;
  ASSERT_TRUE(m_server.GetQuantityTypeParam(built, L"Untyped", Dsd(12), 1));
  EXPECT_SOFT_ASSERT("dit->second.m_type!=rep::kInvalidCompositeType");
  const auto* untyped = dynamic_cast<const CompositeQuantityTypeParam*>(built.get());
  ASSERT_NE(nullptr, untyped);
  EXPECT_EQ(0, untyped->GetCompositeType());
  ASSERT_EQ(1u, untyped->GetNumConstituents());
  EXPECT_EQ(AString(L"Volt"), untyped->GetConstituentQuantityName(0));

  // Built again from the record, with the report again; as a composite it gets no ID.
  SimValueParams params;
  // The ID lookup builds it again from the record, raising the assert again; the provider stays at
  // one question.
  EXPECT_EQ(id::invalidID, m_server.GetSimValueID(params, L"Untyped", Dsd(12), 1));
  EXPECT_SOFT_ASSERT("dit->second.m_type!=rep::kInvalidCompositeType");
  EXPECT_EQ(1, types.Asked(L"Untyped"));
}
