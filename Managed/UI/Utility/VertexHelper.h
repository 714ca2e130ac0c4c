#pragma once
// [SECTION] MorvaEngine.UI.VertexHelper: the scratch geometry a UI graphic fills
// when its mesh is rebuilt, one pooled list per vertex channel plus the triangle indices.
// Every add appends to all eight vertex lists, so their common length is the vertex count.
//   vh->Clear();  vh->AddVert(position, color, uv);  ...  vh->AddTriangle(0, 1, 2);
//   vh->FillMesh(mesh);   // ArgumentException past 64999 positions (the mesh is left cleared)
// Index arguments outside the lists raise the list's out-of-range error; after Dispose every
// call raises NullReferenceException. The streams of the mesh effects go through the canvas
// renderer's bulk converters, which carry six channels; uv2 and uv3 are kept here. Main
// thread only.

#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Math/Vector.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/UICommon.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace MorvaEngine
{
    class Mesh;
}

namespace MorvaEngine::UI
{
    class VertexHelper final : public System::Object
    {
        QUORAX_CLASS(VertexHelper, "MorvaEngine.UI", "VertexHelper", System::Object)
        QUORAX_CCTOR(VertexHelper)

    public:
        template<class T> using ListOf = System::Collections::Generic::List<T>;

        VertexHelper();
        // The mesh's streams (its first sub-mesh's indices); channels it lacks stay empty.
        explicit VertexHelper(Ref<Mesh> m);

        void Clear();
        int32_t get_currentVertCount() { return m_Positions->get_Count(); }
        int32_t get_currentIndexCount() { return m_Indices->get_Count(); }
        void PopulateUIVertex(UIVertex& vertex, int32_t i);
        void SetUIVertex(UIVertex vertex, int32_t i);
        // uv2 and uv3 are (0, 0).
        void AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal, Vector4 tangent);
        // uv1 (0, 0), the default normal and tangent.
        void AddVert(Vector3 position, Color32 color, Vector2 uv0);
        // The vertex's uv2 and uv3 are not taken.
        void AddVert(UIVertex v);
        void AddTriangle(int32_t idx0, int32_t idx1, int32_t idx2);
        // Native fast path of the graphics' own meshes: what four three-value AddVert calls and
        // then the triangles (0, 1, 2), (2, 3, 0) over the new vertices add, each list grown once.
        void AddQuad(const Vector3 (&positions)[4], Color32 color, const Vector2 (&uvs)[4]);
        // The same over the rectangle min..max at z 0: the corners min, (min.x, max.y), max,
        // (max.x, min.y), with the texture coordinates taken alike from uvMin..uvMax.
        void AddQuad(Vector2 min, Vector2 max, Color32 color, Vector2 uvMin, Vector2 uvMax);
        // What Clear and then that AddQuad leave, each list reset and written in one step.
        void ClearAndAddQuad(Vector2 min, Vector2 max, Color32 color, Vector2 uvMin, Vector2 uvMax);
        // What AddQuad over each group of four positions and texture coordinates adds, in order,
        // each list grown once; nothing for a count of 0 or below.
        void AddQuads(const Vector3* positions, const Vector2* uvs, int32_t quads, Color32 color);
        // What Clear and then that AddQuads leave.
        void ClearAndAddQuads(const Vector3* positions, const Vector2* uvs, int32_t quads, Color32 color);
        // Four vertices and the triangles (0, 1, 2), (2, 3, 0) over them.
        void AddUIVertexQuad(Ref<Array<UIVertex>> verts);
        // Appends the vertices (every channel) when the list is given, then the indices unchanged
        // when that list is given; the indices are not checked against the vertices.
        void AddUIVertexStream(Ref<ListOf<UIVertex>> verts, Ref<ListOf<int32_t>> indices);
        // Replaces the helper's geometry by the stream, three vertices a triangle (all channels
        // kept, indices 0 to n - 1); nothing for a null list.
        void AddUIVertexTriangleStream(Ref<ListOf<UIVertex>> stream);
        // Replaces the list's contents by one vertex per triangle index; nothing for a null list.
        void GetUIVertexStream(Ref<ListOf<UIVertex>> stream);
        // Clears the mesh, then writes every stream into it and recalculates its bounds.
        void FillMesh(Ref<Mesh> mesh);
        // The lists go back to their pools.
        void Dispose();

    private:
        // With clear, every list is emptied just before it is appended to. The writers fill the
        // new position and texture coordinate slots.
        template<bool clear, class WritePositions, class WriteUvs>
        void AppendQuads(int32_t quads, Color32 color, WritePositions writePositions, WriteUvs writeUvs);
        template<bool clear> void AppendQuadArrays(const Vector3* positions, const Vector2* uvs, int32_t quads, Color32 color);
        // uv2 and uv3 of the vertices the converters appended from first on (they carry six channels).
        void AppendUv23(Ref<ListOf<UIVertex>> verts, int32_t first);

        Ref<ListOf<Vector3>> m_Positions;
        Ref<ListOf<Color32>> m_Colors;
        Ref<ListOf<Vector2>> m_Uv0S;
        Ref<ListOf<Vector2>> m_Uv1S;
        Ref<ListOf<Vector2>> m_Uv2S;
        Ref<ListOf<Vector2>> m_Uv3S;
        Ref<ListOf<Vector3>> m_Normals;
        Ref<ListOf<Vector4>> m_Tangents;
        Ref<ListOf<int32_t>> m_Indices;
        static constexpr int32_t kMaxVertices = 65000;
        static inline Vector4 s_DefaultTangent;
        static inline Vector3 s_DefaultNormal;
    };
}
