// What the start-up test does on its X display: shoots the game window into
// a PNG, asks it to close as a window manager would, and checks a shot.
//   tessarch-xprobe shot OUT.png   the largest shown top-level window
//   tessarch-xprobe close          WM_DELETE_WINDOW to that window
//   tessarch-xprobe check IN.png   not one flat colour; a fifth of the centre
//                                  differs from the colour of the border
//   tessarch-xprobe varied IN.png  not one flat colour (a part of a scene,
//                                  whatever its share of each colour)
//   tessarch-xprobe differ A.png B.png  0 when the two shots differ in
//                                  more than one pixel in 200
//   tessarch-xprobe region IN.png LEFT TOP RIGHT BOTTOM OUT.png
//                                  the rectangle (right and bottom outside it)
//   tessarch-xprobe same A.png B.png [DIFF.png]  0 when the pictures match
//                                  within the golden tolerance; else the
//                                  mismatching pixels are marked red in DIFF
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Colour distance (sum over the channels) above which two colours differ.
constexpr int kDifferent = 24;

struct Shown {
  Window window = 0;
  int x = 0, y = 0, width = 0, height = 0;
};

// The largest viewable child of the root: the game window on a display of
// its own.
Shown findGameWindow(Display* d) {
  Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
  unsigned count = 0;
  Shown best;
  if (!XQueryTree(d, root, &root, &parent, &children, &count)) return best;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    if (a.width * a.height <= best.width * best.height) continue;
    best = {children[i], a.x, a.y, a.width, a.height};
  }
  if (children) XFree(children);
  return best;
}

int shot(Display* d, const char* out) {
  const Shown w = findGameWindow(d);
  if (!w.window) {
    std::fprintf(stderr, "xprobe: no window is shown\n");
    return 1;
  }
  XImage* image = XGetImage(d, DefaultRootWindow(d), w.x, w.y, static_cast<unsigned>(w.width),
                            static_cast<unsigned>(w.height), AllPlanes, ZPixmap);
  if (!image) {
    std::fprintf(stderr, "xprobe: the display cannot be read\n");
    return 1;
  }
  std::vector<unsigned char> rgb(static_cast<size_t>(w.width) * w.height * 3);
  for (int y = 0; y < w.height; ++y)
    for (int x = 0; x < w.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      unsigned char* o = &rgb[(static_cast<size_t>(y) * w.width + x) * 3];
      o[0] = static_cast<unsigned char>((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
      o[1] =
          static_cast<unsigned char>((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
      o[2] = static_cast<unsigned char>((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
    }
  XDestroyImage(image);
  if (!stbi_write_png(out, w.width, w.height, 3, rgb.data(), w.width * 3)) {
    std::fprintf(stderr, "xprobe: cannot write %s\n", out);
    return 1;
  }
  std::printf("window %dx%d at %d,%d\n", w.width, w.height, w.x, w.y);
  return 0;
}

int close(Display* d) {
  const Shown w = findGameWindow(d);
  if (!w.window) {
    std::fprintf(stderr, "xprobe: no window is shown\n");
    return 1;
  }
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w.window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w.window, False, NoEventMask, &e);
  XFlush(d);
  return 0;
}

int distance(const unsigned char* a, const int b[3]) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// Every pixel of the RGB picture is of the first pixel's colour.
bool isFlat(const unsigned char* px, int width, int height) {
  const long pixels = static_cast<long>(width) * height;
  const int first[3] = {px[0], px[1], px[2]};
  for (long i = 0; i < pixels; ++i)
    if (distance(px + i * 3, first) > kDifferent) return false;
  return true;
}

// The picture at the path, as RGB, or null (told) when it is none or smaller
// than 8 x 8.
unsigned char* loadShot(const char* in, int& width, int& height) {
  int channels = 0;
  unsigned char* px = stbi_load(in, &width, &height, &channels, 3);
  if (!px || width < 8 || height < 8) {
    std::fprintf(stderr, "xprobe: %s is no picture of a window\n", in);
    if (px) stbi_image_free(px);
    return nullptr;
  }
  return px;
}

int varied(const char* in) {
  int width = 0, height = 0;
  unsigned char* px = loadShot(in, width, height);
  if (!px) return 1;
  const bool flat = isFlat(px, width, height);
  stbi_image_free(px);
  if (flat) std::fprintf(stderr, "xprobe: %s is one flat colour\n", in);
  return flat ? 1 : 0;
}

int check(const char* in) {
  int width = 0, height = 0;
  unsigned char* px = loadShot(in, width, height);
  if (!px) return 1;
  const auto at = [&](int x, int y) { return px + (static_cast<size_t>(y) * width + x) * 3; };
  // The border colour: the mean of the outermost ring of pixels.
  long sum[3] = {0, 0, 0};
  long ring = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (x != 0 && y != 0 && x != width - 1 && y != height - 1) continue;
      for (int c = 0; c < 3; ++c) sum[c] += at(x, y)[c];
      ++ring;
    }
  const int border[3] = {static_cast<int>(sum[0] / ring), static_cast<int>(sum[1] / ring),
                         static_cast<int>(sum[2] / ring)};
  const bool flat = isFlat(px, width, height);
  // The centre: the middle third each way; a good part of it must differ.
  long inCentre = 0, differing = 0;
  for (int y = height / 3; y < 2 * height / 3; ++y)
    for (int x = width / 3; x < 2 * width / 3; ++x) {
      ++inCentre;
      if (distance(at(x, y), border) > kDifferent) ++differing;
    }
  stbi_image_free(px);
  std::printf("%dx%d border %d,%d,%d flat %d centre differing %ld of %ld\n", width, height,
              border[0], border[1], border[2], flat ? 1 : 0, differing, inCentre);
  if (flat) {
    std::fprintf(stderr, "xprobe: the window is one flat colour\n");
    return 1;
  }
  // A fifth: a dialog may share its colour with a panel on the border.
  if (differing * 5 < inCentre) {
    std::fprintf(stderr, "xprobe: the centre is almost all the border's colour\n");
    return 1;
  }
  return 0;
}

// Two shots differ when they differ in size or when more than one pixel in
// 200 differs in colour.
int differ(const char* a, const char* b) {
  int wa = 0, ha = 0, wb = 0, hb = 0, channels = 0;
  unsigned char* pa = stbi_load(a, &wa, &ha, &channels, 3);
  unsigned char* pb = stbi_load(b, &wb, &hb, &channels, 3);
  int rc = 1;
  if (!pa || !pb) {
    std::fprintf(stderr, "xprobe: %s is no picture\n", pa ? b : a);
  } else if (wa != wb || ha != hb) {
    std::printf("sizes differ: %dx%d and %dx%d\n", wa, ha, wb, hb);
    rc = 0;
  } else {
    long differing = 0;
    const long pixels = static_cast<long>(wa) * ha;
    for (long i = 0; i < pixels; ++i) {
      const int other[3] = {pb[i * 3], pb[i * 3 + 1], pb[i * 3 + 2]};
      if (distance(pa + i * 3, other) > kDifferent) ++differing;
    }
    std::printf("differing %ld of %ld\n", differing, pixels);
    if (differing * 200 > pixels)
      rc = 0;
    else
      std::fprintf(stderr, "xprobe: %s and %s show the same\n", a, b);
  }
  if (pa) stbi_image_free(pa);
  if (pb) stbi_image_free(pb);
  return rc;
}

// A picture loaded as RGB, freed when it goes.
struct Picture {
  explicit Picture(const char* path) : px(stbi_load(path, &width, &height, &channels, 3)) {
    if (!px) std::fprintf(stderr, "xprobe: %s is no picture\n", path);
  }
  ~Picture() {
    if (px) stbi_image_free(px);
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  const unsigned char* at(int x, int y) const {
    return px + (static_cast<size_t>(y) * width + x) * 3;
  }
  int width = 0, height = 0, channels = 0;
  unsigned char* px;
};

int region(const char* in, const char* const edges[4], const char* out) {
  const Picture p(in);
  if (!p.px) return 1;
  int e[4];
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    const long v = std::strtol(edges[i], &end, 10);
    if (end == edges[i] || *end || v < 0 || v > 1 << 16) {
      std::fprintf(stderr, "xprobe: \"%s\" is no edge of a rectangle\n", edges[i]);
      return 2;
    }
    e[i] = static_cast<int>(v);
  }
  const int left = e[0], top = e[1], right = std::min(e[2], p.width),
            bottom = std::min(e[3], p.height);
  if (left >= right || top >= bottom) {
    std::fprintf(stderr, "xprobe: %d %d %d %d lies outside the %dx%d picture\n", e[0], e[1], e[2],
                 e[3], p.width, p.height);
    return 1;
  }
  const int w = right - left, h = bottom - top;
  std::vector<unsigned char> rgb;
  rgb.reserve(static_cast<size_t>(w) * h * 3);
  for (int y = top; y < bottom; ++y) rgb.insert(rgb.end(), p.at(left, y), p.at(right, y));
  if (!stbi_write_png(out, w, h, 3, rgb.data(), w * 3)) {
    std::fprintf(stderr, "xprobe: cannot write %s\n", out);
    return 1;
  }
  std::printf("region %dx%d at %d,%d\n", w, h, left, top);
  return 0;
}

// Whether a pixel of one picture has a near colour within a pixel of the same
// place in the other (rasterisers differ by a pixel at edges).
bool nearMatch(const Picture& a, const Picture& b, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int bx = x + dx, by = y + dy;
      if (bx < 0 || by < 0 || bx >= b.width || by >= b.height) continue;
      const unsigned char* q = b.at(bx, by);
      const int other[3] = {q[0], q[1], q[2]};
      if (distance(a.at(x, y), other) <= kDifferent) return true;
    }
  return false;
}

// The golden comparison: a pixel matches when either picture has a near
// colour within a pixel of it in the other; the two pictures are the same
// when no more than one pixel in 1000 does not.
int same(const char* a, const char* b, const char* diff) {
  const Picture pa(a), pb(b);
  if (!pa.px || !pb.px) return 1;
  if (pa.width != pb.width || pa.height != pb.height) {
    std::printf("sizes differ: %dx%d and %dx%d\n", pa.width, pa.height, pb.width, pb.height);
    return 1;
  }
  const long pixels = static_cast<long>(pa.width) * pa.height;
  long mismatching = 0;
  std::vector<unsigned char> marked(static_cast<size_t>(pixels) * 3);
  for (int y = 0; y < pa.height; ++y)
    for (int x = 0; x < pa.width; ++x) {
      unsigned char* o = &marked[(static_cast<size_t>(y) * pa.width + x) * 3];
      if (nearMatch(pa, pb, x, y) && nearMatch(pb, pa, x, y)) {
        for (int c = 0; c < 3; ++c) o[c] = static_cast<unsigned char>(pa.at(x, y)[c] / 3);
        continue;
      }
      ++mismatching;
      o[0] = 255, o[1] = 0, o[2] = 0;
    }
  std::printf("mismatching %ld of %ld\n", mismatching, pixels);
  if (mismatching * 1000 <= pixels) return 0;
  std::fprintf(stderr, "xprobe: %s and %s differ\n", a, b);
  if (diff && !stbi_write_png(diff, pa.width, pa.height, 3, marked.data(), pa.width * 3))
    std::fprintf(stderr, "xprobe: cannot write %s\n", diff);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "check") == 0) return check(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "varied") == 0) return varied(argv[2]);
  if (argc >= 4 && std::strcmp(argv[1], "differ") == 0) return differ(argv[2], argv[3]);
  if (argc >= 8 && std::strcmp(argv[1], "region") == 0) return region(argv[2], argv + 3, argv[7]);
  if (argc >= 4 && std::strcmp(argv[1], "same") == 0)
    return same(argv[2], argv[3], argc >= 5 ? argv[4] : nullptr);
  const bool shoot = argc >= 3 && std::strcmp(argv[1], "shot") == 0;
  if (!shoot && !(argc >= 2 && std::strcmp(argv[1], "close") == 0)) {
    std::fprintf(
        stderr,
        "usage: %s shot OUT.png | close | check IN.png | varied IN.png | differ A.png B.png"
        " | region IN.png LEFT TOP RIGHT BOTTOM OUT.png | same A.png B.png [DIFF.png]\n",
        argv[0]);
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "xprobe: no X display\n");
    return 1;
  }
  const int rc = shoot ? shot(d, argv[2]) : close(d);
  XCloseDisplay(d);
  return rc;
}
