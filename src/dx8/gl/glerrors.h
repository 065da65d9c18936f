// The OpenGL error check of the emulation and its shared quick-check counter.
#pragma once

#include <GL/gl.h>

namespace Quarn {

// Reads the pending OpenGL errors and logs them: "gl has err %s (0x%05X) from
// %s (%s:%d)" for the first, "... and %s (0x%05X)" for each further one.
// A lone GL_INVALID_OPERATION is ignored (returns 0, logs nothing); two
// GL_INVALID_OPERATION in a row end the check with 0x502. Returns the first
// error's code, 0 when there was none. what may be null.
GLenum getGLErrors_(const char* what, const char* sourceFile, int line);

// One counter shared by every quick check of the emulation.
extern int gQuickErrorCheckCount;
// Counts one checkpoint; every hundredth (the counter passing 99, then 0
// again) runs getGLErrors_.
void quickGLErrorCheck(const char* what, const char* sourceFile, int line);

// Where getGLErrors_ reads errors from: glGetError, or a test's sequence.
using GLErrorSource = GLenum (*)();
void setGLErrorSource(GLErrorSource source);  // null restores glGetError

}  // namespace Quarn

#define QN_GL_ERRORS(what) Quarn::getGLErrors_((what), __FILE__, __LINE__)
#define QN_GL_QUICK_ERRORS(what) Quarn::quickGLErrorCheck((what), __FILE__, __LINE__)
