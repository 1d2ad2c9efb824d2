/*
 * Tests the output-variable manager against a reference solution host, covering lookup, filtering
 * by design solution, definition and expression checks, undoable edits through commands, paste
 * preparation, block read and write, evaluation and nesting-depth limits. Each test builds on a
 * fixture that holds one solution with quantities and a solution-defined variable, plus one
 * solution with nothing in it. Variables enter the manager either through CreateOutputVariable
 * with its checks or through ChangeOutputVariableID without them. Messages posted by the manager
 * are read back one at a time through a shared log that the tests clear between steps.
 */
#include "quantities/OutputVariableMgr.h"

#include <functional>
#include <memory>
#include <vector>

#include "quantities/ParserForSolution.h"
#include "RepTest.h"
#include "orvex/core/MessageLog.h"
#include "orvex/core/VelmorCommand.h"
#include "orvex/io/Block.h"
#include "orvex/io/BlockFunc.h"
#include "orvex/io/BlockValue.h"
#include "orvex/values/Value.h"
#include "orvex/values/VariableValues.h"
#include "postorvex/outputvars/COutputVarVlmrCmdInfo.h"
#include "postorvex/outputvars/OutputVariable.h"
#include "postorvex/outputvars/OutputVariableDefParams.h"
#include "postorvex/solution/DesignSolutionDefinition.h"
#include "refhost/ReferenceDesign.h"
#include "refhost/ReferenceSolutionManager.h"

namespace {

using orvex::test::Messages;

// Fixture shared by every test: m_solutions must be declared before m_mgr, because m_mgr is built
// from its address in a member initializer.
class OutputVariableMgrTest : public ::testing::Test {
protected:
  // Solution 10 holds the variable L, the quantities Gain, S11 and Label, and the output variable
  // SolVar defined as Gain*3. Solution 11 holds no variables. The design solution definition
  // points at solution 10. The log is cleared last so that no setup message reaches a test's
  // TakeMessage.
  OutputVariableMgrTest() {
    refhost::ReferenceSolution& s = m_solutions.AddSolution(10, L"Run1");
    s.AddVariable(L"L", Value(1.0, 142), true);
    s.AddQuantity(L"Gain", ValueState(1, 15, 1));
    s.AddQuantity(L"S11", ValueState(2, 15, 1));
    s.AddQuantity(L"Label", ValueState(10, 15, 1));
    s.AddOutputVariable(L"SolVar", L"Gain*3");
    m_solutions.AddSolution(11, L"Empty");  // no variables
    m_solutions.AddDesignSolutionDefinition(Dsd());
    Messages().Clear();
  }

  // Builds design solution definition 100 over the given solution. A solution ID that m_solutions
  // does not hold, such as 99, makes the manager find no parser for it.
  static DesignSolutionDefinition Dsd(long solutionID = 10) {
    return DesignSolutionDefinition(100, solutionID, ReportTypeSolutionDefinition(1));
  }

  // Created through the manager under its own command, which is done and dropped.
  OutputVariable* Create(const AString& name, const AString& expression) {
    // Goes through every check CreateOutputVariable makes. On refusal the EXPECT fails, naming the
    // variable, and the lookup returns nullptr. Lookup is by name, so a refused name that matches
    // an existing variable returns that one.
    OutputVariableDefParams def(id::invalidID, name, expression);
    VelmorCommand cmd;
    EXPECT_TRUE(m_mgr.CreateOutputVariable(def, Dsd(), &cmd)) << name.ToUtf8();
    return m_mgr.FindOutputVariable(name);
  }

  // Taken over as it is, without any check.
  OutputVariable* Adopt(const AString& name, const AString& expression, const ValueState& state = ValueState(1, 15, 1)) {
    // Nothing checks the text or the name, so tests can plant variables that do not parse, that
    // repeat a name or that nest too deep. ChangeOutputVariableID hands out the manager's next ID;
    // the test never deletes the object afterwards.
    auto* variable = new OutputVariable(name);
    variable->SetValueBaseText(expression, state);
    EXPECT_TRUE(m_mgr.ChangeOutputVariableID(variable));
    return variable;
  }

  // Lists every variable, with no solution filter, in the order the manager returns them. Tests
  // that adopt in sequence expect that order to follow the IDs handed out.
  std::vector<AString> Names() const {
    std::vector<OutputVariable*> all;
    m_mgr.GetOutputVariables(all, nullptr);
    std::vector<AString> names;
    for (const OutputVariable* v : all) names.push_back(v->GetName());
    return names;
  }

  // The one message posted since the last call, as (ID, first argument).
  static std::pair<int, AString> TakeMessage() {
    // Fails the test unless exactly one message was posted. If none was, it returns (0, empty).
    // Clearing at the end means the next call sees only later posts.
    std::pair<int, AString> out{0, AString()};
    const auto& posted = Messages().Posted();
    EXPECT_EQ(1u, posted.size());
    if (!posted.empty()) {
      out.first = posted[0].message.GetMessageID();
      if (!posted[0].message.GetArgs().empty()) out.second = posted[0].message.GetArgs()[0];
    }
    Messages().Clear();
    return out;
  }

  // Outlives m_mgr, which keeps only its address.
  refhost::ReferenceSolutionManager m_solutions;
  rep::OutputVariableMgr m_mgr{&m_solutions};
};

}  // namespace

// Adopt skips the duplicate-name check, so "VOUT" is held next to "vout". A search in either case
// returns the lower ID, 1.
TEST_F(OutputVariableMgrTest, NamesAreFoundWithoutCaseAndTheLowerIDWins) {
  OutputVariable* first = Adopt(L"vout", L"Gain");
  Adopt(L"VOUT", L"Gain*2");
  EXPECT_EQ(first, m_mgr.FindOutputVariable(L"VOUT"));
  EXPECT_EQ(first, m_mgr.GetOutputVariable(first->GetID()));
  EXPECT_EQ(nullptr, m_mgr.GetOutputVariable(99));
  // A variable that already holds an ID is refused a second one.
  EXPECT_FALSE(m_mgr.ChangeOutputVariableID(first));  // its ID is held already

  AString name;
  long id = 0;
  // The products interface answers the same lookups through out-parameters. It is case-insensitive
  // too: "Vout" finds ID 1.
  IOutputVariableMgrForProducts& products = *m_mgr.GetIOutputVariableMgrForProducts();
  EXPECT_TRUE(products.GetOutputVariableName(name, first->GetID()));
  EXPECT_EQ(AString(L"vout"), name);
  EXPECT_FALSE(products.GetOutputVariableName(name, 99));
  EXPECT_TRUE(products.GetOutputVariableID(id, L"Vout"));
  EXPECT_EQ(first->GetID(), id);
  EXPECT_FALSE(products.GetOutputVariableID(id, L"nothing"));
}

// IDs follow adoption order: B 1, A 2, C 3, D 4, E 5.
TEST_F(OutputVariableMgrTest, ListsForASolutionLeaveOutInvalidVariablesSilently) {
  Adopt(L"B", L"Gain*2");
  Adopt(L"A", L"Gain+");     // does not parse
  Adopt(L"C", L"Label");     // not a number
  // D uses B, which is valid under solution 10, so D counts as valid too.
  Adopt(L"D", L"S11+B");
  Adopt(L"E", L"SolVar+1");  // over a variable that the solution defines
  EXPECT_EQ((std::vector<AString>{L"B", L"A", L"C", L"D", L"E"}), Names());

  std::vector<AString> names;
  const DesignSolutionDefinition dsd = Dsd();
  // Filtering by a definition drops A, which does not parse, and C, which is not a number. That
  // leaves B, D and E, with IDs 1, 4 and 5.
  m_mgr.GetIOutputVariableMgrForProducts()->GetOutputVariableNames(names, &dsd);
  EXPECT_EQ((std::vector<AString>{L"B", L"D", L"E"}), names);
  std::vector<long> ids;
  m_mgr.GetIOutputVariableMgrForProducts()->GetOutputVariableIDs(ids, &dsd);
  EXPECT_EQ((std::vector<long>{1, 4, 5}), ids);
  std::vector<OutputVariable*> variables;
  m_mgr.GetOutputVariables(variables, &dsd);
  EXPECT_EQ(3u, variables.size());
  // The filtering posts no message for the variables it drops.
  EXPECT_TRUE(Messages().Delivered().empty());

  // The output vector must arrive empty. A vector holding one entry raises a soft assert, but the
  // five IDs are still appended, which gives a size of 6.
  ids = {5};
  m_mgr.GetIOutputVariableMgrForProducts()->GetOutputVariableIDs(ids, nullptr);
  EXPECT_SOFT_ASSERT("outVarIDVec.size() == 0");
  EXPECT_EQ(6u, ids.size());  // appended all the same
  m_mgr.GetIOutputVariableMgrForProducts()->GetOutputVariableNames(names, nullptr);
  EXPECT_SOFT_ASSERT("outVarNamesVec.size() == 0");
}

// Creating "Twice" first makes it an existing variable, so a new definition named "twice" can be
// refused.
TEST_F(OutputVariableMgrTest, DefinitionChecksAndTheirMessages) {
  Create(L"Twice", L"Gain*2");
  Messages().Clear();
  struct Case {
    const wchar_t* name;
    long solutionID;
    // Codes above 0 are message IDs expected with the definition's name as their first argument.
    int message;  // 0: accepted; -1: refused silently
  };
  const Case cases[] = {
      {L"NewName", 10, 0},
      {L"a+b", 10, 24575},    // two labels
      {L"1abc", 10, 24575},   // one label that is not the name
      {L"Gain", 10, 24558},   // a known quantity resolves: no label
      {L"twice", 10, 24558},  // so does an existing variable
      {L"SolVar", 10, 24558}, // and one the solution defines
      {L"NewName", 99, -1},   // no parser for a solution not held
  };
  // Every definition uses the expression "Gain". Only the name and the solution differ from case
  // to case.
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.name).ToUtf8());
    OutputVariableDefParams def(id::invalidID, c.name, L"Gain");
    EXPECT_EQ(c.message == 0, m_mgr.CheckOutputVariableDefinition(def, Dsd(c.solutionID)));
    // Accepted and silently refused cases must both leave the log empty.
    if (c.message <= 0) {
      EXPECT_TRUE(Messages().Posted().empty());
      continue;
    }
    EXPECT_EQ(std::make_pair(c.message, AString(c.name)), TakeMessage());
  }
}

// "Broken" is adopted with a text that does not parse, so an expression that uses it can be
// refused.
TEST_F(OutputVariableMgrTest, ExpressionValidationAndItsMessages) {
  Create(L"Twice", L"Gain*2");
  Adopt(L"Broken", L"Gain+");
  Messages().Clear();
  struct Case {
    const wchar_t* name;
    const wchar_t* expression;
    long solutionID;
    int message;
    const wchar_t* argument;
  };
  // The name matters only where it clashes: a name that the expression itself reads back, directly
  // or through the solution's own SolVar, is refused with the name as argument. Every other
  // refusal carries the expression text.
  const Case cases[] = {
      {L"X", L"Gain*2+S11", 10, 0, L""},
      {L"X", L"Twice+1", 10, 0, L""},
      {L"X", L"SolVar*2", 10, 0, L""},               // a variable that the solution defines
      {L"solvar", L"SolVar*2", 10, 24576, L"solvar"},
      {L"X", L"Gain+", 10, 24559, L"Gain+"},
      {L"X", L"Label", 10, 24559, L"Label"},         // a text, not a number
      {L"X", L"Broken*2", 10, 24559, L"Broken*2"},   // uses a variable that does not parse
      {L"twice", L"Twice*2", 10, 24576, L"twice"},   // refers to itself
      {L"X", L"Gain", 99, 24559, L"Gain"},           // no such solution
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.expression).ToUtf8());
    OutputVariableDefParams def(id::invalidID, c.name, c.expression);
    EXPECT_EQ(c.message == 0, m_mgr.ValidateOutputVariableExpression(def, Dsd(c.solutionID)));
    if (c.message == 0) {
      EXPECT_TRUE(Messages().Posted().empty());
      continue;
    }
    EXPECT_EQ(std::make_pair(c.message, AString(c.argument)), TakeMessage());
  }
}

// Each case builds a fresh manager holding only "Kept" (text "Gain", ID 1). It runs one operation
// on a fresh command, ends the command, then applies the undo and redo steps before the command
// goes out of scope.
TEST_F(OutputVariableMgrTest, EditsWithUndoRedoAndTheCommandsEnd) {
  enum Op { kCreate, kEdit, kDelete };
  enum Step { kUndo, kRedo };
  struct Case {
    Op op;
    std::vector<Step> steps;
    std::vector<AString> namesAfter;
    // nullptr means "Kept" must be absent when the steps are done.
    const wchar_t* textOfKeptAfter;  // expression of "Kept" after the steps
    // Expected second flag word of the command info: 16 for create, 4 for edit, 8 for delete, as
    // listed in the cases.
    unsigned subType;
    const char* why;
  };
  const Case cases[] = {
      {kCreate, {}, {L"Kept", L"New"}, L"Gain", 16, "create"},
      {kCreate, {kUndo}, {L"Kept"}, L"Gain", 16, "create, undo: the command deletes the variable"},
      {kCreate, {kUndo, kRedo}, {L"Kept", L"New"}, L"Gain", 16, "create, undo, redo"},
      {kEdit, {}, {L"Kept"}, L"S11*2", 4, "edit"},
      {kEdit, {kUndo}, {L"Kept"}, L"Gain", 4, "edit, undo"},
      {kEdit, {kUndo, kRedo}, {L"Kept"}, L"S11*2", 4, "edit, undo, redo"},
      {kDelete, {}, {}, nullptr, 8, "delete: the command deletes the variable"},
      {kDelete, {kUndo}, {L"Kept"}, L"Gain", 8, "delete, undo"},
      {kDelete, {kUndo, kRedo}, {}, nullptr, 8, "delete, undo, redo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A manager local to the case, so no case sees another's variables or IDs.
    rep::OutputVariableMgr mgr(&m_solutions);
    auto* kept = new OutputVariable(L"Kept");
    kept->SetValueBaseText(L"Gain", ValueState(1, 15, 1));
    ASSERT_TRUE(mgr.ChangeOutputVariableID(kept));
    const long keptID = kept->GetID();
    {
      VelmorCommand cmd;
      OutputVariableDefParams def(keptID, L"Kept", L"S11*2");
      // Create uses a new name and no ID. Edit and delete use Kept's own ID, and delete looks only
      // at the definition, not at the text.
      if (c.op == kCreate) def = OutputVariableDefParams(id::invalidID, L"New", L"Gain*2");
      const bool done = c.op == kCreate   ? mgr.CreateOutputVariable(def, Dsd(), &cmd)
                        : c.op == kEdit   ? mgr.EditOutputVariable(def, Dsd(), &cmd)
                                          : mgr.DeleteOutputVariable(def, &cmd);
      ASSERT_TRUE(done);
      // The operation attaches a COutputVarVlmrCmdInfo to the command. The first flag word is 2
      // for every operation.
      auto* info = dynamic_cast<COutputVarVlmrCmdInfo*>(cmd.GetInfo(26));
      ASSERT_NE(nullptr, info);
      EXPECT_EQ(2u, info->GetFlagWord(0));
      EXPECT_EQ(c.subType, info->GetFlagWord(1));
      // EndDo must come before Undo or Redo on the command.
      cmd.EndDo();
      for (Step s : c.steps) s == kUndo ? cmd.Undo() : cmd.Redo();
      // The command is destroyed here, taking what lies outside the map with it.
    }
    std::vector<OutputVariable*> all;
    mgr.GetOutputVariables(all, nullptr);
    std::vector<AString> names;
    for (const OutputVariable* v : all) names.push_back(v->GetName());
    EXPECT_EQ(c.namesAfter, names);
    const OutputVariable* keptAfter = mgr.GetOutputVariable(keptID);
    if (c.textOfKeptAfter) {
      // Edit and undo restore the same object in place rather than replacing it. An undone delete
      // brings back the same pointer.
      ASSERT_EQ(kept, keptAfter);  // the same object, edited in place
      EXPECT_EQ(AString(c.textOfKeptAfter), keptAfter->GetValueBaseText());
      if (c.op == kEdit) {
        // The parameter type follows the quantity in the text: S11 was added with ValueState(2,
        // ...), and Gain, restored by the undo, with ValueState(1, ...).
        EXPECT_EQ(c.steps.size() == 1 ? 1 : 2, keptAfter->GetParameterType());
      }
    } else {
      EXPECT_EQ(nullptr, keptAfter);
    }
  }
}

// A create followed by an edit on the same command shares one info. The subtype stays 16, from the
// create, and the ID is recorded as both new and edited.
TEST_F(OutputVariableMgrTest, TheFirstChangeNamesTheInfoAndOthersAddToIt) {
  VelmorCommand cmd;
  OutputVariableDefParams def(id::invalidID, L"New", L"Gain*2");
  ASSERT_TRUE(m_mgr.CreateOutputVariable(def, Dsd(), &cmd));
  const long id = m_mgr.FindOutputVariable(L"New")->GetID();
  def = OutputVariableDefParams(id, L"New", L"Gain*3");
  ASSERT_TRUE(m_mgr.EditOutputVariable(def, Dsd(), &cmd));
  auto* info = dynamic_cast<COutputVarVlmrCmdInfo*>(cmd.GetInfo(26));
  ASSERT_NE(nullptr, info);
  EXPECT_EQ(16u, info->GetFlagWord(1));
  EXPECT_TRUE(info->IsNewElement(id));
  EXPECT_TRUE(info->IsEditedElement(id));
  // Name matching in the info ignores case: "NEW" finds "New".
  EXPECT_TRUE(info->IsOutputVarEdited(L"NEW"));
  EXPECT_FALSE(info->IsOutputVarEdited(L"Other"));
  cmd.EndDo();
}

// Create, edit and delete all return false when given no command, and "Kept" stays untouched.
TEST_F(OutputVariableMgrTest, NothingChangesWithoutACommandOrAValidDefinition) {
  OutputVariable* kept = Create(L"Kept", L"Gain");
  OutputVariableDefParams create(id::invalidID, L"New", L"Gain*2");
  OutputVariableDefParams edit(kept->GetID(), L"Kept", L"S11");
  EXPECT_FALSE(m_mgr.CreateOutputVariable(create, Dsd(), nullptr));
  EXPECT_FALSE(m_mgr.EditOutputVariable(edit, Dsd(), nullptr));
  EXPECT_FALSE(m_mgr.DeleteOutputVariable(edit, nullptr));

  VelmorCommand cmd;
  // "Gain+" does not parse, so both the create and the edit of Kept are refused.
  OutputVariableDefParams broken(id::invalidID, L"New", L"Gain+");
  EXPECT_FALSE(m_mgr.CreateOutputVariable(broken, Dsd(), &cmd));
  broken.SetID(kept->GetID());
  EXPECT_FALSE(m_mgr.EditOutputVariable(broken, Dsd(), &cmd));
  EXPECT_FALSE(m_mgr.CreateOutputVariable(create, Dsd(99), &cmd));  // no parser for it
  // ID 77 is held by no variable. The edit raises a soft assert, and the delete returns false.
  OutputVariableDefParams missing(77, L"Gone", L"Gain");
  EXPECT_FALSE(m_mgr.EditOutputVariable(missing, Dsd(), &cmd));
  EXPECT_SOFT_ASSERT("outvar");
  EXPECT_FALSE(m_mgr.DeleteOutputVariable(missing, &cmd));
  // Refused calls leave no delta state, no undoable and no info on the command.
  EXPECT_EQ(0u, cmd.GetNumDeltaStates());
  EXPECT_EQ(0u, cmd.GetNumUndoables());
  EXPECT_EQ(nullptr, cmd.GetInfo(26));
  EXPECT_EQ(std::vector<AString>{L"Kept"}, Names());
  EXPECT_EQ(AString(L"Gain"), kept->GetValueBaseText());
  cmd.EndDo();
}

// A value elsewhere whose text reads the variable keeps it from being deleted.
TEST_F(OutputVariableMgrTest, AVariableInUseIsNotDeleted) {
  OutputVariable* used = Create(L"Used", L"Gain");
  auto holder = std::make_unique<Value>(Units::kNoUnit);
  {
    // The parser for the design solution must be installed, with its name space open, before
    // SetValueText for "Used" to resolve. Leaving the scope removes the parser, but holder keeps
    // its reference to "Used".
    rep::ParserForSolution parser(&m_solutions, &m_mgr, nullptr, Dsd());
    parser.OpenNameSpace();
    parser.Install();
    ASSERT_TRUE(holder->SetValueText(L"Used*3", Units::kNoUnit));
  }
  // Clearing here leaves only the refusal's message for TakeMessage.
  Messages().Clear();
  VelmorCommand cmd;
  OutputVariableDefParams def(used->GetID(), L"Used", L"Gain");
  EXPECT_FALSE(m_mgr.DeleteOutputVariable(def, &cmd));
  // The refusal posts message 17032 with the variable's name, and the variable stays held.
  EXPECT_EQ(std::make_pair(17032, AString(L"Used")), TakeMessage());
  EXPECT_EQ(used, m_mgr.GetOutputVariable(used->GetID()));
  // Once the only value that reads "Used" is gone, the same delete succeeds.
  holder.reset();
  EXPECT_TRUE(m_mgr.DeleteOutputVariable(def, &cmd));
  cmd.EndDo();
}

TEST_F(OutputVariableMgrTest, PastePreparationDropsKeepsAndRenumbers) {
  // The target holds T1, T2 and T3 with state (1, 15, 1) at IDs 1 to 3, and X with state (2, 15,
  // 1) at ID 4. Its next ID is therefore 5.
  rep::OutputVariableMgr target(&m_solutions);
  for (const wchar_t* name : {L"T1", L"T2", L"T3"}) {
    auto* v = new OutputVariable(name);
    v->SetValueBaseText(L"Gain", ValueState(1, 15, 1));
    target.ChangeOutputVariableID(v);
  }
  auto* x = new OutputVariable(L"X");
  x->SetValueBaseText(L"S11", ValueState(2, 15, 1));
  target.ChangeOutputVariableID(x);

  Adopt(L"keep", L"Gain");                         // ID 1
  Adopt(L"t2", L"Gain*2");                          // ID 2: the target's T2 stands for it
  Adopt(L"x", L"Gain", ValueState(1, 15, 1));       // ID 3: the target's X is complex
  // The call returns true even though it drops variables.
  EXPECT_TRUE(m_mgr.PrepareForPaste(target));
  // A second variable of a name the target holds would make the name stand for two: dropped.
  EXPECT_SOFT_ASSERT("0");
  std::vector<OutputVariable*> all;
  m_mgr.GetOutputVariables(all, nullptr);
  ASSERT_EQ(1u, all.size());
  EXPECT_EQ(AString(L"keep"), all[0]->GetName());
  // Only "keep" is left. It moves from ID 1 to the target's next ID, 5, and the ID lookup follows
  // the move.
  EXPECT_EQ(5, all[0]->GetID());  // the target's next ID
  EXPECT_EQ(all[0], m_mgr.GetOutputVariable(5));
}

// Writing puts the variables into an "OutputVariables" sub-block, in ID order, together with a
// next-ID item at the top level. Reading that block into a new manager must restore names, texts,
// states and IDs.
TEST_F(OutputVariableMgrTest, TheBlockRoundTrips) {
  Adopt(L"Seven", L"Gain*7");
  Adopt(L"Three", L"S11", ValueState(2, 15, 1));
  io::CBlock block(L"Project");
  m_mgr.DoDataExchange(block, false);
  const io::CBlock* sub = block.FindBlock(L"OutputVariables");
  ASSERT_NE(nullptr, sub);
  ASSERT_EQ(2u, sub->GetNumItems());
  EXPECT_EQ(AString(L"Seven"), sub->GetItemName(0));

  rep::OutputVariableMgr back(&m_solutions);
  EXPECT_EQ(io::kNoError, back.DoDataExchange(block, true));
  for (long id : {1L, 2L}) {
    const OutputVariable* a = m_mgr.GetOutputVariable(id);
    const OutputVariable* b = back.GetOutputVariable(id);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(a->GetName(), b->GetName());
    EXPECT_EQ(a->GetValueBaseText(), b->GetValueBaseText());
    EXPECT_EQ(a->GetValueState(), b->GetValueState());
  }
  io::CBlock again(L"Project");
  back.DoDataExchange(again, false);
  // Writing the manager that was read gives back a block equal to the first.
  EXPECT_EQ(block, again);  // names, expressions, IDs and the next ID

  rep::OutputVariableMgr empty(&m_solutions);
  io::CBlock emptyBlock(L"Project");
  empty.DoDataExchange(emptyBlock, false);
  // A manager with no variables writes only the next ID and no sub-block. Reading such a block
  // back returns no error.
  EXPECT_EQ(1u, emptyBlock.GetNumItems());  // only the next ID
  EXPECT_EQ(nullptr, emptyBlock.FindBlock(L"OutputVariables"));
  EXPECT_EQ(io::kNoError, back.DoDataExchange(emptyBlock, true));
}

TEST_F(OutputVariableMgrTest, DamagedBlocksLoadEveryReadableVariable) {
  // Writes one variable into a function item the way a save does: name, ID and text with state (1,
  // 15, 1).
  const auto item = [](const wchar_t* name, long id, const wchar_t* text) {
    OutputVariable v(name);
    v.SetID(id);
    v.SetValueBaseText(text, ValueState(1, 15, 1));
    io::CBlock_func f(name);
    v.WriteToFunc(f);
    return f;
  };
  struct Case {
    std::function<void(io::CBlock&)> damage;
    std::vector<AString> namesRead;
    const char* why;
  };
  // Each damage is inserted between A (ID 1, text "Gain") and B (ID 40), so a read that stopped at
  // the damage would lose B.
  const Case cases[] = {
      {[](io::CBlock& b) { b << io::CBlock_named_value(L"Plain", io::CBlock_value(3L)); }, {L"A", L"B"},
       "a plain value among the functions"},
      {[](io::CBlock& b) { b << io::CBlock_func(L"NoArgs"); }, {L"A", L"B"}, "a function without arguments"},
      {[&](io::CBlock& b) { b << item(L"Again", 1, L"Gain*9"); }, {L"A", L"B"}, "an ID repeated: the first stays"},
      {[&](io::CBlock& b) { b << item(L"Zero", 0, L"Gain"); }, {L"A", L"B"}, "an ID that no server issues"},
      {[&](io::CBlock& b) { b << item(L"Huge", 4000000000L, L"Gain"); }, {L"A", L"B"}, "an ID beyond 32 bits"},
      {[](io::CBlock& b) { b << io::CBlock(L"Nested"); }, {L"A", L"B"}, "a sub-block"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    io::CBlock sub(L"OutputVariables");
    sub << item(L"A", 1, L"Gain");
    c.damage(sub);
    sub << item(L"B", 40, L"Gain*2");
    io::CBlock block(L"Project");
    // The stored next ID, 3, is below B's ID, 40.
    block << io::CBlock_named_value(L"NextUniqueID", io::CBlock_value(3L));  // stale
    block << sub;
    rep::OutputVariableMgr mgr(&m_solutions);
    // For every kind of damage the read returns 1, not io::kNoError, while still loading A and B.
    EXPECT_EQ(1, mgr.DoDataExchange(block, true));
    std::vector<OutputVariable*> all;
    mgr.GetOutputVariables(all, nullptr);
    std::vector<AString> names;
    for (const OutputVariable* v : all) names.push_back(v->GetName());
    EXPECT_EQ(c.namesRead, names);
    EXPECT_EQ(AString(L"Gain"), mgr.GetOutputVariable(1)->GetValueBaseText());
    // New IDs come after every ID read.
    auto* added = new OutputVariable(L"Added");
    ASSERT_TRUE(mgr.ChangeOutputVariableID(added));
    // The highest ID read is 40, which beats the stale 3, so the next ID handed out is 41.
    EXPECT_EQ(41, added->GetID());
  }
}

// The next ID after a read is the stored value if it is usable and above every ID read, otherwise
// one past the highest ID read, or 1 when no variable is held.
TEST_F(OutputVariableMgrTest, ADamagedNextIDGivesWayToUsableIDs) {
  struct Case {
    long next;
    long variableID;  // 0: none
    long expected;
  };
  // Traced: -5 and 0 with no variables give 1. 9000000000 with ID 3 gives 4, as does 2 with ID 3.
  // 10 with ID 3 is kept as 10.
  const Case cases[] = {{-5, 0, 1}, {0, 0, 1}, {9000000000L, 3, 4}, {2, 3, 4}, {10, 3, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    io::CBlock block(L"Project");
    block << io::CBlock_named_value(L"NextUniqueID", io::CBlock_value(c.next));
    if (c.variableID != 0) {
      OutputVariable v(L"Kept");
      v.SetID(c.variableID);
      v.SetValueBaseText(L"Gain", ValueState(1, 15, 1));
      io::CBlock sub(L"OutputVariables");
      io::CBlock_func item(L"Kept");
      v.WriteToFunc(item);
      sub << item;
      block << sub;
    }
    rep::OutputVariableMgr mgr(&m_solutions);
    EXPECT_EQ(io::kNoError, mgr.DoDataExchange(block, true));
    auto* added = new OutputVariable(L"Added");
    ASSERT_TRUE(mgr.ChangeOutputVariableID(added));
    EXPECT_EQ(c.expected, added->GetID());
  }
}

// The other manager writes "New" at ID 1, which is the ID that "Old" holds here.
TEST_F(OutputVariableMgrTest, ReadingOverAHeldIDKeepsTheHeldObject) {
  OutputVariable* held = Adopt(L"Old", L"Gain");
  io::CBlock block(L"Project");
  {
    rep::OutputVariableMgr other(&m_solutions);
    auto* v = new OutputVariable(L"New");
    v->SetValueBaseText(L"S11", ValueState(2, 15, 1));
    other.ChangeOutputVariableID(v);
    other.DoDataExchange(block, false);
  }
  // The read updates the held object in place: same pointer, with the name, text and parameter
  // type of "New".
  EXPECT_EQ(io::kNoError, m_mgr.DoDataExchange(block, true));
  EXPECT_EQ(held, m_mgr.GetOutputVariable(held->GetID()));
  EXPECT_EQ(AString(L"New"), held->GetName());
  EXPECT_EQ(AString(L"S11"), held->GetValueBaseText());
  EXPECT_EQ(2, held->GetParameterType());
}

// "Text" reads "Gain" but is stored with state (10, 15, 1), so its evaluation is refused.
TEST_F(OutputVariableMgrTest, EvaluationChecksAndTheirMessages) {
  Create(L"Twice", L"Gain*2");
  Adopt(L"Text", L"Gain", ValueState(10, 15, 1));  // stored as another type than its text gives
  Messages().Clear();
  refhost::ReferenceDesign design;
  struct Case {
    const wchar_t* name;
    const wchar_t* key;
    long solutionID;
    bool withDesign;
    // For the cases that post nothing, evaluation is reached and stops at a soft assert, because
    // solution 10 has no sweep of L.
    int message;  // 0: no message; with a design the evaluation is reached and finds no sweep of L
    const wchar_t* argument;
  };
  // In order, these cases cover an empty name, a name that no variable holds, a stored state that
  // does not match the text, no design object, a key naming Q that the solution does not have, an
  // empty key, and a key on L.
  const Case cases[] = {
      {L"", L"", 10, true, 24583, L""},
      {L"Nobody", L"", 10, true, 24555, L"Nobody"},
      {L"Text", L"", 10, true, 24618, L"Text"},
      {L"Twice", L"L=3mm", 10, false, 0, L""},  // no design object
      {L"Twice", L"Q=3mm", 10, true, 24605, L"Q=3mm"},
      {L"Twice", L"", 10, true, 0, L""},
      {L"Twice", L"L=3mm", 10, true, 0, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.name).ToUtf8() + " " + AString(c.key).ToUtf8());
    Value result;
    OutputVariableDefParams def(id::invalidID, c.name, L"Gain*2");
    // Every case returns false, including those that reach evaluation.
    EXPECT_FALSE(m_mgr.EvaluateOutputVariable(result, c.key, def, Dsd(c.solutionID), c.withDesign ? &design : nullptr));
    if (c.message == 0) {
      EXPECT_TRUE(Messages().Posted().empty());
      if (c.withDesign) {
        EXPECT_SOFT_ASSERT("subsweepDef.Size()>0");
      }
      continue;
    }
    EXPECT_EQ(std::make_pair(c.message, AString(c.argument)), TakeMessage());
  }

  // A solution without variables gives no values to evaluate at.
  m_solutions.FindSolution(11)->AddQuantity(L"Gain", ValueState(1, 15, 1));
  // Once solution 11 holds Gain, "Gain*2" parses there, but with no variables the evaluation is
  // refused with message 24748.
  Value result;
  OutputVariableDefParams def(id::invalidID, L"Twice", L"Gain*2");
  EXPECT_FALSE(m_mgr.EvaluateOutputVariable(result, L"", def, Dsd(11), &design));
  EXPECT_EQ(std::make_pair(24748, AString(L"Twice")), TakeMessage());

  // The products interface gives the same results by name, with the key passed as empty
  // VariableValues.
  IOutputVariableMgrForProducts& products = *m_mgr.GetIOutputVariableMgrForProducts();
  EXPECT_FALSE(products.EvaluateOutputVariable(result, L"Nobody", VariableValues(), Dsd(), &design));
  EXPECT_EQ(std::make_pair(24555, AString(L"Nobody")), TakeMessage());
  EXPECT_FALSE(products.EvaluateOutputVariable(result, L"Twice", VariableValues(), Dsd(11), &design));
  EXPECT_EQ(std::make_pair(24748, AString(L"Twice")), TakeMessage());
  // Without a design object nothing is evaluated and nothing is posted.
  EXPECT_FALSE(products.EvaluateOutputVariable(result, L"Twice", VariableValues(), Dsd(), nullptr));
  EXPECT_FALSE(products.EvaluateOutputVariable(result, L"Twice", VariableValues(), Dsd(), &design));
  EXPECT_SOFT_ASSERT("subsweepDef.Size()>0");
  EXPECT_TRUE(Messages().Posted().empty());

  // An expression over a variable that the solution defines is validated and reaches the evaluation.
  Create(L"FromSolution", L"SolVar*2");
  OutputVariableDefParams fromSolution(id::invalidID, L"FromSolution", L"SolVar*2");
  EXPECT_FALSE(m_mgr.EvaluateOutputVariable(result, L"", fromSolution, Dsd(), &design));
  EXPECT_SOFT_ASSERT("subsweepDef.Size()>0");
  EXPECT_TRUE(Messages().Posted().empty());
}

// A variable held at the top of the range leaves no ID that a read would take back: nothing new
// gets one, and what is saved reads back whole.
TEST_F(OutputVariableMgrTest, NoIDIsHandedOutThatAReadRefuses) {
  // ID 2147483646 is written into a block by hand, because ChangeOutputVariableID would never
  // reach it, and then read.
  OutputVariable top(L"Top");
  top.SetID(2147483646);
  top.SetValueBaseText(L"Gain", ValueState(1, 15, 1));
  io::CBlock sub(L"OutputVariables");
  io::CBlock_func item(L"Top");
  top.WriteToFunc(item);
  sub << item;
  io::CBlock block(L"Project");
  block << sub;
  ASSERT_EQ(io::kNoError, m_mgr.DoDataExchange(block, true));
  ASSERT_NE(nullptr, m_mgr.GetOutputVariable(2147483646));

  OutputVariableDefParams def(id::invalidID, L"New", L"Gain*2");
  VelmorCommand cmd;
  // With that ID held, the create is refused with message 24464 and the full text as its argument.
  EXPECT_FALSE(m_mgr.CreateOutputVariable(def, Dsd(), &cmd));
  EXPECT_EQ(std::make_pair(24464, AString(L"No ID is left for the output variable \"New\".")), TakeMessage());
  auto* other = new OutputVariable(L"Other");
  // Refused an ID, the variable is not taken, so the test deletes it itself.
  EXPECT_FALSE(m_mgr.ChangeOutputVariableID(other));
  delete other;

  rep::OutputVariableMgr pasted(&m_solutions);
  auto* p = new OutputVariable(L"Pasted");
  p->SetValueBaseText(L"Gain", ValueState(1, 15, 1));
  ASSERT_TRUE(pasted.ChangeOutputVariableID(p));
  // Pasting into m_mgr finds no ID for "Pasted". The call still returns true, drops the variable
  // and leaves "pasted" empty.
  EXPECT_TRUE(pasted.PrepareForPaste(m_mgr));
  EXPECT_EQ(std::make_pair(24464, AString(L"No ID is left for the output variable \"Pasted\".")), TakeMessage());
  std::vector<OutputVariable*> left;
  pasted.GetOutputVariables(left, nullptr);
  EXPECT_TRUE(left.empty());

  io::CBlock saved(L"Project");
  // The saved block carries ID 2147483646 and reads back with no error.
  m_mgr.DoDataExchange(saved, false);
  rep::OutputVariableMgr back(&m_solutions);
  EXPECT_EQ(io::kNoError, back.DoDataExchange(saved, true));
  EXPECT_EQ(Names(), (std::vector<AString>{L"Top"}));
  ASSERT_NE(nullptr, back.GetOutputVariable(2147483646));
}

// The name lookup ignores case: "solvar" finds SolVar and gives its text "Gain*3" with parameter
// type 1.
TEST_F(OutputVariableMgrTest, ValueStateOfAnExpressionTheSolutionDefines) {
  ValueState state;
  AString expression;
  EXPECT_TRUE(m_mgr.GetSolutionExpressionValueState(L"solvar", state, expression, Dsd()));
  EXPECT_EQ(AString(L"Gain*3"), expression);
  EXPECT_EQ(1, state.GetParameterType());
  EXPECT_FALSE(m_mgr.GetSolutionExpressionValueState(L"Undefined", state, expression, Dsd()));
  // A definition over solution 99 raises a soft assert and returns false.
  EXPECT_FALSE(m_mgr.GetSolutionExpressionValueState(L"SolVar", state, expression, Dsd(99)));
  EXPECT_SOFT_ASSERT("isde");
}

TEST_F(OutputVariableMgrTest, ReparsingFollowsQuantityRenamesWithUndo) {
  // Power must exist in solution 10 for the renamed text to parse.
  m_solutions.FindSolution(10)->AddQuantity(L"Power", ValueState(1, 15, 1));
  OutputVariable* v = Create(L"Twice", L"Gain*2");
  OutputVariable* other = Create(L"Other", L"S11");
  // The rename key "GAIN" matches "Gain" in the text, ignoring case.
  const IOutputVariableMgr::QuantityRenames renames{{L"GAIN", L"Power"}};

  // Without a command the reparse changes nothing.
  m_mgr.ReparseOutputVariables(renames, nullptr);
  EXPECT_EQ(AString(L"Gain*2"), v->GetValueBaseText());  // nothing without a command

  VelmorCommand cmd;
  // Only "Twice" contains Gain, so the command records a single undoable. "Other" keeps "S11".
  m_mgr.ReparseOutputVariables(renames, &cmd);
  EXPECT_EQ(AString(L"Power*2"), v->GetValueBaseText());
  EXPECT_EQ(AString(L"S11"), other->GetValueBaseText());
  EXPECT_EQ(1u, cmd.GetNumUndoables());
  cmd.EndDo();
  // Undo after EndDo restores the old text on the same object.
  cmd.Undo();
  EXPECT_EQ(AString(L"Gain*2"), v->GetValueBaseText());

  // No design solution under which the text parses.
  refhost::ReferenceSolutionManager none;
  // "lonely" is built over an empty solution manager, so no design solution exists under which
  // "Gain" parses, and the reparse raises a soft assert.
  rep::OutputVariableMgr lonely(&none);
  auto* orphan = new OutputVariable(L"Orphan");
  orphan->SetValueBaseText(L"Gain", ValueState(1, 15, 1));
  lonely.ChangeOutputVariableID(orphan);
  VelmorCommand cmd2;
  lonely.ReparseOutputVariables(renames, &cmd2);
  EXPECT_SOFT_ASSERT("ovParsed");
  cmd2.EndDo();
}

namespace {

// Wraps inner in the given number of parenthesis pairs: Nested("V0", 2) gives "((V0))".
AString Nested(const AString& inner, int pairs) {
  return AString(std::wstring(pairs, L'(')) + inner + AString(std::wstring(pairs, L')'));
}

// Builds the full text of the too-deep message, which is posted under ID 24464.
AString TooDeep(const wchar_t* name) {
  return AString(L"The output variable \"") + name +
         L"\" nests deeper than 400 levels, counting the output variables that it uses.";
}

}  // namespace

// Each of V1 and V2 nests 390 levels alone; through V0 and V1 they nest deeper than one expression may.
TEST_F(OutputVariableMgrTest, DefinitionsAndEditsNestNoDeeperThanTheCapThroughVariables) {
  // The depths in these tests agree with this count: a quantity leaf is 1, each parenthesis pair
  // or operator adds 1, and a variable leaf is that variable's depth plus 1. V0 is 1, and V1 is
  // 390 + 2 = 392.
  Create(L"V0", L"Gain");
  Create(L"V1", Nested(L"V0", 390));
  // V2 would be 390 + 393 = 783, which is over 400, so the create is refused and V2 is not held.
  OutputVariableDefParams v2(id::invalidID, L"V2", Nested(L"V1", 390));
  VelmorCommand cmd;
  EXPECT_FALSE(m_mgr.CreateOutputVariable(v2, Dsd(), &cmd));
  EXPECT_EQ(std::make_pair(24464, TooDeep(L"V2")), TakeMessage());
  EXPECT_EQ(nullptr, m_mgr.FindOutputVariable(L"V2"));

  OutputVariable* v0 = m_mgr.FindOutputVariable(L"V0");
  // V0 at depth 21 would make V1 390 + 22 = 412. The message names V1, and V0 keeps "Gain".
  OutputVariableDefParams deeper(v0->GetID(), L"V0", Nested(L"Gain", 20));
  EXPECT_FALSE(m_mgr.EditOutputVariable(deeper, Dsd(), &cmd));
  EXPECT_EQ(std::make_pair(24464, TooDeep(L"V1")), TakeMessage()) << "the variable that uses it passes the cap";
  EXPECT_EQ(AString(L"Gain"), v0->GetValueBaseText());

  // At depth 6, V0 makes V1 390 + 7 = 397, which is within the cap.
  OutputVariableDefParams shallow(v0->GetID(), L"V0", Nested(L"Gain", 5));
  EXPECT_TRUE(m_mgr.EditOutputVariable(shallow, Dsd(), &cmd));
  EXPECT_TRUE(Messages().Posted().empty());
}

TEST_F(OutputVariableMgrTest, AReadDropsTheVariablesThatNestTooDeep) {
  // Adopt skips the depth check, so V2, at 783, is written as it stands.
  Adopt(L"V0", L"Gain");
  Adopt(L"V1", Nested(L"V0", 390));
  Adopt(L"V2", Nested(L"V1", 390));
  Adopt(L"V3", L"V2+V0");
  Adopt(L"Other", L"Gain*2");
  io::CBlock block(L"Project");
  m_mgr.DoDataExchange(block, false);

  rep::OutputVariableMgr back(&m_solutions);
  // The read returns io::kConversionFailed and posts one message, for V2. V3, which uses V2, is
  // dropped without a message of its own.
  EXPECT_EQ(io::kConversionFailed, back.DoDataExchange(block, true));
  EXPECT_EQ(std::make_pair(24464, TooDeep(L"V2")), TakeMessage());
  std::vector<OutputVariable*> all;
  back.GetOutputVariables(all, nullptr);
  std::vector<AString> names;
  for (const OutputVariable* v : all) names.push_back(v->GetName());
  EXPECT_EQ((std::vector<AString>{L"V0", L"V1", L"Other"}), names);
}

namespace {

// The variables of a read of `variables`, each (name, text), by name.
std::vector<AString> NamesAfterRead(refhost::ReferenceSolutionManager& solutions,
                                    const std::vector<std::pair<AString, AString>>& variables) {
  // The variables are adopted into one manager without checks, written, then read by another.
  // Depth refusals during the read post their messages to the shared log.
  rep::OutputVariableMgr written(&solutions);
  for (const auto& [name, text] : variables) {
    auto* v = new OutputVariable(name);
    v->SetValueBaseText(text, ValueState(1, 15, 1));
    EXPECT_TRUE(written.ChangeOutputVariableID(v));
  }
  io::CBlock block(L"Project");
  written.DoDataExchange(block, false);
  rep::OutputVariableMgr read(&solutions);
  read.DoDataExchange(block, true);
  std::vector<OutputVariable*> all;
  read.GetOutputVariables(all, nullptr);
  std::vector<AString> names;
  for (const OutputVariable* v : all) names.push_back(v->GetName());
  return names;
}

}  // namespace

// One expression nests at most 400 levels, counted through the variables it uses: reached by
// parentheses around a variable, or by a variable's own depth under a bare leaf.
TEST_F(OutputVariableMgrTest, TheCapTakesFourHundredLevelsAndRefusesOneMore) {
  // Each case uses a fresh solution manager, so the IDs and variables of one case never reach the
  // next.
  struct Case {
    AString used, user;
    bool taken;
  };
  // Taken cases all total 400: 398 pairs around leaf U (2) over Gain; U at 397 + 1 = 398 with U*2
  // giving 1 + 399; U at 399 read bare as 400. Each refused case is one level more.
  const Case cases[] = {
      {L"Gain", Nested(L"U", 398), true},
      {L"Gain", Nested(L"U", 399), false},
      {Nested(L"Gain", 397), L"U*2", true},
      {Nested(L"Gain", 398), L"U*2", false},
      {Nested(L"Gain", 398), L"U", true},
      {Nested(L"Gain", 399), L"U", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user.ToUtf8().substr(0, 8) + " over " + c.used.ToUtf8().substr(0, 8));
    refhost::ReferenceSolutionManager solutions;
    solutions.AddSolution(10, L"Run1").AddQuantity(L"Gain", ValueState(1, 15, 1));
    solutions.AddDesignSolutionDefinition(Dsd());
    rep::OutputVariableMgr mgr(&solutions);
    VelmorCommand cmd;
    OutputVariableDefParams used(id::invalidID, L"U", c.used);
    ASSERT_TRUE(mgr.CreateOutputVariable(used, Dsd(), &cmd));
    OutputVariableDefParams user(id::invalidID, L"W", c.user);
    // A refused create posts exactly one message, naming W.
    EXPECT_EQ(c.taken, mgr.CreateOutputVariable(user, Dsd(), &cmd));
    if (c.taken) {
      const OutputVariable* w = mgr.FindOutputVariable(L"W");
      ASSERT_NE(nullptr, w);
      EXPECT_EQ(400, w->GetNestingDepth());
      EXPECT_TRUE(Messages().Posted().empty());
    } else {
      EXPECT_EQ(std::make_pair(24464, TooDeep(L"W")), TakeMessage());
    }

    // An edit to the same text, and a read of it.
    OutputVariableDefParams shallow(mgr.FindOutputVariable(L"U")->GetID(), L"U", L"Gain");
    ASSERT_TRUE(mgr.EditOutputVariable(shallow, Dsd(), &cmd));
    OutputVariableDefParams back(mgr.FindOutputVariable(L"U")->GetID(), L"U", c.used);
    if (const OutputVariable* w = mgr.FindOutputVariable(L"W")) {
      OutputVariableDefParams again(w->GetID(), L"W", c.user);
      // A W that is held survives U being edited back to its original depth.
      EXPECT_TRUE(mgr.EditOutputVariable(again, Dsd(), &cmd));
      EXPECT_TRUE(mgr.EditOutputVariable(back, Dsd(), &cmd));
    } else if (c.user[0] != L'(') {
      EXPECT_TRUE(mgr.CreateOutputVariable(user, Dsd(), &cmd)) << "W nests little over the shallow U";
      EXPECT_FALSE(mgr.EditOutputVariable(back, Dsd(), &cmd));
      EXPECT_EQ(std::make_pair(24464, TooDeep(L"W")), TakeMessage());
    }
    // The read keeps U and keeps W only if W passes the cap, which posts one message per refused
    // W.
    const std::vector<AString> read = NamesAfterRead(solutions, {{L"U", c.used}, {L"W", c.user}});
    EXPECT_EQ(c.taken ? 2u : 1u, read.size());
    if (!c.taken) {
      EXPECT_EQ(std::make_pair(24464, TooDeep(L"W")), TakeMessage());
    }
    EXPECT_TRUE(Messages().Posted().empty());
  }
}

// The solution defines SolVar: its parser reads that one, however deep the user's SolVar nests.
TEST_F(OutputVariableMgrTest, ANameTheSolutionsOwnVariableTakesCountsNoDepthOfTheUsersVariable) {
  // Adopting under the name SolVar bypasses the name check. Its depth is 389 + 2 = 391, which the
  // no-op edit of Base computes.
  OutputVariable* base = Create(L"Base", L"Gain");
  OutputVariable* users = Adopt(L"SolVar", Nested(L"Base", 389));
  OutputVariableDefParams same(base->GetID(), L"Base", L"Gain");
  VelmorCommand cmd;
  ASSERT_TRUE(m_mgr.EditOutputVariable(same, Dsd(), &cmd));
  ASSERT_EQ(391, users->GetNestingDepth());
  // Under solution 10, "SolVar" in V's text resolves to the solution's own SolVar, so V does not
  // count the user's 391.
  const OutputVariable* v = Create(L"V", Nested(L"SolVar", 20));
  ASSERT_NE(nullptr, v);
  EXPECT_TRUE(Messages().Posted().empty());
  EXPECT_LT(v->GetNestingDepth(), 30);

  // Base grows past what the user's SolVar could take; V does not read it.
  OutputVariableDefParams deeper(base->GetID(), L"Base", Nested(L"Gain", 20));
  EXPECT_FALSE(m_mgr.EditOutputVariable(deeper, Dsd(), &cmd)) << "the user's SolVar would nest too deep";
  EXPECT_EQ(std::make_pair(24464, TooDeep(L"SolVar")), TakeMessage());
  EXPECT_EQ(391, users->GetNestingDepth()) << "given back after the refusal";
}

// An undo gives V0 back its text, not V1 the depth it had: a create over V1 counts V1 as it is now.
TEST_F(OutputVariableMgrTest, ADepthThatAnUndoLeftBehindRefusesNothing) {
  // Editing V0 to depth 6 raises V1 to 397. The undo gives V0 "Gain" back, and V1 must be counted
  // again at 392.
  OutputVariable* v0 = Create(L"V0", L"Gain");
  Create(L"V1", Nested(L"V0", 390));
  VelmorCommand deeper;
  OutputVariableDefParams edited(v0->GetID(), L"V0", Nested(L"Gain", 5));
  ASSERT_TRUE(m_mgr.EditOutputVariable(edited, Dsd(), &deeper));
  deeper.EndDo();
  deeper.Undo();
  ASSERT_EQ(AString(L"Gain"), v0->GetValueBaseText());

  // V2 is 7 + 393 = 400, exactly the cap, so it is taken. A stale V1 depth of 397 would have
  // refused it.
  const OutputVariable* v2 = Create(L"V2", Nested(L"V1", 7));
  ASSERT_NE(nullptr, v2);
  EXPECT_EQ(400, v2->GetNestingDepth());
  EXPECT_TRUE(Messages().Posted().empty());
}
