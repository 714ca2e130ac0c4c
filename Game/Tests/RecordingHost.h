#pragma once
// [SECTION] A panel registry host for tests and benchmarks: it notes every host call as a
// line of text (when noting is on) and "loads" a scene by making (or taking a prepared)
// panel view whose object bears the scene's name, which it starts at once (kSameCall), at
// the next NextFrame (kNextFrame) or never (kNever, the test starts it). The fake engine
// must be installed; views get rect transforms when the engine's transform class is one.
//   Ref<RecordingHost> host = RecordingHost::Install(RecordingHost::kNextFrame);
//   PanelRegistry::Open(...);  host->NextFrame();  host->Notes()  // {"load A 0", "opened A"}

#include <string>
#include <vector>

#include "Game/Common/PanelRegistry.h"

namespace game_test
{
    using quorax::Ref;
    using quorax::Array;
    using quorax::New;

    class RecordingHost : public game::PanelRegistry
    {
        QUORAX_CLASS(RecordingHost, "", "RecordingHost", game::PanelRegistry)

    public:
        enum BindMode : int32_t
        {
            kNever = 0,
            kSameCall = 1,
            kNextFrame = 2,
        };
        using StringRef = Ref<System::String>;

        RecordingHost();
        // Makes a host, installs it as the registry's host and clears the notes.
        static Ref<RecordingHost> Install(int32_t bindMode);

        void SetObjectShown(Ref<MorvaEngine::GameObject> gameObject, bool shown) override;
        void VisitObject(Ref<MorvaEngine::GameObject> gameObject, Ref<System::Object>& state, bool& stop, ObjectArray arguments) override;
        void OnPanelOpened(Ref<game::PanelView> view) override;
        void OnPanelPayload(Ref<game::PanelView> view) override;
        void LoadPanel(StringRef sceneName, Ref<game::LoadResult> data, int32_t loadMode) override;
        StringRef ResolveName(StringRef name) override;
        void OnActionSpawned(Ref<game::PanelAction> action) override;
        void OnGroupSwitched(Ref<game::PanelAction> previous, Ref<game::PanelAction> next) override;

        // Starts the views of the loads asked since the last frame.
        void NextFrame();
        // The view the next load of that scene starts (instead of a new plain one).
        void Prepare(Ref<game::PanelView> view);
        // The view of the last load (null before any).
        Ref<game::PanelView> LastView() { return lastView; }

        static std::vector<std::string>& Notes();
        static void Note(const std::string& line);

        int32_t bindMode;
        bool noting;             // notes are kept (on by default)
        StringRef stopName;      // VisitObject sets the stop flag at an object of this name
        StringRef resolveSuffix; // ResolveName answers name + suffix ("scene*layout" text; null: null)
        Ref<System::Collections::Generic::List<Ref<game::PanelView>>> pending;
        Ref<System::Collections::Generic::List<Ref<game::PanelView>>> prepared;
        Ref<game::PanelView> lastView;

    private:
        Ref<game::PanelView> ViewFor(StringRef sceneName);
    };
}
