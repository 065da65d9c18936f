// Vertex program texts read through D3DXAssembleShader.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dx8/core/dxerror.h"
#include "dx8/d3dx/d3dxbuffer.h"
#include "settings_env.h"

namespace {

using namespace Windows;

class AssembleShader : public testenv::SettingsTest {
 protected:
  void SetUp() override {
    testenv::SettingsTest::SetUp();
    std::filesystem::create_directories(testenv::resourcesFolder() / "vtx_programs");
    // The explicit length keeps the zero byte in the text: 10 characters, the zero and END make
    // 14. Built from the literal alone, the string would stop at the zero.
    testenv::writeFile(testenv::resourcesFolder() / "vtx_programs" / "skin.vp",
                       std::string("!!ARBvp1.0\0END", 14));
  }
};

TEST_F(AssembleShader, ReadsTheProgramWithZeroBytesAsBlanks) {
  // The value 1 is no real pointer; it shows that the call itself writes null to these outputs.
  ID3DXBuffer* constants = reinterpret_cast<ID3DXBuffer*>(1);
  ID3DXBuffer* shader = nullptr;
  ID3DXBuffer* errors = reinterpret_cast<ID3DXBuffer*>(1);
  ASSERT_EQ(D3DXAssembleShader("skin.vp", 0, 0, &constants, &shader, &errors), 0);
  EXPECT_EQ(constants, nullptr);
  EXPECT_EQ(errors, nullptr);
  ASSERT_NE(shader, nullptr);
  // The 14 bytes of the file and a closing zero.
  EXPECT_EQ(shader->GetBufferSize(), 15u);
  EXPECT_STREQ(static_cast<const char*>(shader->GetBufferPointer()), "!!ARBvp1.0 END");
  shader->Release();
}

TEST_F(AssembleShader, RefusesMissingFilesAndPathNames) {
  for (const char* name : {"missing.vp", "../skin.vp", "sub/skin.vp", "/etc/passwd", ""}) {
    ID3DXBuffer* shader = nullptr;
    ID3DXBuffer* errors = nullptr;
    EXPECT_EQ(D3DXAssembleShader(name, 0, 0, nullptr, &shader, &errors), Quarn::kDxFail) << name;
    EXPECT_EQ(shader, nullptr);
    ASSERT_NE(errors, nullptr) << name;
    // More than one byte means there is text besides a closing zero.
    EXPECT_GT(errors->GetBufferSize(), 1u);
    errors->Release();
  }
  // This file exists, so the failure here comes from the null outputs alone.
  EXPECT_EQ(D3DXAssembleShader("skin.vp", 0, 0, nullptr, nullptr, nullptr), Quarn::kDxFail);
}

}  // namespace
