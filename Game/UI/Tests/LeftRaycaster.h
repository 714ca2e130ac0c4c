#pragma once
// A raycaster for the UI tests that hits every pointer left of x = 100, as a canvas's
// raycaster would over the left half of a 200-wide screen. Registered in PanelRegistryTests.cpp.

#include "Managed/UI/EventSystems/Raycasters.h"

namespace ui_test
{
    using quorax::Ref;

    class LeftRaycaster final : public MorvaEngine::EventSystems::BaseRaycaster
    {
        QUORAX_CLASS(LeftRaycaster, "", "UiTestLeftRaycaster", MorvaEngine::EventSystems::BaseRaycaster)

    public:
        LeftRaycaster() {}
        void Raycast(Ref<MorvaEngine::EventSystems::PointerEventData> data, Ref<ResultList> results) override
        {
            if (data->get_position().x >= 100.0f)
                return;
            MorvaEngine::EventSystems::RaycastResult hit{};
            hit.m_GameObject = get_gameObject();
            hit.module = Ref<BaseRaycaster>(this);
            results->Add(hit);
        }
        Ref<MorvaEngine::Camera> get_eventCamera() override { return nullptr; }
        void Enable() { OnEnable(); }
        void Disable() { OnDisable(); }
    };
}
