// Render textures on framebuffer objects of the stage context.
#define GL_GLEXT_PROTOTYPES 1
#include "dx8/d3d/rendertexture.h"

#include <GL/glext.h>

#include <algorithm>

#include "dx8/core/dxerror.h"
#include "dx8/d3d/device.h"
#include "dx8/gl/glerrors.h"
#include "dx8/gl/hiddencontext.h"
#include "platform/app/appdelegate.h"
#include "platform/base/logging.h"
#include "platform/base/timestuff.h"
#include "platform/shell/mainthread.h"

namespace Quarn {
namespace {

// Gives a texture a framebuffer object with depth and stencil, so that it can be drawn into and
// then sampled. SetupNewRenderTo fixes the size, has the storage made, builds the framebuffer in
// the stage context and ties the level 0 surface to it. After that, PrepareForRenderTo marks the
// texture as drawn into and PrepareForUse waits for that drawing before it is sampled, with
// mRendered and mFinished carrying the state between them. Work in another context saves the
// current one and puts it back.
QN_FILE_LOGGER(renderTextureLog);

constexpr long kMinSide = 64;

// Draws the content of a texture nobody has drawn into: a green cross on
// magenta over the whole drawable, leaving the context's state as it was.
void drawInitialContent(int width, int height) {
  // Covers enables, masks, clear values, viewport and matrix mode, but not the matrices
  // themselves, which are pushed separately below.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glActiveTexture(GL_TEXTURE0);
  // The list of texture targets ends with a zero.
  for (const GLenum* target = dxTextureStages::gAllTexTypes; *target; ++target) glDisable(*target);
  for (GLenum cap :
       {GL_LIGHTING, GL_DEPTH_TEST, GL_FOG, GL_BLEND, GL_ALPHA_TEST, GL_CULL_FACE, GL_SCISSOR_TEST,
        GL_STENCIL_TEST, GL_VERTEX_PROGRAM_ARB, GL_FRAGMENT_PROGRAM_ARB})
    glDisable(cap);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glClearColor(1, 0, 1, 1);
  glClearDepth(0);
  // glClear obeys the write masks, so both are opened first; the scissor test, which would also
  // limit it, is already off.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColor3f(0.2f, 1.0f, 0.2f);
  glBegin(GL_LINES);
  // With both matrices at identity, -1 and 1 are the edges of the viewport, so the two lines run
  // from corner to corner at any size.
  glVertex3f(-1, -1, 0.5f);
  glVertex3f(1, 1, 0.5f);
  glVertex3f(-1, 1, 0.5f);
  glVertex3f(1, -1, 0.5f);
  glEnd();
  // glPopMatrix works on the selected stack, so each is selected before its pop; glPopAttrib comes
  // last and restores the caller's matrix mode.
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

}  // namespace

ID3DXRenderTextureImp::ID3DXRenderTextureImp() = default;

ID3DXRenderTextureImp::~ID3DXRenderTextureImp() {
  CleanupRenderTexture();
}

void ID3DXRenderTextureImp::SetupNewRenderTo(IDirect3DDeviceImp* device, SetupData& data) {
  Setup(device, data);
  CreateRenderTexture(data);
}

void ID3DXRenderTextureImp::CreateRenderTexture(SetupData& data) {
  const OurContext stage = GetStageContext();
  beginOSAccess();
  const OurContext saved = GetCurrentContext();
  // Restores the context and ends the OS access on every way out, including an exception from
  // QN_THROW.
  struct Leave {
    OurContext saved;
    ~Leave() {
      UseSavedContext(saved);
      endOSAccess();
    }
  } leave{saved};
  QN_GL_ERRORS("pre-CreateRenderTexture");

  // A side that comes out of CalcPowerTwoSize as 32 is raised to 64. mDesc takes these adjusted
  // sizes, so they can differ from the ones asked for.
  const long width = std::max(CalcPowerTwoSize(static_cast<long>(data.Width)), kMinSide);
  const long height = std::max(CalcPowerTwoSize(static_cast<long>(data.Height)), kMinSide);
  if (width > 8192 || height > 8192) QN_THROW("Cannot create view!", 0);
  mDesc.Width = static_cast<Windows::UINT>(width);
  mDesc.Height = static_cast<Windows::UINT>(height);
  if (data.Format != Windows::D3DFMT_UNKNOWN) mDesc.Format = data.Format;
  MakeRectTexture(static_cast<int>(width), static_cast<int>(height));
  if (stage.isNull()) QN_THROW("Cannot create context!", 0);
  mContext = stage;

  // The first binding makes the texture's storage in the device's texture
  // context.
  if (IDirect3DDeviceImp* main = gMainDevice) {
    dxTextureStages& stages = main->textureStages();
    stages.Push();
    stages.SetOneTextureOnly();
    stages.SetTexture(0, static_cast<StageTexture*>(this));
    stages.Update(false);
    stages.Pop();
  }
  // Framebuffer objects are not shared between contexts, so this one must be made in the context
  // that will draw into it.
  UseSavedContext(mContext);
  CheckContext(mContext, true);

  glGenFramebuffers(1, &mFramebuffer);
  glGenRenderbuffers(1, &mDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, mDepth);
  // The depth and stencil storage has the texture's own size, so it covers every pixel that can be
  // drawn.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                        static_cast<GLsizei>(height));
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
  // The texture needs its storage by now; attaching one without an image leaves the framebuffer
  // incomplete.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, mTarget, mName, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, mDepth);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE)
    drawInitialContent(static_cast<int>(width), static_cast<int>(height));
  // Waits for the initial drawing, so that another context sharing the texture can find it
  // complete.
  glFinish();
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  glBindTexture(mTarget, 0);
  // Checked only after the previous framebuffer is bound again, so a failure does not leave the
  // new one bound in the stage context.
  if (status != GL_FRAMEBUFFER_COMPLETE) QN_THROW("Cannot create view!", static_cast<int>(status));

  Windows::IDirect3DSurface8* surface = nullptr;
  // Called for its side effect: the first call creates mSurface and gives it the context and
  // framebuffer. The reference it hands out is released at once.
  GetSurfaceLevel(0, &surface);
  if (surface) surface->Release();
  if (mSurface && !stage.isNull()) mSurface->SetContext(mContext, stage);
  QN_GL_ERRORS("CreateRenderTexture");
}

void ID3DXRenderTextureImp::CleanupRenderTexture() {
  mDebugWindow.reset();
  // Zero names mean nothing was created or it is already deleted, so a repeated call, such as the
  // destructor's, stops here.
  if (!mFramebuffer && !mDepth) return;
  beginOSAccess();
  const OurContext saved = GetCurrentContext();
  // The framebuffer's name means something only in the context that made it, so deletion has to
  // happen there.
  UseSavedContext(mContext);
  if (mFramebuffer) glDeleteFramebuffers(1, &mFramebuffer);
  if (mDepth) glDeleteRenderbuffers(1, &mDepth);
  mFramebuffer = mDepth = 0;
  UseSavedContext(saved);
  endOSAccess();
}

Windows::HRESULT ID3DXRenderTextureImp::GetSurfaceLevel(Windows::UINT level,
                                                        Windows::IDirect3DSurface8** surface) {
  if (!surface || level != 0) return kDxFail;
  // Noted before the base class call, which fills mSurface; afterwards a new surface could not be
  // told from an existing one.
  const bool first = mSurface == nullptr;
  const Windows::HRESULT result = ID3DXTextureImp::GetSurfaceLevel(level, surface);
  if (result == 0 && first) {
    mSurface->SetContext(mContext, mContext);
    mSurface->setFramebuffer(mFramebuffer);
  }
  return result;
}

// Allocates the storage without any pixels, so the content is undefined until something is drawn.
// There is only level 0, hence the plain linear filter and the maximum level of 0: a mipmap filter
// expecting further levels would make the texture incomplete.
void ID3DXRenderTextureImp::Upload(const OurContext&) {
  MakeName();
  glBindTexture(mTarget, mName);
  glTexImage2D(mTarget, 0, GL_RGBA, static_cast<GLsizei>(mDesc.Width),
               static_cast<GLsizei>(mDesc.Height), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
               nullptr);
  glTexParameteri(mTarget, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(mTarget, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(mTarget, GL_TEXTURE_MAX_LEVEL, 0);
}

void ID3DXRenderTextureImp::PrepareForRenderTo() {
  // Set when PrepareForUse has run since the last drawing; the wait lets the current context's
  // pending commands, which may still sample the texture, finish before it is drawn over.
  if (mFinished) {
    glFinish();
    mFinished = 0;
  }
  mRendered = 1;
  mLastRenderTime = Windows::timeGetTime();
}

// Does nothing unless PrepareForRenderTo has run since the last use, so repeated sampling costs no
// further wait. Otherwise it finishes the drawing in the context that issued it, then returns to
// the caller's context and records that one as the user.
void ID3DXRenderTextureImp::PrepareForUse() {
  if (!mRendered) return;
  mRendered = 0;
  const OurContext saved = GetCurrentContext();
  if (!(mContext == OurContext::gCur)) mContext.use_();
  glFinish();
  QN_GL_ERRORS("glFinish");
  UseSavedContext(saved);
  mFinished = 1;
  mLastUseContext = GetCurrentContext();
}

}  // namespace Quarn

namespace Quarn {

void ID3DXRenderTextureImp::debugBringForward(bool always) {
  const OurContext stage = GetStageContext();
  if (!mName || stage.isNull()) return;
  const int width = static_cast<int>(mDesc.Width), height = static_cast<int>(mDesc.Height);
  if (!mDebugWindow) {
    mDebugWindow = std::make_unique<HiddenContext>(GLPixelFormat{}, stage, width, height);
    // A failed window is dropped, so the next call tries again.
    if (!mDebugWindow->ok()) {
      renderTextureLog.warn("no window to show a render texture: %s",
                            mDebugWindow->error().c_str());
      mDebugWindow.reset();
      return;
    }
  }
  SDL_Window* shown = mDebugWindow->window();
  runOnMainThreadOrHere([shown, always] {
    // Without always, a window already on show is left where it is and does not come to the front
    // again.
    if (!always && (SDL_GetWindowFlags(shown) & SDL_WINDOW_SHOWN)) return;
    SDL_ShowWindow(shown);
    SDL_RaiseWindow(shown);
  });
  // Completes any drawing into the texture before the window's context samples it.
  PrepareForUse();

  // The whole texture over the window, its top row (stored first) at the top.
  beginOSAccess();
  const OurContext saved = GetCurrentContext();
  const OurContext window = mDebugWindow->pair();
  UseSavedContext(window);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(mTarget);
  glBindTexture(mTarget, mName);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  glBegin(GL_QUADS);
  // Coordinates are in texels, not 0 to 1. For a 256 by 128 texture the bottom left corner takes
  // (0, 128) and the top left (0, 0), which puts row 0 at the top.
  glTexCoord2f(0, h);
  glVertex2f(-1, -1);
  glTexCoord2f(w, h);
  glVertex2f(1, -1);
  glTexCoord2f(w, 0);
  glVertex2f(1, 1);
  glTexCoord2f(0, 0);
  glVertex2f(-1, 1);
  glEnd();
  glBindTexture(mTarget, 0);
  glDisable(mTarget);
  QN_GL_ERRORS("debugBringForward");
  flushContext(window);
  UseSavedContext(saved);
  endOSAccess();
}

}  // namespace Quarn
