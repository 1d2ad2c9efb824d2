/*
 * Implements a named expression that other expressions read as a leaf. Activations are counted:
 * the first parses the stored text into m_active and the last frees it. Every read goes through
 * Read, which refuses a variable already being read (a cycle) and one whose tree no longer fits in
 * the depth left, kept in g_room along the chain of variables being evaluated. Numeric values are
 * computed in SI once per EvaluationScope serial and kept in m_evaluatedSI. Messages go into the
 * active parse, or into a temporary parse that the message holds until it is done.
 */
#include "orvex/values/ContextVariable.h"

#include <limits>

#include "orvex/core/Assert.h"
#include "orvex/values/ConstantValues.h"
#include "orvex/values/ExpressionParser.h"
#include "orvex/values/IValueParser.h"
#include "orvex/values/IVariableNameSpaceSetupper.h"
#include "orvex/values/ReferencedMessages.h"
#include "orvex/values/VariableNameSpace.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Sets a flag for its lifetime.
class BusyScope {
public:
  // Sets the flag back to false, not to a saved value: both users check that the flag is false
  // before entering. The destructor also clears it when the read or the message throws.
  explicit BusyScope(bool& flag) : m_flag(flag) { m_flag = true; }
  ~BusyScope() { m_flag = false; }

private:
  bool& m_flag;
};

// The depth still open to the variables that are evaluated or walked now: a variable's expression
// recurses into those of the variables it uses, so the cap of one tree holds along the chain.
int g_room = ExpressionParser::kMaxNestingDepth;

// Enters an expression `height` levels high for its lifetime, when there is room for it.
class NestingScope {
public:
  // Enters only when the whole height fits. With 10 levels of room left, a parse of height 4
  // leaves 6 to the variables its expression reads. One of height 12 is refused, and g_room stays
  // unchanged.
  explicit NestingScope(int height) : m_saved(g_room), m_entered(m_saved - height >= 0) {
    if (m_entered) g_room = m_saved - height;
  }
  // Restores the saved room whether or not it entered, so scopes must end in the reverse order of
  // their start, as automatic objects do.
  ~NestingScope() { g_room = m_saved; }
  bool Entered() const { return m_entered; }

private:
  int m_saved;
  bool m_entered;
};

}  // namespace

// Starts odd, so no scope is open. Values are kept only under the even serials from 2 up, so none
// matches it.
unsigned long ContextVariable::EvaluationScope::s_serial = 1;

ContextVariable::ContextVariable(const AString& name) : m_name(name) {}

// The copy starts without holders, activations, active parse, height or kept value: it is inactive
// until it is activated itself.
ContextVariable::ContextVariable(const ContextVariable& other)
    : ValueBase(other), m_name(other.m_name), m_text(other.m_text), m_state(other.m_state), m_depth(other.m_depth) {}

ContextVariable& ContextVariable::operator=(const ContextVariable& other) {
  m_name = other.m_name;
  m_text = other.m_text;
  m_state = other.m_state;
  m_depth = other.m_depth;
  return *this;
}

ContextVariable::~ContextVariable() = default;

void ContextVariable::SetValueBaseText(const AString& text, const ValueState& state) {
  m_text = text;
  m_state = state;
}

// Later activations only count. The parser and name space are set up before the parse so that the
// names in m_text resolve through them. On a parse failure, m_activations stays 0.
bool ContextVariable::Activate(IValueParser* parser, IVariableNameSpaceSetupper* setupper) {
  if (m_activations > 0) {
    ++m_activations;
    return true;
  }
  InstalledParserScope installed(parser);
  VariableNameSpace ns(1, 1, 0);
  if (setupper) ns.FillFrom(setupper);
  auto value = std::make_unique<Value>(Units::kNoUnit);
  if (!value->SetValueText(m_text, Units::kNoUnit)) return false;
  TakeParse(std::move(value));
  m_activations = 1;
  return true;
}

// True only when the new parse differs in type or depth from what was stored, so the caller learns
// whether readers of this variable need a reparse too. A failed parse also answers false.
bool ContextVariable::Reparse(IValueParser* parser, IVariableNameSpaceSetupper* setupper) {
  if (!m_active) return false;
  InstalledParserScope installed(parser);
  VariableNameSpace ns(1, 1, 0);
  if (setupper) ns.FillFrom(setupper);
  auto value = std::make_unique<Value>(Units::kNoUnit);
  if (!value->SetValueText(m_text, Units::kNoUnit)) return false;
  const bool changed =
      value->GetParameterType() != m_active->GetParameterType() || value->GetNestingDepth() != m_depth;
  TakeParse(std::move(value));
  return changed;
}

// Clearing m_evaluatedIn drops a value kept from the old parse. Without that, the current scope
// would still answer it.
void ContextVariable::TakeParse(std::unique_ptr<Value> value) {
  m_state.SetParameterType(value->GetParameterType());
  m_depth = value->GetNestingDepth();
  m_height = value->GetOwnNestingDepth();
  m_evaluatedIn = 0;
  m_active = std::move(value);
}

void ContextVariable::Deactivate() {
  ORVEX_ASSERT(IsActive());
  if (m_activations == 0) return;
  if (--m_activations == 0) m_active.reset();
}

val::ParameterType ContextVariable::GetParameterType() const {
  return m_active ? m_active->GetParameterType() : m_state.GetParameterType();
}

// The cycle test comes first: an expression that reaches back to this variable finds m_busy raised
// and answers `invalid`. The flag is raised only after room was granted, and both are undone when
// the read returns.
template <class T, class F>
inline T ContextVariable::Read(T invalid, F read) const {
  if (m_busy) {
    ORVEX_ASSERT(!"output variable cycle");
    return invalid;
  }
  ORVEX_ASSERT(IsActive());
  if (!m_active) return invalid;
  NestingScope nesting(m_height);
  if (!nesting.Entered()) return invalid;
  BusyScope busy(m_busy);
  return read(*m_active);
}

inline AComplex<double> ContextVariable::EvaluateIn(unsigned long serial) const {
  // Kept only when evaluated: neither a cycle nor a refusal for want of room is, so that a use
  // elsewhere meets its own.
  return Read(AComplex<double>(kNaN, kNaN), [this, serial](const Value& v) {
    m_evaluatedSI = v.GetSIComplexValueInOpenScope();
    m_evaluatedIn = serial;
    return m_evaluatedSI;
  });
}

// A kept value answers only under the current serial, which is even only while a scope is open.
// Outside any scope, this call opens one so that the variables read beneath it share it. Trace:
// s_serial 1 becomes 2, the value is kept under 2, and closing makes 3. The next outside call
// misses and evaluates again under 4.
inline AComplex<double> ContextVariable::EvaluateSI() const {
  const unsigned long serial = EvaluationScope::Serial();
  if (m_evaluatedIn == serial) return m_evaluatedSI;
  if (EvaluationScope::IsOpen()) return EvaluateIn(serial);
  EvaluationScope outermost;
  return EvaluateIn(EvaluationScope::Serial());
}

// Converts the real part alone: each link of a chain of variables is read here.
double ContextVariable::GetValue() const {
  const double si = EvaluateSI().real();
  return Units::ConvertFromSI(si, GetUnits());
}

AComplex<double> ContextVariable::GetComplexValue() const {
  const AComplex<double> si = EvaluateSI();
  const Units::FullUnitType u = GetUnits();
  return AComplex<double>(Units::ConvertFromSI(si.real(), u), Units::ConvertFromSI(si.imag(), u));
}

// Integer, character and enumeration reads go straight to the expression, with no SI conversion
// and nothing kept.
int ContextVariable::GetIntValue() const {
  return Read(IntValue::kInvalidValue, [](const Value& v) { return v.GetIntValue(); });
}

char ContextVariable::GetCharValue() const {
  return Read(CharValue::kInvalidValue, [](const Value& v) { return v.GetCharValue(); });
}

int ContextVariable::GetEnumValue() const {
  return Read(EnumValue::kInvalidValue, [](const Value& v) { return v.GetEnumValue(); });
}

// Postprocessing-quantity queries always enter the expression and also register this variable with
// the message. Variable and dataset queries enter only when the message asks to go through output
// variables. None of these three reaches the holders.
void ContextVariable::DoReceiveMsg(Msg& m) {
  switch (m.GetType()) {
    case msgtype::kReferencedPostprocessingQuantity:
      if (auto* q = dynamic_cast<ReferencedPostprocessingQuantityMsg*>(&m)) q->AddOutputVariable(this);
      PassIntoExpression(m);
      return;
    case msgtype::kReferencedVariables:
      if (auto* rv = dynamic_cast<ReferencedVariablesMsg*>(&m); rv && rv->GetThroughOutputVariables())
        PassIntoExpression(m);
      return;
    case msgtype::kReferencedDatasets:
      if (auto* rd = dynamic_cast<ReferencedDatasetsMsg*>(&m); rd && rd->GetThroughOutputVariables())
        PassIntoExpression(m);
      return;
    default:
      if (m.GetPassOn()) m_receivers.ReceiveMsg(m);
  }
}

void ContextVariable::PassIntoExpression(Msg& m) {
  // A message that comes back here while this variable passes one is dropped silently; a read in
  // the same case asserts.
  if (m_busy) return;
  BusyScope busy(m_busy);
  if (m_active) {
    NestingScope nesting(m_height);
    if (nesting.Entered()) m_active->ReceiveMsg(m);
    return;
  }
  // An inactive variable parses its text afresh for the message, with no name space filled and
  // only when a parser is installed.
  if (!Value::GetValueParser()) return;
  auto parsed = std::make_unique<Value>(Units::kNoUnit);
  if (!parsed->SetValueText(m_text, Units::kNoUnit)) return;
  NestingScope nesting(parsed->GetOwnNestingDepth());
  if (!nesting.Entered()) return;
  parsed->ReceiveMsg(m);
  // Kept until the message ends: a node freed now could come back at the same address and look
  // visited to this message.
  m.HoldUntilDone(std::move(parsed));
}
