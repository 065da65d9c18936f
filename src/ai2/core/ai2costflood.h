// Cheapest costs over the map's lattice from many seeded cells at once, and
// an exact integer form of the scaling of costs between movement points.
#pragma once

#include <cstdint>

namespace Windows {

// Every lattice cell (x + y even) of the width x height table `cost` gets
// the least of its seed and a neighbour's cost plus its own entering cost
// in `enter`: cells holding less than `unreached` are the seeds, entering
// costs of 16843009 or more are never paid (the cell is not entered), and
// `dearest` is the most any other entering cost is. Cells off the lattice
// keep their values. Costs are small whole numbers, so cells wait in
// buckets by cost: one for each cost from the current one to that plus the
// dearest step, used round.
void ai2FloodCosts(int width, int height, const int* enter, int dearest, int unreached, int* cost);

// int(double(scale) * (double(t) / div)) for 0 <= t < 2^20 with
// mul = ai2ExactScaleMul(scale, div, limit) != 0 and t <= limit: the
// product t * mul in 32 fraction bits, or the double expression itself when
// the fraction is below 2^-12 (the quotient is whole or nearly, where the
// doubles may round below it).
inline int ai2ScaleExact(int t, uint64_t mul, double scale, int div) {
  const uint64_t p = static_cast<uint64_t>(t) * mul;
  if ((p & 0xFFFFFFFFu) >= (uint64_t{1} << 20)) return static_cast<int>(p >> 32);
  return static_cast<int>(scale * (static_cast<double>(t) / div));
}

// A multiplier for ai2ScaleExact, checked equal to the double expression
// for every t in 0..limit; 0 when none was found.
uint64_t ai2ExactScaleMul(int scale, int div, int limit);

}  // namespace Windows
