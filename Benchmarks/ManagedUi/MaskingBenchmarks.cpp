// Masking:
//   - RectMask2D.PerformClipping over 1,000 clippable graphics under one rect mask whose
//     rectangle stays the same, their renderers moved or not since the last pass: a moved
//     graphic is culled again (its rectangle into canvas space, the overlap test, its cull
//     flag), an unmoved one only asked whether it moved. Half the graphics lie inside the
//     mask. Beside it, a plain loop of the same overlap tests over the same rectangles.
//   - StencilMaterial with 100 base materials: a steady Add and Remove of each one's variant
//     (the six property checks, the cache's linear search, the count), against a plain loop of
//     the same searches over a std::vector of the same keys; and making all 100 variants and
//     dropping them again. The collector's bytes per pass beside each.
// The engine's side is the shared native stand-in: identity transforms, one overlay canvas,
// every graphic with its own rect transform and renderer record, materials that have every
// property and keep nothing.
#include <benchmark/benchmark.h>

#include "Benchmarks/ManagedUi/NativeStandIn.h"

#include <stdint.h>

#include <vector>

#include "Managed/Api/Rendering/Material.h"
#include "Managed/UI/Core/MaskableGraphic.h"
#include "Managed/UI/Core/RectMask2D.h"
#include "Managed/UI/Core/StencilMaterial.h"

using namespace quorax;
using namespace MorvaEngine;
using namespace MorvaEngine::UI;

namespace
{
    constexpr int32_t kClippables = 1000;
    constexpr int32_t kMaterials = 100;

    class ClipGraphic final : public MaskableGraphic
    {
        QUORAX_CLASS(ClipGraphic, "", "ClipGraphic", MaskableGraphic)
    };

    using ui_bench::Add;
    using ui_bench::ElementRecord;
    using ui_bench::Make;
    using ui_bench::P;
    std::vector<ElementRecord> s_Records;
    bool s_Moved;
    QuoraxObject* s_Mask;  // static storage: roots
    QuoraxObject* s_Graphics;
    QuoraxObject* s_Materials;
    QuoraxObject* s_MaterialName;

    bool HasMoved(QuoraxObject*) { return s_Moved; }
    void Same(QuoraxObject*, Vector3* position, Vector3* value) { *value = *position; }
    void ClipOn(QuoraxObject*, Rect*) {}
    void NothingIntInt(QuoraxObject*, int32_t, int32_t) {}
    void NotDestroyed(QuoraxObject*, float) {}  // the engine destroys at the frame's end
    void Copied(QuoraxObject* self, QuoraxObject*) { ui_bench::NativeSlot(self) = &ui_bench::s_Native; }
    bool HasEveryProperty(QuoraxObject*, int32_t) { return true; }
    QuoraxObject* MaterialName(QuoraxObject*) { return s_MaterialName; }
    int32_t PropertyId(QuoraxString* name) { return QuoraxStringLength(name); }

    // The mask's rectangle is the shared 100 x 50 around the origin; even graphics lie inside
    // it, odd ones to its right.
    Rect TargetRect(int32_t i)
    {
        const float x = (float)(i % 9) * 5.0f;
        return i % 2 == 0 ? Rect(-45.0f + x, -20.0f, 20.0f, 20.0f) : Rect(60.0f + x, -20.0f, 20.0f, 20.0f);
    }

    Ref<RectMask2D> Mask() { return Ref<RectMask2D>::FromObject(s_Mask); }

    void SetupClipping()
    {
        static bool s_Done = false;
        if (s_Done)
            return;
        s_Done = true;
        ui_bench::InstallLookUps();
        Add("MorvaEngine.CanvasRenderer::get_hasMoved()", P(&HasMoved));
        Add("MorvaEngine.Transform::INTERNAL_CALL_TransformPoint(MorvaEngine.Transform,MorvaEngine.Vector3&,MorvaEngine.Vector3&)", P(&Same));
        Add("MorvaEngine.Transform::INTERNAL_CALL_InverseTransformPoint(MorvaEngine.Transform,MorvaEngine.Vector3&,MorvaEngine.Vector3&)",
            P(&Same));
        Add("MorvaEngine.CanvasRenderer::INTERNAL_CALL_EnableRectClipping(MorvaEngine.CanvasRenderer,MorvaEngine.Rect&)", P(&ClipOn));
        Add("MorvaEngine.CanvasRenderer::DisableRectClipping()", P(&ui_bench::Nothing));

        Ref<RectMask2D> mask = Ref<RectMask2D>::FromObject(Make(ClassOf<RectMask2D>()));
        QuoraxObjectRunDefaultConstructor(mask.GetObject());
        s_Mask = mask.GetObject();
        s_Records.resize(kClippables);
        Ref<Array<Ref<ClipGraphic>>> graphics = Array<Ref<ClipGraphic>>::New(kClippables);
        for (int32_t i = 0; i < kClippables; ++i)
        {
            ElementRecord& record = s_Records[i];
            record.rect = TargetRect(i);
            record.cull = i % 2 != 0;  // as the first pass decides, so no graphic is left dirty
            Ref<ClipGraphic> g = Ref<ClipGraphic>::FromObject(Make(ClassOf<ClipGraphic>()));
            QuoraxObjectRunDefaultConstructor(g.GetObject());
            ui_bench::s_LookUps.pendingTransform = ui_bench::MakeOn(ClassOf<RectTransform>(), record);
            ui_bench::s_LookUps.pendingRenderer = ui_bench::MakeOn(ClassOf<CanvasRenderer>(), record);
            g->get_rectTransform();  // the graphic keeps the components it finds first
            g->get_canvasRenderer();
            ui_bench::s_LookUps.pendingTransform = nullptr;
            ui_bench::s_LookUps.pendingRenderer = nullptr;
            mask->AddClippable(Ref<IClippable>(g));
            graphics->at(i) = g;
        }
        s_Graphics = graphics.GetObject();
    }

    // While a clipping benchmark runs, the component queries up the hierarchy find the mask.
    struct MaskAbove
    {
        MaskAbove()
        {
            ui_bench::s_LookUps.components[0] = s_Mask;
            ui_bench::s_LookUps.componentCount = 1;
        }
        ~MaskAbove() { ui_bench::s_LookUps.componentCount = 0; }
    };

    void RunClipping(benchmark::State& state, bool moved)
    {
        SetupClipping();
        MaskAbove above;
        Ref<RectMask2D> mask = Mask();
        s_Moved = true;
        mask->PerformClipping();  // the chain gathered, the rectangle pushed, every graphic culled
        mask->PerformClipping();
        s_Moved = moved;
        const uint64_t before = QuoraxGCGetAllocatedBytes();
        for (auto _ : state)
            mask->PerformClipping();
        state.counters["gc_bytes_per_pass"] = (double)(QuoraxGCGetAllocatedBytes() - before) / (double)(state.iterations() > 0 ? state.iterations() : 1);
        int32_t culled = 0;
        for (const ElementRecord& record : s_Records)
            culled += record.cull ? 1 : 0;
        state.counters["culled"] = (double)culled;
    }
    void BM_PerformClippingMoved(benchmark::State& state) { RunClipping(state, true); }
    void BM_PerformClippingUnmoved(benchmark::State& state) { RunClipping(state, false); }
    BENCHMARK(BM_PerformClippingMoved);
    BENCHMARK(BM_PerformClippingUnmoved);

    // The culling decision of every moved graphic, on the same rectangles.
    void BM_PlainCullLoop(benchmark::State& state)
    {
        SetupClipping();
        const Rect clip(-50, -25, 100, 50);
        std::vector<ElementRecord> records = s_Records;
        for (auto _ : state)
        {
            for (ElementRecord& record : records)
                record.cull = !clip.Overlaps(record.rect, true);
            benchmark::ClobberMemory();
        }
        int32_t culled = 0;
        for (const ElementRecord& record : records)
            culled += record.cull ? 1 : 0;
        state.counters["culled"] = (double)culled;
    }
    BENCHMARK(BM_PlainCullLoop);

    Ref<Array<Ref<Material>>> Materials() { return Ref<Array<Ref<Material>>>::FromObject(s_Materials); }

    void SetupStencil()
    {
        static bool s_Done = false;
        if (s_Done)
            return;
        s_Done = true;
        ui_bench::InstallLookUps();
        Add("MorvaEngine.Shader::PropertyToID(System.String)", P(&PropertyId));
        Add("MorvaEngine.Material::HasProperty(System.Int32)", P(&HasEveryProperty));
        Add("MorvaEngine.Material::Internal_CreateWithMaterial(MorvaEngine.Material,MorvaEngine.Material)", P(&Copied));
        Add("MorvaEngine.Material::SetIntImpl(System.Int32,System.Int32)", P(&NothingIntInt));
        Add("MorvaEngine.Material::EnableKeyword(System.String)", P(&ui_bench::NothingObject));
        Add("MorvaEngine.Material::DisableKeyword(System.String)", P(&ui_bench::NothingObject));
        Add("MorvaEngine.Object::get_name()", P(&MaterialName));
        Add("MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)", P(&NotDestroyed));
        s_MaterialName = QuoraxStringNew("Base");
        Ref<Array<Ref<Material>>> materials = Array<Ref<Material>>::New(kMaterials);
        for (int32_t i = 0; i < kMaterials; ++i)
            materials->at(i) = Ref<Material>::FromObject(Make(ClassOf<Material>()));
        s_Materials = materials.GetObject();
    }

    // What one masked graphic asks of the cache: its level's stencil test, read all levels,
    // write none (each base material at its own level, so every key differs).
    Ref<Material> AddVariant(Ref<Material> base, int32_t i)
    {
        const int32_t id = (1 << (1 + i % 7)) - 1;
        return StencilMaterial::Add(base, id, StencilMaterial::StencilOp::Keep, StencilMaterial::CompareFunction::Equal,
                                    StencilMaterial::ColorWriteMask::All, id, 0);
    }

    void BM_StencilMaterialAddRemoveHits(benchmark::State& state)
    {
        SetupStencil();
        StencilMaterial::ClearAll();
        Ref<Array<Ref<Material>>> materials = Materials();
        Ref<Array<Ref<Material>>> variants = Array<Ref<Material>>::New(kMaterials);
        for (int32_t i = 0; i < kMaterials; ++i)
            variants->at(i) = AddVariant(materials->at(i), i);  // one holder each: the entries stay
        const uint64_t before = QuoraxGCGetAllocatedBytes();
        for (auto _ : state)
        {
            for (int32_t i = 0; i < kMaterials; ++i)
            {
                Ref<Material> v = AddVariant(materials->at(i), i);
                StencilMaterial::Remove(v);
            }
        }
        state.counters["gc_bytes_per_pass"] = (double)(QuoraxGCGetAllocatedBytes() - before) / (double)(state.iterations() > 0 ? state.iterations() : 1);
        StencilMaterial::ClearAll();
    }
    BENCHMARK(BM_StencilMaterialAddRemoveHits);

    // The same keys and the same two linear searches, on native entries.
    struct PlainEntry
    {
        const void* baseMat;
        const void* customMat;
        int32_t stencilId, operation, compareFunction, readMask, writeMask, colorMask, count;
    };
    void BM_PlainStencilSearches(benchmark::State& state)
    {
        std::vector<PlainEntry> entries;
        std::vector<int32_t> bases(kMaterials), customs(kMaterials);
        for (int32_t i = 0; i < kMaterials; ++i)
        {
            const int32_t id = (1 << (1 + i % 7)) - 1;
            entries.push_back({ &bases[i], &customs[i], id, 0, 3, id, 0, 15, 1 });
        }
        for (auto _ : state)
        {
            for (int32_t i = 0; i < kMaterials; ++i)
            {
                const int32_t id = (1 << (1 + i % 7)) - 1;
                const void* found = nullptr;
                for (PlainEntry& e : entries)
                    if (e.baseMat == &bases[i] && e.stencilId == id && e.operation == 0 && e.compareFunction == 3 && e.readMask == id &&
                        e.writeMask == 0 && e.colorMask == 15)
                    {
                        ++e.count;
                        found = e.customMat;
                        break;
                    }
                for (PlainEntry& e : entries)
                    if (e.customMat == found)
                    {
                        --e.count;
                        break;
                    }
            }
            benchmark::ClobberMemory();
        }
    }
    BENCHMARK(BM_PlainStencilSearches);

    void BM_StencilMaterialMakeAndDrop(benchmark::State& state)
    {
        SetupStencil();
        StencilMaterial::ClearAll();
        Ref<Array<Ref<Material>>> materials = Materials();
        Ref<Array<Ref<Material>>> variants = Array<Ref<Material>>::New(kMaterials);
        const uint64_t before = QuoraxGCGetAllocatedBytes();
        for (auto _ : state)
        {
            for (int32_t i = 0; i < kMaterials; ++i)
                variants->at(i) = AddVariant(materials->at(i), i);
            for (int32_t i = 0; i < kMaterials; ++i)
                StencilMaterial::Remove(variants->at(i));
        }
        state.counters["gc_bytes_per_pass"] = (double)(QuoraxGCGetAllocatedBytes() - before) / (double)(state.iterations() > 0 ? state.iterations() : 1);
    }
    BENCHMARK(BM_StencilMaterialMakeAndDrop);
}

QUORAX_REGISTER_TYPE(ClipGraphic, "Assembly-CSharp.dll");
