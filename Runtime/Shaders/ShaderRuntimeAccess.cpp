/*
 * Reads passes out of a shader's runtime shader with null and range checks, and applies them
 * through one replaceable function pointer. ApplyShaderPass looks the pass up before it calls the
 * pointer, which is why ApplyWithPictrix can dereference its own lookup without a test.
 */
#include "Runtime/Shaders/ShaderRuntimeAccess.h"

#include "Runtime/Shaders/PictrixPass.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
    int ApplyWithPictrix(Shader& shader, int subShader, int pass, uint32_t stateKey,
                         const ShaderPropertySheet* properties, ShaderPassContext& context, int value)
    {
        Pictrix::Pass* record = GetShaderPass(shader, subShader, pass);
        return (int)Pictrix::ApplyPass(*record, (int32_t)stateKey, properties, context, &shader, value, nullptr, nullptr);
    }

    ShaderPassApplyFunction s_ApplyFunction = ApplyWithPictrix;
}

Pictrix::RuntimeShader* GetShaderRuntime(const Shader* shader)
{
    return shader != nullptr ? shader->GetRuntimeShader() : nullptr;
}

Pictrix::Pass* GetShaderPass(const Shader& shader, int subShader, int pass)
{
    const Pictrix::RuntimeShader* runtime = shader.GetRuntimeShader();
    // Indices are signed, so negative ones are refused as well as those at or past the count; with
    // two sub-shaders only 0 and 1 pass.
    if (runtime == nullptr || subShader < 0 || subShader >= runtime->GetSubShaderCount())
        return nullptr;
    const Pictrix::SubShader& sub = runtime->GetSubShader(subShader);
    if (pass < 0 || pass >= sub.GetPassCount())
        return nullptr;
    return sub.GetPass(pass);
}

int GetActivePassCount(const Shader* shader)
{
    const Pictrix::RuntimeShader* runtime = GetShaderRuntime(shader);
    const Pictrix::SubShader* sub = runtime != nullptr ? runtime->GetActiveSubShader() : nullptr;
    return sub != nullptr ? sub->GetPassCount() : 0;
}

void SetShaderPassApplyFunction(ShaderPassApplyFunction function)
{
    // The pointer is never left null, so ApplyShaderPass calls it untested.
    s_ApplyFunction = function != nullptr ? function : ApplyWithPictrix;
}

int ApplyShaderPass(Shader& shader, int subShader, int pass, uint32_t stateKey, const ShaderPropertySheet* properties,
                    ShaderPassContext& context, int value)
{
    if (GetShaderPass(shader, subShader, pass) == nullptr)
        return -1;
    // An installed function is reached only with a pass that exists.
    return s_ApplyFunction(shader, subShader, pass, stateKey, properties, context, value);
}
