// Evaluation of chains of output variables: each variable used twice by the next, beside each used once.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BaselineRatioReporter.h"
#include "BenchMain.h"
#include "orvex/values/ContextVariable.h"
#include "orvex/values/IValueParser.h"
#include "orvex/values/Value.h"

namespace {

// A quantity leaf whose value the parser gives.
class Quantity : public ValueBase {
public:
  // Asks the parser that Value::GetValueParser returns, so Q has a value only while Chain's
  // InstalledParserScope holds ChainParser, which answers 1.5.
  double GetValue() const override { return Value::GetValueParser()->GetValue(this); }
  AString GetValueText() const override { return L"Q"; }
  val::ParameterType GetParameterType() const override { return val::kDoubleParam; }
};

// Q, and the variables of one chain by name.
class ChainParser : public IValueParser {
public:
  ~ChainParser() = default;
  // Q is checked first, then the variables in a linear scan by name; an unknown name gives
  // nullptr.
  ValueBase* GetValueForName(const AString& name) override {
    if (name == L"Q") return &m_q;
    for (const auto& v : m_variables)
      if (v->GetName() == name) return v.get();
    return nullptr;
  }
  // Every value asked of this parser is 1.5, whichever ValueBase it is.
  double GetValue(const ValueBase*) override { return 1.5; }
  AComplex<double> GetComplexValue(const ValueBase*) override { return AComplex<double>(1.5, 0.0); }

  // V0 = Q; Vk = V(k-1)+V(k-1), or 2*V(k-1); all active. Answers the last.
  const ContextVariable& Build(int n, bool doubling) {
    // Runs n+1 times: n = 20 makes V0 to V20. For k = 0, prev is "V-1" but is not used.
    for (int k = 0; k <= n; ++k) {
      const std::wstring prev = L"V" + std::to_wstring(k - 1);
      auto v = std::make_unique<ContextVariable>(AString(L"V" + std::to_wstring(k)));
      // At k = 3 the text is "V2+V2" when doubling, else "2*V2".
      v->SetValueBaseText(k == 0 ? AString(L"Q") : AString(doubling ? prev + L"+" + prev : L"2*" + prev),
                          ValueState(val::kDoubleParam, Units::kNoUnitType, val::kDefaultDBType));
      m_variables.push_back(std::move(v));
      // Each is activated once it is stored, when every variable its text names is already in
      // m_variables.
      m_variables.back()->Activate(this, nullptr);
    }
    return *m_variables.back();
  }
  void DeactivateAll() {
    // Last first, so each variable is deactivated before the ones its text names.
    for (auto it = m_variables.rbegin(); it != m_variables.rend(); ++it) (*it)->Deactivate();
  }

private:
  Quantity m_q;
  std::vector<std::unique_ptr<ContextVariable>> m_variables;
};

void Chain(benchmark::State& state, bool doubling) {
  const int n = static_cast<int>(state.range(0));
  ChainParser parser;
  const ContextVariable& last = parser.Build(n, doubling);
  // Installed after Build and left in place until Chain returns, which is after DeactivateAll.
  InstalledParserScope installed(&parser);
  double sum = 0;
  for (auto _ : state) sum += last.GetValue();
  benchmark::DoNotOptimize(sum);
  parser.DeactivateAll();
  // At n = 40 that is 41 variables per evaluation of the last one.
  state.SetItemsProcessed(state.iterations() * (n + 1));  // items: variables evaluated
}

void BM_DoublingChain(benchmark::State& state) { Chain(state, true); }
void BM_SingleUseChain(benchmark::State& state) { Chain(state, false); }
BENCHMARK(BM_DoublingChain)->Arg(20)->Arg(40);
BENCHMARK(BM_SingleUseChain)->Arg(20)->Arg(40);

}  // namespace

int main(int argc, char** argv) {
  // Each ratio is the per-variable time of the doubling chain over the single-use chain at the
  // same depth.
  BaselineRatioReporter reporter({
      {"BM_DoublingChain/20", "BM_SingleUseChain/20",
       "depth 20: a variable of the doubling chain takes %.2f times one of the chain that uses each once\n"},
      {"BM_DoublingChain/40", "BM_SingleUseChain/40",
       "depth 40: a variable of the doubling chain takes %.2f times one of the chain that uses each once\n"},
  });
  return RunBenchmarks(argc, argv, reporter);
}
