// The mesh chunk writer: shapes to vertices, the skeleton and key poses to
// the "RM00" records, and frames to "FM00" sequences.
#include "lib/meshwriter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "dx8/core/d3dx8math.h"
#include "engine/device/buffers.h"
#include "engine/mesh/mesh.h"
#include "lib/bufferchunks.h"
#include "lib/writers.h"

namespace Tools {

namespace {

using Windows::D3DXMATRIX;
using Windows::D3DXQUATERNION;

constexpr float kPi = 3.14159265f;
constexpr uint32_t kStaticVertexType = 1;  // position, normal, texture coordinates

void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void putFloat(std::string& out, float f) {
  uint32_t w = 0;
  std::memcpy(&w, &f, 4);
  put32(out, w);
}

// One corner of a triangle. bone is an index into the description's bone list; skinnedChunk writes
// it, staticChunk leaves it out.
struct Vertex {
  float p[3];
  float n[3];
  float uv[2];
  int bone;
};

struct Geometry {
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
};

// Adds four vertices with one shared normal and two triangles, 0 1 2 and 0 2 3. The corners go
// around the face in order. uv holds u0, v0, u1, v1: a gets (u0, v1), b (u0, v0), c (u1, v0) and d
// (u1, v1).
void quad(Geometry& g, const float a[3], const float b[3], const float c[3], const float d[3],
          const float n[3], const float uv[4], int bone) {
  // The cast can wrap for a very large mesh, but MeshChunk refuses more than 65535 vertices before
  // it writes an index.
  const auto base = static_cast<uint16_t>(g.vertices.size());
  const float* corners[4] = {a, b, c, d};
  const float tex[4][2] = {{uv[0], uv[3]}, {uv[0], uv[1]}, {uv[2], uv[1]}, {uv[2], uv[3]}};
  for (int i = 0; i < 4; ++i) {
    Vertex v{};
    std::memcpy(v.p, corners[i], sizeof v.p);
    std::memcpy(v.n, n, sizeof v.n);
    v.uv[0] = tex[i][0];
    v.uv[1] = tex[i][1];
    v.bone = bone;
    g.vertices.push_back(v);
  }
  for (uint16_t i : {0, 1, 2, 0, 2, 3}) g.indices.push_back(static_cast<uint16_t>(base + i));
}

void box(Geometry& g, const MeshShape& s) {
  float lo[3], hi[3];
  // at is the centre and size the full edge: at 10 with size 4 spans 8 to 12.
  for (int i = 0; i < 3; ++i) {
    lo[i] = s.at[i] - s.size[i] / 2;
    hi[i] = s.at[i] + s.size[i] / 2;
  }
  auto corner = [&](int x, int y, int z, float out[3]) {
    out[0] = x ? hi[0] : lo[0];
    out[1] = y ? hi[1] : lo[1];
    out[2] = z ? hi[2] : lo[2];
  };
  // Each face: four corners counter-clockwise seen from outside, and normal.
  static const int faces[6][4][3] = {
      {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}, {{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {0, 0, 0}},
      {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}, {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}},
      {{1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}}, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}};
  static const float normals[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                      {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
  for (int f = 0; f < 6; ++f) {
    float c[4][3];
    for (int k = 0; k < 4; ++k) corner(faces[f][k][0], faces[f][k][1], faces[f][k][2], c[k]);
    quad(g, c[0], c[1], c[2], c[3], normals[f], s.uv, s.bone);
  }
}

// Here size means radius, height and number of sides, and at is the centre of the bottom, not of
// the body as in box. Each side adds three quads, so 8 sides make 96 vertices.
void prism(Geometry& g, const MeshShape& s) {
  const float r = s.size[0], h = s.size[1];
  const int sides = static_cast<int>(s.size[2]);
  for (int i = 0; i < sides; ++i) {
    const float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
    const float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
    // The side is flat, so its normal points along the middle angle: with 4 sides the first one
    // faces 45 degrees.
    const float am = (a0 + a1) / 2;
    const float x0 = s.at[0] + r * std::cos(a0), z0 = s.at[2] + r * std::sin(a0);
    const float x1 = s.at[0] + r * std::cos(a1), z1 = s.at[2] + r * std::sin(a1);
    const float y0 = s.at[1], y1 = s.at[1] + h;
    const float b0[3] = {x0, y0, z0}, t0[3] = {x0, y1, z0}, t1[3] = {x1, y1, z1},
                b1[3] = {x1, y0, z1};
    const float n[3] = {std::cos(am), 0, std::sin(am)};
    quad(g, b1, t1, t0, b0, n, s.uv, s.bone);
    // Caps as triangles to the centre (a degenerate quad keeps one writer).
    const float top[3] = {s.at[0], y1, s.at[2]}, bottom[3] = {s.at[0], y0, s.at[2]};
    const float up[3] = {0, 1, 0}, down[3] = {0, -1, 0};
    // Corners b and c coincide at the centre, so quad's first triangle has no area and its second,
    // a c d, is this side's wedge of the cap.
    quad(g, t1, top, top, t0, up, s.uv, s.bone);
    quad(g, b0, bottom, bottom, b1, down, s.uv, s.bone);
  }
}

Geometry build(const MeshDescription& d) {
  Geometry g;
  for (const MeshShape& s : d.shapes) (s.prism ? prism : box)(g, s);
  return g;
}

bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// Appends one complete static mesh: tag, header words, vertices, triangles. shift moves the
// positions only, as normals do not change when a shape is moved. On failure out keeps what was
// appended so far.
bool staticChunk(const Geometry& g, const float shift[3], uint32_t shader, std::string* out,
                 std::string* error) {
  out->append(Windows::SM01tag, 4);
  put32(*out, 0);
  put32(*out, 1);  // one part of one polygon set
  put32(*out, shader);
  out->append(Windows::kStaticMeshReserved, '\0');
  put32(*out, 0);
  put32(*out, 0);
  put32(*out, 1);
  put32(*out, 0);
  put32(*out, 0);
  put32(*out, static_cast<uint32_t>(g.vertices.size()));
  put32(*out, 0);
  put32(*out, static_cast<uint32_t>(g.indices.size() / 3));
  put32(*out, 4);  // triangle list
  std::vector<float> words;
  for (const Vertex& v : g.vertices) {
    for (int i = 0; i < 3; ++i) words.push_back(v.p[i] + shift[i]);
    words.insert(words.end(), {v.n[0], v.n[1], v.n[2], v.uv[0], v.uv[1]});
  }
  if (!VertexChunk(kStaticVertexType, words, out)) return fail(error, "vertex chunk");
  if (!IndexChunk(g.indices, out)) return fail(error, "index chunk");
  return true;
}

// Appends counts, animation table, keys, bones, vertices and indices in that order. Bones are
// referred to by their place in d.bones throughout, so the order of that list must not change
// between the steps.
bool skinnedChunk(const MeshDescription& d, const Geometry& g, std::string* out,
                  std::string* error) {
  const auto b = static_cast<uint32_t>(d.bones.size());
  if (b == 0) return fail(error, "a skinned mesh needs a bone");
  out->append(Windows::RM00tag, 4);
  put32(*out, d.limit < 0 ? b : static_cast<uint32_t>(d.limit));
  put32(*out, d.keys);
  put32(*out, b);
  Windows::enSkinnedAnimationEntry table[Windows::EN_ANIMATION_TYPE_COUNT];
  // A later line for the same id replaces an earlier one, so a description can override an
  // animation that its base file set.
  for (const MeshAnimation& a : d.animations) table[a.id] = {a.first, a.last, a.enabled};
  for (const auto& e : table) {
    put32(*out, e.firstKey);
    put32(*out, e.lastKey);
    put32(*out, e.enabled);
  }
  // Keys: each bone's place relative to its parent, turned and shifted by
  // the pose lines.
  std::map<std::pair<uint32_t, int>, const MeshPose*> poses;
  for (const MeshPose& p : d.poses) poses[{p.key, p.bone}] = &p;
  // Keys are the outer loop: all bones of key 0 come first, then those of key 1. Each record is 12
  // floats, so 10 keys of 3 bones give 30 records of 48 bytes.
  for (uint32_t k = 0; k < d.keys; ++k) {
    for (uint32_t i = 0; i < b; ++i) {
      const MeshBoneLine& bone = d.bones[i];
      float local[3];
      // Bone positions are given in model space, so the parent's is taken off: a bone at y = 14
      // under a parent at y = 10 gets 4. The root keeps its own.
      for (int c = 0; c < 3; ++c)
        local[c] = bone.position[c] - (bone.parent >= 0 ? d.bones[bone.parent].position[c] : 0);
      // The identity rotation, kept by a bone that has no pose line for this key; such a bone
      // stays in its bind pose.
      D3DXQUATERNION q(0, 0, 0, 1);
      auto found = poses.find({k, static_cast<int>(i)});
      if (found != poses.end()) {
        const MeshPose& p = *found->second;
        D3DXMATRIX m;
        Windows::D3DXMatrixRotationYawPitchRoll(&m, p.angles[0] * kPi / 180,
                                                p.angles[1] * kPi / 180, p.angles[2] * kPi / 180);
        Windows::D3DXQuaternionRotationMatrix(&q, &m);
        for (int c = 0; c < 3; ++c) local[c] += p.shift[c];
      }
      // The reader negates w.
      for (float f : {q.x, q.y, q.z, -q.w, 0.f, 0.f, 0.f, 0.f, local[0], local[1], local[2], 0.f})
        putFloat(*out, f);
    }
  }
  // The tree is stored as first child and next sibling, with the bone count b for none. With root
  // 0, bones 1 and 2 under it and bone 3 under 1, b is 4: bone 0 gets child 1 and sibling 4, bone
  // 1 gets 3 and 2, bone 2 gets 4 and 4.
  for (uint32_t i = 0; i < b; ++i) {
    uint32_t child = b, sibling = b;
    for (uint32_t j = 0; j < b; ++j)
      if (d.bones[j].parent == static_cast<int>(i)) {
        child = j;
        break;
      }
    const int parent = d.bones[i].parent;
    for (uint32_t j = i + 1; parent >= 0 && j < b; ++j)
      if (d.bones[j].parent == parent) {
        sibling = j;
        break;
      }
    put32(*out, child);
    put32(*out, sibling);
    // The root's parent is written as 0, which is its own index, since the parser lets only the
    // first bone be the root.
    put32(*out, parent < 0 ? 0 : static_cast<uint32_t>(parent));
    for (uint32_t w = 0; w < Windows::kSkinnedBoneUnusedWords; ++w) put32(*out, 0);
    // Offset: from model space into the bone's space at the bind pose.
    D3DXMATRIX offset;
    Windows::D3DXMatrixTranslation(&offset, -d.bones[i].position[0], -d.bones[i].position[1],
                                   -d.bones[i].position[2]);
    // Written row by row, with the translation in the last row. Bones have no rotation at the bind
    // pose, so moving by the negative position is enough: with a bone at y = 14, a vertex at y =
    // 15 lands at 1.
    for (int w = 0; w < 16; ++w) putFloat(*out, offset.m[w / 4][w % 4]);
    put32(*out, d.bones[i].role);
  }
  // Nine floats per vertex, the last being the bone index times four: bone 3 is written as 12.
  // Each vertex follows a single bone.
  std::vector<float> words;
  for (const Vertex& v : g.vertices)
    words.insert(words.end(), {v.p[0], v.p[1], v.p[2], v.n[0], v.n[1], v.n[2], v.uv[0], v.uv[1],
                               static_cast<float>(v.bone * 4)});
  if (!VertexChunk(Windows::kSkinnedVertexType, words, out)) return fail(error, "vertex chunk");
  if (!IndexChunk(g.indices, out)) return fail(error, "index chunk");
  return true;
}

bool number(std::istringstream& in, float* v) {
  return static_cast<bool>(in >> *v);
}

}  // namespace

// Reads one instruction per line and checks it against the lines before it, so order matters: kind
// before shapes, a bone before its children, shapes and poses, and keys before poses. out is
// replaced only when the whole text is good.
bool ParseMeshDescription(const std::string& text, MeshDescription* out, std::string* error) {
  MeshDescription d;
  std::istringstream lines(text);
  std::string line;
  int at = 0;
  // ReadMeshDescription takes the number out of this "line N: " form, so both must change
  // together.
  auto bad = [&](const std::string& why) {
    return fail(error, "line " + std::to_string(at) + ": " + why);
  };
  // "-" succeeds with index -1, which suits a root's parent; callers that need a real bone must
  // also test for a negative index.
  auto boneIndex = [&](const std::string& name, int* index) {
    if (name == "-") {
      *index = -1;
      return true;
    }
    for (size_t i = 0; i < d.bones.size(); ++i)
      if (d.bones[i].name == name) {
        *index = static_cast<int>(i);
        return true;
      }
    return false;
  };
  while (std::getline(lines, line)) {
    ++at;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::string word;
    if (!(in >> word)) continue;
    if (word == "kind") {
      std::string k;
      in >> k;
      if (k == "skinned")
        d.kind = MeshKind::kSkinned;
      else if (k == "static")
        d.kind = MeshKind::kStatic;
      else if (k == "frames")
        d.kind = MeshKind::kFrames;
      else
        return bad("unknown kind " + k);
    } else if (word == "names") {
      std::string n;
      while (in >> n) d.names.push_back(n);
    } else if (word == "skin") {
      if (!(in >> d.skin[0] >> d.skin[1] >> d.skin[2])) return bad("skin needs three textures");
    } else if (word == "alienskin") {
      if (!(in >> d.alienSkin[0] >> d.alienSkin[1] >> d.alienSkin[2]))
        return bad("alienskin needs three textures");
    } else if (word == "limit") {
      if (!(in >> d.limit) || d.limit < 0) return bad("bad limit");
    } else if (word == "bone") {
      MeshBoneLine b;
      std::string parent;
      if (!(in >> b.name >> parent >> b.role) || !number(in, &b.position[0]) ||
          !number(in, &b.position[1]) || !number(in, &b.position[2]))
        return bad("bone NAME PARENT ROLE X Y Z");
      if (!boneIndex(parent, &b.parent)) return bad("unknown parent " + parent);
      // Refuses a second root. A parent must already be listed to be found, so it always has a
      // smaller index than its children, and the list can hold no loop.
      if ((b.parent < 0) != d.bones.empty()) return bad("the first bone, and only it, is the root");
      d.bones.push_back(b);
    } else if (word == "role") {
      std::string bone;
      uint32_t role = 0;
      int index = -1;
      if (!(in >> bone >> role)) return bad("role BONE ROLE");
      if (!boneIndex(bone, &index) || index < 0) return bad("unknown bone " + bone);
      d.bones[static_cast<size_t>(index)].role = role;
    } else if (word == "base") {
      return bad("base is read from a description file only");
    } else if (word == "box" || word == "prism") {
      MeshShape s;
      s.prism = word == "prism";
      std::string bone;
      in >> bone;
      // The word after the instruction is read as the bone for every kind but looked up only for a
      // skinned mesh. Static and frame descriptions therefore still need some word in that place.
      if (d.kind == MeshKind::kSkinned) {
        if (!boneIndex(bone, &s.bone) || s.bone < 0) return bad("unknown bone " + bone);
      }
      for (float* f : {&s.at[0], &s.at[1], &s.at[2], &s.size[0], &s.size[1], &s.size[2]})
        if (!number(in, f)) return bad(word + " needs a place and three sizes");
      // Texture coordinates are optional, but only as a set: with fewer than four numbers the
      // shape keeps its default ones.
      float uv[4];
      if (number(in, &uv[0]) && number(in, &uv[1]) && number(in, &uv[2]) && number(in, &uv[3]))
        std::memcpy(s.uv, uv, sizeof uv);
      if (s.prism && (s.size[2] < 3 || s.size[2] > 64)) return bad("a prism has 3 to 64 sides");
      d.shapes.push_back(s);
    } else if (word == "keys") {
      if (!(in >> d.keys) || d.keys == 0 || d.keys > Windows::kMaxMeshKeys) return bad("bad keys");
    } else if (word == "pose") {
      MeshPose p;
      std::string bone;
      if (!(in >> p.key >> bone) || !number(in, &p.angles[0]) || !number(in, &p.angles[1]) ||
          !number(in, &p.angles[2]))
        return bad("pose KEY BONE YAW PITCH ROLL [DX DY DZ]");
      if (!boneIndex(bone, &p.bone) || p.bone < 0) return bad("unknown bone " + bone);
      // The shift is optional, so a failed read is no error: reading stops at the first missing
      // number and the pose still counts.
      number(in, &p.shift[0]) && number(in, &p.shift[1]) && number(in, &p.shift[2]);
      if (p.key >= d.keys) return bad("pose of a key past the key count");
      d.poses.push_back(p);
    } else if (word == "anim" || word == "disable") {
      MeshAnimation a;
      if (!(in >> a.id) || a.id >= Windows::EN_ANIMATION_TYPE_COUNT) return bad("bad animation id");
      // disable takes only an id. It is stored as an animation like any other, so that in
      // skinnedChunk's table it can switch off one given earlier.
      if (word == "anim" && !(in >> a.first >> a.last)) return bad("anim ID FIRST LAST");
      a.enabled = word == "anim" ? 1 : 0;
      d.animations.push_back(a);
    } else if (word == "descriptoranimations") {
      d.descriptorAnimations = true;
    } else if (word == "frame") {
      MeshFrame f;
      if (!(in >> f.id) || f.id >= Windows::EN_ANIMATION_TYPE_COUNT || !number(in, &f.shift[0]) ||
          !number(in, &f.shift[1]) || !number(in, &f.shift[2]))
        return bad("frame ID DX DY DZ");
      d.frames.push_back(f);
    } else {
      return bad("unknown instruction " + word);
    }
  }
  if (d.shapes.empty()) return fail(error, "no shapes");
  *out = std::move(d);
  return true;
}

namespace {

// The text of a description file with each "base" line replaced by the lines
// of the file it names, but for their names; a base of a base is read too.
// origins holds each line's file and line number.
bool expandedDescription(const std::string& path, int depth, std::string* out,
                         std::vector<std::string>* origins, std::string* error) {
  Bytes bytes;
  if (!ReadFileBytes(path, &bytes, error)) return false;
  // Without a slash find_last_of gives npos, and npos + 1 is 0, so dir is empty and the base is
  // looked for in the current directory.
  const std::string dir = path.substr(0, path.find_last_of('/') + 1);
  std::istringstream lines(std::string(bytes.begin(), bytes.end()));
  std::string line;
  int at = 0;
  while (std::getline(lines, line)) {
    ++at;
    const std::string origin = path + ": line " + std::to_string(at);
    std::istringstream in(line.substr(0, line.find('#')));
    std::string word, base;
    in >> word;
    // A dropped line adds neither text nor origin. The two must grow together, because line n of
    // the joined text is looked up as origins[n - 1].
    if (word == "names" && depth > 0) continue;
    if (word != "base") {
      *out += line + "\n";
      origins->push_back(origin);
      continue;
    }
    if (!(in >> base) || base.find('/') != std::string::npos)
      return fail(error, origin + ": base FILE, beside this one");
    // The opening file has depth 0 and its bases 1 to 4; a base line at depth 4 is refused. This
    // also stops a file that names itself, directly or through others.
    if (depth >= 4) return fail(error, origin + ": bases nested too deep");
    if (!expandedDescription(dir + base, depth + 1, out, origins, error)) return false;
  }
  return true;
}

}  // namespace

bool ReadMeshDescription(const std::string& path, MeshDescription* out, std::string* error) {
  std::string text;
  std::vector<std::string> origins;
  if (!expandedDescription(path, 0, &text, &origins, error)) return false;
  if (ParseMeshDescription(text, out, error)) return true;
  // "line N: why" of the read text becomes the file and line it came from.
  size_t n = 0, end = 0;
  if (error->rfind("line ", 0) == 0 && (end = error->find(':')) != std::string::npos)
    n = std::strtoul(error->c_str() + 5, nullptr, 10);
  if (n >= 1 && n <= origins.size())
    *error = origins[n - 1] + error->substr(end);
  else
    *error = path + ": " + *error;
  return false;
}

bool MeshChunk(const MeshDescription& d, std::string* out, std::string* error) {
  const Geometry g = build(d);
  // Indices are 16 bits wide, and this keeps them all in range. A box takes 24 vertices, so 2730
  // boxes (65520) still fit.
  if (g.vertices.size() > 0xFFFF) return fail(error, "more than 65535 vertices");
  const float none[3] = {0, 0, 0};
  switch (d.kind) {
    case MeshKind::kSkinned:
      return skinnedChunk(d, g, out, error);
    case MeshKind::kStatic:
      return staticChunk(g, none, 4, out, error);
    // Every animation id gets an entry, even with no frames: a count, five zero words, then one
    // full static mesh per frame in the order of the lines. Frames differ only by their shift.
    case MeshKind::kFrames: {
      out->append(Windows::FM00tag, 4);
      put32(*out, 0);
      for (uint32_t id = 0; id < Windows::EN_ANIMATION_TYPE_COUNT; ++id) {
        std::vector<const MeshFrame*> frames;
        for (const MeshFrame& f : d.frames)
          if (f.id == id) frames.push_back(&f);
        put32(*out, static_cast<uint32_t>(frames.size()));
        for (int w = 0; w < 5; ++w) put32(*out, 0);
        for (const MeshFrame* f : frames)
          if (!staticChunk(g, f->shift, 8, out, error)) return false;
      }
      // The same triangles serve all frames, so one more copy of the index chunk closes the
      // sequence list.
      return IndexChunk(g.indices, out) || fail(error, "index chunk");
    }
  }
  return fail(error, "unknown kind");
}

bool IsAlienMeshName(const std::string& name) {
  return name.find("_alien") != std::string::npos;
}

std::string MeshDescriptor(const MeshDescription& d, bool alien) {
  std::string s;
  auto line = [&](const std::string& l) { s += l + "\r\n"; };
  line("[skin]");
  static const char* const kNations[3] = {"Nation0", "Nation1", "Neutral"};
  // The first alien texture decides for the whole set: if it is empty all three come from the
  // normal skin, and the two sets are never mixed.
  const std::string* skin = alien && !d.alienSkin[0].empty() ? d.alienSkin : d.skin;
  for (int i = 0; i < 3; ++i) {
    if (skin[i].empty()) continue;
    line(std::string("[[") + kNations[i] + "]]");
    line("NotDamaged = " + skin[i]);
  }
  if (d.kind == MeshKind::kSkinned && d.descriptorAnimations) {
    line("[animations]");
    for (const MeshAnimation& a : d.animations)
      if (a.enabled)
        line("addAnimation = " + std::to_string(a.id) + " " + std::to_string(a.first) + " " +
             std::to_string(a.last));
  }
  return s;
}

}  // namespace Tools
