// Per-graphics-card settings.
#include "dx8/gl/cardsettings.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "platform/base/logging.h"
#include "platform/settings/prefs.h"
#include "platform/win32/textcase.h"

namespace Quarn {
namespace {

// Answers what the current graphics card may use by combining OpenGL's extension list with the
// preferences. setContext comes first: it picks the preferences section from the GL_VERSION text
// and empties the recorded answers. checkExtension then serves recorded answers and falls back to
// _checkExtension, which reads the extension list once per setContext and lets the preference
// overrule it.
Logging& cardLog() {
  static Logging log("CardSettings", nullptr, 4);
  return log;
}

bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

CardSettings* myCardSettings = nullptr;

CardSettings& sharedCardSettings() {
  if (!myCardSettings) myCardSettings = new CardSettings;
  return *myCardSettings;
}

// "2.1 Mesa 10.1" gives "Mesa": the digits and dots go first, then the blank, and the word ends at
// the next blank. A bare "1.4" gives "".
std::string rendererWord(const char* glVersion) {
  if (!glVersion) return {};
  const char* p = glVersion;
  while ((*p >= '0' && *p <= '9') || *p == '.') ++p;
  if (isBlank(*p)) {
    while (isBlank(*p)) ++p;
  }
  const char* start = p;
  while (isAsciiLetter(*p)) ++p;
  return std::string(start, p);
}

int CardSettings::getRaw(const char* key) const {
  int value = 0;
  Prefs::instance()->get(mSection.c_str(), key, &value, 0, true);
  return value;
}

bool CardSettings::get(const char* key) const {
  return getRaw(key) != -1;
}

bool CardSettings::_checkExtension(const char* name) {
  // This early false is not recorded, so the name is checked afresh once a context is set.
  if (mContext.isNull()) return false;
  if (!mHaveExtensions) {
    const GLubyte* list = glGetString(GL_EXTENSIONS);
    mExtensions = list ? reinterpret_cast<const char*>(list) : "";
    mHaveExtensions = true;
  }
  // gluCheckExtension compares whole names, so a name that is only the beginning of a longer one
  // in the list does not match.
  bool result = gluCheckExtension(reinterpret_cast<const GLubyte*>(name),
                                  reinterpret_cast<const GLubyte*>(mExtensions.c_str())) != 0;
  // The preference has the last word: -1 turns a listed extension off, 1 turns an unlisted one on,
  // and 0 or 5 keeps the list's answer.
  const int forced = getRaw(name);
  if (forced == -1) result = false;
  if (forced == 1) result = true;
  mResults[name] = result;
  return result;
}

bool CardSettings::checkExtension(const char* name) {
  auto it = mResults.find(name);
  if (it != mResults.end()) return it->second;
  return _checkExtension(name);
}

void CardSettings::setContext(const OurContext& pair) {
  mContext = pair;
  if (pair.isNull()) return;
  mResults.clear();
  mExtensions.clear();
  mHaveExtensions = false;
  const OurContext saved = GetCurrentContext();
  // glGetString reads the current context, so the pair must be current before its version is asked
  // for; the caller's context is put back at the end.
  if (!(pair == OurContext::gCur)) pair.use_();
  const std::string word =
      Quarn::foldedCase(rendererWord(reinterpret_cast<const char*>(glGetString(GL_VERSION))));
  mSection = "CardSettings#" + word;
  cardLog().info("Key: %s", mSection.c_str());
  UseSavedContext(saved);
}

}  // namespace Quarn
