/*
 * Passes script calls on a canvas renderer to its native object and converts between lists of UI
 * vertices and lists of single attributes. Splitting reads the vertex list in place, begins the
 * six output lists in a fixed order, and writes them in one pass if each one supplied an array,
 * otherwise one stream at a time. Joining goes the other way: it gathers one vertex per index into
 * temporary native memory and hands the finished array to the output list. An output list that is
 * begun and written directly must also be ended, after its elements are in place.
 */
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
    // Calls resolve self through here and use the reference at once; nothing is kept between
    // calls.
    UI::CanvasRenderer& CanvasRendererOf(ScriptingObjectPtr self) { return *ScriptingObjectToNative<UI::CanvasRenderer>(self); }

    // The elements of a list a binding reads in place; empty for a null list.
    template<class T>
    struct ListIn
    {
        // The default member values are set before this body runs, so the count written through
        // the reference survives. Element size is passed because T must match the managed
        // element's layout for the in-place read to make sense.
        explicit ListIn(ScriptingObjectPtr list) { data = static_cast<const T*>(ScriptingListReadInPlace(list, sizeof(T), count)); }
        // Element k, or zeros when k is outside the list.
        T At(int32_t k) const
        {
            // One unsigned comparison covers both bounds: k = -1 becomes 4294967295 and fails, as
            // does k = 3 in a list of 3. With a count of 0 no k passes, so a null data pointer is
            // not read.
            if ((uint32_t)k < (uint32_t)count)
                return data[k];
            T zero;
            // Clearing the bytes does not depend on what T's default constructor sets, so a
            // missing colour also has zero alpha.
            memset(static_cast<void*>(&zero), 0, sizeof(T));
            return zero;
        }
        int32_t count = 0;
        const T* data = nullptr;
    };

    // One field of each vertex into out (the list's backing array).
    template<class F>
    void CopyField(void* out, const ListIn<UIVertex>& vertices, F UIVertex::*field)
    {
        // The caller must have made room for vertices.count elements of type F; nothing is checked
        // here.
        F* to = static_cast<F*>(out);
        const UIVertex* from = vertices.data;
        const int32_t n = vertices.count;
        for (int32_t i = 0; i < n; ++i)
            to[i] = from[i].*field;
    }

    // The six streams in their order; a list's element class and the field it takes.
    struct StreamOut
    {
        ScriptingObjectPtr list;
        ScriptingClassPtr elementClass;
        size_t elementSize;
        // A plain function pointer hides the field's type, which lets streams of different element
        // types share one array.
        void (*copy)(void* out, const ListIn<UIVertex>& vertices);
        // Null until the list is begun, and still null if BeginResultsList supplied no array;
        // FillStreams skips both.
        void* out;
    };
    // Taking the field as a template argument gives each stream a function of its own with the
    // signature StreamOut::copy needs. CopyField, which takes the field as a run-time argument,
    // could not be stored there.
    template<class F, F UIVertex::*field>
    void CopyFieldOf(void* out, const ListIn<UIVertex>& vertices)
    {
        CopyField(out, vertices, field);
    }

    // The streams made ready up to (not including) end, then filled one after the other.
    void FillStreams(StreamOut* streams, int end, const ListIn<UIVertex>& vertices)
    {
        for (int k = 0; k < end; ++k)
            if (streams[k].out != nullptr)
            {
                streams[k].copy(streams[k].out, vertices);
                // Ending follows the copy for the same stream, so a list is complete before the
                // next one is touched.
                EndResultsList(streams[k].list, vertices.count);
            }
    }
}

namespace CanvasRendererBindings
{
    void INTERNAL_CALL_SetColor(ScriptingObjectPtr self, const ColorRGBAf* color) { CanvasRendererOf(self).SetColor(*color); }
    void INTERNAL_CALL_GetColor(ScriptingObjectPtr self, ColorRGBAf* color) { *color = CanvasRendererOf(self).GetColor(); }
    void INTERNAL_CALL_EnableRectClipping(ScriptingObjectPtr self, const Rectf* rect) { CanvasRendererOf(self).EnableRectClipping(*rect); }
    void DisableRectClipping(ScriptingObjectPtr self) { CanvasRendererOf(self).DisableRectClipping(); }

    void set_hasPopInstruction(ScriptingObjectPtr self, ScriptingBool value)
    {
        CanvasRendererOf(self).SetHasPopInstruction(ScriptingBoolToNative(value));
    }

    int32_t get_materialCount(ScriptingObjectPtr self) { return CanvasRendererOf(self).GetMaterialCount(); }
    void set_materialCount(ScriptingObjectPtr self, int32_t value) { CanvasRendererOf(self).SetMaterialCount(value); }

    void SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
    {
        UI::CanvasRenderer& renderer = CanvasRendererOf(self);
        // The renderer is fetched in a statement of its own, so self is converted before the
        // material. A null or destroyed material arrives as none.
        renderer.SetMaterial(ScriptingOptionalObjectToNative<Object>(material), index);
    }

    void set_popMaterialCount(ScriptingObjectPtr self, int32_t value) { CanvasRendererOf(self).SetPopMaterialCount(value); }

    void SetPopMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
    {
        UI::CanvasRenderer& renderer = CanvasRendererOf(self);
        renderer.SetPopMaterial(ScriptingOptionalObjectToNative<Object>(material), index);
    }

    void SetTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
    {
        UI::CanvasRenderer& renderer = CanvasRendererOf(self);
        renderer.SetTexture(ScriptingOptionalObjectToNative<Texture>(texture));
    }

    void SetAlphaTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
    {
        UI::CanvasRenderer& renderer = CanvasRendererOf(self);
        renderer.SetAlphaTexture(ScriptingOptionalObjectToNative<Texture>(texture));
    }

    void SetMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
    {
        UI::CanvasRenderer& renderer = CanvasRendererOf(self);
        renderer.SetMesh(ScriptingOptionalObjectToNative<Mesh>(mesh));
    }

    void Clear(ScriptingObjectPtr self) { CanvasRendererOf(self).Clear(); }
    ScriptingBool get_cull(ScriptingObjectPtr self) { return ScriptingBoolFromNative(CanvasRendererOf(self).GetCull()); }
    void set_cull(ScriptingObjectPtr self, ScriptingBool value) { CanvasRendererOf(self).SetCull(ScriptingBoolToNative(value)); }
    int32_t get_absoluteDepth(ScriptingObjectPtr self) { return CanvasRendererOf(self).GetAbsoluteDepth(); }
    ScriptingBool get_hasMoved(ScriptingObjectPtr self) { return ScriptingBoolFromNative(CanvasRendererOf(self).GetHasMoved()); }

    void SplitUIVertexStreamsInternal(ScriptingObjectPtr verts, ScriptingObjectPtr positions, ScriptingObjectPtr colors,
                                      ScriptingObjectPtr uv0s, ScriptingObjectPtr uv1s, ScriptingObjectPtr normals,
                                      ScriptingObjectPtr tangents)
    {
        const CoreManagedClassLookup* core = GetCoreManagedClassLookup();
        const ListIn<UIVertex> vertices(verts);
        // The table's order is the order in which lists are begun, and it differs from the
        // parameter order: normals come second. The casts further down pick streams by these
        // positions, so moving a row means changing them too.
        StreamOut streams[6] = {
            {positions, core->vector3, sizeof(Vector3f), &CopyFieldOf<Vector3f, &UIVertex::position>, nullptr},
            {normals, core->vector3, sizeof(Vector3f), &CopyFieldOf<Vector3f, &UIVertex::normal>, nullptr},
            {colors, core->color32, sizeof(ColorRGBA32), &CopyFieldOf<ColorRGBA32, &UIVertex::color>, nullptr},
            {uv0s, core->vector2, sizeof(Vector2f), &CopyFieldOf<Vector2f, &UIVertex::uv0>, nullptr},
            {uv1s, core->vector2, sizeof(Vector2f), &CopyFieldOf<Vector2f, &UIVertex::uv1>, nullptr},
            {tangents, core->vector4, sizeof(Vector4f), &CopyFieldOf<Vector4f, &UIVertex::tangent>, nullptr},
        };
        bool all = true;
        for (int k = 0; k < 6; ++k)
        {
            // A null list raises at its turn, after the streams before it are filled.
            if (streams[k].list == nullptr)
                FillStreams(streams, k, vertices);
            // With uv0s null, k is 3 here: positions, normals and colours have just been
            // completed, and this call raises for the null list. The later lists are then
            // untouched.
            streams[k].out = BeginResultsList(streams[k].list, streams[k].elementClass, streams[k].elementSize, vertices.count);
            // The call stands before this test, so each list is begun even after an earlier one
            // gave no array.
            all = all && streams[k].out != nullptr;
        }
        // If even one stream has no array, the single pass below would write through null, so the
        // streams that do have one are filled separately.
        if (!all)
        {
            FillStreams(streams, 6, vertices);
            return;
        }
        // One pass over the vertices writes every stream.
        Vector3f* position = static_cast<Vector3f*>(streams[0].out);
        Vector3f* normal = static_cast<Vector3f*>(streams[1].out);
        ColorRGBA32* color = static_cast<ColorRGBA32*>(streams[2].out);
        Vector2f* uv0 = static_cast<Vector2f*>(streams[3].out);
        Vector2f* uv1 = static_cast<Vector2f*>(streams[4].out);
        Vector4f* tangent = static_cast<Vector4f*>(streams[5].out);
        const UIVertex* from = vertices.data;
        const int32_t n = vertices.count;
        // Each source vertex is visited once for its six writes, instead of walking the whole
        // vertex array six times.
        for (int32_t i = 0; i < n; ++i)
        {
            const UIVertex& v = from[i];
            position[i] = v.position;
            normal[i] = v.normal;
            color[i] = v.color;
            uv0[i] = v.uv0;
            uv1[i] = v.uv1;
            tangent[i] = v.tangent;
        }
        for (const StreamOut& stream : streams)
            EndResultsList(stream.list, vertices.count);
    }

    void SplitIndiciesStreamsInternal(ScriptingObjectPtr verts, ScriptingObjectPtr indices)
    {
        const ListIn<UIVertex> vertices(verts);
        const int32_t n = vertices.count;  // a local: the stores may not alias it
        // Only the vertex count matters here, not the contents. If no array comes back there is
        // nothing to write, and the list is not ended either.
        int32_t* out = static_cast<int32_t*>(BeginResultsList(indices, GetCommonScriptingClasses().int32, sizeof(int32_t), n));
        if (out == nullptr)
            return;
        // Four vertices give 0, 1, 2, 3, so each vertex is referred to once, in list order.
        for (int32_t i = 0; i < n; ++i)
            out[i] = i;
        EndResultsList(indices, vertices.count);
    }

    void CreateUIVertexStreamInternal(ScriptingObjectPtr verts, ScriptingObjectPtr positions, ScriptingObjectPtr colors,
                                      ScriptingObjectPtr uv0s, ScriptingObjectPtr uv1s, ScriptingObjectPtr normals,
                                      ScriptingObjectPtr tangents, ScriptingObjectPtr indices)
    {
        // The input lists are read in place, so these views must be used before anything changes
        // those lists. The output list is written only by the last call, when reading is over.
        const ListIn<Vector3f> position(positions), normal(normals);
        const ListIn<ColorRGBA32> color(colors);
        const ListIn<Vector2f> uv0(uv0s), uv1(uv1s);
        const ListIn<Vector4f> tangent(tangents);
        const ListIn<int32_t> index(indices);

        dynamic_array<UIVertex> out(kMemTempAlloc);
        // The new elements hold no defined values, so the loop has to assign each field; a field
        // added to UIVertex needs a line there as well.
        out.resize_without_fill((size_t)index.count, true);
        for (int32_t j = 0; j < index.count; ++j)
        {
            // j is the place in the output and k the place in the streams. Indices 2, 0, 2 give
            // three vertices, the first and last being equal copies.
            const int32_t k = index.data[j];
            UIVertex& v = out[j];
            // Each stream checks k against its own count. With four positions and two colours, k =
            // 3 takes a real position and a zero colour.
            v.position = position.At(k);
            v.normal = normal.At(k);
            v.color = color.At(k);
            v.uv0 = uv0.At(k);
            v.uv1 = uv1.At(k);
            v.uv2 = v.uv3 = Vector2f(0.0f, 0.0f);
            v.tangent = tangent.At(k);
        }
        // The lookup can be null, in which case a null element class is passed on.
        const TextManagedClassLookup* text = GetTextManagedClassLookup();
        FillResultsList(verts, text != nullptr ? text->uiVertex : nullptr, sizeof(UIVertex), out.data(), index.count);
    }
}
