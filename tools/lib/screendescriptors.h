// The demo data's shared descriptor "resources.ini": its hand-written
// sections, then one per picture the screen shows at its own size, giving it
// the texture type that keeps that size at every texture detail.
#pragma once

#include <string>
#include <vector>

#include "engine/device/texture.h"

namespace Tools {

// A descriptor section that gives the texture name its type: "[name]", then
// "UsageType = " and the type (CR LF lines).
std::string TextureTypeSection(const std::string& name, Windows::EN_TEXTURE_TYPE type);

// The text of base followed by a section per name ("[name]", then
// "UsageType = " and the screen's texture type; CR LF lines). False, with
// the reason in error, for a name that is empty or holds a blank, "=", a
// bracket or a control character, a name given twice, and a name base
// already has a section for.
bool ScreenPictureDescriptors(const std::string& base, const std::vector<std::string>& names,
                              std::string* out, std::string* error);

}  // namespace Tools
