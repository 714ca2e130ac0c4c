#include "Managed/UI/Core/CanvasUpdateRegistry.h"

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
        // and whether it is an engine object's, are remembered.
        struct ElementClass
        {
            const QuoraxClass* klass;
            const ICanvasElement::Table* table;
            bool engineObject;
        };
        thread_local ElementClass t_LastClass{};

        [[gnu::noinline]] const ElementClass& RememberClass(QuoraxObject* element, const QuoraxClass* klass)
        {
            t_LastClass.table = static_cast<const ICanvasElement::Table*>(quorax::detail::InterfaceTableOf(element, ClassOf<ICanvasElement>()));
            t_LastClass.engineObject = QuoraxClassHasParent(klass, ClassOf<Object>());
            t_LastClass.klass = klass;
            return t_LastClass;
        }

        inline const ElementClass& ClassOfElement(QuoraxObject* element)
        {
            const QuoraxClass* klass = element->QuoraxGetClass();
            return klass == t_LastClass.klass ? t_LastClass : RememberClass(element, klass);
        }

        // An engine object counts while its native object exists, any other object always.
        inline bool ValidForUpdate(QuoraxObject* element, const ElementClass& klass)
        {
            return !klass.engineObject || static_cast<Object*>(element)->GetNativePtr() != nullptr;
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

    int32_t CanvasUpdateRegistry::LayoutDepth(const Ref<ICanvasElement>& element) { return ParentCount(element->get_transform()); }

    // Backwards, so that the entry the swap-removal moves into a freed index was already seen.
    void CanvasUpdateRegistry::CleanInvalidItems()
    {
        for (int32_t i = m_LayoutRebuildQueue->get_Count() - 1; i >= 0; --i)
        {
            Ref<ICanvasElement> item = m_LayoutRebuildQueue->get_Item(i);
            if (item.Get() == nullptr)
            {
                m_LayoutRebuildQueue->RemoveAt(i);
                continue;
            }
            if (item->IsDestroyed())
            {
                m_LayoutRebuildQueue->RemoveAt(i);
                item->LayoutComplete();
            }
        }
        for (int32_t i = m_GraphicRebuildQueue->get_Count() - 1; i >= 0; --i)
        {
            Ref<ICanvasElement> item = m_GraphicRebuildQueue->get_Item(i);
            if (item.Get() == nullptr)
            {
                m_GraphicRebuildQueue->RemoveAt(i);
                continue;
            }
            if (item->IsDestroyed())
            {
                m_GraphicRebuildQueue->RemoveAt(i);
                item->GraphicUpdateComplete();
            }
        }
    }

    // Stages outermost; the count is read afresh so that elements added meanwhile take part.
    void CanvasUpdateRegistry::RebuildStages(Ref<ElementSet> queue, CanvasUpdate first, CanvasUpdate end)
    {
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
                        const ElementClass& klass = ClassOfElement(e);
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
        m_LayoutRebuildQueue->SortByKey(&CanvasUpdateRegistry::LayoutDepth);
        RebuildStages(m_LayoutRebuildQueue, CanvasUpdate::Prelayout, CanvasUpdate::PreRender);
        for (int32_t i = 0; i < m_LayoutRebuildQueue->get_Count(); ++i)
            m_LayoutRebuildQueue->get_Item(i)->LayoutComplete();
        m_LayoutRebuildQueue->Clear();
        m_PerformingLayoutUpdate = false;

        // A clipper's exception ends the pass here; the graphic queue waits for the next one.
        ClipperRegistry::get_instance()->Cull();

        m_PerformingGraphicUpdate = true;
        RebuildStages(m_GraphicRebuildQueue, CanvasUpdate::PreRender, CanvasUpdate::MaxUpdateValue);
        for (int32_t i = 0; i < m_GraphicRebuildQueue->get_Count(); ++i)
            m_GraphicRebuildQueue->get_Item(i)->GraphicUpdateComplete();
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
