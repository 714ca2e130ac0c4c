#pragma once
// [SECTION] MorvaEngine.UI.LayoutElement, first cut: the preferred height a layout gives its
// element (-1: none). The other sizes, the flexible sizes and the rebuild a change asks for
// come with the layout system.

#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace MorvaEngine::UI
{
    class LayoutElement : public EventSystems::UIBehaviour
    {
        QUORAX_CLASS(LayoutElement, "MorvaEngine.UI", "LayoutElement", EventSystems::UIBehaviour)

    public:
        LayoutElement() : m_PreferredHeight(-1) {}
        virtual float get_preferredHeight() { return m_PreferredHeight; }
        virtual void set_preferredHeight(float value) { m_PreferredHeight = value; }

    private:
        float m_PreferredHeight;
    };
}
