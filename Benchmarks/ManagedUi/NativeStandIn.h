#pragma once
// The engine's side of the UI benchmarks: one native object that every managed engine object
// points at (so each counts as alive), wrappers made on it, and the calls that several
// programs' benchmarks make. A program resolves each call once, whichever benchmark makes it
// first, so calls two benchmarks share are registered here, once, over one set of objects.

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/UI/Canvas.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/Quorax/Quorax.h"

namespace ui_bench
{
    struct StandInCalls;
    // Where an engine object keeps its virtual table, a record keeps the answers of its own
    // to the shared calls (null: the shared answers below).
    struct NativeStandIn
    {
        const StandInCalls* calls;
        int32_t instanceID;
    };
    struct StandInCalls
    {
        void (*rect)(QuoraxObject* self, MorvaEngine::Rect* value);
        QuoraxObject* (*gameObject)(QuoraxObject* self);
        void (*componentsForList)(QuoraxObject* self, QuoraxObject* type, QuoraxObject* list);
        void (*fastPath)(QuoraxObject* self, QuoraxObject* type, void* address);
        int32_t (*childCount)(QuoraxObject* self);                // null: no children
        QuoraxObject* (*child)(QuoraxObject* self, int32_t index);
    };
    inline NativeStandIn s_Native{ nullptr, 2 };

    inline void*& NativeSlot(QuoraxObject* wrapper) { return *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + 16); }
    inline const StandInCalls* CallsOf(QuoraxObject* wrapper)
    {
        const NativeStandIn* native = static_cast<const NativeStandIn*>(NativeSlot(wrapper));
        return native != nullptr ? native->calls : nullptr;
    }
    inline QuoraxObject* Make(const QuoraxClass* klass)
    {
        QuoraxObject* o = QuoraxObjectNew(klass);
        NativeSlot(o) = &s_Native;
        return o;
    }

    inline void Add(const char* name, const void* function) { QuoraxAddInternalCall(name, function); }
    template<class F> const void* P(F* f) { return reinterpret_cast<const void*>(f); }

    // Constant answers.
    inline bool True(QuoraxObject*) { return true; }
    inline bool False(QuoraxObject*) { return false; }
    inline int32_t Zero(QuoraxObject*) { return 0; }
    inline float One(QuoraxObject*) { return 1.0f; }
    inline float Hundred(QuoraxObject*) { return 100.0f; }
    inline QuoraxObject* Null(QuoraxObject*) { return nullptr; }
    inline QuoraxObject* NoObject() { return nullptr; }
    // Calls whose effect no benchmark reads.
    inline void Nothing(QuoraxObject*) {}
    inline void NothingBool(QuoraxObject*, bool) {}
    inline void NothingObject(QuoraxObject*, QuoraxObject*) {}
    inline void NothingInt(QuoraxObject*, int32_t) {}

    // GameObject.GetComponentsInternal into a list: the canvas for the parent walk's canvas
    // query, nothing for the others.
    inline QuoraxObject* ComponentsWithCanvas(QuoraxObject* type, QuoraxObject* list, QuoraxObject* canvas)
    {
        if (list == nullptr)
            return nullptr;
        auto results = quorax::Ref<System::Collections::Generic::List<quorax::Ref<MorvaEngine::Component>>>::FromObject(list);
        results->Clear();
        if (type == quorax::TypeOf<MorvaEngine::Canvas>().GetObject())
            results->Add(quorax::Ref<MorvaEngine::Component>::FromObject(canvas));
        return nullptr;
    }
    // Component.GetComponentsForListInternal: none.
    inline void NoComponents(QuoraxObject* self, QuoraxObject* type, QuoraxObject* list)
    {
        if (const StandInCalls* calls = CallsOf(self); calls != nullptr && calls->componentsForList != nullptr)
            return calls->componentsForList(self, type, list);
        quorax::Ref<System::Collections::Generic::List<quorax::Ref<MorvaEngine::Component>>>::FromObject(list)->Clear();
    }

    // The objects the shared look-ups answer with: one overlay canvas above everything, and the
    // one rect transform, canvas renderer and game object of every component. A benchmark that
    // needs a component of its own for one graphic sets `pending` while it first asks for it
    // (graphics keep the components they found).
    struct LookUps
    {
        QuoraxObject* canvas;
        QuoraxObject* transform;
        QuoraxObject* renderer;
        QuoraxObject* gameObject;
        QuoraxObject* pendingTransform;
        QuoraxObject* pendingRenderer;
        // What a game object's component query finds for any type but the canvas (a dispatch
        // benchmark sets them while it runs): none by default.
        QuoraxObject* components[8];
        int32_t componentCount;
    };
    inline LookUps s_LookUps;  // static storage: roots

    inline QuoraxObject* TheTransform(QuoraxObject*) { return s_LookUps.transform; }
    inline QuoraxObject* TheGameObject(QuoraxObject* self)
    {
        if (const StandInCalls* calls = CallsOf(self); calls != nullptr && calls->gameObject != nullptr)
            return calls->gameObject(self);
        return s_LookUps.gameObject;
    }
    // Component.GetComponentFastPath: the canvas, the renderer, else the rect transform.
    inline void FastPath(QuoraxObject* self, QuoraxObject* type, void* address)
    {
        if (const StandInCalls* calls = CallsOf(self); calls != nullptr && calls->fastPath != nullptr)
            return calls->fastPath(self, type, address);
        QuoraxObject*& slot = *(static_cast<QuoraxObject**>(address) - 1);
        if (type == quorax::TypeOf<MorvaEngine::Canvas>().GetObject())
            slot = s_LookUps.canvas;
        else if (type == quorax::TypeOf<MorvaEngine::CanvasRenderer>().GetObject())
            slot = s_LookUps.pendingRenderer != nullptr ? s_LookUps.pendingRenderer : s_LookUps.renderer;
        else
            slot = s_LookUps.pendingTransform != nullptr ? s_LookUps.pendingTransform : s_LookUps.transform;
    }
    inline QuoraxObject* Components(QuoraxObject*, QuoraxObject* type, bool, bool, bool, bool, QuoraxObject* list)
    {
        if (s_LookUps.componentCount == 0 || list == nullptr || type == quorax::TypeOf<MorvaEngine::Canvas>().GetObject())
            return ComponentsWithCanvas(type, list, s_LookUps.canvas);
        auto results = quorax::Ref<System::Collections::Generic::List<quorax::Ref<MorvaEngine::Component>>>::FromObject(list);
        results->Clear();
        for (int32_t i = 0; i < s_LookUps.componentCount; ++i)
            results->Add(quorax::Ref<MorvaEngine::Component>::FromObject(s_LookUps.components[i]));
        return nullptr;
    }

    // Transform.get_parentInternal: the parent a benchmark linked a transform to, else none
    // (every other transform is a root).
    struct ParentLink
    {
        QuoraxObject* child;
        QuoraxObject* parent;
    };
    inline ParentLink s_ParentLinks[4];  // static storage: roots
    inline QuoraxObject* ParentOf(QuoraxObject* self)
    {
        for (const ParentLink& link : s_ParentLinks)
            if (link.child == self)
                return link.parent;
        return nullptr;
    }

    // One element's own native side, for benchmarks that need answers per graphic: what its
    // rect transform and canvas renderer report. Objects on the shared native answer the
    // defaults (a 100 x 50 rect, depth 0, not culled).
    struct ElementRecord
    {
        NativeStandIn object;  // first, so the element counts as alive
        MorvaEngine::Rect rect;
        int32_t depth;
        bool cull;
    };
    inline ElementRecord* RecordOf(QuoraxObject* wrapper)
    {
        void* native = NativeSlot(wrapper);
        if (native == &s_Native || native == nullptr || static_cast<NativeStandIn*>(native)->calls != nullptr)
            return nullptr;
        return static_cast<ElementRecord*>(native);
    }
    // A wrapper of the class on the record.
    inline QuoraxObject* MakeOn(const QuoraxClass* klass, ElementRecord& record)
    {
        record.object = s_Native;
        QuoraxObject* o = QuoraxObjectNew(klass);
        NativeSlot(o) = &record;
        return o;
    }

    // RectTransform.rect: the record's, else the graphic rebuild's 100 x 50, centred.
    inline void RectOf(QuoraxObject* self, MorvaEngine::Rect* value)
    {
        if (const StandInCalls* calls = CallsOf(self); calls != nullptr && calls->rect != nullptr)
            return calls->rect(self, value);
        const ElementRecord* record = RecordOf(self);
        *value = record != nullptr ? record->rect : MorvaEngine::Rect(-50, -25, 100, 50);
    }
    inline int32_t AbsoluteDepth(QuoraxObject* renderer)
    {
        const ElementRecord* record = RecordOf(renderer);
        return record != nullptr ? record->depth : 0;
    }
    inline bool Cull(QuoraxObject* renderer)
    {
        const ElementRecord* record = RecordOf(renderer);
        return record != nullptr && record->cull;
    }
    inline void SetCull(QuoraxObject* renderer, bool value)
    {
        if (ElementRecord* record = RecordOf(renderer))
            record->cull = value;
    }
    inline QuoraxObject* Itself(QuoraxObject* self) { return self; }

    // Meshes and what the canvas renderer takes of them: any graphic a benchmark left dirty is
    // rebuilt by the next update pass, whichever benchmark runs it.
    inline int64_t s_MeshesTaken;
    inline void CreateMesh(QuoraxObject* mesh) { NativeSlot(mesh) = &s_Native; }
    inline void TakeMesh(QuoraxObject*, QuoraxObject*) { ++s_MeshesTaken; }
    inline void TakeChannel(QuoraxObject*, int32_t, int32_t, int32_t, QuoraxObject*, int32_t) {}
    inline void TakeTriangles(QuoraxObject*, int32_t, QuoraxObject*, int32_t, bool) {}
    inline bool TakeVertexLists(QuoraxObject*, QuoraxObject*, QuoraxObject*, QuoraxObject*, QuoraxObject*, QuoraxObject*, QuoraxObject*,
                                QuoraxObject*, QuoraxObject*, QuoraxObject*)
    {
        return true;
    }
    inline int32_t OneSubMesh(QuoraxObject*) { return 1; }
    // A list's item array: its first field.
    inline QuoraxObject* ItemsOf(QuoraxObject* list) { return *reinterpret_cast<QuoraxObject**>(reinterpret_cast<char*>(list) + 16); }

    // Every object active and enabled, the look-ups and parents above, the records' answers,
    // the canvas its own root, an overlay of scale 1, not pixel perfect, 100 reference pixels
    // per unit, and meshes that take their channels without copying; once per program.
    inline void InstallLookUps()
    {
        if (s_LookUps.canvas != nullptr)
            return;
        Add("MorvaEngine.Behaviour::get_isActiveAndEnabled()", P(&True));
        Add("MorvaEngine.GameObject::get_activeInHierarchy()", P(&True));
        Add("MorvaEngine.Component::get_transform()", P(&TheTransform));
        Add("MorvaEngine.Component::get_gameObject()", P(&TheGameObject));
        Add("MorvaEngine.GameObject::get_transform()", P(&TheTransform));
        Add("MorvaEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)", P(&FastPath));
        Add("MorvaEngine.GameObject::GetComponentsInternal", P(&Components));
        Add("MorvaEngine.Component::GetComponentsForListInternal(System.Type,System.Object)", P(&NoComponents));
        Add("MorvaEngine.Transform::get_parentInternal()", P(&ParentOf));
        Add("MorvaEngine.RectTransform::INTERNAL_get_rect(MorvaEngine.Rect&)", P(&RectOf));
        Add("MorvaEngine.CanvasRenderer::get_absoluteDepth()", P(&AbsoluteDepth));
        Add("MorvaEngine.CanvasRenderer::get_cull()", P(&Cull));
        Add("MorvaEngine.CanvasRenderer::set_cull(System.Boolean)", P(&SetCull));
        Add("MorvaEngine.Canvas::get_rootCanvas()", P(&Itself));
        Add("MorvaEngine.Canvas::get_renderMode()", P(&Zero));
        Add("MorvaEngine.Canvas::get_scaleFactor()", P(&One));
        Add("MorvaEngine.Canvas::get_pixelPerfect()", P(&False));
        Add("MorvaEngine.Canvas::get_referencePixelsPerUnit()", P(&Hundred));
        Add("MorvaEngine.CanvasRenderer::SetMesh(MorvaEngine.Mesh)", P(&TakeMesh));
        Add("MorvaEngine.CanvasRenderer::Clear()", P(&Nothing));
        Add("MorvaEngine.Mesh::Internal_Create(MorvaEngine.Mesh)", P(&CreateMesh));
        Add("MorvaEngine.Object::set_name(System.String)", P(&NothingObject));
        Add("MorvaEngine.Object::set_hideFlags(MorvaEngine.HideFlags)", P(&NothingInt));
        Add("MorvaEngine.Mesh::Clear(System.Boolean)", P(&NothingBool));
        Add("MorvaEngine.Mesh::get_canAccess()", P(&True));
        Add("MorvaEngine.Mesh::get_subMeshCount()", P(&OneSubMesh));
        Add("MorvaEngine.Mesh::ExtractArrayFromList(System.Object)", P(&ItemsOf));
        Add("MorvaEngine.Mesh::SetArrayForChannelImpl", P(&TakeChannel));
        Add("MorvaEngine.Mesh::SetTrianglesImpl(System.Int32,System.Array,System.Int32,System.Boolean)", P(&TakeTriangles));
        Add("MorvaEngine.Mesh::SetVertexListsImpl", P(&TakeVertexLists));
        Add("MorvaEngine.Mesh::RecalculateBounds()", P(&Nothing));
        Add("MorvaEngine.Texture2D::get_whiteTexture()", P(&NoObject));
        s_LookUps.canvas = Make(quorax::ClassOf<MorvaEngine::Canvas>());
        s_LookUps.transform = Make(quorax::ClassOf<MorvaEngine::RectTransform>());
        s_LookUps.renderer = Make(quorax::ClassOf<MorvaEngine::CanvasRenderer>());
        s_LookUps.gameObject = Make(quorax::ClassOf<MorvaEngine::GameObject>());
    }

    // [SECTION] The layout benchmarks' rect transforms: every record of one starts with the
    // five vectors the engine keeps, which the vector calls read and write; its children come
    // from the record's calls; every RectOffset answers the one padding record.
    struct RectRecord
    {
        NativeStandIn head;
        MorvaEngine::Vector2 anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot;
    };
    template<MorvaEngine::Vector2 RectRecord::*Member>
    void GetRectVector(QuoraxObject* self, MorvaEngine::Vector2* value)
    {
        *value = static_cast<RectRecord*>(NativeSlot(self))->*Member;
    }
    template<MorvaEngine::Vector2 RectRecord::*Member>
    void SetRectVector(QuoraxObject* self, MorvaEngine::Vector2* value)
    {
        static_cast<RectRecord*>(NativeSlot(self))->*Member = *value;
    }
    inline int32_t ChildCountOf(QuoraxObject* self)
    {
        const StandInCalls* calls = CallsOf(self);
        return calls != nullptr && calls->childCount != nullptr ? calls->childCount(self) : 0;
    }
    inline QuoraxObject* ChildOf(QuoraxObject* self, int32_t index)
    {
        const StandInCalls* calls = CallsOf(self);
        return calls != nullptr && calls->child != nullptr ? calls->child(self, index) : nullptr;
    }

    constexpr int32_t kLayoutPadding = 6;
    inline int32_t s_Padding[4] = { kLayoutPadding, kLayoutPadding, kLayoutPadding, kLayoutPadding };
    inline void PaddingInit(QuoraxObject* self) { NativeSlot(self) = s_Padding; }
    template<int32_t I>
    int32_t PaddingAt(QuoraxObject*)
    {
        return s_Padding[I];
    }
    inline int32_t PaddingHorizontal(QuoraxObject*) { return s_Padding[0] + s_Padding[1]; }
    inline int32_t PaddingVertical(QuoraxObject*) { return s_Padding[2] + s_Padding[3]; }

    // The shared look-ups, then the layout calls; once per program.
    inline void InstallLayoutCalls()
    {
        static bool s_Done = false;
        if (s_Done)
            return;
        s_Done = true;
        InstallLookUps();
#define MORVA_BENCH_VECTOR(Name)                                                                         \
    Add("MorvaEngine.RectTransform::INTERNAL_get_" #Name "(MorvaEngine.Vector2&)", P(&GetRectVector<&RectRecord::Name>)); \
    Add("MorvaEngine.RectTransform::INTERNAL_set_" #Name "(MorvaEngine.Vector2&)", P(&SetRectVector<&RectRecord::Name>))
        MORVA_BENCH_VECTOR(anchorMin);
        MORVA_BENCH_VECTOR(anchorMax);
        MORVA_BENCH_VECTOR(anchoredPosition);
        MORVA_BENCH_VECTOR(sizeDelta);
        MORVA_BENCH_VECTOR(pivot);
#undef MORVA_BENCH_VECTOR
        Add("MorvaEngine.Transform::get_childCount()", P(&ChildCountOf));
        Add("MorvaEngine.Transform::GetChild(System.Int32)", P(&ChildOf));
        Add("MorvaEngine.RectOffset::Init()", P(&PaddingInit));
        Add("MorvaEngine.RectOffset::Cleanup()", P(&Nothing));
        Add("MorvaEngine.RectOffset::get_left()", P(&PaddingAt<0>));
        Add("MorvaEngine.RectOffset::get_right()", P(&PaddingAt<1>));
        Add("MorvaEngine.RectOffset::get_top()", P(&PaddingAt<2>));
        Add("MorvaEngine.RectOffset::get_bottom()", P(&PaddingAt<3>));
        Add("MorvaEngine.RectOffset::get_horizontal()", P(&PaddingHorizontal));
        Add("MorvaEngine.RectOffset::get_vertical()", P(&PaddingVertical));
    }

    // [SECTION] The canvas renderer's vertex-stream converters, as the engine's bindings write
    // them: each output list grown once to the stream's length, its items written in place,
    // then its count and version set (a list's layout: items at 16, count at 24, version at 28).
    template<class T> using ListOfT = System::Collections::Generic::List<T>;
    template<class T>
    inline T* BeginList(QuoraxObject* list, int32_t n)
    {
        quorax::Ref<ListOfT<T>> out = quorax::Ref<ListOfT<T>>::FromObject(list);
        if (out->get_Capacity() < n)
            out->set_Capacity(n);
        return reinterpret_cast<quorax::Array<T>*>(ItemsOf(list))->data();
    }
    inline void EndList(QuoraxObject* list, int32_t n)
    {
        char* layout = reinterpret_cast<char*>(list);
        *reinterpret_cast<int32_t*>(layout + 24) = n;
        *reinterpret_cast<int32_t*>(layout + 28) += 1;
    }
    inline void SplitStreams(QuoraxObject* verts, QuoraxObject* positions, QuoraxObject* colors, QuoraxObject* uv0s, QuoraxObject* uv1s,
                             QuoraxObject* normals, QuoraxObject* tangents)
    {
        using namespace MorvaEngine;
        const int32_t n = quorax::Ref<ListOfT<UIVertex>>::FromObject(verts)->get_Count();
        const UIVertex* in = reinterpret_cast<quorax::Array<UIVertex>*>(ItemsOf(verts))->data();
        Vector3* p = BeginList<Vector3>(positions, n);
        Color32* c = BeginList<Color32>(colors, n);
        Vector2* u0 = BeginList<Vector2>(uv0s, n);
        Vector2* u1 = BeginList<Vector2>(uv1s, n);
        Vector3* nr = BeginList<Vector3>(normals, n);
        Vector4* t = BeginList<Vector4>(tangents, n);
        for (int32_t i = 0; i < n; ++i)
        {
            p[i] = in[i].position, c[i] = in[i].color, u0[i] = in[i].uv0, u1[i] = in[i].uv1;
            nr[i] = in[i].normal, t[i] = in[i].tangent;
        }
        for (QuoraxObject* list : { positions, colors, uv0s, uv1s, normals, tangents })
            EndList(list, n);
    }
    inline void SplitIndices(QuoraxObject* verts, QuoraxObject* indices)
    {
        const int32_t n = quorax::Ref<ListOfT<MorvaEngine::UIVertex>>::FromObject(verts)->get_Count();
        int32_t* out = BeginList<int32_t>(indices, n);
        for (int32_t i = 0; i < n; ++i)
            out[i] = i;
        EndList(indices, n);
    }
    inline void CreateStream(QuoraxObject* verts, QuoraxObject* positions, QuoraxObject* colors, QuoraxObject* uv0s, QuoraxObject* uv1s,
                             QuoraxObject* normals, QuoraxObject* tangents, QuoraxObject* indices)
    {
        using namespace MorvaEngine;
        auto items = [](QuoraxObject* list) { return ItemsOf(list); };
        const int32_t n = quorax::Ref<ListOfT<int32_t>>::FromObject(indices)->get_Count();
        const int32_t* order = reinterpret_cast<quorax::Array<int32_t>*>(items(indices))->data();
        const Vector3* p = reinterpret_cast<quorax::Array<Vector3>*>(items(positions))->data();
        const Color32* c = reinterpret_cast<quorax::Array<Color32>*>(items(colors))->data();
        const Vector2* u0 = reinterpret_cast<quorax::Array<Vector2>*>(items(uv0s))->data();
        const Vector2* u1 = reinterpret_cast<quorax::Array<Vector2>*>(items(uv1s))->data();
        const Vector3* nr = reinterpret_cast<quorax::Array<Vector3>*>(items(normals))->data();
        const Vector4* t = reinterpret_cast<quorax::Array<Vector4>*>(items(tangents))->data();
        UIVertex* out = BeginList<UIVertex>(verts, n);
        for (int32_t i = 0; i < n; ++i)
        {
            const int32_t at = order[i];
            UIVertex v{};
            v.position = p[at], v.color = c[at], v.uv0 = u0[at], v.uv1 = u1[at], v.normal = nr[at], v.tangent = t[at];
            out[i] = v;
        }
        EndList(verts, n);
    }
    inline void InstallStreamConverters()
    {
        static bool s_Done = false;
        if (s_Done)
            return;
        s_Done = true;
        Add("MorvaEngine.CanvasRenderer::SplitUIVertexStreamsInternal(System.Object,System.Object,System.Object,System.Object,"
            "System.Object,System.Object,System.Object)",
            P(&SplitStreams));
        Add("MorvaEngine.CanvasRenderer::SplitIndiciesStreamsInternal(System.Object,System.Object)", P(&SplitIndices));
        Add("MorvaEngine.CanvasRenderer::CreateUIVertexStreamInternal(System.Object,System.Object,System.Object,System.Object,"
            "System.Object,System.Object,System.Object,System.Object)",
            P(&CreateStream));
    }
}
