/*
 * Forwards managed renderer properties to the native component, converting booleans, wrappers and
 * arrays on the way. Calls first resolve self through RendererOf. The material getters go through
 * GetInstantiatedMaterial and so can create copies, while the setters hand over instance IDs only.
 */
#include "Runtime/Renderers/ScriptBindings/RendererBindings.h"

#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Shaders/Material.h"

namespace RendererBindings
{
    namespace
    {
        Renderer* RendererOf(ScriptingObjectPtr self) { return ScriptingObjectToNative<Renderer>(self); }
    }

    ScriptingBool get_enabled(ScriptingObjectPtr self) { return ScriptingBoolFromNative(RendererOf(self)->GetEnabled()); }
    void set_enabled(ScriptingObjectPtr self, ScriptingBool value) { RendererOf(self)->SetEnabled(ScriptingBoolToNative(value)); }

    void set_shadowCastingMode(ScriptingObjectPtr self, int32_t value) { RendererOf(self)->SetShadowCastingMode(value); }
    void set_receiveShadows(ScriptingObjectPtr self, ScriptingBool value) { RendererOf(self)->SetReceiveShadows(ScriptingBoolToNative(value)); }
    void set_lightProbeUsage(ScriptingObjectPtr self, int32_t value) { RendererOf(self)->SetLightProbeUsage(value); }
    void set_reflectionProbeUsage(ScriptingObjectPtr self, int32_t value) { RendererOf(self)->SetReflectionProbeUsage(value); }

    ScriptingObjectPtr get_material(ScriptingObjectPtr self) { return GetOrCreateManagedWrapper(RendererOf(self)->GetInstantiatedMaterial(0, 0)); }

    void set_material(ScriptingObjectPtr self, ScriptingObjectPtr value)
    {
        Renderer* renderer = RendererOf(self);
        // Slot 0 has to exist before it is written. A count of 0 becomes 1, while 3 stays 3 and
        // the other slots keep their materials.
        renderer->SetMaterialCount(renderer->GetMaterialCount() > 1 ? renderer->GetMaterialCount() : 1);
        renderer->SetMaterial(ScriptingWrapperGetInstanceID(value), 0);
    }

    ScriptingArrayPtr get_materials(ScriptingObjectPtr self)
    {
        Renderer* renderer = RendererOf(self);
        const int32_t count = renderer->GetMaterialCount();
        ScriptingArrayPtr array =
            ScriptingArrayNew(GetManagedManager().ClassForNativeType(::TypeOf<Material>()), sizeof(void*), count);
        // If the array could not be made, the loop is skipped and no material is instantiated; the
        // caller gets null.
        for (int32_t i = 0; array != nullptr && i < count; ++i)
            ScriptingArraySetElement(array, i, GetOrCreateManagedWrapper(renderer->GetInstantiatedMaterial(i, 0)));
        return array;
    }

    void set_materials(ScriptingObjectPtr self, ScriptingArrayPtr value)
    {
        Renderer* renderer = RendererOf(self);
        // Checked before the slot count changes, so the renderer is still untouched when the
        // exception is raised.
        if (value == nullptr)
            RaiseNullReferenceException("material array is null");
        const int32_t count = ScriptingArrayLength(value);
        // Sized first so that each index the loop writes has a slot; an empty array leaves none.
        renderer->SetMaterialCount(count);
        for (int32_t i = 0; i < count; ++i)
            renderer->SetMaterial(ScriptingWrapperGetInstanceID(ScriptingArrayGetElement(value, i)), i);
    }

    // The cast only changes the type that managed code sees;
    // SortingLayerBindings::GetLayerValueFromID casts an ID back to unsigned.
    int32_t get_sortingLayerID(ScriptingObjectPtr self) { return (int32_t)RendererOf(self)->GetSortingLayerID(); }
    int32_t get_sortingOrder(ScriptingObjectPtr self) { return RendererOf(self)->GetSortingOrder(); }
}
