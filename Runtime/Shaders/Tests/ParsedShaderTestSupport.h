#pragma once
// Small parsed shaders for the tests that build real runtime shaders: a pass of a light mode
// with empty programs, a sub-shader of passes at a LOD, a named shader of sub-shaders, and
// device doubles that make a program for every type (over the null device, or over another
// test device such as the recording one).
#include <initializer_list>
#include <string>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Serialize/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace ParsedShaderTest
{
    template<class Device>
    class ProgramDeviceOver : public Device
    {
    public:
        GpuProgram* CreateGpuProgram(int, const void*, size_t, CreateGpuProgramOutput&) override
        {
            return MORVA_NEW(GpuProgram, kMemGfxDevice)();
        }
    };
    using ProgramDevice = ProgramDeviceOver<GfxDeviceNull>;

    inline int32_t Tag(const char* text) { return Pictrix::GetShaderTagID(text); }

    // programMask: the program slots (bit per kind) that get one empty variant.
    inline SerializedPass Pass(const char* name, const char* lightMode, uint32_t programMask = 0x6)
    {
        SerializedPass pass;
        pass.m_State.m_Name = name;
        if (lightMode != nullptr)
            pass.m_State.m_Tags.tags[Tag("LIGHTMODE")] = Tag(lightMode);
        pass.m_ProgramMask = programMask;
        for (int slot = 1; slot < kProgramKindCount; ++slot)
            if ((programMask & (1u << slot)) != 0)
                pass.m_Programs[slot].m_SubPrograms.emplace_back();
        return pass;
    }

    inline SerializedSubShader Sub(std::initializer_list<SerializedPass> passes, int lod = 0)
    {
        SerializedSubShader sub;
        sub.m_Passes = passes;
        sub.m_LOD = lod;
        return sub;
    }

    inline SerializedShader Form(const char* name, std::initializer_list<SerializedSubShader> subs)
    {
        SerializedShader form;
        form.m_Name = name;
        form.m_SubShaders = subs;
        return form;
    }

    // A default of the shader: type 0 colour, 1 vector, 2 float, 4 texture (2D, "white").
    inline void AddProperty(SerializedShader& form, const char* name, int type, float x = 0.0f, float y = 0.0f,
                            float z = 0.0f, float w = 0.0f)
    {
        SerializedProperty property;
        property.m_Name = name;
        property.m_Type = type;
        property.m_DefValue[0] = x;
        property.m_DefValue[1] = y;
        property.m_DefValue[2] = z;
        property.m_DefValue[3] = w;
        property.m_DefTexture.m_TexDim = 2;
        property.m_DefTexture.m_DefaultName = "white";
        form.m_PropInfo.m_Props.push_back(property);
    }

    // A new awake shader of one sub-shader with passCount passes "P0", "P1" ... of light mode
    // "ALWAYS", registered with the mapper under name; free it with DeleteObjectInternal.
    inline Shader* MakeShaderWithPasses(ScriptMapper& mapper, const char* name, int passCount)
    {
        SerializedSubShader sub;
        for (int i = 0; i < passCount; ++i)
            sub.m_Passes.push_back(Pass(("P" + std::to_string(i)).c_str(), "ALWAYS"));
        SerializedShader form;
        form.m_Name = name;
        form.m_SubShaders.push_back(sub);
        threads_test::LogCapture quiet;  // a recording device makes no programs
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
