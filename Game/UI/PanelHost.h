#pragma once
// [SECTION] PanelHost: the start-up component of the login scene.
//   - Start: becomes Instance, hides the root's start-up panel, fills the login view's four
//     input fields (the launcher's LoginView: its input fields in hierarchy order) with a
//     generated account name and the start-up texts 1 and 2; the fourth gets text 3 and sets
//     filled (every part reloads: a developer switch) when the data path holds the developer
//     marker, else text 1. The start-up texts are settings, empty unless the deployment sets
//     them.
//   - OnObjectClicked (the engine's mouse-down message): nothing over the UI; the object's
//     name among the four pick names gives 1..4 to the pick table's pick, after the table on
//     clickTarget is looked up (it must be there). The UI names no game: the table (card game
//     3's view) fills pickTable at start-up; with nothing registered a pick is logged and
//     skipped.
//   - CreatePanel: the configured prefab under the root's UI root; its PanelView is kept.

#include "Game/Session/AppServices.h"
#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class PanelView;

    class PanelHost : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PanelHost, "", "PanelHost", MorvaEngine::ManagedBehaviour)

    public:
        PanelHost() {}
        void Start();
        void OnObjectClicked();
        void CreatePanel();
        // Two operations the scene's events name, with nothing to do.
        void OnShown() {}
        void OnHidden() {}

        static inline Ref<PanelHost> Instance;
        struct PickTable
        {
            bool (*carriedBy)(Ref<MorvaEngine::GameObject> target);  // the table's view is on target
            void (*pick)(int32_t number);                            // the area pick objects, 1 to 4
        };
        static inline PickTable pickTable{};  // null until the table registers
        // Start-up settings: the login view's fixed texts 1 to 3.
        static inline Ref<System::String> StartupText1;
        static inline Ref<System::String> StartupText2;
        static inline Ref<System::String> StartupText3;

        Ref<MorvaEngine::GameObject> clickTarget;
        bool filled;
        Ref<MorvaEngine::GameObject> panelPrefab;
        Ref<PanelView> createdPanel;
    };

    // Components whose only code is their constructor.
    class PanelHostMarker final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PanelHostMarker, "", "PanelHostMarker", MorvaEngine::ManagedBehaviour)

    public:
        PanelHostMarker() {}
    };
    class PanelHostAnchor final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PanelHostAnchor, "", "PanelHostAnchor", MorvaEngine::ManagedBehaviour)

    public:
        PanelHostAnchor() {}
    };

    // A component whose one operation logs a fixed error line.
    class ErrorLogger final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ErrorLogger, "", "ErrorLogger", MorvaEngine::ManagedBehaviour)

    public:
        ErrorLogger() {}
        void LogError();
    };

    // A component type with one static reference.
    class StaticRef final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(StaticRef, "", "StaticRef", MorvaEngine::ManagedBehaviour)

    public:
        StaticRef() {}
        static void SetCurrent(Ref<System::Object> value) { Current = value; }
        static inline Ref<System::Object> Current;
    };

    // A services component whose one override only hands on to the base.
    class ForwardingComponent final : public AppServices
    {
        QUORAX_CLASS(ForwardingComponent, "", "ForwardingComponent", AppServices)

    public:
        ForwardingComponent() {}
        void Refresh() override { AppServices::Refresh(); }
    };
}
