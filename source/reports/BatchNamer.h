// Names traces as they join a report, or as they are renamed in it, as naming them one after
// another against the report's list would, in time that grows with the traces, not their square.
#pragma once

#include <list>

#include "orvex/core/AString.h"
#include "orvex/core/FoldedNames.h"

namespace rep {

class BaseTraceDefinition;

class BatchNamer {
public:
  // Holds the names of the traces, equal names once each.
  explicit BatchNamer(const std::list<BaseTraceDefinition*>& traces);
  // The same without the traces of that ID: a trace's default name is made against the others.
  BatchNamer(const std::list<BaseTraceDefinition*>& traces, long leftOutID);

  // `wanted` made unique among the names held by the name servers' rule. Nothing is taken.
  AString UniqueName(const AString& wanted) const;
  // The expression of the trace's last component (empty without components) when no name held
  // equals it, else UniqueName of that expression followed by "_".
  AString DefaultName(const BaseTraceDefinition& trace) const;

  // A trace not yet held takes its default name when tied to its expression, else a unique one.
  void NameJoining(BaseTraceDefinition& trace);
  // A trace whose name is held already takes its default name when tied to its expression, else
  // a unique one when another trace holds its name too.
  void NameHeld(BaseTraceDefinition& trace);

  void Take(const AString& name);
  void Release(const AString& name);

private:
  FoldedNames m_held;  // one per trace, equal names counted
};

}  // namespace rep
