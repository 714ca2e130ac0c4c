#pragma once
// [SECTION] Two small components of the game's screens:
//   - GroupItemDropdowns: a pair of drop-downs over the game option table, the first listing
//     the games (groups), the second the options (items) of the chosen game. Fill lists every
//     group and group 0's items and captions group 13 (group 0 in a table of fewer groups),
//     so the captions may name another group than the second list holds until the user picks
//     one; picking a group lists its items and captions it and its first item.
//   - SceneEntry: on its first Start makes sure the application object exists and, unless
//     the game was started the normal way (the root exists), an entry panel was opened before
//     or panels are open, removes the placeholder objects and opens the panel named after its
//     own object and Number; the panel's tag carries the title. The entry panel opens once a
//     process.
// Main thread only.

#include "Game/Common/effect_param/UiBehaviours.h"

namespace MorvaEngine::UI
{
    class Dropdown;
}

namespace game
{
    class PanelRecord;

    class GroupItemDropdowns final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(GroupItemDropdowns, "", "GroupItemDropdowns", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kCaptionGroup = 13;

        GroupItemDropdowns() {}
        void Start();
        static void Fill(Ref<MorvaEngine::UI::Dropdown> first, Ref<MorvaEngine::UI::Dropdown> second);
        void OnFirstChanged(int32_t group);
        static void Clear(Ref<MorvaEngine::UI::Dropdown> first, Ref<MorvaEngine::UI::Dropdown> second);

        Ref<MorvaEngine::UI::Dropdown> First;
        Ref<MorvaEngine::UI::Dropdown> Second;

    private:
        static void AddItems(Ref<MorvaEngine::UI::Dropdown> list, int32_t group);
        static void Caption(Ref<MorvaEngine::UI::Dropdown> first, Ref<MorvaEngine::UI::Dropdown> second, int32_t group);
    };

    class SceneEntry final : public UiEventBehaviour
    {
        QUORAX_CLASS(SceneEntry, "", "SceneEntry", UiEventBehaviour)

    public:
        static constexpr int32_t kAppRunMode = 3;

        SceneEntry() {}
        void Start() override;
        void ShowEntryPanel();
        static void SetPlaceholderTag();
        virtual bool IsEntry() { return true; }
        static Ref<System::String> PanelName(Ref<System::String> objectName, int32_t number);
        static void ResetForTests();

        bool Started;
        Ref<MorvaEngine::Component> Target;
        int32_t Number;

        static inline Ref<SceneEntry> Instance;
        static inline bool ClassInitialised;
        static inline int32_t PanelShown;
        static inline Ref<System::String> PlaceholderTag;
    };
}
