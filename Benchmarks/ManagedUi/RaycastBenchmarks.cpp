// The event system's raycast: EventSystem.RaycastAll through one graphic raycaster on an
// overlay canvas of 1,000 graphics, 10 or 500 of them under the pointer (the argument),
// against a plain loop of the same rectangle tests plus std::sort by depth (aim: at most 3x),
// and the collector's bytes per cast (aim: 0). Two plain loops: the tests made directly on the
// records, and made through the engine's rectangle call as the cast makes them. The engine's
// side is the shared native stand-in with one record per graphic (its rectangle and its canvas
// renderer's depth, all depths distinct and out of order) behind the graphic's rect transform
// and renderer; one display of 1920 x 1080, every graphic facing the screen.
#include <benchmark/benchmark.h>

#include "Benchmarks/ManagedUi/NativeStandIn.h"

#include <stdint.h>

#include <algorithm>
#include <vector>

#include "Managed/Api/UI/RectTransformUtility.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/Core/GraphicRaycaster.h"
#include "Managed/UI/Core/GraphicRegistry.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/Raycasters.h"

using namespace quorax;
using namespace MorvaEngine;
using namespace MorvaEngine::UI;
using namespace MorvaEngine::EventSystems;

namespace
{
    constexpr int32_t kGraphics = 1000;
    const Vector2 kPointer(500.0f, 400.0f);

    class CastGraphic final : public Graphic
    {
        QUORAX_CLASS(CastGraphic, "", "CastGraphic", Graphic)
    };

    using ui_bench::ElementRecord;
    std::vector<ElementRecord> s_Records;

    // Every `step`-th graphic lies under the pointer, the others beside it (left, right, above
    // or below).
    Rect RectOf(int32_t i, int32_t step)
    {
        const float grow = (float)(i % 7) * 10.0f;
        if (i % step == 0)
            return Rect(kPointer.x - 100.0f - grow, kPointer.y - 80.0f, 200.0f + grow, 160.0f + grow);
        switch (i % 4)
        {
        case 0: return Rect(kPointer.x - 300.0f - grow, kPointer.y - 50.0f, 100.0f, 100.0f);
        case 1: return Rect(kPointer.x + 10.0f + grow, kPointer.y - 50.0f, 100.0f, 100.0f);
        case 2: return Rect(kPointer.x - 50.0f, kPointer.y + 10.0f + grow, 100.0f, 100.0f);
        default: return Rect(kPointer.x - 50.0f, kPointer.y - 300.0f - grow, 100.0f, 100.0f);
        }
    }

    using ui_bench::Add;
    using ui_bench::Make;
    using ui_bench::P;
    QuoraxObject* s_EventSystem;  // static storage: roots
    QuoraxObject* s_Raycaster;
    QuoraxObject* s_Pointer;
    QuoraxObject* s_Results;
    QuoraxObject* s_Graphics;
    QuoraxObject* s_RectTransforms;

    bool ContainsScreenPoint(QuoraxObject* rectTransform, Vector2* point, QuoraxObject*)
    {
        const ElementRecord* record = ui_bench::RecordOf(rectTransform);
        return record != nullptr && record->rect.Contains(*point);
    }
    int32_t ScreenWidth() { return 1920; }
    int32_t ScreenHeight() { return 1080; }
    // One display: every point is on it, relative coordinates not available.
    int32_t NotRelative(int32_t, int32_t, int32_t* rx, int32_t* ry)
    {
        *rx = 0;
        *ry = 0;
        return 0;
    }
    void Upright(QuoraxObject*, Quaternion* value) { *value = Quaternion(0, 0, 0, 1); }

    void Setup()
    {
        static bool s_Done = false;
        if (s_Done)
            return;
        s_Done = true;
        ui_bench::InstallLookUps();
        Add("MorvaEngine.Canvas::get_targetDisplay()", P(&ui_bench::Zero));
        Add("MorvaEngine.Canvas::get_sortingOrder()", P(&ui_bench::Zero));
        Add("MorvaEngine.Canvas::get_sortingLayerID()", P(&ui_bench::Zero));
        Add("MorvaEngine.Canvas::get_renderOrder()", P(&ui_bench::Zero));
        Add("MorvaEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint", P(&ContainsScreenPoint));
        Add("MorvaEngine.Screen::get_width()", P(&ScreenWidth));
        Add("MorvaEngine.Screen::get_height()", P(&ScreenHeight));
        Add("MorvaEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)", P(&NotRelative));
        Add("MorvaEngine.Transform::INTERNAL_get_rotation(MorvaEngine.Quaternion&)", P(&Upright));

        s_Records.resize(kGraphics);
        Ref<Canvas> canvas = Ref<Canvas>::FromObject(ui_bench::s_LookUps.canvas);
        Ref<Array<Ref<CastGraphic>>> graphics = Array<Ref<CastGraphic>>::New(kGraphics);
        Ref<Array<Ref<RectTransform>>> rectTransforms = Array<Ref<RectTransform>>::New(kGraphics);
        for (int32_t i = 0; i < kGraphics; ++i)
        {
            ElementRecord& record = s_Records[i];
            record.depth = (i * 7919) % kGraphics;  // a permutation: distinct, out of order
            QuoraxObject* transform = ui_bench::MakeOn(ClassOf<RectTransform>(), record);
            QuoraxObject* renderer = ui_bench::MakeOn(ClassOf<CanvasRenderer>(), record);
            Ref<CastGraphic> g = Ref<CastGraphic>::FromObject(Make(ClassOf<CastGraphic>()));
            QuoraxObjectRunDefaultConstructor(g.GetObject());
            // The graphic keeps the components it finds first.
            ui_bench::s_LookUps.pendingTransform = transform;
            ui_bench::s_LookUps.pendingRenderer = renderer;
            g->get_rectTransform();
            g->get_canvasRenderer();
            ui_bench::s_LookUps.pendingTransform = nullptr;
            ui_bench::s_LookUps.pendingRenderer = nullptr;
            GraphicRegistry::RegisterGraphicForCanvas(canvas, g);
            graphics->at(i) = g;
            rectTransforms->at(i) = Ref<RectTransform>::FromObject(transform);
        }
        s_Graphics = graphics.GetObject();
        s_RectTransforms = rectTransforms.GetObject();

        Ref<EventSystem> system = Ref<EventSystem>::FromObject(Make(ClassOf<EventSystem>()));
        QuoraxObjectRunDefaultConstructor(system.GetObject());
        Ref<GraphicRaycaster> raycaster = Ref<GraphicRaycaster>::FromObject(Make(ClassOf<GraphicRaycaster>()));
        QuoraxObjectRunDefaultConstructor(raycaster.GetObject());
        RaycasterManager::AddRaycaster(raycaster);
        Ref<PointerEventData> pointer = New<PointerEventData>(system);
        pointer->set_position(kPointer);
        s_EventSystem = system.GetObject();
        s_Raycaster = raycaster.GetObject();
        s_Pointer = pointer.GetObject();
        s_Results = New<EventSystem::ResultList>().GetObject();
    }

    // Lays the graphics out for the argument's number of hits.
    void SetupFor(const benchmark::State& state)
    {
        Setup();
        const int32_t step = kGraphics / (int32_t)state.range(0);
        for (int32_t i = 0; i < kGraphics; ++i)
            s_Records[i].rect = RectOf(i, step);
    }

    void BM_RaycastAllOneCanvas(benchmark::State& state)
    {
        SetupFor(state);
        Ref<EventSystem> system = Ref<EventSystem>::FromObject(s_EventSystem);
        Ref<PointerEventData> pointer = Ref<PointerEventData>::FromObject(s_Pointer);
        Ref<EventSystem::ResultList> results = Ref<EventSystem::ResultList>::FromObject(s_Results);
        for (int32_t warm = 0; warm < 4; ++warm)
            system->RaycastAll(pointer, results);  // the lists grow once
        const uint64_t before = QuoraxGCGetAllocatedBytes();
        for (auto _ : state)
        {
            system->RaycastAll(pointer, results);
            benchmark::DoNotOptimize(results->get_Count());
        }
        state.counters["gc_bytes_per_cast"] = (double)(QuoraxGCGetAllocatedBytes() - before) / (double)(state.iterations() > 0 ? state.iterations() : 1);
        state.counters["hits"] = (double)results->get_Count();
        state.counters["front_depth"] = results->get_Count() > 0 ? (double)results->get_Item(0).depth : -1.0;
    }
    BENCHMARK(BM_RaycastAllOneCanvas)->Arg(10)->Arg(500);

    // A function object, so that std::sort inlines the comparison.
    struct DeeperFirst
    {
        bool operator()(const ElementRecord* a, const ElementRecord* b) const { return a->depth > b->depth; }
    };

    // The same rectangle tests over the same records, the hits sorted by depth, greatest first.
    void BM_PlainRectTestsAndSort(benchmark::State& state)
    {
        SetupFor(state);
        std::vector<const ElementRecord*> hits;
        hits.reserve(kGraphics);
        for (auto _ : state)
        {
            hits.clear();
            for (const ElementRecord& record : s_Records)
                if (record.depth != -1 && record.rect.Contains(kPointer))
                    hits.push_back(&record);
            std::sort(hits.begin(), hits.end(), DeeperFirst());
            benchmark::DoNotOptimize(hits.data());
            benchmark::ClobberMemory();
        }
        state.counters["hits"] = (double)hits.size();
        state.counters["front_depth"] = hits.empty() ? -1.0 : (double)hits.front()->depth;
    }
    BENCHMARK(BM_PlainRectTestsAndSort)->Arg(10)->Arg(500);

    // The same tests made through the engine's rectangle call on each graphic's rect transform.
    void BM_PlainRectCallsAndSort(benchmark::State& state)
    {
        SetupFor(state);
        Ref<Array<Ref<RectTransform>>> rectTransforms = Ref<Array<Ref<RectTransform>>>::FromObject(s_RectTransforms);
        std::vector<const ElementRecord*> hits;
        hits.reserve(kGraphics);
        for (auto _ : state)
        {
            hits.clear();
            for (int32_t i = 0; i < kGraphics; ++i)
                if (s_Records[i].depth != -1 && RectTransformUtility::RectangleContainsScreenPoint(rectTransforms->at(i), kPointer, nullptr))
                    hits.push_back(&s_Records[i]);
            std::sort(hits.begin(), hits.end(), DeeperFirst());
            benchmark::DoNotOptimize(hits.data());
            benchmark::ClobberMemory();
        }
        state.counters["hits"] = (double)hits.size();
        state.counters["front_depth"] = hits.empty() ? -1.0 : (double)hits.front()->depth;
    }
    BENCHMARK(BM_PlainRectCallsAndSort)->Arg(10)->Arg(500);
}

QUORAX_REGISTER_TYPE(CastGraphic, "Assembly-CSharp.dll");
