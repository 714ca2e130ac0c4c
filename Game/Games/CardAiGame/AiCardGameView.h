#pragma once
// [SECTION] AiCardGameView: the table view of the AI card table. It owns the scene objects,
// makes the rules object (AiCardGameRules) when none is current, binds most objects into it
// once (BindRules), runs the rules' tick (0.1 s after Awake, then every second) and shows
// what the rules decide.
//   - View index = view position - 1: 0 the user, 1 the next seat, 2 the previous one.
//   - Plays (AiCardViewPlay.cpp): laid out at once with the rules' instant flag or the top
//     view; else the seat's throw animation runs and the throw monitor of the scene's kind
//     (A..D, frames per unit 25, 28, 30, 40) shows the face-up row at its first cue, lays the
//     cards out at its release cue and hides the object at its end frame; each cue fires
//     once per throw, and the end lays out when the release window was skipped. A row of n
//     cards is centred on 8 slots for the user; the side rows keep slot 7 empty from 8 cards.
//   - Effects and the deal end (AiCardViewEffects.cpp): timed hides run in
//     DelayedActionRoutine on game time; a deal score of 0 or less is a lost deal.
//   - Chat: a separator typed in the input is removed, so a text cannot pass for another
//     name part. Update plays a chosen voice variant once, then clears variantFlag.
//   - GetResultLayout gives slot j's home local position and Euler angles of the row of view
//     position 2 or 3; false for another position or a slot past the row's homes.
//   - The deal end (AiCardViewEffects.cpp): StartCountdown, the match end's countdown display,
//     is ShowDealEnd (the ready panel, the won or lost display, the close countdown of 14
//     ticks on the rules' tick). A next deal's record that comes before the countdown's end
//     closes that display at once (CloseDealEndDisplay) and asks nothing. ContinueGame, at
//     the countdown's end (or a click after the match), closes that display (won and lost objects and the deal-end landlord marks
//     hidden, the seat list shown again, the close label back to the starting one, the seat
//     animations reset), resets the deal (ResetDeal: phase 0, the rules' waiting visuals with
//     the ready panel hidden, the match no longer over) and, when a match had ended, asks the
//     table for the next deal (GameBase.SendTableQuery, code 5007); a second call asks nothing.
//   - ShowSeatTimer and PlayVoiceVariant are displays a subclass supplies (empty here), as
//     are ShowSeatStates and PlayQuickText. ShowTip shows a notice.
//   - The table's own hand view: Awake makes the picker under the view current and binds the
//     scene's objects into the rules (BindRules), so Start finds them bound; the scene's
//     items click through the game's event hub from Start to OnDestroy.
//   - The router's table records (5004) and coded texts (5030) go to the current rules: Start
//     replays the records queued before the table was bound and makes the view the request
//     API's table view; OnDestroy ends that.
//   - Bound items (AiCardViewItems.cpp): the item's action name is its key, kItemKeyPrefix
//     and the row number 0..54; its first parameter is the index of keys 42 to 44. The view
//     refreshes them all after every table record it hands the rules (the card counter's
//     digits, key 44, follow each play).
//   - Clicks (AiCardViewInput.cpp): the name up to the first '/' through a 23-name table;
//     after the match every click only continues. Auto-play before the bidding ends the click
//     there; otherwise the hand-card toggle runs after every click.
// The engine and the tween completions reach Awake, Start, BindRules, Update, Tick, OnDestroy
// and the by-name operations through the class's registered methods.
// Main thread only.

#include "Game/Common/Records/CardAiRecords.h"
#include "Game/Requests/TableViewBase.h"
#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    class Animator;
    class Camera;
    class Component;
    class TextMesh;
    namespace UI
    {
        class InputField;
    }
}

namespace System::Collections::Generic
{
    template<class K, class V> class Dictionary;
}

namespace game
{
    class CardItem;
    class ItemList;
    class ListView;
    class TextLabel;
}

namespace game::aicard
{
    class AiCardGameRules;

    // Delayed actions of the view (DelayedAction's kind).
    enum class AiCardDelay : int32_t
    {
        ShowSeatItem = 1,
        HideTimedObject = 5,
        HideBanner = 12,
        HideHandEffect4 = 13,
        HideHandEffect5 = 14,
    };

    // The click actions, in the order of their names (view_texts::kClickNames).
    enum class AiCardClick : int32_t
    {
        Chat,
        ChatPanel,
        SidePanel,
        AutoPlayOff,
        AutoPlayOn,
        QuickText,
        QuickPanelUp,
        QuickPanelUpOpener,
        QuickPanelToggle,
        InfoPanel,
        InfoPanelClose,
        RefreshSeat,
        QuickJoin,
        Hint,
        Screenshot,
        Play,
        Pass,
        Bid,
        ChoiceYes,
        ChoiceNo,
        Leave,
        ViewMode,
        Menu,
        Count,
    };

    // The throw animations' timing kinds.
    enum class ThrowKind : int32_t
    {
        A = 0,
        B = 1,
        C = 2,
        D = 3,
    };

    class AiCardGameView : public TableViewBase
    {
        QUORAX_CLASS(AiCardGameView, "AiCard", "AiCardGameView", TableViewBase)

    public:
        using ComponentRef = Ref<MorvaEngine::Component>;
        using Components = Ref<Array<ComponentRef>>;
        using Objects = Ref<Array<ObjectRef>>;
        using Vectors = Ref<Array<MorvaEngine::Vector3>>;
        using Transforms = Ref<Array<Ref<MorvaEngine::Transform>>>;
        using Items = Ref<Array<Ref<UiItem>>>;
        using IteratorRef = Ref<System::Collections::IEnumerator>;
        static constexpr int32_t kSeats = 3;
        static constexpr int32_t kHandCards = 20;
        static constexpr const char* kThrowParameter = "throw";
        static constexpr int32_t kThrowStart = 3;
        static constexpr int32_t kReturnKey = 13, kKeypadEnterKey = 271, kRightButton = 1;
        static constexpr int32_t kChatMode = 0, kQuickTextMode = 2;
        static constexpr int32_t kStateStandby = 2, kStateWaiting = 1;
        static constexpr float kFirstTick = 0.1f, kTickRate = 1.0f;
        static constexpr float kEffectSeconds = 2.0f;

        AiCardGameView();

        // [SECTION] Life cycle
        void Awake();
        void Start();
        void BindRules();
        void Update();
        void RefreshSeatUi();
        void Tick();
        void OnDestroy();
        void LoadSeatList(int32_t number);
        void ShowSeatRecordsWhenStanding();
        void ResetDeal();
        void ClearHand();
        void ResetSeatAnimations();
        void ShowStandHint();
        void HidePopup();
        void CloseIfDealEnded();
        void EmptyHook() {}
        void ResetDefaults();
        void OnSeatedChanged();  // GameBase's stored callback
        void OnTableColour() {}  // the colour service's callback: the cloth keeps its colour
        // The router's table traffic goes to the current rules.
        void OnTableMessage(StringRef text) override;
        void OnCodedText(StringRef text, int32_t kind) override;
        MorvaEngine::Vector3 get_LayoutVector() { return MorvaEngine::Vector3(38.0f, 33.5f, 1.0f); }
        float get_LayoutScale() { return 3.5f; }
        int32_t SeatCount() override { return kSeats; }
        int32_t get_SeatCount() { return kSeats; }
        int32_t get_PlayerCount() { return kSeats; }
        // The chat request's text: nickname, separator, the typed text without separators, suffix.
        static StringRef ChatText(StringRef nickname, StringRef typed);
        void SendChat();
        virtual void SendRequest(StringRef text, int32_t mode);  // a table request (5030)

        // [SECTION] The card-AI library (declared; nothing calls them)
        static int32_t isOK(CardAiRecord& record);
        static int32_t getrecard(CardAiRecord& record);
        static int32_t GetRecard(CardAiRecord& record);

        // [SECTION] The table view base's displays (see the header comment)
        virtual void ShowSeatTimer(int32_t position, int32_t kind, int32_t turnOrVariant) {}  // is-turn as 1 or 0, or a pass's seat variant
        virtual void StartCountdown();
        virtual void ContinueGame();
        void CloseDealEndDisplay();  // ContinueGame's closing of the deal-end display alone
        virtual void ShowTip(StringRef text);  // a short notice
        virtual void PlayVoiceVariant(int32_t, int32_t) {}
        bool GetResultLayout(int32_t position, int32_t slot, MorvaEngine::Vector3& localPosition, MorvaEngine::Vector3& localEuler);

        // [SECTION] Plays (AiCardViewPlay.cpp)
        virtual void PlayHand(int32_t viewIndex, StringRef cards, StringRef throwKind);
        void ShowHandModel(int32_t viewIndex, int32_t modelKind, bool show);
        void TrackThrowA() { TrackThrow(ThrowKind::A); }
        void TrackThrowB() { TrackThrow(ThrowKind::B); }
        void TrackThrowC() { TrackThrow(ThrowKind::C); }
        void TrackThrowD() { TrackThrow(ThrowKind::D); }
        void ApplyThrowOffsetA() { MoveThrowObject(ThrowKind::A, 1.0f); }
        void ApplyThrowOffsetB() { MoveThrowObject(ThrowKind::B, 1.0f); }
        void ApplyThrowOffsetC() { MoveThrowObject(ThrowKind::C, 1.0f); }
        void ApplyThrowOffsetD() { MoveThrowObject(ThrowKind::D, 1.0f); }
        void RemoveThrowOffsetA() { MoveThrowObject(ThrowKind::A, -1.0f); }
        void RemoveThrowOffsetB() { MoveThrowObject(ThrowKind::B, -1.0f); }
        void RemoveThrowOffsetC() { MoveThrowObject(ThrowKind::C, -1.0f); }
        void RemoveThrowOffsetD() { MoveThrowObject(ThrowKind::D, -1.0f); }
        void TrackThrow(ThrowKind kind);
        void MoveThrowObject(ThrowKind kind, float sign);
        void LayOutPlayedCards();
        virtual void ShowSeatCards(bool show);
        static int32_t StartSlot(int32_t slots, int32_t count);
        static int32_t PlayedSlot(int32_t viewIndex, int32_t part, int32_t count);  // the slot of part k of n

        // [SECTION] Clicks (AiCardViewInput.cpp)
        using KeyTable = System::Collections::Generic::Dictionary<StringRef, int32_t>;
        void OnClick(Ref<UiItem> item, StringRef clickText);
        void OnHubClick(Ref<UiItem> item, StringRef text);  // the scene's items, through the game's event hub
        bool RunClickAction(AiCardClick action, Ref<UiItem> item);  // false: the click ends here
        void ToggleHandCard(Ref<UiItem> item);
        void CloseQuickPanel();
        void OnViewModeButton(Ref<UiItem> item);
        void ToggleViewMode();
        void SlideMenu(bool open);
        void SnapToTarget1(ObjectRef object);
        void SetChatHidden(bool hidden);
        virtual void OpenSidePanel(int32_t flag);
        virtual void LeaveRoom();  // back from the table (RequestApi.GoBack)
        virtual void ShowLeaveRefusal();
        virtual void ShowSeatStates(bool) {}
        virtual void PlayQuickText(int32_t) {}
        static Ref<KeyTable> ClickKeys();
        static inline Ref<KeyTable> clickKeys;

        // [SECTION] Bound items (AiCardViewItems.cpp)
        static constexpr int32_t kItemKeys = 55;
        void RefreshItem(Ref<UiItem> item);
        // Every item under the view whose action name is one of the keys, shown or not (so a
        // panel shows its values as it opens): after each table record and once at Start.
        void RefreshBoundItems();
        virtual void ShowItemVisual(Ref<UiItem> item, StringRef sprite, StringRef text);  // GameUtil.SetItemVisual
        static Ref<KeyTable> ItemKeys();
        static inline Ref<KeyTable> itemKeys;

        // [SECTION] Effects and the deal end (AiCardViewEffects.cpp)
        virtual void ShowHandEffect(int32_t handType, int32_t viewIndex);
        virtual void ShowResultBanner(bool special, bool userIsLandlord, bool landlordWon);
        virtual void PlaySeatEffect(ObjectRef roleIcon);
        void ShrinkSeatEffect(ObjectRef object);
        void HideObjectOf(ComponentRef component);
        void ShowDealEnd();
        IteratorRef DelayedAction(float delay, int32_t kind, int32_t index);
        void RunDelayedAction(AiCardDelay kind, int32_t index);
        virtual void PlayViewSound(StringRef name);
        virtual int32_t DrawRange(int32_t from, int32_t to);  // to exclusive

        // [SECTION] Scene references and state, in the scene's order
        Components seat0HandModels, seat1HandModels, seat2HandModels;
        Objects throwAnimObjects;
        Ref<Array<Ref<MorvaEngine::Animator>>> throwAnimators;
        Components shownCardsSelf, shownCardsNext, shownCardsPrev;
        Components playedRowSelf, playedRowNext, playedRowPrev;
        Objects handEffectObjects;
        Objects seatStatusItems;
        ObjectRef winPanel;
        Ref<UiItem> winPanelImage, losePanelImage;
        ObjectRef losePanel, specialResultPanel;
        Ref<UiItem> specialResultImageA, specialResultImageB;
        Ref<UiItem> wonBadgeImage, lostBadgeImage;
        Ref<TextLabel> closeLabelStart;
        Ref<MorvaEngine::Camera> tableCamera;
        bool closeAfterDealEnd;
        ObjectRef redealNotice;
        Components playPhaseObjects;
        int64_t handCardArg;
        Objects handCardObjects;
        ComponentRef choiceButtonYes, choiceButtonNo, passButton, playButton, actionItemHint;
        ComponentRef boundRefA;
        Components landlordMarks, roleIcons;
        Ref<Array<Ref<TextLabel>>> seatLabels;
        Components bidButtons;
        ObjectRef menuPanel;
        int32_t throwAnimParam;
        bool throwCue1Done, throwReleaseDone;
        Vectors rowHomePosSelf, rowHomePosNext, rowHomePosPrev;
        Vectors rowHomeEulerSelf, rowHomeEulerNext, rowHomeEulerPrev;
        Ref<System::Object> boundRefB;
        ComponentRef chatToggleItem;
        ObjectRef chatButton, ownSidePanelButton;
        ObjectRef bannerEffect, handEffect4, handEffect5;
        Transforms topViewMarkAnchors, topViewPhaseAnchors, angledViewMarkAnchors, angledViewPhaseAnchors;
        ObjectRef seatListParent;
        Ref<ItemList> seatItemList;
        bool pointerHeld;
        ComponentRef bridgeMenu;
        float pointerHeldTime;
        bool menuOpen;
        Vectors tweenTargets;
        ObjectRef dealEndPanel;
        Ref<MorvaEngine::Animator> tableAnimator;
        Ref<TextLabel> closeLabelWon, closeLabelLost;
        ObjectRef readyPanel;
        ObjectRef wonObject, lostObject;
        Ref<Array<Ref<CardItem>>> bottomCardItems;
        Objects dealEndLandlordMarks;
        ObjectRef ownQuickChatButton;
        ObjectRef infoPanel;

        // The table view base's fields these views use (the landed base does not hold them yet).
        ObjectRef chatSentObject, timedHideObject;
        Ref<SettingsMenu> settingsMenu;
        ComponentRef myStateMark, standHint, standbyMark;
        Ref<MorvaEngine::TextMesh> seatNumberLabel;
        ObjectRef basePopup;
        ObjectRef tableCloth;
        ComponentRef throwRelay;
        Ref<MorvaEngine::UI::InputField> chatInput;
        Ref<ListView> quickChatList;
        ObjectRef quickChatPanel, autoPlayOverlay, quickChatOpener;
        int32_t shownSeat;
        StringRef shownCardsText;

    private:
        Ref<AiCardGameRules> Rules();
        Components PlayedRow(int32_t viewIndex);
        Components ShownRow(int32_t viewIndex);
        Ref<System::Action<>> m_SeatedHandler;
    };

    // The delayed action of AiCardGameView.DelayedAction: waits delay seconds of game time,
    // then runs the kind's action once.
    class DelayedActionRoutine final : public System::Object
    {
        QUORAX_CLASS(DelayedActionRoutine, "AiCard", "DelayedActionRoutine", System::Object, System::Collections::IEnumerator,
                     System::IDisposable)

    public:
        static constexpr int32_t kStart = 0, kWaiting = 1, kDone = -1;
        DelayedActionRoutine(float delay, int32_t kind, int32_t index, Ref<AiCardGameView> view);
        bool MoveNext();
        Ref<System::Object> get_Current() { return current; }
        void Reset();  // NotSupportedException
        void Dispose();

        float delay;
        int32_t kind, index;
        Ref<AiCardGameView> view;
        Ref<System::Object> current;
        bool disposing;
        int32_t state;
    };
}
