// The program texts of the shader set-ups: ARB vertex and fragment programs
// assembled once from fixed pieces with the constant registers between them.
#pragma once

namespace Windows {

// Builds every text once; later calls return at once.
void initShaderPrograms();

extern unsigned long* dwMapShaderVertexShader;
extern unsigned long* dwStaticMeshShaderVertexShader;
extern unsigned long* dw3DOrientedSpriteShaderVertexShader;
extern unsigned long* dwRigidSkinningShaderVertexShader;
extern unsigned long* dwBumpVertexShaderVertexShader;
extern unsigned long* dwBorderMeshShaderVertexShader;
extern unsigned long* dwSurfShaderVertexShader;
extern unsigned long* dw3DSpriteShaderVertexShader;
extern unsigned long* dwSimpleParticleSystemShaderVertexShader;
extern unsigned long* dwFrameAnimatedMeshShaderVertexShader;
extern unsigned long* dwWaterSurfaceShaderVertexShader;
extern unsigned long* dwWaterClipPlaneShaderVertexShader;
extern unsigned long* dwReflectiveWaterShaderVertexShader;
extern unsigned long* dwWaterLightingShaderVertexShader;
extern unsigned long* dwPixelShaderPixelShader;
extern unsigned long* dwBumpPixelShaderPixelShader;

// The text of a program global as a C string.
inline const char* programText(const unsigned long* program) {
  return reinterpret_cast<const char*>(program);
}

}  // namespace Windows
