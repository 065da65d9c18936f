// Front-face winding and the lighting component's context.
#include "dx8/d3d/lighting.h"

#include <GL/gl.h>

#include "dx8/d3d/device.h"
#include "dx8/gl/glerrors.h"

namespace Quarn {

void dxLighting::ResetDevice(IDirect3DDeviceImp* device) {
  mDevice = device;
  SetContext(device->drawingContext());
}

void dxLighting::SetContext(const OurContext& context) {
  mContext = context;
  if (!(context == OurContext::gCur)) context.use_();
  glFrontFace(GL_CW);
  QN_GL_ERRORS("glFrontFace");
}

void dxLighting::StartTemporaryNoLighting() {
  mLitBeforeTemporary = glIsEnabled(GL_LIGHTING) == GL_TRUE;
  if (mLitBeforeTemporary) glDisable(GL_LIGHTING);
}

void dxLighting::CleanTemporaryNoLighting() {
  if (mLitBeforeTemporary) glEnable(GL_LIGHTING);
  mLitBeforeTemporary = false;
}

}  // namespace Quarn
