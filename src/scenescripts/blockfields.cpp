// Parameter block fields by name: kinds, names, stores and the dump's items.
#include "scenescripts/blockfields.h"

#include <cstring>
#include <limits>

namespace Windows::ScriptTable {

namespace {

// Finds the storage, kind and printed name of a parameter block's fields, and writes checked
// values into them. A switch gives a writable address for each BlockField, while the kItems table
// holds the names, kinds and element counts. itemOf joins the two by address, so a field's kind
// and name stand in the table alone. applyChange needs both halves, whereas blockItems and
// withoutNamedFields work from the table only. The table also has position, which has no
// BlockField, so a change row cannot reach it.
void* fieldAddress(enEffectParameters& b, BlockField f) {
  switch (f) {
    case BlockField::time:
      return &b.time;
    case BlockField::colorRed:
      return &b.colorRed;
    case BlockField::colorGreen:
      return &b.colorGreen;
    case BlockField::colorBlue:
      return &b.colorBlue;
    case BlockField::index:
      return &b.index;
    case BlockField::stepSkip:
      return &b.stepSkip;
    case BlockField::emitterEffectType:
      return &b.emitterEffectType;
    case BlockField::addEffectType:
      return &b.addEffectType;
    case BlockField::targetEffectType:
      return &b.targetEffectType;
    case BlockField::spotEffectType:
      return &b.spotEffectType;
    case BlockField::bySurface0:
      return &b.bySurface[0];
    case BlockField::bySurface1:
      return &b.bySurface[1];
    case BlockField::bySurface2:
      return &b.bySurface[2];
    case BlockField::animation:
      return &b.animation;
    case BlockField::nextAnimation:
      return &b.nextAnimation;
    case BlockField::animationTime:
      return &b.animationTime;
    case BlockField::animationRepeat:
      return &b.animationRepeat;
    case BlockField::speed:
      return &b.speed;
    case BlockField::step:
      return &b.step;
    case BlockField::acceleration:
      return &b.acceleration;
    case BlockField::divisor:
      return &b.divisor;
    case BlockField::commandType:
      return &b.commandType;
    case BlockField::timeSpread:
      return &b.timeSpread;
    case BlockField::boneType:
      return &b.boneType;
    case BlockField::radius:
      return &b.radius;
    case BlockField::interpolatorTime:
      return &b.interpolatorTime;
    case BlockField::emissiveAlpha:
      return &b.emissiveAlpha;
  }
  // Reached only by a value that is no enumerator, as each enumerator has its case above. A new
  // BlockField needs a case too, because applyChange copies to the returned address without
  // testing it for null.
  return nullptr;
}

// The parameter has to stay a reference: taken by value, the returned address would be that of a
// dead local copy. The template lets float, integer and enum fields share one return type.
template <class T>
const void* word(const T& field) {
  return &field;
}

// clang-format off
const BlockItem kItems[] = {
    {"time", FieldKind::Float, 1, [](const enEffectParameters& b) { return word(b.time); }},
    {"colorRed", FieldKind::Float, 1, [](const enEffectParameters& b) { return word(b.colorRed); }},
    {"colorGreen", FieldKind::Float, 1, [](const enEffectParameters& b) { return word(b.colorGreen); }},
    {"colorBlue", FieldKind::Float, 1, [](const enEffectParameters& b) { return word(b.colorBlue); }},
    {"index", FieldKind::Unsigned, 1, [](const enEffectParameters& b) { return word(b.index); }},
    {"stepSkip", FieldKind::Signed, 1, [](const enEffectParameters& b) { return word(b.stepSkip); }},
    {"emitterEffectType", FieldKind::EffectType, 1,
     [](const enEffectParameters& b) { return word(b.emitterEffectType); }},
    {"addEffectType", FieldKind::EffectType, 1, [](const enEffectParameters& b) { return word(b.addEffectType); }},
    {"targetEffectType", FieldKind::EffectType, 1,
     [](const enEffectParameters& b) { return word(b.targetEffectType); }},
    {"spotEffectType", FieldKind::EffectType, 1, [](const enEffectParameters& b) { return word(b.spotEffectType); }},
    {"bySurface", FieldKind::Signed, 3, [](const enEffectParameters& b) { return word(b.bySurface[0]); }},
    {"animation", FieldKind::Signed, 1, [](const enEffectParameters& b) { return word(b.animation); }},
    {"nextAnimation", FieldKind::Signed, 1, [](const enEffectParameters& b) { return word(b.nextAnimation); }},
    {"animationTime", FieldKind::Float, 1, [](const enEffectParameters& b) { return word(b.animationTime); }},
    {"animationRepeat", FieldKind::Unsigned, 1,
     [](const enEffectParameters& b) { return word(b.animationRepeat); }},
    {"speed", FieldKind::Float, 1, [](const enEffectParameters& b) { return word(b.speed); }},
    {"step", FieldKind::Float, 1, [](const enEffectParameters& b) { return word(b.step); }},
    {"acceleration", FieldKind::Float, 1, [](const enEffectParameters& b) { return word(b.acceleration); }},
    {"position", FieldKind::Float, 3, [](const enEffectParameters& b) { return word(b.position.x); }},
    {"divisor", FieldKind::Unsigned, 1, [](const enEffectParameters& b) { return word(b.divisor); }},
    {"commandType", FieldKind::CommandType, 1, [](const enEffectParameters& b) { return word(b.commandType); }},
    {"timeSpread", FieldKind::Float, 1, [](const enEffectParameters& b) { return word(b.timeSpread); }},
    {"boneType", FieldKind::Signed, 1, [](const enEffectParameters& b) { return word(b.boneType); }},
    {"radius", FieldKind::Float, 1, [](const enEffectParameters& b) { return word(b.radius); }},
    {"interpolatorTime", FieldKind::Float, 1,
     [](const enEffectParameters& b) { return word(b.interpolatorTime); }},
    {"emissiveAlpha", FieldKind::Float, 1, [](const enEffectParameters& b) { return word(b.emissiveAlpha); }},
};
// clang-format on

// The item that holds a field: the one whose words include its address.
const BlockItem& itemOf(BlockField field) {
  // Only addresses within this block are compared, so its contents play no part; both lookups must
  // use the same object for the comparison to mean anything.
  enEffectParameters probe{};
  const auto at = reinterpret_cast<uintptr_t>(fieldAddress(probe, field));
  for (const BlockItem& item : kItems) {
    const auto first = reinterpret_cast<uintptr_t>(item.first(probe));
    // The range is half-open and counts four bytes an element. For bySurface2 the address lies 8
    // bytes past bySurface[0], and 8 < 4 * 3, so the bySurface item matches; a field 12 bytes past
    // it would not.
    if (at >= first && at < first + sizeof(uint32_t) * static_cast<size_t>(item.elements))
      return item;
  }
  return kItems[0];  // every field is in an item (checked by the tests)
}

}  // namespace

// The kind belongs to the whole item, so bySurface0, bySurface1 and bySurface2 all give Signed.
// The table is searched again on each call.
FieldKind fieldKind(BlockField field) {
  return itemOf(field).kind;
}
// Elements share their item's name: bySurface2 gives "bySurface", without an index. The string is
// a literal, so the caller must not free it.
const char* fieldName(BlockField field) {
  return itemOf(field).name;
}

// The field's kind, not the type of the given value, picks the branch. Each check comes before the
// copy, which is what leaves the block untouched when the result is false.
bool applyChange(enEffectParameters& block, const BlockChange& change) {
  void* at = fieldAddress(block, change.field);
  const FieldKind kind = fieldKind(change.field);
  if (kind == FieldKind::Float) {
    // A whole 400 given for speed becomes 400.0f. Whole numbers beyond 16777216 may be rounded,
    // since a float cannot hold all of them.
    const float v = change.isFloat ? change.floatValue : static_cast<float>(change.intValue);
    std::memcpy(at, &v, sizeof v);
    return true;
  }
  // A float is refused here even when it has no fraction: 7.0f for animation is not turned into 7.
  if (change.isFloat) return false;
  if (kind == FieldKind::Unsigned) {
    // The test runs on the 64-bit value, before narrowing. Otherwise -1 would wrap to 4294967295
    // and be stored as a valid count.
    if (change.intValue < 0 || change.intValue > std::numeric_limits<uint32_t>::max()) return false;
    const auto v = static_cast<uint32_t>(change.intValue);
    std::memcpy(at, &v, sizeof v);
    return true;
  }
  // Signed, EffectType and CommandType fields all end up here, so effect and command numbers are
  // checked only for fitting 32 bits, not for being known types.
  if (change.intValue < std::numeric_limits<int32_t>::min() ||
      change.intValue > std::numeric_limits<int32_t>::max())
    return false;
  const auto v = static_cast<int32_t>(change.intValue);
  // Copying bytes lets one line serve integer and enum fields alike, but it relies on each such
  // field being exactly four bytes wide.
  std::memcpy(at, &v, sizeof v);
  return true;
}

// The table is static and stays owned here; count must point to a real int, as it is written
// unconditionally.
const BlockItem* blockItems(int* count) {
  *count = static_cast<int>(sizeof(kItems) / sizeof(kItems[0]));
  return kItems;
}

enEffectParameters withoutNamedFields(const enEffectParameters& block) {
  enEffectParameters out = block;
  for (const BlockItem& item : kItems) {
    // The cast is allowed because out is a local, non-const copy; the table's accessors merely
    // take it as const. The caller's block is not changed.
    void* first = const_cast<void*>(item.first(out));
    // Clears all elements of an item, so bySurface and position lose 12 bytes each and single
    // fields 4.
    std::memset(first, 0, sizeof(uint32_t) * static_cast<size_t>(item.elements));
  }
  return out;
}

}  // namespace Windows::ScriptTable
