#include "Managed/UI/Widgets/Scrollbar.h"

#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/UI/Utility/SetPropertyUtility.h"

namespace MorvaEngine::UI
{
    Scrollbar::Scrollbar() : m_Direction(Direction::LeftToRight), m_Value(0.0f), m_Size(0.2f), m_NumberOfSteps(0)
    {
        m_OnValueChanged = New<ScrollEvent>();
    }

    void Scrollbar::set_handleRect(Ref<RectTransform> value)
    {
        if (!SetPropertyUtility::SetClass(m_HandleRect, value))
            return;
        UpdateCachedReferences();
        UpdateVisuals();
    }

    void Scrollbar::set_direction(Direction value)
    {
        if (SetPropertyUtility::SetStruct(m_Direction, value))
            UpdateVisuals();
    }

    float Scrollbar::get_value()
    {
        float value = m_Value;
        if (m_NumberOfSteps > 1)
            value = Mathf::Round(value * (float)(m_NumberOfSteps - 1)) / (float)(m_NumberOfSteps - 1);
        return value;
    }

    void Scrollbar::set_size(float value)
    {
        if (SetPropertyUtility::SetStruct(m_Size, Mathf::Clamp01(value)))
            UpdateVisuals();
    }

    void Scrollbar::set_numberOfSteps(int32_t value)
    {
        if (!SetPropertyUtility::SetStruct(m_NumberOfSteps, value))
            return;
        Set(m_Value, true);
        UpdateVisuals();
    }

    void Scrollbar::OnEnable()
    {
        Selectable::OnEnable();
        UpdateCachedReferences();
        Set(m_Value, false);
        UpdateVisuals();
    }

    void Scrollbar::Set(float input, bool sendCallback)
    {
        const float currentValue = m_Value;
        m_Value = Mathf::Clamp01(input);
        if (currentValue == get_value())
            return;
        UpdateVisuals();
        if (sendCallback)
            m_OnValueChanged->Invoke(get_value());
    }

    // The parent's rect transform (in the engine the parent transform is that rect transform).
    void Scrollbar::UpdateCachedReferences()
    {
        m_ContainerRect = nullptr;
        if (!Object::op_Implicit(m_HandleRect))
            return;
        Ref<Transform> parent = m_HandleRect->get_parent();
        if (Object::op_Implicit(parent))
            m_ContainerRect = parent->GetComponent<RectTransform>();
    }

    // Driving the anchors is recorded by a properties tracker in the editor only.
    void Scrollbar::UpdateVisuals()
    {
        if (!Object::op_Implicit(m_ContainerRect))
            return;
        Vector2 anchorMin(0.0f, 0.0f);
        Vector2 anchorMax(1.0f, 1.0f);
        const float movement = get_value() * (1.0f - m_Size);
        const int32_t axis = (int32_t)get_axis();
        float& minOnAxis = axis == 0 ? anchorMin.x : anchorMin.y;
        float& maxOnAxis = axis == 0 ? anchorMax.x : anchorMax.y;
        if (get_reverseValue())
        {
            minOnAxis = 1.0f - movement - m_Size;
            maxOnAxis = 1.0f - movement;
        }
        else
        {
            minOnAxis = movement;
            maxOnAxis = movement + m_Size;
        }
        m_HandleRect->set_anchorMin(anchorMin);
        m_HandleRect->set_anchorMax(anchorMax);
    }
}

QUORAX_REGISTER(MorvaEngine::UI::Scrollbar::ScrollEvent, MorvaEngine::UI::kUiImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(MorvaEngine::UI::Scrollbar, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_HandleRect, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Direction, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Value, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Size, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_NumberOfSteps, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_OnValueChanged, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_ContainerRect, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_handleRect);
    QUORAX_METHOD(set_handleRect);
    QUORAX_METHOD(get_direction);
    QUORAX_METHOD(set_direction);
    QUORAX_METHOD(get_value);
    QUORAX_METHOD(set_value);
    QUORAX_METHOD(get_size);
    QUORAX_METHOD(set_size);
    QUORAX_METHOD(get_numberOfSteps);
    QUORAX_METHOD(set_numberOfSteps);
    QUORAX_METHOD(get_onValueChanged);
    QUORAX_METHOD(set_onValueChanged);
    QUORAX_METHOD(get_stepSize);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(get_axis, QUORAX_PRIVATE);
    QUORAX_METHOD(get_reverseValue, QUORAX_PRIVATE);
    QUORAX_METHOD(Set, QUORAX_PRIVATE);
    QUORAX_METHOD(UpdateCachedReferences, QUORAX_PRIVATE);
    QUORAX_METHOD(UpdateVisuals, QUORAX_PRIVATE);
    QUORAX_NESTED(MorvaEngine::UI::Scrollbar::Direction);
    QUORAX_NESTED(MorvaEngine::UI::Scrollbar::Axis);
    QUORAX_NESTED(MorvaEngine::UI::Scrollbar::ScrollEvent);
}
