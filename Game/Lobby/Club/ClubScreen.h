#pragma once
// [SECTION] ClubScreen: the club screen's logic, attached by ClubController and reaching the
// UI through get_Controller. The club data stays in ClubService.Instance (its model); the
// screen reads it and sends requests through the service. Sections and their files:
//   - Life cycle (ClubScreen.cpp): Start registers the screen in ClubListModel.currentView,
//     subscribes to the service's club message event and the model's change callback, and
//     starts three coroutines on game time: the club-data wait (every 0.5 s until the list
//     and the counts are there, then ShowClubHome once), the service's 70024 poll (1 s) and
//     the action pump (at most one queued callback per 0.05 s). OnDestroy clears the model's
//     statics and releases both subscriptions; the coroutines end with the screen.
//   - Panels, lists and reactions (ClubPanels.cpp): tabs, the fold-out menu, the amount
//     panel, the game picker, the record slots, the message log, the numbers form, the
//     reactions to club messages and to the selection, the confirm boxes' results.
//   - Clicks (ClubClicks.cpp): OnClick by the item's first name part (the 60 actions of
//     lobby_texts::club::kActionNames, index = case).
//   - Item display (ClubDisplay.cpp): DisplayItem by the 30 display keys, ClubBinder for rows
//     holding a club (7 keys), FormatCountText. Start makes DisplayItem the binder of the
//     screen's eight lists; RefreshItems runs it over every item after each click, club
//     message and selection change.
// Room entries offered by the game picker: kind 1, a category set (enabled) and a state of 0
// or 2 (the entry's mode). Main thread only.

#include "Game/Common/PanelBase.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections
    {
        class IEnumerator;
    }
    namespace Collections::Generic
    {
        template<class T> class List;
        template<class K, class V> class Dictionary;
    }
    namespace Text
    {
        class StringBuilder;
    }
}

namespace MorvaEngine::UI
{
    class InputField;
    class Slider;
    class Text;
    class Toggle;
}

// The screen's references, each read from its controller: X(type, name) per reference.
#define CLUB_SCREEN_REFERENCES(X) \
    X(GameObjectRef, waitIndicator) \
    X(StringRef, countLabel) \
    X(GameObjectRef, homePanel) \
    X(GameObjectRef, joinPanel) \
    X(GameObjectRef, createPanel) \
    X(GameObjectRef, clubListPanel) \
    X(GameObjectRef, clubPanel) \
    X(Ref<MorvaEngine::UI::InputField>, createNameInput) \
    X(Ref<MorvaEngine::UI::InputField>, createSecondInput) \
    X(Ref<MorvaEngine::UI::InputField>, joinNumberInput) \
    X(Ref<ListView>, clubListView) \
    X(Ref<MorvaEngine::Object>, spareRef1) \
    X(Ref<ListView>, tableListView) \
    X(Ref<MorvaEngine::Transform>, menuArrow) \
    X(Ref<Array<GameObjectRef>>, menuVariants) \
    X(GameObjectRef, tab2Panel) \
    X(GameObjectRef, tab1Panel) \
    X(GameObjectRef, tab3Panel) \
    X(GameObjectRef, gamePickerPanel) \
    X(GameObjectRef, closablePanelA) \
    X(GameObjectRef, tab4Panel) \
    X(Ref<KeyedPanel>, clubTabControl) \
    X(Ref<ClubTableHints>, tableStatusIcons) \
    X(Ref<MorvaEngine::UI::InputField>, noticeInput) \
    X(Ref<ListView>, clubTablesView) \
    X(Ref<ListView>, gamePickerView) \
    X(ToggleArray, tabToggles) \
    X(Ref<ListView>, memberListView) \
    X(Ref<ListView>, applyListView) \
    X(Ref<ListView>, messageListView) \
    X(GameObjectRef, messageEmptyHint) \
    X(GameObjectRef, rankLimitedPanel) \
    X(GameObjectRef, amountPanel) \
    X(GameObjectRef, memberTabExtras) \
    X(ToggleArray, settingsToggles) \
    X(ToggleArray, slotToggles) \
    X(GameObjectRef, slotEmptyHint) \
    X(GameObjectRef, slotNoRecordsHint) \
    X(Ref<ListView>, slotListView) \
    X(GameObjectRef, addTableButton) \
    X(GameObjectRef, memberPanel) \
    X(Ref<MorvaEngine::UI::InputField>, remarkInput) \
    X(Ref<MorvaEngine::UI::Text>, memberNameText) \
    X(Ref<MorvaEngine::Object>, spareRef3) \
    X(Ref<MorvaEngine::UI::Slider>, amountSlider)

namespace game
{
    class ClubController;
    class ClubEntry;
    class ClubMember;
    class ClubTableHints;
    class KeyedPanel;
    class ListView;
    class MessageBoxArgs;
    class MsgHead;
    class PackHead;
    class RoomEntry;
    class UiItem;

    class ClubScreen : public ScreenBase
    {
        QUORAX_CLASS(ClubScreen, "", "ClubScreen", ScreenBase)

    public:
        using StringRef = Ref<System::String>;
        using GameObjectRef = Ref<MorvaEngine::GameObject>;
        using Routine = Ref<System::Collections::IEnumerator>;
        using ActionList = System::Collections::Generic::List<Ref<System::Action<>>>;
        using EntryList = System::Collections::Generic::List<Ref<RoomEntry>>;
        using NameTable = System::Collections::Generic::Dictionary<StringRef, int32_t>;
        using ClubList = System::Collections::Generic::List<Ref<ClubEntry>>;
        using ToggleArray = Ref<Array<Ref<MorvaEngine::UI::Toggle>>>;

        ClubScreen();

        // [SECTION] Structure
        Ref<ClubController> get_Controller();
        static Ref<ClubList> get_ClubList();
        static int32_t get_SelectedIndex();
        static Ref<ClubEntry> get_SelectedClub();  // null when none is selected
        static int32_t get_Balance();
        int32_t ReadNumberA();
        int32_t ReadNumberB();
        void EnqueueAction(Ref<System::Action<>> action);

#define CLUB_SCREEN_GETTER(type, name) type get_##name();
        CLUB_SCREEN_REFERENCES(CLUB_SCREEN_GETTER)
#undef CLUB_SCREEN_GETTER

        // [SECTION] Life cycle
        void Start();
        void OnDestroy();
        Routine WaitForClubData();
        Routine PumpActions();

        // [SECTION] Panels and lists
        void ShowTab(int32_t index);
        void ShowClubListTab();
        void ShowMemberTab();
        void ShowApplyTab();
        void ShowTablesTab();
        void ShowGamePicker();
        void ToggleMenu();
        void ShowAmountPanel(bool show);
        void RequestSelectedSlot();
        void ShowSlotList();
        void ShowMessageLog();
        void SubmitNumbers(int32_t mode);
        static void BackToHall();
        static void LaunchClubGame(int32_t gameId, Ref<System::Object> table);

        // [SECTION] Reactions
        void OnClubMessage(Ref<MsgHead> header, Ref<System::Object> body);
        void OnSelectionChanged();
        void ShowClubHome();
        void ShowSelectedClub();
        void ReturnToClubList();
        void FillClubList();
        void FillTableList();
        void FillMemberList();
        void FillApplyList();
        void OnDialogResult(bool cancelled, Ref<MessageBoxArgs> box);
        void ShowResultBox(int32_t kind, StringRef text);
        void OnNumberReply(Ref<PackHead> reply);
        float UpdateTransferAmount();
        void OnItemValueChanged(Ref<UiItem> item);
        void HideStartPanels();
        void HideClubPanel();
        void ResetPanels();

        // [SECTION] Clicks and display
        // A tapped item of the screen (its channel 1) reaches OnClick.
        void ClickHookA(Sender sender, Text argument) override;
        // A box the screen asked answers with its button's number (0 confirms): OnDialogResult.
        void OnNumberedClick(int32_t number, Ref<System::Object> arguments) override;
        void OnClick(Ref<UiItem> item, StringRef eventText);
        // Every item of the screen shows what DisplayItem gives it again (after a click, a club
        // message, a selection); the lists' rows are filled as they are bound.
        void RefreshItems();
        void OnItem(Ref<UiItem> item) override { DisplayItem(item); }
        void DisplayItem(Ref<UiItem> item);
        Ref<System::Text::StringBuilder> FormatCountText(int32_t count, int32_t limit);
        // The binder of rows holding a club: true when it showed something.
        static bool DisplayClubItem(Ref<UiItem> item);

        // [SECTION] Fields
        Ref<ClubController> controller;
        int32_t transferAmount;
        Ref<ActionList> actionQueue;
        int32_t selectedSlot;
        Ref<System::Text::StringBuilder> textBuilder;
        Ref<ClubMember> selectedMember;
        bool menuOpen;
        int32_t gameEntriesVersion;
        Ref<EntryList> gameEntries;

        static inline Ref<NameTable> actions;
        static inline Ref<NameTable> displayKeys;
        static inline Ref<NameTable> clubKeys;

    private:
        void ShowTransferBox(Ref<UiItem> owner, int32_t amount);
        void ShowLeaveBox(Ref<UiItem> owner, int32_t clubId, int32_t userId);
        void RunCase(int32_t action, Ref<UiItem> item, Ref<Array<StringRef>> parts);
        void RunMemberCase(int32_t action, Ref<UiItem> item);
        void BindSelected(Ref<ClubEntry> club);

        // The handlers this screen added, kept to remove the same ones.
        Ref<System::Action<Ref<MsgHead>, Ref<System::Object>>> messageHandler;
        Ref<System::Action<>> selectionHandler;
    };
}
