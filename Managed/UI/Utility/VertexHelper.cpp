#include "Managed/UI/Utility/VertexHelper.h"

#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Utility/ObjectPool.h"

#include <emmintrin.h>
#include <type_traits>

namespace MorvaEngine::UI
{
    void VertexHelper::StaticConstructor()
    {
        s_DefaultTangent = Vector4(1.0f, 0.0f, 0.0f, -1.0f);
        s_DefaultNormal = Vector3(0.0f, 0.0f, -1.0f);
    }

    VertexHelper::VertexHelper()
    {
        TypeInit<VertexHelper>();
        m_Positions = ListPool<Vector3>::Get();
        m_Colors = ListPool<Color32>::Get();
        m_Uv0S = ListPool<Vector2>::Get();
        m_Uv1S = ListPool<Vector2>::Get();
        m_Uv2S = ListPool<Vector2>::Get();
        m_Uv3S = ListPool<Vector2>::Get();
        m_Normals = ListPool<Vector3>::Get();
        m_Tangents = ListPool<Vector4>::Get();
        m_Indices = ListPool<int32_t>::Get();
    }

    VertexHelper::VertexHelper(Ref<Mesh> m) : VertexHelper()
    {
        m_Positions->AddRange(m->get_vertices());
        m_Colors->AddRange(m->get_colors32());
        m_Uv0S->AddRange(m->get_uv());
        m_Uv1S->AddRange(m->get_uv2());
        m_Uv2S->AddRange(m->get_uv3());
        m_Uv3S->AddRange(m->get_uv4());
        m_Normals->AddRange(m->get_normals());
        m_Tangents->AddRange(m->get_tangents());
        m_Indices->AddRange(m->GetIndices(0));
    }

    void VertexHelper::FillMesh(Ref<Mesh> mesh)
    {
        mesh->Clear();
        if (m_Positions->get_Count() >= kMaxVertices)
            Throw(New<System::ArgumentException>(UITexts::TooManyVertices()));
        // The channels, the triangles and the bounds in one engine call.
        mesh->SetVertexLists(m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Uv2S, m_Uv3S, m_Normals, m_Tangents, m_Indices);
    }

    void VertexHelper::Clear()
    {
        m_Positions->Clear();
        m_Colors->Clear();
        m_Uv0S->Clear();
        m_Uv1S->Clear();
        m_Uv2S->Clear();
        m_Uv3S->Clear();
        m_Normals->Clear();
        m_Tangents->Clear();
        m_Indices->Clear();
    }

    void VertexHelper::PopulateUIVertex(UIVertex& vertex, int32_t i)
    {
        vertex.position = m_Positions->get_Item(i);
        vertex.color = m_Colors->get_Item(i);
        vertex.uv0 = m_Uv0S->get_Item(i);
        vertex.uv1 = m_Uv1S->get_Item(i);
        vertex.uv2 = m_Uv2S->get_Item(i);
        vertex.uv3 = m_Uv3S->get_Item(i);
        vertex.normal = m_Normals->get_Item(i);
        vertex.tangent = m_Tangents->get_Item(i);
    }

    void VertexHelper::SetUIVertex(UIVertex vertex, int32_t i)
    {
        m_Positions->set_Item(i, vertex.position);
        m_Colors->set_Item(i, vertex.color);
        m_Uv0S->set_Item(i, vertex.uv0);
        m_Uv1S->set_Item(i, vertex.uv1);
        m_Uv2S->set_Item(i, vertex.uv2);
        m_Uv3S->set_Item(i, vertex.uv3);
        m_Normals->set_Item(i, vertex.normal);
        m_Tangents->set_Item(i, vertex.tangent);
    }

    // Every graphic rebuild adds its vertices here: the eight appends are inlined.
    [[gnu::flatten]] void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal, Vector4 tangent)
    {
        m_Positions->Add(position);
        m_Colors->Add(color);
        m_Uv0S->Add(uv0);
        m_Uv1S->Add(uv1);
        m_Uv2S->Add(Vector2(0.0f, 0.0f));
        m_Uv3S->Add(Vector2(0.0f, 0.0f));
        m_Normals->Add(normal);
        m_Tangents->Add(tangent);
    }

    [[gnu::flatten]] void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0)
    {
        AddVert(position, color, uv0, Vector2(0.0f, 0.0f), s_DefaultNormal, s_DefaultTangent);
    }

    void VertexHelper::AddVert(UIVertex v) { AddVert(v.position, v.color, v.uv0, v.uv1, v.normal, v.tangent); }

    [[gnu::flatten]] void VertexHelper::AddTriangle(int32_t idx0, int32_t idx1, int32_t idx2)
    {
        m_Indices->Add(idx0);
        m_Indices->Add(idx1);
        m_Indices->Add(idx2);
    }

    namespace
    {
        // Appends four elements to the list, each made by at(i). The list is written before
        // the next one is grown, so no slot pointer outlives its list's growth.
        template<class T, class At>
        [[gnu::always_inline]] inline void AppendFour(System::Collections::Generic::List<T>& list, At at)
        {
            T* slots = list.AppendSlots(4);
            slots[0] = at(0);
            slots[1] = at(1);
            slots[2] = at(2);
            slots[3] = at(3);
        }

        // The two triangles of the quad whose first vertex is start.
        [[gnu::always_inline]] inline void WriteQuadIndices(int32_t* slots, int32_t start)
        {
            slots[0] = start;
            slots[1] = start + 1;
            slots[2] = start + 2;
            slots[3] = start + 2;
            slots[4] = start + 3;
            slots[5] = start;
        }

        [[gnu::always_inline]] inline void AppendQuadIndices(System::Collections::Generic::List<int32_t>& indices, int32_t start)
        {
            WriteQuadIndices(indices.AppendSlots(6), start);
        }
    }

    namespace
    {
        // The list's n new slots, after emptying it when clear. Where the capacity is known to
        // suffice, the compiler folds Clear and AppendSlots into one count and version store.
        template<bool clear, class T>
        [[gnu::always_inline]] inline T* SlotsOf(System::Collections::Generic::List<T>& list, int32_t n)
        {
            if constexpr (clear)
            {
                if (__builtin_expect(list.get_Capacity() >= n, 1))
                {
                    list.Clear();
                    return list.AppendSlots(n);
                }
                list.Clear();
            }
            return list.AppendSlots(n);
        }
    }

    // The quads' vertices (the 4 * quads positions and texture coordinates the writers put in
    // their slots) with the three-value AddVert's defaults, and two triangles a quad, each list
    // grown once for all of them.
    template<bool clear, class WritePositions, class WriteUvs>
    [[gnu::always_inline]] inline void VertexHelper::AppendQuads(int32_t quads, Color32 color, WritePositions writePositions, WriteUvs writeUvs)
    {
        // Dereferenced in the order AddVert takes them: after Dispose the first one throws.
        ListOf<Vector3>& positionList = *m_Positions;
        const int32_t n = 4 * quads;
        const int32_t start = clear ? 0 : positionList.get_Count();
        writePositions(SlotsOf<clear>(positionList, n));
        {
            // Word stores: the compiler otherwise rebuilds the colour byte by byte.
            uint32_t bits;
            static_assert(sizeof(Color32) == sizeof(bits));
            __builtin_memcpy(&bits, &color, sizeof(bits));
            Color32* slots = SlotsOf<clear>(*m_Colors, n);
            for (int32_t i = 0; i < n; ++i)
                __builtin_memcpy(static_cast<void*>(slots + i), &bits, sizeof(bits));
        }
        writeUvs(SlotsOf<clear>(*m_Uv0S, n));
        const auto zeros = [n](ListOf<Vector2>& list)
        {
            Vector2* slots = SlotsOf<clear>(list, n);
            for (int32_t i = 0; i < n; ++i)
                slots[i] = Vector2(0.0f, 0.0f);
        };
        zeros(*m_Uv1S);
        zeros(*m_Uv2S);
        zeros(*m_Uv3S);
        {
            const Vector3 normal = s_DefaultNormal;
            Vector3* slots = SlotsOf<clear>(*m_Normals, n);
            for (int32_t i = 0; i < n; ++i)
                slots[i] = normal;
        }
        {
            const Vector4 tangent = s_DefaultTangent;
            Vector4* slots = SlotsOf<clear>(*m_Tangents, n);
            for (int32_t i = 0; i < n; ++i)
                slots[i] = tangent;
        }
        int32_t* slots = SlotsOf<clear>(*m_Indices, 6 * quads);
        for (int32_t q = 0; q < quads; ++q)
            WriteQuadIndices(slots + 6 * q, start + 4 * q);
    }

    namespace
    {
        // Writers of n elements copied from an array: one block copy, in whole vectors where
        // the count is known when inlined (element by element the compiler loops per element).
        template<class T> struct CopyFrom
        {
            const T* from;
            int32_t n;
            [[gnu::always_inline]] void operator()(T* slots) const
            {
                static_assert(std::is_trivially_copyable_v<T>);
                __builtin_memcpy(static_cast<void*>(slots), from, sizeof(T) * (size_t)n);
            }
        };

        typedef float Float4 __attribute__((vector_size(16)));

        // Lanes (min.x, min.y, max.x, max.y). Moved as whole 64-bit halves: built lane by lane,
        // the compiler takes each pair apart through integer registers.
        [[gnu::always_inline]] inline Float4 Lanes(Vector2 min, Vector2 max)
        {
            static_assert(sizeof(Vector2) == sizeof(double));
            double low, high;
            __builtin_memcpy(&low, &min, sizeof(low));
            __builtin_memcpy(&high, &max, sizeof(high));
            return (Float4)_mm_set_pd(high, low);
        }

        // The corners min, (min.x, max.y), max, (max.x, min.y) of the rectangle at z 0: twelve
        // floats in three shuffled stores instead of twelve single ones.
        struct RectPositions
        {
            Float4 rect;
            [[gnu::always_inline]] void operator()(Vector3* slots) const
            {
                static_assert(sizeof(Vector3) == 12);
                // With rect (a, b, c, d) = (min.x, min.y, max.x, max.y): (a, b, 0, a), (d, 0, c, d),
                // (0, c, b, 0), two shuffles each.
                const __m128 r = (__m128)rect, zero = _mm_setzero_ps();
                const __m128 aa00 = _mm_shuffle_ps(r, zero, _MM_SHUFFLE(0, 0, 0, 0));
                const __m128 dd00 = _mm_shuffle_ps(r, zero, _MM_SHUFFLE(0, 0, 3, 3));
                const __m128 zzcb = _mm_shuffle_ps(zero, r, _MM_SHUFFLE(1, 2, 0, 0));
                const __m128 a = _mm_shuffle_ps(r, aa00, _MM_SHUFFLE(0, 2, 1, 0));
                const __m128 b = _mm_shuffle_ps(dd00, r, _MM_SHUFFLE(3, 2, 2, 0));
                const __m128 c = _mm_shuffle_ps(zzcb, zzcb, _MM_SHUFFLE(0, 3, 2, 0));
                char* out = reinterpret_cast<char*>(slots);
                __builtin_memcpy(out, &a, 16);
                __builtin_memcpy(out + 16, &b, 16);
                __builtin_memcpy(out + 32, &c, 16);
            }
        };

        // The texture coordinates of the same corners.
        struct RectUvs
        {
            Float4 rect;
            [[gnu::always_inline]] void operator()(Vector2* slots) const
            {
                static_assert(sizeof(Vector2) == 8);
                const __m128 r = (__m128)rect;
                const __m128 a = _mm_shuffle_ps(r, r, _MM_SHUFFLE(3, 0, 1, 0));  // (a, b, a, d)
                const __m128 b = _mm_shuffle_ps(r, r, _MM_SHUFFLE(1, 2, 3, 2));  // (c, d, c, b)
                char* out = reinterpret_cast<char*>(slots);
                __builtin_memcpy(out, &a, 16);
                __builtin_memcpy(out + 16, &b, 16);
            }
        };
    }

    void VertexHelper::AddQuad(const Vector3 (&positions)[4], Color32 color, const Vector2 (&uvs)[4])
    {
        AppendQuads<false>(1, color, CopyFrom<Vector3>{ positions, 4 }, CopyFrom<Vector2>{ uvs, 4 });
    }

    void VertexHelper::AddQuad(Vector2 min, Vector2 max, Color32 color, Vector2 uvMin, Vector2 uvMax)
    {
        AppendQuads<false>(1, color, RectPositions{ Lanes(min, max) }, RectUvs{ Lanes(uvMin, uvMax) });
    }

    void VertexHelper::ClearAndAddQuad(Vector2 min, Vector2 max, Color32 color, Vector2 uvMin, Vector2 uvMax)
    {
        AppendQuads<true>(1, color, RectPositions{ Lanes(min, max) }, RectUvs{ Lanes(uvMin, uvMax) });
    }

    // The images' counts unrolled (a filled image has four quads at most), the list appends
    // inlined as in the single quad's.
    template<bool clear>
    [[gnu::always_inline]] inline void VertexHelper::AppendQuadArrays(const Vector3* positions, const Vector2* uvs, int32_t quads, Color32 color)
    {
        switch (quads)
        {
        case 1: AppendQuads<clear>(1, color, CopyFrom<Vector3>{ positions, 4 }, CopyFrom<Vector2>{ uvs, 4 }); break;
        case 2: AppendQuads<clear>(2, color, CopyFrom<Vector3>{ positions, 8 }, CopyFrom<Vector2>{ uvs, 8 }); break;
        case 3: AppendQuads<clear>(3, color, CopyFrom<Vector3>{ positions, 12 }, CopyFrom<Vector2>{ uvs, 12 }); break;
        case 4: AppendQuads<clear>(4, color, CopyFrom<Vector3>{ positions, 16 }, CopyFrom<Vector2>{ uvs, 16 }); break;
        default:
            if (quads > 0)
                AppendQuads<clear>(quads, color, CopyFrom<Vector3>{ positions, 4 * quads }, CopyFrom<Vector2>{ uvs, 4 * quads });
            else if (clear)
                Clear();
            break;
        }
    }

    [[gnu::flatten]] void VertexHelper::AddQuads(const Vector3* positions, const Vector2* uvs, int32_t quads, Color32 color)
    {
        AppendQuadArrays<false>(positions, uvs, quads, color);
    }

    [[gnu::flatten]] void VertexHelper::ClearAndAddQuads(const Vector3* positions, const Vector2* uvs, int32_t quads, Color32 color)
    {
        AppendQuadArrays<true>(positions, uvs, quads, color);
    }

    void VertexHelper::AddUIVertexQuad(Ref<Array<UIVertex>> verts)
    {
        const int32_t start = get_currentVertCount();
        if (verts.Get() == nullptr || verts->get_Length() < 4)
        {
            // Vertex by vertex: what comes before the missing one is added before the error.
            for (int32_t i = 0; i < 4; ++i)
            {
                const UIVertex& v = verts->at(i);
                AddVert(v.position, v.color, v.uv0, v.uv1, v.normal, v.tangent);
            }
            AddTriangle(start, start + 1, start + 2);
            AddTriangle(start + 2, start + 3, start);
            return;
        }
        // Channel by channel, straight from the array: no vertex is copied whole.
        const UIVertex* v = verts->data();
        const Vector2 zero(0.0f, 0.0f);
        AppendFour(*m_Positions, [&](int32_t i) { return v[i].position; });
        AppendFour(*m_Colors, [&](int32_t i) { return v[i].color; });
        AppendFour(*m_Uv0S, [&](int32_t i) { return v[i].uv0; });
        AppendFour(*m_Uv1S, [&](int32_t i) { return v[i].uv1; });
        AppendFour(*m_Uv2S, [&](int32_t) { return zero; });
        AppendFour(*m_Uv3S, [&](int32_t) { return zero; });
        AppendFour(*m_Normals, [&](int32_t i) { return v[i].normal; });
        AppendFour(*m_Tangents, [&](int32_t i) { return v[i].tangent; });
        AppendQuadIndices(*m_Indices, start);
    }

    void VertexHelper::AddUIVertexStream(Ref<ListOf<UIVertex>> verts, Ref<ListOf<int32_t>> indices)
    {
        if (verts.Get() != nullptr)
        {
            const int32_t first = get_currentVertCount();
            CanvasRenderer::AddUIVertexStream(verts, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Normals, m_Tangents);
            AppendUv23(verts, first);
        }
        if (indices.Get() != nullptr)
            m_Indices->AddRange(indices);
    }

    void VertexHelper::AddUIVertexTriangleStream(Ref<ListOf<UIVertex>> stream)
    {
        if (stream.Get() == nullptr)
            return;
        // The converter replaces the six channels and the indices; uv2 and uv3 follow here.
        CanvasRenderer::SplitUIVertexStreams(stream, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Normals, m_Tangents, m_Indices);
        m_Uv2S->Clear();
        m_Uv3S->Clear();
        AppendUv23(stream, 0);
    }

    void VertexHelper::GetUIVertexStream(Ref<ListOf<UIVertex>> stream)
    {
        if (stream.Get() == nullptr)
            return;
        CanvasRenderer::CreateUIVertexStream(stream, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Normals, m_Tangents, m_Indices);
        // The converter leaves uv2 and uv3 at zero; a mesh effect's round trip keeps them.
        const int32_t count = stream->get_Count();
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t at = m_Indices->get_Item(i);
            const Vector2 uv2 = m_Uv2S->get_Item(at), uv3 = m_Uv3S->get_Item(at);
            if (uv2.x == 0.0f && uv2.y == 0.0f && uv3.x == 0.0f && uv3.y == 0.0f)
                continue;
            UIVertex v = stream->get_Item(i);
            v.uv2 = uv2;
            v.uv3 = uv3;
            stream->set_Item(i, v);
        }
    }

    void VertexHelper::AppendUv23(Ref<ListOf<UIVertex>> verts, int32_t first)
    {
        const int32_t n = m_Positions->get_Count() - first;
        ListOf<Vector2>& uv2s = *m_Uv2S;
        ListOf<Vector2>& uv3s = *m_Uv3S;
        const ListOf<UIVertex>& in = *verts;
        // Grown once, not by doubling through the loop.
        if (uv2s.get_Capacity() < uv2s.get_Count() + n)
            uv2s.set_Capacity(uv2s.get_Count() + n);
        if (uv3s.get_Capacity() < uv3s.get_Count() + n)
            uv3s.set_Capacity(uv3s.get_Count() + n);
        for (int32_t i = 0; i < n; ++i)
        {
            // The two fields only: a whole vertex copied to the stack and read back in parts
            // stalls on every element.
            const Vector2 uv2 = in.get_Item(i).uv2, uv3 = in.get_Item(i).uv3;
            uv2s.Add(uv2);
            uv3s.Add(uv3);
        }
    }

    void VertexHelper::Dispose()
    {
        ListPool<Vector3>::Release(m_Positions);
        ListPool<Color32>::Release(m_Colors);
        ListPool<Vector2>::Release(m_Uv0S);
        ListPool<Vector2>::Release(m_Uv1S);
        ListPool<Vector2>::Release(m_Uv2S);
        ListPool<Vector2>::Release(m_Uv3S);
        ListPool<Vector3>::Release(m_Normals);
        ListPool<Vector4>::Release(m_Tangents);
        ListPool<int32_t>::Release(m_Indices);
        m_Positions = nullptr;
        m_Colors = nullptr;
        m_Uv0S = nullptr;
        m_Uv1S = nullptr;
        m_Uv2S = nullptr;
        m_Uv3S = nullptr;
        m_Normals = nullptr;
        m_Tangents = nullptr;
        m_Indices = nullptr;
    }
}

QUORAX_REGISTER(MorvaEngine::UI::VertexHelper, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Positions, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Colors, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Uv0S, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Uv1S, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Uv2S, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Uv3S, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Normals, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Tangents, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Indices, QUORAX_PRIVATE);
    QUORAX_FIELD(s_DefaultTangent, QUORAX_PRIVATE);
    QUORAX_FIELD(s_DefaultNormal, QUORAX_PRIVATE);
    QUORAX_FIELD(kMaxVertices, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<MorvaEngine::Mesh>);
    QUORAX_METHOD(Clear);
    QUORAX_METHOD(get_currentVertCount);
    QUORAX_METHOD(get_currentIndexCount);
    QUORAX_METHOD(PopulateUIVertex);
    QUORAX_METHOD(SetUIVertex);
    QUORAX_OVERLOAD(AddVert, void(MorvaEngine::Vector3, MorvaEngine::Color32, MorvaEngine::Vector2, MorvaEngine::Vector2,
                                  MorvaEngine::Vector3, MorvaEngine::Vector4));
    QUORAX_OVERLOAD(AddVert, void(MorvaEngine::Vector3, MorvaEngine::Color32, MorvaEngine::Vector2));
    QUORAX_OVERLOAD(AddVert, void(MorvaEngine::UIVertex));
    QUORAX_METHOD(AddTriangle);
    QUORAX_METHOD(AddUIVertexQuad);
    QUORAX_METHOD(AddUIVertexStream);
    QUORAX_METHOD(AddUIVertexTriangleStream);
    QUORAX_METHOD(GetUIVertexStream);
    QUORAX_METHOD(FillMesh);
    QUORAX_METHOD(Dispose);
}
