#include "postorvex/columns/SimValueMatrixContext.h"

#include <algorithm>
#include <cstdint>

#include "orvex/core/TestHooks.h"

namespace {

struct State {
  int64_t position = 0;
  int64_t extent = 0;   // the most elements of any matrix registered since Reset
  bool forced = false;  // a position set by a test, answered as it is
  int forcedR = 0;
  int forcedC = 0;
};

State& Current() {
  static State state;
  return state;
}

void ResetState() { Current() = State(); }

const bool s_registered = orvex::test::RegisterGlobalState({"sim value matrix context", &ResetState, nullptr});

}  // namespace

void SimValueMatrixContext::Reset() { ResetState(); }

bool SimValueMatrixContext::GetCurrentRowCol(int rows, int cols, int& r, int& c) {
  State& s = Current();
  const int64_t elements = rows > 0 && cols > 0 ? static_cast<int64_t>(rows) * cols : 0;
  s.extent = std::max(s.extent, elements);
  if (s.forced) {
    r = s.forcedR;
    c = s.forcedC;
    return true;
  }
  if (s.position < elements) {
    r = static_cast<int>(s.position / cols);
    c = static_cast<int>(s.position % cols);
    return true;
  }
  // Outside the matrix. At the first position that is the matrix's own fault (it has no element
  // at all); further on, the walk has only gone past its end over a larger matrix.
  r = std::max(rows, 0);
  c = 0;
  return s.position == 0;
}

bool SimValueMatrixContext::IncrIteratorIfHaveNext() {
  State& s = Current();
  if (s.position + 1 >= s.extent) return false;
  ++s.position;
  return true;
}

void SimValueMatrixContext::SetCurrentRowColForTest(int r, int c) {
  State& s = Current();
  s.forced = true;
  s.forcedR = r;
  s.forcedC = c;
}
