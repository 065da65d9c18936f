// The spoken phrases' table and variants, and the planet music key.
#include "gamescreen/sounds.h"

#include <cstring>

#include "platform/base/logging.h"

namespace Windows {

// clang-format off
const SpeechPhrase kSpeechPhrases[SPEECH_PHRASES] = {
    {734, 4}, {738, 3},  {750, 3},  {754, 1}, {731, 3}, {725, 6}, {710, 7}, {702, 8}, {717, 8},
    {753, 1}, {595, 14}, {621, 12}, {609, 12}, {634, 9}, {643, 8}, {666, 7}, {673, 8}, {681, 7},
    {688, 6}, {694, 8},  {741, 3},  {744, 3}, {747, 1}, {748, 2}, {593, 1}, {594, 1}, {755, 0},
};
// clang-format on

EN_EFFECT_TYPE XSpeechPhrases::Pick(EN_EFFECT_TYPE effect, int (*random)()) {
  int found = -1;
  for (int i = 0; i < SPEECH_PHRASES; ++i)
    if (kSpeechPhrases[i].effect == static_cast<int32_t>(effect)) found = i;
  if (found < 0) {
    QN_assert_failed("bFound", __FILE__, __LINE__);
    return kNoSound;
  }
  const int32_t count = kSpeechPhrases[found].variants;
  // This return also keeps the modulo below from dividing by zero.
  if (count <= 0) return kNoSound;
  // The draw moves on by one when it repeats: with 4 variants and 3 played last, a draw of 3
  // becomes (3 + 1) % 4 = 0. A phrase with a single variant wraps back to 0 and does repeat.
  int32_t v = random() % count;
  if (v == mLast[found]) v = (v + 1) % count;
  mLast[found] = v;
  return static_cast<EN_EFFECT_TYPE>(static_cast<int32_t>(effect) + v);
}

bool XSpeechPhrases::IsAnnouncement(EN_EFFECT_TYPE effect) {
  switch (static_cast<int32_t>(effect)) {
    case 734:
    case 738:
    case 750:
    case 754:
    case 741:
    case 744:
    case 747:
    case 748:
      return true;
    default:
      return false;
  }
}

void PlanetMusicKey(const char* mapName, char* key, unsigned int size) {
  if (!key || size == 0) return;
  // The key is emptied first, so a null map name still leaves a valid string.
  key[0] = '\0';
  if (!mapName) return;
  size_t length = std::strlen(mapName);
  // "desert.map" has 10 characters with the dot at index 6, so the key is "desert"; a name of just
  // ".map" is kept whole.
  if (length > 4 && mapName[length - 4] == '.') length -= 4;
  if (length > size - 1) length = size - 1;
  std::memcpy(key, mapName, length);
  key[length] = '\0';
}

}  // namespace Windows
