/*
 * Chooses between two sources of pointer events each time Process runs: real touches where the
 * input reports touch support, otherwise the left mouse button. UpdateModule keeps the last two
 * mouse positions and ShouldActivateModule compares them, so movement is noticed only if the
 * update runs before the check. The choice of source is asked afresh at each use and stored
 * nowhere. The registration at the end lists the members for the managed side.
 */
#include "Managed/UI/EventSystems/TouchInputModule.h"

#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/UI/UITexts.h"
#include "Platform/ClassLibrary/ObsoleteAttribute.h"

namespace MorvaEngine::EventSystems
{
    bool TouchInputModule::UseFakeInput() { return !get_input()->get_touchSupported(); }

    void TouchInputModule::UpdateModule()
    {
        // The old position must be saved before it is overwritten. In the other order both fields
        // would always be equal and movement could never activate the module.
        m_LastMousePosition = m_MousePosition;
        m_MousePosition = get_input()->get_mousePosition();
    }

    bool TouchInputModule::IsModuleSupported() { return m_ForceModuleActive || get_input()->get_touchSupported(); }

    bool TouchInputModule::ShouldActivateModule()
    {
        // The base class has the first say: its refusal holds even when the force flag is set.
        if (!PointerInputModule::ShouldActivateModule())
            return false;
        if (m_ForceModuleActive)
            return true;
        // A press this frame or any movement is enough. Going from (10, 10) to (10, 11) gives a
        // squared length of 1, and comparing with 0 needs no square root.
        if (UseFakeInput())
            return get_input()->GetMouseButtonDown(0) || (m_MousePosition - m_LastMousePosition).get_sqrMagnitude() > 0.0f;
        return get_input()->get_touchCount() > 0;
    }

    void TouchInputModule::Process()
    {
        if (UseFakeInput())
            FakeTouches();
        else
            ProcessTouchEvents();
    }

    void TouchInputModule::FakeTouches()
    {
        Ref<MouseState> mouseData = GetMousePointerEventData(0);
        Ref<MouseButtonEventData> leftPressData = mouseData->GetButtonState(InputButton::Left)->get_eventData();
        Ref<PointerEventData> left = leftPressData->buttonData;
        // Motion made before the button went down is dropped, so the finger starts at rest and the
        // move and drag below see no delta in this frame.
        if (leftPressData->PressedThisFrame())
            left->set_delta(Vector2::get_zero());
        // Called every time, even with both flags false, and ahead of move and drag.
        ProcessTouchPress(left, leftPressData->PressedThisFrame(), leftPressData->ReleasedThisFrame());
        // With the button up there is no finger, so nothing hovers or drags.
        if (get_input()->GetMouseButton(0))
        {
            ProcessMove(left);
            ProcessDrag(left);
        }
    }

    void TouchInputModule::DeactivateModule()
    {
        PointerInputModule::DeactivateModule();
        ClearSelection();
    }

    Ref<System::String> TouchInputModule::ToString()
    {
        // Read once, so that the heading and the branch below agree.
        const bool fake = UseFakeInput();
        Ref<System::String> text = fake ? UI::UITexts::TouchInputFaked() : UI::UITexts::TouchInputTouch();
        if (fake)
        {
            Ref<PointerEventData> pointer = GetLastPointerEventData(kMouseLeftId);
            // Without a record for the left button, the heading is returned alone.
            if (pointer.Get() != nullptr)
                text = System::String::Concat(text, System::String::Concat(pointer->ToString(), QUORAX_STR("\n")));
            return text;
        }
        for (const auto& pair : *m_PointerData)
            text = System::String::Concat(text, System::String::Concat(pair.value->ToString(), QUORAX_STR("\n")));
        return text;
    }
}

QUORAX_REGISTER(MorvaEngine::EventSystems::TouchInputModule, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(System::ObsoleteAttribute, "TouchInputModule is no longer required as Touch input is now handled in StandaloneInputModule.");
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "Event/Touch Input Module");
    QUORAX_FIELD(m_LastMousePosition, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_MousePosition, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    // The former name lets scenes stored with m_AllowActivationOnStandalone still load into this
    // field; without it their setting would be lost.
    QUORAX_FIELD(m_ForceModuleActive, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "m_AllowActivationOnStandalone"));
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_allowActivationOnStandalone,
                  QUORAX_ATTRIBUTE(System::ObsoleteAttribute, "allowActivationOnStandalone has been deprecated. Use forceModuleActive instead (MorvaUpgradable) -> forceModuleActive"));
    QUORAX_METHOD(set_allowActivationOnStandalone,
                  QUORAX_ATTRIBUTE(System::ObsoleteAttribute, "allowActivationOnStandalone has been deprecated. Use forceModuleActive instead (MorvaUpgradable) -> forceModuleActive"));
    QUORAX_METHOD(get_forceModuleActive);
    QUORAX_METHOD(set_forceModuleActive);
    QUORAX_METHOD(UpdateModule);
    QUORAX_METHOD(IsModuleSupported);
    QUORAX_METHOD(ShouldActivateModule);
    QUORAX_METHOD(Process);
    QUORAX_METHOD(DeactivateModule);
    QUORAX_METHOD(ToString);
    // The access flags repeat the header's by hand, so a change there has to be made here too.
    QUORAX_METHOD(ProcessTouchPress, QUORAX_PROTECTED);
    QUORAX_METHOD(UseFakeInput, QUORAX_PRIVATE);
    QUORAX_METHOD(ProcessTouchEvents, QUORAX_PRIVATE);
    QUORAX_METHOD(FakeTouches, QUORAX_PRIVATE);
}
