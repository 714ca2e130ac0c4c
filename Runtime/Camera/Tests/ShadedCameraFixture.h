#pragma once
// A camera fixture whose recording device makes programs, with a script mapper of the
// test's own, an error shader and a pass hook that stands in for the programs (every pass
// draws with position, colour and one texture coordinate): for tests that draw through
// materials without a real back end. Objects the test makes are listed and deleted at the
// end, newest first.

#include <vector>

#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"
#include "Runtime/Shaders/Tests/ParsedShaderTestSupport.h"

namespace cameratest
{
    class ShadedCameraFixture : public CameraFixture
    {
    protected:
        void SetUp() override
        {
            CameraFixture::SetUp();
            SetGfxDevice(&m_ProgramDevice);
            m_ProgramDevice.SetShaderActive(kShaderStageVertex, true);  // what the pass hook stands for
            StaticVertexFormat::InitializeAll();
            m_SavedMapper = GetGameManagerIfExists(kScriptMapperSlot);
            m_Mapper = Own(MORVA_NEW(ScriptMapper, kMemShader)(kMemShader, kCreateObjectDefault));
            SetGameManager(kScriptMapperSlot, m_Mapper);
            MakeShader("Hidden/InternalErrorShader", 1);
            SetShaderPassApplyFunction(&ApplyAnyPass);
            s_AppliedPasses = 0;
            CreateGlobalShaderState();
        }
        void TearDown() override
        {
            for (SharedMaterialData* data : m_MaterialData)
                data->Release();
            m_MaterialData.clear();
            DestroyGameObjects();
            SetShaderPassApplyFunction(nullptr);
            for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
                if (Object* object = Object::IDToPointer(*it))
                    DeleteObjectInternal(object);
            m_Objects.clear();
            SetGameManager(kScriptMapperSlot, m_SavedMapper);
            CameraFixture::TearDown();
        }

        template<class T>
        T* Own(T* object)
        {
            if (object->GetInstanceID() == kInstanceIDNone)
                object->AssignNewInstanceID();
            m_Objects.push_back(object->GetInstanceID());
            return object;
        }

        // A built shader of one sub-shader with that many passes, listed under its name.
        Shader* MakeShader(const char* name, int passes)
        {
            using namespace ParsedShaderTest;
            SerializedSubShader sub = Sub({});
            for (int i = 0; i < passes; ++i)
                sub.m_Passes.push_back(Pass("P", "ALWAYS"));
            SerializedShader form;
            form.m_Name = name;
            form.m_SubShaders.push_back(sub);
            Shader* shader = Own(MORVA_NEW(Shader, kMemShader)(kMemShader, kCreateObjectDefault));
            *shader->GetParsedForm() = form;
            shader->SetName(name);
            m_Mapper->GetShaders().Add(PPtr<Shader>(shader), form.m_Name);
            shader->AwakeAfterLoadThreaded();
            shader->AwakeAfterLoad(0);
            return shader;
        }

        // A built shader of one sub-shader with a pass ("P0", "P1", ...) per light mode, the
        // sub-shader tagged "RenderType" with renderType when given; not listed under its name.
        Shader* MakeLightModeShader(const char* name, std::initializer_list<const char*> lightModes,
                                    const char* renderType = nullptr)
        {
            using namespace ParsedShaderTest;
            SerializedSubShader sub = Sub({});
            int i = 0;
            for (const char* mode : lightModes)
                sub.m_Passes.push_back(Pass(("P" + std::to_string(i++)).c_str(), mode));
            if (renderType != nullptr)
                sub.m_Tags.tags[Tag("RenderType")] = Tag(renderType);
            SerializedShader form;
            form.m_Name = name;
            form.m_SubShaders.push_back(sub);
            Shader* shader = Own(MORVA_NEW(Shader, kMemShader)(kMemShader, kCreateObjectDefault));
            *shader->GetParsedForm() = form;
            shader->SetName(name);
            shader->AwakeAfterLoadThreaded();
            shader->AwakeAfterLoad(0);
            return shader;
        }

        // The shared data of a new material on the shader: one reference, released at the end.
        SharedMaterialData* MakeMaterialData(Shader* shader)
        {
            Material* material = Own(Material::CreateMaterial(shader, 0));
            SharedMaterialData* data = material->AcquireSharedData();
            m_MaterialData.push_back(data);
            return data;
        }

        // The recorded draw calls' ranges, "(topology firstIndexByte indexCount baseVertex
        // firstVertex vertexCount instances baseInstance".
        std::vector<std::string> TakeDrawRanges()
        {
            std::vector<std::string> ranges;
            for (const std::string& line : m_ProgramDevice.TakeLog())
                if (line.rfind("DrawBuffers", 0) == 0)
                    ranges.push_back(line.substr(line.rfind('('), line.size() - line.rfind('(') - 1));
            return ranges;
        }

        static int ApplyAnyPass(Shader&, int, int, uint32_t, const ShaderPropertySheet*, ShaderPassContext&, int)
        {
            ++s_AppliedPasses;
            return 0x0D;
        }

        static inline int s_AppliedPasses = 0;
        ParsedShaderTest::ProgramDeviceOver<RecordingGfxDevice> m_ProgramDevice;
        ScriptMapper* m_Mapper = nullptr;
        GameManager* m_SavedMapper = nullptr;
        std::vector<InstanceID> m_Objects;
        std::vector<SharedMaterialData*> m_MaterialData;
    };
}
