// Where the current context puts clip space's y = +1: at the framebuffer's
// last row (OpenGL's way, right for the window) or at its first row, so that
// a picture drawn into a texture has its top row at t = 0, where Direct3D
// callers read it.
#pragma once

namespace Quarn {

// Puts +y at the first row (topRowFirst) or at the last; the polygon facing
// follows, so a triangle's front stays its front. False when the context
// cannot (no clip control), the origin then staying at the last row.
bool SetClipOriginTopRowFirst(bool topRowFirst);

}  // namespace Quarn
