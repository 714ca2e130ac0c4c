#pragma once
// [SECTION] What materials, the clear quad and variant warm-up read of a shader's runtime
// shader (Pictrix::RuntimeShader), and the one way they apply a pass.
//
//   if (const Pictrix::RuntimeShader* runtime = GetShaderRuntime(shader)) ...  // null: none
//   int channels = ApplyShaderPass(*shader, subShader, pass, key, &sheet, context, 0);
//
// Pass application is Pictrix::ApplyPass; a test may install its own function in its place.
// The error and clear shaders are Shader.h's GetErrorShader and GetClearShader, the maximum
// LOD Pictrix::GetGlobalMaximumLOD. Sections: reads, pass application.

#include <stdint.h>

class Shader;
class ShaderPropertySheet;
struct ShaderPassContext;
namespace Pictrix { struct RuntimeShader; class Pass; }

// [SECTION] Reads
// The shader's runtime shader (its own, or the default one it draws with); null for a null
// shader or when none exists.
Pictrix::RuntimeShader* GetShaderRuntime(const Shader* shader);
// The pass, or null for a pass the shader lacks.
Pictrix::Pass* GetShaderPass(const Shader& shader, int subShader, int pass);
// The passes of the active sub-shader; 0 without one.
int GetActivePassCount(const Shader* shader);

// [SECTION] Pass application
// Binds the pass's state and programs for the sheet and context; answers the vertex
// channel mask the programs need, or -1 when the pass cannot be applied.
typedef int (*ShaderPassApplyFunction)(Shader& shader, int subShader, int pass, uint32_t stateKey,
                                       const ShaderPropertySheet* properties, ShaderPassContext& context, int value);
// Null restores Pictrix::ApplyPass.
void SetShaderPassApplyFunction(ShaderPassApplyFunction function);
// -1 for a pass the shader lacks.
int ApplyShaderPass(Shader& shader, int subShader, int pass, uint32_t stateKey, const ShaderPropertySheet* properties,
                    ShaderPassContext& context, int value);
