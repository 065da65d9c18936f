// The ARB program texts of the shader set-ups, built once from fixed pieces
// with the constant-register numbers written between them.
#include "engine/device/shaderprograms.h"

#include <cstring>
#include <sstream>
#include <string>

#include "engine/device/shaderregisters.h"

namespace Windows {

// These pointers are null until initShaderPrograms has run. Despite the word type, each then
// points to zero-terminated program text, not to shader tokens.
unsigned long* dwMapShaderVertexShader = nullptr;
unsigned long* dwStaticMeshShaderVertexShader = nullptr;
unsigned long* dw3DOrientedSpriteShaderVertexShader = nullptr;
unsigned long* dwRigidSkinningShaderVertexShader = nullptr;
unsigned long* dwBumpVertexShaderVertexShader = nullptr;
unsigned long* dwBorderMeshShaderVertexShader = nullptr;
unsigned long* dwSurfShaderVertexShader = nullptr;
unsigned long* dw3DSpriteShaderVertexShader = nullptr;
unsigned long* dwSimpleParticleSystemShaderVertexShader = nullptr;
unsigned long* dwFrameAnimatedMeshShaderVertexShader = nullptr;
unsigned long* dwWaterSurfaceShaderVertexShader = nullptr;
unsigned long* dwWaterClipPlaneShaderVertexShader = nullptr;
unsigned long* dwReflectiveWaterShaderVertexShader = nullptr;
unsigned long* dwWaterLightingShaderVertexShader = nullptr;
unsigned long* dwPixelShaderPixelShader = nullptr;
unsigned long* dwBumpPixelShaderPixelShader = nullptr;

// Ends the text with a zero, copies it into new memory (whole words) and
// stores the copy's address in *target.
void copyIt(unsigned long** target, std::ostringstream& text) {
  // The zero becomes part of the stream's content, so the size taken below already counts the
  // terminator.
  text << '\0';
  const std::string s = text.str();
  // Rounds up to whole words: 10 bytes take 3 words of 4 bytes, or 2 words of 8.
  const size_t words = (s.size() + sizeof(unsigned long) - 1) / sizeof(unsigned long);
  // The empty parentheses zero the array, so the padding after the text is defined. The copy
  // belongs to whoever holds *target, and an earlier address in *target is overwritten without
  // being freed.
  auto* copy = new unsigned long[words]();
  std::memcpy(copy, s.data(), s.size());
  *target = copy;
}

namespace {

// Lines end in a tab and a line feed; each following line starts with a blank.
constexpr const char* kEnd = "\t\n ";

// Writes one program after another into a stream it does not own. A program starts with its
// "!!ARB" header line, collects declarations and instructions through the chained calls, and is
// closed by end, which stores the text and leaves the stream empty for the next one.
class Program {
 public:
  explicit Program(std::ostringstream& s) : mS(s) {}
  Program& line(const std::string& text) {
    mS << text << kEnd;
    return *this;
  }
  // Binds a readable name to one shared environment register, so the instruction text can use the
  // name while the number comes from the constants in shaderregisters.h. A name must be declared
  // before an instruction in the same program uses it.
  Program& env(const char* name, DWORD reg) {
    mS << "PARAM\t" << name << " = program.env[" << reg << "];" << kEnd;
    return *this;
  }
  // The range is inclusive: first 10 and count 4 give program.env[10..13], which matches the
  // declared size of 4. A count of 0 would give a backward range.
  Program& envArray(const char* name, DWORD first, DWORD count) {
    mS << "PARAM\t" << name << "[" << count << "] = { program.env[" << first << ".."
       << first + count - 1 << "] };" << kEnd;
    return *this;
  }
  // For text whose lines already carry their endings, such as the results of lines, lit and
  // specular; using line here would add a stray ending.
  Program& piece(const std::string& text) {
    mS << text;
    return *this;
  }
  void end(unsigned long** target) {
    // ARB programs must close with END, and it is written without a line ending because it is the
    // last text before the terminator.
    mS << "END";
    copyIt(target, mS);
    // Emptying the text matters because the next program's header has to be the very first
    // characters of its string; clear resets the stream's state flags, not its text.
    mS.str("");
    mS.clear();
  }

 private:
  std::ostringstream& mS;
};

// Gives each line the common ending. The text constants built with it are filled in while this
// file's globals are initialised, so initShaderPrograms must not be called from the initialisers
// of another file's globals.
std::string lines(std::initializer_list<const char*> list) {
  std::string out;
  for (const char* l : list) (out += l) += kEnd;
  return out;
}

// lit(x): x when it is above CV_CONSTANTS.x, else 0 (component c of TEMP d).
std::string lit(const char* c) {
  // SLT sets d.w to 1 or 0 and MUL applies it: if CV_CONSTANTS.x is 0, 0.6 stays 0.6 and -0.3
  // becomes 0. d.w is overwritten as scratch, so c must name another component, and the program
  // must declare TEMP d.
  return std::string("SLT\td.w, CV_CONSTANTS.x, d.") + c + ";" + kEnd + "MUL\td." + c + ", d." + c +
         ", d.w;" + kEnd;
}

// Texture sets 0 and 1 from t0 through the stage-0 modifiers.
const std::string kModifiedTexcoords = lines({
    "MAD\tt.x, vertex.texcoord[0].x, VSR_TEXTURECOORDMODIFIERS.x, VSR_TEXTURECOORDMODIFIERS.y;",
    "MAD\tt.y, vertex.texcoord[0].y, VSR_TEXTURECOORDMODIFIERS.z, VSR_TEXTURECOORDMODIFIERS.w;",
    "MOV\tt.zw, CV_CLEAN_CONSTS;",
    "MOV\tresult.texcoord[0], t;",
    "MOV\tresult.texcoord[1], t;",
});
// Both outputs receive the same vertex set, and no TEMP is needed, unlike the modified variant,
// which works in t.
const std::string kPlainTexcoords = lines({
    "MOV\tresult.texcoord[0], vertex.texcoord[0];",
    "MOV\tresult.texcoord[1], vertex.texcoord[0];",
});

// The bone rows applied to the position and normal (skinned types).
const std::string kSkinning = lines({
    "ARL\ta0.x, vertex.attrib[6].x;",
    "DP4\tp.x, CV_BONE_MATRICES[a0.x + 0], vertex.position;",
    "DP4\tp.y, CV_BONE_MATRICES[a0.x + 1], vertex.position;",
    "DP4\tp.z, CV_BONE_MATRICES[a0.x + 2], vertex.position;",
    "DP4\tp.w, CV_BONE_MATRICES[a0.x + 3], vertex.position;",
    "DP3\tb.x, CV_BONE_MATRICES[a0.x + 0], vertex.normal;",
    "DP3\tb.y, CV_BONE_MATRICES[a0.x + 1], vertex.normal;",
    "DP3\tb.z, CV_BONE_MATRICES[a0.x + 2], vertex.normal;",
    "DP3\tn.x, CV_INVPROJxINVVIEW[0], b;",
    "DP3\tn.y, CV_INVPROJxINVVIEW[1], b;",
    "DP3\tn.z, CV_INVPROJxINVVIEW[2], b;",
    "DP4\tresult.position.x, CV_RIGIDBUMP1[0], p;",
    "DP4\tresult.position.y, CV_RIGIDBUMP1[1], p;",
    "DP4\tresult.position.z, CV_RIGIDBUMP1[2], p;",
    "DP4\tresult.position.w, CV_RIGIDBUMP1[3], p;",
});

// v = normalise(eye - p), h = normalise(v + light), then LIT with exponent e.
std::string specular(const char* point, const char* eye, const char* exponent) {
  // Needs the TEMPs v, h and l declared and the normal n already computed. The highlight is left
  // in l.z, and v stays behind as the unit vector towards the eye, which the bump program reads
  // again.
  std::string s;
  s += std::string("SUB\tv, ") + eye + ", " + point + ";" + kEnd;
  // The squared length goes into w, RSQ turns it into 1/length, and multiplying xyz by that gives
  // a unit vector. The same steps serve v and h.
  s += lines({"DP3\tv.w, v, v;", "RSQ\tv.w, v.w;", "MUL\tv.xyz, v, v.w;",
              "ADD\th, v, VSR_LIGHT_POSITION;", "DP3\th.w, h, h;", "RSQ\th.w, h.w;",
              "MUL\th.xyz, h, h.w;", "DP3\tl.x, n, VSR_LIGHT_POSITION;", "DP3\tl.y, n, h;"});
  // LIT expects n.light in x, n.h in y and the exponent in w. It returns in z the power y^w, or 0
  // when the surface faces away from the light: n.h of 0.9 with exponent 10 gives about 0.35.
  s += std::string("MOV\tl.w, ") + exponent + ";" + kEnd;
  s += std::string("LIT\tl, l;") + kEnd;
  return s;
}

}  // namespace

void initShaderPrograms() {
  // Later calls return at once, so the stored addresses stay valid and no text is built twice. The
  // flag has no lock around it beyond its own initialisation.
  static bool built = false;
  if (built) return;
  built = true;

  // One stream and one writer serve all programs below, so each block must reach p.end before the
  // next header is written.
  std::ostringstream s;
  Program p(s);

  // The shared pieces: the basic transform into TEMP pos, and its finish.
  std::ostringstream pieces;
  // The position goes to a TEMP first because vertex program outputs cannot be read back; this
  // lets the sprite programs shift pos before the finish writes it out. Users of this piece must
  // declare TEMP pos and CV_WORLDVIEWPROJ.
  pieces << "DP4\tpos.x, CV_WORLDVIEWPROJ[0], vertex.position;" << kEnd
         << "DP4\tpos.y, CV_WORLDVIEWPROJ[1], vertex.position;" << kEnd
         << "DP4\tpos.z, CV_WORLDVIEWPROJ[2], vertex.position;" << kEnd
         << "DP4\tpos.w, CV_WORLDVIEWPROJ[3], vertex.position;" << kEnd;
  const std::string basic = pieces.str();
  const std::string finish = std::string("MOV\tresult.position, pos;") + kEnd;

  // The title is appended to the header line itself, so a non-empty one has to begin with a #
  // comment.
  auto vp = [&](const char* title) { p.line(std::string("!!ARBvp1.0") + title); };
  auto common = [&] {
    p.envArray("CV_WORLDVIEWPROJ", CV_WORLDVIEWPROJ, 4);
    p.env("CV_CLEAN_CONSTS", CV_CLEAN_CONSTS);
    p.env("CV_CONSTANTS", CV_CONSTANTS);
  };
  auto lighting = [&] {
    p.env("VSR_LIGHT_POSITION", VSR_LIGHT_POSITION);
    p.env("VSR_MAT_DIFFUSExLIGHT", VSR_MAT_DIFFUSExLIGHT);
    p.env("VSR_MAT_EMISSIVE_AMBIENT", VSR_MAT_EMISSIVE_AMBIENT);
  };

  // Land.
  vp("");
  common();
  p.envArray("CV_WORLD", CV_WORLD, 4);
  p.env("CV_MAP_DIMS1", CV_MAP_DIMS1).env("CV_MAP_DIMS2", CV_MAP_DIMS2);
  lighting();
  // The colour's alpha is rewritten after the MAD, which fills all four components: height 3 with
  // CV_CONSTANTS.y of 2 and .z of 0.1 gives 0.5. Texture set 0 maps x and negated z by scale and
  // offset, set 1 rescales set 0 by the diagonal of texture matrix 1 and adds a constant, and set
  // 2 uses a scale of its own. The order counts, because all three are worked out in the same t.
  p.line("PARAM\tTEXMAT1_0 = state.matrix.texture[1].row[0];")
      .line("PARAM\tTEXMAT1_1 = state.matrix.texture[1].row[1];")
      .line("TEMP\tpos, n, d, t, c;")
      .piece(basic)
      .line("DP4\tn.x, CV_WORLD[0], vertex.normal;")
      .line("DP4\tn.y, CV_WORLD[1], vertex.normal;")
      .line("DP4\tn.z, CV_WORLD[2], vertex.normal;")
      .line("DP3\td.x, VSR_LIGHT_POSITION, n;")
      .line("MUL\td.x, d.x, d.x;")
      .piece(lit("x"))
      .line("MAD\tc, d.x, VSR_MAT_DIFFUSExLIGHT, VSR_MAT_EMISSIVE_AMBIENT;")
      .line("ADD\td.y, vertex.position.y, CV_CONSTANTS.y;")
      .line("MUL\tc.w, d.y, CV_CONSTANTS.z;")
      .line("MOV\tresult.color, c;")
      .line("MAD\tt.x, vertex.position.x, CV_MAP_DIMS1.x, CV_MAP_DIMS1.z;")
      .line("MAD\tt.y, -vertex.position.z, CV_MAP_DIMS1.y, CV_MAP_DIMS1.w;")
      .line("MOV\tt.zw, CV_CLEAN_CONSTS;")
      .line("MOV\tresult.texcoord[0], t;")
      .line("MUL\tt.x, t.x, TEXMAT1_0.x;")
      .line("MUL\tt.y, t.y, TEXMAT1_1.y;")
      .line("ADD\tt.xy, t, CV_CLEAN_CONSTS.z;")
      .line("MOV\tresult.texcoord[1], t;")
      .line("MUL\tt.x, vertex.position.x, CV_MAP_DIMS2.x;")
      .line("MUL\tt.y, -vertex.position.z, CV_MAP_DIMS2.y;")
      .line("MOV\tt.zw, CV_CLEAN_CONSTS;")
      .line("MOV\tresult.texcoord[2], t;")
      .piece(finish);
  p.end(&dwMapShaderVertexShader);

  // Static mesh and border mesh.
  for (int border = 0; border < 2; ++border) {
    vp("");
    common();
    p.envArray("CV_WORLD", CV_WORLD, 4);
    p.env("VSR_TEXTURECOORDMODIFIERS", VSR_TEXTURECOORDMODIFIERS);
    lighting();
    p.line("TEMP\tpos, n, d, t, c;").piece(basic);
    const char* dot = border ? "DP4" : "DP3";
    // Writes one instruction per world matrix row; for the static mesh, r = 1 gives "DP3 n.y,
    // CV_WORLD[1], vertex.normal;".
    for (int r = 0; r < 3; ++r)
      p.line(std::string(dot) + "\tn." + "xyz"[r] + ", CV_WORLD[" + std::to_string(r) +
             "], vertex.normal;");
    if (!border) p.line("MOV\tn.w, CV_CLEAN_CONSTS.w;");
    p.line("DP3\td.x, VSR_LIGHT_POSITION, n;").piece(lit("x"));
    // The border mesh tints the emissive and ambient part with its vertex colour before adding the
    // diffuse light; the static mesh has no vertex colour input and adds that part as it is.
    if (border)
      p.line("MUL\tc, vertex.color, VSR_MAT_EMISSIVE_AMBIENT;")
          .line("MAD\tresult.color, d.x, VSR_MAT_DIFFUSExLIGHT, c;");
    else
      p.line("MAD\tresult.color, d.x, VSR_MAT_DIFFUSExLIGHT, VSR_MAT_EMISSIVE_AMBIENT;");
    p.piece(kModifiedTexcoords).piece(finish);
    p.end(border ? &dwBorderMeshShaderVertexShader : &dwStaticMeshShaderVertexShader);
  }

  // Frame-animated mesh: stream 1 arrives as attributes 6 and 7.
  vp("");
  common();
  p.envArray("CV_WORLD", CV_WORLD, 4);
  p.env("CV_FRAMEWEIGHTS", CV_FRAMEWEIGHTS);
  lighting();
  // Blends two frames: the first weighted by CV_FRAMEWEIGHTS.y, stream 1 by .x. With weights 0.75
  // and 0.25, coordinates 4 and 8 give 5. Both w components are reset afterwards, since the
  // four-component products below read them. The shared transform piece cannot be used because it
  // reads vertex.position instead of the blended q.
  p.line("TEMP\tpos, q, m, n, d;")
      .line("MUL\tq, vertex.position, CV_FRAMEWEIGHTS.y;")
      .line("MAD\tq, vertex.attrib[6], CV_FRAMEWEIGHTS.x, q;")
      .line("MOV\tq.w, CV_CLEAN_CONSTS.w;")
      .line("MUL\tm, vertex.normal, CV_FRAMEWEIGHTS.y;")
      .line("MAD\tm, vertex.attrib[7], CV_FRAMEWEIGHTS.x, m;")
      .line("MOV\tm.w, CV_CLEAN_CONSTS.w;")
      .line("DP4\tpos.x, CV_WORLDVIEWPROJ[0], q;")
      .line("DP4\tpos.y, CV_WORLDVIEWPROJ[1], q;")
      .line("DP4\tpos.z, CV_WORLDVIEWPROJ[2], q;")
      .line("DP4\tpos.w, CV_WORLDVIEWPROJ[3], q;")
      .line("DP4\tn.x, CV_WORLD[0], m;")
      .line("DP4\tn.y, CV_WORLD[1], m;")
      .line("DP4\tn.z, CV_WORLD[2], m;")
      .line("DP3\td.x, VSR_LIGHT_POSITION, n;")
      .piece(lit("x"))
      .line("MAD\tresult.color, d.x, VSR_MAT_DIFFUSExLIGHT, VSR_MAT_EMISSIVE_AMBIENT;")
      .piece(kPlainTexcoords)
      .piece(finish);
  p.end(&dwFrameAnimatedMeshShaderVertexShader);

  // Rigid skinning and bump: bones addressed by attribute 6.
  for (int bump = 0; bump < 2; ++bump) {
    vp(bump ? " # bump mapping DIS#ABLED on cards without cube maps" : "");
    // The skinning text reads four consecutive rows from a0.x, so 88 registers hold 22 bones.
    // Attribute 6 carries the row number, not the bone number: the third bone is 8, and the
    // largest usable value is 84.
    p.envArray("CV_BONE_MATRICES", CV_BONE_MATRICES, 88);
    p.env("CV_CLEAN_CONSTS", CV_CLEAN_CONSTS);
    // These rows take the skinned position to the output position, which is why this block
    // declares its own registers instead of calling common.
    p.envArray("CV_RIGIDBUMP1", CV_RIGIDBUMP1, 4);
    p.env("CV_RIGIDBUMP2", CV_RIGIDBUMP2);
    p.envArray("CV_INVPROJxINVVIEW", CV_INVPROJxINVVIEW, 3);
    p.env("CV_CONSTANTS", CV_CONSTANTS);
    p.env("VSR_MAT_DIFFUSExLOCALLIGHT", VSR_MAT_DIFFUSExLOCALLIGHT);
    lighting();
    p.env("VSR_LOCALLIGHT_POSITION", VSR_LOCALLIGHT_POSITION);
    if (bump) p.env("VSR_GLIGHT_POSITION", VSR_GLIGHT_POSITION);
    // One TEMP list serves both variants; v, h, l and r are used by the bump lines alone. The
    // skinning piece leaves the position in p and the normal in n, and both are needed from here
    // on.
    p.line("ADDRESS\ta0;").line("TEMP\tp, b, n, d, c, v, h, l, r;").piece(kSkinning);
    p.line("DP3\td.x, n, VSR_LIGHT_POSITION;").piece(lit("x"));
    // The product also fills alpha, so c.w is set right after it and before the local light is
    // added on top.
    p.line("MUL\tc, d.x, VSR_MAT_DIFFUSExLIGHT;").line("MOV\tc.w, CV_CLEAN_CONSTS.z;");
    p.line("DP3\td.y, n, VSR_LOCALLIGHT_POSITION;").piece(lit("y"));
    p.line("MAD\tc, d.y, VSR_MAT_DIFFUSExLOCALLIGHT, c;");
    if (bump) {
      // The highlight is measured from the skinned position p, with the exponent taken from the w
      // of VSR_GLIGHT_POSITION, which is declared for this variant alone.
      p.piece(specular("p", "CV_RIGIDBUMP2", "VSR_GLIGHT_POSITION.w"));
      // After adding the highlight, this reflects the eye vector about the normal. With
      // CV_CLEAN_CONSTS.w at 1, r is 2n(n.v) - v: n = (0, 0, 1) and v = (0.6, 0, 0.8) give (-0.6,
      // 0, 0.8). It leaves in texture set 2, the set the bump fragment program looks up as a cube
      // map.
      p.line("MAD\tc, l.z, VSR_MAT_DIFFUSExLIGHT, c;")
          .line("DP3\tr.w, n, v;")
          .line("MUL\tr, n, r.w;")
          .line("MAD\tr, r, CV_CLEAN_CONSTS.w, r;")
          .line("SUB\tr, r, v;")
          .line("MOV\tresult.texcoord[2], r;");
    }
    p.line("ADD\tresult.color, c, VSR_MAT_EMISSIVE_AMBIENT;").piece(kPlainTexcoords);
    p.end(bump ? &dwBumpVertexShaderVertexShader : &dwRigidSkinningShaderVertexShader);
  }

  // Particle system and 3D sprite: corners moved in clip space.
  for (int sprite = 0; sprite < 2; ++sprite) {
    vp("");
    common();
    if (sprite) p.env("VSR_SPRITECOLOR", VSR_SPRITECOLOR);
    // The offset is added after projection, so corners keep facing the viewer, and the later
    // division by w shrinks them with distance: an offset of 1 at w = 10 moves the corner by 0.1.
    p.line("TEMP\tpos;").piece(basic).line("ADD\tpos.xy, pos, vertex.attrib[6];");
    p.line(sprite ? "MOV\tresult.color, VSR_SPRITECOLOR;" : "MOV\tresult.color, vertex.color;");
    p.piece(kPlainTexcoords).piece(finish);
    p.end(sprite ? &dw3DSpriteShaderVertexShader : &dwSimpleParticleSystemShaderVertexShader);
  }

  // 3D oriented sprite.
  vp("");
  common();
  p.env("VSR_SPRITECOLOR", VSR_SPRITECOLOR)
      .env("VSR_TEXTURECOORDMODIFIERS", VSR_TEXTURECOORDMODIFIERS);
  // No corner offset here: the vertices are transformed as they stand, so the quad keeps its own
  // orientation. TEMP t is declared for the texture coordinate piece.
  p.line("TEMP\tpos, t;").piece(basic).line("MOV\tresult.color, VSR_SPRITECOLOR;");
  p.piece(kModifiedTexcoords).piece(finish);
  p.end(&dw3DOrientedSpriteShaderVertexShader);

  // Surf: displaced along the normal and attribute 7.
  vp("");
  common();
  // Lighting is not declared as a group because the colour is the emissive and ambient register
  // unchanged.
  p.env("CV_DISPLACEMENT_SCALE", CV_DISPLACEMENT_SCALE)
      .env("VSR_TEXTURECOORDMODIFIERS", VSR_TEXTURECOORDMODIFIERS)
      .env("VSR_MAT_EMISSIVE_AMBIENT", VSR_MAT_EMISSIVE_AMBIENT);
  // Three shifts add up: a common one along the normal, one along the normal scaled per vertex by
  // attribute 6, and one along attribute 7. With scales x = 1 and y = 4 and an attribute 6 of 0.5,
  // the vertex moves 1 + 2 = 3 along its normal. The xyz masks keep the original w for the
  // projection.
  p.line("TEMP\tpos, q, d, t;")
      .line("MOV\tq, vertex.position;")
      .line("MAD\tq.xyz, vertex.normal, CV_DISPLACEMENT_SCALE.x, q;")
      .line("MUL\td.x, vertex.attrib[6].x, CV_DISPLACEMENT_SCALE.y;")
      .line("MAD\tq.xyz, vertex.normal, d.x, q;")
      .line("MAD\tq.xyz, vertex.attrib[7], CV_DISPLACEMENT_SCALE.z, q;")
      .line("DP4\tpos.x, CV_WORLDVIEWPROJ[0], q;")
      .line("DP4\tpos.y, CV_WORLDVIEWPROJ[1], q;")
      .line("DP4\tpos.z, CV_WORLDVIEWPROJ[2], q;")
      .line("DP4\tpos.w, CV_WORLDVIEWPROJ[3], q;")
      .line("MOV\tresult.color, VSR_MAT_EMISSIVE_AMBIENT;")
      .piece(kModifiedTexcoords)
      .piece(finish);
  p.end(&dwSurfShaderVertexShader);

  // Water surface and reflective water.
  for (int reflective = 0; reflective < 2; ++reflective) {
    vp("");
    common();
    p.envArray("CV_WORLD", CV_WORLD, 4);
    if (reflective) p.envArray("CV_PROJECTOR_WORLDVIEWPROJ", CV_PROJECTOR_WORLDVIEWPROJ, 4);
    p.env("CV_WATERSURFACE1", CV_WATERSURFACE1);
    lighting();
    p.line("TEMP\tpos, n, d, c, v, h, l, t;").piece(basic);
    p.line("DP3\tn.x, CV_WORLD[0], vertex.normal;")
        .line("DP3\tn.y, CV_WORLD[1], vertex.normal;")
        .line("DP3\tn.z, CV_WORLD[2], vertex.normal;");
    // The eye vector is taken from the untransformed vertex position, while the normal has been
    // through the world rows. The piece must follow those rows, as it reads n.
    p.piece(specular("vertex.position", "CV_WATERSURFACE1", "CV_CONSTANTS.w"));
    if (!reflective) {
      p.line("DP3\td.x, VSR_LIGHT_POSITION, n;").piece(lit("x"));
      // The highlight is added with twice the diffuse light colour. Scaling set 0 touches all four
      // components, so zw is copied back from the vertex before output.
      p.line("MAD\tc, d.x, VSR_MAT_DIFFUSExLIGHT, VSR_MAT_EMISSIVE_AMBIENT;")
          .line("ADD\td, VSR_MAT_DIFFUSExLIGHT, VSR_MAT_DIFFUSExLIGHT;")
          .line("MAD\tresult.color, l.z, d, c;")
          .line("MUL\tt, vertex.texcoord[0], CV_CONSTANTS.y;")
          .line("MOV\tt.zw, vertex.texcoord[0];")
          .line("MOV\tresult.texcoord[0], t;")
          .line("MOV\tresult.texcoord[1], vertex.texcoord[1];")
          .line("MOV\tresult.texcoord[2], vertex.texcoord[2];");
    } else {
      // The colour is the highlight alone, and its strength is also written to alpha. The
      // projection divides by w per vertex: (3, 1) with w = 4 becomes (0.75, 0.25). Row 2 is
      // skipped because the lookup is flat, and t.zw may be overwritten only after w has served in
      // the division. The vertex sets are reordered: set 0 goes to outputs 0 and, scaled, 3; set 1
      // goes to output 2.
      p.line("MUL\tc, l.z, VSR_MAT_DIFFUSExLIGHT;")
          .line("MOV\tc.w, l.z;")
          .line("MOV\tresult.color, c;")
          .line("DP4\tt.x, CV_PROJECTOR_WORLDVIEWPROJ[0], vertex.position;")
          .line("DP4\tt.y, CV_PROJECTOR_WORLDVIEWPROJ[1], vertex.position;")
          .line("DP4\tt.w, CV_PROJECTOR_WORLDVIEWPROJ[3], vertex.position;")
          .line("RCP\tt.w, t.w;")
          .line("MUL\tt.xy, t, t.w;")
          .line("MOV\tt.zw, CV_CONSTANTS.z;")
          .line("MOV\tresult.texcoord[1], t;")
          .line("MOV\tresult.texcoord[0], vertex.texcoord[0];")
          .line("MOV\tresult.texcoord[2], vertex.texcoord[1];")
          .line("MUL\tt, vertex.texcoord[0], CV_CONSTANTS.y;")
          .line("MOV\tresult.texcoord[3], t;");
    }
    p.piece(finish);
    p.end(reflective ? &dwReflectiveWaterShaderVertexShader : &dwWaterSurfaceShaderVertexShader);
  }

  // Water clip plane.
  vp("");
  common();
  p.env("VSR_MAT_EMISSIVE_AMBIENT", VSR_MAT_EMISSIVE_AMBIENT);
  // A flat colour without texture coordinates, so the program leaves the texture outputs unset.
  p.line("TEMP\tpos;").piece(basic).line("MOV\tresult.color, VSR_MAT_EMISSIVE_AMBIENT;");
  p.piece(finish);
  p.end(&dwWaterClipPlaneShaderVertexShader);

  // Water lighting: the third set through texture matrix 0's diagonal.
  vp("");
  common();
  // Just the two diagonal entries are read, so a rotation or translation placed in the matrix has
  // no effect. The scaled set, shifted by a constant, goes out both as set 0 and as colour, and
  // vertex set 0 moves to output 2.
  p.line("PARAM\tTEXMAT0_0 = state.matrix.texture[0].row[0];")
      .line("PARAM\tTEXMAT0_1 = state.matrix.texture[0].row[1];")
      .line("TEMP\tpos, t;")
      .piece(basic)
      .line("MOV\tt, vertex.texcoord[2];")
      .line("MUL\tt.x, t.x, TEXMAT0_0.x;")
      .line("MUL\tt.y, t.y, TEXMAT0_1.y;")
      .line("ADD\tt.xy, t, CV_CLEAN_CONSTS.z;")
      .line("MOV\tresult.texcoord[0], t;")
      .line("MOV\tresult.color, t;")
      .line("MOV\tresult.texcoord[1], vertex.texcoord[1];")
      .line("MOV\tresult.texcoord[2], vertex.texcoord[0];")
      .piece(finish);
  p.end(&dwWaterLightingShaderVertexShader);

  // Water fragment program over the 512 x 512 reflection.
  p.line("!!ARBfp1.0")
      .line("PARAM\tc0 = program.env[0];")
      .line("PARAM\tc1 = program.env[1];")
      .line("TEMP\tt0, t1, t2, t3, off, c;")
      .line("TEX\tt0, fragment.texcoord[0], texture[0], 2D;")
      .line("MAD\toff, t0, {0.07, 0.07, 0, 0}, fragment.texcoord[1];")
      .line("MUL\toff, off, {512, 512, 0, 1};")
      .line("TEX\tt1, off, texture[1], RECT;")
      .line("TEX\tt2, fragment.texcoord[2], texture[2], 2D;")
      .line("TXB\tt3, fragment.texcoord[3], texture[3], 2D;")
      .line("MUL\tc, t1, c0;")
      .line("MAD\tc.rgb, c1, {0.4, 0.4, 0.4, 0}, c;")
      .line("MAD\tc.rgb, t3.a, fragment.color, c;")
      .line("MUL\tc.a, t2.a, c1.a;")
      .line("MOV\tresult.color, c;");
  // In the text above, the first texture bends the lookup by 0.07 times its value, and the sum is
  // scaled by 512 because RECT textures are addressed in texels: 0.5 + 0.07 x 1 = 0.57 becomes
  // 291.84. A reflection of another size needs other factors there. The rgb masks keep the
  // highlight and tint out of alpha, which is set separately from texture 2.
  p.end(&dwPixelShaderPixelShader);

  // Bump fragment program.
  p.line("!!ARBfp1.0")
      .line("TEMP\ta, b, e;")
      .line("TEX\ta, fragment.texcoord[0], texture[0], 2D;")
      .line("TEX\tb, fragment.texcoord[1], texture[1], 2D;")
      .line("TEX\te, fragment.texcoord[2], texture[2], CUBE;")
      .line("ADD\ta, a, e;")
      .line("MUL\ta, a, b;")
      .line("MUL\tresult.color, a, fragment.color;");
  // The environment colour is added to the base texture before the second texture multiplies the
  // sum, so that texture darkens the reflection too. Alpha goes through the same steps.
  p.end(&dwBumpPixelShaderPixelShader);
}

}  // namespace Windows
