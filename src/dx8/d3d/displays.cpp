// Display queries over SDL.
#include "dx8/d3d/displays.h"

#include <SDL.h>

namespace Quarn {
namespace {

// Answers display questions through a table of three function pointers, SDL's unless
// setDisplayQueries has installed another. The SDL functions first check that the video subsystem
// is running, giving false or an empty list when it is not, and pass modes through fromSdl on the
// way out.
PlatformMode fromSdl(const SDL_DisplayMode& mode) {
  return PlatformMode{.width = mode.w,
                      .height = mode.h,
                      .refreshRate = mode.refresh_rate,
                      .bitsPerPixel = sdlFormatDepth(mode.format)};
}

bool sdlActiveDisplays(std::vector<DisplayID>* out, unsigned maxCount) {
  out->clear();
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  const int count = SDL_GetNumVideoDisplays();
  if (count < 0) return false;
  for (int i = 0; i < count && out->size() < maxCount; ++i)
    out->push_back(static_cast<DisplayID>(i));
  return true;
}

bool sdlCurrentMode(DisplayID display, PlatformMode* out) {
  SDL_DisplayMode mode;
  if (!SDL_WasInit(SDL_INIT_VIDEO) ||
      SDL_GetCurrentDisplayMode(static_cast<int>(display), &mode) != 0)
    return false;
  *out = fromSdl(mode);
  return true;
}

std::vector<PlatformMode> sdlAvailableModes(DisplayID display) {
  std::vector<PlatformMode> modes;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return modes;
  const int count = SDL_GetNumDisplayModes(static_cast<int>(display));
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(static_cast<int>(display), i, &mode) == 0)
      modes.push_back(fromSdl(mode));
  }
  return modes;
}

const DisplayQueries kSdlQueries{sdlActiveDisplays, sdlCurrentMode, sdlAvailableModes};
const DisplayQueries* gQueries = &kSdlQueries;

}  // namespace

void setDisplayQueries(const DisplayQueries* queries) {
  // The pointer is kept, not the table's contents, so an installed table must stay alive until it
  // is replaced.
  gQueries = queries ? queries : &kSdlQueries;
}

const DisplayQueries& displayQueries() {
  return *gQueries;
}

// Counting whole bytes makes a 15-bit 5-5-5 format, two bytes a pixel, come out as 16.
int sdlFormatDepth(uint32_t sdlFormat) {
  return SDL_BYTESPERPIXEL(sdlFormat) * 8;
}

}  // namespace Quarn
