// The geometry descriptions (class 2): unit and building models, model
// shadows, frame-animated and static meshes, vegetation, selection rings,
// invisible anchors and track emitters.
#include "effects/table/effecttable.h"
#include "effects/table/tablebuild.h"

namespace Windows {

namespace {

using tablebuild::Color;

// One geometry description; a row names only what differs from these
// defaults.
struct GeometryRow {
  // Index of the record to fill, passed to at() without a range check, so it must lie in 0 to
  // 1779. A row without a type would rewrite record 0. Types must be unique: a later row with the
  // same type replaces the fields of the earlier one, yet its childEffect is appended beside the
  // first.
  int32_t type = 0;
  // Goes to geometryKind. The 0 used here when a row omits it is none of the listed kinds and
  // replaces the 5 of the default record, so each row has to name its kind. For the filler only 8
  // matters, as it turns on the copying of the step fields.
  int32_t kind = 0;  // 2 model, 4 frame-animated, 5 static or ring, 6 anchor, 8 steps
  // Goes to resourceName and must not be null, since a string is assigned from it. Rows may share
  // a mesh: types 319 and 427 both name vegetation_stones1.smd and differ in scriptSet, 0 against
  // 94, and in geometryMoveType, 2 against 4.
  const char* mesh = "";
  // Goes to textureSkinName. Ring and step rows name a texture here instead of a mesh; no row
  // names both, and the anchors name neither.
  const char* skin = "";
  // The same 1 as in the default record. The unit and building models use 0 and have to say so,
  // because a row that leaves it out gets 1.
  EN_MATERIAL_TYPE materialType = 1;
  // 1 in exactly the rows with material type 26, the shadows, and 0 in the others. A new shadow
  // row needs both values to match the existing ones.
  int32_t renderType = 0;
  // Set to 9 by types 94 and 117 only. Type 94 shares its mesh with type 2, which keeps 0 here and
  // has a green emissive colour instead of a red one.
  int32_t localPositionType = 0;
  // Rows may share a script set: the three city bottoms 148, 417 and 418 all use 65, and the
  // rockets 95 and 221 both use 4. Changing what a set does therefore can affect several types. 0
  // is used where a row names none.
  int32_t scriptSet = 0;
  // Set by the unit, building and flag models, with values 1, 2, 4 and 5. No row sets both this
  // and geometryMoveType.
  int32_t moveType = 0;
  // A separate setting from moveType, with its own record field. Shadows, anchors and most static
  // meshes set it to 2 or 4; the rings and step rows leave it at 0.
  int32_t geometryMoveType = 0;
  // Types 158 and 159 repeat the aircraft rows 91 and 145 with command 11 added, and type 66 uses
  // 2. In the other rows it stays 0.
  int32_t creationCommand = 0;
  // 1 for the three city bottoms, types 148, 417 and 418, and 0 for all other rows.
  int32_t ignoredByMouse = 0;
  // The type of another effect, 0 for none. Each value used here is itself a row of this table: an
  // anchor of kind 6, or the bomb, type 270. Those types also receive usage type 1 in
  // initializeEffectUsageTypes, so a new one should be added in both places to match.
  int32_t fireSpotEffect1 = 0;
  // A second effect type, independent of the first: type 85 sets only this one, and type 82 sets
  // both. The units point to rocket and torpedo meshes with usage type 1, while the city bottoms
  // point to the flag, type 229, which has usage type 2.
  int32_t fireSpotEffect2 = 0;
  // Independent of boneScriptSet4. Type 82 uses 2 here and 3 there, type 81 uses 14 for both, and
  // type 91 leaves this one at 0.
  int32_t boneScriptSet3 = 0;
  // May be set without any fire spot effect, as the carriers 156 and 157 do with 61 and 62.
  int32_t boneScriptSet4 = 0;
  // Repeats the 38 of the default record, because the filler copies this field for every row and a
  // 0 here would overwrite that default. Eight units replace it with 91; all of them have moveType
  // 1 and fireParticleEffect 67.
  int32_t boneScriptSetOther = 38;
  // An effect type, 4 or 67 in the rows that set it. Neither is a row of this table, so their
  // records are not filled here. 0 is kept by shadows, the flag and everything that is not a
  // model.
  int32_t fireParticleEffect = 0;
  // The 3 of the default record; step rows set 0. The later change from 3 to 2 applies to particle
  // systems only, so geometry keeps what is written here.
  int32_t activityType = 3;
  // Used together with ambient by rows that also turn emissive to black. The city meshes 230, 283
  // and 284 give 0 as the fourth component of both colours, where the other rows have 1.
  Color diffuse{0, 0, 0, 1};
  // Usually equal to diffuse. The flag and the plants of material type 23 differ: the plants have
  // diffuse 1 with ambient 0.6, or 0.9 for types 312, 316 and 318.
  Color ambient{0, 0, 0, 1};
  // White unless a row says otherwise, so a row that sets diffuse and ambient must also name black
  // here, as the existing ones do, or the white stays added. The shadows do the reverse: they
  // leave diffuse and ambient black and give a grey of 0.35 or 0.3, or black, here.
  Color emissive{1, 1, 1, 1};
  // Tells rings from static meshes, since both have kind 5. The three ring rows, 301, 374 and 386,
  // set it along with material type 11 and a skin.
  int32_t isRing = 0;
  // 1.5 in each ring row, and 0 where isRing is 0.
  float ringWidth = 0;
  // The rings 301 and 386 use 2 and ring 374 uses 6. The value is copied as it stands, so a ring
  // row without it would store 0.
  float ringSegmentLength = 0;
  // 0 means no child. The rows that set it are plants, all with 412, which is not a row of this
  // table.
  int32_t childEffect = 0;  // added with an all-zero block
  // This and the following step fields reach the record only when kind is 8; in a row of another
  // kind they would be dropped without notice.
  float stepLength = 0;
  // Paired with stepLength: types 296 and 298 share a skin and a length of 8 and differ only in
  // this width, 2 against 3.
  float stepWidth = 0;
  // 0 for the tank and light robot tracks, 40 for the robot steps and 28 for the explosion mark.
  float stepSpacing = 0;
  // 60 in each step row, the same as the time of the last key in kStepFade. The keys are shared by
  // all step rows, so a row with another lifetime would no longer end where the fade reaches 0.
  float stepLifeTime = 0;
  // Set for the robot steps 299, 300, 401 and 402. With 0 the filler stores no animation time at
  // all, even if the row gives one.
  int32_t stepsOnAnimation = 0;  // 1: one step at stepAnimationTime
  // Read only when stepsOnAnimation is 1, and 0 is then a real time. The robot rows come in pairs:
  // type 299 steps at 8 and type 300 at 0, type 401 at 9 and type 402 at 0.
  float stepAnimationTime = 0;
  // 1 for the explosion mark, type 408, alone.
  int32_t stepCentred = 0;
};

// The order of the rows has no effect on the result as long as no type occurs twice, so they are
// grouped by kind and not sorted by type. Within a row the named fields must follow the order of
// their declaration in GeometryRow, as C++ requires for designated initializers; moving a field in
// the struct means reordering the rows that use it. A value such as fireSpotEffect1 = 114 refers
// to a type, not to a position in this array.
const GeometryRow kGeometry[] = {
    // clang-format off
    {.type = 81, .kind = 2, .mesh = "smallrobot.rmd", .materialType = 0, .scriptSet = 13,
     .moveType = 1, .fireSpotEffect1 = 114, .boneScriptSet3 = 14, .boneScriptSet4 = 14,
     .boneScriptSetOther = 91, .fireParticleEffect = 67, .diffuse = {0.5f, 0.5f, 0.5f, 1},
     .ambient = {0.5f, 0.5f, 0.5f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 82, .kind = 2, .mesh = "robot.rmd", .materialType = 0, .scriptSet = 1, .moveType = 2,
     .fireSpotEffect1 = 166, .fireSpotEffect2 = 95, .boneScriptSet3 = 2, .boneScriptSet4 = 3,
     .fireParticleEffect = 4, .diffuse = {0.5f, 0.5f, 0.5f, 1}, .ambient = {0.5f, 0.5f, 0.5f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 83, .kind = 2, .mesh = "mortar.rmd", .materialType = 0, .scriptSet = 8, .moveType = 1,
     .fireSpotEffect1 = 52, .boneScriptSet3 = 9, .boneScriptSetOther = 91, .fireParticleEffect = 67,
     .diffuse = {0.5f, 0.5f, 0.5f, 1}, .ambient = {0.5f, 0.5f, 0.5f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 84, .kind = 2, .mesh = "light_tank.rmd", .materialType = 0, .scriptSet = 5,
     .moveType = 1, .fireSpotEffect1 = 184, .boneScriptSet3 = 6, .boneScriptSetOther = 91,
     .fireParticleEffect = 67, .diffuse = {0.5f, 0.5f, 0.5f, 1}, .ambient = {0.5f, 0.5f, 0.5f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 85, .kind = 2, .mesh = "bigrocket.rmd", .materialType = 0, .scriptSet = 7,
     .moveType = 1, .fireSpotEffect2 = 6, .boneScriptSet3 = 10, .fireParticleEffect = 4,
     .diffuse = {0.5f, 0.5f, 0.5f, 1}, .ambient = {0.5f, 0.5f, 0.5f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 86, .kind = 2, .mesh = "amphibia.rmd", .materialType = 0, .scriptSet = 11,
     .moveType = 1, .fireSpotEffect1 = 264, .boneScriptSet3 = 12, .boneScriptSetOther = 91,
     .fireParticleEffect = 67, .diffuse = {0.5f, 0.5f, 0.5f, 1}, .ambient = {0.5f, 0.5f, 0.5f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 87, .kind = 2, .mesh = "guardtower.rmd", .materialType = 0, .scriptSet = 15,
     .moveType = 2, .fireSpotEffect1 = 193, .boneScriptSet3 = 16, .fireParticleEffect = 67,
     .diffuse = {0.5f, 0.5f, 0.5f, 1}, .ambient = {0.5f, 0.5f, 0.5f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 88, .kind = 2, .mesh = "landtransport.rmd", .materialType = 0, .scriptSet = 17,
     .moveType = 1, .fireParticleEffect = 4, .diffuse = {0.5f, 0.5f, 0.5f, 1},
     .ambient = {0.5f, 0.5f, 0.5f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 90, .kind = 2, .mesh = "torpedoship.rmd", .materialType = 0, .scriptSet = 20,
     .moveType = 2, .fireSpotEffect1 = 120, .fireSpotEffect2 = 222, .boneScriptSet3 = 21,
     .boneScriptSet4 = 22, .fireParticleEffect = 4, .diffuse = {0.5f, 0.5f, 0.5f, 1},
     .ambient = {0.5f, 0.5f, 0.5f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 91, .kind = 2, .mesh = "air.rmd", .materialType = 0, .scriptSet = 63, .moveType = 5,
     .fireSpotEffect1 = 270, .boneScriptSet4 = 29, .fireParticleEffect = 67,
     .diffuse = {0.5f, 0.5f, 0.5f, 1}, .ambient = {0.5f, 0.5f, 0.5f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 92, .kind = 2, .mesh = "seatransport.rmd", .materialType = 0, .scriptSet = 34,
     .moveType = 2, .fireParticleEffect = 4, .diffuse = {0.5f, 0.5f, 0.5f, 1},
     .ambient = {0.5f, 0.5f, 0.5f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 93, .kind = 2, .mesh = "battleship.rmd", .materialType = 0, .scriptSet = 35,
     .moveType = 2, .fireSpotEffect1 = 260, .boneScriptSet3 = 36, .fireParticleEffect = 4,
     .diffuse = {0.5f, 0.5f, 0.5f, 1}, .ambient = {0.5f, 0.5f, 0.5f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 135, .kind = 2, .mesh = "smallrobot_alien.rmd", .materialType = 0, .scriptSet = 39,
     .moveType = 1, .fireSpotEffect1 = 152, .boneScriptSet4 = 40, .boneScriptSetOther = 91,
     .fireParticleEffect = 67, .diffuse = {0.5f, 0.5f, 0.5f, 1}, .ambient = {0.5f, 0.5f, 0.5f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 136, .kind = 2, .mesh = "robot_alien.rmd", .materialType = 0, .scriptSet = 72,
     .moveType = 2, .fireSpotEffect1 = 245, .fireSpotEffect2 = 221, .boneScriptSet4 = 73,
     .fireParticleEffect = 4, .diffuse = {0.5f, 0.5f, 0.5f, 1}, .ambient = {0.5f, 0.5f, 0.5f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 137, .kind = 2, .mesh = "mortar_alien.rmd", .materialType = 0, .scriptSet = 70,
     .moveType = 1, .fireSpotEffect1 = 233, .boneScriptSet3 = 71, .boneScriptSetOther = 91,
     .fireParticleEffect = 67, .diffuse = {0.5f, 0.5f, 0.5f, 1}, .ambient = {0.5f, 0.5f, 0.5f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 138, .kind = 2, .mesh = "light_tank_alien.rmd", .materialType = 0, .scriptSet = 42,
     .moveType = 1, .fireSpotEffect1 = 103, .boneScriptSet3 = 43, .boneScriptSetOther = 91,
     .fireParticleEffect = 67, .diffuse = {0.5f, 0.5f, 0.5f, 1}, .ambient = {0.5f, 0.5f, 0.5f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 139, .kind = 2, .mesh = "bigrocket_alien.rmd", .materialType = 0, .scriptSet = 47,
     .moveType = 1, .fireSpotEffect2 = 150, .boneScriptSet3 = 48, .fireParticleEffect = 4,
     .diffuse = {0.5f, 0.5f, 0.5f, 1}, .ambient = {0.5f, 0.5f, 0.5f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 140, .kind = 2, .mesh = "amphibia_alien.rmd", .materialType = 0, .scriptSet = 49,
     .moveType = 1, .fireSpotEffect1 = 200, .boneScriptSet3 = 50, .boneScriptSetOther = 91,
     .fireParticleEffect = 67, .diffuse = {0.5f, 0.5f, 0.5f, 1}, .ambient = {0.5f, 0.5f, 0.5f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 141, .kind = 2, .mesh = "guardtower_alien.rmd", .materialType = 0, .scriptSet = 76,
     .moveType = 2, .fireSpotEffect1 = 240, .boneScriptSet3 = 77, .fireParticleEffect = 67,
     .diffuse = {0.5f, 0.5f, 0.5f, 1}, .ambient = {0.5f, 0.5f, 0.5f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 142, .kind = 2, .mesh = "landtransport_alien.rmd", .materialType = 0, .scriptSet = 59,
     .moveType = 1, .fireParticleEffect = 4, .diffuse = {0.5f, 0.5f, 0.5f, 1},
     .ambient = {0.5f, 0.5f, 0.5f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 144, .kind = 2, .mesh = "torpedoship_alien.rmd", .materialType = 0, .scriptSet = 51,
     .moveType = 2, .fireSpotEffect1 = 120, .fireSpotEffect2 = 223, .boneScriptSet3 = 52,
     .boneScriptSet4 = 53, .fireParticleEffect = 4, .diffuse = {0.5f, 0.5f, 0.5f, 1},
     .ambient = {0.5f, 0.5f, 0.5f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 145, .kind = 2, .mesh = "air_alien.rmd", .materialType = 0, .scriptSet = 64,
     .moveType = 5, .fireSpotEffect1 = 270, .boneScriptSet4 = 56, .fireParticleEffect = 67,
     .diffuse = {0.5f, 0.5f, 0.5f, 1}, .ambient = {0.5f, 0.5f, 0.5f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 146, .kind = 2, .mesh = "seatransport_alien.rmd", .materialType = 0, .scriptSet = 58,
     .moveType = 2, .fireParticleEffect = 4, .diffuse = {0.5f, 0.5f, 0.5f, 1},
     .ambient = {0.5f, 0.5f, 0.5f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 147, .kind = 2, .mesh = "battleship_alien.rmd", .materialType = 0, .scriptSet = 74,
     .moveType = 2, .fireSpotEffect1 = 52, .boneScriptSet4 = 90, .fireParticleEffect = 4,
     .diffuse = {0.5f, 0.5f, 0.5f, 1}, .ambient = {0.5f, 0.5f, 0.5f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 148, .kind = 2, .mesh = "citybottom_small.rmd", .materialType = 0, .scriptSet = 65,
     .moveType = 2, .ignoredByMouse = 1, .fireSpotEffect2 = 229, .boneScriptSet4 = 66,
     .fireParticleEffect = 4, .diffuse = {0.5f, 0.5f, 0.5f, 1}, .ambient = {0.5f, 0.5f, 0.5f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 156, .kind = 2, .mesh = "carrier.rmd", .materialType = 0, .scriptSet = 45,
     .moveType = 2, .boneScriptSet4 = 61, .fireParticleEffect = 4, .diffuse = {0.5f, 0.5f, 0.5f, 1},
     .ambient = {0.5f, 0.5f, 0.5f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 157, .kind = 2, .mesh = "carrier_alien.rmd", .materialType = 0, .scriptSet = 46,
     .moveType = 2, .boneScriptSet4 = 62, .fireParticleEffect = 4, .diffuse = {0.5f, 0.5f, 0.5f, 1},
     .ambient = {0.5f, 0.5f, 0.5f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 158, .kind = 2, .mesh = "air.rmd", .materialType = 0, .scriptSet = 63, .moveType = 5,
     .creationCommand = 11, .fireSpotEffect1 = 270, .boneScriptSet4 = 29, .fireParticleEffect = 67,
     .diffuse = {0.5f, 0.5f, 0.5f, 1}, .ambient = {0.5f, 0.5f, 0.5f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 159, .kind = 2, .mesh = "air_alien.rmd", .materialType = 0, .scriptSet = 64,
     .moveType = 5, .creationCommand = 11, .fireSpotEffect1 = 270, .boneScriptSet4 = 56,
     .fireParticleEffect = 67, .diffuse = {0.5f, 0.5f, 0.5f, 1}, .ambient = {0.5f, 0.5f, 0.5f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 229, .kind = 2, .mesh = "city_flag.rmd", .materialType = 35, .scriptSet = 83,
     .moveType = 4, .diffuse = {0.5f, 0.5f, 0.5f, 1}, .ambient = {0.3f, 0.3f, 0.3f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 417, .kind = 2, .mesh = "citybottom_medium.rmd", .materialType = 0, .scriptSet = 65,
     .moveType = 2, .ignoredByMouse = 1, .fireSpotEffect2 = 229, .boneScriptSet4 = 66,
     .fireParticleEffect = 4, .diffuse = {0.5f, 0.5f, 0.5f, 1}, .ambient = {0.5f, 0.5f, 0.5f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 418, .kind = 2, .mesh = "citybottom_large.rmd", .materialType = 0, .scriptSet = 65,
     .moveType = 2, .ignoredByMouse = 1, .fireSpotEffect2 = 229, .boneScriptSet4 = 66,
     .fireParticleEffect = 4, .diffuse = {0.5f, 0.5f, 0.5f, 1}, .ambient = {0.5f, 0.5f, 0.5f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 332, .kind = 2, .mesh = "light_tank_shadow.rmd", .materialType = 26, .renderType = 1,
     .geometryMoveType = 4, .emissive = {0.35f, 0.35f, 0.35f, 1}},
    {.type = 336, .kind = 2, .mesh = "bigrocket_shadow2.rmd", .materialType = 26, .renderType = 1,
     .geometryMoveType = 4, .emissive = {0.35f, 0.35f, 0.35f, 1}},
    {.type = 337, .kind = 2, .mesh = "robot_shadow.rmd", .materialType = 26, .renderType = 1,
     .geometryMoveType = 4, .emissive = {0.35f, 0.35f, 0.35f, 1}},
    {.type = 338, .kind = 2, .mesh = "smallrobot_shadow.rmd", .materialType = 26, .renderType = 1,
     .geometryMoveType = 4, .emissive = {0.35f, 0.35f, 0.35f, 1}},
    {.type = 339, .kind = 2, .mesh = "mortar_shadow.rmd", .materialType = 26, .renderType = 1,
     .geometryMoveType = 4, .emissive = {0.35f, 0.35f, 0.35f, 1}},
    {.type = 340, .kind = 2, .mesh = "landtransport_shadow.rmd", .materialType = 26,
     .renderType = 1, .geometryMoveType = 4, .emissive = {0.35f, 0.35f, 0.35f, 1}},
    {.type = 341, .kind = 2, .mesh = "guardtower_shadow.rmd", .materialType = 26, .renderType = 1,
     .geometryMoveType = 4, .emissive = {0.35f, 0.35f, 0.35f, 1}},
    {.type = 342, .kind = 2, .mesh = "battleship_shadow.rmd", .materialType = 26, .renderType = 1,
     .geometryMoveType = 4, .emissive = {0, 0, 0, 1}},
    {.type = 343, .kind = 2, .mesh = "mortar_alien_shadow.rmd", .materialType = 26, .renderType = 1,
     .geometryMoveType = 4, .emissive = {0, 0, 0, 1}},
    {.type = 344, .kind = 2, .mesh = "torpedoship_shadow.rmd", .materialType = 26, .renderType = 1,
     .geometryMoveType = 4, .emissive = {0, 0, 0, 1}},
    {.type = 345, .kind = 2, .mesh = "torpedoship_alien_shadow.rmd", .materialType = 26,
     .renderType = 1, .geometryMoveType = 4, .emissive = {0, 0, 0, 1}},
    {.type = 346, .kind = 2, .mesh = "smallrobot_alien_shadow.rmd", .materialType = 26,
     .renderType = 1, .geometryMoveType = 4, .emissive = {0, 0, 0, 1}},
    {.type = 347, .kind = 2, .mesh = "light_tank_alien_shadow.rmd", .materialType = 26,
     .renderType = 1, .geometryMoveType = 4, .emissive = {0, 0, 0, 1}},
    {.type = 348, .kind = 2, .mesh = "robot_alien_shadow.rmd", .materialType = 26, .renderType = 1,
     .geometryMoveType = 4, .emissive = {0, 0, 0, 1}},
    {.type = 349, .kind = 2, .mesh = "seatransport_shadow.rmd", .materialType = 26, .renderType = 1,
     .geometryMoveType = 4, .emissive = {0, 0, 0, 1}},
    {.type = 350, .kind = 2, .mesh = "seatransport_alien_shadow.rmd", .materialType = 26,
     .renderType = 1, .geometryMoveType = 4, .emissive = {0, 0, 0, 1}},
    {.type = 351, .kind = 2, .mesh = "guardtower_alien_shadow.rmd", .materialType = 26,
     .renderType = 1, .geometryMoveType = 4, .emissive = {0, 0, 0, 1}},
    {.type = 352, .kind = 2, .mesh = "amphibia_shadow.rmd", .materialType = 26, .renderType = 1,
     .geometryMoveType = 4, .emissive = {0, 0, 0, 1}},
    {.type = 353, .kind = 2, .mesh = "amphibia_alien_shadow.rmd", .materialType = 26,
     .renderType = 1, .geometryMoveType = 4, .emissive = {0, 0, 0, 1}},
    {.type = 354, .kind = 2, .mesh = "carrier_shadow.rmd", .materialType = 26, .renderType = 1,
     .geometryMoveType = 4, .emissive = {0, 0, 0, 1}},
    {.type = 355, .kind = 2, .mesh = "carrier_alien_shadow.rmd", .materialType = 26,
     .renderType = 1, .geometryMoveType = 4, .emissive = {0, 0, 0, 1}},
    {.type = 356, .kind = 2, .mesh = "bigrocket_alien_shadow.rmd", .materialType = 26,
     .renderType = 1, .geometryMoveType = 4, .emissive = {0, 0, 0, 1}},
    {.type = 357, .kind = 2, .mesh = "landtransport_alien_shadow.rmd", .materialType = 26,
     .renderType = 1, .geometryMoveType = 4, .emissive = {0, 0, 0, 1}},
    {.type = 358, .kind = 2, .mesh = "battleship_alien_shadow.rmd", .materialType = 26,
     .renderType = 1, .geometryMoveType = 4, .emissive = {0, 0, 0, 1}},
    {.type = 359, .kind = 2, .mesh = "air_alien_shadow.rmd", .materialType = 26, .renderType = 1,
     .geometryMoveType = 4, .emissive = {0, 0, 0, 1}},
    {.type = 360, .kind = 2, .mesh = "air_shadow.rmd", .materialType = 26, .renderType = 1,
     .geometryMoveType = 4, .emissive = {0, 0, 0, 1}},
    {.type = 66, .kind = 4, .mesh = "robot.fmd", .scriptSet = 26, .geometryMoveType = 4,
     .creationCommand = 2},
    {.type = 69, .kind = 4, .mesh = "explosion_mushroom.fmd", .materialType = 14,
     .geometryMoveType = 4},
    {.type = 155, .kind = 4, .mesh = "smallrocketwithwings.fmd", .scriptSet = 44,
     .geometryMoveType = 4, .diffuse = {0.5f, 0.5f, 0.5f, 1}, .ambient = {0.5f, 0.5f, 0.5f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 2, .kind = 5, .mesh = "select.smd", .emissive = {0, 1, 0, 1}},
    {.type = 94, .kind = 5, .mesh = "select.smd", .localPositionType = 9, .emissive = {1, 0, 0, 1}},
    {.type = 117, .kind = 5, .mesh = "Sword.smd", .localPositionType = 9},
    {.type = 6, .kind = 5, .mesh = "bigrocket_rocket.smd", .scriptSet = 27, .geometryMoveType = 4,
     .diffuse = {0.4f, 0.4f, 0.4f, 1}, .ambient = {0.4f, 0.4f, 0.4f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 95, .kind = 5, .mesh = "rocket.smd", .scriptSet = 4, .geometryMoveType = 4,
     .diffuse = {0.4f, 0.4f, 0.4f, 1}, .ambient = {0.4f, 0.4f, 0.4f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 150, .kind = 5, .mesh = "bigrocket_rocket_alien.smd", .scriptSet = 60,
     .geometryMoveType = 4, .diffuse = {0.4f, 0.4f, 0.4f, 1}, .ambient = {0.4f, 0.4f, 0.4f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 221, .kind = 5, .mesh = "alien_robotrocket.smd", .scriptSet = 4, .geometryMoveType = 4,
     .diffuse = {0.4f, 0.4f, 0.4f, 1}, .ambient = {0.4f, 0.4f, 0.4f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 222, .kind = 5, .mesh = "torpedo.smd", .scriptSet = 81, .geometryMoveType = 2,
     .diffuse = {0.4f, 0.4f, 0.4f, 1}, .ambient = {0.4f, 0.4f, 0.4f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 223, .kind = 5, .mesh = "torpedo_alien.smd", .scriptSet = 82, .geometryMoveType = 2,
     .diffuse = {0.4f, 0.4f, 0.4f, 1}, .ambient = {0.4f, 0.4f, 0.4f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 270, .kind = 5, .mesh = "bomb.smd", .scriptSet = 89, .geometryMoveType = 4,
     .diffuse = {0.4f, 0.4f, 0.4f, 1}, .ambient = {0.4f, 0.4f, 0.4f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 230, .kind = 5, .mesh = "city_small.smd", .materialType = 16, .geometryMoveType = 4,
     .diffuse = {0.5f, 0.5f, 0.5f, 0}, .ambient = {0.5f, 0.5f, 0.5f, 0}, .emissive = {0, 0, 0, 1}},
    {.type = 283, .kind = 5, .mesh = "city_medium.smd", .materialType = 16, .geometryMoveType = 4,
     .diffuse = {0.5f, 0.5f, 0.5f, 0}, .ambient = {0.5f, 0.5f, 0.5f, 0}, .emissive = {0, 0, 0, 1}},
    {.type = 284, .kind = 5, .mesh = "city_large.smd", .materialType = 16, .geometryMoveType = 4,
     .diffuse = {0.5f, 0.5f, 0.5f, 0}, .ambient = {0.5f, 0.5f, 0.5f, 0}, .emissive = {0, 0, 0, 1}},
    {.type = 231, .kind = 5, .mesh = "sky.smd", .materialType = 22, .geometryMoveType = 4,
     .emissive = {0.4f, 0.4f, 0.4f, 1}},
    {.type = 334, .kind = 5, .mesh = "air_shadow.smd", .materialType = 26, .renderType = 1,
     .geometryMoveType = 4, .emissive = {0.3f, 0.3f, 0.3f, 1}},
    {.type = 335, .kind = 5, .mesh = "bigrocket_shadow.smd", .materialType = 26, .renderType = 1,
     .geometryMoveType = 4, .emissive = {0.3f, 0.3f, 0.3f, 1}},
    {.type = 319, .kind = 5, .mesh = "vegetation_stones1.smd", .geometryMoveType = 2,
     .diffuse = {0.3f, 0.3f, 0.3f, 1}, .ambient = {0.3f, 0.3f, 0.3f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 320, .kind = 5, .mesh = "vegetation_stones2.smd", .geometryMoveType = 2,
     .diffuse = {0.3f, 0.3f, 0.3f, 1}, .ambient = {0.3f, 0.3f, 0.3f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 427, .kind = 5, .mesh = "vegetation_stones1.smd", .scriptSet = 94,
     .geometryMoveType = 4, .diffuse = {0.3f, 0.3f, 0.3f, 1}, .ambient = {0.3f, 0.3f, 0.3f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 455, .kind = 5, .mesh = "europe.smd", .geometryMoveType = 2,
     .diffuse = {0.3f, 0.3f, 0.3f, 1}, .ambient = {0.3f, 0.3f, 0.3f, 1}, .emissive = {0, 0, 0, 1}},
    {.type = 304, .kind = 5, .mesh = "vegetation_pine_winter.smd", .materialType = 23,
     .geometryMoveType = 2, .diffuse = {1, 1, 1, 1}, .ambient = {0.6f, 0.6f, 0.6f, 1},
     .emissive = {0, 0, 0, 1}, .childEffect = 412},
    {.type = 305, .kind = 5, .mesh = "vegetation_spruce_winter.smd", .materialType = 23,
     .geometryMoveType = 2, .diffuse = {1, 1, 1, 1}, .ambient = {0.6f, 0.6f, 0.6f, 1},
     .emissive = {0, 0, 0, 1}, .childEffect = 412},
    {.type = 306, .kind = 5, .mesh = "vegetation_acacia.smd", .materialType = 23,
     .geometryMoveType = 2, .diffuse = {1, 1, 1, 1}, .ambient = {0.6f, 0.6f, 0.6f, 1},
     .emissive = {0, 0, 0, 1}, .childEffect = 412},
    {.type = 307, .kind = 5, .mesh = "vegetation_acacia2.smd", .materialType = 23,
     .geometryMoveType = 2, .diffuse = {1, 1, 1, 1}, .ambient = {0.6f, 0.6f, 0.6f, 1},
     .emissive = {0, 0, 0, 1}, .childEffect = 412},
    {.type = 308, .kind = 5, .mesh = "vegetation_acacia_bush.smd", .materialType = 23,
     .geometryMoveType = 2, .diffuse = {1, 1, 1, 1}, .ambient = {0.6f, 0.6f, 0.6f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 309, .kind = 5, .mesh = "vegetation_cactus.smd", .materialType = 23,
     .geometryMoveType = 2, .diffuse = {1, 1, 1, 1}, .ambient = {0.6f, 0.6f, 0.6f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 310, .kind = 5, .mesh = "vegetation_cactus2.smd", .materialType = 23,
     .geometryMoveType = 2, .diffuse = {1, 1, 1, 1}, .ambient = {0.6f, 0.6f, 0.6f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 311, .kind = 5, .mesh = "vegetation_cactus3.smd", .materialType = 23,
     .geometryMoveType = 2, .diffuse = {1, 1, 1, 1}, .ambient = {0.6f, 0.6f, 0.6f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 312, .kind = 5, .mesh = "vegetation_linden.smd", .materialType = 23,
     .geometryMoveType = 2, .diffuse = {1, 1, 1, 1}, .ambient = {0.9f, 0.9f, 0.9f, 1},
     .emissive = {0, 0, 0, 1}, .childEffect = 412},
    {.type = 313, .kind = 5, .mesh = "vegetation_palm.smd", .materialType = 23,
     .geometryMoveType = 2, .diffuse = {1, 1, 1, 1}, .ambient = {0.6f, 0.6f, 0.6f, 1},
     .emissive = {0, 0, 0, 1}, .childEffect = 412},
    {.type = 314, .kind = 5, .mesh = "vegetation_palm2.smd", .materialType = 23,
     .geometryMoveType = 2, .diffuse = {1, 1, 1, 1}, .ambient = {0.6f, 0.6f, 0.6f, 1},
     .emissive = {0, 0, 0, 1}, .childEffect = 412},
    {.type = 315, .kind = 5, .mesh = "vegetation_palm_small.smd", .materialType = 23,
     .geometryMoveType = 2, .diffuse = {1, 1, 1, 1}, .ambient = {0.6f, 0.6f, 0.6f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 316, .kind = 5, .mesh = "vegetation_pine.smd", .materialType = 23,
     .geometryMoveType = 2, .diffuse = {1, 1, 1, 1}, .ambient = {0.9f, 0.9f, 0.9f, 1},
     .emissive = {0, 0, 0, 1}, .childEffect = 412},
    {.type = 317, .kind = 5, .mesh = "vegetation_poplar.smd", .materialType = 23,
     .geometryMoveType = 2, .diffuse = {1, 1, 1, 1}, .ambient = {0.6f, 0.6f, 0.6f, 1},
     .emissive = {0, 0, 0, 1}, .childEffect = 412},
    {.type = 318, .kind = 5, .mesh = "vegetation_spruce.smd", .materialType = 23,
     .geometryMoveType = 2, .diffuse = {1, 1, 1, 1}, .ambient = {0.9f, 0.9f, 0.9f, 1},
     .emissive = {0, 0, 0, 1}, .childEffect = 412},
    {.type = 321, .kind = 5, .mesh = "vegetation_drytree.smd", .materialType = 23,
     .geometryMoveType = 2, .diffuse = {1, 1, 1, 1}, .ambient = {0.6f, 0.6f, 0.6f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 322, .kind = 5, .mesh = "vegetation_drybush.smd", .materialType = 23,
     .geometryMoveType = 2, .diffuse = {1, 1, 1, 1}, .ambient = {0.6f, 0.6f, 0.6f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 323, .kind = 5, .mesh = "vegetation_bambook.smd", .materialType = 23,
     .geometryMoveType = 2, .diffuse = {1, 1, 1, 1}, .ambient = {0.6f, 0.6f, 0.6f, 1},
     .emissive = {0, 0, 0, 1}, .childEffect = 412},
    {.type = 324, .kind = 5, .mesh = "vegetation_furpalm.smd", .materialType = 23,
     .geometryMoveType = 2, .diffuse = {1, 1, 1, 1}, .ambient = {0.6f, 0.6f, 0.6f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 325, .kind = 5, .mesh = "vegetation_ficuspalm.smd", .materialType = 23,
     .geometryMoveType = 2, .diffuse = {1, 1, 1, 1}, .ambient = {0.6f, 0.6f, 0.6f, 1},
     .emissive = {0, 0, 0, 1}, .childEffect = 412},
    {.type = 326, .kind = 5, .mesh = "vegetation_burdockpalm.smd", .materialType = 23,
     .geometryMoveType = 2, .diffuse = {1, 1, 1, 1}, .ambient = {0.6f, 0.6f, 0.6f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 327, .kind = 5, .mesh = "vegetation_flower1.smd", .materialType = 23,
     .geometryMoveType = 2, .diffuse = {1, 1, 1, 1}, .ambient = {0.6f, 0.6f, 0.6f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 328, .kind = 5, .mesh = "vegetation_flower2.smd", .materialType = 23,
     .geometryMoveType = 2, .diffuse = {1, 1, 1, 1}, .ambient = {0.6f, 0.6f, 0.6f, 1},
     .emissive = {0, 0, 0, 1}},
    {.type = 329, .kind = 5, .mesh = "vegetation_flower3.smd", .materialType = 23,
     .geometryMoveType = 2, .diffuse = {1, 1, 1, 1}, .ambient = {0.6f, 0.6f, 0.6f, 1},
     .emissive = {0, 0, 0, 1}, .childEffect = 412},
    {.type = 301, .kind = 5, .skin = "select.txs", .materialType = 11, .emissive = {0, 1, 1, 1},
     .isRing = 1, .ringWidth = 1.5f, .ringSegmentLength = 2},
    {.type = 374, .kind = 5, .skin = "select.txs", .materialType = 11, .emissive = {1, 0, 0, 1},
     .isRing = 1, .ringWidth = 1.5f, .ringSegmentLength = 6},
    {.type = 386, .kind = 5, .skin = "select.txs", .materialType = 11, .emissive = {1, 1, 0, 1},
     .isRing = 1, .ringWidth = 1.5f, .ringSegmentLength = 2},
    {.type = 52, .kind = 6, .scriptSet = 23, .geometryMoveType = 4},
    {.type = 103, .kind = 6, .scriptSet = 30, .geometryMoveType = 4},
    {.type = 108, .kind = 6, .scriptSet = 31, .geometryMoveType = 4},
    {.type = 109, .kind = 6, .scriptSet = 32, .geometryMoveType = 4},
    {.type = 114, .kind = 6, .scriptSet = 33, .geometryMoveType = 4},
    {.type = 120, .kind = 6, .scriptSet = 37, .geometryMoveType = 4},
    {.type = 152, .kind = 6, .scriptSet = 41, .geometryMoveType = 4},
    {.type = 166, .kind = 6, .scriptSet = 67, .geometryMoveType = 4},
    {.type = 184, .kind = 6, .scriptSet = 68, .geometryMoveType = 4},
    {.type = 193, .kind = 6, .scriptSet = 69, .geometryMoveType = 4},
    {.type = 200, .kind = 6, .scriptSet = 78, .geometryMoveType = 4},
    {.type = 208, .kind = 6, .scriptSet = 79, .geometryMoveType = 4},
    {.type = 233, .kind = 6, .scriptSet = 84, .geometryMoveType = 4},
    {.type = 240, .kind = 6, .scriptSet = 85, .geometryMoveType = 4},
    {.type = 245, .kind = 6, .scriptSet = 86, .geometryMoveType = 4},
    {.type = 260, .kind = 6, .scriptSet = 87, .geometryMoveType = 4},
    {.type = 264, .kind = 6, .scriptSet = 88, .geometryMoveType = 4},
    {.type = 296, .kind = 8, .skin = "lighttank_track.txs", .materialType = 31, .activityType = 0,
     .stepLength = 8, .stepWidth = 2, .stepLifeTime = 60},
    {.type = 297, .kind = 8, .skin = "lightbot_track.txs", .materialType = 31, .activityType = 0,
     .stepLength = 6, .stepWidth = 1.6f, .stepLifeTime = 60},
    {.type = 298, .kind = 8, .skin = "lighttank_track.txs", .materialType = 31, .activityType = 0,
     .stepLength = 8, .stepWidth = 3, .stepLifeTime = 60},
    {.type = 299, .kind = 8, .skin = "robot_track.txs", .materialType = 31, .activityType = 0,
     .stepLength = 18, .stepWidth = 9, .stepSpacing = 40, .stepLifeTime = 60, .stepsOnAnimation = 1,
     .stepAnimationTime = 8},
    {.type = 300, .kind = 8, .skin = "robot_track.txs", .materialType = 31, .activityType = 0,
     .stepLength = 18, .stepWidth = 9, .stepSpacing = 40, .stepLifeTime = 60,
     .stepsOnAnimation = 1},
    {.type = 401, .kind = 8, .skin = "robot_alien_track.txs", .materialType = 31, .activityType = 0,
     .stepLength = 22, .stepWidth = 11, .stepSpacing = 40, .stepLifeTime = 60,
     .stepsOnAnimation = 1, .stepAnimationTime = 9},
    {.type = 402, .kind = 8, .skin = "robot_alien_track.txs", .materialType = 31, .activityType = 0,
     .stepLength = 22, .stepWidth = 11, .stepSpacing = 40, .stepLifeTime = 60,
     .stepsOnAnimation = 1},
    {.type = 408, .kind = 8, .skin = "explosion_mark.txs", .materialType = 31, .activityType = 0,
     .stepLength = 60, .stepWidth = 34, .stepSpacing = 28, .stepLifeTime = 60, .stepCentred = 1},
    // clang-format on
};

// How a step fades over its age.
constexpr enTimedBehaviorKey kStepFade[] = {{0, 1}, {50, 1}, {60, 0}};

}  // namespace

// Expects each slot to hold a fresh copy of the default record, which
// InitializeEffectsDescriptions makes first. Fields not written here, such as lifeTime with its
// 1.0e10, keep that default. Run again without the copy, it would append each child effect a
// second time.
void enEffectDescriptionTable::InitializeGeometryCreationParameters() {
  for (const GeometryRow& row : kGeometry) {
    // A reference into the table, so the writes below change the stored record directly.
    enEffectsCreationParameters& r = at(row.type);
    // Also keeps the record out of the later activity change, which looks for the particle system
    // class.
    r.effectClass = kEffectClassGeometry;
    r.geometryKind = row.kind;
    // The row's text is copied into the record's own string, which may take heap storage that
    // memorySize counts.
    r.resourceName = row.mesh;
    r.textureSkinName = row.skin;
    // From here to the ring fields each value is copied without a test, so a row's omitted field
    // overwrites the default record with the row's default. Where the two should agree, as with
    // material type 1, activity type 3 and script set 38, both places must be changed together.
    r.materialType = row.materialType;
    r.renderType = row.renderType;
    r.localPositionType = row.localPositionType;
    // The rows hold plain integers, and the braces convert each to its own type while refusing a
    // narrowing conversion.
    r.scriptSet = EN_SCRIPTSET_TYPE{row.scriptSet};
    r.moveType = row.moveType;
    r.geometryMoveType = row.geometryMoveType;
    r.creationCommand = EN_COMMAND_TYPE{row.creationCommand};
    r.ignoredByMouse = row.ignoredByMouse;
    // Only the number is stored; nothing here checks that the type it names has a filled record.
    // The order of the rows is therefore free, and type 81 can name 114 although that row comes
    // much later.
    r.fireSpotEffect1 = EN_EFFECT_TYPE{row.fireSpotEffect1};
    r.fireSpotEffect2 = EN_EFFECT_TYPE{row.fireSpotEffect2};
    r.boneScriptSet3 = EN_SCRIPTSET_TYPE{row.boneScriptSet3};
    r.boneScriptSet4 = EN_SCRIPTSET_TYPE{row.boneScriptSet4};
    // Type 81 stores 91 here, while a shadow, which omits the field, stores the 38 it already had.
    r.boneScriptSetOther = EN_SCRIPTSET_TYPE{row.boneScriptSetOther};
    r.fireParticleEffect = EN_EFFECT_TYPE{row.fireParticleEffect};
    r.activityType = row.activityType;
    // The setters take alpha first, then red, green and blue, so the components are passed by name
    // in that order. Specular and power have no field in the row and keep the zeros of the default
    // record.
    r.setMaterialDiffuseColor(row.diffuse.a, row.diffuse.r, row.diffuse.g, row.diffuse.b);
    r.setMaterialAmbientColor(row.ambient.a, row.ambient.r, row.ambient.g, row.ambient.b);
    // For the red ring, type 374, the row's {1, 0, 0, 1} arrives as alpha 1, red 1, green 0, blue
    // 0.
    r.setMaterialEmissiveColor(row.emissive.a, row.emissive.r, row.emissive.g, row.emissive.b);
    // Written for every kind, so all records other than the three rings get 0 here and in the two
    // ring sizes.
    r.isRing = row.isRing;
    r.ringWidth = row.ringWidth;
    r.ringSegmentLength = row.ringSegmentLength;
    // Without this test each childless row would get an entry for effect type 0.
    if (row.childEffect != 0) {
      // The list is empty in the default record, so type 304 ends with exactly one entry: type 412
      // with value-initialized parameters.
      r.additionalEffects.push_back({EN_EFFECT_TYPE{row.childEffect}, enEffectParameters{}});
    }
    // Other kinds keep the step values of the default record.
    if (row.kind == 8) {
      r.stepLength = row.stepLength;
      r.stepWidth = row.stepWidth;
      r.stepSpacing = row.stepSpacing;
      r.stepLifeTime = row.stepLifeTime;
      // Starts the count at zero because the loop below uses it as the write index; keys left from
      // before would otherwise stay in front.
      r.stepFadeKeyCount = 0;
      // Leaves a count of 3. The value is 1 at ages 0 and 50 and reaches 0 at 60. A key added to
      // kStepFade is copied without a bounds check, so stepFadeKeys must have room for it.
      for (const enTimedBehaviorKey& k : kStepFade) r.stepFadeKeys[r.stepFadeKeyCount++] = k;
      r.stepsOnAnimation = row.stepsOnAnimation;
      // The count follows the flag and not the time, so type 300, with the flag set and time 0,
      // still gets one entry at 0. Type 296 has no flag and gets a count of 0.
      r.stepAnimationTimeCount = row.stepsOnAnimation ? 1 : 0;
      // The first slot is written even when the count is 0, so it holds a defined value in both
      // cases.
      r.stepAnimationTimes[0] = row.stepsOnAnimation ? row.stepAnimationTime : 0;
      r.stepCentred = row.stepCentred;
    }
  }
}

}  // namespace Windows
