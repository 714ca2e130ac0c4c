#pragma once
// [SECTION] CardGame2View: the table view of card table game 2 (its scene objects). Per
// position arrays are indexed view position - 1 (0 my seat, 1 the next seat, 2 my partner,
// 3 the previous seat). The card rows of the hands hold 40 card objects, the bonus rows 39.
// The rules object reads the hand-over references and the panels below.
//   - Life cycle, reached by the engine's messages in this order: SetUp (Awake), BindRules
//     (OnEnable), InitPanels (Start), Update every frame, TearDown (OnDestroy). Set-up makes the rules
//     object when my player record has a table (a room's, TableValue above 0, or a seat whose
//     state is ready or playing) and none is current; without a table (noTable) the timers
//     and the start do no rules work.
//   - Card objects: 4 hand rows of 40 (spaced 50 mine and my partner's, 25 the side seats')
//     and 4 bonus rows of 39 (spaced 25), each made hidden at scale (38, 33.5, 1); their
//     depth steps down by 0.1 from 5.5 and starts again below -2.
//   - Two repeating calls from set-up to teardown: TickSecond (0.1 s, then every 1 s) and
//     TickStep (0.01 s, then every 0.1 s). Over the same span the session controller's
//     room-state callback (code 5025) runs CheckRoomTimer.
//   - The start fills the quick-phrase list (phraseList) from the shared phrase names.
//   - Every scene reference is a stored field, so a scene file holds the whole table.
//   - From the start to teardown the view is the request API's table view: the router hands
//     it the live table messages, which go to the rules' HandleRecord.
// Main thread only.

#include "Game/Requests/TableViewBase.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Math/Vector.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"

namespace System
{
    template<class... T> class Action;
}

namespace System::Collections
{
    class IEnumerator;
}

namespace MorvaEngine
{
    class Animator;
    class Camera;
    class Component;
    class Renderer;
    class TextMesh;
    class Transform;
    namespace UI
    {
        class Button;
    }
}

namespace game
{
    class CardMesh;
    class HandCard;
    class ItemList;
    class ListView;
    class UiItem;
}

namespace game::cardgame2
{
    class CardGame2View : public TableViewBase
    {
        QUORAX_CLASS(CardGame2View, "CardGame2", "CardGame2View", TableViewBase)

    public:
        using ComponentRef = Ref<MorvaEngine::Component>;
        using ComponentArray = Ref<Array<ComponentRef>>;
        using ObjectArray = Ref<Array<ObjectRef>>;
        using MeshRow = Ref<Array<Ref<CardMesh>>>;
        using TransformRef = Ref<MorvaEngine::Transform>;
        using Positions = Ref<Array<MorvaEngine::Vector3>>;
        static constexpr const char* kPlayAnimParameter = "play_anim";
        static constexpr int32_t kHandRowLength = 40;
        static constexpr int32_t kBonusRowLength = 39;
        static constexpr int32_t kRaiseHeight = 50;
        static constexpr int32_t kPickSpread = 50;
        static constexpr float kFirstCardDepth = 5.5f;
        static constexpr float kCardSpacing = 52.0f;
        static constexpr int32_t kMySpacing = 50;
        static constexpr int32_t kSideSpacing = 25;
        static constexpr float kFirstTick = 0.1f;
        static constexpr float kTickRate = 1.0f;
        static constexpr float kFirstStep = 0.01f;
        static constexpr float kStepRate = 0.1f;
        static constexpr float kSlotLift = 0.014f;  // per played-card slot, so later cards lie on top
        static constexpr int32_t kAssetKindPrefab = 3;
        static constexpr int32_t kReadyStateCode = 2;
        static constexpr int32_t kPlayingStateCode = 4;  // the player's state while a hand is on
        static constexpr int32_t kMarkStateCode = 1;
        static constexpr int32_t kBoxMode = 2;
        static constexpr const char* kTickMethod = "TickSecond";
        static constexpr const char* kStepMethod = "TickStep";

        CardGame2View();

        // [SECTION] Life cycle. The engine's messages hand over to the operations.
        void Awake() { SetUp(); }
        void OnEnable() { BindRules(); }
        void Start() { InitPanels(); }
        void OnDestroy() { TearDown(); }
        void SetUp();
        void BindRules();
        void InitPanels();
        // Fills phraseList with the shared phrase names while phrasePanel is shown, then hides it.
        void FillPhrases();
        // The colour picker's class-wide listener while this table is bound: this table keeps
        // its cloth's saved colour, so a change does nothing here.
        void OnColourChanged(MorvaEngine::Color) {}
        static constexpr int32_t kPhraseRebuild = 1;
        void Update();
        void RefreshSeats();
        void TearDown();
        virtual void AllocateCardRows();
        virtual void CreateAllCards();
        void CreateCardObject(int32_t offset, int32_t index, int32_t spacing, TransformRef parent, ObjectRef& entry, float height);
        int32_t SeatCount() override { return kSeatCount; }
        float DefaultCardDepth() override { return kFirstCardDepth; }
        MorvaEngine::Vector3 CardScale() override { return MorvaEngine::Vector3(38.0f, 33.5f, 1.0f); }

        // The router's live table messages, from the start until teardown.
        void OnTableMessage(StringRef text) override;

        // [SECTION] What the rules ask of the view
        void SetDeckCardsVisible(bool visible);
        void ShowDeckCountBadge(int32_t n);
        void ShowRoundOver(bool) {}

        // [SECTION] Played cards and deck cards (CardGame2ViewPlays.cpp). A play is shown at
        // once (the rules' stepFlag, the quick display, or skipPlayAnimation) or after the
        // seat's animation: frames 1-11 of its 30 show the reveal row, frames 16-18 lay the
        // cards into the play slots; each mark fires once per show (PlaceSeatAnimator clears
        // them). A list lays out its first kRowWidth cards; a part that is not a number is
        // skipped. Hand kinds by card count: 4-5 kind 1, 6 kind 2, 7-8 kind 3, 9-15 kind 4.
        static constexpr int32_t kAnimFrames = 30;
        static constexpr int32_t kFirstMarkFrom = 1, kFirstMarkTo = 11;
        static constexpr int32_t kSecondMarkFrom = 16, kSecondMarkTo = 18;
        static constexpr int32_t kPlayAnimOn = 3;
        static constexpr float kAnchorLift = 2.0f;
        static constexpr float kDepthJitter = 0.02f;
        static constexpr float kSlideTime = 0.2f;
        static constexpr float kComboHideDelay = 2.0f;
        virtual void ShowPlayedCards(int32_t position, StringRef cards, StringRef kind);
        void PollSeatAnimation();
        virtual void SetRevealRowVisible(bool visible);
        void PlaceSeatAnimator();
        void LayOutShownCards();
        void PlayComboEffect(int32_t position, int32_t kind);
        static int32_t HandKindOf(int32_t n);  // 0: no effect
        virtual void PlaceDeckCards();
        void DealDeckCards();
        virtual void MoveCardToA(ObjectRef object);
        void MoveCardToB(ObjectRef object);
        void OnCardMovedA(ObjectRef) {}  // the two moves' completion calls
        void OnCardMovedB(ObjectRef) {}

        // [SECTION] Timers, panels, the round reset and leaving
        void TickSecond();
        void TickStep();
        void CheckRoomTimer();
        void ShowBonusPanel(Ref<UiItem> item);
        void HideBonusPanel(Ref<UiItem> item);
        void ResetRound();
        void CheckLeave();
        void CheckLeave2() { CheckLeave(); }
        void SlideIn(ObjectRef object);
        void SnapTo(ObjectRef object);
        void HideColourPanel();
        // A coroutine that waits `delay` seconds once, then performs the action of `code`;
        // made, not started.
        Ref<System::Collections::IEnumerator> MakeDelayedAction(int32_t code, int32_t index, float delay);
        void StartDelayedAction(int32_t code, int32_t index, float delay);
        // The delayed actions by code (CardGame2ViewPlays.cpp); an unknown code does nothing.
        enum DelayedCode : int32_t
        {
            kHideDelayed = 5,
            kHideCombo = 8,
            kChatScrollTop = 99,
            kBottomCards = 100,
            kDeckHomeA = 101,
            kDeckHomeB = 102,
            kDeckCardHome0 = 103,  // ... 106: one deck card
            kDeckCardHome3 = 106,
            kSeatAnimEnd = 200,
        };
        virtual void PerformDelayedAction(int32_t code, int32_t index);

        // [SECTION] Per frame: picking, the play buttons and the chat keys
        // (CardGame2ViewInput.cpp). A touch picks in my hand (the card parent named
        // texts::kMyCardParent) or in my partner's laid-open hand (kPartnerCardParent).
        static constexpr int32_t kReturnKey = 13, kKeypadEnterKey = 271;
        static constexpr int32_t kPrimaryButton = 0, kSecondaryButton = 1;
        static constexpr int32_t kChatCooldown = 15;
        static constexpr int32_t kColumnHintFrom = 14;  // my columns that start the hint
        static constexpr int32_t kColumnHintTicks = 10;
        static constexpr int32_t kKeptColumn = 13;  // a picked column this long stays picked
        static constexpr float kJokerStepDepth = 0.1f;
        void PickMyCard(Ref<HandCard> card);
        void PickPartnerCard(Ref<HandCard> card);
        void OnChatKeys();
        // Typed chat: the separator and the closing text are taken out (they would forge the
        // name part at the receivers); what is empty afterwards sends nothing.
        void SendChat();
        void SendPhrase(Ref<UiItem> item);
        // The table-view services this view asks for: a short tip, the deferred page, the own
        // seat's quick phrase and the level window.
        virtual void ShowTip(StringRef text);
        virtual void OpenDeferredPage(int32_t, bool) {}
        virtual void ShowPhrase(int32_t) {}
        virtual void ShowLevel(int32_t) {}

        // [SECTION] Clicks (CardGame2ViewInput.cpp): the first '/'-part of the item's action
        // name looked up in the class-wide click table, built on first use. The test sends
        // (actions 0 and 1) log a warning and send nothing: a byte block has no record layout.
        using KeyTable = System::Collections::Generic::Dictionary<StringRef, int32_t>;
        static constexpr int32_t kClickCount = 39;
        static constexpr int32_t kChatKind = 0, kPhraseKind = 2;
        static constexpr int32_t kVoiceAttribute = 5;
        void OnClick(Ref<UiItem> item, StringRef argument);
        static Ref<KeyTable> ClickTable();
        static inline Ref<KeyTable> clickTable;
        // The scene's buttons have no panel whose screen is this view: their clicks come
        // through the game's event hub, from the start to teardown (items under this view only).
        void OnHubClick(Ref<UiItem> item, StringRef text);

        // [SECTION] Bindings (CardGame2ViewBinds.cpp): the item's bind key (its action name)
        // looked up in the class-wide 20-key table, built on first use.
        static constexpr int32_t kBindCount = 20;
        void BindItem(Ref<UiItem> item);
        static Ref<KeyTable> BindTable();
        static inline Ref<KeyTable> bindTable;

        static constexpr int32_t kSeatCount = 4;

        // [SECTION] Table-view references this game reads
        // The camera the card objects are drawn by, which a press's picking ray goes through;
        // unset, the root's UI camera.
        Ref<MorvaEngine::Camera> tableCamera;
        ObjectRef colourPanel;
        Ref<MorvaEngine::Renderer> clothRenderer;
        ComponentRef animTargetHolder;
        ObjectRef phrasePanel;
        Ref<ListView> phraseList;  // the quick phrases, filled at the start
        ComponentRef readyButtonRef, stateOneMark;
        ObjectRef stateTwoMark;
        Ref<MorvaEngine::TextMesh> seatValueLabel;

        // [SECTION] Scene references
        MeshRow playSlots1, playSlots2, playSlots3, playSlots4;
        MeshRow deckCards;
        TransformRef myHandParent, partnerHandParent, prevSeatHandParent, nextSeatHandParent;
        TransformRef bonusCardParent1, bonusCardParent2, bonusCardParent3, bonusCardParent4;
        Ref<MorvaEngine::UI::Button> playButton, partnerPlayButton;
        ObjectRef chatButton;
        ObjectArray comboEffects1, comboEffects2, comboEffects34;
        Ref<Array<Ref<MorvaEngine::Animator>>> seatAnimators;
        MeshRow revealRow1, revealRow2, revealRow3, revealRow4;
        ObjectArray bonusPanels;
        ObjectRef deckCountBadge;
        TransformRef deckRoot;
        ObjectArray seatDealAnchors;
        ObjectRef prefabParent;
        ObjectArray cardsLeftBacks;
        ObjectRef autoPlayOverlay;
        ObjectRef callPanel1, callPanel2;
        ObjectRef resultObjectA, resultObjectB;
        ObjectArray bonusMarkers, pointsMarkers;
        ObjectRef counterMark, bigWinObject;
        ObjectArray seatResultAnimObjects, bonusShowObjects;
        ObjectRef takeBackObject;
        ObjectArray seatResultLines;
        ObjectRef chatInput, chatPanel;  // chatInput carries the InputField
        ObjectRef delayedHideObject, phraseButton, phraseCloseItem;
        ObjectRef togglePanel, togglePanelButton, chatScrollRoot;

        // [SECTION] Hand-over references: copied into the rules object when the view binds
        ComponentArray cardsLeftLabels, extraSeatMarks;
        ComponentRef playButtonRef, blockingPanel, passButton, hintLabel1, hintLabel2;
        ComponentArray optionButtonsA, optionButtonsB;
        ComponentRef teamButtonA, teamButtonB, teamButtonC;
        ComponentRef panelA, panelB, panelC, panelD, badgePanel;
        ObjectArray openHandMarks, finishBadges;
        ObjectRef resultObject;
        ObjectArray seatTimers;
        ComponentArray seatBadges;
        ComponentRef countdownLabel, partnerPlayButtonRef, partnerPassButton;
        ObjectRef readyPanel;
        Ref<System::Object> spareRef;
        ComponentArray dealCards;
        ObjectArray seatedObjects;
        ObjectRef teamButtonCObject;  // the view object shown and hidden with teamButtonC

        // [SECTION] Card rows made by the view
        ObjectArray myHandObjects, partnerHandObjects, prevSeatHandObjects, nextSeatHandObjects;
        ObjectArray bonusCardObjects1, bonusCardObjects2, bonusCardObjects3, bonusCardObjects4;

        // [SECTION] Runtime state
        Ref<ItemList> prefabComponent;
        Positions playedHomePos, playedHomeEuler;  // [4, n], n the length of playSlots1
        Positions seatAnimHomePos, seatAnimHomeEuler;
        bool noTable;
        bool animFirstMarkDone, animCardsShown;
        int32_t playAnimHash;
        int32_t raiseHeightMine, raiseHeightPartner;
        int32_t pickSpread, pickSpread2;
        float cardSpacing;
        int32_t pickedRankMine, pickedRankPartner;
        bool pendingPage;
        int32_t pendingPageIndex;  // 1-based
        bool skipPlayAnimation;
        int32_t showSeat;  // view position - 1 of the cards shown
        StringRef showCardsText;
        Ref<MorvaEngine::Animator> animTarget;  // the target animTargetHolder holds
        Ref<System::Action<>> roomTimerHandler;  // on the session controller from set-up to teardown
        StringRef boundText;
        int32_t boundPos;
    };
}
