// A skinned mesh made in memory from a plain-text model description.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "lib/meshwriter.h"
#include "scene/units/meshinstance.h"

namespace scenetest {

// Failed expectations don't stop the function, so a bad description still yields a non-null mesh,
// which the caller owns.
inline Windows::enRigidSkinnedMesh* makeMesh(const Tools::MeshDescription& d) {
  std::string error, chunk;
  EXPECT_TRUE(Tools::MeshChunk(d, &chunk, &error)) << error;
  auto* mesh = new Windows::enRigidSkinnedMesh;
  // CreateFromMemory takes the pointer's address, so it needs a named variable rather than the
  // temporary from data().
  unsigned char* cursor = reinterpret_cast<unsigned char*>(chunk.data());
  EXPECT_EQ(mesh->CreateFromMemory(&cursor, chunk.size()), Windows::S_OK);
  return mesh;
}

inline Windows::enRigidSkinnedMesh* makeMesh(const std::string& text) {
  Tools::MeshDescription d;
  std::string error;
  EXPECT_TRUE(Tools::ParseMeshDescription(text, &d, &error)) << error;
  // Reached even after a parse failure, with whatever d then holds.
  return makeMesh(d);
}

}  // namespace scenetest
