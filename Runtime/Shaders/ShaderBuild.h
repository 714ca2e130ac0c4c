#pragma once
// [SECTION] Building the runtime shader from the parsed form.
// The default property sheet, the sub-shaders with their passes and tags, each pass's
// render state and one Program per present program slot, whose sub-programs come from the
// platform blob (SubProgramCreation.h). Use passes are resolved against other shaders,
// the fallback and dependencies recorded and resolved, unsupported passes pruned.
//
//   Pictrix::RuntimeShader* runtime =
//       BuildRuntimeShaderFromParsedForm(*shader->GetParsedForm(), shader->GetDependencies(), baked, shader);
//
// shader may be null (tests): messages then name no shader and nothing is looked up.

#include <stdint.h>
#include <vector>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class Shader;
struct SerializedShader;
struct SerializedSubShader;
struct SerializedPass;
struct SerializedShaderState;
struct SerializedSubProgram;
namespace Pictrix { struct RuntimeShader; struct SubShader; class Pass; class Program; class ShaderState; }

// Null, after the console lines (unless the parsed form disables them), when no sub-shader
// survived.
Pictrix::RuntimeShader* BuildRuntimeShaderFromParsedForm(const SerializedShader& parsed,
                                                         std::vector<PPtr<Shader>>& dependencies, bool baked,
                                                         Shader* shader);
// Never null. An unbaked shader's dependency list is emptied first: the build records
// what it looks up.
Pictrix::RuntimeShader* BuildRuntimeShader(const SerializedShader& parsed, std::vector<PPtr<Shader>>& dependencies,
                                           bool baked, Shader* shader);
// Null when a use pass finds nothing.
Pictrix::SubShader* BuildSubShader(const SerializedSubShader& parsed, std::vector<PPtr<Shader>>& dependencies,
                                   bool baked, Shader* shader);
// Null for a "DEFERRED" pass on a device without deferred passes.
Pictrix::Pass* BuildNormalPass(const SerializedPass& parsed, Shader* shader);
Pictrix::Pass* BuildGrabPass(const SerializedPass& parsed);
void CopyPassState(const SerializedShaderState& parsed, Pictrix::ShaderState& state, dynamic_array<int32_t>& referenced);
// Returned with one reference.
Pictrix::Program* BuildProgram(const std::vector<SerializedSubProgram>& subPrograms, int programType, int programID,
                               dynamic_array<int32_t>& referenced, Shader* shader);
