#include "Managed/UI/Core/CanvasUpdateRegistry.h"

#include <cstring>

#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Core/ClipperRegistry.h"

namespace MorvaEngine::UI
{
    CanvasUpdateRegistry::CanvasUpdateRegistry()
    {
        m_LayoutRebuildQueue = New<ElementSet>();
        m_GraphicRebuildQueue = New<ElementSet>();
        Canvas::add_willRenderCanvases(Canvas::WillRenderCanvases::Bind<&CanvasUpdateRegistry::PerformUpdate>(Ref<CanvasUpdateRegistry>(this)));
    }

    Ref<CanvasUpdateRegistry> CanvasUpdateRegistry::get_instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<CanvasUpdateRegistry>();
        return s_Instance;
    }

    // [SECTION] Registration
    void CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(Ref<ICanvasElement> element)
    {
        get_instance()->InternalRegisterCanvasElementForLayoutRebuild(element);
    }
    bool CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(Ref<ICanvasElement> element)
    {
        return get_instance()->InternalRegisterCanvasElementForLayoutRebuild(element);
    }
    // No guard against the layout pass: it reads the queue length afresh at every step.
    bool CanvasUpdateRegistry::InternalRegisterCanvasElementForLayoutRebuild(Ref<ICanvasElement> element)
    {
        return m_LayoutRebuildQueue->AddUnique(element);
    }

    void CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(Ref<ICanvasElement> element)
    {
        get_instance()->InternalRegisterCanvasElementForGraphicRebuild(element);
    }
    bool CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(Ref<ICanvasElement> element)
    {
        return get_instance()->InternalRegisterCanvasElementForGraphicRebuild(element);
    }
    bool CanvasUpdateRegistry::InternalRegisterCanvasElementForGraphicRebuild(Ref<ICanvasElement> element)
    {
        if (m_PerformingGraphicUpdate)
        {
            Debug::LogError(System::String::Format(UITexts::GraphicRebuildDuringPass(), Ref<System::Object>::FromObject(element.GetObject())));
            return false;
        }
        return m_GraphicRebuildQueue->AddUnique(element);
    }

    void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(Ref<ICanvasElement> element)
    {
        Ref<CanvasUpdateRegistry> registry = get_instance();
        registry->InternalUnRegisterCanvasElementForLayoutRebuild(element);
        registry->InternalUnRegisterCanvasElementForGraphicRebuild(element);
    }
    void CanvasUpdateRegistry::InternalUnRegisterCanvasElementForLayoutRebuild(Ref<ICanvasElement> element)
    {
        if (m_PerformingLayoutUpdate)
        {
            Debug::LogError(System::String::Format(UITexts::UnregisterDuringPass(), Ref<System::Object>::FromObject(element.GetObject())));
            return;
        }
        element->LayoutComplete();
        m_LayoutRebuildQueue->Remove(element);
    }
    void CanvasUpdateRegistry::InternalUnRegisterCanvasElementForGraphicRebuild(Ref<ICanvasElement> element)
    {
        if (m_PerformingGraphicUpdate)
        {
            Debug::LogError(System::String::Format(UITexts::UnregisterDuringPass(), Ref<System::Object>::FromObject(element.GetObject())));
            return;
        }
        element->GraphicUpdateComplete();
        m_GraphicRebuildQueue->Remove(element);
    }

    bool CanvasUpdateRegistry::IsRebuildingLayout() { return get_instance()->m_PerformingLayoutUpdate; }
    bool CanvasUpdateRegistry::IsRebuildingGraphics() { return get_instance()->m_PerformingGraphicUpdate; }

    // [SECTION] The pass
    namespace
    {
        // Queues hold one or two element classes: the interface table of the last class met,
        // and whether it is an engine object's, are remembered. They are found by the
        // object's first word, its class's virtual table (one per class), without a call.
        struct ElementClass
        {
            const void* vtable;
            const ICanvasElement::Table* table;
            bool engineObject;
        };
        thread_local ElementClass t_LastClass{};

        inline const void* VtableOf(const QuoraxObject* element)
        {
            const void* vtable;
            std::memcpy(&vtable, element, sizeof vtable);
            return vtable;
        }

        [[gnu::noinline]] const ElementClass& RememberClass(QuoraxObject* element)
        {
            const QuoraxClass* klass = element->QuoraxGetClass();
            t_LastClass.table = static_cast<const ICanvasElement::Table*>(quorax::detail::InterfaceTableOf(element, ClassOf<ICanvasElement>()));
            t_LastClass.engineObject = QuoraxClassHasParent(klass, ClassOf<Object>());
            t_LastClass.vtable = VtableOf(element);
            return t_LastClass;
        }

        inline const ElementClass& ClassOfElement(QuoraxObject* element)
        {
            return VtableOf(element) == t_LastClass.vtable ? t_LastClass : RememberClass(element);
        }

        // The same look-up for one loop, kept in the loop's own locals.
        struct LoopClass
        {
            const ElementClass& Of(QuoraxObject* element)
            {
                if (VtableOf(element) != last.vtable)
                    last = ClassOfElement(element);
                return last;
            }
            ElementClass last{};
        };

        // An engine object counts while its native object exists, any other object always.
        inline bool ValidForUpdate(QuoraxObject* element, const ElementClass& klass)
        {
            return !klass.engineObject || static_cast<Object*>(element)->GetNativePtr() != nullptr;
        }
    }

    namespace
    {
        // A completion call through the remembered table; a null entry throws as the
        // interface call does.
        inline void CompleteElement(LoopClass& classes, const Ref<ICanvasElement>& element, void (*const ICanvasElement::Table::*call)(QuoraxObject*))
        {
            QuoraxObject* e = element.GetObject();
            if (e == nullptr)
            {
                element->LayoutComplete();
                return;
            }
            (classes.Of(e).table->*call)(e);
        }
    }

    bool CanvasUpdateRegistry::ObjectValidForUpdate(Ref<ICanvasElement> element)
    {
        QuoraxObject* e = element.GetObject();
        return e != nullptr && ValidForUpdate(e, ClassOfElement(e));
    }

    int32_t CanvasUpdateRegistry::ParentCount(Ref<Transform> child)
    {
        if (child.Get() == nullptr)
            return 0;
        int32_t count = 0;
        for (Ref<Transform> parent = child->get_parent(); parent.Get() != nullptr; parent = parent->get_parent())
            ++count;
        return count;
    }

    namespace
    {
        // The parent counts found during one sort, by transform, so that elements sharing a
        // transform or an ancestor stop their walk where a counted one begins (the hierarchy
        // does not change while the keys are read). Direct-mapped; static storage, so the
        // collector sees the transforms; emptied when the sort ends.
        constexpr int32_t kDepthSlotBits = 8;
        constexpr int32_t kDepthSlots = 1 << kDepthSlotBits;
        constexpr int32_t kDepthPath = 32;  // the deepest walk whose transforms are all remembered
        Ref<Transform> s_DepthKeys[kDepthSlots];
        int32_t s_DepthValues[kDepthSlots];
        bool s_DepthCounting;

        inline int32_t DepthSlot(Transform* t)
        {
            return (int32_t)((((uintptr_t)t >> 4) * 0x9E3779B97F4A7C15ull) >> (64 - kDepthSlotBits));
        }

        struct DepthMemoScope
        {
            DepthMemoScope() : nested(s_DepthCounting) { s_DepthCounting = true; }
            ~DepthMemoScope()
            {
                if (nested)
                    return;  // a pass run from inside the sort leaves the memo to the outer one
                for (Ref<Transform>& key : s_DepthKeys)
                    key = nullptr;
                s_DepthCounting = false;
            }
            bool nested;
        };

        int32_t CountedParents(const Ref<Transform>& child)
        {
            Transform* const first = child.Get();
            if (first == nullptr)
                return 0;
            if (const int32_t slot = DepthSlot(first); s_DepthKeys[slot].Get() == first)
                return s_DepthValues[slot];
            // The walk's transforms wait in a plain array on the stack, where the collector
            // looks; only the first kDepthPath are remembered.
            Transform* path[kDepthPath];
            path[0] = first;
            int32_t steps = 1;  // transforms walked: child and the ancestors before the stop
            int32_t depth = -1;
            for (Ref<Transform> t = child->get_parent(); t.Get() != nullptr; t = t->get_parent())
            {
                const int32_t slot = DepthSlot(t.Get());
                if (s_DepthKeys[slot].Get() == t.Get())
                {
                    depth = s_DepthValues[slot] + steps;
                    break;
                }
                if (steps < kDepthPath)
                    path[steps] = t.Get();
                ++steps;
            }
            if (depth < 0)
                depth = steps - 1;  // walked to the root
            for (int32_t i = 0; i < steps && i < kDepthPath; ++i)
            {
                const int32_t slot = DepthSlot(path[i]);
                s_DepthKeys[slot] = Ref<Transform>(path[i]);
                s_DepthValues[slot] = depth - i;
            }
            return depth;
        }
    }

    int32_t CanvasUpdateRegistry::LayoutDepth(const Ref<ICanvasElement>& element)
    {
        QuoraxObject* e = element.GetObject();
        if (e == nullptr)
            return ParentCount(element->get_transform());  // throws as the interface call does
        Ref<Transform> transform = ClassOfElement(e).table->get_transform(e);
        return s_DepthCounting ? CountedParents(transform) : ParentCount(transform);
    }

    // Backwards, so that the entry the swap-removal moves into a freed index was already seen.
    // The calls go through the remembered class's table, as the pass's own calls do.
    void CanvasUpdateRegistry::CleanInvalidItems()
    {
        LoopClass classes;
        for (int32_t i = m_LayoutRebuildQueue->get_Count() - 1; i >= 0; --i)
        {
            Ref<ICanvasElement> item = m_LayoutRebuildQueue->get_Item(i);
            QuoraxObject* e = item.GetObject();
            if (e == nullptr)
            {
                m_LayoutRebuildQueue->RemoveAt(i);
                continue;
            }
            if (classes.Of(e).table->IsDestroyed(e))
            {
                m_LayoutRebuildQueue->RemoveAt(i);
                classes.Of(e).table->LayoutComplete(e);
            }
        }
        for (int32_t i = m_GraphicRebuildQueue->get_Count() - 1; i >= 0; --i)
        {
            Ref<ICanvasElement> item = m_GraphicRebuildQueue->get_Item(i);
            QuoraxObject* e = item.GetObject();
            if (e == nullptr)
            {
                m_GraphicRebuildQueue->RemoveAt(i);
                continue;
            }
            if (classes.Of(e).table->IsDestroyed(e))
            {
                m_GraphicRebuildQueue->RemoveAt(i);
                classes.Of(e).table->GraphicUpdateComplete(e);
            }
        }
    }

    // Stages outermost; the count is read afresh so that elements added meanwhile take part.
    void CanvasUpdateRegistry::RebuildStages(Ref<ElementSet> queue, CanvasUpdate first, CanvasUpdate end)
    {
        LoopClass classes;
        for (int32_t stage = (int32_t)first; stage < (int32_t)end; ++stage)
        {
            for (int32_t j = 0; j < queue->get_Count(); ++j)
            {
                Ref<ICanvasElement> element = queue->get_Item(j);
                try
                {
                    // ObjectValidForUpdate and the interface call, sharing one class look-up.
                    if (QuoraxObject* e = element.GetObject(); e != nullptr)
                    {
                        const ElementClass& klass = classes.Of(e);
                        if (ValidForUpdate(e, klass))
                            klass.table->Rebuild(e, (CanvasUpdate)stage);
                    }
                }
                catch (const QuoraxExceptionWrapper& e)
                {
                    Debug::LogException(e.Exception(), element->get_transform());
                }
            }
        }
    }

    void CanvasUpdateRegistry::PerformUpdate()
    {
        CleanInvalidItems();

        m_PerformingLayoutUpdate = true;
        // Shallower elements first, so a parent's layout is rebuilt before its children's. Each
        // element's depth is found once: comparing walked both elements' parents every time.
        {
            DepthMemoScope memo;
            m_LayoutRebuildQueue->SortByKey(&CanvasUpdateRegistry::LayoutDepth);
        }
        RebuildStages(m_LayoutRebuildQueue, CanvasUpdate::Prelayout, CanvasUpdate::PreRender);
        LoopClass classes;
        for (int32_t i = 0; i < m_LayoutRebuildQueue->get_Count(); ++i)
            CompleteElement(classes, m_LayoutRebuildQueue->get_Item(i), &ICanvasElement::Table::LayoutComplete);
        m_LayoutRebuildQueue->Clear();
        m_PerformingLayoutUpdate = false;

        // A clipper's exception ends the pass here; the graphic queue waits for the next one.
        ClipperRegistry::get_instance()->Cull();

        m_PerformingGraphicUpdate = true;
        RebuildStages(m_GraphicRebuildQueue, CanvasUpdate::PreRender, CanvasUpdate::MaxUpdateValue);
        for (int32_t i = 0; i < m_GraphicRebuildQueue->get_Count(); ++i)
            CompleteElement(classes, m_GraphicRebuildQueue->get_Item(i), &ICanvasElement::Table::GraphicUpdateComplete);
        m_GraphicRebuildQueue->Clear();
        m_PerformingGraphicUpdate = false;
    }
}

QUORAX_REGISTER_TYPE(MorvaEngine::UI::CanvasUpdate, MorvaEngine::UI::kUiImage);
QUORAX_REGISTER(MorvaEngine::UI::ICanvasElement, MorvaEngine::UI::kUiImage)
{
    QUORAX_METHOD(Rebuild);
    QUORAX_METHOD(get_transform);
    QUORAX_METHOD(LayoutComplete);
    QUORAX_METHOD(GraphicUpdateComplete);
    QUORAX_METHOD(IsDestroyed);
}
QUORAX_REGISTER(MorvaEngine::UI::CanvasUpdateRegistry, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_PerformingLayoutUpdate, QUORAX_PRIVATE);
    QUORAX_FIELD(m_PerformingGraphicUpdate, QUORAX_PRIVATE);
    QUORAX_FIELD(m_LayoutRebuildQueue, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_FIELD(m_GraphicRebuildQueue, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_instance);
    QUORAX_METHOD(RegisterCanvasElementForLayoutRebuild);
    QUORAX_METHOD(TryRegisterCanvasElementForLayoutRebuild);
    QUORAX_METHOD(RegisterCanvasElementForGraphicRebuild);
    QUORAX_METHOD(TryRegisterCanvasElementForGraphicRebuild);
    QUORAX_METHOD(UnRegisterCanvasElementForRebuild);
    QUORAX_METHOD(IsRebuildingLayout);
    QUORAX_METHOD(IsRebuildingGraphics);
    QUORAX_METHOD(PerformUpdate, QUORAX_PRIVATE);
    QUORAX_METHOD(CleanInvalidItems, QUORAX_PRIVATE);
    QUORAX_METHOD(ObjectValidForUpdate, QUORAX_PRIVATE);
}
