// A map-sized table of turns kept small: the whole-number path costs of the
// map's hexes inside the box a search reached, each turned into turns when
// read; every other cell reads the table's far value. Tables of the same
// search share its costs, and a table of two searches reads the smaller.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/base/logging.h"
#include "rules/data/helpers.h"

namespace Windows {

// The costs a search found, over the smallest box that holds the hexes it
// reached: one cell per hex of the box (x + y even), row by row. Cells take
// two bytes each when every cost found is below kFar, four otherwise.
class ai2CostBox {
 public:
  // A two-byte cell of a hex the search did not reach.
  static constexpr uint16_t kFar = 0xffff;

  // The hexes cells[0..count) (x + width * y) with costs costOf(n); every
  // other hex of the box costs `noPath`.
  template <class CostOf>
  static std::shared_ptr<const ai2CostBox> Of(int width, const int32_t* cells, int count,
                                              CostOf costOf, int noPath) {
    auto box = std::make_shared<ai2CostBox>();
    box->noPath = noPath;
    if (count == 0) return box;
    box->Bound(width, cells, count);
    box->narrow.assign(box->Slots(), kFar);
    uint16_t* const out = box->narrow.data();
    bool fits = true;
    for (int n = 0; n < count && fits; ++n) {
      const int v = costOf(n);
      fits = v >= 0 && v < kFar;
      out[box->Slot(width, cells[n])] = static_cast<uint16_t>(v);
    }
    if (!fits) box->Widen(width, cells, count, costOf);
    return box;
  }
  // The same box read from `table`, a whole map `width` wide in which every
  // cell but cells[0..count) holds `noPath`: its rows are copied in order.
  static std::shared_ptr<const ai2CostBox> OfTable(int width, const int32_t* cells, int count,
                                                   const int* table, int noPath) {
    auto box = std::make_shared<ai2CostBox>();
    box->noPath = noPath;
    if (count == 0) return box;
    box->Bound(width, cells, count);
    box->narrow.resize(box->Slots());
    uint16_t* out = box->narrow.data();
    // Set when a reached cost does not fit in two bytes; the loops stay
    // free of branches so that they are vectorised.
    uint32_t wide = 0;
    const int xEnd = box->x0 + box->width;
    for (int y = box->y0; y < box->y0 + box->height; ++y) {
      // The row's hexes: x + y even.
      const int first = box->x0 + ((box->x0 + y) & 1);
      const int* const row = table + static_cast<size_t>(width) * y + first;
      const int n = first < xEnd ? (xEnd - first + 1) / 2 : 0;
      for (int k = 0; k < n; ++k) {
        const int v = row[2 * k];
        const bool far = v == noPath;
        wide |= static_cast<uint32_t>(!far & (static_cast<unsigned>(v) >= kFar));
        out[k] = far ? kFar : static_cast<uint16_t>(v);
      }
      for (int k = n; k < box->stride; ++k) out[k] = kFar;
      out += box->stride;
    }
    if (wide != 0) box->Widen(width, cells, count, [&](int n) { return table[cells[n]]; });
    return box;
  }

  // The slot of cell `cell` (x + width * y) of the box.
  size_t Slot(int width, int32_t cell) const {
    int x, y;
    Split(width, cell, x, y);
    return static_cast<size_t>(y - y0) * static_cast<size_t>(stride) +
           (static_cast<unsigned>(x - x0) >> 1);
  }

  int x0 = 0;
  int y0 = 0;
  int width = 0;
  int height = 0;
  int stride = 0;                // cells per row: every other hex
  int noPath = 0;                // the cost of a hex of the box the search did not reach
  std::vector<uint16_t> narrow;  // the cells, when every cost is below kFar
  std::vector<uint32_t> wide;    // else the cells, noPath where not reached

 private:
  // x and y of a cell of a map `width` wide, by a multiply corrected to the
  // exact quotient.
  static void Split(int width, int32_t cell, int& x, int& y) {
    int q = static_cast<int>(cell * (1.0 / width));
    int r = cell - q * width;
    if (r < 0) {
      --q;
      r += width;
    } else if (r >= width) {
      ++q;
      r -= width;
    }
    x = r;
    y = q;
  }
  // Places and sizes the box over the hexes cells[0..count), count > 0.
  // The cells are hexes of the map (never negative): x and y come from a
  // quotient that is exact without a correction, so that the loop is free of
  // branches. The half moves a multiple of w well off the integer below it,
  // and the rounding of the product stays far below 0.5 / w.
  void Bound(int w, const int32_t* cells, int count) {
    const double perCell = 1.0 / w;
    int xMin = w, xMax = -1, yMin = std::numeric_limits<int>::max(), yMax = -1;
    for (int n = 0; n < count; ++n) {
      const int y = static_cast<int>((cells[n] + 0.5) * perCell);
      const int x = cells[n] - y * w;
      xMin = std::min(xMin, x);
      xMax = std::max(xMax, x);
      yMin = std::min(yMin, y);
      yMax = std::max(yMax, y);
    }
    x0 = xMin;
    y0 = yMin;
    width = xMax - xMin + 1;
    height = yMax - yMin + 1;
    stride = (width + 1) / 2;
  }
  size_t Slots() const { return static_cast<size_t>(stride) * static_cast<size_t>(height); }
  // A cost too large for two bytes: every cell takes four.
  template <class CostOf>
  void Widen(int w, const int32_t* cells, int count, CostOf costOf) {
    narrow = std::vector<uint16_t>();
    wide.assign(Slots(), static_cast<uint32_t>(noPath));
    for (int n = 0; n < count; ++n) wide[Slot(w, cells[n])] = static_cast<uint32_t>(costOf(n));
  }
};

class ai2TurnTable {
 public:
  // An empty table: width 0, height 0.
  ai2TurnTable() = default;
  // Every cell as `dense` holds it (any values, on any cell).
  explicit ai2TurnTable(const myTable<double>& values)
      : width(values.GetWidth()), height(values.GetHeight()), kind(kDense) {
    dense.assign(values.GetData(), values.GetData() + static_cast<size_t>(width) * height);
  }

  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  bool IsValid(int x, int y) const {
    return static_cast<unsigned>(x) < static_cast<unsigned>(width) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(height);
  }
  // A cell outside the table reports an assertion and reads 0.0.
  double operator()(int x, int y) const {
    if (!IsValid(x, y)) [[unlikely]]
      return OutOfRange();
    if (kind == kDense) [[unlikely]]
      return dense[static_cast<size_t>(x) + static_cast<size_t>(width) * y];
    if (((x + y) & 1) != 0) return far;
    const double a = view[0].Read(x, y);
    if (kind != kMerged) return a;
    // std::min keeps its first argument on a tie.
    return std::min(a, view[1].Read(x, y));
  }
  template <class P>
  double operator[](const P& p) const {
    return (*this)(p.x, p.y);
  }
  // The least of `start` and of the cells of `hexes` that counts(x, y)
  // takes, as a scan reading them with operator() finds it (the min of a
  // set of values does not depend on the order). Every hex must be inside
  // the table. counts is asked only of cells below the least so far.
  template <class P, class Counts>
  double Least(const std::vector<P>& hexes, double start, Counts counts) const {
    if (kind == kDense) [[unlikely]] {
      for (const P& h : hexes) {
        const double v = (*this)(h.x, h.y);
        if (v < start && counts(h.x, h.y)) start = v;
      }
      return start;
    }
    start = view[0].Least(hexes, start, counts);
    // A merged cell reads the smaller of the two views.
    if (kind == kMerged) start = view[1].Least(hexes, start, counts);
    return start;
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
    kind = costs ? kCosts : kEmpty;
    box = std::move(costs);
    second = nullptr;
    view[0] = View(box.get(), allowance, offset, noPath);
    view[1] = View();
    far = view[0].outside;
    dense = std::vector<double>();
  }
  // Each cell the smaller of this table's and `other`'s (this one's on a
  // tie). Both must come from SetCosts over the same map, neither merged.
  void MinWith(const ai2TurnTable& o) {
    if (kind != kCosts || o.kind != kCosts || width != o.width || height != o.height ||
        noPathCost != o.noPathCost) {
      QN_assert_failed("ai2TurnTable::MinWith: two searches over one map", __FILE__, __LINE__);
      return;
    }
    second = o.box;
    view[1] = o.view[0];
    kind = kMerged;
    // std::min keeps its first argument on a tie.
    far = std::min(far, o.far);
  }

 private:
  // How the cells are read: nothing yet, one search's costs, the smaller of
  // two searches' costs, or a value per cell.
  enum Kind : uint8_t { kEmpty, kCosts, kMerged, kDense };

  // A search's costs as read: the box's origin, size and cells copied out of
  // it (the box stays alive with the table), and its costs turned into turns.
  struct View {
    View() = default;
    View(const ai2CostBox* b, int allowance, double offset, int noPath)
        : allowance(allowance), divisor(allowance), offset(offset) {
      outside = Turns(noPath);
      if (b) {
        narrow = b->narrow.empty() ? nullptr : b->narrow.data();
        wide = b->wide.empty() ? nullptr : b->wide.data();
        x0 = b->x0;
        y0 = b->y0;
        boxWidth = static_cast<unsigned>(b->width);
        boxHeight = static_cast<unsigned>(b->height);
        stride = static_cast<size_t>(b->stride);
        unreached = Turns(b->noPath);
      }
    }
    double Turns(int v) const {
      return allowance == 0 ? static_cast<double>(v) + offset
                            : static_cast<double>(v) / divisor + offset;
    }
    // The turns of hex (x, y); those of the far cost outside the box.
    double Read(int x, int y) const {
      const auto dx = static_cast<unsigned>(x - x0);
      const auto dy = static_cast<unsigned>(y - y0);
      if (dx >= boxWidth || dy >= boxHeight) return outside;
      const size_t k = dy * stride + (dx >> 1);
      if (narrow) {
        const uint16_t v = narrow[k];
        return v == ai2CostBox::kFar ? unreached : Turns(v);
      }
      return Turns(static_cast<int>(wide[k]));
    }

    // ai2TurnTable::Least over this view alone. Turns grows with the cost,
    // so a two-byte cost at or above one that did not lower the least never
    // lowers it: most cells cost a comparison of integers.
    template <class P, class Counts>
    double Least(const std::vector<P>& hexes, double best, Counts counts) const {
      // Above every two-byte cost; a negative allowance turns costs the
      // other way, so nothing is skipped then.
      uint32_t skip = allowance >= 0 ? 0x10000u : 0x20000u;
      for (const P& h : hexes) {
        double d;
        if (((h.x + h.y) & 1) != 0) {
          d = outside;
        } else {
          const auto dx = static_cast<unsigned>(h.x - x0);
          const auto dy = static_cast<unsigned>(h.y - y0);
          if (narrow && dx < boxWidth && dy < boxHeight) {
            const uint16_t v = narrow[dy * stride + (dx >> 1)];
            if (v == ai2CostBox::kFar) {
              d = unreached;
            } else {
              if (v >= skip) continue;
              d = Turns(v);
              if (!(d < best)) {
                if (skip <= 0x10000u) skip = v;
                continue;
              }
              if (counts(h.x, h.y)) {
                best = d;
                if (skip <= 0x10000u) skip = v;
              }
              continue;
            }
          } else {
            d = Read(h.x, h.y);
          }
        }
        if (d < best && counts(h.x, h.y)) best = d;
      }
      return best;
    }

    const uint16_t* narrow = nullptr;  // the box's cells, two bytes each
    const uint32_t* wide = nullptr;    // or four
    int x0 = 0;
    int y0 = 0;
    unsigned boxWidth = 0;
    unsigned boxHeight = 0;
    size_t stride = 0;
    int allowance = 0;
    double divisor = 0.0;  // the allowance, as the division converts it
    double offset = 0.0;
    double outside = 0.0;    // the turns of a hex off the box
    double unreached = 0.0;  // the turns of a hex of the box the search did not reach
  };

  [[gnu::cold, gnu::noinline]] static double OutOfRange() {
    QN_assert_failed("ai2TurnTable: cell out of range", __FILE__, __LINE__);
    return 0.0;
  }

  int width = 0;
  int height = 0;
  Kind kind = kEmpty;
  int noPathCost = 0;
  double far = 0.0;  // the value of every cell off the map's hexes
  View view[2];
  std::shared_ptr<const ai2CostBox> box;     // set whenever the table has cells and no values
  std::shared_ptr<const ai2CostBox> second;  // the other search of a merged table
  std::vector<double> dense;                 // every cell, for a table made from values
};

}  // namespace Windows
