/*
 * Reading the material makes sure the text has an instance of its own, stored on the text so that
 * the next read starts from it.
 */
#include "Runtime/Text/ScriptBindings/GUITextBindings.h"

#include "Runtime/Core/Managers/BuiltinResourceManager.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/GUIText.h"

namespace GUITextBindings
{
    ScriptingObjectPtr get_material(ScriptingObjectPtr self)
    {
        TextRenderingPrivate::GUIText& text = *ScriptingObjectToNative<TextRenderingPrivate::GUIText>(self);
        // Its own material first: without any font GetMaterial answers none, and every read
        // would make another instance.
        Material* material = text.m_Material.Get();
        if (material == nullptr)
            material = text.GetMaterial();
        // Without a resource manager the material stays null, and that null goes on to
        // GetInstanceForRenderer.
        if (material == nullptr)
            if (BuiltinResourceManager* resources = GetBuiltinResourceManager())
                material = static_cast<Material*>(resources->GetResource(::TypeOf<Material>(), "Font.mat"));
        Material* own = Material::GetInstanceForRenderer(material, text.GetInstanceID(), true);
        // Stored only when the call gave a different material; a text already holding its instance
        // is not assigned again.
        if (own != nullptr && own != material)
            text.SetMaterial(own);
        return GetOrCreateManagedWrapper(own);
    }
}
