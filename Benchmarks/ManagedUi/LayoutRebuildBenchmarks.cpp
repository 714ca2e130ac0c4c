// The layout rebuilder's whole rebuild of a root (ForceRebuildLayoutImmediate: the calculation
// and control passes over the tree with their component queries, both axes) for two trees: a
// vertical group of 500 children, and a column of 5 vertical groups of 100 children each.
// The lower bound is a hand-written stacking loop over the same rect transforms: it holds
// the children's references, knows their sizes and places each through the same rect
// transform call on both axes, with the results checked equal to the rebuild's first. The
// collector's bytes per rebuild after warm-up are counted (aim: 0).
// The engine's side is the programs' shared native stand-in: a record per rect transform
// (anchors, position, size delta, pivot; the rect from the parent's), its children, and the
// components on its object (the rect transform, a group, a layout element), every one active
// and enabled, each record answering the shared calls through its own table.
#include <benchmark/benchmark.h>

#include "Benchmarks/ManagedUi/NativeStandIn.h"

#include <stdint.h>
#include <stdio.h>

#include <vector>

#include "Managed/Api/Math/Geometry.h"
#include "Managed/UI/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "Managed/UI/Layout/LayoutInterfaces.h"
#include "Managed/UI/Layout/LayoutRebuilder.h"

using namespace quorax;
using namespace MorvaEngine;
using namespace MorvaEngine::UI;

namespace
{
    constexpr float kWidth = 300.0f, kHeight = 20000.0f, kSpacing = 4.0f, kLeafHeight = 20.0f;
    constexpr float kLeafMinWidth = 100.0f, kLeafPreferredWidth = 300.0f;
    constexpr int32_t kPadding = 6;

    // A leaf's layout element: 20 high, 100 to 300 wide, not flexible.
    class RebuildLeaf final : public ManagedBehaviour
    {
        QUORAX_CLASS(RebuildLeaf, "", "RebuildLeaf", ManagedBehaviour, ILayoutElement)

    public:
        void CalculateLayoutInputHorizontal() {}
        void CalculateLayoutInputVertical() {}
        float get_minWidth() { return kLeafMinWidth; }
        float get_preferredWidth() { return kLeafPreferredWidth; }
        float get_flexibleWidth() { return 0.0f; }
        float get_minHeight() { return kLeafHeight; }
        float get_preferredHeight() { return kLeafHeight; }
        float get_flexibleHeight() { return 0.0f; }
        int32_t get_layoutPriority() { return 1; }
    };

    // Configured by hand: its setters queue nothing.
    class RebuildColumn final : public VerticalLayoutGroup
    {
        QUORAX_CLASS(RebuildColumn, "", "RebuildColumn", VerticalLayoutGroup)

    protected:
        void SetDirty() override {}
    };

    // What the engine keeps for a rect transform and its object.
    struct Node : ui_bench::RectRecord
    {
        int32_t node;
        int32_t parent;
        std::vector<int32_t> children;
        QuoraxObject* rect;        // the wrappers (rooted in s_Roots)
        QuoraxObject* gameObject;
        QuoraxObject* group;       // or null
        QuoraxObject* element;     // or null
    };
    // A game object's or a component's record: its node.
    struct Owned
    {
        ui_bench::NativeStandIn head;
        int32_t node;
    };

    // One tree at a time: engine memory, its wrappers kept alive by s_Roots.
    std::vector<Node> s_Nodes;
    std::vector<Owned> s_Owned;  // two a node: its game object, its component
    QuoraxObject* s_Roots;  // static storage: Array<Ref<Object>> of every wrapper of the tree

    Node& RectOf(QuoraxObject* wrapper) { return *static_cast<Node*>(ui_bench::NativeSlot(wrapper)); }
    int32_t RectNode(QuoraxObject* wrapper) { return RectOf(wrapper).node; }
    int32_t OwnedNode(QuoraxObject* wrapper) { return static_cast<Owned*>(ui_bench::NativeSlot(wrapper))->node; }

    // The size the engine derives: the parent's size over the anchor span plus the size delta.
    Vector2 SizeOf(const Node& n)
    {
        if (n.parent < 0)
            return n.sizeDelta;
        const Vector2 parent = SizeOf(s_Nodes[(size_t)n.parent]);
        return Vector2(parent.x * (n.anchorMax.x - n.anchorMin.x) + n.sizeDelta.x, parent.y * (n.anchorMax.y - n.anchorMin.y) + n.sizeDelta.y);
    }
    void GetRect(QuoraxObject* self, Rect* value)
    {
        const Node& n = RectOf(self);
        const Vector2 size = SizeOf(n);
        *value = Rect(-n.pivot.x * size.x, -n.pivot.y * size.y, size.x, size.y);
    }
    int32_t ChildCount(QuoraxObject* self) { return (int32_t)RectOf(self).children.size(); }
    QuoraxObject* Child(QuoraxObject* self, int32_t index) { return s_Nodes[(size_t)RectOf(self).children[(size_t)index]].rect; }

    // The node's components of the type, in component order: rect transform, group, element.
    template<class F>
    void ForEachComponent(int32_t node, QuoraxObject* type, F take)
    {
        const QuoraxClass* wanted = Ref<System::Type>::FromObject(type)->Class();
        const Node& n = s_Nodes[(size_t)node];
        for (QuoraxObject* c : { n.rect, n.group, n.element })
            if (c != nullptr && QuoraxClassIsAssignableFrom(wanted, c->QuoraxGetClass()) && !take(c))
                return;
    }
    template<int32_t (*NodeOf)(QuoraxObject*)>
    QuoraxObject* GameObjectOf(QuoraxObject* self)
    {
        return s_Nodes[(size_t)NodeOf(self)].gameObject;
    }
    template<int32_t (*NodeOf)(QuoraxObject*)>
    void ListComponents(QuoraxObject* self, QuoraxObject* type, QuoraxObject* list)
    {
        auto results = Ref<System::Collections::Generic::List<Ref<Component>>>::FromObject(list);
        results->Clear();
        ForEachComponent(NodeOf(self), type, [&](QuoraxObject* c) {
            results->Add(Ref<Component>::FromObject(c));
            return true;
        });
    }
    template<int32_t (*NodeOf)(QuoraxObject*)>
    void FirstComponent(QuoraxObject* self, QuoraxObject* type, void* address)
    {
        QuoraxObject* found = nullptr;
        ForEachComponent(NodeOf(self), type, [&](QuoraxObject* c) {
            found = c;
            return false;
        });
        static_cast<QuoraxObject**>(address)[-1] = found;
    }
    // A rect transform's own answers, and those of the objects and components on it.
    const ui_bench::StandInCalls kRectCalls{ &GetRect, &GameObjectOf<&RectNode>, &ListComponents<&RectNode>, &FirstComponent<&RectNode>, &ChildCount,
                                             &Child };
    const ui_bench::StandInCalls kOwnedCalls{ nullptr, &GameObjectOf<&OwnedNode>, &ListComponents<&OwnedNode>, &FirstComponent<&OwnedNode>, nullptr,
                                              nullptr };

    // A tree of `groups` columns of `leaves` children under the root column (groups 0: the
    // leaves straight under the root).
    void BuildTree(int32_t groups, int32_t leaves)
    {
        ui_bench::InstallLayoutCalls();
        const int32_t columns = groups == 0 ? 1 : 1 + groups;
        const int32_t total = columns + (groups == 0 ? leaves : groups * leaves);
        s_Nodes.assign((size_t)total, Node{});
        s_Owned.assign((size_t)total * 2, Owned{});
        Ref<Array<Ref<System::Object>>> roots = Array<Ref<System::Object>>::New(total * 3);
        s_Roots = roots.GetObject();
        int32_t next = 0;
        auto make = [&](int32_t parent, bool column) {
            const int32_t i = next++;
            Node& n = s_Nodes[(size_t)i];
            n.head = ui_bench::NativeStandIn{ &kRectCalls, 2 + 6 * i };
            n.node = i;
            n.parent = parent;
            n.pivot = Vector2(0.5f, 0.5f);
            n.anchorMin = n.anchorMax = Vector2(0.5f, 0.5f);
            n.rect = QuoraxObjectNew(ClassOf<RectTransform>());
            ui_bench::NativeSlot(n.rect) = static_cast<ui_bench::RectRecord*>(&n);
            Owned& goNative = s_Owned[(size_t)i * 2];
            goNative = Owned{ { &kOwnedCalls, 4 + 6 * i }, i };
            n.gameObject = QuoraxObjectNew(ClassOf<GameObject>());
            ui_bench::NativeSlot(n.gameObject) = &goNative;
            Owned& native = s_Owned[(size_t)i * 2 + 1];
            native = Owned{ { &kOwnedCalls, 6 + 6 * i }, i };
            QuoraxObject* component = QuoraxObjectNew(column ? ClassOf<RebuildColumn>() : ClassOf<RebuildLeaf>());
            ui_bench::NativeSlot(component) = &native;
            (column ? n.group : n.element) = component;
            if (column)
                QuoraxObjectRunDefaultConstructor(component);
            roots->at(3 * i) = Ref<System::Object>::FromObject(n.rect);
            roots->at(3 * i + 1) = Ref<System::Object>::FromObject(n.gameObject);
            roots->at(3 * i + 2) = Ref<System::Object>::FromObject(component);
            if (parent >= 0)
                s_Nodes[(size_t)parent].children.push_back(i);
            if (column)
            {
                Ref<RebuildColumn> group = Ref<RebuildColumn>::FromObject(component);
                group->set_spacing(kSpacing);
                group->set_childForceExpandWidth(false);
                group->set_childForceExpandHeight(false);
            }
            return i;
        };
        const int32_t root = make(-1, true);
        s_Nodes[(size_t)root].sizeDelta = Vector2(kWidth, kHeight);
        if (groups == 0)
            for (int32_t j = 0; j < leaves; ++j)
                make(root, false);
        else
            for (int32_t g = 0; g < groups; ++g)
            {
                const int32_t column = make(root, true);
                for (int32_t j = 0; j < leaves; ++j)
                    make(column, false);
            }
    }

    Ref<RectTransform> RootRect() { return Ref<RectTransform>::FromObject(s_Nodes[0].rect); }

    // [SECTION] The lower bound: the stacking written out for these trees.
    QuoraxObject* s_Held;  // static storage: Array<Ref<RectTransform>> of every node but the root, in node order

    void HoldRects()
    {
        Ref<Array<Ref<RectTransform>>> held = Array<Ref<RectTransform>>::New((int32_t)s_Nodes.size());
        for (size_t i = 0; i < s_Nodes.size(); ++i)
            held->at((int32_t)i) = Ref<RectTransform>::FromObject(s_Nodes[i].rect);
        s_Held = held.GetObject();
    }

    float Clamp(float value, float min, float max) { return value < min ? min : (value > max ? max : value); }

    // The children of node `parent` stacked from its top inside the padding, each `height`
    // high (or its own column's height) and as wide as the padded width allows.
    void Stack(Ref<RectTransform>* rects, int32_t parent, float width, float minWidth, float preferredWidth,
               float (*heightOf)(int32_t node), float (*widthOf)(int32_t node, float inner))
    {
        const float inner = width - (float)(ui_bench::s_Padding[0] + ui_bench::s_Padding[1]);
        float pos = (float)ui_bench::s_Padding[2];
        for (int32_t child : s_Nodes[(size_t)parent].children)
        {
            const float w = widthOf != nullptr ? widthOf(child, inner) : Clamp(inner, minWidth, preferredWidth);
            const float h = heightOf(child);
            rects[child]->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, (float)ui_bench::s_Padding[0], w);
            rects[child]->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, pos, h);
            pos += h + kSpacing;
        }
    }
    float LeafHeight(int32_t) { return kLeafHeight; }
    float ColumnHeight(int32_t node)
    {
        const float n = (float)s_Nodes[(size_t)node].children.size();
        return (float)(ui_bench::s_Padding[2] + ui_bench::s_Padding[3]) + n * kLeafHeight + (n - 1.0f) * kSpacing;
    }
    float ColumnWidth(int32_t, float inner)
    {
        const float pad = (float)(ui_bench::s_Padding[0] + ui_bench::s_Padding[1]);
        return Clamp(inner, kLeafMinWidth + pad, kLeafPreferredWidth + pad);
    }

    void StackByHand()
    {
        Ref<RectTransform>* rects = Ref<Array<Ref<RectTransform>>>::FromObject(s_Held)->data();
        const Node& root = s_Nodes[0];
        const bool nested = s_Nodes[(size_t)root.children[0]].group != nullptr;
        if (!nested)
        {
            Stack(rects, 0, kWidth, kLeafMinWidth, kLeafPreferredWidth, &LeafHeight, nullptr);
            return;
        }
        Stack(rects, 0, kWidth, 0.0f, 0.0f, &ColumnHeight, &ColumnWidth);
        for (int32_t column : root.children)
        {
            const float width = rects[column]->get_sizeDelta().x;
            Stack(rects, column, width, kLeafMinWidth, kLeafPreferredWidth, &LeafHeight, nullptr);
        }
    }

    // The rebuild's records against the loop's: the benchmark compares equal work.
    bool SameResult()
    {
        LayoutRebuilder::ForceRebuildLayoutImmediate(RootRect());
        const std::vector<Node> byRebuild(s_Nodes.begin(), s_Nodes.end());
        StackByHand();
        for (size_t i = 1; i < s_Nodes.size(); ++i)
        {
            const Node &a = byRebuild[i], &b = s_Nodes[i];
            if (a.anchoredPosition.x != b.anchoredPosition.x || a.anchoredPosition.y != b.anchoredPosition.y ||
                a.sizeDelta.x != b.sizeDelta.x || a.sizeDelta.y != b.sizeDelta.y || a.anchorMin.y != b.anchorMin.y ||
                a.anchorMin.x != b.anchorMin.x)
            {
                fprintf(stderr, "node %zu differs: rebuild (%g, %g) %gx%g, loop (%g, %g) %gx%g\n", i, a.anchoredPosition.x, a.anchoredPosition.y,
                        a.sizeDelta.x, a.sizeDelta.y, b.anchoredPosition.x, b.anchoredPosition.y, b.sizeDelta.x, b.sizeDelta.y);
                return false;
            }
        }
        return true;
    }

    // range(0): the columns under the root (0: the leaves straight under it); range(1): leaves a column.
    void BM_LayoutRebuild(benchmark::State& state)
    {
        BuildTree((int32_t)state.range(0), (int32_t)state.range(1));
        HoldRects();
        if (!SameResult())
        {
            state.SkipWithError("the rebuild and the loop disagree (run alone: --benchmark_filter=LayoutRebuild)");
            return;
        }
        Ref<RectTransform> root = RootRect();
        for (int32_t warm = 0; warm < 4; ++warm)
            LayoutRebuilder::ForceRebuildLayoutImmediate(root);
        uint64_t allocated = 0;
        for (auto _ : state)
        {
            const uint64_t before = QuoraxGCGetAllocatedBytes();
            LayoutRebuilder::ForceRebuildLayoutImmediate(root);
            allocated += QuoraxGCGetAllocatedBytes() - before;
        }
        state.counters["gc_bytes_per_rebuild"] = (double)allocated / (double)(state.iterations() > 0 ? state.iterations() : 1);
    }
    BENCHMARK(BM_LayoutRebuild)->ArgNames({ "columns", "leaves" })->Args({ 0, 500 })->Args({ 5, 100 });

    void BM_LayoutRebuildStackingByHand(benchmark::State& state)
    {
        BuildTree((int32_t)state.range(0), (int32_t)state.range(1));
        HoldRects();
        for (auto _ : state)
            StackByHand();
    }
    BENCHMARK(BM_LayoutRebuildStackingByHand)->ArgNames({ "columns", "leaves" })->Args({ 0, 500 })->Args({ 5, 100 });
}

QUORAX_REGISTER_TYPE(RebuildLeaf, "Assembly-CSharp.dll");
QUORAX_REGISTER_TYPE(RebuildColumn, "Assembly-CSharp.dll");
