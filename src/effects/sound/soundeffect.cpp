// Sound and music effects and the factory's builder of sound effects.
#include "effects/sound/soundeffect.h"

#include "engine/resource/resourcemanager.h"
#include "engine/sound/musicsegment.h"
#include "engine/sound/soundbuffer.h"

namespace Windows {

namespace {
constexpr DWORD kDeferred = 1;                     // DS3D_DEFERRED
constexpr unsigned long kSecondarySegment = 128;   // DMUS_SEGF_SECONDARY
constexpr REFERENCE_TIME kOneSecond = 10'000'000;  // in 100 ns units

float distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const D3DXVECTOR3 d = a - b;
  return D3DXVec3Length(&d);
}
}  // namespace

// --- enSoundEffect

enSoundEffect::~enSoundEffect() {
  // The ownership test keeps this from cutting off a later play that has taken over the same
  // handle. With neither flag set, the sound is not stopped here.
  if ((stopWithEffect || looped) && isPlayed() && ownsVoice()) buffer->Stop(handle);
  SAFE_RELEASE(buffer);
}

void enSoundEffect::Initialize(enSoundBuffer* soundBuffer, int stopWith, int loop) {
  stopWithEffect = stopWith;
  looped = loop ? 1 : 0;
  buffer = soundBuffer;
  playing = 0;
  playNumber = 0;
  unsigned long voice = 0;
  if (buffer && buffer->Play(&voice, 0, static_cast<unsigned long>(loop) & 1) == 0) {
    handle = static_cast<uint32_t>(voice);
    // The number is read straight after a successful start and is the token that ownsVoice
    // compares later. After a failed start it stays 0, so the effect never owns a voice.
    playNumber = buffer->playNumber(voice);
    playing = 1;
  }
  // Seeding lastPosition here makes apiUpdate measure movement from where the sound started.
  if (enTransform* owner = getTransformOwner()) {
    owner->getWorldPosition(&lastPosition);
    if (ownsVoice()) positionVoice(lastPosition);
  }
}

int enSoundEffect::ownsVoice() const {
  // A handle alone does not prove ownership. If this effect's play got number 5 and the buffer now
  // reports 6 for the handle, the voice belongs to someone else.
  return playNumber && buffer && buffer->playNumber(handle) == playNumber ? 1 : 0;
}

HRESULT enSoundEffect::positionVoice(const D3DXVECTOR3& p) {
  IDirectSound3DBuffer* voice = nullptr;
  if (!buffer || buffer->mType != EN_SOUND_3D ||
      buffer->Get3DBufferInterface(handle, &voice) != 0 || !voice)
    return static_cast<HRESULT>(kNo3DVoiceResult);
  const HRESULT hr = voice->SetPosition(p.x, p.y, p.z, kDeferred);
  // The interface obtained above carries a reference, which is given back even when SetPosition
  // fails.
  voice->Release();
  return hr;
}

uint32_t enSoundEffect::apiUpdate(float dt) {
  if (enTransform::apiUpdate(dt) == kDeadResult) return kDeadResult;
  if (!ownsVoice() || !buffer->IsSoundPlaying(handle)) return kDeadResult;
  enTransform* owner = getTransformOwner();
  if (!owner) return 0;
  D3DXVECTOR3 p;
  owner->getWorldPosition(&p);
  // lastPosition changes only past the threshold, so slow drift adds up. An owner moving 8 units
  // per update in a straight line is at 8, then 16, and the voice follows at 24.
  if (distance(p, lastPosition) <= kSoundFollowDistance) return 0;
  lastPosition = p;
  return static_cast<uint32_t>(positionVoice(p));
}

int enSoundEffect::isPlayed() {
  if (buffer && buffer->mType == EN_SOUND_2D) return ownsVoice() && buffer->IsSoundPlaying(handle);
  return playing;
}

void enSoundEffect::Stop() {
  playing = 0;
  if (ownsVoice()) buffer->Stop(handle);
  // Cleared last, because ownsVoice needs the number to let the voice be stopped. From here on the
  // effect owns nothing and its next apiUpdate returns kDeadResult.
  playNumber = 0;
}

HRESULT enSoundEffect::handleStreamingNotification() {
  if (!ownsVoice()) return static_cast<HRESULT>(kNo3DVoiceResult);
  return buffer->handleStreamingNotification(handle);
}

void enSoundEffect::setFadeEffect(float target, float duration) {
  if (ownsVoice()) buffer->setFadeEffect(handle, target, duration);
}

// --- enMusicEffect

enMusicManager* enMusicEffect::MusicManager = nullptr;

enMusicEffect::~enMusicEffect() {
  if (segment) segment->Stop(0);
  SAFE_RELEASE(segment);
}

HRESULT enMusicEffect::Initialize(enMusicSegment* music) {
  segment = music;
  // The segment is stored before both checks, so the destructor releases it even when starting
  // fails.
  if (!segment) return E_INVALIDARG;
  if (!MusicManager) return CO_E_NOTINITIALIZED;
  return segment->Play(kSecondarySegment, MusicManager->mAudioPath);
}

uint32_t enMusicEffect::apiUpdate(float dt) {
  if (MusicManager && MusicManager->mPerformance)
    MusicManager->mPerformance->AdjustTime(kOneSecond);
  return enTransform::apiUpdate(dt);
}

// --- Creation

enEffect* buildSoundEffect(EN_EFFECT_TYPE type, const enEffectsCreationParameters& d,
                           enTransform* owner) {
  auto* effect = new enSoundEffect;
  enSoundBuffer* sound = nullptr;
  if (enResourceManager* cache = engineResources(); cache && !d.resourceName.empty()) {
    enResource* found = nullptr;
    cache->GetResource(d.resourceName.c_str(), &found, static_cast<unsigned long>(d.soundType),
                       true);
    sound = dynamic_cast<enSoundBuffer*>(found);
    // A resource of another type never reaches the effect, so its reference is dropped here.
    if (!sound && found) found->Release();
  }
  // The owner must be set before Initialize, which reads its world position to place the voice.
  effect->setTransformOwner(owner);
  effect->Initialize(sound, d.soundStopWithEffect, d.soundLooped);
  effect->setType(type);
  effect->mId = kSoundEffectUniqueId;
  return effect;
}

}  // namespace Windows
