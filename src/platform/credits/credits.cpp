// The credits panel: text view, scrolling controller and its window.
#include "platform/credits/credits.h"

#include <GL/gl.h>
#include <stb/stb_easy_font.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/base/files.h"
#include "platform/base/logging.h"
#include "platform/window/gamewindow.h"

namespace Quarn {

namespace {

// Shows the credits document as scrolling text in an OpenGL panel window. The first showing builds
// the panel and wraps the document into the text view; a showing then places the window over its
// parent and starts a run loop timer. Timer steps turn elapsed time into a scroll offset and
// redraw, while wheel events move the same offset, which the next step notices and takes as its
// cue to stop. Creating and drawing the panel switch the thread's GL context, so both put back the
// one that was current. Closing hides the panel and keeps it for the next showing.
QN_FILE_LOGGER(creditsLog);

constexpr float kTextScale = 2.0f;

float textWidth(const std::string& text) {
  return static_cast<float>(stb_easy_font_width(const_cast<char*>(text.c_str()))) * kTextScale;
}

// Breaks lines at spaces so that each fits the text area.
std::vector<CreditsLine> wrapLines(const std::vector<CreditsLine>& lines, float width) {
  // Fills lines greedily; the pieces of a wrapped line keep its heading flag. A word wider than
  // width gets a line to itself, uncut. An empty input line still yields one empty line, so the
  // blank lines after headings survive.
  std::vector<CreditsLine> out;
  for (const CreditsLine& line : lines) {
    std::string current;
    size_t at = 0;
    const std::string& t = line.text;
    while (at <= t.size()) {
      size_t space = t.find(' ', at);
      if (space == std::string::npos) space = t.size();
      std::string word = t.substr(at, space - at);
      std::string joined = current.empty() ? word : current + " " + word;
      if (!current.empty() && textWidth(joined) > width) {
        out.push_back(CreditsLine{current, line.heading});
        current = word;
      } else {
        current = joined;
      }
      // The last word ends at t.size(), which puts at one past it and ends the loop.
      at = space + 1;
    }
    out.push_back(CreditsLine{current, line.heading});
  }
  return out;
}

// Draws text with its top left corner at (x, y), window coordinates.
void drawText(const std::string& text, float x, float y, const float rgb[3]) {
  // Shared between calls, so drawing has to stay on one thread. A quad takes four vertices of 16
  // bytes, so the buffer holds 937 quads; the cut to 200 characters bounds what goes in.
  static char vertices[60000];
  std::string shown = text.substr(0, 200);
  int quads = stb_easy_font_print(0, 0, shown.data(), nullptr, vertices, sizeof vertices);
  glPushMatrix();
  glTranslatef(x, y, 0);
  glScalef(kTextScale, kTextScale, 1);
  glColor3fv(rgb);
  glEnableClientState(GL_VERTEX_ARRAY);
  // A vertex is three floats and four colour bytes, hence the stride of 16; x and y alone are
  // read, and the colour comes from glColor3fv.
  glVertexPointer(2, GL_FLOAT, 16, vertices);
  glDrawArrays(GL_QUADS, 0, quads * 4);
  glDisableClientState(GL_VERTEX_ARRAY);
  glPopMatrix();
}

void fillRect(const SDL_Rect& r, float red, float green, float blue) {
  glColor3f(red, green, blue);
  glBegin(GL_QUADS);
  glVertex2f(static_cast<float>(r.x), static_cast<float>(r.y));
  glVertex2f(static_cast<float>(r.x + r.w), static_cast<float>(r.y));
  glVertex2f(static_cast<float>(r.x + r.w), static_cast<float>(r.y + r.h));
  glVertex2f(static_cast<float>(r.x), static_cast<float>(r.y + r.h));
  glEnd();
}

}  // namespace

// ============================================================ text view

float CreditsTextView::maxOffset() const {
  // Text shorter than the view gives 0 and cannot scroll; 30 lines in a view 240 high give 30 * 20
  // - 240 = 360.
  return std::max(0.0f, contentHeight() - mVisibleHeight);
}

void CreditsTextView::scrollPoint_(NSPoint p) {
  mOffset = std::clamp(p.y, 0.0f, maxOffset());
}

// ============================================================ panel

CreditsPanel::CreditsPanel(ScrollyAboutBox* owner) : mOwner(owner) {
  mText.setVisibleHeight(static_cast<float>(kTextArea.h));
  mWindow = std::make_unique<GameSubWindow>(NSRect{0, 0, kWidth, kHeight},
                                            SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP);
  // Leaves mContext null, so isValid() is false and loadExtras() drops the panel.
  if (!mWindow->sdlWindow()) return;
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previous = SDL_GL_GetCurrentContext();
  mContext = SDL_GL_CreateContext(mWindow->sdlWindow());
  if (!mContext) creditsLog.error("credits panel context: %s", SDL_GetError());
  // SDL makes a new context current as it creates it; without this the caller's next GL calls
  // would land in the panel.
  if (previous) SDL_GL_MakeCurrent(previousWindow, previous);
  mWindow->setEventHandler_([this](const SDL_Event& event) { handleEvent(event); });
}

CreditsPanel::~CreditsPanel() {
  if (mContext) {
    // The context is released from the thread before it is deleted; its window goes later, with
    // the members.
    if (SDL_GL_GetCurrentContext() == mContext) SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(mContext);
  }
  // The handler captured this, so it must not outlast the panel.
  mWindow->setEventHandler_(nullptr);
}

void CreditsPanel::beginSheet(GameSubWindow* parent) {
  if (parent) {
    // Frame y grows upwards, so the top edges meet. A parent at (0, 0) of 800 x 600 gives x = 180
    // and y = 280. Without a parent the window stays where it was.
    NSRect p = parent->frame();
    mWindow->setFrameOrigin_(p.x + (p.width - kWidth) * 0.5f, p.y + p.height - kHeight);
  }
  mWindow->orderFront_(nullptr);
  mWindow->makeKeyWindow();
}

void CreditsPanel::endSheet() {
  mWindow->orderOut_(nullptr);
}

bool CreditsPanel::isVisible() const {
  return mWindow->isVisible();
}

void CreditsPanel::handleEvent(const SDL_Event& event) {
  if (event.type == SDL_MOUSEWHEEL) {
    NSPoint o = mText.originInScrollView();
    // -o.y is the present offset: at 100, a wheel.y of -1 gives 120. The clamp in scrollPoint_()
    // handles both ends.
    mText.scrollPoint_(
        NSPoint{0, -o.y - static_cast<float>(event.wheel.y) * CreditsTextView::kLineHeight});
    // Needed because scroll_() stops redrawing once the text was moved by hand.
    draw();
  } else if (event.type == SDL_MOUSEBUTTONDOWN) {
    SDL_Point at{event.button.x, event.button.y};
    if (SDL_PointInRect(&at, &kCloseButton)) mOwner->done_(this);
  }
}

void CreditsPanel::draw() {
  if (!mContext) return;
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previous = SDL_GL_GetCurrentContext();
  SDL_GL_MakeCurrent(mWindow->sdlWindow(), mContext);
  int w = 0;
  int h = 0;
  SDL_GL_GetDrawableSize(mWindow->sdlWindow(), &w, &h);
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Origin at the top left, y downwards, in 440 x 320 units whatever the drawable's pixel size, so
  // drawing uses the same rectangles as the click test.
  glOrtho(0, kWidth, kHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glClearColor(0.10f, 0.12f, 0.18f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  fillRect(kTextArea, 0.02f, 0.03f, 0.06f);

  const float sx = static_cast<float>(w) / kWidth;
  const float sy = static_cast<float>(h) / kHeight;
  glEnable(GL_SCISSOR_TEST);
  // Scissor boxes count pixels from the bottom left, so the text area is flipped and scaled. An
  // 880 x 640 drawable gives x 40, y (320 - 16 - 240) * 2 = 128, width 800 and height 480.
  glScissor(static_cast<int>(kTextArea.x * sx),
            static_cast<int>((kHeight - kTextArea.y - kTextArea.h) * sy),
            static_cast<int>(kTextArea.w * sx), static_cast<int>(kTextArea.h * sy));
  static const float kBody[3] = {0.92f, 0.92f, 0.88f};
  static const float kHeading[3] = {1.0f, 0.82f, 0.35f};
  const float top = static_cast<float>(kTextArea.y) - mText.offset();
  const auto& lines = mText.lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    float y = top + static_cast<float>(i) * CreditsTextView::kLineHeight + 3;
    // Lines partly inside are still drawn; the scissor cuts them at the edge.
    if (y + CreditsTextView::kLineHeight < kTextArea.y || y > kTextArea.y + kTextArea.h) continue;
    float x = kTextArea.x + (kTextArea.w - textWidth(lines[i].text)) * 0.5f;
    drawText(lines[i].text, x, y, lines[i].heading ? kHeading : kBody);
  }
  glDisable(GL_SCISSOR_TEST);

  fillRect(kCloseButton, 0.35f, 0.38f, 0.45f);
  static const float kLabel[3] = {1, 1, 1};
  const std::string label = "Close";
  drawText(label, kCloseButton.x + (kCloseButton.w - textWidth(label)) * 0.5f,
           kCloseButton.y + 10.0f, kLabel);
  if (mFrameHook) mFrameHook();
  SDL_GL_SwapWindow(mWindow->sdlWindow());
  // If no context was current before, this releases the panel's.
  SDL_GL_MakeCurrent(previous ? previousWindow : nullptr, previous);
}

// ============================================================ controller

double ScrollyAboutBox::defaultClock() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

ScrollyAboutBox::ScrollyAboutBox() = default;

ScrollyAboutBox::~ScrollyAboutBox() {
  // The timer's callback holds a bare this and must not fire after destruction.
  if (mTimer) mTimer->invalidate();
}

bool ScrollyAboutBox::loadExtras() {
  auto panel = std::make_unique<CreditsPanel>(this);
  if (!panel->isValid()) return false;
  // Stored only once valid, so after a failure mWindow stays null and the next go_() tries again.
  // mText points into the panel and must be set before awakeFromNib(), which fills it.
  mWindow = std::move(panel);
  mText = &mWindow->text();
  awakeFromNib();
  return true;
}

void ScrollyAboutBox::awakeFromNib() {
  std::string document;
  if (FILE* f = res_fopen("data/mac/credits.html", "rb")) {
    char buffer[4096];
    size_t n;
    // Can pass the limit by less than one buffer; creditsLinesFromHtml() cuts the excess.
    while (document.size() < kMaxCreditsBytes &&
           (n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
      document.append(buffer, n);
    }
    std::fclose(f);
  } else {
    creditsLog.error("credits document data/mac/credits.html is missing");
    document = "<p>The credits document is missing.</p>";
  }
  if (mText) {
    mText->setLines(wrapLines(creditsLinesFromHtml(document),
                              static_cast<float>(CreditsPanel::kTextArea.w - 8)));
  }
  mStartTime.reset();
}

void ScrollyAboutBox::go_(GameSubWindow* parent) {
  if (!mWindow && !loadExtras()) return;
  // Must come before mStartOrigin is recorded, since scroll_() measures movement from there.
  mText->scrollPoint_(NSPoint{0, 0});
  mRestart = true;
  mStartTime.reset();
  mScrollPos = 0;
  mStartOrigin = mText->originInScrollView();
  mWindow->beginSheet(parent);
  mWindow->draw();
  // A second go_() while the panel is showing would otherwise leave two timers scrolling.
  if (mTimer) mTimer->invalidate();
  mTimer.reset();
  // Without a run loop the panel still shows and answers events, but does not scroll by itself.
  if (RunLoop* loop = gRunLoopNS.load()) {
    mTimer = loop->addTimer(kStartDelay, kScrollInterval, true, RunLoop::kCommonModes,
                            [this](RunLoopTimer* timer) { scroll_(timer); });
  }
}

void ScrollyAboutBox::scroll_(RunLoopTimer* timer) {
  if (!mText) return;
  // Time counts from the first firing, so the start delay adds nothing to the offset and the text
  // does not jump by 70 points.
  if (mRestart) {
    mStartTime = mClock();
    mRestart = false;
  }
  float cur = -(mText->originInScrollView().y - mStartOrigin.y);
  if (cur != mScrollPos) {
    // Moved by hand: no more automatic scrolling in this showing.
    if (mTimer) mTimer->invalidate();
    return;
  }
  float offset = static_cast<float>(kPointsPerSecond * (mClock() - mStartTime.value_or(mClock())));
  mScrollPos = offset;
  mText->scrollPoint_(NSPoint{0, offset});
  // Reads back the clamped offset. With a maximum of 360, a computed 400 leaves the view at 360;
  // keeping 400 would make the next step see a move by hand.
  mScrollPos = -(mText->originInScrollView().y - mStartOrigin.y);
  mWindow->draw();
}

void ScrollyAboutBox::done_(void* sender) {
  // The panel is hidden and not destroyed, as this call can come from its own handleEvent().
  if (mTimer) mTimer->invalidate();
  if (mWindow) mWindow->endSheet();
}

}  // namespace Quarn
