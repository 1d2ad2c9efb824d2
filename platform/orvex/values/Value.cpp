/*
 * Holds one expression root and evaluates it afresh on each call. Attach stores the root's
 * CloneValueBase result and registers this value through AddRef; Detach unhooks it through
 * Release, and every setter detaches before filling type, depth, text and validity. Getters
 * evaluate ExprNode trees in SI and convert to the value's units, and read other roots through
 * their typed accessors chosen by element type; most numeric getters run inside a
 * ContextVariable::EvaluationScope. The installed value parser is one process-wide pointer that
 * the test hooks reset and check.
 */
#include "orvex/values/Value.h"

#include <climits>
#include <cmath>
#include <limits>

#include "orvex/core/TestHooks.h"
#include "orvex/values/ConstantValues.h"
#include "orvex/values/ContextVariable.h"
#include "orvex/values/ExpressionCompiler.h"
#include "orvex/values/ExpressionNodes.h"
#include "orvex/values/IValueColumnSource.h"
#include "orvex/values/ReferencedMessages.h"
#include "orvex/values/Variable.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A function-local static, so the pointer exists before any static initialiser or test hook
// touches it.
IValueParser*& InstalledParser() {
  static IValueParser* s = nullptr;
  return s;
}

void ResetParser() { InstalledParser() = nullptr; }

// Answers an empty string when no parser is installed, else clears the pointer and answers the
// message, so a leaked installation is reported once.
std::string ParserLeftOpen() {
  if (!InstalledParser()) return std::string();
  InstalledParser() = nullptr;
  return "a value parser is still installed\n";
}

const bool s_registered = orvex::test::RegisterGlobalState({"value parser", &ResetParser, &ParserLeftOpen});

// Lets the scalar paths below serve matrices: kStringMatrixParam gives kStringParam, and
// non-matrix types pass through unchanged.
val::ParameterType ElementType(val::ParameterType t) {
  if (t == val::kDoubleMatrixParam) return val::kDoubleParam;
  if (t == val::kComplexMatrixParam) return val::kComplexParam;
  if (t == val::kStringMatrixParam) return val::kStringParam;
  return t;
}

int RoundedInt(double d) {
  if (!std::isfinite(d)) return IntValue::kInvalidValue;
  double r = std::round(d);
  if (r <= static_cast<double>(INT_MIN) || r > static_cast<double>(INT_MAX)) return IntValue::kInvalidValue;
  return static_cast<int>(r);
}

AComplex<double> ConvertComplex(const AComplex<double>& c, Units::FullUnitType from, Units::FullUnitType to) {
  return AComplex<double>(Units::Convert(c.real(), from, to), Units::Convert(c.imag(), from, to));
}

}  // namespace

Value::Value() : m_units(Units::kNoUnit) {}

Value::Value(Units::FullUnitType units) : m_units(units) {}

// m_units is set in the initialiser list before the assignment runs, so the number is read in
// `units`.
Value::Value(double numberInUnits, Units::FullUnitType units) : m_units(units) { *this = numberInUnits; }

Value::Value(const AComplex<double>& numberInUnits, Units::FullUnitType units) : m_units(units) {
  ComplexValue* c = ComplexValue::FromUnits(numberInUnits, units);
  Attach(c);
  m_type = val::kComplexParam;
  m_valid = true;
}

Value::Value(const AString& text, Units::FullUnitType units) : m_units(units) { SetValueText(text, units); }

// The receiver base is default-built rather than copied; Attach then registers the copy with the
// root on its own account.
Value::Value(const Value& other)
    : SingleVisitReceiver(), m_type(other.m_type), m_depth(other.m_depth), m_height(other.m_height),
      m_readsVariables(other.m_readsVariables),
      m_units(other.m_units), m_text(other.m_text),
      m_fromText(other.m_fromText), m_valid(other.m_valid) {
  if (other.m_root) Attach(other.m_root);
}

Value& Value::operator=(const Value& other) {
  if (this == &other) return *this;
  ValueBase* old = m_root;
  m_root = nullptr;
  m_node = nullptr;
  if (other.m_root) Attach(other.m_root);  // before the release: both may be one root
  if (old) old->Release(this);
  m_type = other.m_type;
  m_depth = other.m_depth;
  m_height = other.m_height;
  m_readsVariables = other.m_readsVariables;
  m_units = other.m_units;
  m_text = other.m_text;
  m_fromText = other.m_fromText;
  m_valid = other.m_valid;
  return *this;
}

Value::~Value() { Detach(); }

Value& Value::operator=(double numberInUnits) {
  Detach();
  Attach(FloatValue::FromUnits(numberInUnits, m_units));
  m_type = val::kDoubleParam;
  m_depth = 1;
  m_height = 1;
  m_readsVariables = false;
  m_text.clear();
  m_fromText = false;
  m_valid = true;
  return *this;
}

// Every caller here clears m_root first. m_node is non-null only when the stored root is an
// ExprNode, and it selects the node paths of the getters.
void Value::Attach(ValueBase* root) {
  m_root = root->CloneValueBase();
  m_root->AddRef(this);
  m_node = dynamic_cast<const ExprNode*>(m_root);
}

// The pointers are cleared before Release, so while Release runs this value already reads as
// empty.
void Value::Detach() {
  ValueBase* r = m_root;
  m_root = nullptr;
  m_node = nullptr;
  if (r) r->Release(this);
}

// Parse changes nothing on failure, so the old root is detached here, keeping only the text and
// units with type kNoParam.
bool Value::SetValueText(const AString& text, Units::FullUnitType units) {
  if (Parse(text, units, nullptr)) return true;
  Detach();
  m_units = units;
  m_text = text;
  m_fromText = true;
  m_type = val::kNoParam;
  m_depth = 1;
  m_height = 1;
  m_readsVariables = false;
  m_valid = false;
  return false;
}

// ExpressionCompiler::Compile fills the tree fields of *this as a friend; units, text and validity
// are written only after it succeeds.
bool Value::Parse(const AString& text, Units::FullUnitType units, const std::vector<IValueParser*>* listed) {
  if (!ExpressionCompiler::Compile(text, units, listed, *this)) return false;
  m_units = units;
  m_text = text;
  m_fromText = true;
  m_valid = true;
  return true;
}

bool Value::SetStringValueText(const AString& text) {
  Detach();
  Attach(new StringValue(text));
  m_type = val::kStringParam;
  m_depth = 1;
  m_height = 1;
  m_readsVariables = false;
  m_text = text;
  m_fromText = true;
  m_valid = true;
  return true;
}

void Value::SetValueBase(ValueBase* root) {
  Detach();
  m_text.clear();
  m_fromText = false;
  m_valid = root != nullptr;
  m_type = root ? root->GetParameterType() : val::kNoParam;
  m_depth = 1;
  m_height = 1;
  m_readsVariables = false;
  if (root) Attach(root);
}

void Value::Clear() {
  Detach();
  m_text.clear();
  m_type = val::kNoParam;
  m_depth = 1;
  m_height = 1;
  m_readsVariables = false;
  m_fromText = false;
  m_valid = false;
}

// Stored text wins for parsed values and for empty ones, so a failed SetValueText still shows its
// text.
AString Value::GetValueText() const {
  if (m_fromText || !m_root) return m_text;
  return m_root->GetValueText();
}

val::ParameterType Value::GetParameterType() const { return m_root ? m_type : val::kNoParam; }

// Given units win unless they are Units::kNoUnit; then a held root supplies its own units.
Units::FullUnitType Value::GetUnits() const {
  if (m_units != Units::kNoUnit || !m_root) return m_units;
  return m_root->GetUnits();
}

ValueState Value::GetValueState() const {
  const Units::FullUnitType u = GetUnits();
  return ValueState(GetParameterType(), Units::GetUnitType(u), m_root ? m_root->GetDBType() : val::kDefaultDBType, u);
}

// The scope lives for this call only. Node trees evaluate in SI and convert to GetUnits; other
// roots convert from their own units. Int and enum invalid markers become NaN, and a char reads as
// unsigned, so byte 0xE9 gives 233, not -23.
double Value::GetValue() const {
  ContextVariable::EvaluationScope once(m_readsVariables);
  if (!m_root) return kNaN;
  if (m_node) return Units::ConvertFromSI(m_node->EvalSI(), GetUnits());
  switch (ElementType(m_type)) {
    case val::kDoubleParam: return Units::Convert(m_root->GetValue(), m_root->GetUnits(), GetUnits());
    case val::kComplexParam: return Units::Convert(m_root->GetComplexValue().real(), m_root->GetUnits(), GetUnits());
    case val::kIntParam:
    case val::kEnumParam: {
      int v = m_type == val::kIntParam ? m_root->GetIntValue() : m_root->GetEnumValue();
      return v == IntValue::kInvalidValue ? kNaN : static_cast<double>(v);
    }
    case val::kCharParam: {
      char c = m_root->GetCharValue();
      return c == CharValue::kInvalidValue ? kNaN : static_cast<double>(static_cast<unsigned char>(c));
    }
    default: return kNaN;
  }
}

// GetValue over a run of points.
bool GetValueColumn(const Value& v, IValueColumnSource& leaves, size_t n, std::vector<double>& out) {
  const ValueBase* root = v.GetValueBase();
  if (!root) return false;
  const Units::FullUnitType units = v.GetUnits();
  // A node tree evaluates the whole column in SI; the result is converted only when the value has
  // units other than Units::kNoUnit.
  if (const auto* node = dynamic_cast<const ExprNode*>(root)) {
    if (!node->EvalSIColumn(leaves, n, out)) return false;
    if (units != Units::kNoUnit) Units::ConvertAll(out.data(), out.size(), Units::kNoUnit, units);
    return true;
  }
  // Other roots try a bulk read from `leaves`; it counts only when the source answers true with
  // exactly n entries, and complex entries keep their real parts.
  const val::ParameterType type = ElementType(v.GetParameterType());
  bool read = false;
  if (type == val::kDoubleParam) {
    read = leaves.GetValues(*root, n, out) && out.size() == n;
  } else if (type == val::kComplexParam) {
    std::vector<AComplex<double>> c;
    read = leaves.GetComplexValues(*root, n, c) && c.size() == n;
    out.resize(c.size());
    for (size_t i = 0; i < c.size(); ++i) out[i] = c[i].real();
  }
  // Fallback: one GetValue per point, written into `out` sized to n beforehand. These results are
  // already in the value's units, so the function returns before the conversion below.
  if (!read) {
    out.resize(n);
    return leaves.ForEachPoint(n, [&out, &v](size_t i) { out[i] = v.GetValue(); });
  }
  // Bulk reads arrive in the root's units and convert to the value's.
  Units::ConvertAll(out.data(), out.size(), root->GetUnits(), units);
  return true;
}

// Node results convert from SI and complex roots from their own units; any other type yields
// GetValue with a zero imaginary part.
AComplex<double> Value::GetComplexValue() const {
  ContextVariable::EvaluationScope once(m_readsVariables);
  if (!m_root) return AComplex<double>(kNaN, kNaN);
  if (m_node) return ConvertComplex(m_node->EvalComplexSI(), Units::kNoUnit, GetUnits());
  if (ElementType(m_type) == val::kComplexParam)
    return ConvertComplex(m_root->GetComplexValue(), m_root->GetUnits(), GetUnits());
  return AComplex<double>(GetValue(), 0.0);
}

double Value::GetSIValue() const {
  ContextVariable::EvaluationScope once(m_readsVariables);
  if (!m_root) return kNaN;
  if (m_node) return m_node->EvalSI();
  return Units::ConvertToSI(GetValue(), GetUnits());
}

AComplex<double> Value::GetSIComplexValue() const {
  ContextVariable::EvaluationScope once(m_readsVariables);
  return GetSIComplexValueInOpenScope();
}

AComplex<double> Value::GetSIComplexValueInOpenScope() const {
  if (!m_root) return AComplex<double>(kNaN, kNaN);
  if (m_node) return m_node->EvalComplexSI();
  return ConvertComplex(GetComplexValue(), GetUnits(), Units::kNoUnit);
}

int Value::GetIntValue() const {
  ContextVariable::EvaluationScope once(m_readsVariables);
  if (!m_root) return IntValue::kInvalidValue;
  switch (m_type) {
    case val::kIntParam: return m_root->GetIntValue();
    case val::kEnumParam: return m_root->GetEnumValue();
    case val::kCharParam: {
      char c = m_root->GetCharValue();
      return c == CharValue::kInvalidValue ? IntValue::kInvalidValue : static_cast<unsigned char>(c);
    }
    default: return RoundedInt(GetValue());
  }
}

// Non-char values go through GetIntValue and must land in 0..255: 65 gives 'A', while 300 and -1
// give CharValue::kInvalidValue.
char Value::GetCharValue() const {
  ContextVariable::EvaluationScope once(m_readsVariables);
  if (!m_root) return CharValue::kInvalidValue;
  if (m_type == val::kCharParam) return m_root->GetCharValue();
  int v = GetIntValue();
  if (v == IntValue::kInvalidValue || v < 0 || v > 255) return CharValue::kInvalidValue;
  return static_cast<char>(v);
}

int Value::GetEnumValue() const {
  ContextVariable::EvaluationScope once(m_readsVariables);
  if (!m_root) return EnumValue::kInvalidValue;
  if (m_type == val::kEnumParam) return m_root->GetEnumValue();
  int v = GetIntValue();
  return v == IntValue::kInvalidValue ? EnumValue::kInvalidValue : v;
}

AString Value::GetStringValue() const {
  if (!m_root) return StringValue::kInvalidValue;
  val::ParameterType t = ElementType(m_type);
  if (t == val::kStringParam || t == val::kTextParam) return m_root->GetStringValue();
  return StringValue::kInvalidValue;
}

const ArcParam* Value::GetArcParam() const { return m_root ? m_root->GetArcParam() : nullptr; }
const CircleParam* Value::GetCircleParam() const { return m_root ? m_root->GetCircleParam() : nullptr; }
const RegionParam* Value::GetRegionParam() const { return m_root ? m_root->GetRegionParam() : nullptr; }

bool Value::IsConstant() const { return !m_root || m_root->IsConstant(); }

// Numbers compare in SI with exact equality, so values in different units match when their SI
// numbers agree exactly, and NaN never equals NaN; other types compare by root identity, then by
// the root's IsEqual.
bool Value::IsEqual(const Value& other) const {
  if (GetParameterType() != other.GetParameterType()) return false;
  switch (ElementType(GetParameterType())) {
    case val::kNoParam: return true;
    case val::kStringParam:
    case val::kTextParam: return GetStringValue() == other.GetStringValue();
    case val::kIntParam:
    case val::kCharParam:
    case val::kEnumParam: return GetIntValue() == other.GetIntValue();
    case val::kDoubleParam: return GetSIValue() == other.GetSIValue();
    case val::kComplexParam: return GetSIComplexValue() == other.GetSIComplexValue();
    default: return m_root == other.m_root || (m_root && other.m_root && m_root->IsEqual(*other.m_root));
  }
}

void Value::GetReferencedDatasets(ReferencedDatasetMap& out, bool throughOutputVariables) const {
  ReferencedDatasetsMsg msg(out, throughOutputVariables);
  const_cast<Value*>(this)->ReceiveMsg(msg);
}

void Value::DoReceiveMsg(Msg& m) {
  if (m_root) m_root->ReceiveMsg(m);
}

// Answers the previous parser so the caller can put it back; one left installed is reported by the
// test hook.
IValueParser* Value::SetValueParser(IValueParser* parser) {
  IValueParser* prev = InstalledParser();
  InstalledParser() = parser;
  return prev;
}

IValueParser* Value::GetValueParser() { return InstalledParser(); }

Variable* Value::GetIntrinsicVariable(const AString& name) { return Variable::FindIntrinsic(name); }

Variable* Value::GetConstantVariable(const AString& name) { return Variable::FindConstant(name); }
