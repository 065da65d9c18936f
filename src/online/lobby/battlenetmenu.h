// The lobby screen. So far only its refresh, which brings the local store
// of online games and the lobby server into step.
#pragma once

namespace Windows {

class XBattlenetMenu {
 public:
  // The whole refresh through one connection dialog (a profile login); 1
  // when every step completed. A changed score or rank is then shown in a
  // message box.
  static int onRefreshGameStatus();
};

}  // namespace Windows
