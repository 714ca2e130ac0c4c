#pragma once
// [SECTION] MorvaEngine.Mesh: the vertex channels, triangles and sub-meshes of an engine mesh;
// MorvaEngine.MeshFilter, the component holding the mesh a renderer draws; and
// MorvaEngine.CombineInstance (104 bytes), one input of CombineMeshes.
//   - The managed side picks each property's channel, element format and dimension, checks
//     that the mesh may be read and that sub-mesh indices are in range, and moves whole
//     arrays or lists. Lists go to the engine as their backing array and item count (no
//     copy); reading into a list resizes it in place.
//   - An unreadable mesh never raises: the engine logs and the member answers empty data or
//     writes nothing. A bad UV index raises in GetUVs and is logged by SetUVs.
//
//   channel        0 vertices  1 normals  2 colors  3..6 uv..uv4  7 tangents
//   dimension      3           3          4         2             4

#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Math/Matrix4x4.h"

namespace MorvaEngine
{
    class Mesh;

    struct CombineInstance
    {
        QUORAX_STRUCT(CombineInstance, "MorvaEngine", "CombineInstance")
        int32_t m_MeshInstanceID;              // 0
        int32_t m_SubMeshIndex;                // 4
        Matrix4x4 m_Transform;                 // 8
        Vector4 m_LightmapScaleOffset;         // 72
        Vector4 m_RealtimeLightmapScaleOffset; // 88; both read only with lightmap data

        void set_mesh(Ref<Mesh> value);  // keeps its instance ID (0 for none)
        int32_t get_subMeshIndex() const { return m_SubMeshIndex; }
        void set_subMeshIndex(int32_t value) { m_SubMeshIndex = value; }
        Matrix4x4 get_transform() const { return m_Transform; }
        void set_transform(Matrix4x4 value) { m_Transform = value; }
    };
    static_assert(sizeof(CombineInstance) == 104, "CombineMeshes reads 104-byte records");

    class Mesh final : public Object
    {
        QUORAX_CLASS(Mesh, "MorvaEngine", "Mesh", Object)

    public:
        enum class InternalShaderChannel : int32_t
        {
            Vertex = 0,
            Normal = 1,
            Color = 2,
            TexCoord0 = 3,
            TexCoord1 = 4,
            TexCoord2 = 5,
            TexCoord3 = 6,
            Tangent = 7,
        };
        friend QUORAX_ENUM(InternalShaderChannel, "MorvaEngine", "InternalShaderChannel")
        enum class InternalVertexChannelType : int32_t
        {
            Float = 0,
            Color = 2,  // 8-bit colour: Color32 data with dimension 1
        };
        friend QUORAX_ENUM(InternalVertexChannelType, "MorvaEngine", "InternalVertexChannelType")

        template<class T> using ListOf = System::Collections::Generic::List<T>;

        Mesh();

        // [SECTION] Vertex data
        Ref<Array<Vector3>> get_vertices();
        void set_vertices(Ref<Array<Vector3>> value);
        Ref<Array<Vector3>> get_normals();
        Ref<Array<Vector4>> get_tangents();
        Ref<Array<Vector2>> get_uv();
        void set_uv(Ref<Array<Vector2>> value);
        Ref<Array<Vector2>> get_uv2();
        Ref<Array<Vector2>> get_uv3();
        Ref<Array<Vector2>> get_uv4();
        void set_colors(Ref<Array<Color>> value);
        Ref<Array<Color32>> get_colors32();
        void SetVertices(Ref<ListOf<Vector3>> inVertices);
        void SetNormals(Ref<ListOf<Vector3>> inNormals);
        void SetTangents(Ref<ListOf<Vector4>> inTangents);
        void SetColors(Ref<ListOf<Color32>> inColors);
        // uvIndex 0..3 (else an error is logged and nothing written).
        void SetUVs(int32_t channel, Ref<ListOf<Vector2>> uvs);
        // ArgumentNullException for null, IndexOutOfRangeException outside 0..3.
        void GetUVs(int32_t channel, Ref<ListOf<Vector2>> uvs);
        // What SetVertices, SetColors, SetUVs 0..3, SetNormals, SetTangents, SetTriangles(indices,
        // 0) and RecalculateBounds do in that order (the same mesh, the same errors), in one
        // engine call when the mesh is readable: the UI writes a whole mesh at every rebuild.
        void SetVertexLists(Ref<ListOf<Vector3>> positions, Ref<ListOf<Color32>> colors, Ref<ListOf<Vector2>> uv0s,
                            Ref<ListOf<Vector2>> uv1s, Ref<ListOf<Vector2>> uv2s, Ref<ListOf<Vector2>> uv3s, Ref<ListOf<Vector3>> normals,
                            Ref<ListOf<Vector4>> tangents, Ref<ListOf<int32_t>> indices);
        int32_t get_vertexCount();

        // [SECTION] Indices and sub-meshes
        void set_triangles(Ref<Array<int32_t>> value);  // every sub-mesh at once
        void SetTriangles(Ref<ListOf<int32_t>> triangles, int32_t submesh);
        void SetTriangles(Ref<ListOf<int32_t>> triangles, int32_t submesh, bool calculateBounds);
        Ref<Array<int32_t>> GetIndices(int32_t submesh);  // empty for a bad sub-mesh
        int32_t get_subMeshCount();
        void CombineMeshes(Ref<Array<CombineInstance>> combine, bool mergeSubMeshes, bool useMatrices);
        void CombineMeshes(Ref<Array<CombineInstance>> combine, bool mergeSubMeshes, bool useMatrices, bool hasLightmapData);
        void RecalculateBounds();
        void Clear();  // keeps the vertex layout
        void Clear(bool keepVertexLayout);

        // [SECTION] The engine's side
        static void Internal_Create(Ref<Mesh> self);
        bool get_canAccess();
        void PrintErrorCantAccessMesh(InternalShaderChannel channel);
        void PrintErrorCantAccessMeshForIndices();
        void PrintErrorBadSubmeshIndexTriangles();
        void PrintErrorBadSubmeshIndexIndices();
        void SetArrayForChannelImpl(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dim, Ref<System::Array> values,
                                    int32_t arraySize);
        Ref<System::Array> GetAllocArrayFromChannelImpl(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dim);
        void GetArrayFromChannelImpl(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dim, Ref<System::Array> values);
        bool HasChannel(InternalShaderChannel channel);
        static void ResizeList(Ref<System::Object> list, int32_t size);
        static Ref<System::Array> ExtractArrayFromList(Ref<System::Object> list);
        Ref<Array<int32_t>> GetIndicesImpl(int32_t submesh);
        void SetTrianglesImpl(int32_t submesh, Ref<System::Array> triangles, int32_t arraySize, bool calculateBounds);
        // False, having written nothing, for an unreadable mesh.
        bool SetVertexListsImpl(Ref<System::Object> positions, Ref<System::Object> colors, Ref<System::Object> uv0s,
                                Ref<System::Object> uv1s, Ref<System::Object> uv2s, Ref<System::Object> uv3s, Ref<System::Object> normals,
                                Ref<System::Object> tangents, Ref<System::Object> indices);

        // [SECTION] Typed channel helpers
        // ArgumentException for a channel without a dimension.
        static int32_t DefaultDimensionForChannel(InternalShaderChannel channel);
        // n + 3 for n in 0..3; ArgumentException otherwise.
        static InternalShaderChannel GetUVChannel(int32_t uvIndex);
        template<class T> Ref<Array<T>> GetAllocArrayFromChannel(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dim);
        template<class T> Ref<Array<T>> GetAllocArrayFromChannel(InternalShaderChannel channel);
        void SetSizedArrayForChannel(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dim, Ref<System::Array> values,
                                     int32_t valuesCount);
        template<class T> void SetArrayForChannel(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dim, Ref<Array<T>> values);
        template<class T> void SetArrayForChannel(InternalShaderChannel channel, Ref<Array<T>> values);
        template<class T> void SetListForChannel(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dim, Ref<ListOf<T>> values);
        template<class T> void SetListForChannel(InternalShaderChannel channel, Ref<ListOf<T>> values);
        template<class T> void SetUvsImpl(int32_t uvIndex, int32_t dim, Ref<ListOf<T>> uvs);
        template<class T> void GetUVsImpl(int32_t uvIndex, Ref<ListOf<T>> uvs, int32_t dim);
        template<class T> static int32_t SafeLength(Ref<ListOf<T>> values);  // 0 for null
        static int32_t SafeLength(Ref<System::Array> values);                 // 0 for null
        bool CheckCanAccessSubmesh(int32_t submesh, bool errorAboutTriangles);
        bool CheckCanAccessSubmeshTriangles(int32_t submesh) { return CheckCanAccessSubmesh(submesh, true); }
        bool CheckCanAccessSubmeshIndices(int32_t submesh) { return CheckCanAccessSubmesh(submesh, false); }
    };

    class MeshFilter final : public Component
    {
        QUORAX_CLASS(MeshFilter, "MorvaEngine", "MeshFilter", Component)

    public:
        Ref<Mesh> get_mesh();
        void set_mesh(Ref<Mesh> value);
    };
}
