// Online play joins the game: the text tables and the local store of
// online games are handed to the libraries that ask for them.
#pragma once

namespace Windows::Online {

// Installs the online library's hooks (the toolkit's text tables, the
// new-turn notice through PlaySoundA and FlashWindow), the game screen's way
// back into the lobby (gamescreen.online), and gives
// the rules the local store (rules.clientStorage), over the installed
// records. The game calls it once at start-up, after the front end.
void installOnline();

}  // namespace Windows::Online
