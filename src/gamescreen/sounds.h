// The game screen's spoken phrases: each phrase has a number of variants
// (effect numbers base ... base + count - 1), and the same variant is never
// played twice in a row.
#pragma once

#include <array>
#include <cstdint>

#include "engine/base/effecttype.h"

namespace Windows {

inline constexpr EN_EFFECT_TYPE kNoSound{755};
// The music played on a map missing from "music.ini".
inline constexpr const char* kDefaultPlanetMusic = "duzozirizir.ogg 1000000 0 0";

struct SpeechPhrase {
  int32_t effect;
  int32_t variants;
};
inline constexpr int SPEECH_PHRASES = 27;
extern const SpeechPhrase kSpeechPhrases[SPEECH_PHRASES];

class XSpeechPhrases {
 public:
  // The effect to play for the phrase (base + variant), the variant drawn
  // by random() % count and moved one on when it repeats the last one; 755
  // for a phrase the table lacks (an assertion) or one without variants.
  EN_EFFECT_TYPE Pick(EN_EFFECT_TYPE effect, int (*random)());
  // Announcements silenced in replays and while the opponent's turn is shown.
  static bool IsAnnouncement(EN_EFFECT_TYPE effect);

 private:
  std::array<int32_t, SPEECH_PHRASES> mLast{};
};

// The "music.ini" key of a map file name: the name without its last four
// characters when they are an extension (".xxx"), else the whole name; at
// most size - 1 characters.
void PlanetMusicKey(const char* mapName, char* key, unsigned int size);

}  // namespace Windows
