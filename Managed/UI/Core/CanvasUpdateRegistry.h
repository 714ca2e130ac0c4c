#pragma once
// [SECTION] MorvaEngine.UI.CanvasUpdateRegistry: where UI elements wait for their rebuild
// before the canvases render. Widgets queue themselves (or a layout rebuilder for them);
// once per frame, from Canvas.willRenderCanvases, the pass rebuilds every queued layout
// element in three stages (parents first), lets every clipper clip, rebuilds every queued
// graphic in two stages, tells each element it is done and empties both queues.
//   CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(graphic);
// An element's failing Rebuild is logged with its transform and the pass goes on; a
// clipper's failure ends the pass. Graphic registration during the graphic pass and
// unregistration during the matching pass are refused with an error. Main thread only.

#include "Managed/Api/Components/Components.h"
#include "Managed/UI/UICommon.h"
#include "Managed/UI/Utility/IndexedSet.h"

namespace MorvaEngine::UI
{
    enum class CanvasUpdate : int32_t
    {
        Prelayout = 0,
        Layout = 1,
        PostLayout = 2,
        PreRender = 3,
        LatePreRender = 4,
        MaxUpdateValue = 5,  // end marker, never passed to an element
    };
    QUORAX_ENUM(CanvasUpdate, "MorvaEngine.UI", "CanvasUpdate")

    class ICanvasElement
    {
        QUORAX_INTERFACE(ICanvasElement, "MorvaEngine.UI", "ICanvasElement")

    public:
        struct Table
        {
            void (*Rebuild)(QuoraxObject* self, CanvasUpdate executing);
            Ref<Transform> (*get_transform)(QuoraxObject* self);
            void (*LayoutComplete)(QuoraxObject* self);
            void (*GraphicUpdateComplete)(QuoraxObject* self);
            bool (*IsDestroyed)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self, CanvasUpdate executing) { Self<C>(self)->Rebuild(executing); },
            [](QuoraxObject* self) -> Ref<Transform> { return Self<C>(self)->get_transform(); },
            [](QuoraxObject* self) { Self<C>(self)->LayoutComplete(); },
            [](QuoraxObject* self) { Self<C>(self)->GraphicUpdateComplete(); },
            [](QuoraxObject* self) { return Self<C>(self)->IsDestroyed(); },
        };
        void Rebuild(CanvasUpdate executing) { QuoraxTable().Rebuild(QuoraxThis(), executing); }
        Ref<Transform> get_transform() { return QuoraxTable().get_transform(QuoraxThis()); }
        void LayoutComplete() { QuoraxTable().LayoutComplete(QuoraxThis()); }
        void GraphicUpdateComplete() { QuoraxTable().GraphicUpdateComplete(QuoraxThis()); }
        bool IsDestroyed() { return QuoraxTable().IsDestroyed(QuoraxThis()); }
    };

    class CanvasUpdateRegistry final : public System::Object
    {
        QUORAX_CLASS(CanvasUpdateRegistry, "MorvaEngine.UI", "CanvasUpdateRegistry", System::Object)

    public:
        using ElementSet = IndexedSet<Ref<ICanvasElement>>;

        CanvasUpdateRegistry();

        // The registry, made on first use (which subscribes the pass to willRenderCanvases).
        static Ref<CanvasUpdateRegistry> get_instance();

        static void RegisterCanvasElementForLayoutRebuild(Ref<ICanvasElement> element);
        // False when the element was already queued.
        static bool TryRegisterCanvasElementForLayoutRebuild(Ref<ICanvasElement> element);
        static void RegisterCanvasElementForGraphicRebuild(Ref<ICanvasElement> element);
        // False when refused (inside the graphic pass) or already queued.
        static bool TryRegisterCanvasElementForGraphicRebuild(Ref<ICanvasElement> element);
        // Out of both queues, each with its completion call; refused per side inside that pass.
        static void UnRegisterCanvasElementForRebuild(Ref<ICanvasElement> element);
        static bool IsRebuildingLayout();
        static bool IsRebuildingGraphics();

    private:
        bool InternalRegisterCanvasElementForLayoutRebuild(Ref<ICanvasElement> element);
        bool InternalRegisterCanvasElementForGraphicRebuild(Ref<ICanvasElement> element);
        void InternalUnRegisterCanvasElementForLayoutRebuild(Ref<ICanvasElement> element);
        void InternalUnRegisterCanvasElementForGraphicRebuild(Ref<ICanvasElement> element);
        void CleanInvalidItems();
        void PerformUpdate();
        void RebuildStages(Ref<ElementSet> queue, CanvasUpdate first, CanvasUpdate end);
        static bool ObjectValidForUpdate(Ref<ICanvasElement> element);
        static int32_t ParentCount(Ref<Transform> child);
        static int32_t LayoutDepth(const Ref<ICanvasElement>& element);

        bool m_PerformingLayoutUpdate;
        bool m_PerformingGraphicUpdate;
        Ref<ElementSet> m_LayoutRebuildQueue;
        Ref<ElementSet> m_GraphicRebuildQueue;
        static inline Ref<CanvasUpdateRegistry> s_Instance;
    };
}
