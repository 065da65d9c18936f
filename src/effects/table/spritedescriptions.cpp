// The oriented-sprite descriptions (class 1): explosions, beams, markers,
// arrows, wakes, tracks, shadows and labels.
#include <vector>

#include "effects/table/effecttable.h"
#include "effects/table/tablebuild.h"
#include "scene/node/transform.h"

namespace Windows {

namespace {

using tablebuild::Color;
using tablebuild::Vec3;

// Fills the effect table's flat sprite entries in two passes and then attaches one extra effect.
// The first pass copies each kSprites row into the entry for its type, splitting it between the
// entry's general fields and its nested orientedSprite block. The second pass walks kSpriteCurves
// and appends scale and alpha curves to the types listed there, so one curve set can serve several
// sprites. The two tables are joined only by type number, and a sprite without a curve row simply
// gets no curves from here. Several of these sprites are the ones that the emitter entries spawn.
struct SpriteRow {
  int32_t type = 0;
  const char* texture = "";
  EN_MATERIAL_TYPE materialType = 0;
  int32_t renderType = 0;
  // Places the effect itself and goes to the entry; targetPoint below has a similar role in the
  // nested sprite block, and the two must not be swapped.
  int32_t localPositionType = 0;
  Vec3 localPosition;
  // Most rows use 1.0e10f, in effect no expiry. The short lives, 286, 291, 293 and 395, all belong
  // to sprites that an emitter row spawns repeatedly.
  float lifeTime = 0;
  int32_t activityType = 0;
  // Written in the table as red, green, blue, alpha: row 45 is {1, 0.7f, 0, 1}, an opaque orange.
  Color emissive;
  int32_t animatedTexture = 0;
  int32_t orientMode = 0;
  Vec3 orientAxis;
  Vec3 bindAxis;
  float width = 0;
  float height = 0;
  int32_t centering = 0;
  int32_t bindToTarget = 0;
  // Non-zero only in the rows that also set bindToTarget: 77 uses 15, 80 uses 20 and 106 uses 9.
  int32_t targetPoint = 0;  // the sprite block's own localPositionType
  int32_t followOwnerRotation = 0;
};

// type, texture, material type, render type, position type, position, life,
// activity, emissive, animated; orient mode, orient axis, bind axis, width,
// height, centering, bind to target, target point, follow owner rotation.
const SpriteRow kSprites[] = {
    // clang-format off
    {43, "Lifebar.bmp", 13, 0, 9, {0, 0, 0}, 1.0e10f, 3, {0, 1, 0, 1}, 0, 0, {1, 0, 0}, {0, -1, 0},
     20, 2, 0, 0, 0, 1},
    {44, "explosion.tga", 11, 0, 0, {0, 0, 0}, 1.0e10f, 3, {1, 1, 1, 1}, 0, 1, {0, 1, 0},
     {0, -1, 0}, 80, 80, 0, 0, 0, 1},
    {45, "rocket_engine_flame.dds", 7, 0, 14, {0, 0, 0}, 1.0e10f, 3, {1, 0.7f, 0, 1}, 0, 1,
     {0, 0, -1}, {0, -1, 0}, 8, 20, 4, 0, 0, 1},
    {46, "torpedoship.jpg", 11, 0, 14, {0, 0, 0}, 1.0e10f, 3, {1, 1, 1, 1}, 0, 2, {0, 0, -1},
     {0, 1, 0}, 4, 100, 4, 0, 0, 1},
    {77, "lightning.tga", 11, 0, 0, {0, 0, 0}, 1.0e10f, 3, {1, 1, 1, 1}, 0, 1, {0, 0, -1},
     {0, -1, 0}, 10, 200, 4, 1, 15, 1},
    {79, "explosion.tga", 11, 0, 0, {0, 0, 0}, 1.0e10f, 3, {1, 1, 1, 1}, 1, 0, {1, 0, 0},
     {0, -1, 0}, 50, 50, 0, 0, 0, 1},
    {80, "redlaserray.tga", 11, 0, 0, {0, 0, 0}, 1.0e10f, 3, {1, 1, 1, 1}, 0, 1, {0, 0, -1},
     {0, -1, 0}, 10, 200, 4, 1, 20, 1},
    {96, "redlaserray.tga", 11, 0, 14, {0, 0, 0}, 1.0e10f, 3, {1, 1, 1, 1}, 0, 1, {-0.7f, 0, 0.7f},
     {0, -1, 0}, 10, 200, 4, 0, 0, 1},
    {97, "redlaserray.tga", 11, 0, 14, {0, 0, 0}, 1.0e10f, 3, {1, 1, 1, 1}, 0, 1, {0.7f, 0, 0.7f},
     {0, -1, 0}, 10, 200, 4, 0, 0, 1},
    {105, "movemarker.tga", 11, 0, 16, {0, 0, 0}, 1.0e10f, 3, {1, 1, 1, 1}, 0, 2, {1, 0, 0},
     {0, -1, 0}, 20, 20, 0, 0, 0, 1},
    {106, "attack_arrow.tga", 11, 0, 9, {0, 0, 0}, 1.0e10f, 3, {1, 1, 1, 1}, 0, 1, {1, 0, 0},
     {0, -1, 0}, 8, 0, 4, 1, 9, 0},
    {110, "plazmaball.tga", 11, 0, 0, {0, 0, 0}, 1.0e10f, 3, {1, 1, 1, 1}, 0, 0, {1, 0, 0},
     {0, -1, 0}, 15, 15, 0, 0, 0, 1},
    {227, "country_info.tga", 11, 0, 9, {0, 35, 0}, 1.0e10f, 3, {1, 1, 1, 1}, 0, 0, {1, 0, 0},
     {0, -1, 0}, 35, 20, 0, 0, 0, 1},
    {278, "water_explosion_shockwave.tga", 11, 0, 0, {0, 0, 0}, 1.0e10f, 3, {1, 1, 1, 0.5f}, 0, 2,
     {1, 0, 0}, {0, -1, 0}, 50, 50, 0, 0, 0, 0},
    {286, "ship_watertray.tga", 11, 0, 0, {0, 0.2f, 0}, 2, 0, {1, 1, 1, 1}, 0, 2, {0, 0, 1},
     {0, -1, 0}, 50, 100, 3, 0, 0, 1},
    {289, "ship_watertray_standing.tga", 11, 0, 0, {0, 0.2f, 5}, 1.0e10f, 2, {1, 1, 1, 1}, 0, 2,
     {0, 0, 1}, {0, -1, 0}, 30, 65, 0, 0, 0, 1},
    {291, "ship_watertray_beginmove.tga", 11, 0, 0, {0, 0.2f, 0}, 1, 3, {1, 1, 1, 1}, 0, 2,
     {0, 0, 1}, {0, -1, 0}, 100, 100, 0, 0, 0, 1},
    {293, "lighttank_track.tga", 11, 0, 0, {0, 0, 0}, 2, 3, {1, 1, 1, 1}, 0, 2, {0, 0, 1},
     {0, -1, 0}, 4, 4, 0, 0, 0, 1},
    {330, "lighttank_shadow.tga", 19, 1, 0, {0, 10, 0}, 1.0e10f, 3, {0.35f, 0.35f, 0.35f, 1}, 0, 2,
     {0, 0, 1}, {0, -1, 0}, 40, 40, 0, 0, 0, 1},
    {331, "shadowmap.tga", 19, 1, 0, {0, 0.5f, 0}, 1.0e10f, 3, {0.35f, 0.35f, 0.35f, 1}, 0, 2,
     {0, 0, 1}, {0, -1, 0}, 15, 15, 0, 0, 0, 1},
    {333, "lighttank_illumination.tga", 19, 1, 0, {0, 0.5f, 18}, 1.0e10f, 3, {1, 1, 1, 1}, 0, 2,
     {0, 0, 1}, {0, -1, 0}, 20, 15, 0, 0, 0, 1},
    {361, "lightmap.tga", 9, 1, 0, {0, 10, 0}, 1.0e10f, 3, {1, 1, 1, 1}, 0, 2, {0, 0, 1},
     {0, -1, 0}, 1, 1, 0, 0, 0, 0},
    {383, "big_arrow.tga", 11, 0, 0, {0, 0, 0}, 1.0e10f, 3, {1, 1, 1, 1}, 0, 2, {0.7f, 0, -0.7f},
     {0, -1, 0}, 0, 0, 4, 0, 0, 1},
    {388, "water_explosion_shockwave.tga", 11, 0, 0, {0, 0, 0}, 1.0e10f, 3, {1, 1, 1, 0.5f}, 0, 2,
     {1, 0, 0}, {0, -1, 0}, 30, 30, 0, 0, 0, 0},
    {395, "water_explosion_shockwave.tga", 11, 0, 25, {0, 1, 0}, 4, 2, {1, 1, 1, 0.5f}, 0, 2,
     {1, 0, 0}, {0, -1, 0}, 50, 50, 0, 0, 0, 0},
    {404, "water_explosion_shockwave.tga", 11, 0, 25, {0, 1, 0}, 1.0e10f, 0, {1, 1, 1, 0.5f}, 0, 2,
     {1, 0, 0}, {0, -1, 0}, 30, 30, 0, 0, 0, 0},
    {405, "water_explosion_shockwave.tga", 11, 0, 10, {0, 1, 0}, 1.0e10f, 0, {1, 1, 1, 0.5f}, 0, 2,
     {1, 0, 0}, {0, -1, 0}, 30, 30, 0, 0, 0, 0},
    {406, "water_explosion_shockwave.tga", 11, 0, 24, {0, 1, -10}, 1.0e10f, 0, {1, 1, 1, 0.5f}, 0,
     2, {1, 0, 0}, {0, -1, 0}, 30, 30, 0, 0, 0, 0},
    {407, "water_explosion_shockwave.tga", 11, 0, 23, {0, 1, 10}, 1.0e10f, 0, {1, 1, 1, 0.5f}, 0, 2,
     {1, 0, 0}, {0, -1, 0}, 30, 30, 0, 0, 0, 0},
    // clang-format on
};

// Three relative curves: scale along x (optionally restoring the transform
// each period), scale along y, and an alpha.
struct SpriteCurves {
  // Every type listed gets its own copy of the row's three interpolators, and each has a matching
  // row in kSprites.
  std::vector<int32_t> types;
  std::vector<enTimedBehaviorKey> scaleX;
  // Set to 1 only for 289, whose three curves all end at 3. It is passed with the x scale curve
  // alone.
  int32_t restoreTransform = 0;
  std::vector<enTimedBehaviorKey> scaleY;
  // Selects which member the alpha curve drives. Row 293 replaces the default with
  // kMemberAmbientAlpha.
  unsigned long alphaMember = kMemberTransparency;
  // For the short-lived sprites the fade is timed to the life: 286 lives 2 and its alpha goes 0,
  // 0.25 at 1, then 0 at 2, so it has faded out before it expires. When changing lifeTime in
  // kSprites, move these keys as well.
  std::vector<enTimedBehaviorKey> alpha;
};

// Curves in one row may end at different times: for 404 to 407 the scales stop at 4 while the
// alpha runs on to 10.
const SpriteCurves kSpriteCurves[] = {
    // clang-format off
    {{278, 388}, {{0, 0.1f}, {3, 2}, {4, 2}}, 0, {{0, 0.1f}, {3, 2}, {4, 2}}, kMemberTransparency,
     {{0, 0.8f}, {2, 0}, {3, 0}, {4, 0}}},
    {{395}, {{0, 0.1f}, {3, 2}, {4, 2}}, 0, {{0, 0.1f}, {3, 2}, {4, 2}}, kMemberTransparency,
     {{0, 0.8f}, {2, 0}, {3, 0}, {4, 0}, {10, 0}}},
    {{286}, {{0, 0.5f}, {2, 1.5f}, {4, 1.5f}}, 0, {{0, 1}, {3, 1}, {4, 1}}, kMemberTransparency,
     {{0, 0}, {1, 0.25f}, {2, 0}, {4, 0}}},
    {{289}, {{0, 0.6f}, {3, 1.2f}}, 1, {{0, 0.9f}, {3, 1.1f}}, kMemberTransparency,
     {{0, 0}, {1.5f, 0.25f}, {3, 0}}},
    {{291}, {{0, 0.5f}, {1, 1.2f}, {4, 1.2f}}, 0, {{0, 0.5f}, {1, 1.2f}, {4, 1.2f}},
     kMemberTransparency, {{0, 0}, {0.5f, 0.25f}, {1, 0}, {4, 0}}},
    {{293}, {{0, 1}, {2, 1}, {4, 1}}, 0, {{0, 1}, {2, 1}, {4, 1}}, kMemberAmbientAlpha,
     {{0, 1}, {2, 0}, {3, 0}, {4, 0}}},
    {{404, 405, 406, 407}, {{0, 1}, {3, 2}, {4, 2}}, 0, {{0, 1}, {3, 2}, {4, 2}},
     kMemberTransparency, {{0, 0}, {0.5f, 0.5f}, {2, 0}, {4, 0}, {10, 0}}},
    // clang-format on
};

}  // namespace

// The first pass only assigns, so repeating it gives the same entries, but the curve pass and the
// label step append. A second call on the same table would therefore double the interpolators and
// the extra effect on 227.
void enEffectDescriptionTable::InitializeOrientedSpriteCreationParameters() {
  for (const SpriteRow& row : kSprites) {
    enEffectsCreationParameters& r = at(row.type);
    r.effectClass = kEffectClassOrientedSprite;
    r.resourceName = row.texture;
    r.materialType = row.materialType;
    r.renderType = row.renderType;
    r.localPositionType = row.localPositionType;
    r.setLocalPosition(row.localPosition.x, row.localPosition.y, row.localPosition.z);
    r.lifeTime = row.lifeTime;
    r.activityType = row.activityType;
    // The setter takes alpha first while the rows list it last, so the components are passed by
    // name and not in table order.
    r.setMaterialEmissiveColor(row.emissive.a, row.emissive.r, row.emissive.g, row.emissive.b);
    r.animatedTexture = row.animatedTexture;
    // Must stay a reference: with a copy, the assignments below would never reach the table entry.
    enOrientedSpriteEffectCreationParameters& s = r.orientedSprite;
    s.orientMode = row.orientMode;
    s.setOrientAxis(row.orientAxis.x, row.orientAxis.y, row.orientAxis.z);
    s.setBindAxis(row.bindAxis.x, row.bindAxis.y, row.bindAxis.z);
    s.width = row.width;
    s.height = row.height;
    s.centering = row.centering;
    s.bindToTarget = row.bindToTarget;
    // The row's targetPoint lands in a field with the same name as the entry's localPositionType
    // set above, but in the sprite block.
    s.localPositionType = row.targetPoint;
    s.followOwnerRotation = row.followOwnerRotation;
  }
  for (const SpriteCurves& c : kSpriteCurves) {
    for (int32_t type : c.types) {
      // Also a reference, so the curves are appended to the entry's own list after anything
      // already in it.
      std::vector<InterpolatorInfo_tag>& list = at(type).interpolators;
      // The 0 makes the keys relative, unlike the light curves. Only this call passes a third
      // argument; the next two rely on its default.
      list.push_back({tablebuild::makeCurve(c.scaleX, 0, c.restoreTransform), kMemberScaleX});
      list.push_back({tablebuild::makeCurve(c.scaleY, 0), kMemberScaleY});
      // The cast is needed because unsigned long can be 64 bits wide, and brace initialisation
      // rejects narrowing a run-time value.
      list.push_back({tablebuild::makeCurve(c.alpha, 0), static_cast<uint32_t>(c.alphaMember)});
    }
  }
  // The country label: a text label built by hand, with an empty block.
  at(227).additionalEffects.push_back({EN_EFFECT_TYPE{228}, enEffectParameters{}});
}

}  // namespace Windows
