// The effects factory: the one place effects are made. It owns the table of
// effect descriptions, answers questions about a type, and creates effects by
// type (through the builders the effect classes register) and attaches them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <list>

#include "effects/table/effecttable.h"
#include "engine/base/hooks.h"
#include "scene/base/hooks.h"
#include "scene/node/effectsfactory.h"

namespace Windows {

// Types with a meaning of their own to the factory.
constexpr int32_t kShowAILabelEffectType = 75;   // made only with "Misc"/"ShowAI" set
constexpr int32_t kAttackArrowEffectType = 106;  // detached into the world at once
constexpr int32_t kPathMoverEffectType = 7;      // a path mover while the engine's switch is on
constexpr int32_t kHitPointLabelType = 78;
constexpr int32_t kPlainLabelEffectType = 228;

class enTableEffectsFactory;

// Builds one effect (one reference, in no list) for owner, or null. Builders
// are registered per class code and per hand-built type by the effect classes.
using enEffectBuilder = std::function<enEffect*(enTableEffectsFactory& factory, EN_EFFECT_TYPE type,
                                                const enEffectsCreationParameters& description,
                                                enTransform* owner, enEffectParameters* params)>;

class enTableEffectsFactory : public enEffectsFactory {
 public:
  // Builds and fills the whole description table.
  enTableEffectsFactory();
  ~enTableEffectsFactory() override;
  enTableEffectsFactory(const enTableEffectsFactory&) = delete;
  enTableEffectsFactory& operator=(const enTableEffectsFactory&) = delete;

  // Creates an effect of type for owner's effect holder and puts it at the
  // front of the holder's effect list (which takes the creation reference);
  // without an owner the caller holds the only reference. Null when nothing
  // was made, for type 75 unless "Misc"/"ShowAI" was set at the first call,
  // and always for type 106 (whose arrow is handed to the world).
  enEffect* apiAddEffect(EN_EFFECT_TYPE type, enTransform* owner,
                         enEffectParameters* params) override;
  // Builds an effect of type without attaching it: for type 7, while the
  // engine's mover switch is on (or without an engine), a path mover hung on
  // owner over the points of owner's current command at the block's speed
  // (null without an owner); else a hand-built type's builder, else the
  // builder of its description's class code. A type outside
  // the table logs a line and gives null; an unknown class code reports an
  // assertion and gives null; a class without a builder gives null. A type
  // that reads the block or the owner's command (11, 18, 40, 41, 56, 57, 64,
  // 65, 385) without them reports an assertion and gives null.
  enEffect* CreateEffect(EN_EFFECT_TYPE type, enTransform* owner, enEffectParameters* params);
  // Copies description into the scratch record 780 and creates type 780;
  // the record keeps the latest caller's description. A description with
  // strategic-arrow fields set becomes the arrow sprite: local position =
  // arrow start, orient axis = direction, height = length, width = value.
  enEffect* CreateEffect(enEffectsCreationParameters* description, enTransform* owner,
                         enEffectParameters* params) override;
  // Record copies in and out; false for a type outside the table.
  bool getEffectDescription(EN_EFFECT_TYPE type, enEffectsCreationParameters* out) override;
  bool setEffectDescription(EN_EFFECT_TYPE type, const enEffectsCreationParameters* in);
  // The class code and usage type of a type; 0 outside the table.
  int32_t getEffectClassType(EN_EFFECT_TYPE type) override;
  int32_t getEffectUsageType(EN_EFFECT_TYPE type) override;
  // Adds an instance of every curve of e's description to e.
  void AddInterpolantsToEffect(float startTime, enEffect* e) override;
  // Gives each waiting node still held elsewhere a first short update and
  // drops the list's reference. Creation adds nothing here.
  void updateCreatedEffects() override;

  // Registers the builder of a class code (1 to 9) or of a hand-built type.
  void setClassBuilder(int32_t effectClass, enEffectBuilder builder);
  void setTypeBuilder(EN_EFFECT_TYPE type, enEffectBuilder builder);

  const enEffectDescriptionTable& table() const { return mTable; }

 private:
  static constexpr size_t kClassCodes = 10;

  std::list<enTransform*> createdEffects;  // one reference each
  enEffectDescriptionTable mTable;
  std::array<enEffectBuilder, kClassCodes> mClassBuilders;
  std::array<enEffectBuilder, kEffectTypeCount> mTypeBuilders;
  int mShowAI = -1;  // -1 until the first request reads the setting
};

// Registers the builders of every class code and hand-built type that this
// library makes.
void registerEffectBuilders(enTableEffectsFactory& factory);

// The engine's one factory: made at engine start-up (a second call returns
// the first); deleteEffectsFactory frees it.
enTableEffectsFactory* createEffectsFactory();
void deleteEffectsFactory();

// The scene's fields that the effects answer: the factory, the box geometry
// and the shape builders, each found only while the factory exists, and the
// editor's river mesh writer. Fills them and installs nothing.
void provideEffectsHooks(SceneHooks& scene);
// The engine's field the effects answer: the sound controller's effect
// layer, found only while the factory exists.
void provideEffectsHooks(EngineHooks& engine);
// Writes the static mesh of a geometry effect (a river) into path, replacing
// the file as a whole; false (logged) without a mesh or when it cannot write.
bool saveRiverMesh(enEffect* river, const char* path);

}  // namespace Windows
