// Writer of the mesh chunks "SM01", "FM00" and "RM00" and their descriptors
// from a plain-text model description. One instruction a line, '#' starts a
// comment; angles in degrees:
//
//   kind skinned|static|frames     what to write (default skinned)
//   names A.rmd B.rmd ...          the file names the model stands for
//   skin NATION0 NATION1 NEUTRAL   the skin's undamaged textures
//   alienskin NATION0 NATION1 NEUTRAL   the same for the alien race's
//                                  names (those holding "_alien")
//   limit N                        skinned: the matrix limit (default: bones)
//   base FILE                      read from a description file only: the
//                                  lines of FILE (beside this one) but its
//                                  names, as if written here
//   bone NAME PARENT ROLE X Y Z    a bone at model position X Y Z; PARENT is
//                                  a bone named before, or "-" for the root
//   role BONE ROLE                 a bone named before takes another role
//   box BONE X Y Z SX SY SZ [U0 V0 U1 V1]       a box of size SX SY SZ
//                                  centred on X Y Z, following BONE
//   prism BONE X Y Z R H SIDES [U0 V0 U1 V1]    an upright prism of radius R
//                                  and height H standing on X Y Z
//   keys K                         skinned: K key poses (default 1), each
//                                  the bind pose until a pose line turns it
//   pose KEY BONE YAW PITCH ROLL [DX DY DZ]     bone's turn and shift in a key
//   anim ID FIRST LAST             animation ID plays keys FIRST to LAST
//   disable ID                     animation ID stays in the table, disabled
//   descriptoranimations           the descriptor carries the animation table
//   frame ID DX DY DZ              frames: a frame of animation ID, the whole
//                                  geometry shifted by DX DY DZ
//
// Static and frame meshes take every shape; their BONE is ignored but must
// still be given ("-").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

struct MeshBoneLine {
  std::string name;
  int parent = -1;
  uint32_t role = 0;
  float position[3] = {0, 0, 0};
};

struct MeshShape {
  bool prism = false;
  int bone = 0;
  float at[3] = {0, 0, 0};
  float size[3] = {1, 1, 1};  // box: sizes; prism: radius, height, sides
  float uv[4] = {0, 0, 1, 1};
};

struct MeshPose {
  uint32_t key = 0;
  int bone = 0;
  float angles[3] = {0, 0, 0};  // yaw, pitch, roll in degrees
  float shift[3] = {0, 0, 0};
};

struct MeshAnimation {
  uint32_t id = 0;
  uint32_t first = 0;
  uint32_t last = 0;
  uint32_t enabled = 1;
};

struct MeshFrame {
  uint32_t id = 0;
  float shift[3] = {0, 0, 0};
};

enum class MeshKind { kSkinned, kStatic, kFrames };

struct MeshDescription {
  MeshKind kind = MeshKind::kSkinned;
  std::vector<std::string> names;
  std::string skin[3];       // Nation0, Nation1, Neutral
  std::string alienSkin[3];  // the same for alien names; empty: skin
  int limit = -1;
  std::vector<MeshBoneLine> bones;
  std::vector<MeshShape> shapes;
  uint32_t keys = 1;
  std::vector<MeshPose> poses;
  std::vector<MeshAnimation> animations;
  bool descriptorAnimations = false;
  std::vector<MeshFrame> frames;
};

// False with the line and reason in error for a bad description.
bool ParseMeshDescription(const std::string& text, MeshDescription* out, std::string* error);
// The description of a file, its "base" lines read from the files they name
// (beside it); an error names the file.
bool ReadMeshDescription(const std::string& path, MeshDescription* out, std::string* error);
// The mesh chunk of the description's kind.
bool MeshChunk(const MeshDescription& d, std::string* out, std::string* error);
// The descriptor (CRLF lines): "skin" with the three nations, and for a
// skinned mesh with descriptoranimations the "animations" section.
std::string MeshDescriptor(const MeshDescription& d, bool alien = false);
// Whether a model file name is one of the alien race's ("_alien" in it).
bool IsAlienMeshName(const std::string& name);

}  // namespace Tools
