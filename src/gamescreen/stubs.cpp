// The game screen's operations that later work fills in.
#include "gamescreen/gamemain.h"

namespace Windows {

// ---- Statistics.
void XGameMain::UpdateForcesStats() {}

}  // namespace Windows
