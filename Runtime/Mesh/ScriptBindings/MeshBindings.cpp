/*
 * Moves vertex, index and combine data between managed arrays or lists and a native Mesh. Writes
 * go through Elements, which turns a managed array and a requested size into a pointer and a
 * clamped count; reads go through ReadElementFor, which picks the managed class, vertex format and
 * byte size of an element. The setters hand the mesh pointers straight into managed storage, so
 * the element size given here has to match what the mesh setter expects. Nothing is kept between
 * calls: each entry resolves its mesh anew. SetVertexListsImpl and RecalculateBounds test
 * readability themselves, while the plain channel calls leave that to their caller or to the mesh.
 */
#include "Runtime/Mesh/ScriptBindings/MeshBindings.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshCombination.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedManager.h"

namespace
{
    // The result is dereferenced at once, so this relies on the conversion not returning for a
    // null or destroyed object. Code that has to cope with a missing mesh uses the optional
    // conversion instead, as LogBadSubmesh does.
    Mesh& MeshOf(ScriptingObjectPtr self) { return *ScriptingObjectToNative<Mesh>(self); }

    // The first %s takes the name of the data and the second the mesh name; LogCantAccess must
    // pass them in that order.
    const char kCantAccess[] = "Not allowed to access %s on mesh '%s' (isReadable is false; Read/Write must be enabled in import settings)";

    // What one channel element is in a managed array: its class and its vertex format.
    struct ChannelElement
    {
        // The three fields have to agree: the managed array is allocated and addressed by klass
        // and size, while the mesh writes into it by format.
        ScriptingClassPtr klass;
        VertexChannelFormatAndDimension format;
        // Bytes of one whole element, not of one component: three floats give 12.
        uint32_t size;
    };

    // The element a channel request reads into: Color32 or Color for the colour channel,
    // else Vector2, Vector3 or Vector4 by dimension. False for any other dimension.
    bool ReadElementFor(int32_t channel, int32_t format, int32_t dim, ChannelElement& out)
    {
        const CoreManagedClassLookup* core = GetCoreManagedClassLookup();
        // The colour channel is tested before the dimension because dim is ignored for it.
        if (channel == kShaderChannelColor)
        {
            // A non-zero format selects four-byte colours, zero selects four floats (16 bytes).
            // SetArrayForChannelImpl makes the same test, so a read and a write with equal format
            // use the same element type.
            if (format != 0)
                out = {core->color32, {kChannelFormatColor, 4}, 4};
            else
                out = {core->color, {kChannelFormatFloat, 4}, 16};
            return true;
        }
        switch (dim)
        {
            case 2: out = {core->vector2, {kChannelFormatFloat, 2}, 8}; return true;
            case 3: out = {core->vector3, {kChannelFormatFloat, 3}, 12}; return true;
            case 4: out = {core->vector4, {kChannelFormatFloat, 4}, 16}; return true;
            // out is left unset here, so callers must return without touching it.
            default: return false;
        }
    }

    // A channel's elements from a managed array: the data (null for a null array) and the
    // count, clamped to what the array holds.
    struct ArrayElements
    {
        // Points into the managed array itself, not to a copy.
        const void* data;
        uint32_t count;
    };
    ArrayElements Elements(ScriptingArrayPtr values, int32_t arraySize, size_t elementSize)
    {
        // A null array leaves early because there is no element 0 whose address could be taken.
        if (values == nullptr)
            return {nullptr, 0};
        // The count is limited to the array: asking for 10 elements of an array that holds 6 gives
        // 6, so the mesh does not read past the end.
        return {ScriptingArrayElementAddress(values, elementSize, 0), (uint32_t)ScriptingArrayClampCount(values, arraySize, elementSize)};
    }

    void LogBadSubmesh(ScriptingObjectPtr self, const char* message)
    {
        // The optional conversion may give null; the message is then still logged, only without an
        // object attached.
        const Mesh* mesh = ScriptingOptionalObjectToNative<Mesh>(self);
        ErrorStringObject(message, mesh != nullptr ? mesh->GetInstanceID() : kInstanceIDNone);
    }

    void LogCantAccess(const Mesh& mesh, const char* what)
    {
        // The formatted temporary lives until the end of this statement, which keeps the c_str()
        // pointer valid during the call.
        ErrorStringObject(Format(kCantAccess, what, mesh.GetName()).c_str(), mesh.GetInstanceID());
    }
}

namespace MeshBindings
{
    void Internal_Create(ScriptingObjectPtr mono)
    {
        Object* object = Object::CreateInstanceOfType(::TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
            return;
        // Reset runs before the object is completed for mono, so script code does not meet a mesh
        // that has yet to be reset. When creation failed above, mono is left without a native
        // object.
        object->Reset();
        CompleteObjectCreatedFromScript(mono, *object);
    }

    void Clear(ScriptingObjectPtr self, ScriptingBool keepVertexLayout) { MeshOf(self).Clear(ScriptingBoolToNative(keepVertexLayout)); }
    ScriptingBool get_canAccess(ScriptingObjectPtr self) { return ScriptingBoolFromNative(MeshOf(self).GetIsReadable()); }

    void PrintErrorCantAccessMesh(ScriptingObjectPtr self, int32_t channel)
    {
        const Mesh& mesh = MeshOf(self);
        // A channel without a script name logs nothing.
        if (const char* name = GetMeshChannelScriptName(channel))
            LogCantAccess(mesh, name);
    }

    void PrintErrorCantAccessMeshForIndices(ScriptingObjectPtr self) { LogCantAccess(MeshOf(self), "triangles/indices"); }

    void PrintErrorBadSubmeshIndexTriangles(ScriptingObjectPtr self)
    {
        LogBadSubmesh(self, "Failed getting triangles. Submesh index is out of bounds.");
    }

    void PrintErrorBadSubmeshIndexIndices(ScriptingObjectPtr self)
    {
        LogBadSubmesh(self, "Failed getting indices. Submesh index is out of bounds.");
    }

    ScriptingBool HasChannel(ScriptingObjectPtr self, int32_t channel)
    {
        const Mesh& mesh = MeshOf(self);
        // The range is checked before GetChannel, which is indexed by this number; an unknown
        // channel simply counts as absent.
        if (channel < 0 || channel >= kShaderChannelCount)
            return 0;
        // A channel is present when its dimension is non-zero, whatever its format.
        return ScriptingBoolFromNative(mesh.GetVertexData().GetChannel(channel).dimension != 0);
    }

    // The channel decides the element type. format matters only for colours and dim only for
    // texture coordinates; positions and normals are read as three floats and tangents as four,
    // whatever dim says. A null array reaches the mesh as a null pointer with count 0.
    void SetArrayForChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format, int32_t dim, ScriptingArrayPtr values,
                                int32_t arraySize)
    {
        Mesh& mesh = MeshOf(self);
        switch (channel)
        {
            case kShaderChannelVertex:
            {
                const ArrayElements e = Elements(values, arraySize, sizeof(Vector3f));
                mesh.SetVertices(static_cast<const Vector3f*>(e.data), e.count);
                return;
            }
            case kShaderChannelNormal:
            {
                const ArrayElements e = Elements(values, arraySize, sizeof(Vector3f));
                mesh.SetNormals(static_cast<const Vector3f*>(e.data), e.count);
                return;
            }
            case kShaderChannelColor:
                if (format != 0)
                {
                    const ArrayElements e = Elements(values, arraySize, sizeof(ColorRGBA32));
                    mesh.SetColors32(static_cast<const ColorRGBA32*>(e.data), e.count);
                }
                else
                {
                    const ArrayElements e = Elements(values, arraySize, sizeof(ColorRGBAf));
                    mesh.SetColors(static_cast<const ColorRGBAf*>(e.data), e.count);
                }
                return;
            case kShaderChannelTangent:
            {
                const ArrayElements e = Elements(values, arraySize, sizeof(Vector4f));
                mesh.SetTangents(static_cast<const Vector4f*>(e.data), e.count);
                return;
            }
            default:
                // Four texture coordinate sets with two to four floats are accepted, and other
                // requests fall through without effect. For example, the third set with dim 3
                // reads 12-byte elements and calls SetUv(2, data, 3, count).
                if (channel >= kShaderChannelTexCoord0 && channel <= kShaderChannelTexCoord0 + 3 && dim >= 2 && dim <= 4)
                {
                    const ArrayElements e = Elements(values, arraySize, sizeof(float) * (size_t)dim);
                    mesh.SetUv(channel - kShaderChannelTexCoord0, static_cast<const float*>(e.data), dim, e.count);
                }
                return;
        }
    }

    ScriptingArrayPtr GetAllocArrayFromChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format, int32_t dim)
    {
        const Mesh& mesh = MeshOf(self);
        ChannelElement element;
        // The element is chosen before allocating, so an unsupported dimension returns null and
        // creates no array.
        if (!ReadElementFor(channel, format, dim, element))
            return nullptr;
        // The array gets one element per vertex: 24 vertices read with dim 3 give 24 Vector3
        // elements. The same count goes to GetChannel, so allocation and copy cover the same
        // range.
        const uint32_t count = mesh.GetVertexCount();
        ScriptingArrayPtr array = ScriptingArrayNew(element.klass, element.size, (int32_t)count);
        // A failed allocation skips the copy and returns null to the caller.
        if (array != nullptr)
            mesh.GetChannel(channel, element.format, ScriptingArrayElementAddress(array, element.size, 0), count);
        return array;
    }

    void GetArrayFromChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format, int32_t dim, ScriptingArrayPtr values)
    {
        const Mesh& mesh = MeshOf(self);
        ChannelElement element;
        // With a null array or an unsupported dimension the call does nothing.
        if (values == nullptr || !ReadElementFor(channel, format, dim, element))
            return;
        // Here the vertex count is the request and the caller's array the limit. With 24 vertices,
        // an array of 10 receives 10 elements, and an array of 30 receives 24 and keeps its last 6
        // as they were.
        const int32_t count = ScriptingArrayClampCount(values, (int32_t)mesh.GetVertexCount(), element.size);
        mesh.GetChannel(channel, element.format, ScriptingArrayElementAddress(values, element.size, 0), (uint32_t)count);
    }

    ScriptingArrayPtr GetIndicesImpl(ScriptingObjectPtr self, int32_t submesh)
    {
        const Mesh& mesh = MeshOf(self);
        // The indices go through temporary memory because their number is known only after the
        // mesh has answered, and the managed array is allocated at exactly that length.
        dynamic_array<int32_t> indices(kMemTempAlloc);
        mesh.GetIndices(indices, (uint32_t)submesh);
        ScriptingArrayPtr array = ScriptingArrayNew(GetManagedManager().GetCommonClasses().int32, sizeof(int32_t), (int32_t)indices.size());
        // An empty result skips the copy, as a zero-length array has no element 0 to address; the
        // caller then gets an empty array, not null.
        if (array != nullptr && !indices.empty())
            memcpy(ScriptingArrayElementAddress(array, sizeof(int32_t), 0), indices.data(), indices.size() * sizeof(int32_t));
        return array;
    }

    ScriptingBool SetTrianglesImpl(ScriptingObjectPtr self, int32_t submesh, ScriptingArrayPtr triangles, int32_t arraySize,
                                   ScriptingBool calculateBounds)
    {
        Mesh& mesh = MeshOf(self);
        // A null array keeps its count, so that the mesh refuses it ("triangles is NULL").
        const ArrayElements e = triangles != nullptr ? Elements(triangles, arraySize, sizeof(int32_t))
                                                     : ArrayElements{nullptr, arraySize > 0 ? (uint32_t)arraySize : 0u};
        // With a null array and arraySize 6 the mesh receives a null pointer and count 6, which it
        // can tell from an empty array with count 0. A negative size becomes 0 instead of a huge
        // unsigned number.
        return ScriptingBoolFromNative(
            mesh.SetTriangles(static_cast<const int32_t*>(e.data), e.count, submesh, ScriptingBoolToNative(calculateBounds)));
    }

    ScriptingBool SetVertexListsImpl(ScriptingObjectPtr self, ScriptingObjectPtr positions, ScriptingObjectPtr colors,
                                     ScriptingObjectPtr uv0s, ScriptingObjectPtr uv1s, ScriptingObjectPtr uv2s, ScriptingObjectPtr uv3s,
                                     ScriptingObjectPtr normals, ScriptingObjectPtr tangents, ScriptingObjectPtr indices)
    {
        Mesh& mesh = MeshOf(self);
        // Tested once before the first setter, so an unreadable mesh is left unchanged and the
        // caller learns of it from the false result alone.
        if (!mesh.GetIsReadable())
            return ScriptingBoolFromNative(false);
        int32_t count = 0;
        // data and count are reused for each list, so every pair must be passed on before the next
        // read replaces it. Positions go first because the other channels and the triangles refer
        // to those vertices.
        const void* data = ScriptingListReadInPlace(positions, sizeof(Vector3f), count);
        mesh.SetVertices(static_cast<const Vector3f*>(data), (uint32_t)count);
        data = ScriptingListReadInPlace(colors, sizeof(ColorRGBA32), count);
        mesh.SetColors32(static_cast<const ColorRGBA32*>(data), (uint32_t)count);
        ScriptingObjectPtr uvs[4] = {uv0s, uv1s, uv2s, uv3s};
        for (int32_t i = 0; i < 4; ++i)
        {
            // This path takes two floats per texture coordinate (8 bytes) for all four sets; wider
            // coordinates have to go through SetArrayForChannelImpl.
            data = ScriptingListReadInPlace(uvs[i], 2 * sizeof(float), count);
            mesh.SetUv(i, static_cast<const float*>(data), 2, (uint32_t)count);
        }
        data = ScriptingListReadInPlace(normals, sizeof(Vector3f), count);
        mesh.SetNormals(static_cast<const Vector3f*>(data), (uint32_t)count);
        data = ScriptingListReadInPlace(tangents, sizeof(Vector4f), count);
        mesh.SetTangents(static_cast<const Vector4f*>(data), (uint32_t)count);
        // The triangles go to sub-mesh 0, which exists only when the count is above zero.
        // Otherwise the index list is not read, an error is logged and the vertex channels set
        // above stay in place.
        if (mesh.GetSubMeshCount() > 0)
        {
            data = ScriptingListReadInPlace(indices, sizeof(int32_t), count);
            mesh.SetTriangles(static_cast<const int32_t*>(data), (uint32_t)count, 0, true);
        }
        else
            LogBadSubmesh(self, "Failed getting triangles. Submesh index is out of bounds.");
        // Also covers the branch without a sub-mesh, where no SetTriangles call has asked for new
        // bounds.
        mesh.RecalculateBounds();
        // True means that the mesh was readable and the lists were passed on; the result of
        // SetTriangles is not part of it.
        return ScriptingBoolFromNative(true);
    }

    void ResizeList(ScriptingObjectPtr list, int32_t size) { ScriptingListSetCount(list, size); }
    // A list's item array can be longer than the list's count, so code that uses it needs the
    // count as well.
    ScriptingArrayPtr ExtractArrayFromList(ScriptingObjectPtr list) { return ScriptingListGetItems(list); }

    void RecalculateBounds(ScriptingObjectPtr self)
    {
        Mesh& mesh = MeshOf(self);
        // The check is made here because this entry reports the refusal with its own message.
        if (mesh.GetIsReadable())
            mesh.RecalculateBounds();
        else
            ErrorStringObject(Format("Not allowed to call RecalculateBounds() on mesh '%s'", mesh.GetName()).c_str(), mesh.GetInstanceID());
    }

    int32_t get_vertexCount(ScriptingObjectPtr self) { return (int32_t)MeshOf(self).GetVertexCount(); }
    int32_t get_subMeshCount(ScriptingObjectPtr self) { return (int32_t)MeshOf(self).GetSubMeshCount(); }

    void CombineMeshes(ScriptingObjectPtr self, ScriptingArrayPtr instances, ScriptingBool mergeSubMeshes,
                       ScriptingBool useMatrices, ScriptingBool hasLightmapData)
    {
        // The managed record: mesh instance ID, sub-mesh index, transform, two scale-offsets.
        struct ManagedCombineInstance
        {
            // Field order and types mirror the managed struct, whose array memory is read directly
            // through this type; a change on one side needs the same change on the other.
            int32_t meshInstanceID;
            int32_t subMeshIndex;
            Matrix4x4f transform;
            Vector4f lightmapScaleOffset;
            Vector4f realtimeLightmapScaleOffset;
        };
        // 4 + 4 + 64 + 16 + 16 = 104 bytes. The check catches a changed size, but not two fields
        // of equal size trading places.
        static_assert(sizeof(ManagedCombineInstance) == 104, "the managed CombineInstance layout");
        const int32_t count = ScriptingArrayLength(instances);
        dynamic_array<CombineInstance> native(kMemTempAlloc);
        // Every entry starts from the default CombineInstance, which is what the lightmap fields
        // keep when no lightmap data is passed. A count of zero or less gives an empty array, and
        // the loop below does not run.
        native.resize(count > 0 ? (size_t)count : 0, CombineInstance());
        for (int32_t i = 0; i < count; ++i)
        {
            const ManagedCombineInstance& from =
                *static_cast<const ManagedCombineInstance*>(ScriptingArrayElementAddress(instances, sizeof(ManagedCombineInstance), i));
            CombineInstance& to = native[(size_t)i];
            // The instance ID is resolved to a mesh pointer here. No entry is dropped, so native
            // indices and count stay equal to those of the managed array.
            to.mesh = PPtr<Mesh>::FromInstanceID(from.meshInstanceID).Get();
            to.subMeshIndex = from.subMeshIndex;
            to.transform = from.transform;
            if (hasLightmapData)
            {
                to.lightmapScaleOffset = from.lightmapScaleOffset;
                to.realtimeLightmapScaleOffset = from.realtimeLightmapScaleOffset;
            }
        }
        // The records live in temporary memory that is freed on return, so they are valid only
        // during this call.
        MeshOf(self).CombineMeshes(native.data(), native.size(), mergeSubMeshes != 0, useMatrices != 0);
    }
}
