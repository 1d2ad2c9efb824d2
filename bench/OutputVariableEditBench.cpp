// Creating, editing and reading the user's output variables, 100 and 1 000 of them: each figure is
// the cost per variable, or of one create and edit, at 1 000 as a multiple of the same at 100.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "BaselineRatioReporter.h"
#include "BenchDesign.h"
#include "BenchMain.h"
#include "quantities/OutputVariableMgr.h"
#include "orvex/core/VelmorCommand.h"
#include "orvex/io/Block.h"
#include "postorvex/outputvars/OutputVariable.h"
#include "postorvex/outputvars/OutputVariableDefParams.h"
#include "refhost/ReferenceSolutionManager.h"

namespace {

DesignSolutionDefinition Dsd() { return DesignSolutionDefinition(100, 10, ReportTypeSolutionDefinition(1)); }

// Solution 10 knows Gain and S11.
class Solutions {
public:
  Solutions() {
    refhost::ReferenceSolution& s = m_solutions.AddSolution(10, L"Run");
    s.AddVariable(L"Freq", Value(1.0, 113), false);
    s.AddQuantity(L"Gain", ValueState(1, 15, 1));
    s.AddQuantity(L"S11", ValueState(2, 15, 1));
    m_solutions.AddDesignSolutionDefinition(Dsd());
  }
  refhost::ReferenceSolutionManager m_solutions;
};

Solutions& TheSolutions() {
  static Solutions solutions;
  return solutions;
}

// V0 = Gain; Vk = Gain*k + V(k/2) + mag(S11): each uses one before it, and none nests deep.
AString TextOf(int k) {
  if (k == 0) return L"Gain";
  return Numbered(L"Gain*", k) + L"+" + Numbered(L"V", k / 2) + L"+mag(S11)";
}

// Creates V0 to V(n-1), each by its own command.
void CreateAll(rep::OutputVariableMgr& mgr, int n) {
  for (int k = 0; k < n; ++k) {
    OutputVariableDefParams def(id::invalidID, Numbered(L"V", k), TextOf(k));
    VelmorCommand cmd;
    if (!mgr.CreateOutputVariable(def, Dsd(), &cmd)) std::abort();
    cmd.EndDo();
  }
}

void BM_CreateOneByOne(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    rep::OutputVariableMgr mgr(&TheSolutions().m_solutions);
    CreateAll(mgr, n);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// One variable created beside the held ones, edited twice and deleted: what one user's change costs.
void BM_CreateAndEditBeside(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  rep::OutputVariableMgr mgr(&TheSolutions().m_solutions);
  CreateAll(mgr, n);
  for (auto _ : state) {
    OutputVariableDefParams def(id::invalidID, L"New", L"Gain*3+V1");
    VelmorCommand cmd;
    if (!mgr.CreateOutputVariable(def, Dsd(), &cmd)) std::abort();
    const long id = mgr.FindOutputVariable(L"New")->GetID();
    OutputVariableDefParams edited(id, L"New", L"Gain*4+V2");
    if (!mgr.EditOutputVariable(edited, Dsd(), &cmd)) std::abort();
    // An edit of a variable that two others use: they are measured again.
    const int k = n / 2 - 1;
    OutputVariableDefParams used(mgr.FindOutputVariable(Numbered(L"V", k))->GetID(), Numbered(L"V", k), TextOf(k));
    if (!mgr.EditOutputVariable(used, Dsd(), &cmd)) std::abort();
    OutputVariableDefParams gone(id, L"New", L"");
    if (!mgr.DeleteOutputVariable(gone, &cmd)) std::abort();
    cmd.EndDo();
  }
}

void BM_ReadProject(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  io::CBlock saved(L"Project");
  {
    rep::OutputVariableMgr mgr(&TheSolutions().m_solutions);
    CreateAll(mgr, n);
    mgr.DoDataExchange(saved, false);
  }
  for (auto _ : state) {
    rep::OutputVariableMgr read(&TheSolutions().m_solutions);
    if (read.DoDataExchange(saved, true) != io::kNoError) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_CreateOneByOne)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateAndEditBeside)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadProject)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  BaselineRatioReporter reporter({
      {"BM_CreateOneByOne/1000", "BM_CreateOneByOne/100",
       "creating 1 000 variables one by one: a variable takes %.2f times one of 100\n", 0.1},
      {"BM_CreateAndEditBeside/1000", "BM_CreateAndEditBeside/100",
       "a create, two edits and a delete beside 1 000 variables take %.2f times the same beside 100\n"},
      {"BM_ReadProject/1000", "BM_ReadProject/100",
       "reading a project of 1 000 variables: a variable takes %.2f times one of 100\n", 0.1},
  });
  return RunBenchmarks(argc, argv, reporter);
}
