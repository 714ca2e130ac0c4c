#include "Runtime/Shaders/ShaderRuntimeAccess.h"

#include <map>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
    std::map<InstanceID, ShaderRuntimeForm*>& GetForms()
    {
        static std::map<InstanceID, ShaderRuntimeForm*> forms;
        return forms;
    }

    ShaderPassApplyFunction s_ApplyFunction = nullptr;
}

const ShaderRuntimePass* ShaderRuntimeForm::GetPass(int subShader, int pass) const
{
    if (subShader < 0 || subShader >= (int)subShaders.size())
        return nullptr;
    const std::vector<ShaderRuntimePass>& passes = subShaders[subShader].passes;
    if (pass < 0 || pass >= (int)passes.size())
        return nullptr;
    return &passes[pass];
}

int ShaderRuntimeForm::GetActivePassCount() const
{
    if (activeSubShader < 0 || activeSubShader >= (int)subShaders.size())
        return 0;
    return (int)subShaders[activeSubShader].passes.size();
}

ShaderRuntimeForm* GetShaderRuntimeForm(const Shader* shader)
{
    if (shader == nullptr)
        return nullptr;
    std::map<InstanceID, ShaderRuntimeForm*>& forms = GetForms();
    auto it = forms.find(shader->GetInstanceID());
    return it != forms.end() ? it->second : nullptr;
}

ShaderRuntimeForm& CreateShaderRuntimeForm(Shader& shader)
{
    ReleaseShaderRuntimeForm(shader.GetInstanceID());
    ShaderRuntimeForm* form = MORVA_NEW(ShaderRuntimeForm, kMemShader)();
    GetForms()[shader.GetInstanceID()] = form;
    return *form;
}

void ReleaseShaderRuntimeForm(InstanceID shader)
{
    std::map<InstanceID, ShaderRuntimeForm*>& forms = GetForms();
    auto it = forms.find(shader);
    if (it == forms.end())
        return;
    MORVA_DELETE(it->second, kMemShader);
    forms.erase(it);
}

int GetShaderRuntimeFormCount()
{
    return (int)GetForms().size();
}

void SetShaderPassApplyFunction(ShaderPassApplyFunction function)
{
    s_ApplyFunction = function;
}

int ApplyShaderPass(Shader& shader, int subShader, int pass, uint32_t stateKey, const ShaderPropertySheet& properties,
                    ShaderPassContext& context, int value)
{
    const ShaderRuntimeForm* form = GetShaderRuntimeForm(&shader);
    const ShaderRuntimePass* record = form != nullptr ? form->GetPass(subShader, pass) : nullptr;
    if (record == nullptr)
        return -1;
    if (s_ApplyFunction != nullptr)
        return s_ApplyFunction(shader, subShader, pass, stateKey, properties, context, value);
    return record->channelMask;
}
