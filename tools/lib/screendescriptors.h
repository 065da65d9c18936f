// The demo data's shared descriptor "resources.ini": its hand-written
// sections, then one per picture the screen shows at its own size, giving it
// the texture type that keeps that size at every texture detail.
#pragma once

#include <string>
#include <vector>

namespace Tools {

// The text of base followed by a section per name ("[name]", then
// "UsageType = " and the screen's texture type; CR LF lines). False, with
// the reason in error, for a name that is empty or holds a blank, "=", a
// bracket or a control character, a name given twice, and a name base
// already has a section for.
bool ScreenPictureDescriptors(const std::string& base, const std::vector<std::string>& names,
                              std::string* out, std::string* error);

}  // namespace Tools
