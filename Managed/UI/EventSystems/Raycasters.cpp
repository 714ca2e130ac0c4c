#include "Managed/UI/EventSystems/Raycasters.h"

#include "Managed/UI/UITexts.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Platform/ClassLibrary/ObsoleteAttribute.h"

namespace MorvaEngine::EventSystems
{
    void BaseRaycaster::OnEnable()
    {
        UIBehaviour::OnEnable();
        RaycasterManager::AddRaycaster(Ref<BaseRaycaster>(this));
    }

    void BaseRaycaster::OnDisable()
    {
        RaycasterManager::RemoveRaycasters(Ref<BaseRaycaster>(this));
        UIBehaviour::OnDisable();
    }

    Ref<System::String> BaseRaycaster::ToString()
    {
        Ref<Array<Ref<System::Object>>> parts = Array<Ref<System::Object>>::New(4);
        parts->at(0) = get_gameObject();
        parts->at(1) = get_eventCamera();
        parts->at(2) = Box(get_sortOrderPriority());
        parts->at(3) = Box(get_renderOrderPriority());
        return System::String::Format(UI::UITexts::RaycasterText(), parts);
    }

    void RaycasterManager::StaticConstructor() { s_Raycasters = New<RaycasterList>(); }

    void RaycasterManager::AddRaycaster(Ref<BaseRaycaster> baseRaycaster)
    {
        TypeInit<RaycasterManager>();
        if (!s_Raycasters->Contains(baseRaycaster))
            s_Raycasters->Add(baseRaycaster);
    }

    void RaycasterManager::RemoveRaycasters(Ref<BaseRaycaster> baseRaycaster)
    {
        TypeInit<RaycasterManager>();
        if (s_Raycasters->Contains(baseRaycaster))
            s_Raycasters->Remove(baseRaycaster);
    }
}

QUORAX_REGISTER(MorvaEngine::EventSystems::BaseRaycaster, MorvaEngine::UI::kUiImage)
{
    QUORAX_METHOD(Raycast);
    QUORAX_METHOD(get_eventCamera);
    QUORAX_METHOD(get_priority, QUORAX_ATTRIBUTE(System::ObsoleteAttribute, "Please use sortOrderPriority and renderOrderPriority", false));
    QUORAX_METHOD(get_sortOrderPriority);
    QUORAX_METHOD(get_renderOrderPriority);
    QUORAX_METHOD(ToString);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
}

QUORAX_REGISTER(MorvaEngine::EventSystems::RaycasterManager, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(s_Raycasters, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_METHOD(AddRaycaster);
    QUORAX_METHOD(RemoveRaycasters);
    QUORAX_METHOD(GetRaycasters);
}
