/*
 * Builds the trace component tree for a quantity type by visiting its parameter. A plain or enum
 * type becomes a leaf that holds a column, and a composite becomes a node whose children come from
 * recursive CreateFor calls one level deeper. Each visit replaces m_result and deletes any earlier
 * one. TakeResult hands ownership to the caller and leaves the creator empty, so the destructor
 * frees only a result nobody took. A null parameter, a missing result, nesting that is too deep or
 * an unhandled kind all end in a double leaf with no unit, named after the quantity.
 */
#include "tracedata/TraceDataComponentCreator.h"

#include <memory>

#include "tracedata/BaseCompositeTraceData.h"
#include "tracedata/ComputedTraceDataSupport.h"
#include "tracedata/ConcreteCompositeTraceData.h"
#include "tracedata/TraceComponentData.h"
#include "orvex/core/Assert.h"
#include "orvex/io/Block.h"
#include "postorvex/columns/Column.h"
#include "postorvex/connectivity/PostpPopulationUtils.h"
#include "postorvex/quantities/QuantityTypeParams.h"

namespace rep {

TraceDataComponentCreator::TraceDataComponentCreator(const AString& name, unsigned depth)
    : m_name(name), m_depth(depth) {}

TraceDataComponentCreator::~TraceDataComponentCreator() { delete m_result; }

IBaseTraceComponentData* TraceDataComponentCreator::TakeResult() {
  IBaseTraceComponentData* result = m_result;
  m_result = nullptr;
  return result;
}

TraceComponentData* TraceDataComponentCreator::MakeLeaf(const AString& expression, val::ParameterType type,
                                                        Units::FullUnitType units) {
  // A matrix quantity gives one row per element, as in a plain trace: the column holds elements.
  Column* column = NewManagedColumn(postp::GetBasicParamType(type), units);
  // If no column can be made for the parameter's basic type, this retries as a double column with
  // the same units.
  if (!column) column = NewManagedColumn(val::kDoubleParam, units);
  auto* leaf = new TraceComponentData(column, nullptr, nullptr);
  leaf->SetExpression(expression);
  return leaf;
}

TraceComponentData* TraceDataComponentCreator::MakeFallbackLeaf(const AString& expression) {
  return MakeLeaf(expression, val::kDoubleParam, Units::kNoUnit);
}

IBaseTraceComponentData* TraceDataComponentCreator::CreateFor(const BaseQuantityTypeParam* param, const AString& name,
                                                              unsigned depth) {
  // A null parameter still yields a leaf, so a composite never gets a missing child from this
  // call.
  if (!param) return MakeFallbackLeaf(name);
  // A fresh creator per call keeps each subtree's depth and result apart from the caller's, which
  // is why a nested composite cannot overwrite its parent's m_result.
  TraceDataComponentCreator creator(name, depth);
  param->Accept(creator);
  IBaseTraceComponentData* result = creator.TakeResult();
  // When the visit produced nothing, the caller still gets a fallback leaf, so the result is never
  // null.
  return result ? result : MakeFallbackLeaf(name);
}

bool TraceDataComponentCreator::VisitPlain(const QuantityTypeParam& param) {
  const ValueState& state = param.GetValueState();
  // A creator can be visited more than once; the earlier result is freed before it is replaced, so
  // nothing leaks.
  delete m_result;
  m_result = MakeLeaf(m_name, state.GetParameterType(), state.GetFullUnitType());
  return true;
}

bool TraceDataComponentCreator::VisitEnum(const EnumQuantityTypeParam& param) {
  const ValueState& state = param.GetValueState();
  TraceComponentData* leaf = MakeLeaf(m_name, state.GetParameterType(), state.GetFullUnitType());
  // The leaf is tagged with the enum type's name on top of the column that a plain quantity would
  // get.
  leaf->InitializeEnumName(param.GetEnumTypeName());
  delete m_result;
  m_result = leaf;
  return true;
}

bool TraceDataComponentCreator::VisitComposite(const CompositeQuantityTypeParam& param) {
  // Deeper trees would not read back: the stored form stops at this depth.
  if (m_depth >= ConcreteCompositeTraceData::kMaxCompositeDepth) {
    ORVEX_ASSERT(!"composite quantity nested too deep");
    delete m_result;
    m_result = MakeFallbackLeaf(m_name);
    return true;
  }
  // The unique_ptr frees the node and its finished children if building a child throws. Children
  // are created at m_depth + 1, so at depth kMaxCompositeDepth - 1 a nested composite child
  // becomes a fallback leaf while plain children still build.
  auto node = std::make_unique<CompositeTraceComponentData>(m_name, param.GetCompositeType());
  for (size_t i = 0; i < param.GetNumConstituents(); ++i)
    node->SetChild(static_cast<unsigned>(i), CreateFor(param.GetConstituentQuantityTypeParam(i),
                                                       param.GetConstituentQuantityName(i), m_depth + 1));
  delete m_result;
  m_result = node.release();
  return true;
}

// Reached by any parameter kind without its own visit method: it asserts in debug builds and
// yields the fallback leaf in release.
bool TraceDataComponentCreator::VisitOther(const BaseQuantityTypeParam& /*param*/) {
  ORVEX_ASSERT(0);
  delete m_result;
  m_result = MakeFallbackLeaf(m_name);
  return true;
}

}  // namespace rep
