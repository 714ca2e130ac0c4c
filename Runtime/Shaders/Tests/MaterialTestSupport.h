#pragma once
// What the material, clear and warm-up tests share: a scene of small shaders built from
// parsed forms, found by name through a script mapper of their own (the error shader among them),
// destroyed with every object the test made.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"
#include "Runtime/Shaders/Tests/ParsedShaderTestSupport.h"

namespace MaterialTest
{
    inline int32_t ID(const char* name) { return PropertyNameToIndex(name); }

    class ShaderScene : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_SavedMapper = GetGameManagerIfExists(kScriptMapperSlot);
            m_Mapper = Make<ScriptMapper>();
            SetGameManager(kScriptMapperSlot, m_Mapper);
            ForgetBuiltinMaterials();
            m_ErrorShader = MakeShader("Hidden/InternalErrorShader");
            m_ErrorShader->SetName("Hidden/InternalErrorShader");
        }
        void TearDown() override
        {
            for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
                if (Object* object = Object::IDToPointer(*it))
                    DeleteObjectInternal(object);
            SetGameManager(kScriptMapperSlot, m_SavedMapper);
            ForgetBuiltinMaterials();
        }
        template<class T>
        T* Make()
        {
            T* object = MORVA_NEW(T, kMemShader)(kMemShader, kCreateObjectDefault);
            object->AssignNewInstanceID();
            m_Objects.push_back(object->GetInstanceID());
            return object;
        }
        // A shader listed under name of one sub-shader with one pass.
        Shader* MakeShader(const char* name)
        {
            using namespace ParsedShaderTest;
            return MakeShader(Form(name, {Sub({Pass("P0", "ALWAYS")})}));
        }
        // A shader built from form, listed under its name.
        Shader* MakeShader(const SerializedShader& form)
        {
            Shader* shader = Make<Shader>();
            *shader->GetParsedForm() = form;
            shader->SetName(form.m_Name.c_str());
            m_Mapper->GetShaders().Add(PPtr<Shader>(shader), form.m_Name);
            shader->AwakeAfterLoadThreaded();
            shader->AwakeAfterLoad(0);
            return shader;
        }
        // Objects made elsewhere that the test destroys.
        void Own(Object* object)
        {
            if (object != nullptr)
                m_Objects.push_back(object->GetInstanceID());
        }
        void Destroy(Object* object)
        {
            DeleteObjectInternal(object);
        }

        ScriptMapper* m_Mapper = nullptr;
        GameManager* m_SavedMapper = nullptr;
        Shader* m_ErrorShader = nullptr;
        std::vector<InstanceID> m_Objects;
    };
}
