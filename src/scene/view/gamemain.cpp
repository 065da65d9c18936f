// The game screen's static pointer.
#include "scene/view/gamemain.h"

namespace Windows {

XGameMain* XGameMain::theGameMain = nullptr;

}  // namespace Windows
