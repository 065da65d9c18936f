// Where the game's picture lies in its window. A full-screen window on a
// display that kept its mode is larger than the picture: the picture is then
// drawn centred on a black surround, and pointer positions are taken
// relative to its top left corner.
#pragma once

namespace Quarn {

struct PictureOrigin {
  int x = 0;  // window pixels from the window's left edge
  int y = 0;  // window pixels from the window's top edge
};

// The picture's top left corner in the window; (0, 0) until the graphics set it.
PictureOrigin pictureOrigin();
// Set by the graphics whenever the picture's place in the window changes.
void setPictureOrigin(PictureOrigin origin);

// The picture of width x height placed centred in a window of windowWidth x
// windowHeight: its top left corner (0 on an axis where the window is not larger).
PictureOrigin centredPicture(int windowWidth, int windowHeight, int width, int height);

}  // namespace Quarn
