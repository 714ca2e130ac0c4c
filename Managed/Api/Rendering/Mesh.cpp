/*
 * Moves vertex channels, triangle indices and combine records between managed arrays or lists and
 * the engine's mesh. The typed getters and setters choose a channel, an element format and a
 * dimension, then pass through shared helpers that check access and measure the data before one of
 * the engine calls in the middle of the file. Mesh data is not cached on this side: access, vertex
 * count and sub-mesh count are asked of the engine whenever they are needed. Index writes and
 * reads go through a separate check, which also validates the sub-mesh number. The tables at the
 * end register the types and their members with the runtime under their managed names.
 */
#include "Managed/Api/Rendering/Mesh.h"

#include <stddef.h>

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace MorvaEngine
{
    namespace
    {
        using Channel = Mesh::InternalShaderChannel;
        using Format = Mesh::InternalVertexChannelType;

        // Unwraps a reference to the raw object pointer that the engine calls take as an argument.
        QuoraxObject* O(const Ref<System::Array>& a) { return a.GetObject(); }
        // Views a typed array as the untyped System::Array that the engine setters accept. It
        // rewraps the same object, so no elements are copied.
        template<class T> Ref<System::Array> AsArray(const Ref<T>& r) { return Ref<System::Array>::FromObject(r.GetObject()); }
    }

    // [SECTION] CombineInstance
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(CombineInstance, m_SubMeshIndex) == 4 && offsetof(CombineInstance, m_Transform) == 8 &&
                      offsetof(CombineInstance, m_LightmapScaleOffset) == 72 && offsetof(CombineInstance, m_RealtimeLightmapScaleOffset) == 88,
                  "CombineMeshes reads the records through this layout");
#pragma GCC diagnostic pop

    // The record stores only a number, so it does not keep the mesh alive; the caller must hold
    // the mesh until CombineMeshes has run.
    void CombineInstance::set_mesh(Ref<Mesh> value) { m_MeshInstanceID = value.Get() != nullptr ? value->GetInstanceID() : 0; }

    // [SECTION] Vertex data
    Mesh::Mesh() { Internal_Create(Ref<Mesh>(this)); }

    // The one-argument helper fills in Format::Float and the channel's default dimension. The
    // element type given here must agree with that dimension: Vector3 for 3 floats, Vector4 for 4,
    // Vector2 for 2.
    Ref<Array<Vector3>> Mesh::get_vertices() { return GetAllocArrayFromChannel<Vector3>(Channel::Vertex); }
    void Mesh::set_vertices(Ref<Array<Vector3>> value) { SetArrayForChannel<Vector3>(Channel::Vertex, value); }
    Ref<Array<Vector3>> Mesh::get_normals() { return GetAllocArrayFromChannel<Vector3>(Channel::Normal); }
    Ref<Array<Vector4>> Mesh::get_tangents() { return GetAllocArrayFromChannel<Vector4>(Channel::Tangent); }
    Ref<Array<Vector2>> Mesh::get_uv() { return GetAllocArrayFromChannel<Vector2>(Channel::TexCoord0); }
    void Mesh::set_uv(Ref<Array<Vector2>> value) { SetArrayForChannel<Vector2>(Channel::TexCoord0, value); }
    Ref<Array<Vector2>> Mesh::get_uv2() { return GetAllocArrayFromChannel<Vector2>(Channel::TexCoord1); }
    Ref<Array<Vector2>> Mesh::get_uv3() { return GetAllocArrayFromChannel<Vector2>(Channel::TexCoord2); }
    Ref<Array<Vector2>> Mesh::get_uv4() { return GetAllocArrayFromChannel<Vector2>(Channel::TexCoord3); }
    // Color is four floats, so this writes the same channel that SetColors fills with packed
    // Color32 values; whichever runs last determines the colours.
    void Mesh::set_colors(Ref<Array<Color>> value) { SetArrayForChannel<Color>(Channel::Color, Format::Float, 4, value); }
    // Color32 needs the long form: the short one would ask for 4 floats per vertex, whereas a
    // packed colour is a single element of Format::Color.
    Ref<Array<Color32>> Mesh::get_colors32() { return GetAllocArrayFromChannel<Color32>(Channel::Color, Format::Color, 1); }
    void Mesh::SetVertices(Ref<ListOf<Vector3>> inVertices) { SetListForChannel<Vector3>(Channel::Vertex, inVertices); }
    void Mesh::SetNormals(Ref<ListOf<Vector3>> inNormals) { SetListForChannel<Vector3>(Channel::Normal, inNormals); }
    void Mesh::SetTangents(Ref<ListOf<Vector4>> inTangents) { SetListForChannel<Vector4>(Channel::Tangent, inTangents); }
    void Mesh::SetColors(Ref<ListOf<Color32>> inColors) { SetListForChannel<Color32>(Channel::Color, Format::Color, 1, inColors); }
    // The 2 is the number of floats in a Vector2 and has to follow the element type. SetUvsImpl
    // takes it before the list, GetUVsImpl after it.
    void Mesh::SetUVs(int32_t channel, Ref<ListOf<Vector2>> uvs) { SetUvsImpl<Vector2>(channel, 2, uvs); }
    void Mesh::GetUVs(int32_t channel, Ref<ListOf<Vector2>> uvs) { GetUVsImpl<Vector2>(channel, uvs, 2); }

    void Mesh::SetVertexLists(Ref<ListOf<Vector3>> positions, Ref<ListOf<Color32>> colors, Ref<ListOf<Vector2>> uv0s, Ref<ListOf<Vector2>> uv1s,
                              Ref<ListOf<Vector2>> uv2s, Ref<ListOf<Vector2>> uv3s, Ref<ListOf<Vector3>> normals,
                              Ref<ListOf<Vector4>> tangents, Ref<ListOf<int32_t>> indices)
    {
        using Any = Ref<System::Object>;
        // True means the engine has written everything, bounds included, so nothing is left to do.
        // The nine lists are passed untyped and by position; swapping two of them would still
        // compile.
        if (SetVertexListsImpl(Any(positions), Any(colors), Any(uv0s), Any(uv1s), Any(uv2s), Any(uv3s), Any(normals), Any(tangents),
                               Any(indices)))
            return;
        // Unreadable: each call reports what it may not write.
        SetVertices(positions);
        // On an unreadable mesh the eight channel setters log one error each, naming their
        // channel, and SetTriangles logs one more for the indices. Keep this order, because it is
        // also the order of the messages.
        SetColors(colors);
        SetUVs(0, uv0s);
        SetUVs(1, uv1s);
        SetUVs(2, uv2s);
        SetUVs(3, uv3s);
        SetNormals(normals);
        SetTangents(tangents);
        SetTriangles(indices, 0);
        RecalculateBounds();
    }

    // The string names the engine function by its managed signature, and the cast gives the
    // matching native one, with the object itself first for an instance method. The compiler can't
    // compare the two, so a changed parameter must be changed in both.
    int32_t Mesh::get_vertexCount() { return QUORAX_ICALL("MorvaEngine.Mesh::get_vertexCount()", int32_t (*)(QuoraxObject*))(this); }

    // [SECTION] Indices and sub-meshes
    void Mesh::set_triangles(Ref<Array<int32_t>> value)
    {
        // Only access is checked, since no single sub-mesh is addressed: -1 goes to the engine in
        // place of an index. Bounds are recalculated as part of the same call.
        if (get_canAccess())
            SetTrianglesImpl(-1, AsArray(value), SafeLength(AsArray(value)), true);
        else
            PrintErrorCantAccessMeshForIndices();
    }

    // Recalculates the bounds by default. Pass false to the longer form when several sub-meshes
    // are written in a row, then call RecalculateBounds once at the end.
    void Mesh::SetTriangles(Ref<ListOf<int32_t>> triangles, int32_t submesh) { SetTriangles(triangles, submesh, true); }

    void Mesh::SetTriangles(Ref<ListOf<int32_t>> triangles, int32_t submesh, bool calculateBounds)
    {
        // The check has already logged the reason when it fails, so the call simply ends with the
        // mesh unchanged. The item count travels beside the backing array because that array can
        // be longer: a list with 6 indices and room for 8 must send 6, or two stale slots would be
        // read as indices.
        if (CheckCanAccessSubmeshTriangles(submesh))
            SetTrianglesImpl(submesh, ExtractArrayFromList(triangles), SafeLength<int32_t>(triangles), calculateBounds);
    }

    Ref<Array<int32_t>> Mesh::GetIndices(int32_t submesh)
    {
        // A failed check yields a new empty array rather than null, so callers can read its length
        // without testing it.
        return CheckCanAccessSubmeshIndices(submesh) ? GetIndicesImpl(submesh) : Array<int32_t>::New(0);
    }

    int32_t Mesh::get_subMeshCount() { return QUORAX_ICALL("MorvaEngine.Mesh::get_subMeshCount()", int32_t (*)(QuoraxObject*))(this); }

    void Mesh::CombineMeshes(Ref<Array<CombineInstance>> combine, bool mergeSubMeshes, bool useMatrices)
    {
        // Without lightmap data the two scale and offset fields of each record are ignored and may
        // be left unset.
        CombineMeshes(combine, mergeSubMeshes, useMatrices, false);
    }

    void Mesh::CombineMeshes(Ref<Array<CombineInstance>> combine, bool mergeSubMeshes, bool useMatrices, bool hasLightmapData)
    {
        // The array object is handed over whole, and the engine reads its elements at the offsets
        // asserted above. Reordering or resizing a field of CombineInstance therefore breaks this
        // call.
        QUORAX_ICALL("MorvaEngine.Mesh::CombineMeshes(MorvaEngine.CombineInstance[],System.Boolean,System.Boolean,System.Boolean)",
                     void (*)(QuoraxObject*, QuoraxObject*, bool, bool, bool))(this, combine.GetObject(), mergeSubMeshes, useMatrices,
                                                                                 hasLightmapData);
    }

    void Mesh::RecalculateBounds() { QUORAX_ICALL("MorvaEngine.Mesh::RecalculateBounds()", void (*)(QuoraxObject*))(this); }
    void Mesh::Clear() { Clear(true); }

    void Mesh::Clear(bool keepVertexLayout)
    {
        QUORAX_ICALL("MorvaEngine.Mesh::Clear(System.Boolean)", void (*)(QuoraxObject*, bool))(this, keepVertexLayout);
    }

    // [SECTION] The engine's side
    void Mesh::Internal_Create(Ref<Mesh> self)
    {
        // Internal_Create is static, so the new mesh arrives as an ordinary argument. The
        // constructor calls it before anything else, which ties the managed object to an engine
        // mesh that the other members can then use.
        QUORAX_ICALL("MorvaEngine.Mesh::Internal_Create(MorvaEngine.Mesh)", void (*)(QuoraxObject*))(self.GetObject());
    }

    bool Mesh::get_canAccess() { return QUORAX_ICALL("MorvaEngine.Mesh::get_canAccess()", bool (*)(QuoraxObject*))(this); }

    void Mesh::PrintErrorCantAccessMesh(InternalShaderChannel channel)
    {
        // The channel crosses as a plain 32-bit integer, the underlying type of the enum. In the
        // signature string a nested type follows its outer class after a slash.
        QUORAX_ICALL("MorvaEngine.Mesh::PrintErrorCantAccessMesh(MorvaEngine.Mesh/InternalShaderChannel)", void (*)(QuoraxObject*, Channel))(
            this, channel);
    }

    void Mesh::PrintErrorCantAccessMeshForIndices()
    {
        QUORAX_ICALL("MorvaEngine.Mesh::PrintErrorCantAccessMeshForIndices()", void (*)(QuoraxObject*))(this);
    }

    void Mesh::PrintErrorBadSubmeshIndexTriangles()
    {
        QUORAX_ICALL("MorvaEngine.Mesh::PrintErrorBadSubmeshIndexTriangles()", void (*)(QuoraxObject*))(this);
    }

    void Mesh::PrintErrorBadSubmeshIndexIndices()
    {
        QUORAX_ICALL("MorvaEngine.Mesh::PrintErrorBadSubmeshIndexIndices()", void (*)(QuoraxObject*))(this);
    }

    void Mesh::SetArrayForChannelImpl(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dim, Ref<System::Array> values,
                                      int32_t arraySize)
    {
        // values is untyped, so format and dim alone tell the engine how to read its elements, and
        // arraySize how many of them count. Nothing here checks that the three agree; that is up
        // to the typed helpers.
        QUORAX_ICALL("MorvaEngine.Mesh::SetArrayForChannelImpl(MorvaEngine.Mesh/InternalShaderChannel,MorvaEngine.Mesh/"
                     "InternalVertexChannelType,System.Int32,System.Array,System.Int32)",
                     void (*)(QuoraxObject*, Channel, Format, int32_t, QuoraxObject*, int32_t))(this, channel, format, dim, O(values), arraySize);
    }

    Ref<System::Array> Mesh::GetAllocArrayFromChannelImpl(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dim)
    {
        // The result comes back untyped, and GetAllocArrayFromChannel casts it to the array type
        // its caller asked for.
        return Ref<System::Array>::FromObject(
            QUORAX_ICALL("MorvaEngine.Mesh::GetAllocArrayFromChannelImpl(MorvaEngine.Mesh/InternalShaderChannel,MorvaEngine.Mesh/"
                         "InternalVertexChannelType,System.Int32)",
                         QuoraxObject* (*)(QuoraxObject*, Channel, Format, int32_t))(this, channel, format, dim));
    }

    void Mesh::GetArrayFromChannelImpl(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dim, Ref<System::Array> values)
    {
        // Fills an array the caller supplies instead of allocating one, so the array must already
        // have room for every vertex. GetUVsImpl ensures this by resizing the list first.
        QUORAX_ICALL("MorvaEngine.Mesh::GetArrayFromChannelImpl(MorvaEngine.Mesh/InternalShaderChannel,MorvaEngine.Mesh/"
                     "InternalVertexChannelType,System.Int32,System.Array)",
                     void (*)(QuoraxObject*, Channel, Format, int32_t, QuoraxObject*))(this, channel, format, dim, O(values));
    }

    bool Mesh::HasChannel(InternalShaderChannel channel)
    {
        return QUORAX_ICALL("MorvaEngine.Mesh::HasChannel(MorvaEngine.Mesh/InternalShaderChannel)", bool (*)(QuoraxObject*, Channel))(this,
                                                                                                                                 channel);
    }

    void Mesh::ResizeList(Ref<System::Object> list, int32_t size)
    {
        // Static, so the list is the first argument and no mesh is passed.
        QUORAX_ICALL("MorvaEngine.Mesh::ResizeList(System.Object,System.Int32)", void (*)(QuoraxObject*, int32_t))(list.GetObject(), size);
    }

    Ref<System::Array> Mesh::ExtractArrayFromList(Ref<System::Object> list)
    {
        return Ref<System::Array>::FromObject(
            QUORAX_ICALL("MorvaEngine.Mesh::ExtractArrayFromList(System.Object)", QuoraxObject* (*)(QuoraxObject*))(list.GetObject()));
    }

    Ref<Array<int32_t>> Mesh::GetIndicesImpl(int32_t submesh)
    {
        return Ref<Array<int32_t>>::FromObject(
            QUORAX_ICALL("MorvaEngine.Mesh::GetIndicesImpl(System.Int32)", QuoraxObject* (*)(QuoraxObject*, int32_t))(this, submesh));
    }

    void Mesh::SetTrianglesImpl(int32_t submesh, Ref<System::Array> triangles, int32_t arraySize, bool calculateBounds)
    {
        // Performs no checks of its own; callers must have confirmed access and, for a single
        // sub-mesh, the index range.
        QUORAX_ICALL("MorvaEngine.Mesh::SetTrianglesImpl(System.Int32,System.Array,System.Int32,System.Boolean)",
                     void (*)(QuoraxObject*, int32_t, QuoraxObject*, int32_t, bool))(this, submesh, O(triangles), arraySize, calculateBounds);
    }

    bool Mesh::SetVertexListsImpl(Ref<System::Object> positions, Ref<System::Object> colors, Ref<System::Object> uv0s, Ref<System::Object> uv1s,
                                  Ref<System::Object> uv2s, Ref<System::Object> uv3s, Ref<System::Object> normals,
                                  Ref<System::Object> tangents, Ref<System::Object> indices)
    {
        using Q = QuoraxObject*;
        // Ten pointers cross: the mesh, then the nine lists in the order of the signature. The
        // result tells SetVertexLists whether it has to fall back to the separate setters.
        return QUORAX_ICALL("MorvaEngine.Mesh::SetVertexListsImpl(System.Object,System.Object,System.Object,System.Object,System.Object,"
                            "System.Object,System.Object,System.Object,System.Object)",
                            bool (*)(Q, Q, Q, Q, Q, Q, Q, Q, Q, Q))(this, positions.GetObject(), colors.GetObject(), uv0s.GetObject(),
                                                                   uv1s.GetObject(), uv2s.GetObject(), uv3s.GetObject(), normals.GetObject(),
                                                                   tangents.GetObject(), indices.GetObject());
    }

    // [SECTION] Typed channel helpers
    int32_t Mesh::DefaultDimensionForChannel(InternalShaderChannel channel)
    {
        // There is no default case, so a number cast to the enum without being a channel, such as
        // 8, leaves the switch and reaches the Throw below. A new channel needs its own case here
        // before the short helper forms can use it.
        switch (channel)
        {
            case Channel::Vertex:
            case Channel::Normal:
                return 3;
            case Channel::Color:
            case Channel::Tangent:
                return 4;
            case Channel::TexCoord0:
            case Channel::TexCoord1:
            case Channel::TexCoord2:
            case Channel::TexCoord3:
                return 2;
        }
        Throw(New<System::ArgumentException>(ApiTexts::ChannelHasNoDimension()));
    }

    Mesh::InternalShaderChannel Mesh::GetUVChannel(int32_t uvIndex)
    {
        // The unsigned cast covers both ends with one comparison: -1 becomes 4294967295 and fails
        // just as 4 does.
        if ((uint32_t)uvIndex > 3u)
            Throw(New<System::ArgumentException>(ApiTexts::UVIndexOutOfRange()));
        // Relies on TexCoord0 to TexCoord3 being numbered 3 to 6 without a gap: index 2 gives 5,
        // which is TexCoord2.
        return (InternalShaderChannel)(uvIndex + 3);
    }

    // The channel templates are defined in this source file, not in the header. The public members
    // above instantiate the types they use; another file calling one with a new element type would
    // compile but fail to link.
    template<class T>
    Ref<Array<T>> Mesh::GetAllocArrayFromChannel(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dim)
    {
        if (!get_canAccess())
        {
            PrintErrorCantAccessMesh(channel);
            return Array<T>::New(0);
        }
        // A readable mesh that lacks the channel is a normal case: it gives an empty array and
        // logs nothing. Access is tested first so that an unreadable mesh is reported as such
        // rather than passing for one without the channel.
        if (!HasChannel(channel))
            return Array<T>::New(0);
        return Cast<Array<T>>(Ref<QuoraxObject>(GetAllocArrayFromChannelImpl(channel, format, dim)));
    }

    template<class T>
    Ref<Array<T>> Mesh::GetAllocArrayFromChannel(InternalShaderChannel channel)
    {
        return GetAllocArrayFromChannel<T>(channel, Format::Float, DefaultDimensionForChannel(channel));
    }

    void Mesh::SetSizedArrayForChannel(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dim, Ref<System::Array> values,
                                       int32_t valuesCount)
    {
        // Array and list writes both meet here, which makes this the one access check for vertex
        // data written channel by channel.
        if (get_canAccess())
            SetArrayForChannelImpl(channel, format, dim, values, valuesCount);
        else
            PrintErrorCantAccessMesh(channel);
    }

    template<class T>
    void Mesh::SetArrayForChannel(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dim, Ref<Array<T>> values)
    {
        // A null array is sent with a count of 0.
        SetSizedArrayForChannel(channel, format, dim, AsArray(values), SafeLength(AsArray(values)));
    }

    template<class T>
    void Mesh::SetArrayForChannel(InternalShaderChannel channel, Ref<Array<T>> values)
    {
        SetArrayForChannel<T>(channel, Format::Float, DefaultDimensionForChannel(channel), values);
    }

    template<class T>
    void Mesh::SetListForChannel(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dim, Ref<ListOf<T>> values)
    {
        // Sends the list's backing array with its item count, not the array's length, which may
        // include unused capacity. The explicit template argument picks the list overload of
        // SafeLength over the one for arrays.
        SetSizedArrayForChannel(channel, format, dim, ExtractArrayFromList(values), SafeLength<T>(values));
    }

    template<class T>
    void Mesh::SetListForChannel(InternalShaderChannel channel, Ref<ListOf<T>> values)
    {
        SetListForChannel<T>(channel, Format::Float, DefaultDimensionForChannel(channel), values);
    }

    template<class T>
    void Mesh::SetUvsImpl(int32_t uvIndex, int32_t dim, Ref<ListOf<T>> uvs)
    {
        // GetUVChannel would throw for the same indices. Testing here first turns the bad index
        // into a logged error and an early return.
        if ((uint32_t)uvIndex > 3u)
        {
            Debug::LogError(ApiTexts::UVIndexOutOfRange());
            return;
        }
        SetListForChannel<T>(GetUVChannel(uvIndex), Format::Float, dim, uvs);
    }

    template<class T>
    void Mesh::GetUVsImpl(int32_t uvIndex, Ref<ListOf<T>> uvs, int32_t dim)
    {
        // Both arguments are validated before the list is touched, so a call that throws leaves
        // its contents as they were.
        if (uvs.Get() == nullptr)
            Throw(New<System::ArgumentNullException>(ApiTexts::UVListNull()));
        if ((uint32_t)uvIndex > 3u)
            Throw(New<System::IndexOutOfRangeException>(ApiTexts::UVIndexOutOfRange()));
        // The list ends up with one item per vertex whatever it held before: 10 items on a
        // 24-vertex mesh become 24. The backing array must be fetched after this step, since
        // growing a list can replace that array and an earlier reference would then miss the data.
        ResizeList(uvs, get_vertexCount());
        GetArrayFromChannelImpl(GetUVChannel(uvIndex), Format::Float, dim, ExtractArrayFromList(uvs));
    }

    template<class T>
    int32_t Mesh::SafeLength(Ref<ListOf<T>> values)
    {
        return values.Get() != nullptr ? values->get_Count() : 0;
    }

    int32_t Mesh::SafeLength(Ref<System::Array> values) { return values.Get() != nullptr ? values->get_Length() : 0; }

    bool Mesh::CheckCanAccessSubmesh(int32_t submesh, bool errorAboutTriangles)
    {
        // Access comes first, so an unreadable mesh gives one message about access and its
        // sub-mesh number is never judged.
        if (!get_canAccess())
        {
            PrintErrorCantAccessMeshForIndices();
            return false;
        }
        // With two sub-meshes 0 and 1 pass, while -1 and 2 fail. A negative number is rejected
        // without asking the engine for the count.
        if (submesh >= 0 && submesh < get_subMeshCount())
            return true;
        // The flag only selects the wording of the error, for triangles when writing or indices
        // when reading; the test is the same for both.
        if (errorAboutTriangles)
            PrintErrorBadSubmeshIndexTriangles();
        else
            PrintErrorBadSubmeshIndexIndices();
        return false;
    }

    // [SECTION] MeshFilter
    Ref<Mesh> MeshFilter::get_mesh()
    {
        return Ref<Mesh>::FromObject(QUORAX_ICALL("MorvaEngine.MeshFilter::get_mesh()", QuoraxObject* (*)(QuoraxObject*))(this));
    }

    void MeshFilter::set_mesh(Ref<Mesh> value)
    {
        QUORAX_ICALL("MorvaEngine.MeshFilter::set_mesh(MorvaEngine.Mesh)", void (*)(QuoraxObject*, QuoraxObject*))(this, value.GetObject());
    }
}

// The fields are registered as private, which leaves the accessors below as the public way to fill
// a record.
QUORAX_REGISTER(MorvaEngine::CombineInstance, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_MeshInstanceID, QUORAX_PRIVATE);
    QUORAX_FIELD(m_SubMeshIndex, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Transform, QUORAX_PRIVATE);
    QUORAX_FIELD(m_LightmapScaleOffset, QUORAX_PRIVATE);
    QUORAX_FIELD(m_RealtimeLightmapScaleOffset, QUORAX_PRIVATE);
    QUORAX_METHOD(set_mesh);
    QUORAX_METHOD(get_subMeshIndex);
    QUORAX_METHOD(set_subMeshIndex);
    QUORAX_METHOD(get_transform);
    QUORAX_METHOD(set_transform);
}

QUORAX_REGISTER_TYPE(MorvaEngine::Mesh::InternalShaderChannel, MorvaEngine::kImage);
QUORAX_REGISTER_TYPE(MorvaEngine::Mesh::InternalVertexChannelType, MorvaEngine::kImage);

namespace
{
    // Spells the same list reference as the header's ListOf, to keep the overload signatures below
    // short.
    template<class T> using ListRef = quorax::Ref<System::Collections::Generic::List<T>>;
}

QUORAX_REGISTER(MorvaEngine::Mesh, MorvaEngine::kImage)
{
    using MorvaEngine::CombineInstance;
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_vertices);
    QUORAX_METHOD(set_vertices);
    QUORAX_METHOD(get_normals);
    QUORAX_METHOD(get_tangents);
    QUORAX_METHOD(get_uv);
    QUORAX_METHOD(set_uv);
    QUORAX_METHOD(get_uv2);
    QUORAX_METHOD(get_uv3);
    QUORAX_METHOD(get_uv4);
    QUORAX_METHOD(set_colors);
    QUORAX_METHOD(get_colors32);
    QUORAX_METHOD(SetVertices);
    QUORAX_METHOD(SetNormals);
    QUORAX_METHOD(SetTangents);
    QUORAX_METHOD(SetColors);
    QUORAX_METHOD(SetUVs);
    QUORAX_METHOD(GetUVs);
    QUORAX_METHOD(SetVertexLists, QUORAX_PRIVATE);  // the UI's, not the scripts'
    QUORAX_METHOD(get_vertexCount);
    QUORAX_METHOD(set_triangles);
    // An overloaded name doesn't identify one function, so each form is registered with its full
    // signature, which must match the declaration in the header.
    QUORAX_OVERLOAD(SetTriangles, void(ListRef<int32_t>, int32_t));
    QUORAX_OVERLOAD(SetTriangles, void(ListRef<int32_t>, int32_t, bool));
    QUORAX_METHOD(GetIndices);
    QUORAX_METHOD(get_subMeshCount);
    QUORAX_OVERLOAD(CombineMeshes, void(Ref<quorax::Array<CombineInstance>>, bool, bool));
    QUORAX_OVERLOAD(CombineMeshes, void(Ref<quorax::Array<CombineInstance>>, bool, bool, bool));
    QUORAX_METHOD(RecalculateBounds);
    QUORAX_OVERLOAD(Clear, void());
    QUORAX_OVERLOAD(Clear, void(bool));
    // From here on the entries are internal: the engine calls and the checks behind the public
    // members, registered as private. The template helpers have no entry.
    QUORAX_METHOD(Internal_Create, QUORAX_PRIVATE);
    QUORAX_METHOD(get_canAccess, QUORAX_PRIVATE);
    QUORAX_METHOD(PrintErrorCantAccessMesh, QUORAX_PRIVATE);
    QUORAX_METHOD(PrintErrorCantAccessMeshForIndices, QUORAX_PRIVATE);
    QUORAX_METHOD(PrintErrorBadSubmeshIndexTriangles, QUORAX_PRIVATE);
    QUORAX_METHOD(PrintErrorBadSubmeshIndexIndices, QUORAX_PRIVATE);
    QUORAX_METHOD(SetArrayForChannelImpl, QUORAX_PRIVATE);
    QUORAX_METHOD(GetAllocArrayFromChannelImpl, QUORAX_PRIVATE);
    QUORAX_METHOD(GetArrayFromChannelImpl, QUORAX_PRIVATE);
    QUORAX_METHOD(HasChannel, QUORAX_PRIVATE);
    QUORAX_METHOD(ResizeList, QUORAX_PRIVATE);
    QUORAX_METHOD(ExtractArrayFromList, QUORAX_PRIVATE);
    QUORAX_METHOD(GetIndicesImpl, QUORAX_PRIVATE);
    QUORAX_METHOD(SetTrianglesImpl, QUORAX_PRIVATE);
    QUORAX_METHOD(SetVertexListsImpl, QUORAX_PRIVATE);
    QUORAX_METHOD(DefaultDimensionForChannel, QUORAX_PRIVATE);
    QUORAX_METHOD(GetUVChannel, QUORAX_PRIVATE);
    QUORAX_METHOD(SetSizedArrayForChannel, QUORAX_PRIVATE);
    QUORAX_METHOD(CheckCanAccessSubmesh, QUORAX_PRIVATE);
    QUORAX_METHOD(CheckCanAccessSubmeshTriangles, QUORAX_PRIVATE);
    QUORAX_METHOD(CheckCanAccessSubmeshIndices, QUORAX_PRIVATE);
    // Attaches the two enums registered above to Mesh as nested types, matching the slash form
    // used in the engine signatures.
    QUORAX_NESTED(MorvaEngine::Mesh::InternalShaderChannel);
    QUORAX_NESTED(MorvaEngine::Mesh::InternalVertexChannelType);
}

QUORAX_REGISTER(MorvaEngine::MeshFilter, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_mesh);
    QUORAX_METHOD(set_mesh);
}
