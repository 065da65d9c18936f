// Cheapest costs over the map's lattice from many seeded cells at once.
#pragma once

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

}  // namespace Windows
