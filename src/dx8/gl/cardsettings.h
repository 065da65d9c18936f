// Per-graphics-card settings: features and OpenGL extensions that the
// preferences can allow, forbid or force for a renderer.
//
// The settings live in the preferences sections "CardSettings#default" and
// "CardSettings#<renderer word>"; a key holding -1 forbids, 1 forces an
// extension on, anything else (or a missing key) leaves the card's answer.
#pragma once

#include <map>
#include <string>

#include "platform/window/ourcontext.h"

namespace Quarn {

class CardSettings {
 public:
  CardSettings() = default;

  // The integer under key in this card's section (or the defaults file); 0
  // when found nowhere.
  int getRaw(const char* key) const;
  // True unless the card's section holds -1 for the key.
  bool get(const char* key) const;
  // Whether the context has the extension, overridden by the preference of
  // the same name; false without a context. Records the answer.
  bool _checkExtension(const char* name);
  // The recorded answer for the name, checking it the first time.
  bool checkExtension(const char* name);
  // Binds the settings to a context: forgets the recorded answers and takes
  // the section from the renderer word of the context's GL_VERSION. The
  // null pair is only stored.
  void setContext(const OurContext& pair);

  const OurContext& context() const { return mContext; }
  const std::string& section() const { return mSection; }

 private:
  OurContext mContext;
  std::string mSection = "CardSettings#default";
  std::string mExtensions;
  bool mHaveExtensions = false;
  std::map<std::string, bool> mResults;
};

// The settings shared by the device, the texture stages and the engine; null
// until the first user makes them.
extern CardSettings* myCardSettings;
// myCardSettings, made when null.
CardSettings& sharedCardSettings();

// The renderer word of a GL_VERSION text: after the version number and its
// following blanks, the longest run of ASCII letters ("" when there is
// none).
std::string rendererWord(const char* glVersion);

}  // namespace Quarn
