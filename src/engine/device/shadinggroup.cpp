// Shading-group defaults and the colour helpers.
#include "engine/device/shadinggroup.h"

namespace Windows {

// Fills material colours and does per-component colour arithmetic, alpha included and without
// clamping; the group's constructor leaves its values to the member initialisers.
enShadingGroup::enShadingGroup() = default;

void InitializeMaterial(D3DMATERIAL8* m, float ar, float ag, float ab, float dr, float dg, float db,
                        float er, float eg, float eb) {
  InitializeMaterial(m, ar, ag, ab, 1.0f, dr, dg, db, 1.0f, er, eg, eb, 1.0f);
}

void InitializeMaterial(D3DMATERIAL8* m, float ar, float ag, float ab, float aa, float dr, float dg,
                        float db, float da, float er, float eg, float eb, float ea) {
  m->Ambient = {ar, ag, ab, aa};
  m->Diffuse = {dr, dg, db, da};
  m->Emissive = {er, eg, eb, ea};
}

// The braced value is complete before the assignment, which is why out may alias in; the helpers
// below rely on the same.
void AttenuateColor(D3DCOLORVALUE* out, const D3DCOLORVALUE* in, float f) {
  *out = {in->r * f, in->g * f, in->b * f, in->a * f};
}

void MultiplyColors(D3DCOLORVALUE* out, const D3DCOLORVALUE* a, const D3DCOLORVALUE* b) {
  *out = {a->r * b->r, a->g * b->g, a->b * b->b, a->a * b->a};
}

void AddColors(D3DCOLORVALUE* out, const D3DCOLORVALUE* a, const D3DCOLORVALUE* b) {
  *out = {a->r + b->r, a->g + b->g, a->b + b->b, a->a + b->a};
}

// Results may exceed 1: 0.5 * 0.4 + 0.9 stays 1.1.
void MultiplyAddColors(D3DCOLORVALUE* out, const D3DCOLORVALUE* a, const D3DCOLORVALUE* b,
                       const D3DCOLORVALUE* c) {
  *out = {a->r * b->r + c->r, a->g * b->g + c->g, a->b * b->b + c->b, a->a * b->a + c->a};
}

}  // namespace Windows
