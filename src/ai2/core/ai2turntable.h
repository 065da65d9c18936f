// A map-sized table of turns kept small: the whole-number path costs of the
// map's hexes inside the box a search reached, each turned into turns when
// read; every other cell reads the table's far value. Tables of the same
// search share its costs, and a table of two searches reads the smaller.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/logging.h"
#include "rules/data/helpers.h"

namespace Windows {

// The costs a search found, over the smallest box that holds the hexes it
// reached: one cell per hex of the box (x + y even), row by row.
class ai2CostBox {
 public:
  // The hexes cells[0..count) (x + width * y) with costs costOf(n); every
  // other hex of the box costs `noPath`.
  template <class CostOf>
  static std::shared_ptr<const ai2CostBox> Of(int width, const int32_t* cells, int count,
                                              CostOf costOf, int noPath) {
    auto box = std::make_shared<ai2CostBox>();
    if (count == 0) return box;
    int xMin = cells[0] % width, xMax = xMin, yMin = cells[0] / width, yMax = yMin;
    for (int n = 1; n < count; ++n) {
      const int x = cells[n] % width;
      const int y = cells[n] / width;
      xMin = std::min(xMin, x);
      xMax = std::max(xMax, x);
      yMin = std::min(yMin, y);
      yMax = std::max(yMax, y);
    }
    box->Size(xMin, yMin, xMax - xMin + 1, yMax - yMin + 1, noPath);
    for (int n = 0; n < count; ++n)
      box->cost[box->Slot(cells[n] % width, cells[n] / width)] = static_cast<uint32_t>(costOf(n));
    return box;
  }

  // The cell of hex (x, y), or `noPath` outside the box.
  uint32_t At(int x, int y, uint32_t noPath) const {
    const auto dx = static_cast<unsigned>(x - x0);
    const auto dy = static_cast<unsigned>(y - y0);
    if (dx >= static_cast<unsigned>(width) || dy >= static_cast<unsigned>(height)) return noPath;
    return cost[dy * static_cast<size_t>(stride) + (dx >> 1)];
  }
  size_t Slot(int x, int y) const {
    return static_cast<size_t>(y - y0) * static_cast<size_t>(stride) +
           (static_cast<unsigned>(x - x0) >> 1);
  }
  void Size(int x, int y, int w, int h, int noPath) {
    x0 = x;
    y0 = y;
    width = w;
    height = h;
    stride = (w + 1) / 2;
    cost.assign(static_cast<size_t>(stride) * static_cast<size_t>(h),
                static_cast<uint32_t>(noPath));
  }
  bool Empty() const { return cost.empty(); }

  int x0 = 0;
  int y0 = 0;
  int width = 0;
  int height = 0;
  int stride = 0;  // cells per row: every other hex
  std::vector<uint32_t> cost;
};

class ai2TurnTable {
 public:
  // An empty table: width 0, height 0.
  ai2TurnTable() = default;
  // Every cell as `dense` holds it (any values, on any cell).
  explicit ai2TurnTable(const myTable<double>& values)
      : width(values.GetWidth()), height(values.GetHeight()) {
    dense.assign(values.GetData(), values.GetData() + static_cast<size_t>(width) * height);
  }

  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  bool IsValid(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }
  // A cell outside the table reports an assertion and reads 0.0.
  double operator()(int x, int y) const {
    if (!IsValid(x, y)) return OutOfRange();
    if (!dense.empty()) return dense[static_cast<size_t>(x) + static_cast<size_t>(width) * y];
    if (((x + y) & 1) != 0) return far;
    const auto noPath = static_cast<uint32_t>(noPathCost);
    const double a = reading[0].Turns(static_cast<int>(box->At(x, y, noPath)));
    if (!second) return a;
    const double b = reading[1].Turns(static_cast<int>(second->At(x, y, noPath)));
    // std::min keeps its first argument on a tie.
    return std::min(a, b);
  }
  template <class P>
  double operator[](const P& p) const {
    return (*this)(p.x, p.y);
  }
  // Same size and the same value in every cell.
  bool operator==(const ai2TurnTable& o) const {
    if (width != o.width || height != o.height) return false;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if ((*this)(x, y) != o(x, y)) return false;
    return true;
  }

  // The table of a search over a width x height map with the costs `costs`
  // (hexes outside them cost `noPath`): a hex of cost v holds
  // v / allowance + offset (v + offset for allowance 0).
  void SetCosts(int w, int h, std::shared_ptr<const ai2CostBox> costs, int noPath, int allowance,
                double offset) {
    width = w;
    height = h;
    noPathCost = noPath;
    reading[0] = reading[1] = Reading{.allowance = allowance, .offset = offset};
    far = reading[0].Turns(noPath);
    box = std::move(costs);
    second = nullptr;
    dense = std::vector<double>();
  }
  // Each cell the smaller of this table's and `other`'s (this one's on a
  // tie). Both must come from SetCosts over the same map, neither merged.
  void MinWith(const ai2TurnTable& o) {
    if (second || o.second || !box || !o.box || width != o.width || height != o.height ||
        noPathCost != o.noPathCost) {
      QN_assert_failed("ai2TurnTable::MinWith: two searches over one map", __FILE__, __LINE__);
      return;
    }
    second = o.box;
    reading[1] = o.reading[0];
    // std::min keeps its first argument on a tie.
    far = std::min(far, o.far);
  }

 private:
  struct Reading {
    int allowance = 0;
    double offset = 0.0;
    double Turns(int v) const {
      return allowance == 0 ? static_cast<double>(v) + offset
                            : static_cast<double>(v) / allowance + offset;
    }
  };

  static double OutOfRange() {
    QN_assert_failed("ai2TurnTable: cell out of range", __FILE__, __LINE__);
    return 0.0;
  }

  int width = 0;
  int height = 0;
  int noPathCost = 0;
  double far = 0.0;  // the value of every cell off the map's hexes
  Reading reading[2];
  std::shared_ptr<const ai2CostBox> box;     // set whenever the table has cells and no values
  std::shared_ptr<const ai2CostBox> second;  // the other search of a merged table
  std::vector<double> dense;                 // every cell, for a table made from values
};

}  // namespace Windows
