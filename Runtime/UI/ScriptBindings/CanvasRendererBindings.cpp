#include "Runtime/UI/ScriptBindings/CanvasRendererBindings.h"

#include <string.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/UI/Canvas/CanvasRenderer.h"
#include "Runtime/UI/UIVertex.h"

namespace
{
    UI::CanvasRenderer& Self(ScriptingObjectPtr self) { return *ScriptingObjectToNative<UI::CanvasRenderer>(self); }

    // The elements of a list a binding reads in place; empty for a null list.
    template<class T>
    struct ListIn
    {
        explicit ListIn(ScriptingObjectPtr list) { data = static_cast<const T*>(ScriptingListReadInPlace(list, sizeof(T), count)); }
        // Element k, or zeros when k is outside the list.
        T At(int32_t k) const
        {
            if ((uint32_t)k < (uint32_t)count)
                return data[k];
            T zero;
            memset(static_cast<void*>(&zero), 0, sizeof(T));
            return zero;
        }
        int32_t count = 0;
        const T* data = nullptr;
    };

    // One field of each vertex into the list, written straight into its backing array.
    template<class F>
    void FillStream(ScriptingObjectPtr list, ScriptingClassPtr elementClass, const ListIn<UIVertex>& vertices, F UIVertex::*field)
    {
        F* out = static_cast<F*>(BeginResultsList(list, elementClass, sizeof(F), vertices.count));
        if (out == nullptr)
            return;
        for (int32_t i = 0; i < vertices.count; ++i)
            out[i] = vertices.data[i].*field;
        EndResultsList(list, vertices.count);
    }
}

namespace CanvasRendererBindings
{
    void INTERNAL_CALL_SetColor(ScriptingObjectPtr self, const ColorRGBAf* color) { Self(self).SetColor(*color); }
    void INTERNAL_CALL_GetColor(ScriptingObjectPtr self, ColorRGBAf* color) { *color = Self(self).GetColor(); }
    void INTERNAL_CALL_EnableRectClipping(ScriptingObjectPtr self, const Rectf* rect) { Self(self).EnableRectClipping(*rect); }
    void DisableRectClipping(ScriptingObjectPtr self) { Self(self).DisableRectClipping(); }

    void set_hasPopInstruction(ScriptingObjectPtr self, ScriptingBool value)
    {
        Self(self).SetHasPopInstruction(ScriptingBoolToNative(value));
    }

    int32_t get_materialCount(ScriptingObjectPtr self) { return Self(self).GetMaterialCount(); }
    void set_materialCount(ScriptingObjectPtr self, int32_t value) { Self(self).SetMaterialCount(value); }

    void SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
    {
        UI::CanvasRenderer& renderer = Self(self);
        renderer.SetMaterial(ScriptingOptionalObjectToNative<Object>(material), index);
    }

    void set_popMaterialCount(ScriptingObjectPtr self, int32_t value) { Self(self).SetPopMaterialCount(value); }

    void SetPopMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
    {
        UI::CanvasRenderer& renderer = Self(self);
        renderer.SetPopMaterial(ScriptingOptionalObjectToNative<Object>(material), index);
    }

    void SetTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
    {
        UI::CanvasRenderer& renderer = Self(self);
        renderer.SetTexture(ScriptingOptionalObjectToNative<Texture>(texture));
    }

    void SetAlphaTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
    {
        UI::CanvasRenderer& renderer = Self(self);
        renderer.SetAlphaTexture(ScriptingOptionalObjectToNative<Texture>(texture));
    }

    void SetMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
    {
        UI::CanvasRenderer& renderer = Self(self);
        renderer.SetMesh(ScriptingOptionalObjectToNative<Mesh>(mesh));
    }

    void Clear(ScriptingObjectPtr self) { Self(self).Clear(); }
    ScriptingBool get_cull(ScriptingObjectPtr self) { return ScriptingBoolFromNative(Self(self).GetCull()); }
    void set_cull(ScriptingObjectPtr self, ScriptingBool value) { Self(self).SetCull(ScriptingBoolToNative(value)); }
    int32_t get_absoluteDepth(ScriptingObjectPtr self) { return Self(self).GetAbsoluteDepth(); }
    ScriptingBool get_hasMoved(ScriptingObjectPtr self) { return ScriptingBoolFromNative(Self(self).GetHasMoved()); }

    void SplitUIVertexStreamsInternal(ScriptingObjectPtr verts, ScriptingObjectPtr positions, ScriptingObjectPtr colors,
                                      ScriptingObjectPtr uv0s, ScriptingObjectPtr uv1s, ScriptingObjectPtr normals,
                                      ScriptingObjectPtr tangents)
    {
        const CoreManagedClassLookup* core = GetCoreManagedClassLookup();
        const ListIn<UIVertex> vertices(verts);
        FillStream(positions, core->vector3, vertices, &UIVertex::position);
        FillStream(normals, core->vector3, vertices, &UIVertex::normal);
        FillStream(colors, core->color32, vertices, &UIVertex::color);
        FillStream(uv0s, core->vector2, vertices, &UIVertex::uv0);
        FillStream(uv1s, core->vector2, vertices, &UIVertex::uv1);
        FillStream(tangents, core->vector4, vertices, &UIVertex::tangent);
    }

    void SplitIndiciesStreamsInternal(ScriptingObjectPtr verts, ScriptingObjectPtr indices)
    {
        const ListIn<UIVertex> vertices(verts);
        int32_t* out = static_cast<int32_t*>(BeginResultsList(indices, GetCommonScriptingClasses().int32, sizeof(int32_t), vertices.count));
        if (out == nullptr)
            return;
        for (int32_t i = 0; i < vertices.count; ++i)
            out[i] = i;
        EndResultsList(indices, vertices.count);
    }

    void CreateUIVertexStreamInternal(ScriptingObjectPtr verts, ScriptingObjectPtr positions, ScriptingObjectPtr colors,
                                      ScriptingObjectPtr uv0s, ScriptingObjectPtr uv1s, ScriptingObjectPtr normals,
                                      ScriptingObjectPtr tangents, ScriptingObjectPtr indices)
    {
        const ListIn<Vector3f> position(positions), normal(normals);
        const ListIn<ColorRGBA32> color(colors);
        const ListIn<Vector2f> uv0(uv0s), uv1(uv1s);
        const ListIn<Vector4f> tangent(tangents);
        const ListIn<int32_t> index(indices);

        dynamic_array<UIVertex> out(kMemTempAlloc);
        out.resize_without_fill((size_t)index.count, true);
        for (int32_t j = 0; j < index.count; ++j)
        {
            const int32_t k = index.data[j];
            UIVertex& v = out[j];
            v.position = position.At(k);
            v.normal = normal.At(k);
            v.color = color.At(k);
            v.uv0 = uv0.At(k);
            v.uv1 = uv1.At(k);
            v.uv2 = v.uv3 = Vector2f(0.0f, 0.0f);
            v.tangent = tangent.At(k);
        }
        const TextManagedClassLookup* text = GetTextManagedClassLookup();
        FillResultsList(verts, text != nullptr ? text->uiVertex : nullptr, sizeof(UIVertex), out.data(), index.count);
    }
}
