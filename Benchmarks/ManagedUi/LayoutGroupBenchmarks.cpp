// The vertical layout group: its four layout passes (both input passes and both set passes)
// over 500 children, against plain loops computing the same insets and sizes (aim: at most
// 4x), and the collector's bytes per pass after warm-up (aim: 0). Two yardsticks: a
// hand-written loop over references it already holds (each child's rect transform and layout
// element), reading the same sizes and placing each child through the same rect transform
// calls, and the same arithmetic on the engine's records with no managed call at all. Two
// settings: the group controlling its children's sizes (the children's sizes come from their
// layout elements through LayoutUtility) and the children keeping their own sizes (read from
// the size delta).
// The engine's side is the program's shared native stand-in, with records of this file's own:
// one per rect transform holding what the engine keeps (anchors, position, size delta, pivot),
// answering the shared calls through their record, every object active and enabled, one layout
// element a child and no layout ignorers.
#include <benchmark/benchmark.h>

#include "Benchmarks/ManagedUi/NativeStandIn.h"

#include <stdint.h>
#include <stdio.h>

#include <vector>

#include "Managed/Api/Math/Geometry.h"
#include "Managed/UI/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "Managed/UI/Layout/LayoutInterfaces.h"

using namespace quorax;
using namespace MorvaEngine;
using namespace MorvaEngine::UI;

namespace
{
    constexpr int32_t kChildren = 500;
    constexpr float kWidth = 300.0f, kHeight = 12000.0f, kSpacing = 4.0f;

    // A child's layout element: minimum 18, preferred 20 high, flexible 1; 100 to 300 wide.
    class BenchElement final : public ManagedBehaviour
    {
        QUORAX_CLASS(BenchElement, "", "BenchElement", ManagedBehaviour, ILayoutElement)

    public:
        void CalculateLayoutInputHorizontal() {}
        void CalculateLayoutInputVertical() {}
        float get_minWidth() { return 100.0f; }
        float get_preferredWidth() { return 300.0f; }
        float get_flexibleWidth() { return 0.0f; }
        float get_minHeight() { return 18.0f; }
        float get_preferredHeight() { return 20.0f; }
        float get_flexibleHeight() { return 1.0f; }
        int32_t get_layoutPriority() { return 1; }
    };

    // Laid out by hand here: its setters queue no rebuild.
    class BenchVerticalGroup final : public VerticalLayoutGroup
    {
        QUORAX_CLASS(BenchVerticalGroup, "", "BenchVerticalGroup", VerticalLayoutGroup)

    protected:
        void SetDirty() override {}
    };

    // What the engine keeps for a rect transform, behind its wrapper's native pointer.
    struct NativeRect : ui_bench::RectRecord
    {
        Rect rect;
        QuoraxObject* element;     // its layout element, or null
        QuoraxObject* gameObject;  // the wrapper of its game object
    };
    struct NativeGameObject
    {
        ui_bench::NativeStandIn head;
        QuoraxObject* transform;
    };

    std::vector<NativeRect> s_Rects;  // engine memory: no managed references but the wrappers the roots below hold
    std::vector<NativeGameObject> s_GameObjects;
    QuoraxObject* s_Wrappers;  // static storage: root of every wrapper (array of objects)
    QuoraxObject* s_Group;

    NativeRect& RectOf(QuoraxObject* wrapper) { return *static_cast<NativeRect*>(ui_bench::NativeSlot(wrapper)); }

    void GetRect(QuoraxObject* self, Rect* value) { *value = RectOf(self).rect; }
    // Children: records 1.. are the group's (record 0).
    int32_t ChildCount(QuoraxObject* self) { return &RectOf(self) == &s_Rects[0] ? kChildren : 0; }
    QuoraxObject* Child(QuoraxObject*, int32_t index) { return Ref<Array<Ref<System::Object>>>::FromObject(s_Wrappers)->at(index + 1).GetObject(); }
    // The group's component calls reach the group's game object.
    QuoraxObject* GameObjectOf(QuoraxObject* self) { return self == s_Group ? s_Rects[0].gameObject : RectOf(self).gameObject; }
    void ListElements(QuoraxObject* self, QuoraxObject* type, QuoraxObject* list)
    {
        auto results = Ref<System::Collections::Generic::List<Ref<Component>>>::FromObject(list);
        results->Clear();
        if (type == TypeOf<ILayoutElement>().GetObject() && RectOf(self).element != nullptr)
            results->Add(Ref<Component>::FromObject(RectOf(self).element));
    }
    // GetComponent<RectTransform> of the group: the group's rect.
    void RectOfComponent(QuoraxObject* self, QuoraxObject*, void* address)
    {
        QuoraxObject* go = GameObjectOf(self);
        static_cast<QuoraxObject**>(address)[-1] = static_cast<NativeGameObject*>(ui_bench::NativeSlot(go))->transform;
    }
    // This program's records answer the shared calls themselves.
    const ui_bench::StandInCalls kLayoutCalls{ &GetRect, &GameObjectOf, &ListElements, &RectOfComponent, &ChildCount, &Child };
    ui_bench::NativeStandIn s_GroupNative{ &kLayoutCalls, 1 };

    Ref<BenchVerticalGroup> Group() { return Ref<BenchVerticalGroup>::FromObject(s_Group); }

    void Setup()
    {
        static bool s_Done = false;
        if (s_Done)
            return;
        s_Done = true;
        ui_bench::InstallLayoutCalls();

        // Wrapper i + 1: child i's rect transform; i + 1 + kChildren its game object; then its
        // element. 0: the group's rect, then the group's game object and the group.
        s_Rects.resize(kChildren + 1);
        s_GameObjects.resize(kChildren + 1);
        Ref<Array<Ref<System::Object>>> wrappers = Array<Ref<System::Object>>::New(3 * (kChildren + 1) + 1);
        s_Wrappers = wrappers.GetObject();
        for (int32_t i = 0; i <= kChildren; ++i)
        {
            NativeRect& r = s_Rects[(size_t)i];
            r = NativeRect{};
            r.head = ui_bench::NativeStandIn{ &kLayoutCalls, 2 * i + 2 };
            r.pivot = Vector2(0.5f, 0.5f);
            r.sizeDelta = Vector2(50.0f, 16.0f);  // a child's own size
            QuoraxObject* rect = QuoraxObjectNew(ClassOf<RectTransform>());
            ui_bench::NativeSlot(rect) = &r;
            QuoraxObject* go = QuoraxObjectNew(ClassOf<GameObject>());
            s_GameObjects[(size_t)i] = NativeGameObject{ { &kLayoutCalls, 2 * i + 3 }, rect };
            ui_bench::NativeSlot(go) = &s_GameObjects[(size_t)i];
            r.gameObject = go;
            wrappers->at(i) = Ref<System::Object>::FromObject(rect);
            wrappers->at(i + kChildren + 1) = Ref<System::Object>::FromObject(go);
            if (i > 0)
            {
                QuoraxObject* element = ui_bench::Make(ClassOf<BenchElement>());
                r.element = element;
                wrappers->at(i + 2 * (kChildren + 1)) = Ref<System::Object>::FromObject(element);
            }
        }
        s_Rects[0].rect = Rect(-kWidth * 0.5f, -kHeight * 0.5f, kWidth, kHeight);
        QuoraxObject* group = QuoraxObjectNew(ClassOf<BenchVerticalGroup>());
        ui_bench::NativeSlot(group) = &s_GroupNative;
        QuoraxObjectRunDefaultConstructor(group);
        s_Group = group;
        wrappers->at(3 * (kChildren + 1)) = Ref<System::Object>::FromObject(group);
    }

    void Configure(bool controlSize)
    {
        Setup();
        Ref<BenchVerticalGroup> group = Group();
        group->set_spacing(kSpacing);
        group->set_childControlWidth(controlSize);
        group->set_childControlHeight(controlSize);
        group->set_childForceExpandWidth(false);
        group->set_childForceExpandHeight(false);
        group->set_childAlignment(TextAnchor::MiddleCenter);
    }

    void LayOut(Ref<BenchVerticalGroup> group)
    {
        group->CalculateLayoutInputHorizontal();
        group->SetLayoutHorizontal();
        group->CalculateLayoutInputVertical();
        group->SetLayoutVertical();
    }

    // What the group does, written out for these children: the sizes straight from the
    // children's values, the same insets, the same record writes.
    struct PlainSizes
    {
        float min, preferred, flexible;
    };
    PlainSizes SizesOf(const NativeRect& r, int32_t axis, bool controlSize)
    {
        if (!controlSize)
        {
            const float own = axis == 0 ? r.sizeDelta.x : r.sizeDelta.y;
            return { own, own, 0.0f };
        }
        return axis == 0 ? PlainSizes{ 100.0f, 300.0f, 0.0f } : PlainSizes{ 18.0f, 20.0f, 1.0f };
    }
    void PlaceRecord(NativeRect& r, int32_t axis, float inset, float size)
    {
        if (axis == 0)
        {
            r.anchorMin.x = r.anchorMax.x = 0.0f;
            r.sizeDelta.x = size;
            r.anchoredPosition.x = inset + size * r.pivot.x;
        }
        else
        {
            r.anchorMin.y = r.anchorMax.y = 1.0f;
            r.sizeDelta.y = size;
            r.anchoredPosition.y = -inset - (1.0f - r.pivot.y) * size;
        }
    }
    void PlainLayout(bool controlSize)
    {
        const float padH = (float)(ui_bench::s_Padding[0] + ui_bench::s_Padding[1]), padV = (float)(ui_bench::s_Padding[2] + ui_bench::s_Padding[3]);
        // Across: each child clamped into the padded width, centred.
        const float inner = kWidth - padH;
        for (int32_t i = 1; i <= kChildren; ++i)
        {
            NativeRect& r = s_Rects[(size_t)i];
            const PlainSizes s = SizesOf(r, 0, controlSize);
            const float upper = s.flexible > 0.0f ? kWidth : s.preferred;
            const float required = inner < s.min ? s.min : (inner > upper ? upper : inner);
            const float start = (float)ui_bench::s_Padding[0] + (kWidth - (required + padH)) * 0.5f;
            if (controlSize)
                PlaceRecord(r, 0, start, required);
            else
                PlaceRecord(r, 0, start + (required - r.sizeDelta.x) * 0.5f, r.sizeDelta.x);
        }
        // Along: the totals, then the children top to bottom.
        float totalMin = padV, totalPreferred = padV, totalFlexible = 0.0f;
        for (int32_t i = 1; i <= kChildren; ++i)
        {
            const PlainSizes s = SizesOf(s_Rects[(size_t)i], 1, controlSize);
            totalMin += s.min + kSpacing;
            totalPreferred += s.preferred + kSpacing;
            totalFlexible += s.flexible;
        }
        totalMin -= kSpacing;
        totalPreferred -= kSpacing;
        float pos = (float)ui_bench::s_Padding[2];
        if (totalFlexible == 0.0f && totalPreferred < kHeight)
            pos = (float)ui_bench::s_Padding[2] + (kHeight - totalPreferred) * 0.5f;
        float lerp = 0.0f;
        if (totalMin != totalPreferred)
        {
            lerp = (kHeight - totalMin) / (totalPreferred - totalMin);
            lerp = lerp < 0.0f ? 0.0f : (lerp > 1.0f ? 1.0f : lerp);
        }
        const float multiplier = kHeight > totalPreferred && totalFlexible > 0.0f ? (kHeight - totalPreferred) / totalFlexible : 0.0f;
        for (int32_t i = 1; i <= kChildren; ++i)
        {
            NativeRect& r = s_Rects[(size_t)i];
            const PlainSizes s = SizesOf(r, 1, controlSize);
            const float size = s.min + (s.preferred - s.min) * lerp + s.flexible * multiplier;
            if (controlSize)
                PlaceRecord(r, 1, pos, size);
            else
                PlaceRecord(r, 1, pos + (size - r.sizeDelta.y) * 0.5f, r.sizeDelta.y);
            pos += size + kSpacing;
        }
    }

    // The same layout as a script would write it for children it knows: their references
    // held, sizes read from each element (or size delta), each child placed through the rect
    // transform's edge call on both axes.
    QuoraxObject* s_ChildRects;  // static storage: Array<Ref<RectTransform>>
    QuoraxObject* s_ChildElements;  // Array<Ref<ILayoutElement>>

    void HoldChildren()
    {
        if (s_ChildRects != nullptr)
            return;
        Ref<Array<Ref<RectTransform>>> rects = Array<Ref<RectTransform>>::New(kChildren);
        Ref<Array<Ref<ILayoutElement>>> elements = Array<Ref<ILayoutElement>>::New(kChildren);
        Ref<Array<Ref<System::Object>>> wrappers = Ref<Array<Ref<System::Object>>>::FromObject(s_Wrappers);
        for (int32_t i = 0; i < kChildren; ++i)
        {
            rects->at(i) = Cast<RectTransform>(wrappers->at(i + 1));
            elements->at(i) = Cast<ILayoutElement>(Ref<System::Object>::FromObject(s_Rects[(size_t)i + 1].element));
        }
        s_ChildRects = rects.GetObject();
        s_ChildElements = elements.GetObject();
    }

    PlainSizes SizesThroughApi(Ref<RectTransform> rect, Ref<ILayoutElement> element, int32_t axis, bool controlSize)
    {
        if (!controlSize)
        {
            const float own = rect->get_sizeDelta().get_Item(axis);
            return { own, own, 0.0f };
        }
        if (axis == 0)
            return { element->get_minWidth(), element->get_preferredWidth(), element->get_flexibleWidth() };
        return { element->get_minHeight(), element->get_preferredHeight(), element->get_flexibleHeight() };
    }

    void PlainLayoutThroughApi(Ref<RectTransform> groupRect, Ref<RectOffset> padding, bool controlSize)
    {
        Ref<RectTransform>* rects = Ref<Array<Ref<RectTransform>>>::FromObject(s_ChildRects)->data();
        Ref<ILayoutElement>* elements = Ref<Array<Ref<ILayoutElement>>>::FromObject(s_ChildElements)->data();
        const Vector2 size = groupRect->get_rect().get_size();
        const float left = (float)padding->get_left(), top = (float)padding->get_top();
        const float padH = (float)padding->get_horizontal(), padV = (float)padding->get_vertical();
        const float inner = size.x - padH;
        for (int32_t i = 0; i < kChildren; ++i)
        {
            const PlainSizes s = SizesThroughApi(rects[i], elements[i], 0, controlSize);
            const float upper = s.flexible > 0.0f ? size.x : s.preferred;
            const float required = inner < s.min ? s.min : (inner > upper ? upper : inner);
            const float start = left + (size.x - (required + padH)) * 0.5f;
            if (controlSize)
                rects[i]->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, start, required);
            else
            {
                const float own = rects[i]->get_sizeDelta().x;
                rects[i]->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, start + (required - own) * 0.5f, own);
            }
        }
        float totalMin = padV, totalPreferred = padV, totalFlexible = 0.0f;
        for (int32_t i = 0; i < kChildren; ++i)
        {
            const PlainSizes s = SizesThroughApi(rects[i], elements[i], 1, controlSize);
            totalMin += s.min + kSpacing;
            totalPreferred += s.preferred + kSpacing;
            totalFlexible += s.flexible;
        }
        totalMin -= kSpacing;
        totalPreferred -= kSpacing;
        float pos = top;
        if (totalFlexible == 0.0f && totalPreferred < size.y)
            pos = top + (size.y - totalPreferred) * 0.5f;
        float lerp = 0.0f;
        if (totalMin != totalPreferred)
        {
            lerp = (size.y - totalMin) / (totalPreferred - totalMin);
            lerp = lerp < 0.0f ? 0.0f : (lerp > 1.0f ? 1.0f : lerp);
        }
        const float multiplier = size.y > totalPreferred && totalFlexible > 0.0f ? (size.y - totalPreferred) / totalFlexible : 0.0f;
        for (int32_t i = 0; i < kChildren; ++i)
        {
            const PlainSizes s = SizesThroughApi(rects[i], elements[i], 1, controlSize);
            const float childSize = s.min + (s.preferred - s.min) * lerp + s.flexible * multiplier;
            if (controlSize)
                rects[i]->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, pos, childSize);
            else
            {
                const float own = rects[i]->get_sizeDelta().y;
                rects[i]->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, pos + (childSize - own) * 0.5f, own);
            }
            pos += childSize + kSpacing;
        }
    }

    void PlainApiOnce(bool controlSize)
    {
        HoldChildren();
        PlainLayoutThroughApi(Cast<RectTransform>(Ref<Array<Ref<System::Object>>>::FromObject(s_Wrappers)->at(0)), Group()->get_padding(),
                              controlSize);
    }

    // The group's records against the plain loop's, once: the benchmark compares equal work.
    bool SameResult(bool controlSize, void (*plain)(bool))
    {
        LayOut(Group());
        std::vector<NativeRect> byGroup(s_Rects.begin(), s_Rects.end());
        plain(controlSize);
        for (size_t i = 1; i < s_Rects.size(); ++i)
        {
            const NativeRect &a = byGroup[i], &b = s_Rects[i];
            if (a.anchoredPosition.x != b.anchoredPosition.x || a.anchoredPosition.y != b.anchoredPosition.y ||
                a.sizeDelta.x != b.sizeDelta.x || a.sizeDelta.y != b.sizeDelta.y || a.anchorMin.y != b.anchorMin.y)
            {
                fprintf(stderr, "child %zu differs: group (%g, %g) %gx%g, plain (%g, %g) %gx%g\n", i, a.anchoredPosition.x,
                        a.anchoredPosition.y, a.sizeDelta.x, a.sizeDelta.y, b.anchoredPosition.x, b.anchoredPosition.y, b.sizeDelta.x,
                        b.sizeDelta.y);
                return false;
            }
        }
        return true;
    }

    void BM_VerticalGroupLayout(benchmark::State& state)
    {
        const bool controlSize = state.range(0) != 0;
        Configure(controlSize);
        if (!SameResult(controlSize, &PlainLayout) || !SameResult(controlSize, &PlainApiOnce))
        {
            state.SkipWithError("the group and the plain loop disagree");
            return;
        }
        Ref<BenchVerticalGroup> group = Group();
        for (int32_t warm = 0; warm < 4; ++warm)
            LayOut(group);
        uint64_t allocated = 0;
        for (auto _ : state)
        {
            const uint64_t before = QuoraxGCGetAllocatedBytes();
            LayOut(group);
            allocated += QuoraxGCGetAllocatedBytes() - before;
        }
        state.counters["gc_bytes_per_pass"] = (double)allocated / (double)(state.iterations() > 0 ? state.iterations() : 1);
    }
    BENCHMARK(BM_VerticalGroupLayout)->ArgName("controlSize")->Arg(1)->Arg(0);

    void BM_PlainLayoutThroughApi(benchmark::State& state)
    {
        const bool controlSize = state.range(0) != 0;
        Configure(controlSize);
        HoldChildren();
        Ref<RectTransform> groupRect = Cast<RectTransform>(Ref<Array<Ref<System::Object>>>::FromObject(s_Wrappers)->at(0));
        Ref<RectOffset> padding = Group()->get_padding();
        for (auto _ : state)
            PlainLayoutThroughApi(groupRect, padding, controlSize);
    }
    BENCHMARK(BM_PlainLayoutThroughApi)->ArgName("controlSize")->Arg(1)->Arg(0);

    void BM_PlainLayoutArithmetic(benchmark::State& state)
    {
        const bool controlSize = state.range(0) != 0;
        Setup();
        for (auto _ : state)
        {
            PlainLayout(controlSize);
            benchmark::ClobberMemory();
        }
    }
    BENCHMARK(BM_PlainLayoutArithmetic)->ArgName("controlSize")->Arg(1)->Arg(0);
}

QUORAX_REGISTER_TYPE(BenchElement, "Assembly-CSharp.dll");
QUORAX_REGISTER_TYPE(BenchVerticalGroup, "Assembly-CSharp.dll");
