#pragma once
// [SECTION] MorvaEngine.UI.LayoutElement: the sizes a layout should take for its object, ahead
// of what the object's other layout elements report (its priority is 1, theirs usually 0).
// Each size below 0 is "not set" and leaves the others' answer in force; ignoreLayout takes
// the object out of its parent group's layout. A changed setting marks the layout for rebuild.
//   element->set_preferredHeight(48);  element->set_flexibleWidth(1);  // laid out next frame

#include "Managed/UI/EventSystems/UIBehaviour.h"
#include "Managed/UI/Layout/LayoutInterfaces.h"

namespace MorvaEngine::UI
{
    class LayoutElement : public EventSystems::UIBehaviour
    {
        QUORAX_CLASS(LayoutElement, "MorvaEngine.UI", "LayoutElement", EventSystems::UIBehaviour, ILayoutElement, ILayoutIgnorer)

    public:
        LayoutElement();

        virtual bool get_ignoreLayout() { return m_IgnoreLayout; }
        virtual void set_ignoreLayout(bool value);
        virtual void CalculateLayoutInputHorizontal() {}
        virtual void CalculateLayoutInputVertical() {}
        virtual float get_minWidth() { return m_MinWidth; }
        virtual void set_minWidth(float value);
        virtual float get_minHeight() { return m_MinHeight; }
        virtual void set_minHeight(float value);
        virtual float get_preferredWidth() { return m_PreferredWidth; }
        virtual void set_preferredWidth(float value);
        virtual float get_preferredHeight() { return m_PreferredHeight; }
        virtual void set_preferredHeight(float value);
        virtual float get_flexibleWidth() { return m_FlexibleWidth; }
        virtual void set_flexibleWidth(float value);
        virtual float get_flexibleHeight() { return m_FlexibleHeight; }
        virtual void set_flexibleHeight(float value);
        virtual int32_t get_layoutPriority() { return 1; }

    protected:
        void OnEnable() override;
        void OnTransformParentChanged() override { SetDirty(); }
        void OnDisable() override;
        void OnDidApplyAnimationProperties() override { SetDirty(); }
        void OnBeforeTransformParentChanged() override { SetDirty(); }
        // Nothing while the component is not active.
        void SetDirty();

    private:
        template<class T>
        void Set(T& current, T value);

        bool m_IgnoreLayout;
        float m_MinWidth;
        float m_MinHeight;
        float m_PreferredWidth;
        float m_PreferredHeight;
        float m_FlexibleWidth;
        float m_FlexibleHeight;
    };
}
