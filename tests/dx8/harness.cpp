// The stand-in game window.
#include "harness.h"

#include <GL/gl.h>

#include <filesystem>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

// SDL's video start-up leaves a block of the system bus library behind for
// good; it is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer calls this hook by name at start-up. Each line of the text is one rule, and
  // "leak:" drops a report when the pattern matches a module, function or source file in its
  // allocation stack.
  return "leak:libdbus-1.so\n";
}

namespace dx8test {

// Made on the first call and never deleted, so the window and context live until the process ends
// and no SDL call runs during static destruction. The static pointer keeps the object reachable,
// so it is not reported as a leak.
WindowHarness& WindowHarness::get() {
  static WindowHarness* harness = new WindowHarness;
  return *harness;
}

// A constructor cannot return an error, so each failed step just returns and leaves the later ones
// undone. The window operations are registered last, when both window and context exist.
WindowHarness::WindowHarness() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
  Quarn::applyPixelFormat(Quarn::GLPixelFormat{});
  mWindow = SDL_CreateWindow("dx8 tests", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600,
                             SDL_WINDOW_OPENGL);
  if (!mWindow) return;
  mContext = SDL_GL_CreateContext(mWindow);
  if (!mContext) return;
  Quarn::registerContextWindow(mContext, mWindow);
  Quarn::setWindowOps(this);
}

WindowHarness::~WindowHarness() = default;

Quarn::OurContext WindowHarness::pair() const {
  Quarn::OurContext pair;
  pair.SetCocoa(mContext);
  return pair;
}

// Only width and height take effect, cut to whole pixels. The other arguments are just recorded in
// opens, for tests to compare.
void WindowHarness::openOnAdapter(Windows::HWND, uint32_t display, float width, float height,
                                  int depth, bool fullscreen, int rate, bool sync, int fsaa) {
  opens.push_back(OpenCall{display, width, height, depth, fullscreen, rate, sync, fsaa});
  SDL_SetWindowSize(mWindow, static_cast<int>(width), static_cast<int>(height));
  Quarn::SetStageContext(pair());
  // glViewport acts on the current context, so it has to follow SetStageContext.
  glViewport(0, 0, static_cast<int>(width), static_cast<int>(height));
}

void WindowHarness::windowRect(Windows::HWND, Windows::RECT* rect) {
  int w = 0, h = 0;
  SDL_GetWindowSize(mWindow, &w, &h);
  *rect = Windows::RECT{0, 0, w, h};
}

void WindowHarness::setViewCursor(SDL_Cursor* cursor) {
  ++cursors;
  // The new cursor is set before the old one is freed, so SDL is not left showing a freed cursor.
  // The harness owns the cursor it was given until the next call.
  SDL_SetCursor(cursor);
  if (mCursor) SDL_FreeCursor(mCursor);
  mCursor = cursor;
}

std::unique_ptr<Quarn::GLPixelFormat> WindowHarness::createPixelFormatForState(
    const Quarn::DisplayState& state, uint32_t display) {
  auto format = std::make_unique<Quarn::GLPixelFormat>();
  format->display = display;
  format->colorBits = state.depth;
  format->samples = state.fsaa;
  return format;
}

std::array<uint8_t, 4> readPixel(int x, int y) {
  std::array<uint8_t, 4> rgba{};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

std::string saveFrame(const char* name, int width, int height) {
  // The cast comes first so that the whole product is computed in size_t and not in int.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  // Without this, an alignment of 8 would pad odd widths: a row of 3 pixels would take 16 bytes
  // instead of 12 and the read would run past the vector.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  const std::string path =
      (std::filesystem::temp_directory_path() / (std::string("dx8-") + name + ".png")).string();
  // OpenGL returns the bottom row first, while a PNG starts at the top. The flag is global to stb
  // and stays set.
  stbi_flip_vertically_on_write(1);
  stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4);
  return path;
}

}  // namespace dx8test
