// A named expression usable as a leaf of other expressions (base of output variables).
#pragma once

#include <memory>

#include "orvex/core/AString.h"
#include "orvex/core/OrvexApi.h"
#include "orvex/values/ReceiverMgr.h"
#include "orvex/values/Value.h"
#include "orvex/values/ValueBase.h"

class IValueParser;
class IVariableNameSpaceSetupper;

// Owned by its manager, never deleted by holders. Evaluating it needs an activation: the first
// one parses the text with the given parser and name space; the last deactivation drops it.
class ORVEX_API ContextVariable : public ValueBase {
public:
  // While the outermost of these lives, each variable evaluates its expression once and answers
  // that value to every use: one evaluation stays at one point, and a variable used twice by each
  // of a chain of variables would otherwise be evaluated twice as often at every link.
  // Costs a test where nothing is opened: a value that reads no variable opens none.
  // Only the outermost opens: the serial turns even when it opens and odd again when it closes,
  // so one load tells a variable both whether a scope is open and whether its kept value is of it.
  class ORVEX_API EvaluationScope {
  public:
    explicit EvaluationScope(bool open = true) : m_open(open && !IsOpen()) {
      if (m_open) ++s_serial;
    }
    ~EvaluationScope() {
      if (m_open) ++s_serial;
    }
    EvaluationScope(const EvaluationScope&) = delete;
    EvaluationScope& operator=(const EvaluationScope&) = delete;
    // Names the outermost scope open now; while none is, a serial that no kept value holds.
    static unsigned long Serial() { return s_serial; }
    static bool IsOpen() { return (s_serial & 1) == 0; }

  private:
    bool m_open;
    static unsigned long s_serial;
  };

  explicit ContextVariable(const AString& name);
  // Copies name, text and state; neither holders nor activation.
  ContextVariable(const ContextVariable& other);
  ContextVariable& operator=(const ContextVariable& other);
  ~ContextVariable() override;

  const AString& GetName() const { return m_name; }
  void SetName(const AString& name) { m_name = name; }
  void SetValueBaseText(const AString& text, const ValueState& state);
  const AString& GetValueBaseText() const { return m_text; }
  ValueState GetValueState() const { return m_state; }
  // No holder registered.
  bool OKtoDelete() const { return m_receivers.IsEmpty(); }

  // Counted. The first parses the text (unit 90) with `parser` installed and a name space filled
  // by `setupper`; false, and still inactive, when the text does not parse. The parse gives the
  // parameter type, which the stored state takes: quantities may change kind between versions.
  bool Activate(IValueParser* parser, IVariableNameSpaceSetupper* setupper);
  // An active variable parses its text again, for variables that it uses and that changed their
  // type since; false, keeping the previous parse, when it no longer parses.
  bool Reparse(IValueParser* parser, IVariableNameSpaceSetupper* setupper);
  void Deactivate();
  bool IsActive() const { return m_active != nullptr; }
  int GetActivationCount() const { return m_activations; }
  const Value* GetActiveValue() const { return m_active.get(); }
  // The height of the expression's tree, counted through the variables that it uses; 0 until the
  // text was parsed or a manager that knows the other variables set it.
  int GetNestingDepth() const { return m_depth; }
  void SetNestingDepth(int depth) { m_depth = depth; }

  // ValueBase: what the active expression answers, of its own kind. Re-entering evaluation raises
  // "!\"output variable cycle\"" and answers NaN; an inactive variable raises "IsActive()" and answers
  // NaN; a variable nesting deeper than an expression may answers NaN.
  void DoReceiveMsg(Msg& m) override;
  val::DBType GetDBType() const override { return m_state.GetDBType(); }
  double GetValue() const override;
  AComplex<double> GetComplexValue() const override;
  int GetIntValue() const override;
  char GetCharValue() const override;
  int GetEnumValue() const override;
  AString GetValueText() const override { return m_name; }
  bool IsConstant() const override { return false; }
  Units::FullUnitType GetUnits() const override { return m_state.GetFullUnitType(); }
  val::ParameterType GetParameterType() const override;
  void AddRef(IReceiver* r) override { m_receivers.AddReceiver(r); }
  void Release(IReceiver* r) override { m_receivers.RemoveReceiver(r); }
  bool HasRef(IReceiver* r) const override { return m_receivers.HasReceiver(r); }

private:
  // Hands the message to the active expression, or to a parse of the text made for it.
  void PassIntoExpression(Msg& m);
  // Takes `value` as the active parse.
  void TakeParse(std::unique_ptr<Value> value);
  // The active expression's value in SI, once per evaluation scope.
  AComplex<double> EvaluateSI() const;
  // EvaluateSI where the scope `serial` is open and the value is not yet kept for it.
  AComplex<double> EvaluateIn(unsigned long serial) const;
  // `read` of the active expression, or `invalid` where it cannot be evaluated.
  template <class T, class F>
  T Read(T invalid, F read) const;

  AString m_name;
  AString m_text;
  ValueState m_state;
  ReceiverMgr m_receivers;       // holders, not owned
  int m_activations = 0;
  std::unique_ptr<Value> m_active;  // the parsed text while active
  mutable bool m_busy = false;     // evaluation or message passing in progress
  int m_depth = 0;
  int m_height = 0;  // of the active parse alone
  mutable unsigned long m_evaluatedIn = 0;  // the evaluation scope that m_evaluatedSI belongs to; 0: none
  mutable AComplex<double> m_evaluatedSI;
};
