/*
 * Stores layout sizes set by hand for one object and asks for a new layout when they change. The
 * setters go through Set, which leaves the layout alone when the value is the same. Enabling,
 * disabling, a change of parent and animated properties call SetDirty directly, and it is the one
 * place that reaches LayoutRebuilder.
 */
#include "Managed/UI/Layout/LayoutElement.h"

#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/UI/Layout/LayoutRebuilder.h"
#include "Managed/UI/Utility/SetPropertyUtility.h"

namespace MorvaEngine::UI
{
    // -1 stands for "not set" in each size, so a fresh element overrides nothing. 0 would not do
    // as the default: it is a real answer and would win over elements of lower priority.
    LayoutElement::LayoutElement()
        : m_IgnoreLayout(false),
          m_MinWidth(-1.0f),
          m_MinHeight(-1.0f),
          m_PreferredWidth(-1.0f),
          m_PreferredHeight(-1.0f),
          m_FlexibleWidth(-1.0f),
          m_FlexibleHeight(-1.0f)
    {
    }

    // SetStruct both stores the value and reports whether it changed, so the rebuild is marked
    // after the new value is in place.
    template<class T>
    void LayoutElement::Set(T& current, T value)
    {
        if (SetPropertyUtility::SetStruct(current, value))
            SetDirty();
    }

    void LayoutElement::set_ignoreLayout(bool value) { Set(m_IgnoreLayout, value); }
    void LayoutElement::set_minWidth(float value) { Set(m_MinWidth, value); }
    void LayoutElement::set_minHeight(float value) { Set(m_MinHeight, value); }
    void LayoutElement::set_preferredWidth(float value) { Set(m_PreferredWidth, value); }
    void LayoutElement::set_preferredHeight(float value) { Set(m_PreferredHeight, value); }
    void LayoutElement::set_flexibleWidth(float value) { Set(m_FlexibleWidth, value); }
    void LayoutElement::set_flexibleHeight(float value) { Set(m_FlexibleHeight, value); }

    void LayoutElement::OnEnable()
    {
        UIBehaviour::OnEnable();
        SetDirty();
    }

    void LayoutElement::OnDisable()
    {
        // The mark is requested before the base class handles the disable, the reverse of
        // OnEnable, because SetDirty does nothing once IsActive answers false.
        SetDirty();
        UIBehaviour::OnDisable();
    }

    // Runs both before and after a change of parent, so the mark is made once under the old parent
    // and once under the new one.
    void LayoutElement::SetDirty()
    {
        if (!IsActive())
            return;
        LayoutRebuilder::MarkLayoutForRebuild(As<RectTransform>(get_transform()));
    }
}

QUORAX_REGISTER(MorvaEngine::UI::LayoutElement, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "Layout/Layout Element");
    // SetDirty passes the object's transform on as a RectTransform, which this requirement
    // provides for.
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::RequiredComponentsAttribute, QUORAX_TYPEOF(MorvaEngine::RectTransform));
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::RunInEditModeAttribute);
    QUORAX_FIELD(m_IgnoreLayout, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_MinWidth, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_MinHeight, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_PreferredWidth, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_PreferredHeight, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_FlexibleWidth, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_FlexibleHeight, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_ignoreLayout);
    QUORAX_METHOD(set_ignoreLayout);
    QUORAX_METHOD(CalculateLayoutInputHorizontal);
    QUORAX_METHOD(CalculateLayoutInputVertical);
    QUORAX_METHOD(get_minWidth);
    QUORAX_METHOD(set_minWidth);
    QUORAX_METHOD(get_minHeight);
    QUORAX_METHOD(set_minHeight);
    QUORAX_METHOD(get_preferredWidth);
    QUORAX_METHOD(set_preferredWidth);
    QUORAX_METHOD(get_preferredHeight);
    QUORAX_METHOD(set_preferredHeight);
    QUORAX_METHOD(get_flexibleWidth);
    QUORAX_METHOD(set_flexibleWidth);
    QUORAX_METHOD(get_flexibleHeight);
    QUORAX_METHOD(set_flexibleHeight);
    QUORAX_METHOD(get_layoutPriority);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnTransformParentChanged, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDidApplyAnimationProperties, QUORAX_PROTECTED);
    QUORAX_METHOD(OnBeforeTransformParentChanged, QUORAX_PROTECTED);
    QUORAX_METHOD(SetDirty, QUORAX_PROTECTED);
}
