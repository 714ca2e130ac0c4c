#pragma once
// [SECTION] MorvaEngine.UI.LayoutRebuilder and MorvaEngine.UI.LayoutUtility.
// MarkLayoutForRebuild(rect) walks up from rect while the parent is a rect transform carrying
// an enabled layout group and queues one pooled rebuilder for the outermost one (or for rect
// itself when it has an enabled layout controller and no group above it) with the canvas
// update registry. A rebuilder is its root's hash code (taken when it is initialised), so the
// registry keeps one per root and frame. At the layout stage a rebuilder runs, per axis, the
// input pass bottom-up over the layout elements (a subtree without an enabled element is
// skipped unless its top carries a group) and then the set pass top-down over the
// controllers (self controllers of an object before its other controllers; a subtree
// without an enabled controller is skipped). ForceRebuildLayoutImmediate runs the same four
// passes at once. LayoutUtility answers the sizes the layout elements of a rect transform
// report: the highest priority wins, ties take the largest; a null rect answers 0.
// Main thread only: the pool and the scratch lists are shared.

#include "Managed/UI/Core/CanvasUpdateRegistry.h"
#include "Managed/UI/Utility/ObjectPool.h"

namespace MorvaEngine::UI
{
    class ILayoutElement;

    class LayoutRebuilder final : public System::Object
    {
        QUORAX_CLASS(LayoutRebuilder, "MorvaEngine.UI", "LayoutRebuilder", System::Object, ICanvasElement)
        QUORAX_CCTOR(LayoutRebuilder)

    public:
        template<class T> using ListOf = System::Collections::Generic::List<T>;

        LayoutRebuilder() {}

        Ref<Transform> get_transform();
        bool IsDestroyed();
        void Rebuild(CanvasUpdate executing);
        void LayoutComplete();
        void GraphicUpdateComplete() {}
        // By the cached hash code of the root.
        bool Equals(Ref<QuoraxObject> obj) override;
        int32_t GetHashCode() override { return m_CachedHashFromTransform; }
        Ref<System::String> ToString() override;

        static void MarkLayoutForRebuild(Ref<RectTransform> rect);
        static void ForceRebuildLayoutImmediate(Ref<RectTransform> layoutRoot);
        // parent's enabled layout groups into list (cleared first); false for no parent.
        static bool ValidLayoutGroup(Ref<RectTransform> parent, Ref<ListOf<Ref<Component>>> components);
        static bool ValidController(Ref<RectTransform> layoutRoot, Ref<ListOf<Ref<Component>>> components);
        static void MarkLayoutRootForRebuild(Ref<RectTransform> controller);
        // Drops the behaviours that are not active and enabled.
        static void StripDisabledBehavioursFromList(Ref<ListOf<Ref<Component>>> components);

    private:
        void Initialize(Ref<RectTransform> controller);
        void Clear();
        static void ClearRebuilder(Ref<LayoutRebuilder> rebuilder) { rebuilder->Clear(); }
        static void ReapplyDrivenProperties(Ref<RectTransform> driven) { MarkLayoutForRebuild(driven); }
        enum class Pass : int32_t { InputHorizontal, InputVertical, SetHorizontal, SetVertical };
        static void PerformLayoutCalculation(Ref<RectTransform> rect, Pass pass);
        static void PerformLayoutControl(Ref<RectTransform> rect, Pass pass);

        Ref<RectTransform> m_ToRebuild;
        int32_t m_CachedHashFromTransform;
        static inline Ref<ObjectPool<LayoutRebuilder>> s_Rebuilders;
    };

    class LayoutUtility final : public System::Object
    {
        QUORAX_CLASS(LayoutUtility, "MorvaEngine.UI", "LayoutUtility", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)

        using Property = float (*)(Ref<ILayoutElement> element);

        static float GetMinSize(Ref<RectTransform> rect, int32_t axis);
        static float GetPreferredSize(Ref<RectTransform> rect, int32_t axis);
        static float GetFlexibleSize(Ref<RectTransform> rect, int32_t axis);
        static float GetMinWidth(Ref<RectTransform> rect);
        static float GetPreferredWidth(Ref<RectTransform> rect);
        static float GetFlexibleWidth(Ref<RectTransform> rect);
        static float GetMinHeight(Ref<RectTransform> rect);
        static float GetPreferredHeight(Ref<RectTransform> rect);
        static float GetFlexibleHeight(Ref<RectTransform> rect);
        // The value of the highest-priority elements that report one (>= 0), the largest among
        // equals (the earlier on a tie); defaultValue when none does, 0 for a null rect.
        // source: the element whose value it is, null for the default.
        static float GetLayoutProperty(Ref<RectTransform> rect, Property property, float defaultValue);
        static float GetLayoutProperty(Ref<RectTransform> rect, Property property, float defaultValue, Ref<ILayoutElement>& source);
        // What GetMinSize, GetPreferredSize and GetFlexibleSize answer on the axis, from one
        // look-up of the elements: a layout group asks this of every child in every pass.
        static void GetSizes(Ref<RectTransform> rect, int32_t axis, float& min, float& preferred, float& flexible);
    };
}
