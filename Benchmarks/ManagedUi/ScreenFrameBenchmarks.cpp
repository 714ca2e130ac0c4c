// The collector's bytes per frame of a screen at rest (aim: 0): two scroll views (their late
// updates: bounds, offsets, bar visibility and the change test), four outlined and four
// shadowed texts of 40 characters whose meshes are rebuilt every frame (the effects'
// ModifyMesh over the text's glyph quads) and two sliders re-placing their visuals; and the
// same with the scroll views' content moving under inertia and the sliders' values changing,
// whose change events pass their values to the typed listeners unboxed. The engine's side is the shared native
// stand-in with the layout calls: the scroll views' rects and vectors on records of their own,
// identity transforms, a host clock of 60 frames a second, the application playing.
#include <benchmark/benchmark.h>

#include "Benchmarks/ManagedUi/NativeStandIn.h"

#include <stdint.h>

#include <vector>

#include "Managed/Api/Math/Matrix4x4.h"
#include "Managed/UI/Core/Outline.h"
#include "Managed/UI/Utility/VertexHelper.h"
#include "Managed/UI/Widgets/ScrollRect.h"
#include "Managed/UI/Widgets/Slider.h"

using namespace quorax;
using namespace MorvaEngine;
using namespace MorvaEngine::UI;

namespace
{
    constexpr int32_t kCharacters = 40;

    class BenchScrollRect final : public ScrollRect
    {
        QUORAX_CLASS(BenchScrollRect, "", "BenchScrollRect", ScrollRect)

    public:
        void Frame() { LateUpdate(); }
    };

    // A scroll view's rect transform: the layout vectors, then its rectangle, moved by its
    // anchored position (the stand-in's transforms are the identity).
    struct ScrollRecord
    {
        ui_bench::RectRecord vectors;
        Rect rect;
    };
    void ScrollRectOf(QuoraxObject* self, Rect* value)
    {
        const ScrollRecord* r = static_cast<const ScrollRecord*>(ui_bench::NativeSlot(self));
        *value = Rect(r->rect.get_x() + r->vectors.anchoredPosition.x, r->rect.get_y() + r->vectors.anchoredPosition.y, r->rect.get_width(),
                      r->rect.get_height());
    }
    const ui_bench::StandInCalls kScrollCalls = { &ScrollRectOf, nullptr, nullptr, nullptr, nullptr, nullptr };

    void SamePoint(QuoraxObject*, Vector3* point, Vector3* value) { *value = *point; }
    void IdentityMatrix(QuoraxObject*, Matrix4x4* value)
    {
        *value = Matrix4x4{};
        value->m00 = value->m11 = value->m22 = value->m33 = 1.0f;
    }
    float FrameTime() { return 1.0f / 60.0f; }
    bool Playing() { return true; }

    // The screen's objects (static storage: roots).
    ScrollRecord s_ScrollRecords[4];
    QuoraxObject* s_Scrolls[2];
    QuoraxObject* s_Contents[2];
    QuoraxObject* s_Effects[8];
    QuoraxObject* s_Helpers[8];
    QuoraxObject* s_Sliders[2];

    QuoraxObject* RectOn(ScrollRecord& record, Rect rect)
    {
        record.vectors.head = ui_bench::NativeStandIn{ &kScrollCalls, 2 };
        record.vectors.pivot = Vector2(0.5f, 0.5f);
        record.rect = rect;
        QuoraxObject* o = QuoraxObjectNew(ClassOf<RectTransform>());
        ui_bench::NativeSlot(o) = &record;
        return o;
    }

    template<class T>
    Ref<T> NewComponent()
    {
        Ref<T> c = Ref<T>::FromObject(ui_bench::Make(ClassOf<T>()));
        QuoraxObjectRunDefaultConstructor(c.GetObject());
        return c;
    }

    void FillText(Ref<VertexHelper> vh)
    {
        vh->Clear();
        const Color32 color(255, 255, 255, 255);
        for (int32_t c = 0; c < kCharacters; ++c)
        {
            const float x = (float)c * 10.0f;
            const int32_t first = c * 4;
            vh->AddVert(Vector3(x, 0, 0), color, Vector2(0, 0));
            vh->AddVert(Vector3(x, 10, 0), color, Vector2(0, 1));
            vh->AddVert(Vector3(x + 8, 10, 0), color, Vector2(1, 1));
            vh->AddVert(Vector3(x + 8, 0, 0), color, Vector2(1, 0));
            vh->AddTriangle(first, first + 1, first + 2);
            vh->AddTriangle(first + 2, first + 3, first);
        }
    }

    void Setup()
    {
        static bool s_Done = false;
        if (s_Done)
            return;
        s_Done = true;
        ui_bench::InstallLayoutCalls();
        ui_bench::InstallStreamConverters();
        using ui_bench::Add;
        using ui_bench::P;
        Add("MorvaEngine.Transform::INTERNAL_CALL_TransformPoint(MorvaEngine.Transform,MorvaEngine.Vector3&,MorvaEngine.Vector3&)", P(&SamePoint));
        Add("MorvaEngine.Transform::INTERNAL_get_worldToLocalMatrix(MorvaEngine.Matrix4x4&)", P(&IdentityMatrix));
        Add("MorvaEngine.Time::get_unscaledDeltaTime()", P(&FrameTime));
        Add("MorvaEngine.Application::get_isPlaying()", P(&Playing));
        for (int32_t i = 0; i < 2; ++i)
        {
            Ref<BenchScrollRect> scroll = NewComponent<BenchScrollRect>();
            Ref<RectTransform> view = Ref<RectTransform>::FromObject(RectOn(s_ScrollRecords[2 * i], Rect(-100, -100, 200, 200)));
            Ref<RectTransform> content = Ref<RectTransform>::FromObject(RectOn(s_ScrollRecords[2 * i + 1], Rect(-100, -300, 200, 400)));
            scroll->set_content(content);
            scroll->set_viewport(view);
            scroll->set_horizontal(false);
            s_Scrolls[i] = scroll.GetObject();
            s_Contents[i] = content.GetObject();
        }
        for (int32_t i = 0; i < 8; ++i)
        {
            Ref<Shadow> effect = i < 4 ? Ref<Shadow>(NewComponent<Outline>()) : NewComponent<Shadow>();
            s_Effects[i] = effect.GetObject();
            s_Helpers[i] = New<VertexHelper>().GetObject();
        }
        for (int32_t i = 0; i < 2; ++i)
            s_Sliders[i] = NewComponent<Slider>().GetObject();
    }

    void Frame(bool moving, int64_t frame)
    {
        for (QuoraxObject* s : s_Scrolls)
        {
            Ref<BenchScrollRect> scroll = Ref<BenchScrollRect>::FromObject(s);
            if (moving && frame % 30 == 0)
                scroll->set_velocity(Vector2(0, 600));  // a flick every half second
            scroll->Frame();
        }
        for (int32_t i = 0; i < 8; ++i)
        {
            Ref<VertexHelper> vh = Ref<VertexHelper>::FromObject(s_Helpers[i]);
            FillText(vh);
            Ref<BaseMeshEffect>::FromObject(s_Effects[i])->ModifyMesh(vh);
        }
        for (QuoraxObject* s : s_Sliders)
        {
            Ref<Slider> slider = Ref<Slider>::FromObject(s);
            if (moving)
                slider->set_value((float)(frame % 10) / 10.0f);
        }
        Canvas::SendWillRenderCanvases();
    }

    void RunScreen(benchmark::State& state, bool moving)
    {
        Setup();
        int64_t frame = 0;
        for (int32_t warm = 0; warm < 60; ++warm)  // the layout pass, the pools and lists grown
            Frame(moving, frame++);
        uint64_t allocated = 0;
        for (auto _ : state)
        {
            const uint64_t before = QuoraxGCGetAllocatedBytes();
            Frame(moving, frame++);
            allocated += QuoraxGCGetAllocatedBytes() - before;
        }
        state.counters["gc_bytes_per_frame"] = (double)allocated / (double)(state.iterations() > 0 ? state.iterations() : 1);
        state.counters["content_y"] = (double)Ref<RectTransform>::FromObject(s_Contents[0])->get_anchoredPosition().y;
    }

    void BM_ScreenFrameAtRest(benchmark::State& state) { RunScreen(state, false); }
    void BM_ScreenFrameMoving(benchmark::State& state) { RunScreen(state, true); }
    BENCHMARK(BM_ScreenFrameAtRest);
    BENCHMARK(BM_ScreenFrameMoving);
}

QUORAX_REGISTER_TYPE(BenchScrollRect, "Assembly-CSharp.dll");
