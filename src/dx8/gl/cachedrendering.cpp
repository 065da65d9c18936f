// Display-list caches.
#include "dx8/gl/cachedrendering.h"

#include <GL/gl.h>

namespace Quarn {

// Records drawing into an OpenGL display list and replays it, with mList and mDepth carrying the
// state between calls. StartRecord and DoneRecord bracket the drawing, and Render replays the list
// that was kept. In the hold-off class the first bracket draws and throws its list away; the
// second builds the one that stays.
void CachedRendering::Init() {
  mList = 0;
  mDepth = 0;
}

void CachedRendering::Done() {
  if (mList) glDeleteLists(mList, 1);
  mList = 0;
}

void CachedRendering::StartRecord(bool execute) {
  if (mDepth != 0) return;
  Done();
  mList = glGenLists(1);
  glNewList(mList, execute ? GL_COMPILE_AND_EXECUTE : GL_COMPILE);
  mDepth = 1;
}

void CachedRendering::DoneRecord() {
  // Nested starts do not raise the depth, so the first DoneRecord takes it from 1 to 0 and ends
  // the list; a further one gives -1, which is put back to 0.
  --mDepth;
  if (mDepth >= 0) {
    glEndList();
  } else {
    mDepth = 0;
  }
}

void CachedRendering::Render() const {
  if (mList) glCallList(mList);
}

void CachedRendering_HoldOff::Init() {
  CachedRendering::Init();
  mDepth = -1;
}

void CachedRendering_HoldOff::StartRecord(bool execute) {
  if (mDepth != -1) {
    CachedRendering::StartRecord(execute);
    return;
  }
  Done();
  mList = glGenLists(1);
  glNewList(mList, GL_COMPILE_AND_EXECUTE);
}

void CachedRendering_HoldOff::DoneRecord() {
  if (mDepth != -1) {
    CachedRendering::DoneRecord();
    return;
  }
  glEndList();
  Done();
  // Leaving -1 hands the next recording to the base class, which keeps its list.
  mDepth = 0;
}

}  // namespace Quarn
