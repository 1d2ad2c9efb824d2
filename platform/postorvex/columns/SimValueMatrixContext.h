// The element of a matrix quantity that evaluation reads now, and the walk over all elements.
#pragma once

#include "orvex/core/OrvexApi.h"

// Process-wide. The walk runs over as many positions as the largest matrix registered since Reset
// has elements (one when none has any); each matrix reads the element at the walk's position in
// its own row-major order, so matrices of one shape pair by row and column.
class POSTORVEX_API SimValueMatrixContext {
public:
  static void Reset();
  // Registers the matrix and answers its element at the current position. False when the walk
  // has gone past the matrix's last element, which then reads as invalid; (r, c) lies outside it
  // then, and also at the first position of a matrix without elements, which answers true.
  static bool GetCurrentRowCol(int rows, int cols, int& r, int& c);
  // Moves to the next position; false when the largest matrix has no element there.
  static bool IncrIteratorIfHaveNext();
  static void SetCurrentRowColForTest(int r, int c);
};
