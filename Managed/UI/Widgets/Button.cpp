#include "Managed/UI/Widgets/Button.h"

#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Core/Time.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace MorvaEngine::UI
{
    Button::Button() { m_OnClick = New<ButtonClickedEvent>(); }

    void Button::Press()
    {
        if (!IsActive() || !IsInteractable())
            return;
        m_OnClick->Invoke();
    }

    void Button::OnPointerClick(Ref<EventSystems::PointerEventData> eventData)
    {
        if (eventData->get_button() != EventSystems::PointerEventData::InputButton::Left)
            return;
        Press();
    }

    void Button::OnSubmit(Ref<EventSystems::BaseEventData> eventData)
    {
        (void)eventData;
        Press();
        // A listener may have turned the button off or made it non-interactable.
        if (!IsActive() || !IsInteractable())
            return;
        DoStateTransition(SelectionState::Pressed, false);
        StartCoroutine(OnFinishSubmit());
    }

    Ref<System::Collections::IEnumerator> Button::OnFinishSubmit()
    {
        const float fadeTime = get_colors().get_fadeDuration();
        float elapsedTime = 0.0f;
        while (elapsedTime < fadeTime)
        {
            elapsedTime += Time::get_unscaledDeltaTime();
            co_yield nullptr;
        }
        DoStateTransition(get_currentSelectionState(), false);
    }
}

QUORAX_REGISTER(MorvaEngine::UI::Button::ButtonClickedEvent, MorvaEngine::UI::kUiImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(MorvaEngine::UI::Button, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "UI/Button", 30);
    QUORAX_FIELD(m_OnClick, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "onClick"));
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_onClick);
    QUORAX_METHOD(set_onClick);
    QUORAX_METHOD(OnPointerClick);
    QUORAX_METHOD(OnSubmit);
    QUORAX_METHOD(Press, QUORAX_PRIVATE);
    QUORAX_METHOD(OnFinishSubmit, QUORAX_PRIVATE);
    QUORAX_NESTED(MorvaEngine::UI::Button::ButtonClickedEvent);
}
