// The light-source (class 4), trajectory (class 5) and effects-emitter
// (class 9) descriptions.
#include <vector>

#include "effects/table/effecttable.h"
#include "effects/table/tablebuild.h"
#include "scene/node/transform.h"

namespace Windows {

namespace {

using Keys = std::vector<enTimedBehaviorKey>;

// Fills the effect table's light, path and emitter entries from constant rows. Each Initialize
// method walks its own array, gets a reference to the entry with at(row.type), stamps effectClass
// and copies the row in, turning key lists into curves on the way. A few entries then get extras
// by hand that the rows have no column for. Effect type numbers link the tables: an emitter row
// names the sprite type it emits, and the sprite method fills in that type. Fields that a method
// does not assign keep whatever the entry already held.
struct LightRow {
  int32_t type = 0;
  int32_t activityType = 0;
  // Goes to the light block's own lifeTime, not to the entry's. Row 50 uses 0.45, the time of the
  // last key in its curves; the other rows use 1000, far beyond their last key.
  float lifeTime = 0;
  // Keys are {time, value} pairs. The four curves of a row need not share key times: in row 55 the
  // range ends at 15 while the colours run to 45.
  Keys range, red, green, blue;
};

// type, activity, light life time, then the range, red, green and blue
// curves, all absolute.
const LightRow kLights[] = {
    // clang-format off
    {47, 3, 1000, {{0, 2400}, {5, 1000}, {10, 0}}, {{0, 10}, {5, 10}, {10, 10}},
     {{0, 10}, {5, 10}, {10, 10}}, {{0, 10}, {5, 10}, {10, 10}}},
    {48, 0, 1000, {{0, 240}, {5, 100}, {10, 240}}, {{0, 1}, {5, 0.5f}, {10, 1}},
     {{0, 1}, {5, 0}, {10, 1}}, {{0, 1}, {5, 0}, {10, 1}}},
    {49, 3, 1000, {{0, 200}, {1, 200}}, {{0, 0.2f}, {1, 0.2f}}, {{0, 0.2f}, {1, 0.2f}},
     {{0, 0}, {1, 0}}},
    {50, 3, 0.45f, {{0, 100}, {0.15f, 300}, {0.45f, 200}}, {{0, 0.6f}, {0.45f, 0.6f}},
     {{0, 0.3f}, {0.45f, 0.3f}}, {{0, 0}, {0.45f, 0}}},
    {55, 3, 1000, {{0, 300}, {15, 300}}, {{0, 0.6f}, {45, 0.6f}}, {{0, 0.6f}, {45, 0.6f}},
     {{0, 0.2f}, {45, 0.2f}}},
    {116, 3, 1000, {{0, 50}, {15, 50}}, {{0, 0.2f}, {45, 0.2f}}, {{0, 0.2f}, {45, 0.2f}},
     {{0, 1}, {45, 1}}},
    {122, 3, 1000, {{0, 50}, {15, 50}}, {{0, 1}, {45, 1}}, {{0, 0.2f}, {45, 0.2f}},
     {{0, 0.2f}, {45, 0.2f}}},
    {124, 3, 1000, {{0, 300}, {0.1f, 500}, {1, 1}, {10.5f, 1}}, {{0, 1}, {45, 1}},
     {{0, 1}, {45, 1}}, {{0, 1}, {45, 1}}},
    {154, 3, 1000, {{0, 50}, {15, 50}}, {{0, 0.2f}, {45, 0.2f}}, {{0, 0.7f}, {45, 0.7f}},
     {{0, 0.2f}, {45, 0.2f}}},
    {187, 3, 1000, {{0, 100}, {15, 100}}, {{0, 0.7f}, {45, 0.7f}}, {{0, 0.5f}, {45, 0.5f}},
     {{0, 0.2f}, {45, 0.2f}}},
    {188, 3, 1000, {{0, 100}, {15, 100}}, {{0, 0.7f}, {45, 0.7f}}, {{0, 0.5f}, {45, 0.5f}},
     {{0, 0.2f}, {45, 0.2f}}},
    {203, 3, 1000, {{0, 50}, {0.1f, 0.1f}}, {{0, 0.5f}, {10, 0.5f}}, {{0, 0.2f}, {10, 0.2f}},
     {{0, 0.05f}, {10, 0.05f}}},
    {204, 3, 1000, {{0, 50}, {0.1f, 0.1f}}, {{0, 0.4f}, {10, 0.4f}}, {{0, 0.1f}, {10, 0.1f}},
     {{0, 0.05f}, {10, 0.05f}}},
    {248, 3, 1000, {{0, 50}, {1, 50}}, {{0, 0.7f}, {1, 0.7f}}, {{0, 0.5f}, {1, 0.5f}},
     {{0, 0.2f}, {1, 0.2f}}},
    {249, 3, 1000, {{0, 10}, {1.35f, 100}, {10, 100}}, {{0, 0.5f}, {1.35f, 1}, {10, 1}},
     {{0, 0}, {1.35f, 0}, {10, 0}}, {{0, 0.5f}, {1.35f, 1}, {10, 1}}},
    {250, 3, 1000, {{0, 100}, {0.2f, 200}, {1.8f, 1}, {10, 1}}, {{0, 1}, {10, 1}},
     {{0, 0}, {10, 0}}, {{0, 1}, {10, 1}}},
    {251, 3, 1000, {{0, 150}, {10, 150}}, {{0, 0.3f}, {10, 0.3f}}, {{0, 0.15f}, {10, 0.15f}},
     {{0, 0.75f}, {10, 0.75f}}},
    {252, 3, 1000, {{0, 150}, {0.2f, 250}, {1.8f, 1}, {10, 1}}, {{0, 0.3f}, {10, 0.3f}},
     {{0, 0.15f}, {10, 0.15f}}, {{0, 0.75f}, {10, 0.75f}}},
    {253, 3, 1000, {{0, 60}, {10, 60}}, {{0, 0.1f}, {10, 0.1f}}, {{0, 0.4f}, {10, 0.4f}},
     {{0, 0.1f}, {10, 0.1f}}},
    {254, 3, 1000, {{0, 60}, {1, 60}, {5, 1}, {10, 1}}, {{0, 0.1f}, {10, 0.1f}},
     {{0, 0.4f}, {10, 0.4f}}, {{0, 0.1f}, {10, 0.1f}}},
    {258, 3, 1000, {{0, 100}, {15, 100}}, {{0, 0.4f}, {45, 0.4f}}, {{0, 0.2f}, {45, 0.2f}},
     {{0, 0.1f}, {45, 0.1f}}},
    {259, 3, 1000, {{0, 100}, {15, 100}}, {{0, 0.4f}, {45, 0.4f}}, {{0, 0.2f}, {45, 0.2f}},
     {{0, 0.1f}, {45, 0.1f}}},
    {266, 3, 1000, {{0, 100}, {15, 100}}, {{0.8f, 0.4f}, {0.4f, 0.6f}, {1, 1}},
     {{0, 0.2f}, {45, 0.2f}}, {{0, 0.1f}, {45, 0.1f}}},
    // clang-format on
};

struct TrajectoryRow {
  int32_t type = 0;
  // Filled by position from the inner braces, so the numbers must follow the struct's member
  // order. Row 192, {0, 3, 25, 1, 0, 1}, gives cut mode 3, kind 25 and path interpolation 1, and
  // is the only row to set the last flag.
  enTrajectoryDescription trajectory;
};

// type, then target point mode, cut mode, kind, path interpolation,
// orientation mode, one interval per frame.
const TrajectoryRow kTrajectories[] = {
    // clang-format off
    {7, {0, 0, 7, 0, 0, 0}},
    {8, {0, 0, 12, 0, 0, 0}},
    {9, {0, 0, 15, 0, 0, 0}},
    {10, {0, 0, 12, 0, 0, 0}},
    {22, {0, 0, 17, 0, 0, 0}},
    {39, {0, 3, 4, 0, 0, 0}},
    {40, {0, 0, 14, 0, 0, 0}},
    {41, {0, 0, 18, 0, 0, 0}},
    {54, {0, 3, 6, 0, 0, 0}},
    {56, {0, 0, 14, 0, 0, 0}},
    {57, {0, 0, 17, 0, 0, 0}},
    {58, {0, 0, 19, 0, 0, 0}},
    {59, {0, 3, 4, 0, 0, 0}},
    {60, {0, 3, 6, 0, 0, 0}},
    {64, {0, 0, 23, 0, 0, 0}},
    {72, {0, 0, 8, 0, 0, 0}},
    {129, {0, 0, 6, 0, 2, 0}},
    {160, {0, 0, 22, 0, 0, 0}},
    {161, {0, 0, 5, 0, 0, 0}},
    {162, {0, 0, 21, 2, 0, 0}},
    {177, {0, 0, 27, 0, 0, 0}},
    {178, {0, 0, 4, 0, 1, 0}},
    {179, {0, 0, 24, 0, 1, 0}},
    {192, {0, 3, 25, 1, 0, 1}},
    {217, {0, 0, 9, 0, 0, 0}},
    {234, {0, 0, 9, 0, 0, 0}},
    {239, {0, 0, 4, 1, 1, 0}},
    {243, {0, 0, 10, 0, 0, 0}},
    {261, {0, 4, 12, 0, 0, 0}},
    {262, {0, 3, 4, 0, 0, 0}},
    {269, {2, 3, 0, 0, 0, 0}},
    {274, {2, 3, 26, 0, 0, 0}},
    {282, {2, 3, 4, 0, 0, 0}},
    {385, {0, 0, 2, 0, 0, 0}},
    {389, {0, 0, 28, 0, 0, 0}},
    {391, {0, 0, 20, 0, 3, 0}},
    {393, {0, 0, 29, 0, 0, 0}},
    {412, {0, 0, 30, 0, 0, 0}},
    {413, {0, 0, 31, 0, 0, 0}},
    {423, {2, 3, 6, 0, 0, 0}},
    {429, {0, 0, 32, 0, 4, 0}},
    {431, {0, 0, 7, 0, 6, 0}},
    {450, {0, 3, 4, 1, 1, 0}},
    // clang-format on
};

struct EmitterRow {
  int32_t type = 0;
  // Each type named here, such as 286 or 404, has its own row in the sprite table, which supplies
  // its texture, size and life.
  int32_t emittedEffectType = 0;
  // A rate, not an interval: 4 means one effect every 0.25 seconds, 50 one every 0.02.
  float effectsPerSecond = 0;
};

// The pairs are written out because no fixed offset links them: 287 emits 286, one below it, but
// 403 emits 404, one above.
const EmitterRow kEmitters[] = {
    // clang-format off
    {287, 286, 4},
    {290, 289, 2},
    {292, 291, 3},
    {294, 293, 50},
    {396, 395, 2},
    {403, 404, 25},
    // clang-format on
};

}  // namespace

void enEffectDescriptionTable::InitializeLightSourceCreationParameters() {
  for (const LightRow& row : kLights) {
    enEffectsCreationParameters& r = at(row.type);
    r.effectClass = kEffectClassLightSource;
    r.activityType = row.activityType;
    // The 1 makes the curve absolute, so its keys are the range itself; the sprite curves and the
    // trajectory speed curve pass 0 for relative.
    r.light.rangeCurve = tablebuild::makeCurve(row.range, 1);
    r.light.redCurve = tablebuild::makeCurve(row.red, 1);
    r.light.greenCurve = tablebuild::makeCurve(row.green, 1);
    r.light.blueCurve = tablebuild::makeCurve(row.blue, 1);
    r.light.lifeTime = row.lifeTime;
  }
}

// Copies each row's trajectory block whole, then appends one speed curve to type 234: 0 at the
// start, 4 at 0.8, back to 1 at 1.35 and still 1 at 6. The append is not repeatable like the
// assignments, since push_back adds another curve on each call.
void enEffectDescriptionTable::InitializeTrajectoryCreationParameters() {
  for (const TrajectoryRow& row : kTrajectories) {
    enEffectsCreationParameters& r = at(row.type);
    r.effectClass = kEffectClassTrajectory;
    r.trajectory = row.trajectory;
  }
  // The lightning ball's path speeds up, overshoots and settles.
  at(234).interpolators.push_back(
      {tablebuild::makeCurve({{0, 0}, {0.8f, 4}, {1.35f, 1}, {6, 1}}, 0), kMemberTrajectorySpeed});
}

void enEffectDescriptionTable::InitializeEffectsEmitterCreationParameters() {
  for (const EmitterRow& row : kEmitters) {
    enEffectsCreationParameters& r = at(row.type);
    r.effectClass = kEffectClassEffectsEmitter;
    r.emittedEffectType = EN_EFFECT_TYPE{row.emittedEffectType};
    r.effectsPerSecond = row.effectsPerSecond;
  }
  // EmitterRow has no activity column, so these two are set by hand; the other emitters keep the
  // activityType their entry already had.
  at(396).activityType = 0;
  at(403).activityType = 0;
  // Only 287 gets a position here. Sprite row 406 pairs the same position type 24 with the same
  // -10 along z.
  at(287).localPositionType = 24;
  at(287).setLocalPosition(0, 0, -10);
}

}  // namespace Windows
