// System sounds, the user's attention, the cursor over the game view and opening web addresses.
#include "platform/system/sysmedia.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alut.h>
#include <SDL.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/base/logging.h"
#include "platform/shell/entry.h"
#include "platform/shell/mainthread.h"
#include "platform/window/gamewindow.h"

namespace Quarn {

namespace {

// Plays sound files through OpenAL, checks and opens web addresses, flashes the game window and
// shows or hides its cursor. The sound calls share one lock, one lazily built device and context,
// and a list of started sounds; finished ones are freed when the next sound is played or the
// sounds are counted, not by a timer. An address runs through makeWebAddress first, and only the
// text it returns reaches the opener. The Windows functions at the end are thin wrappers that
// ignore the window handle they are given.
QN_FILE_LOGGER(sSysMediaLog);

// ------------------------------------------------------------ sounds

struct PlayingSound {
  // gPlaying owns both names of each entry. The source goes first when freeing, because OpenAL
  // refuses to delete a buffer still attached to a source.
  ALuint source = 0;
  ALuint buffer = 0;
};

// Guards the four variables below and is held across the OpenAL calls that use them.
std::mutex gSoundLock;
bool gAlutUp = false;
ALCdevice* gDevice = nullptr;    // opened here, when no context was current
ALCcontext* gContext = nullptr;  // likewise
std::vector<PlayingSound> gPlaying;

// Makes sure ALUT and a current OpenAL context exist. Sound lock held.
bool ensureSoundLocked() {
  // Each stage is remembered separately, so a later call resumes where a failed one stopped: if
  // the device opened but the context failed, the next try reuses gDevice.
  if (!gAlutUp) {
    if (!alutInitWithoutContext(nullptr, nullptr)) {
      sSysMediaLog.error("alutInitWithoutContext: %s", alutGetErrorString(alutGetError()));
      return false;
    }
    gAlutUp = true;
  }
  // A context made current elsewhere is shared. gDevice and gContext then stay null, so
  // shutdownSimpleSound does not close what it did not open.
  if (alcGetCurrentContext()) return true;
  if (!gDevice) gDevice = alcOpenDevice(nullptr);
  if (!gDevice) {
    sSysMediaLog.error("No sound device");
    return false;
  }
  if (!gContext) gContext = alcCreateContext(gDevice, nullptr);
  if (!gContext || !alcMakeContextCurrent(gContext)) {
    sSysMediaLog.error("No sound context");
    return false;
  }
  return true;
}

// Frees the sounds that have finished. Sound lock held.
void reapFinishedLocked() {
  for (auto it = gPlaying.begin(); it != gPlaying.end();) {
    // The preset value stands if the query fails, so a source that cannot be queried is dropped
    // from the list.
    ALint state = AL_STOPPED;
    alGetSourcei(it->source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING && state != AL_PAUSED) {
      alDeleteSources(1, &it->source);
      alDeleteBuffers(1, &it->buffer);
      it = gPlaying.erase(it);
    } else {
      ++it;
    }
  }
}

// ------------------------------------------------------------ web addresses

int defaultOpener(const char* address) {
  return SDL_OpenURL(address) == 0 ? 1 : 0;
}

// Null stands for defaultOpener.
std::atomic<URLOpener> gOpener{nullptr};

// Only s is folded, so prefix must be given in lower case.
bool startsWithNoCase(const std::string& s, const char* prefix) {
  size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

// Characters never allowed anywhere in an address we hand on.
bool isBadAddressChar(unsigned char c) {
  if (c <= 0x20 || c == 0x7F) return true;
  return std::strchr("\"<>\\^`{|}", c) != nullptr && c != 0;
}

bool isHostChar(unsigned char c) {
  return std::isalnum(c) || c == '.' || c == '-' || c == '_';
}

// Checks the authority and the rest of an http or https address; rest
// starts just after "//".
bool checkHttpRest(const std::string& rest) {
  // For "user@host:80/a" the authority is "user@host:80", hostPort is "host:80", and the host and
  // port are "host" and "80". With no delimiter, end is npos and substr takes the whole text.
  size_t end = rest.find_first_of("/?#");
  std::string authority = rest.substr(0, end);
  size_t at = authority.rfind('@');
  std::string hostPort = at == std::string::npos ? authority : authority.substr(at + 1);
  if (hostPort.empty()) return false;
  std::string host, port;
  if (hostPort[0] == '[') {
    size_t close = hostPort.find(']');
    // A closing bracket at index 1 means "[]", an empty literal.
    if (close == std::string::npos || close == 1) return false;
    for (size_t i = 1; i < close; ++i) {
      unsigned char c = hostPort[i];
      if (!std::isxdigit(c) && c != ':' && c != '.') return false;
    }
    std::string after = hostPort.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return false;
      port = after.substr(1);
      if (port.empty()) return false;
    }
  } else {
    // The first colon splits, so "a:1:2" gives the port "1:2", which the digit check below
    // refuses.
    size_t colon = hostPort.find(':');
    host = hostPort.substr(0, colon);
    if (colon != std::string::npos) {
      port = hostPort.substr(colon + 1);
      if (port.empty()) return false;
    }
    if (host.empty()) return false;
    for (unsigned char c : host) {
      if (!isHostChar(c)) return false;
    }
  }
  // An empty port here means none was given; "host:" was already refused above.
  if (port.size() > 5) return false;
  for (unsigned char c : port) {
    if (!std::isdigit(c)) return false;
  }
  return true;
}

}  // namespace

bool makeWebAddress(const char* text, std::string* address) {
  if (!text || !*text) return false;
  std::string s(text);
  for (unsigned char c : s) {
    if (isBadAddressChar(c)) return false;
  }
  if (startsWithNoCase(s, "mailto:")) {
    if (s.size() == 7) return false;
  } else if (startsWithNoCase(s, "http://") || startsWithNoCase(s, "https://")) {
    if (!checkHttpRest(s.substr(s.find("//") + 2))) return false;
  } else {
    // Any other scheme ("file://", "ftp://", ...) is refused; a bare host
    // name becomes an http address.
    size_t i = 0;
    if (std::isalpha(static_cast<unsigned char>(s[0]))) {
      while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '+' ||
                              s[i] == '-' || s[i] == '.')) {
        ++i;
      }
      if (i < s.size() && s[i] == ':' && s.compare(i + 1, 2, "//") == 0) return false;
    }
    s = "http://" + s;
    if (!checkHttpRest(s.substr(7))) return false;
  }
  // Written only on success; a null address just asks whether the text is acceptable.
  if (address) *address = s;
  return true;
}

void setURLOpener(URLOpener opener) {
  gOpener.store(opener);
}

int OpenURLInBrowser(const char* address) {
  std::string url;
  if (!makeWebAddress(address, &url)) {
    sSysMediaLog.warn("Refused web address");
    return 0;
  }
  // Loaded once into a local, so a setURLOpener call on another thread cannot change it between
  // the null test and the call.
  URLOpener opener = gOpener.load();
  if (!opener) opener = &defaultOpener;
  return opener(url.c_str()) ? 1 : 0;
}

int playSoundFile(const char* fileName) {
  if (!fileName || !*fileName) return 0;
  std::string path(fileName);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::lock_guard<std::mutex> guard(gSoundLock);
  if (!ensureSoundLocked()) return 0;
  reapFinishedLocked();
  ALuint buffer = alutCreateBufferFromFile(path.c_str());
  if (buffer == AL_NONE) {
    sSysMediaLog.warn("Cannot load sound %s: %s", path.c_str(), alutGetErrorString(alutGetError()));
    return 0;
  }
  // OpenAL keeps the first error until it is read. Clearing it here makes the next check report on
  // alGenSources alone.
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcePlay(source);
  // One check covers both attaching the buffer and starting the source. The pair enters gPlaying
  // only after it, so failures must free both names here.
  if (alGetError() != AL_NO_ERROR) {
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  gPlaying.push_back({source, buffer});
  return 1;
}

void shutdownSimpleSound() {
  std::lock_guard<std::mutex> guard(gSoundLock);
  // Sources and buffers go while their context still exists, then the context, the device and
  // finally ALUT. The flag and pointers are reset, so a later playSoundFile can build everything
  // again.
  for (auto& s : gPlaying) {
    alSourceStop(s.source);
    alDeleteSources(1, &s.source);
    alDeleteBuffers(1, &s.buffer);
  }
  gPlaying.clear();
  if (gContext) {
    if (alcGetCurrentContext() == gContext) alcMakeContextCurrent(nullptr);
    alcDestroyContext(gContext);
    gContext = nullptr;
  }
  if (gDevice) {
    alcCloseDevice(gDevice);
    gDevice = nullptr;
  }
  if (gAlutUp) {
    alutExit();
    gAlutUp = false;
  }
}

int simpleSoundsPlaying() {
  std::lock_guard<std::mutex> guard(gSoundLock);
  // Returning early also avoids OpenAL calls when no sound was started and there may be no
  // context.
  if (gPlaying.empty()) return 0;
  reapFinishedLocked();
  return static_cast<int>(gPlaying.size());
}

}  // namespace Quarn

namespace Windows {

BOOL PlaySoundA(const char* fileName, HMODULE /*module*/, DWORD /*flags*/) {
  return Quarn::playSoundFile(fileName);
}

BOOL FlashWindow(HWND /*hwnd*/, BOOL /*invert*/) {
  // The window is looked up on the main thread when the request runs there.
  auto flash = [] {
    Quarn::GameWindowWrapper* wrapper = Quarn::getGameWindowWrapper();
    Quarn::GameSubWindow* window = wrapper ? wrapper->getGameWindow() : nullptr;
    if (window && window->sdlWindow()) SDL_FlashWindow(window->sdlWindow(), SDL_FLASH_BRIEFLY);
  };
  // The lambda captures nothing, so it carries no window pointer that could go stale before it
  // runs.
  Quarn::runOnMainThread(flash);
  return 1;
}

HINSTANCE ShellExecuteA(HWND /*hwnd*/, const char* operation, const char* file,
                        const char* /*parameters*/, const char* /*directory*/, INT /*show*/) {
  if (operation && std::strcmp(operation, "open") == 0) Quarn::OpenURLInBrowser(file);
  return nullptr;
}

int ShowCursor(int show) {
  Quarn::GameWindowWrapper* wrapper = Quarn::getGameWindowWrapper();
  Quarn::GameOpenGLView* view = wrapper ? wrapper->getResponder() : nullptr;
  if (view) view->setCursorVisible_(show != 0);
  return 0;
}

int Win32ShowCursor(int show) {
  return ShowCursor(show);
}

}  // namespace Windows
