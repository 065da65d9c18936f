// The stand-in game window.
#include "testsupport/glharness.h"

#include <stb_image.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "testsupport/owndisplay.h"

// The writer's code is the emulation's (its surface saver).
#include <stb_image_write.h>

// SDL's video start-up leaves a block of the system bus library behind for
// good, and Mesa's software driver keeps the error text of a program it
// refused; neither is ours to free.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer calls this hook by its fixed name and reads one pattern a line; leaks whose
  // stack matches a pattern are not reported.
  return "leak:libdbus-1.so\nleak:swrast_dri.so\n";
}

namespace testsupport {

// Built on first use and never deleted, so the window and its context last until the process ends
// and no destructor runs during static destruction, when SDL or the driver may already be gone.
WindowHarness& WindowHarness::get() {
  static WindowHarness* harness = new WindowHarness;
  return *harness;
}

// Each step needs the one before it, and a failure returns at once. The harness is therefore
// installed as the window operations only when both the window and the context exist.
WindowHarness::WindowHarness() {
  // This has to come before SDL_Init, which connects to whatever display is set at that moment.
  if (ownDisplayWanted()) {
    std::string error;
    if (!startOwnDisplay(&error)) {
      std::fprintf(stderr, "no display of the test's own: %s\n", error.c_str());
      return;
    }
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
  // SDL reads the GL attributes when it creates a window, so the pixel format must be applied
  // first.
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

// No window is opened: the call is recorded for the test to inspect and the one shared window is
// resized. Display, depth, full screen, rate, sync and fsaa are recorded but have no effect here.
void WindowHarness::openOnAdapter(Windows::HWND, uint32_t display, float width, float height,
                                  int depth, bool fullscreen, int rate, bool sync, int fsaa) {
  opens.push_back(OpenCall{display, width, height, depth, fullscreen, rate, sync, fsaa});
  SDL_SetWindowSize(mWindow, static_cast<int>(width), static_cast<int>(height));
  // glViewport acts on the current context, so the stage context is set first.
  Quarn::SetStageContext(pair());
  glViewport(0, 0, static_cast<int>(width), static_cast<int>(height));
}

// Reports the size with the origin at (0, 0), whatever the window's position on the screen.
void WindowHarness::windowRect(Windows::HWND, Windows::RECT* rect) {
  int w = 0, h = 0;
  SDL_GetWindowSize(mWindow, &w, &h);
  *rect = Windows::RECT{0, 0, w, h};
}

void WindowHarness::setViewCursor(SDL_Cursor* cursor) {
  ++cursors;
  // The new cursor is set before the old one is freed, so the active cursor is not destroyed
  // before its replacement is in place. The harness owns the cursor it is given until the next
  // call.
  SDL_SetCursor(cursor);
  if (mCursor) SDL_FreeCursor(mCursor);
  mCursor = cursor;
}

// Keeps a copy of the ramp and leaves the display alone. Each pointer must give 256 entries, and
// the result is whatever takesGamma says, so a test can play a display that refuses gamma.
bool WindowHarness::setGammaRamp(const uint16_t* red, const uint16_t* green, const uint16_t* blue) {
  Windows::D3DGAMMARAMP ramp;
  std::copy(red, red + 256, ramp.red);
  std::copy(green, green + 256, ramp.green);
  std::copy(blue, blue + 256, ramp.blue);
  gammaRamps.push_back(ramp);
  return takesGamma;
}

std::unique_ptr<Quarn::GLPixelFormat> WindowHarness::createPixelFormatForState(
    const Quarn::DisplayState& state, uint32_t display) {
  auto format = std::make_unique<Quarn::GLPixelFormat>();
  format->display = display;
  format->colorBits = state.depth;
  format->samples = state.fsaa;
  return format;
}

// The coordinates are OpenGL's, with y = 0 at the bottom row of the frame.
std::array<uint8_t, 4> readPixel(int x, int y) {
  std::array<uint8_t, 4> rgba{};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

std::string saveFrame(const char* name, int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  const std::string path =
      (std::filesystem::temp_directory_path() / (std::string("dx8-") + name + ".png")).string();
  // glReadPixels delivers the bottom row first, so the writer flips the image. The flip is a
  // setting of the whole process and is switched off again for later writers.
  stbi_flip_vertically_on_write(1);
  stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4);
  stbi_flip_vertically_on_write(0);
  return path;
}

Quarn::IDirect3DDeviceImp* createGlDevice(Windows::IDirect3D8* d3d, unsigned width, unsigned height,
                                          Windows::D3DPRESENT_PARAMETERS* params) {
  *params = Windows::D3DPRESENT_PARAMETERS{};
  // The parameters are filled in before d3d is checked, so the caller gets them even when the
  // result is null.
  params->BackBufferWidth = width;
  params->BackBufferHeight = height;
  params->BackBufferFormat = Windows::D3DFMT_X8R8G8B8;
  params->Windowed = 1;
  Windows::IDirect3DDevice8* made = nullptr;
  if (!d3d || d3d->CreateDevice(0, Windows::D3DDEVTYPE_HAL, nullptr, 0, params, &made) != 0)
    return nullptr;
  auto* device = static_cast<Quarn::IDirect3DDeviceImp*>(made);
  // A device can come back without a render target. One reset with the same parameters is tried,
  // and if that does not help the device is released and null returned.
  if (!device->renderTarget()) device->Reset(params);
  if (!device->renderTarget()) {
    device->Release();
    return nullptr;
  }
  return device;
}

std::vector<uint8_t> readFrame(int width, int height, bool rowsTopFirst) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  std::vector<uint8_t> ordered(pixels.size());
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    // The result always runs top row first. With rowsTopFirst the rows are copied as read;
    // otherwise they are reversed, so at height 4 output row 0 comes from row 3.
    const int from = rowsTopFirst ? y : height - 1 - y;
    std::memcpy(&ordered[static_cast<size_t>(y) * row], &pixels[static_cast<size_t>(from) * row],
                row);
  }
  // Alpha is forced to opaque, so what the frame buffer holds there cannot affect a saved image.
  for (size_t i = 3; i < ordered.size(); i += 4) ordered[i] = 255;
  return ordered;
}

std::vector<uint8_t> readFrame(int size, bool rowsTopFirst) {
  return readFrame(size, size, rowsTopFirst);
}

// Returns the share of pixels whose red, green and blue each differ by at most 3: 100 against 103
// matches, 100 against 104 does not. Alpha is ignored. Three matching pixels of four give 0.75,
// and no pixels at all count as a full match, which avoids dividing by zero.
double matchingShare(const uint8_t* a, const uint8_t* b, size_t pixels) {
  constexpr int kChannelTolerance = 3;
  if (pixels == 0) return 1.0;
  size_t matching = 0;
  for (size_t i = 0; i < pixels; ++i) {
    bool same = true;
    for (size_t c = 0; c < 3; ++c)
      same = same && std::abs(int{a[i * 4 + c]} - int{b[i * 4 + c]}) <= kChannelTolerance;
    matching += same ? 1 : 0;
  }
  return static_cast<double>(matching) / static_cast<double>(pixels);
}

void checkGolden(const std::string& folder, const char* name, int width, int height,
                 bool rowsTopFirst) {
  const std::string path = folder + "/" + name + ".png";
  const std::vector<uint8_t> frame = readFrame(width, height, rowsTopFirst);
  const char* regenerate = std::getenv("TESSARCH_REGENERATE_GOLDEN");
  // Only the exact value "1" rewrites the golden image; the test then returns without comparing
  // anything.
  if (regenerate && std::string(regenerate) == "1") {
    // The writer's flip is one setting of the process; these rows run top first.
    stbi_flip_vertically_on_write(0);
    ASSERT_NE(stbi_write_png(path.c_str(), width, height, 4, frame.data(), width * 4), 0) << path;
    return;
  }
  int goldenWidth = 0, goldenHeight = 0, channels = 0;
  stbi_uc* golden = stbi_load(path.c_str(), &goldenWidth, &goldenHeight, &channels, 4);
  ASSERT_NE(golden, nullptr) << "no golden image " << path;
  // The ASSERT macros below return from the function on failure, so the image is freed here before
  // they can.
  if (goldenWidth != width || goldenHeight != height) stbi_image_free(golden);
  ASSERT_EQ(goldenWidth, width);
  ASSERT_EQ(goldenHeight, height);
  const double share =
      matchingShare(golden, frame.data(), static_cast<size_t>(width) * static_cast<size_t>(height));
  stbi_image_free(golden);
  if (share < kGoldenMatchingShare) {
    const std::string failed =
        (std::filesystem::temp_directory_path() / (std::string("dx8-") + name + ".png")).string();
    stbi_flip_vertically_on_write(0);
    stbi_write_png(failed.c_str(), width, height, 4, frame.data(), width * 4);
  }
  EXPECT_GE(share, kGoldenMatchingShare) << name << ": the frame is saved in the temporary folder";
}

void checkGolden(const std::string& folder, const char* name, int size, bool rowsTopFirst) {
  checkGolden(folder, name, size, size, rowsTopFirst);
}

}  // namespace testsupport
