#pragma once
// [SECTION] The room screen's panels and the game rooms' extension.
//   - SeatMarker: a seat view of the room panel, dragged in the seat-rearranging mode; its
//     node is its seat's parameter node; Released is called with the marker's object when a
//     drag ends.
//   - IRoomExtension: what a game's own room panel adds to the room panel, in slot order: a
//     value handler, filling a new room's rules (false refuses the room), the page input
//     hook, the click hook (true: handled), the panel input hook and the end-edit hook
//     (true: handled). GameRoomPanelBase is the base of those panels: it shows a room and
//     raises Changed; its defaults take nothing and fill nothing.
//   - RoomStatusItem: the round counter (Mode 1) or the member counter (Mode 0) of the room
//     the user is in, with a waiting mark; outside a room, the user's card count. The mode's
//     sprite is read with checked access (a Mode outside ModeSprites raises).
//   - RoomInfoPanel: the room's information panel: the tab list (3 tabs for the game types
//     1001 and 1005, else 1), the title by play mode and the game's room panel, made from
//     the prefab of the game type and rebuilt only when the game type changes.
//   - RoomTimesPanel: the room's times (month, day, hour and minute in decimal without
//     padding; the minute 0 unless asked for), its summary lines and the controls that
//     depend on the room's state.
//   - ResultPanel, ResultLayout, ResultRow: the end-of-room result, one layout per member
//     count (2 members: layout 0; fewer show none), one row per member.
//   - ScoreAvatarItem: an avatar that follows the avatar cache's downloads.
//   - RoomLinkPanel: a panel that only holds a reference.

#include "Game/Common/PopupPanelBase.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/DateTime.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
}

namespace MorvaEngine
{
    class Sprite;
}

namespace MorvaEngine::UI
{
    class Text;
    class Image;
}

namespace game
{
    class SeatScore;
    class ParamNode;
    class ListView;
    class RoomInfo;
    class RoomRule;
    class UiItem;
    class TextLabel;

    class SeatMarker : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SeatMarker, "", "SeatMarker", MorvaEngine::ManagedBehaviour)

    public:
        using ReleaseCallback = System::Action<Ref<MorvaEngine::GameObject>>;

        SeatMarker() {}
        void OnEndDrag();  // Released with the marker's object, when set

        Ref<ParamNode> Node;
        Ref<ReleaseCallback> Released;
    };

    // [SECTION] The game rooms' extension
    class IRoomExtension
    {
        QUORAX_INTERFACE(IRoomExtension, "", "IRoomExtension")

    public:
        using ObjectRef = Ref<System::Object>;
        struct Table
        {
            void (*OnValue)(QuoraxObject* self, int32_t value);
            bool (*FillRules)(QuoraxObject* self, Ref<RoomRule>& rules);
            void (*OnPageInput)(QuoraxObject* self, ObjectRef a, ObjectRef b);
            bool (*OnItemClick)(QuoraxObject* self, Ref<UiItem> item, ObjectRef argument);
            void (*OnPanelInput)(QuoraxObject* self, ObjectRef a, ObjectRef b);
            bool (*OnEndEdit)(QuoraxObject* self, Ref<UiItem> item, Ref<System::String> text);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self, int32_t value) { Self<C>(self)->OnValue(value); },
            [](QuoraxObject* self, Ref<RoomRule>& rules) { return Self<C>(self)->FillRules(rules); },
            [](QuoraxObject* self, ObjectRef a, ObjectRef b) { Self<C>(self)->OnPageInput(a, b); },
            [](QuoraxObject* self, Ref<UiItem> item, ObjectRef argument) { return Self<C>(self)->OnItemClick(item, argument); },
            [](QuoraxObject* self, ObjectRef a, ObjectRef b) { Self<C>(self)->OnPanelInput(a, b); },
            [](QuoraxObject* self, Ref<UiItem> item, Ref<System::String> text) { return Self<C>(self)->OnEndEdit(item, text); },
        };
        void OnValue(int32_t value) { QuoraxTable().OnValue(QuoraxThis(), value); }
        bool FillRules(Ref<RoomRule>& rules) { return QuoraxTable().FillRules(QuoraxThis(), rules); }
        void OnPageInput(ObjectRef a, ObjectRef b) { QuoraxTable().OnPageInput(QuoraxThis(), a, b); }
        bool OnItemClick(Ref<UiItem> item, ObjectRef argument) { return QuoraxTable().OnItemClick(QuoraxThis(), item, argument); }
        void OnPanelInput(ObjectRef a, ObjectRef b) { QuoraxTable().OnPanelInput(QuoraxThis(), a, b); }
        bool OnEndEdit(Ref<UiItem> item, Ref<System::String> text) { return QuoraxTable().OnEndEdit(QuoraxThis(), item, text); }
    };

    class GameRoomPanelBase : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(GameRoomPanelBase, "", "GameRoomPanelBase", MorvaEngine::ManagedBehaviour, IRoomExtension)

    public:
        using ObjectRef = Ref<System::Object>;

        GameRoomPanelBase() {}
        virtual void ShowRoom(Ref<RoomInfo> room) { (void)room; }
        virtual void OnValue(int32_t value) { (void)value; }
        virtual bool FillRules(Ref<RoomRule>& rules)
        {
            (void)rules;
            return false;
        }
        virtual void OnPageInput(ObjectRef a, ObjectRef b) { (void)a, (void)b; }
        virtual bool OnItemClick(Ref<UiItem> item, ObjectRef argument)
        {
            (void)item, (void)argument;
            return false;
        }
        virtual void OnPanelInput(ObjectRef a, ObjectRef b) { (void)a, (void)b; }
        virtual bool OnEndEdit(Ref<UiItem> item, Ref<System::String> text)
        {
            (void)item, (void)text;
            return false;
        }
        void add_Changed(Ref<System::Action<>> handler) { Changed.Add(handler); }
        void remove_Changed(Ref<System::Action<>> handler) { Changed.Remove(handler); }

        Event<System::Action<>> Changed;
    };

    // [SECTION] Status item
    class RoomStatusItem : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(RoomStatusItem, "", "RoomStatusItem", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr float kWatchSeconds = 0.2f;

        RoomStatusItem() {}
        void Show(bool show, int32_t mode);
        void Refresh();  // needs SessionController.Instance
        void ShowCounts();
        void HideWaitingMark();
        void SetPosition(float x, float y);
        void StartWatcher();

        int32_t Mode;
        Ref<MorvaEngine::UI::Text> CountText;
        Ref<MorvaEngine::UI::Text> CardText;
        Ref<MorvaEngine::UI::Text> TotalText;
        Ref<MorvaEngine::GameObject> InRoomGroup;
        Ref<Array<Ref<MorvaEngine::Sprite>>> ModeSprites;
        Ref<MorvaEngine::UI::Image> ModeImage;
        Ref<MorvaEngine::GameObject> WaitingMark;

    private:
        Ref<System::Collections::IEnumerator> Watch();
    };

    // [SECTION] Result
    class ResultRow : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ResultRow, "", "ResultRow", MorvaEngine::ManagedBehaviour)

    public:
        // Two style markers of its own: FinalStyles is no serialized field, so a row made from
        // a prefab has them too.
        ResultRow();
        // A negative multiplier counts as 0. Style 0 for a Total of 1 or more, else style 1;
        // the sign only above 0.
        void Fill(Ref<SeatScore> score, float multiplier);

        Ref<MorvaEngine::UI::Image> AvatarImage;
        Ref<MorvaEngine::UI::Text> NameText;
        Ref<MorvaEngine::UI::Text> IdText;
        Ref<MorvaEngine::UI::Text> ScoreText;
        Ref<TextLabel> FinalLabel;
        Ref<Array<Ref<System::Object>>> FinalStyles;  // 0 a positive result, 1 any other
    };

    class ResultLayout : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ResultLayout, "", "ResultLayout", MorvaEngine::ManagedBehaviour)

    public:
        ResultLayout() {}
        void Show(bool show, Ref<Array<Ref<SeatScore>>> scores);

        Ref<Array<Ref<ResultRow>>> Rows;
        Ref<ListView> RoundList;
    };

    class ResultPanel : public PopupPanelBase
    {
        QUORAX_CLASS(ResultPanel, "", "ResultPanel", PopupPanelBase)

    public:
        ResultPanel() {}
        void Show(Ref<Array<Ref<SeatScore>>> scores);

        Ref<MorvaEngine::UI::Text> GameNameText;
        Ref<MorvaEngine::UI::Text> EndTimeText;
        Ref<Array<Ref<ResultLayout>>> Layouts;  // index: member count - 2
    };

    // [SECTION] Information, times, avatar, link
    class RoomInfoPanel : public PopupPanelBase
    {
        QUORAX_CLASS(RoomInfoPanel, "", "RoomInfoPanel", PopupPanelBase)

    public:
        RoomInfoPanel() {}
        void Init(Ref<System::Object> argument) override;
        // Shown as a page of the room screen (its object activated), the panel opens: Init.
        // Nothing while its tab list or the room screen is missing.
        void OnEnable();
        void ResetTabs();
        static int32_t TabCount();  // needs SessionController.Instance
        void FillTabs();
        void ShowGameRoomPanel();
        // A list callback: marks the entry of the current room's multiplier, else the first
        // active entry, as chosen (its first selectable stops taking input). True.
        static bool SelectMultiplierEntry(Ref<ListView> list);
        bool OnPointerClick(Ref<MorvaEngine::GameObject> pressed) override;  // false in every case
        static void OpenKeypad();
        void BindTab(Ref<UiItem> item);

        Ref<ListView> TabList;
        Ref<MorvaEngine::UI::Text> TitleText;
        Ref<MorvaEngine::GameObject> RoomModeGroup;
        bool KeepTab;
    };

    class RoomTimesPanel : public PopupPanelBase
    {
        QUORAX_CLASS(RoomTimesPanel, "", "RoomTimesPanel", PopupPanelBase)

    public:
        RoomTimesPanel();
        void Init(Ref<System::Object> argument) override;
        void ShowTimes();
        static Ref<System::String> FormatTime(System::DateTime time, bool withMinutes);
        void RefreshControls();  // nothing while the panel's object is inactive
        Ref<Array<Ref<MorvaEngine::UI::Text>>> get_TimeTexts() { return TimeTexts; }
        Ref<MorvaEngine::GameObject> get_CurrentOnlyGroup() { return CurrentOnlyGroup; }
        Ref<ListView> get_SummaryList() { return SummaryList; }
        Ref<MorvaEngine::Component> get_ControlA() { return ControlA; }

        Ref<Array<Ref<MorvaEngine::UI::Text>>> TimeTexts;
        Ref<MorvaEngine::GameObject> CurrentOnlyGroup;
        Ref<ListView> SummaryList;
        Ref<MorvaEngine::Component> ControlA;
        Ref<MorvaEngine::Component> ControlB;
        Ref<MorvaEngine::Component> ControlC;
        Ref<MorvaEngine::GameObject> HiddenObject;
        Ref<MorvaEngine::Component> ControlE;
    };

    class ScoreAvatarItem : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ScoreAvatarItem, "", "ScoreAvatarItem", MorvaEngine::ManagedBehaviour)

    public:
        ScoreAvatarItem() { UserId = -1; }
        void OnAvatarLoaded(int32_t userId);

        Ref<MorvaEngine::UI::Image> AvatarImage;
        int32_t UserId;
        int32_t ScoreIndex;
    };

    class RoomLinkPanel : public PopupPanelBase
    {
        QUORAX_CLASS(RoomLinkPanel, "", "RoomLinkPanel", PopupPanelBase)

    public:
        RoomLinkPanel() {}
        Ref<MorvaEngine::Component> get_Target() { return Target; }

        Ref<MorvaEngine::Component> Target;
    };
}
