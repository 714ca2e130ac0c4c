#pragma once
// Shaders for the terrain tests: a parsed shader with "_MainTex" and "_Cutoff" listed in a
// script mapper under its name, as the terrain renderers look theirs up.

#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ParsedShaderTestSupport.h"

namespace terraintest
{
    // Without a sub-shader the shader is unsupported on every device. The caller deletes it.
    inline Shader* MakeMappedShader(ScriptMapper& mapper, const char* name, bool supported = true)
    {
        using namespace ParsedShaderTest;
        SerializedShader form = supported ? Form(name, {Sub({Pass("P0", "ALWAYS")})}) : Form(name, {});
        AddProperty(form, "_MainTex", 4);
        AddProperty(form, "_Cutoff", 2);
        threads_test::LogCapture quiet;  // no device makes programs here
        Shader* shader = MORVA_NEW(Shader, kMemShader)(kMemShader, kCreateObjectDefault);
        shader->AssignNewInstanceID();
        *shader->GetParsedForm() = form;
        shader->SetName(name);
        mapper.GetShaders().Add(PPtr<Shader>(shader), form.m_Name);
        shader->AwakeAfterLoadThreaded();
        shader->AwakeAfterLoad(0);
        return shader;
    }
}
