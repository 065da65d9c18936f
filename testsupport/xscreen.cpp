// Reading a shown window's pixels from the X server.
#include "testsupport/xscreen.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stb_image_write.h>

#include <filesystem>

namespace testsupport {

std::optional<ShownImage> shownImage(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL requires the version to be filled in before the query, as it uses it to check the layout
  // of the structure.
  SDL_VERSION(&info.version);
  // The subsystem is tested before the x11 member is read, because the window details share a
  // union and are meaningless under another window system.
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return std::nullopt;
  Display* display = info.info.x11.display;
  const ::Window shown = info.info.x11.window;
  XWindowAttributes attributes;
  // Reading a window that is not viewable is an X error.
  if (!XGetWindowAttributes(display, shown, &attributes) || attributes.map_state != IsViewable)
    return std::nullopt;
  XImage* image = XGetImage(display, shown, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  ShownImage out{attributes.width, attributes.height, {}};
  out.rgb.reserve(static_cast<size_t>(out.width) * out.height * 3);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      // Masks out one channel and shifts it down by the mask's trailing zeros: a pixel 0x123456
      // with green mask 0xff00 gives 0x3400, then 0x34. Taking the masks from the image handles
      // either channel order.
      for (unsigned long mask : {image->red_mask, image->green_mask, image->blue_mask})
        out.rgb.push_back(static_cast<uint8_t>((p & mask) >> __builtin_ctzl(mask)));
    }
  // The image is freed with Xlib's own function, after the last pixel is read.
  XDestroyImage(image);
  return out;
}

std::string saveShown(const char* name, SDL_Window* window) {
  const std::optional<ShownImage> image = shownImage(window);
  if (!image) return {};
  const std::string path =
      (std::filesystem::temp_directory_path() / (std::string("shown-") + name + ".png")).string();
  // Rows are packed without padding, hence the stride of width * 3.
  stbi_write_png(path.c_str(), image->width, image->height, 3, image->rgb.data(), image->width * 3);
  return path;
}

}  // namespace testsupport
