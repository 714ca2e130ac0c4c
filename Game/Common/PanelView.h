#pragma once
// [SECTION] The panel registry's components:
//   - PanelView: on a panel's root object. Its Start hands it to the registry, which binds it
//     to the loading record of its object's name; Record is that record, Screen the panel's
//     screen (or null), Groups its object groups (the layout's group indices count into
//     them), Shown the state of the last layout applied. KeepMode 1: closing only hides it.
//   - PanelViewGroup: one group of objects shown and placed together; On is its last state.
//   - PanelAction: on a button: a click runs it through the registry. Kind 0 replaces every
//     panel, 1 opens, 2 closes, 3 toggles; a negative kind is inert. Outside state mode it
//     spawns the panels of SpawnList (or of States); in state mode States is a layout of its
//     own panel's groups (OffStates the one its close applies). Actions of one GroupName
//     behave as a radio group; Spawned holds what it opened.
// Main thread only.

#include "Game/Common/effect_param/UiBehaviours.h"
#include "Managed/UI/EventSystems/EventInterfaces.h"

namespace game
{
    class PanelRecord;

    class PanelViewGroup final : public System::Object
    {
        QUORAX_CLASS(PanelViewGroup, "", "PanelViewGroup", System::Object)

    public:
        PanelViewGroup() {}

        Ref<Array<Ref<MorvaEngine::GameObject>>> Objects;
        bool On;
    };

    class PanelView : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PanelView, "", "PanelView", MorvaEngine::ManagedBehaviour)

    public:
        PanelView() {}
        void Start();  // binds the view to its loading record

        bool Shown;
        int32_t KeepMode;
        Ref<PanelRecord> Record;
        Ref<UiHandlerBase> Screen;
        Ref<Array<Ref<PanelViewGroup>>> Groups;
    };

    class PanelAction : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PanelAction, "", "PanelAction", MorvaEngine::ManagedBehaviour, MorvaEngine::EventSystems::IPointerClickHandler)

    public:
        static constexpr int32_t kReplace = 0;
        static constexpr int32_t kOpen = 1;
        static constexpr int32_t kClose = 2;
        static constexpr int32_t kToggle = 3;

        PanelAction() {}
        void OnPointerClick(Ref<MorvaEngine::EventSystems::PointerEventData> eventData);

        Ref<System::String> OffStates;
        Ref<PanelView> View;
        Ref<Array<Ref<PanelRecord>>> Spawned;
        int32_t Kind;
        bool StateMode;
        Ref<System::String> States;
        Ref<System::String> GroupPrefix;
        Ref<System::String> SpawnList;
        Ref<System::String> GroupName;
        Ref<System::Object> Data;
        Ref<System::String> TargetPanel;  // a panel the screen's button handler opens first (PanelScreen.OnButton)
    };
}
