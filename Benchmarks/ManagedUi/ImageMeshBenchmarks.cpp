// The image's mesh generation (its OnPopulateMesh into a vertex helper) in the four modes, in
// vertices per second, against the immediate-mode GUI library's textured-rectangle emission
// (reserve 6 indices and 4 vertices, then the quad) when that library is installed (aim:
// within 3x of it); and the collector's bytes per rebuild of the sliced and filled images
// (aim: 0). The engine's side is a native stand-in: one overlay canvas of reference 100
// pixels per unit, a 100 x 100 sprite at 100 pixels per unit (a 20-pixel border for the
// sliced and tiled images), the graphic rebuild's 100 x 50 rect.
#include <benchmark/benchmark.h>

#include "Benchmarks/ManagedUi/NativeStandIn.h"

#include <stdint.h>

#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Utility/VertexHelper.h"
#include "Managed/UI/Widgets/Image.h"

#ifdef MORVA_BENCH_HAVE_IMGUI
#include <imgui.h>
#endif

using namespace quorax;
using namespace MorvaEngine;
using namespace MorvaEngine::UI;

namespace
{
    class BenchImage final : public Image
    {
        QUORAX_CLASS(BenchImage, "", "BenchImage", Image)

    public:
        void Populate(Ref<VertexHelper> vh) { OnPopulateMesh(vh); }
    };

    using ui_bench::Add;
    using ui_bench::Make;
    using ui_bench::P;
    QuoraxObject* s_Sprite;  // static storage: roots
    QuoraxObject* s_Texture;
    QuoraxObject* s_Helper;
    Vector4 s_Border;

    QuoraxObject* TheTexture(QuoraxObject*) { return s_Texture; }
    void SpriteRect(QuoraxObject*, Rect* value) { *value = Rect(0, 0, 100, 100); }
    void Border(QuoraxObject*, Vector4* value) { *value = s_Border; }
    void NoPadding(QuoraxObject*, Vector4* value) { *value = Vector4(0, 0, 0, 0); }
    void OuterUV(QuoraxObject*, Vector4* value) { *value = Vector4(0, 0, 1, 1); }
    void InnerUV(QuoraxObject*, Vector4* value) { *value = Vector4(0.2f, 0.2f, 0.8f, 0.8f); }

    void Setup()
    {
        static bool s_Done = false;
        if (s_Done)
            return;
        s_Done = true;
        ui_bench::InstallLookUps();  // the image is its layout's root
        Add("MorvaEngine.Sprite::INTERNAL_get_rect(MorvaEngine.Rect&)", P(&SpriteRect));
        Add("MorvaEngine.Sprite::get_pixelsPerUnit()", P(&ui_bench::Hundred));
        Add("MorvaEngine.Sprite::get_texture()", P(&TheTexture));
        Add("MorvaEngine.Sprite::get_packed()", P(&ui_bench::True));
        Add("MorvaEngine.Sprite::INTERNAL_get_border(MorvaEngine.Vector4&)", P(&Border));
        Add("MorvaEngine.Texture::get_wrapMode()", P(&ui_bench::Zero));
        Add("MorvaEngine.Sprites.DataUtility::INTERNAL_CALL_GetPadding(MorvaEngine.Sprite,MorvaEngine.Vector4&)", P(&NoPadding));
        Add("MorvaEngine.Sprites.DataUtility::INTERNAL_CALL_GetOuterUV(MorvaEngine.Sprite,MorvaEngine.Vector4&)", P(&OuterUV));
        Add("MorvaEngine.Sprites.DataUtility::INTERNAL_CALL_GetInnerUV(MorvaEngine.Sprite,MorvaEngine.Vector4&)", P(&InnerUV));
        s_Sprite = Make(ClassOf<Sprite>());
        s_Texture = Make(ClassOf<Texture2D>());
        s_Helper = New<VertexHelper>().GetObject();
    }

    // One image of the mode over the stand-in sprite (bordered for Sliced and Tiled).
    Ref<BenchImage> NewImage(Image::Type type)
    {
        Setup();
        Ref<BenchImage> image = Ref<BenchImage>::FromObject(Make(ClassOf<BenchImage>()));
        QuoraxObjectRunDefaultConstructor(image.GetObject());
        image->set_sprite(Ref<Sprite>::FromObject(s_Sprite));
        image->set_type(type);
        if (type == Image::Type::Filled)
            image->set_fillAmount(0.6f);  // three of the four radial quadrants
        // The setters queued the image for the next update pass; the benchmark fills its mesh
        // itself, and a pass of another benchmark should not rebuild it.
        CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(Ref<ICanvasElement>(image));
        return image;
    }

    void RunImage(benchmark::State& state, Image::Type type)
    {
        s_Border = type == Image::Type::Sliced || type == Image::Type::Tiled ? Vector4(20, 20, 20, 20) : Vector4(0, 0, 0, 0);
        Ref<BenchImage> image = NewImage(type);
        Ref<VertexHelper> vh = Ref<VertexHelper>::FromObject(s_Helper);
        image->Populate(vh);  // the helper's lists grow once
        int64_t vertices = 0;
        const uint64_t before = QuoraxGCGetAllocatedBytes();
        for (auto _ : state)
        {
            image->Populate(vh);
            vertices += vh->get_currentVertCount();
        }
        const double allocated = (double)(QuoraxGCGetAllocatedBytes() - before);
        state.counters["vertices_per_second"] = benchmark::Counter((double)vertices, benchmark::Counter::kIsRate);
        state.counters["vertices"] = (double)vh->get_currentVertCount();
        state.counters["gc_bytes_per_rebuild"] = allocated / (double)(state.iterations() > 0 ? state.iterations() : 1);
    }

    void BM_ImageSimple(benchmark::State& state) { RunImage(state, Image::Type::Simple); }
    void BM_ImageSliced(benchmark::State& state) { RunImage(state, Image::Type::Sliced); }
    void BM_ImageTiled(benchmark::State& state) { RunImage(state, Image::Type::Tiled); }
    void BM_ImageFilled(benchmark::State& state) { RunImage(state, Image::Type::Filled); }
    BENCHMARK(BM_ImageSimple);
    BENCHMARK(BM_ImageSliced);
    BENCHMARK(BM_ImageTiled);
    BENCHMARK(BM_ImageFilled);

#ifdef MORVA_BENCH_HAVE_IMGUI
    // The reference: 9 textured quads a pass (the sliced image's count) into one draw list,
    // reset between passes as a frame would.
    void BM_ReferencePrimRectUV(benchmark::State& state)
    {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        ImDrawList list(ImGui::GetDrawListSharedData());
        int64_t vertices = 0;
        for (auto _ : state)
        {
            list._ResetForNewFrame();
            list.PushClipRectFullScreen();
            list.PushTextureID(io.Fonts->TexID);
            for (int q = 0; q < 9; ++q)
            {
                const float x = (float)(q % 3) * 60.0f, y = (float)(q / 3) * 60.0f;
                list.PrimReserve(6, 4);
                list.PrimRectUV(ImVec2(x, y), ImVec2(x + 60.0f, y + 60.0f), ImVec2(0.2f, 0.2f), ImVec2(0.8f, 0.8f), IM_COL32_WHITE);
            }
            vertices += list.VtxBuffer.Size;
            benchmark::DoNotOptimize(list.VtxBuffer.Data);
        }
        state.counters["vertices_per_second"] = benchmark::Counter((double)vertices, benchmark::Counter::kIsRate);
        ImGui::DestroyContext();
    }
    BENCHMARK(BM_ReferencePrimRectUV);
#endif
}

QUORAX_REGISTER_TYPE(BenchImage, "Assembly-CSharp.dll");
