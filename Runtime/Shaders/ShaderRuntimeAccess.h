#pragma once
// [SECTION] What materials, the clear quad and variant warm-up read of a shader's runtime form.
// A first cut until the runtime shader (Pictrix::RuntimeShader) lands: a shader may carry a
// ShaderRuntimeForm, kept here by instance ID, with the few facts these callers ask for
// (default properties, render queue, sub-shaders with their LOD and passes, the
// state-property references, the shadow-caster pass). The runtime shader's work re-points
// these calls at its own tree in place; the callers stay as they are.
//
//   ShaderRuntimeForm* form = CreateShaderRuntimeForm(*shader);   // a loader, or a test
//   form->defaultProperties.SetFloat(PropertyNameToIndex("_Glossiness"), 0, 0.5f);
//   form->subShaders.resize(1); form->subShaders[0].passes.resize(2);
//   if (const ShaderRuntimeForm* f = GetShaderRuntimeForm(shader)) ...  // null: not built
//
// Pass application goes through one hook (ShaderPassApplyFunction), which the pass
// application work installs; without one a pass answers its recorded vertex channel mask.
// The error and clear shaders are Shader.h's GetErrorShader and GetClearShader, the maximum
// LOD Pictrix::GetGlobalMaximumLOD. Sections: the form, lookups, pass application.

#include <stdint.h>

#include <vector>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

class Shader;
struct ShaderPassContext;
typedef int32_t InstanceID;

// [SECTION] The form
struct ShaderRuntimePass
{
    int32_t passType = 0;     // the "LIGHTMODE" index 0-13
    int32_t kind = 0;         // 0 normal, 1 unresolved use-pass, 2 grab pass
    int32_t channelMask = 1;  // what the pass's vertex program reads; -1: cannot be applied
    // Only for the shadow-caster pass: the user properties its programs read.
    dynamic_array<int32_t> referencedProperties{kMemShader};
};

struct ShaderRuntimeSubShader
{
    int32_t lod = 0;
    std::vector<ShaderRuntimePass> passes;
};

struct ShaderRuntimeForm
{
    ShaderPropertySheet defaultProperties{kMemShader};
    int32_t renderQueue = 2000;
    int32_t activeSubShader = 0;
    std::vector<ShaderRuntimeSubShader> subShaders;
    // The user properties the passes' render state reads.
    dynamic_array<int32_t> statePropertyReferences{kMemShader};
    // The shadow-caster pass (sub-shader, pass); -1 for none.
    int32_t shadowCasterSubShader = -1;
    int32_t shadowCasterPass = -1;

    const ShaderRuntimePass* GetPass(int subShader, int pass) const;
    const ShaderRuntimePass* GetShadowCasterPass() const { return GetPass(shadowCasterSubShader, shadowCasterPass); }
    int GetActivePassCount() const;
};

// [SECTION] Lookups
// The shader's form, or null (not built, or a null shader).
ShaderRuntimeForm* GetShaderRuntimeForm(const Shader* shader);
// A fresh empty form for the shader, replacing any it had.
ShaderRuntimeForm& CreateShaderRuntimeForm(Shader& shader);
// Frees the shader's form; nothing when it has none.
void ReleaseShaderRuntimeForm(InstanceID shader);
// The forms that are still held (tests check that destroyed shaders gave theirs back).
int GetShaderRuntimeFormCount();

// [SECTION] Pass application
// Binds the pass's state and programs for the sheet and context; answers the vertex
// channel mask the programs need, or -1 when the pass cannot be applied.
typedef int (*ShaderPassApplyFunction)(Shader& shader, int subShader, int pass, uint32_t stateKey,
                                       const ShaderPropertySheet& properties, ShaderPassContext& context, int value);
void SetShaderPassApplyFunction(ShaderPassApplyFunction function);
// -1 for a pass the shader lacks.
int ApplyShaderPass(Shader& shader, int subShader, int pass, uint32_t stateKey, const ShaderPropertySheet& properties,
                    ShaderPassContext& context, int value);
