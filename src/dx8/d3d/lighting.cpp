// Front-face winding and the lighting component's context.
#include "dx8/d3d/lighting.h"

#include <GL/gl.h>

#include "dx8/gl/glerrors.h"

namespace Quarn {

void dxLighting::SetContext(const OurContext& context) {
  mContext = context;
  if (!(context == OurContext::gCur)) context.use_();
  glFrontFace(GL_CW);
  QN_GL_ERRORS("glFrontFace");
}

}  // namespace Quarn
