// The resources the effects load: every name in the effect descriptions and
// the few the effect code names itself, and small placeholder files for them
// (demo data: the effects' pictures in soft shapes by kind), written with the
// texture, mesh, font and sound writers.
#pragma once

#include <string>
#include <vector>

#include "effects/table/effecttable.h"

namespace Tools {

// Every resource name of the descriptions (resource, texture skin and
// particle textures), sorted and without repeats (letter case kept).
std::vector<std::string> EffectDescriptionResources(const Windows::enEffectDescriptionTable& table);
// The names the effect code loads besides the descriptions' and the label fonts.
std::vector<std::string> EffectCodeResources();

// Writes a placeholder for name into folder: a texture (".tga", ".bmp",
// ".dds", ".jpg"; an effect's picture in the soft shape of what it draws,
// with a descriptor "<name>.ini" giving a ".tga" the texture type that keeps
// its alpha; a tiny opaque square else), a texture skin (".txs", wearing the
// effect picture of its own name where there is one), a static, skinned or
// frame mesh with its ".ini" descriptor (".smd", ".rmd" with a bone of every
// kind the scripts address, ".fmd"), a font with its atlas
// ("systemfont<N>.fnt"), or a short mono 16-bit sound (".wav", ".ogg"). The
// names of the files written are appended to written, and the textures they
// name to needs. False with the reason for a name of another kind or a
// failed write.
bool WriteEffectPlaceholder(const std::string& folder, const std::string& name,
                            std::vector<std::string>* written, std::vector<std::string>* needs,
                            std::string* error);

}  // namespace Tools
