// Effects that play sound: a sound buffer played from its owner's position
// (ended by its voice's end) and a music segment played while it lives.
// Neither draws anything.
#pragma once

#include <cstdint>

#include "dx8/core/d3dx8math.h"
#include "scene/node/effect.h"
#include "scene/node/effectdescription.h"

namespace Windows {

class enMusicManager;
class enMusicSegment;
class enSoundBuffer;

// What updates of a sound whose voice has no 3D interface return after a move.
constexpr uint32_t kNo3DVoiceResult = 0x800401F0u;
// An owner must move further than this before a 3D voice follows it.
constexpr float kSoundFollowDistance = 20.0f;
// The unique id the factory gives every sound effect.
constexpr int32_t kSoundEffectUniqueId = static_cast<int32_t>(0xFFFF00FFu);

class enSoundEffect : public enEffect {
 public:
  // Stops the sound when stop-with-effect or looped is set and isPlayed
  // says it plays (only a voice this effect started), then drops the buffer.
  ~enSoundEffect() override;

  // Takes over the caller's reference to buffer and starts it (looping when
  // looped is non-zero) at the owner's position. The effect counts as
  // playing, and owns its voice, only when the start succeeded. A null
  // buffer plays nothing.
  void Initialize(enSoundBuffer* buffer, int stopWithEffect, int looped);
  // kDeadResult once the node dies or the voice no longer plays; otherwise
  // 0, or after the owner moved more than kSoundFollowDistance the 3D
  // position call's result (kNo3DVoiceResult when the voice has no 3D
  // interface). Every value but kDeadResult means alive.
  uint32_t apiUpdate(float dt) override;
  // 2D sounds: whether the voice plays; 3D and streamed: the playing flag.
  int isPlayed();
  // Clears the playing flag and stops the voice (only one this effect owns).
  void Stop();
  void lua_stopSound() override { Stop(); }
  HRESULT handleStreamingNotification();
  void setFadeEffect(float target, float duration);
  int apiApplyEffect() override { return 0; }
  int apiRenderEffect() override { return 0; }

  enSoundBuffer* buffer = nullptr;  // one reference
  int32_t stopWithEffect = 0;
  int32_t looped = 0;
  uint32_t handle = 0;
  D3DXVECTOR3 lastPosition{0, 0, 0};
  int32_t playing = 0;
  // The buffer's number of this effect's play (0: none started). The voice
  // is this effect's only while the buffer reports the same number for it.
  uint32_t playNumber = 0;

  // 1 while handle names a voice that this effect started and no later play
  // has taken over.
  int ownsVoice() const;

 private:
  // The voice's 3D interface set to p (deferred); kNo3DVoiceResult without one.
  HRESULT positionVoice(const D3DXVECTOR3& p);
};

class enMusicEffect : public enEffect {
 public:
  // The music manager the effects play through (not owned); null: music
  // effects start nothing and advance no performance.
  static enMusicManager* MusicManager;

  // Stops the segment and drops it.
  ~enMusicEffect() override;

  // Takes over the caller's reference to segment and plays it as a
  // secondary segment on the manager's audio path; the start's result
  // (CO_E_NOTINITIALIZED without a manager, E_INVALIDARG without a segment).
  HRESULT Initialize(enMusicSegment* segment);
  // Advances the manager's performance by one second, then the node's update.
  uint32_t apiUpdate(float dt) override;
  int apiApplyEffect() override { return 0; }
  int apiRenderEffect() override { return 0; }

  enMusicSegment* segment = nullptr;  // one reference
};

// The sound effect of description d for owner: the description's file
// loaded as a sound of its soundType, hung on owner and started. A file
// that does not load as a sound gives an effect without a buffer, which plays
// nothing and ends on its first update.
enEffect* buildSoundEffect(EN_EFFECT_TYPE type, const enEffectsCreationParameters& d,
                           enTransform* owner);

}  // namespace Windows
