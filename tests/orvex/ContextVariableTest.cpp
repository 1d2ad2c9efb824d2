/*
 * Tests ContextVariable, an output variable whose text is parsed against a test Parser of
 * quantities and other output variables. Activate parses the text and counts calls. Deactivate
 * must be called as often before the variable is inactive, and values are read with a parser
 * installed. The tests cover units and kinds, cycles, message walks that list quantities and
 * variables, and copying. They also check that each variable is evaluated once per evaluation and
 * that nesting depth is counted through variables against a 400-level limit. Helpers build
 * variables from text and chains where each variable names the one before.
 */
#include "orvex/values/ContextVariable.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "RepTest.h"
#include "ValueTestDoubles.h"
#include "orvex/values/IVariableNameSpaceSetupper.h"
#include "orvex/values/VariableNameSpace.h"
#include "orvex/values/VariableValuesContext.h"

using testvalues::Parser;
using testvalues::Quantity;

namespace {

ContextVariable MakeVariable(const wchar_t* name, const wchar_t* text, Units::FullUnitType units = Units::kNoUnit) {
  ContextVariable v(name);
  // The state's unit type is taken from the unit, so an output variable defaults to one without a
  // unit.
  v.SetValueBaseText(text, ValueState(1, Units::GetUnitType(units), 1, units));
  return v;
}

class OneVariableSetupper : public IVariableNameSpaceSetupper {
public:
  // Both setups add the same one variable, so a parse and a text regeneration see the same name
  // space.
  explicit OneVariableSetupper(Variable* v) : m_v(v) {}
  void SetupForTextRegeneration(VariableNameSpace& ns) override { ns.AddVariable(m_v); }
  void Setup(VariableNameSpace& ns) override { ns.AddVariable(m_v); }

private:
  Variable* m_v;
};

}  // namespace

TEST(ContextVariable, ActivationIsCountedAndEvaluatesInItsUnits) {
  Parser p;
  Quantity* s11 = p.AddQuantity(L"S11", val::kDoubleParam, Units::kMHz);
  p.SetNumber(s11, AComplex<double>(1500.0, 0.0));
  ContextVariable ov = MakeVariable(L"OV1", L"S11*2", Units::kGHz);
  EXPECT_EQ(val::kDoubleParam, ov.GetParameterType());
  EXPECT_EQ(Units::kGHz, ov.GetUnits());
  EXPECT_EQ(AString(L"OV1"), ov.GetValueText());

  // An inactive variable reads NaN and complains.
  EXPECT_TRUE(std::isnan(ov.GetValue()));
  EXPECT_SOFT_ASSERT("IsActive()");
  ASSERT_TRUE(ov.Activate(&p, nullptr));
  EXPECT_EQ(nullptr, Value::GetValueParser());  // installed only while the text was parsed
  // A second activation only counts; the parse from the first is kept.
  EXPECT_TRUE(ov.Activate(nullptr, nullptr));
  EXPECT_EQ(2, ov.GetActivationCount());
  {
    InstalledParserScope installed(&p);
    // S11 is 1500 MHz, doubled to 3000 MHz, answered in the variable's GHz as 3.
    EXPECT_EQ(3.0, ov.GetValue());
  }
  ov.Deactivate();
  EXPECT_TRUE(ov.IsActive());
  ov.Deactivate();
  EXPECT_FALSE(ov.IsActive());
  // After the last deactivation the parse no longer holds S11.
  EXPECT_EQ(0u, s11->RefCount());
  ov.Deactivate();
  EXPECT_SOFT_ASSERT("IsActive()");

  ContextVariable broken = MakeVariable(L"OV2", L"S11+nobody");
  EXPECT_FALSE(broken.Activate(&p, nullptr));
  EXPECT_FALSE(broken.IsActive());
}

TEST(ContextVariable, ActivationUsesTheSetuppersNameSpace) {
  Parser p;
  Variable a(L"a", Units::kNoUnit);
  OneVariableSetupper setupper(&a);
  ContextVariable ov = MakeVariable(L"OV", L"A*2");
  // With no setupper, the name space lacks a, so the text A*2 does not parse; with it, the parse
  // resolves A to a.
  EXPECT_FALSE(ov.Activate(&p, nullptr));
  ASSERT_TRUE(ov.Activate(&p, &setupper));
  EXPECT_EQ(nullptr, VariableNameSpace::GetCurrent());
  // a is 4 for this scope, so OV reads 4 * 2 = 8.
  VariableValueContext at(&a, Value(4.0, Units::kNoUnit));
  EXPECT_EQ(8.0, ov.GetValue());
  ov.Deactivate();
}

TEST(ContextVariable, ACycleEndsWithAnAssertion) {
  Parser p;
  ContextVariable ov1 = MakeVariable(L"OV1", L"OV2+1");
  ContextVariable ov2 = MakeVariable(L"OV2", L"OV1*2");
  p.AddOutputVariable(&ov1);
  p.AddOutputVariable(&ov2);
  // Each parses, since each names a variable the parser knows; the cycle only shows on evaluation.
  ASSERT_TRUE(ov1.Activate(&p, nullptr));
  ASSERT_TRUE(ov2.Activate(&p, nullptr));
  EXPECT_TRUE(std::isnan(ov1.GetValue()));
  EXPECT_SOFT_ASSERT("!\"output variable cycle\"");
  // While ov2's active parse refers to ov1, ov1 may not be deleted; both are deletable once
  // deactivated.
  EXPECT_FALSE(ov1.OKtoDelete());
  ov1.Deactivate();
  ov2.Deactivate();
  EXPECT_TRUE(ov1.OKtoDelete());
  EXPECT_TRUE(ov2.OKtoDelete());
}

TEST(ContextVariable, QuantitiesInsideOutputVariablesAreListed) {
  Parser p;
  p.AddQuantity(L"S11");
  p.AddQuantity(L"S21");
  ContextVariable ov1 = MakeVariable(L"OV1", L"S21*2");
  ContextVariable a = MakeVariable(L"A", L"B+S11");
  ContextVariable b = MakeVariable(L"B", L"A");
  for (ContextVariable* v : {&ov1, &a, &b}) p.AddOutputVariable(v);
  InstalledParserScope installed(&p);
  {
    Value v(L"S11+OV1", Units::kNoUnit);
    ASSERT_TRUE(v.IsValidText());
    // The Value naming OV1 holds it until v leaves the scope at 656.
    EXPECT_FALSE(ov1.OKtoDelete());
    ReferencedPostprocessingQuantityMsg m;
    v.ReceiveMsg(m);
    std::vector<AString> names;
    m.GetSimValueQuantities(names);
    // S21 is listed through OV1's text though the Value names only S11 and OV1.
    EXPECT_EQ((std::vector<AString>{L"S11", L"S21"}), names);
    std::vector<ContextVariable*> ovs;
    m.GetOutputVariables(ovs);
    EXPECT_EQ(std::vector<ContextVariable*>{&ov1}, ovs);
  }
  EXPECT_TRUE(ov1.OKtoDelete());
  {
    Value v(L"A", Units::kNoUnit);
    ReferencedPostprocessingQuantityMsg m;
    v.ReceiveMsg(m);  // A and B refer to each other: the walk still ends
    std::vector<ContextVariable*> ovs;
    m.GetOutputVariables(ovs);
    EXPECT_EQ((std::vector<ContextVariable*>{&a, &b}), ovs);
    std::vector<AString> names;
    m.GetSimValueQuantities(names);
    EXPECT_EQ(std::vector<AString>{L"S11"}, names);
  }
}

TEST(ContextVariable, OtherMessagesGoThroughOnlyWhenAsked) {
  Parser p;
  Variable x(L"x", Units::kNoUnit);
  VariableNameSpace ns(1, 1, 0);
  ns.AddVariable(&x);
  const long id = DatasetServer::GetDesignDatasetServer()->AddDataset(L"Loss");
  ContextVariable ov = MakeVariable(L"OV", L"table(Loss, Freq)+x");
  p.AddOutputVariable(&ov);
  InstalledParserScope installed(&p);
  Value v(L"OV*2", Units::kNoUnit);
  ASSERT_TRUE(v.IsValidText());

  ReferencedDatasetMap refs;
  // With false the walk stops at OV and finds no dataset; with true it goes through OV's text to
  // Loss.
  v.GetReferencedDatasets(refs, false);
  EXPECT_TRUE(refs.empty());
  v.GetReferencedDatasets(refs, true);
  EXPECT_EQ((ReferencedDatasetMap{{DatasetServer::GetDesignDatasetServer(), {id}}}), refs);

  ReferencedVariablesMsg stop(false);
  v.ReceiveMsg(stop);
  std::vector<Variable*> vars;
  stop.GetVariables(vars);
  EXPECT_TRUE(vars.empty());
  ReferencedVariablesMsg through(true);
  v.ReceiveMsg(through);
  through.GetVariables(vars);
  // Freq comes in through table(Loss, Freq) and x through the + x in OV's text.
  EXPECT_EQ((std::vector<Variable*>{Value::GetIntrinsicVariable(L"Freq"), &x}), vars);
}

TEST(ContextVariable, CopiesCarryNoHoldersNorActivation) {
  Parser p;
  ContextVariable ov = MakeVariable(L"OV", L"1+1");
  ASSERT_TRUE(ov.Activate(&p, nullptr));
  p.AddOutputVariable(&ov);
  InstalledParserScope installed(&p);
  Value holder(L"OV", Units::kNoUnit);
  // A copy takes text and state but neither the Value holding ov nor its activation.
  ContextVariable copy(ov);
  EXPECT_EQ(AString(L"1+1"), copy.GetValueBaseText());
  EXPECT_EQ(ov.GetValueState(), copy.GetValueState());
  EXPECT_TRUE(copy.OKtoDelete());
  EXPECT_FALSE(copy.IsActive());
  ContextVariable assigned(L"other");
  assigned = ov;
  EXPECT_EQ(AString(L"OV"), assigned.GetName());
  // ov itself is unchanged by the copies and still reads 1 + 1.
  EXPECT_EQ(2.0, holder.GetValue());
  holder.Clear();
  ov.Deactivate();
}

namespace {

// Counts the reads of quantity values.
class CountingParser : public Parser {
public:
  // Each read of a quantity's value passes here before the base Parser answers it.
  AComplex<double> GetComplexValue(const ValueBase* asking) override {
    ++reads;
    return Parser::GetComplexValue(asking);
  }
  int reads = 0;
};

// V0 = `first`, and V1 to Vn each made by `next` from the name of the one before.
std::vector<std::unique_ptr<ContextVariable>> Chain(Parser& p, int n, const std::wstring& first,
                                                    const std::function<std::wstring(const std::wstring&)>& next) {
  std::vector<std::unique_ptr<ContextVariable>> chain;
  std::wstring text = first;
  for (int k = 0; k <= n; ++k) {
    const std::wstring name = L"V" + std::to_wstring(k);
    chain.push_back(std::make_unique<ContextVariable>(MakeVariable(name.c_str(), text.c_str())));
    p.AddOutputVariable(chain.back().get());
    // The next text is built from this variable's name, so V(k+1) names Vk.
    text = next(name);
  }
  return chain;
}

std::wstring Nested(const std::wstring& name, int pairs) {
  // Nested(L"V", 2) gives ((V)).
  return std::wstring(pairs, L'(') + name + std::wstring(pairs, L')');
}

}  // namespace

TEST(ContextVariable, EachVariableIsEvaluatedOncePerEvaluation) {
  CountingParser p;
  Quantity* q = p.AddQuantity(L"Q");
  p.SetNumber(q, AComplex<double>(1.5, 0.0));
  // Vk = V(k-1) + V(k-1), so V16 is 2^16 Q = 1.5 * 65536 and V15 is 1.5 * 32768; read naively, Q
  // would be read 2^16 times.
  auto chain = Chain(p, 16, L"Q", [](const std::wstring& v) { return v + L"+" + v; });
  for (auto& v : chain) ASSERT_TRUE(v->Activate(&p, nullptr));
  InstalledParserScope installed(&p);
  const Value top(L"V16*V15", Units::kNoUnit);
  EXPECT_EQ(1.5 * 65536 * 1.5 * 32768, top.GetValue());
  EXPECT_EQ(1, p.reads) << "every variable once, however often the chain uses it";
  // A read of one variable is a new evaluation and reads Q once more.
  EXPECT_EQ(1.5 * 65536, chain[16]->GetValue());
  EXPECT_EQ(2, p.reads);

  p.SetNumber(q, AComplex<double>(2.0, 0.0));
  // With Q = 2, V16 is 2 * 65536.
  EXPECT_EQ(2.0 * 65536, chain[16]->GetValue()) << "nothing is kept past one evaluation";
  for (auto& v : chain) v->Deactivate();
}

// K reads M through a value of its own, which opens no evaluation of its own inside V+K+V.
TEST(ContextVariable, ValuesNestedInAnEvaluationKeepItsVariablesOnce) {
  CountingParser p;
  Quantity* q = p.AddQuantity(L"Q");
  p.SetNumber(q, AComplex<double>(1.5, 0.0));
  p.SetNumber(p.AddQuantity(L"N", val::kIntParam), AComplex<double>(3.0, 0.0));
  ContextVariable v = MakeVariable(L"V", L"Q*2");
  ContextVariable m = MakeVariable(L"M", L"N");
  ContextVariable k = MakeVariable(L"K", L"M");
  for (ContextVariable* each : {&v, &m, &k}) {
    p.AddOutputVariable(each);
    ASSERT_TRUE(each->Activate(&p, nullptr));
  }
  // K takes N's integer kind through M.
  ASSERT_EQ(val::kIntParam, k.GetParameterType());
  InstalledParserScope installed(&p);
  const Value top(L"V+K+V", Units::kNoUnit);
  // V = 1.5 * 2 = 3, K = M = N = 3, so V + K + V = 9. After Q becomes 2 it is 4 + 3 + 4 = 11.
  EXPECT_EQ(9.0, top.GetValue());
  EXPECT_EQ(2, p.reads) << "Q once, N once";
  p.SetNumber(q, AComplex<double>(2.0, 0.0));
  EXPECT_EQ(11.0, top.GetValue());
  EXPECT_EQ(4, p.reads);
  EXPECT_EQ(4.0, v.GetValue()) << "nothing is kept past one evaluation";
  for (ContextVariable* each : {&k, &m, &v}) each->Deactivate();
}

TEST(ContextVariable, WalksVisitEachVariableOnce) {
  Parser p;
  p.AddQuantity(L"Q");
  auto chain = Chain(p, 16, L"Q", [](const std::wstring& v) { return v + L"+" + v; });
  InstalledParserScope installed(&p);
  const Value top(L"V16", Units::kNoUnit);
  const int before = p.Lookups();
  ReferencedPostprocessingQuantityMsg m;
  const_cast<Value&>(top).ReceiveMsg(m);
  std::vector<ContextVariable*> listed;
  m.GetOutputVariables(listed);
  EXPECT_EQ(17u, listed.size());
  // V0's text names Q once and V1..V16 each name the one before twice: 1 + 2 * 16 = 33 lookups.
  EXPECT_EQ(2 * 16 + 1, p.Lookups() - before) << "each inactive variable's text parsed once";
}

TEST(ContextVariable, TheKindIsThatOfTheActiveExpression) {
  Parser p;
  p.SetNumber(p.AddQuantity(L"S", val::kComplexParam), AComplex<double>(1.0, 2.0));
  p.SetNumber(p.AddQuantity(L"N", val::kIntParam), AComplex<double>(3.0, 0.0));
  ContextVariable complexNow = MakeVariable(L"C", L"S*2");  // defined while S was a double
  ContextVariable count = MakeVariable(L"K", L"N");
  for (ContextVariable* v : {&complexNow, &count}) {
    p.AddOutputVariable(v);
    ASSERT_TRUE(v->Activate(&p, nullptr));
  }
  InstalledParserScope installed(&p);
  EXPECT_EQ(val::kComplexParam, complexNow.GetParameterType());
  EXPECT_EQ(val::kComplexParam, complexNow.GetValueState().GetParameterType()) << "what a save writes";
  EXPECT_EQ(AComplex<double>(2.0, 4.0), complexNow.GetComplexValue());
  const Value im(L"imag(C)", Units::kNoUnit);
  // C is (1, 2) * 2 = (2, 4), so imag(C) is 4.
  EXPECT_EQ(4.0, im.GetValue());

  EXPECT_EQ(val::kIntParam, count.GetParameterType());
  EXPECT_EQ(3, count.GetIntValue());
  EXPECT_EQ(4.0, Value(L"K+1", Units::kNoUnit).GetValue());
  for (ContextVariable* v : {&complexNow, &count}) v->Deactivate();
}

TEST(ContextVariable, NestingCountsThroughVariables) {
  Parser p;
  p.SetNumber(p.AddQuantity(L"Q"), AComplex<double>(1.0, 0.0));
  auto chain = Chain(p, 3, L"Q", [](const std::wstring& v) { return Nested(v, 150); });
  ASSERT_TRUE(chain[0]->Activate(&p, nullptr));
  ASSERT_TRUE(chain[1]->Activate(&p, nullptr));
  ASSERT_TRUE(chain[2]->Activate(&p, nullptr));
  // Each text counts its parentheses plus one: V0 = Q is 1, V1 = 151 + 1 = 152, V2 = 151 + 152 =
  // 303.
  EXPECT_EQ(303, chain[2]->GetNestingDepth());
  // V3's own 151 plus V2's 303 is 454, past the limit.
  EXPECT_FALSE(chain[3]->Activate(&p, nullptr)) << "alone 151 levels, 454 through V2";
  InstalledParserScope installed(&p);
  // 91 + 303 = 394 stays within the limit; with 100 pairs 101 + 303 = 404 does not.
  EXPECT_TRUE(Value(AString(Nested(L"V2", 90).c_str()), Units::kNoUnit).IsValidText());
  EXPECT_FALSE(Value(AString(Nested(L"V2", 100).c_str()), Units::kNoUnit).IsValidText());
  for (int k = 2; k >= 0; --k) chain[k]->Deactivate();
}

TEST(ContextVariable, NothingRecursesPastTheCapWhatEverTheOrderOfActivation) {
  Parser p;
  p.SetNumber(p.AddQuantity(L"Q"), AComplex<double>(1.0, 0.0));
  auto chain = Chain(p, 400, L"Q", [](const std::wstring& v) { return Nested(v, 390); });
  // The last first: each parse sees the variable it uses before that one was ever parsed.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) ASSERT_TRUE((*it)->Activate(&p, nullptr));
  InstalledParserScope installed(&p);
  EXPECT_TRUE(std::isnan(chain.back()->GetValue()));
  // V1 is 391 + 1 = 392 levels, within the limit, so it evaluates.
  EXPECT_EQ(1.0, chain[1]->GetValue());
  ReferencedPostprocessingQuantityMsg active;
  // The walk over the active chain must end without recursing through all 401 variables.
  chain.back()->ReceiveMsg(active);
  for (auto& v : chain) v->Deactivate();

  ReferencedPostprocessingQuantityMsg inactive;
  chain.back()->ReceiveMsg(inactive);
  std::vector<ContextVariable*> listed;
  inactive.GetOutputVariables(listed);
  EXPECT_GT(listed.size(), 0u);
}

// Activated last first, neither parse knows the other's depth: evaluating stops where the two
// texts together nest past 400 levels, and not before.
TEST(ContextVariable, EvaluationTakesFourHundredLevelsThroughVariablesAndNoMore) {
  for (const auto& [inner, outer, evaluates] : {std::make_tuple(199, 199, true), std::make_tuple(200, 199, false)}) {
    // Levels are inner + 1 for U plus outer + 1 for W: 400 evaluates, 401 does not.
    SCOPED_TRACE(inner + outer + 2);
    Parser p;
    p.SetNumber(p.AddQuantity(L"Q"), AComplex<double>(3.0, 0.0));
    std::vector<std::unique_ptr<ContextVariable>> chain;
    chain.push_back(std::make_unique<ContextVariable>(MakeVariable(L"U", Nested(L"Q", inner).c_str())));
    chain.push_back(std::make_unique<ContextVariable>(MakeVariable(L"W", Nested(L"U", outer).c_str())));
    for (auto& v : chain) p.AddOutputVariable(v.get());
    // W is activated before U, so W's parse cannot see U's depth and only evaluation stops it.
    ASSERT_TRUE(chain[1]->Activate(&p, nullptr));
    ASSERT_TRUE(chain[0]->Activate(&p, nullptr));
    InstalledParserScope installed(&p);
    const double value = chain[1]->GetValue();
    if (evaluates)
      EXPECT_EQ(3.0, value);
    else
      EXPECT_TRUE(std::isnan(value)) << value;
    // U alone is always within the limit and reads Q.
    EXPECT_EQ(3.0, chain[0]->GetValue());
    chain[1]->Deactivate();
    chain[0]->Deactivate();
  }
}
