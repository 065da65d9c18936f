// The race badge and the country drop-down.
#include "frontend/controls/racelogo.h"

#include <cstring>
#include <vector>

#include "rules/data/securefile.h"
#include "rules/data/stream.h"
#include "rules/data/text.h"

namespace Windows {

int XRaceLogoCtrl::onDraw() {
  if (image) image->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  return XWin::onDraw();
}

const char* XRaceLogoCtrl::BadgeImage(RACE r) {
  if (r == ALIENS) return "805B.tga";
  if (r == HUMANS) return "805A.tga";
  return "RANDOM_badge.tga";
}

void XRaceLogoCtrl::SetRace(RACE r) {
  race = r;
  // The old badge is let go before the next one is loaded, so two are not held at once.
  image.reset();
  image = CreateAlphaSprite(BadgeImage(r));
  // The size is measured from the present corner; a badge that gives no sprite leaves an empty
  // rectangle.
  mRight = mLeft + (image ? image->width() : 0);
  mBottom = mTop + (image ? image->height() : 0);
}

// A value that is neither HUMANS nor ALIENS goes to HUMANS, so the cycle can be entered from
// anywhere.
void XRaceLogoCtrl::StepRace() {
  if (race == HUMANS)
    SetRace(ALIENS);
  else if (race == ALIENS)
    SetRace(random_allowed ? RACE_RANDOM : HUMANS);
  else
    SetRace(HUMANS);
}

XCountrySelectCtrl::XCountrySelectCtrl(bool withAll) {
  XMemoryStream decoded;
  if (!XSecureFile::Decode(&decoded, kCountryTable)) {
    // This path returns before withAll is looked at, so the single entry stands without "All"
    // above it.
    AddItem(kCountryWorldWide, true);
    if (mList) mList->CreateChilds();
    return;
  }
  if (withAll) AddItem(kCountryAll, true);
  // The buffer starts as zeros and at most kCountryTableBytes - 1 bytes are read into it, so the
  // text always ends in a zero byte.
  std::vector<char> text(kCountryTableBytes, 0);
  decoded.Seek(0, XSEEK_BEGIN);
  const int size =
      decoded.Size() < kCountryTableBytes - 1 ? decoded.Size() : kCountryTableBytes - 1;
  decoded.Read(text.data(), size);
  // Line breaks and tabs become spaces, which turns the table into one run of tokens.
  for (int i = 0; i < size; ++i)
    if (text[i] >= 1 && text[i] <= 31) text[i] = ' ';
  // A token is never longer than the text it comes from.
  std::vector<char> key(kCountryTableBytes, 0), name(kCountryTableBytes, 0);
  // Tokens are taken in pairs, a key and then a name, and only the name reaches the list. A null
  // from GetToken ends the loop.
  const char* at = text.data();
  for (bool first = true; at; first = false) {
    const char* start = at;
    key[0] = name[0] = 0;
    at = GetToken(at, key.data());
    if (at) at = GetToken(at, name.data());
    // The first pair adds its entry even when the name is empty; later pairs without a name are
    // skipped.
    if (first || name[0]) AddItem(name.data(), true);
    // When nothing was taken, this step keeps the loop from standing at the same place forever.
    if (at == start) ++at;  // a comma ends a token without being taken
    while (at && (*at == ' ' || *at == ',')) ++at;
    if (at && !*at) break;  // the text is used up
  }
  if (mList) mList->CreateChilds();
}

XCountrySelectCtrl::~XCountrySelectCtrl() = default;

}  // namespace Windows
