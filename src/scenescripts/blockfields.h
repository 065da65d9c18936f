// The parameter block's fields by name, for the builders' data rows and the
// table dump: which fields a row changes, their kinds and printed names.
#pragma once

#include <cstdint>

#include "scene/node/effectparameters.h"

namespace Windows::ScriptTable {

// A field a data row can store; bySurface0..2 are the elements of bySurface
// (by surface kind: none, land, water).
enum class BlockField : uint8_t {
  time,
  colorRed,
  colorGreen,
  colorBlue,
  index,
  stepSkip,
  emitterEffectType,
  addEffectType,
  targetEffectType,
  spotEffectType,
  bySurface0,
  bySurface1,
  bySurface2,
  animation,
  nextAnimation,
  animationTime,
  animationRepeat,
  speed,
  step,
  acceleration,
  divisor,
  commandType,
  timeSpread,
  boneType,
  radius,
  interpolatorTime,
  emissiveAlpha,
};

enum class FieldKind : uint8_t { Float, Signed, Unsigned, EffectType, CommandType };

FieldKind fieldKind(BlockField field);
const char* fieldName(BlockField field);

// One stored value of a data row: a float for a float field, a whole number
// for the others.
struct BlockChange {
  BlockChange(BlockField f, float v) : field(f), isFloat(true), floatValue(v) {}
  BlockChange(BlockField f, int v) : field(f), intValue(v) {}

  BlockField field;
  bool isFloat = false;
  float floatValue = 0;
  int64_t intValue = 0;
};

// Stores the change into the block. A whole number given for a float field is
// converted; false (nothing stored) for a float given to a whole-number field
// or a value outside its field's range.
bool applyChange(enEffectParameters& block, const BlockChange& change);

// One item of the block as the dump prints it, in the block's order: a single
// field, or a field of several elements (bySurface, position).
struct BlockItem {
  const char* name;
  FieldKind kind;
  int elements;
  // The first element's 32-bit word in block; the others follow it.
  const void* (*first)(const enEffectParameters& block);
};

// Every named item, in the order of the block's fields.
const BlockItem* blockItems(int* count);

// The block with every named item zeroed: all zero exactly when nothing is
// stored outside the named fields.
enEffectParameters withoutNamedFields(const enEffectParameters& block);

}  // namespace Windows::ScriptTable
