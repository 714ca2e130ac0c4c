/*
 * Keeps its state in one registry object that get_instance creates on first use, and the static
 * operations all reach it that way. Registering files a graphic under its canvas, and a lookup
 * returns that same set through its list interface, so later changes show through it. Removing a
 * canvas's last graphic drops its entry, and the next registration builds a new set.
 */
#include "Managed/UI/Core/GraphicRegistry.h"

#include "Managed/Api/UI/Canvas.h"

namespace MorvaEngine::UI
{
    void GraphicRegistry::StaticConstructor() { s_EmptyList = New<System::Collections::Generic::List<Ref<Graphic>>>(); }

    GraphicRegistry::GraphicRegistry() { m_Graphics = New<System::Collections::Generic::Dictionary<Ref<Canvas>, Ref<GraphicSet>>>(); }

    Ref<GraphicRegistry> GraphicRegistry::get_instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<GraphicRegistry>();
        return s_Instance;
    }

    void GraphicRegistry::RegisterGraphicForCanvas(Ref<Canvas> c, Ref<Graphic> graphic)
    {
        if (Object::CompareObjects(c, nullptr))
            return;
        Ref<GraphicRegistry> registry = get_instance();
        Ref<GraphicSet> graphics;
        if (registry->m_Graphics->TryGetValue(c, graphics))
        {
            // The graphic may already be in an existing set, so it is added only if absent; the
            // new set below needs no such test.
            graphics->AddUnique(graphic);
            return;
        }
        graphics = New<GraphicSet>();
        graphics->Add(graphic);
        registry->m_Graphics->Add(c, graphics);
    }

    void GraphicRegistry::UnregisterGraphicForCanvas(Ref<Canvas> c, Ref<Graphic> graphic)
    {
        if (Object::CompareObjects(c, nullptr))
            return;
        Ref<GraphicRegistry> registry = get_instance();
        Ref<GraphicSet> graphics;
        if (!registry->m_Graphics->TryGetValue(c, graphics))
            return;
        graphics->Remove(graphic);
        // A list obtained earlier from GetGraphicsForCanvas is detached from here on: a later
        // registration fills a new set, not that one.
        if (graphics->get_Count() == 0)
            registry->m_Graphics->Remove(c);
    }

    Ref<GraphicRegistry::GraphicList> GraphicRegistry::GetGraphicsForCanvas(Ref<Canvas> canvas)
    {
        // The static constructor fills s_EmptyList, so it must have run before the fallback below
        // reads the field.
        TypeInit<GraphicRegistry>();
        Ref<GraphicSet> graphics;
        if (get_instance()->m_Graphics->TryGetValue(canvas, graphics))
            return Ref<GraphicList>(graphics);
        return Ref<GraphicList>(s_EmptyList);
    }
}

QUORAX_REGISTER(MorvaEngine::UI::GraphicRegistry, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Graphics, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_FIELD(s_EmptyList, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_instance);
    QUORAX_METHOD(RegisterGraphicForCanvas);
    QUORAX_METHOD(UnregisterGraphicForCanvas);
    QUORAX_METHOD(GetGraphicsForCanvas);
}
