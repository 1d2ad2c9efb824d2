/*
 * Keeps a case-folded count of the names that a report's traces hold, so each trace's name is
 * settled against that count instead of against the list. The constructors fill the count from the
 * traces, leaving out one ID when asked. NameJoining and NameHeld then set a trace's name and keep
 * the count in step, releasing the old name before taking the new one.
 */
#include "reports/BatchNamer.h"

#include "reports/BaseTraceDefinition.h"

namespace rep {

BatchNamer::BatchNamer(const std::list<BaseTraceDefinition*>& traces) {
  m_held.Reserve(traces.size());
  for (const BaseTraceDefinition* t : traces) Take(t->GetName());
}

BatchNamer::BatchNamer(const std::list<BaseTraceDefinition*>& traces, long leftOutID) {
  m_held.Reserve(traces.size());
  for (const BaseTraceDefinition* t : traces)
    if (t->GetID() != leftOutID) Take(t->GetName());
}

AString BatchNamer::UniqueName(const AString& wanted) const { return m_held.UniqueName(wanted, 1); }

AString BatchNamer::DefaultName(const BaseTraceDefinition& trace) const {
  AString expression;
  if (trace.GetNumComponents() > 0)
    if (const ITraceComponentDefinition* last = trace.GetComponent(trace.GetNumComponents() - 1))
      expression = last->GetExpression();
  if (m_held.Count(expression) == 0) return expression;
  // A held expression is made unique from itself followed by "_".
  return UniqueName(expression + L"_");
}

void BatchNamer::NameJoining(BaseTraceDefinition& trace) {
  const AString name = trace.GetIsNameTiedToExpressionFlag() ? DefaultName(trace) : UniqueName(trace.GetName());
  trace.SetName(name);
  Take(name);
}

void BatchNamer::NameHeld(BaseTraceDefinition& trace) {
  const AString held = trace.GetName();
  if (trace.GetIsNameTiedToExpressionFlag()) {
    // Made against the others: the trace's own name may be its default.
    Release(held);
    NameJoining(trace);
    return;
  }
  // A name held once is the trace's own, so the trace keeps it.
  if (m_held.Count(held) <= 1) return;
  // The trace's own name is no candidate: each ends in a number the name lacks.
  const AString name = UniqueName(held);
  Release(held);
  trace.SetName(name);
  Take(name);
}

void BatchNamer::Take(const AString& name) { m_held.Add(name); }

void BatchNamer::Release(const AString& name) { m_held.Remove(name); }

}  // namespace rep
