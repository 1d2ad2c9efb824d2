/*
 * Turns report managers, reports, traces and trace data into line-by-line text, so that two reads
 * can be compared as plain strings. ReportsContent walks the reports and hands each one to
 * TracesContent. For an imported trace, TracesContent passes its data to TraceDataContent, which
 * writes columns through ColumnContent and walks composite component trees through AppendNode.
 * Each line starts with a keyword. A null pointer is written as a fixed word rather than
 * dereferenced.
 */
#include "TraceDataContent.h"

#include "Gravik/ICompositeTraceComponentData.h"
#include "Gravik/IPointsetDefinition.h"
#include "Gravik/ITraceComponentData.h"
#include "Gravik/ITraceDataInterfaces.h"
#include "reports/ImportedTraceDefinition.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportManager.h"
#include "reports/TraceDefinition.h"
#include "postorvex/columns/Column.h"
#include "postorvex/columns/ColumnValueBits.h"
#include "postorvex/variation/VariableValuesDefParams.h"

namespace rep {

namespace {

// Writes one node of a composite tree: its expression, or "none" for a null node, then, by kind, a
// leaf's data column, a composite's children in parentheses, or only an ending newline.
void AppendNode(std::string& out, const IBaseTraceComponentData* node) {
  out += " node " + (node ? node->GetExpression().ToUtf8() : std::string("none"));
  if (auto* leaf = dynamic_cast<const ITraceComponentData*>(node)) {
    out += ColumnContent(leaf->GetDataColumn());
  } else if (auto* composite = dynamic_cast<const ICompositeTraceComponentData*>(node)) {
    out += " (\n";
    // Children are visited in index order, so a change in their order changes the text, and the
    // recursion goes as deep as the tree does.
    for (unsigned i = 0; i < composite->GetNumChildren(); ++i) AppendNode(out, composite->GetChild(i));
    out += " )\n";
  } else {
    // A null node, or a node that is neither a leaf nor a composite, ends its line here with no
    // column.
    out += "\n";
  }
}

}  // namespace

std::string ColumnContent(const Column* column) {
  // A null column is written as " none" rather than skipped, so a column lost on reading still
  // shows in the text.
  return column ? " " + postorvex::ColumnValueBits(*column) + "\n" : " none\n";
}

std::string TraceDataContent(IAbstractTraceData* data) {
  // Null data gives one fixed line, so a trace that lost its data differs from one that kept it.
  if (!data) return " no data\n";
  std::string out = " name " + data->GetTraceName().ToUtf8() + "\n";
  // Each curve gives its variation key, its first row and its point count: a curve at offset 0
  // holding 5 points reads " curve K at 0 of 5" for key K.
  for (unsigned c = 0; c < data->GetNumCurves(); ++c)
    out += " curve " + data->GetCurveVariationKey(c, false).ToUtf8() + " at " + std::to_string(data->GetCurveOffset(c)) +
           " of " + std::to_string(data->GetNumPointsInCurve(c)) + "\n";
  // Only data that also knows surfaces lists them; any other data writes no surface lines at all.
  if (auto* surfaces = dynamic_cast<ISurfaceAwareTraceData*>(data))
    for (unsigned s = 0; s < surfaces->GetNumSurfaces(); ++s)
      out += " surface " + surfaces->GetSurfaceVariationKey(s, false).ToUtf8() + " of " +
             std::to_string(surfaces->GetNumCurvesInSurface(s)) + "\n";
  // A sweep's name without its column is no sweep: the stored form keeps neither.
  ITraceDataSweepInfo* sweep = data->GetTraceDataSweepInfo();
  if (sweep && sweep->GetPrimarySweepColumn())
    out += " sweep " + sweep->GetPrimarySweepName().ToUtf8() + ColumnContent(sweep->GetPrimarySweepColumn());
  // Plain data gives a data column and a text column per component, and composite data is walked
  // node by node; data of neither kind stops after its name, curves, surfaces and sweep.
  if (auto* plain = dynamic_cast<ITraceData*>(data)) {
    for (unsigned d = 0; d < plain->GetNumComponents(); ++d)
      out += " component" + ColumnContent(plain->GetDataColumn(d)) + " text" + ColumnContent(plain->GetTextColumn(d));
  } else if (auto* tree = dynamic_cast<ICompositeTraceData*>(data)) {
    for (unsigned i = 0; i < tree->GetNumComponents(); ++i) AppendNode(out, tree->GetComponent(i));
  }
  return out;
}

std::string TracesContent(const ReportDefinition& report) {
  std::string out;
  // Traces are written in the report's order and IDs are never written, so two reads differ here
  // only by order or content.
  for (BaseTraceDefinition* trace : report.GetTraces()) {
    out += "trace " + trace->GetName().ToUtf8() + "\n";
    for (unsigned i = 0; i < trace->GetNumComponents(); ++i)
      out += " component " + trace->GetComponent(i)->GetExpression().ToUtf8() + "\n";
    // Taken from what is held, not from the point set's writer: a family the writer loses reads
    // back as one fewer.
    if (auto* computed = dynamic_cast<TraceDefinition*>(trace))
      if (const IPointsetDefinition* pointset = computed->GetPointsetDefinition()) {
        // The point set fills a local vector, and each family is written by its variation key
        // alone.
        std::vector<VariableValuesDefParams> families;
        pointset->GetVariableValuesDefParams(families);
        for (const VariableValuesDefParams& family : families)
          out += " family " + family.GetVariationKey().ToUtf8() + "\n";
      }
    auto* imported = dynamic_cast<ImportedTraceDefinition*>(trace);
    // Only imported traces carry data; any other trace ends with its components and families.
    if (!imported) continue;
    // A trace without data has no primary sweep to name: asked, it raises a soft assertion.
    const AString primary = imported->GetTraceData() ? imported->GetPrimarySweepName() : AString();
    out += " primary " + primary.ToUtf8() + "\n" + TraceDataContent(imported->GetTraceData());
  }
  return out;
}

// Writes the reports in the manager's order, each name followed by its traces' text.
std::string ReportsContent(const ReportManager& mgr) {
  std::string out;
  for (const ReportDefinition* report : mgr.GetReports())
    out += "report " + report->GetReportName().ToUtf8() + "\n" + TracesContent(*report);
  return out;
}

}  // namespace rep
