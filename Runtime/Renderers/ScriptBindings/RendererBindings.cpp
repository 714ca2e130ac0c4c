#include "Runtime/Renderers/ScriptBindings/RendererBindings.h"

#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Shaders/Material.h"

namespace RendererBindings
{
    void set_materials(ScriptingObjectPtr self, ScriptingArrayPtr value)
    {
        Renderer* renderer = ScriptingObjectToNative<Renderer>(self);
        const int32_t count = ScriptingArrayLength(value);
        renderer->SetMaterialCount(count);
        for (int32_t i = 0; i < count; ++i)
        {
            Material* material = ScriptingOptionalObjectToNative<Material>(ScriptingArrayGetElement(value, i));
            renderer->SetMaterial(material != nullptr ? material->GetInstanceID() : 0, i);
        }
    }
}
