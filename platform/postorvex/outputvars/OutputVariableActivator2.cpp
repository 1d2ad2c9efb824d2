#include "postorvex/outputvars/OutputVariableActivator2.h"

#include "orvex/values/ContextVariable.h"

OutputVariableActivator2::OutputVariableActivator2(const std::vector<ContextVariable*>& variables,
                                                   IValueParser* parser, IVariableNameSpaceSetupper* setupper) {
  bool changed = false;
  for (ContextVariable* v : variables) {
    if (!v) continue;
    const val::ParameterType type = v->GetParameterType();
    const int depth = v->GetNestingDepth();
    if (v->Activate(parser, setupper)) {
      changed = changed || type != v->GetParameterType() || depth != v->GetNestingDepth();
      m_activated.push_back(v);
      m_succeeded.insert(v);
    } else {
      m_failed.insert(v);
    }
  }
  if (changed) ReparseWhileChanging(parser, setupper);
}

void OutputVariableActivator2::ReparseWhileChanging(IValueParser* parser, IVariableNameSpaceSetupper* setupper) {
  // A variable parsed before one that it uses took that one's type and depth from before its
  // activation. Each pass settles at least one more link of the longest chain.
  bool changed = true;
  for (size_t pass = 0; changed && pass <= m_activated.size(); ++pass) {
    changed = false;
    for (ContextVariable* v : m_activated) changed = v->Reparse(parser, setupper) || changed;
  }
}

OutputVariableActivator2::~OutputVariableActivator2() {
  for (auto it = m_activated.rbegin(); it != m_activated.rend(); ++it) (*it)->Deactivate();
}

bool OutputVariableActivator2::DidActivationSucceedForOutputVariable(const ContextVariable* variable) const {
  return m_succeeded.count(variable) != 0 && m_failed.count(variable) == 0;
}
