// Scene command records: copying and owned data.
#include "scene/node/commanddata.h"

#include <cstring>

namespace Windows {

namespace {
// Gives each command record its own copies of both paths, the parameter block and the text, while
// the node pointers stay shared. Construction from another record and assignment both go through
// copyFrom, which hands the owned data to the three setters. Each setter deletes what its member
// holds before replacing it, so these pointers must be null or owned on entry.
D3DXVECTOR3* copyPoints(const D3DXVECTOR3* points, uint32_t count) {
  if (!points || count == 0) return nullptr;
  auto* copy = new D3DXVECTOR3[count];
  std::memcpy(static_cast<void*>(copy), points, sizeof(D3DXVECTOR3) * count);
  return copy;
}
}  // namespace

enCommandData::enCommandData(const enCommandData& other) {
  copyFrom(other);
}

enCommandData& enCommandData::operator=(const enCommandData& other) {
  // Self-assignment would otherwise free the arrays before copyFrom reads them.
  if (this == &other) return *this;
  freeOwned();
  copyFrom(other);
  return *this;
}

enCommandData::~enCommandData() {
  freeOwned();
}

void enCommandData::freeOwned() {
  delete[] Points;
  delete[] SecondPoints;
  delete Parameters;
  delete[] Text;
  // The setters delete these members again during assignment, so they must be null by then.
  Points = SecondPoints = nullptr;
  Parameters = nullptr;
  Text = nullptr;
}

void enCommandData::copyFrom(const enCommandData& o) {
  Type = o.Type;
  Destination = o.Destination;
  Target = o.Target;
  TimeStamp = o.TimeStamp;
  Value = o.Value;
  setPoints(o.Points, o.SecondPoints, o.PointCount);
  StartPoint = o.StartPoint;
  Number = o.Number;
  EffectHost = o.EffectHost;
  Executor = o.Executor;
  SurfaceKind = o.SurfaceKind;
  HexX = o.HexX;
  HexY = o.HexY;
  EffectType = o.EffectType;
  setParameters(o.Parameters);
  setText(o.Text);
}

void enCommandData::setPoints(const D3DXVECTOR3* points, const D3DXVECTOR3* second,
                              uint32_t count) {
  delete[] Points;
  delete[] SecondPoints;
  // The count is kept even when an array is null, so test the pointer before reading points.
  PointCount = count;
  Points = copyPoints(points, count);
  SecondPoints = copyPoints(second, count);
}

void enCommandData::setParameters(const enEffectParameters* p) {
  delete Parameters;
  Parameters = p ? new enEffectParameters(*p) : nullptr;
}

void enCommandData::setText(const char* text) {
  delete[] Text;
  Text = nullptr;
  TextLength = 0;
  if (!text) return;
  TextLength = static_cast<uint32_t>(std::strlen(text));
  // "abc" gives TextLength 3 and a 4-byte array, the last byte being the terminator.
  Text = new char[TextLength + 1];
  std::memcpy(Text, text, TextLength + 1);
}

}  // namespace Windows
