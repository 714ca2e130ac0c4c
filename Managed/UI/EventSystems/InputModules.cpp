#include "Managed/UI/EventSystems/InputModules.h"

#include <math.h>

#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/ExecuteEvents.h"

namespace MorvaEngine::EventSystems
{
    Vector2 BaseInput::get_mousePosition()
    {
        const Vector3 position = Input::get_mousePosition();
        return Vector2(position.x, position.y);
    }

    BaseInputModule::BaseInputModule() { m_RaycastResultCache = New<ResultList>(); }

    Ref<AxisEventData> BaseInputModule::GetAxisEventData(float x, float y, float moveDeadZone)
    {
        if (m_AxisEventData.Get() == nullptr)
            m_AxisEventData = New<AxisEventData>(get_eventSystem());
        m_AxisEventData->Reset();
        m_AxisEventData->set_moveVector(Vector2(x, y));
        m_AxisEventData->set_moveDir(DetermineMoveDirection(x, y, moveDeadZone));
        return m_AxisEventData;
    }

    Ref<BaseEventData> BaseInputModule::GetBaseEventData()
    {
        if (m_BaseEventData.Get() == nullptr)
            m_BaseEventData = New<BaseEventData>(get_eventSystem());
        m_BaseEventData->Reset();
        return m_BaseEventData;
    }

    Ref<BaseInput> BaseInputModule::get_input()
    {
        if (!Object::CompareObjects(m_InputOverride, nullptr))
            return m_InputOverride;
        if (!Object::CompareObjects(m_DefaultInput, nullptr))
            return m_DefaultInput;
        Ref<ArrayOf<BaseInput>> inputs = GetComponents<BaseInput>();
        for (Ref<BaseInput> candidate : *inputs)
        {
            // A subclass is someone's own source, not the default.
            if (!Object::CompareObjects(candidate, nullptr) && candidate.GetObject()->QuoraxGetClass() == ClassOf<BaseInput>())
            {
                m_DefaultInput = candidate;
                return m_DefaultInput;
            }
        }
        m_DefaultInput = get_gameObject()->AddComponent<BaseInput>();
        return m_DefaultInput;
    }

    RaycastResult BaseInputModule::FindFirstRaycast(Ref<ResultList> candidates)
    {
        for (int32_t i = 0; i < candidates->get_Count(); ++i)
        {
            const RaycastResult candidate = candidates->get_Item(i);
            if (!Object::CompareObjects(candidate.get_gameObject(), nullptr))
                return candidate;
        }
        return RaycastResult();
    }

    MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y, float deadZone)
    {
        if (Vector2(x, y).get_sqrMagnitude() < deadZone * deadZone)
            return MoveDirection::None;
        if (fabsf(x) > fabsf(y))
            return x > 0.0f ? MoveDirection::Right : MoveDirection::Left;
        return y > 0.0f ? MoveDirection::Up : MoveDirection::Down;
    }

    Ref<GameObject> BaseInputModule::FindCommonRoot(Ref<GameObject> g1, Ref<GameObject> g2)
    {
        if (Object::CompareObjects(g1, nullptr) || Object::CompareObjects(g2, nullptr))
            return nullptr;
        for (Ref<Transform> t1 = g1->get_transform(); !Object::CompareObjects(t1, nullptr); t1 = t1->get_parent())
        {
            for (Ref<Transform> t2 = g2->get_transform(); !Object::CompareObjects(t2, nullptr); t2 = t2->get_parent())
            {
                if (Object::CompareObjects(t1, t2))
                    return t1->get_gameObject();
            }
        }
        return nullptr;
    }

    void BaseInputModule::OnEnable()
    {
        UIBehaviour::OnEnable();
        m_EventSystem = GetComponent<EventSystem>();
        m_EventSystem->UpdateModules();
    }

    void BaseInputModule::OnDisable()
    {
        m_EventSystem->UpdateModules();
        UIBehaviour::OnDisable();
    }

    void BaseInputModule::HandlePointerExitAndEnter(Ref<PointerEventData> currentPointerData, Ref<GameObject> newEnterTarget)
    {
        Ref<System::Collections::Generic::List<Ref<GameObject>>> hovered = currentPointerData->get_hovered();
        if (Object::CompareObjects(newEnterTarget, nullptr) || Object::CompareObjects(currentPointerData->get_pointerEnter(), nullptr))
        {
            for (int32_t i = 0; i < hovered->get_Count(); ++i)
                ExecuteEvents::Execute<IPointerExitHandler>(hovered->get_Item(i), currentPointerData, ExecuteEvents::get_pointerExitHandler());
            hovered->Clear();
            if (Object::CompareObjects(newEnterTarget, nullptr))
            {
                currentPointerData->set_pointerEnter(nullptr);
                return;
            }
        }
        if (Object::CompareObjects(currentPointerData->get_pointerEnter(), newEnterTarget) && !Object::CompareObjects(newEnterTarget, nullptr))
            return;
        Ref<GameObject> commonRoot = FindCommonRoot(currentPointerData->get_pointerEnter(), newEnterTarget);
        if (!Object::CompareObjects(currentPointerData->get_pointerEnter(), nullptr))
        {
            for (Ref<Transform> t = currentPointerData->get_pointerEnter()->get_transform(); !Object::CompareObjects(t, nullptr); t = t->get_parent())
            {
                if (!Object::CompareObjects(commonRoot, nullptr) && Object::CompareObjects(commonRoot->get_transform(), t))
                    break;
                Ref<GameObject> left = t->get_gameObject();
                ExecuteEvents::Execute<IPointerExitHandler>(left, currentPointerData, ExecuteEvents::get_pointerExitHandler());
                hovered->Remove(left);
            }
        }
        currentPointerData->set_pointerEnter(newEnterTarget);
        if (!Object::CompareObjects(newEnterTarget, nullptr))
        {
            for (Ref<Transform> t = newEnterTarget->get_transform(); !Object::CompareObjects(t, nullptr) && !Object::CompareObjects(t->get_gameObject(), commonRoot);
                 t = t->get_parent())
            {
                Ref<GameObject> entered = t->get_gameObject();
                ExecuteEvents::Execute<IPointerEnterHandler>(entered, currentPointerData, ExecuteEvents::get_pointerEnterHandler());
                hovered->Add(entered);
            }
        }
    }
}

QUORAX_REGISTER(MorvaEngine::EventSystems::BaseInput, MorvaEngine::UI::kUiImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_compositionString);
    QUORAX_METHOD(get_imeCompositionMode);
    QUORAX_METHOD(set_imeCompositionMode);
    QUORAX_METHOD(get_compositionCursorPos);
    QUORAX_METHOD(set_compositionCursorPos);
    QUORAX_METHOD(get_mousePresent);
    QUORAX_METHOD(GetMouseButtonDown);
    QUORAX_METHOD(GetMouseButtonUp);
    QUORAX_METHOD(GetMouseButton);
    QUORAX_METHOD(get_mousePosition);
    QUORAX_METHOD(get_mouseScrollDelta);
    QUORAX_METHOD(get_touchSupported);
    QUORAX_METHOD(get_touchCount);
    QUORAX_METHOD(GetTouch);
    QUORAX_METHOD(GetAxisRaw);
    QUORAX_METHOD(GetButtonDown);
}

QUORAX_REGISTER(MorvaEngine::EventSystems::BaseInputModule, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::RequiredComponentsAttribute, QUORAX_TYPEOF(MorvaEngine::EventSystems::EventSystem));
    QUORAX_FIELD(m_RaycastResultCache, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_AxisEventData, QUORAX_PRIVATE);
    QUORAX_FIELD(m_EventSystem, QUORAX_PRIVATE);
    QUORAX_FIELD(m_BaseEventData, QUORAX_PRIVATE);
    QUORAX_FIELD(m_InputOverride, QUORAX_PROTECTED);
    QUORAX_FIELD(m_DefaultInput, QUORAX_PRIVATE);
    QUORAX_METHOD(Process);
    QUORAX_METHOD(GetAxisEventData, QUORAX_PROTECTED);
    QUORAX_METHOD(GetBaseEventData, QUORAX_PROTECTED);
    QUORAX_METHOD(IsPointerOverGameObject);
    QUORAX_METHOD(ShouldActivateModule);
    QUORAX_METHOD(DeactivateModule);
    QUORAX_METHOD(ActivateModule);
    QUORAX_METHOD(UpdateModule);
    QUORAX_METHOD(IsModuleSupported);
    QUORAX_METHOD(get_input);
    QUORAX_METHOD(get_inputOverride);
    QUORAX_METHOD(set_inputOverride);
    QUORAX_METHOD(get_eventSystem);
    QUORAX_METHOD(FindFirstRaycast, QUORAX_PROTECTED);
    QUORAX_OVERLOAD(DetermineMoveDirection, MorvaEngine::EventSystems::MoveDirection(float, float), QUORAX_PROTECTED);
    QUORAX_OVERLOAD(DetermineMoveDirection, MorvaEngine::EventSystems::MoveDirection(float, float, float), QUORAX_PROTECTED);
    QUORAX_METHOD(FindCommonRoot, QUORAX_PROTECTED);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
    QUORAX_METHOD(HandlePointerExitAndEnter, QUORAX_PROTECTED);
}
