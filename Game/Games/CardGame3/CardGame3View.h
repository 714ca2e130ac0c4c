#pragma once
// [SECTION] CardGame3View: the table view of card table game 3, a TableViewBase.
//   - The constructor sets the view's own starting values (five empty result-sign animator
//     slots, the dice and sign parameter hashes, five hand values of 0, the menu's shown
//     place); it loads nothing and looks up no scene object.
//   - OnStart: the live instance, the seat views (the base's seat set-up, here LoadSeatViews),
//     an empty chat list, the rules made and registered when none is current, the binding,
//     the base's start hook (OnViewStarted) and the lists (the side panel's shared list
//     filled with the shared phrases first), the rules' start, then OnTimer after 0.1 s and
//     every 1.0 s and OnDealTick after 0.01 s and every 0.3 s, and the seat views' avatars
//     hidden; from then on the view is the request API's table view and hands the router's
//     table messages and coded texts to the rules. OnDestroy cancels both calls and stops
//     being the table view; StopTimers cancels the first.
//   - BindRules copies the view's scene references into the rules fields of the same name
//     (playerListPanel, slidePanel and autoPlaySign into viewRefS, viewRefV and viewRefX).
//   - What the round asks of the view: ResetCountdown is the rules' countdown reset;
//     ResetHandResults clears the signs and hides the result objects, ResetHandPanels the
//     hand panels, HideBettingPanels the review, trend and auto-bet panels. ShowHandResult
//     finishes a hand that no reveal showed (the late joiner's mode 2). ShowAreaWin shows the
//     area's win mark (areaChipMarksB), 4 the banker's take-all sign (viewRefC), with the win
//     sound. SettlementCleanUp hides the marker and the reveal objects; RoundEnd is the rules'
//     win or loss display; EndOfRound clears the hands. The banker object and the dealer
//     marker are markerObject at markerSpotA and markerSpotB. StartDiceAnimation is dice
//     stage 0; a scene without the stage objects rolls on the view's clock instead
//     (RollWithoutStages: the faces after kDiceRollSeconds, as the second stage's end shows
//     them); RevealNextHand reveals hand revealCounter; NoticeStep closes the player list;
//     the no-bet hint is viewMarker; RefreshSeatView shows both seat views and sets the
//     state of one. Announcements are plain lines of the slide panel's list (Announce), chat lines to
//     chatEntries and chatList (AddChatEntry), names to the player list.
//   - Clicks (OnClick): the name before the first "/" through the 51-name table to actions
//     0 to 50 (CardGame3ViewInput.cpp); from its start the view takes the clicks of the items
//     under its own object from the game's event hub (OnHubClick), until its destruction.
//     Items (BindItemText): the 30-key table (same file); OnTimer binds the boundItems.
//   - Reveal, value signs and dice stages: CardGame3ViewReveal.cpp. A hand 1..4 whose peek
//     has no animator shows its five faces and the turned fifth card at once. A poll reads the
//     normalized time of the watched animator's layer 0 times a frame count, truncated; an
//     animation restarts by deactivating and reactivating its object, after its animator
//     became animatorHolder.
//   - Tweens, panels, lists and the small entry points: CardGame3ViewPanels.cpp. Every tween
//     passes its target, time, a delay, ease 17 and loop 0, and the view's completion by name.
//   - The chat list widget is the view's chatList (the base has none).
//   - SetSpeaking(seat, on) is one tick of the seat's speaking icon: every tenth tick shows
//     frame ticks mod 3 of the seat's seatIconFrames on its seatIcons material; the sixtieth
//     shows frame 0 and ends the speaking (flag off, seat 0, ticks 0). RefreshSeats ticks
//     the speaking seat once more. The base's seat grid holds integers, so the frames are
//     the view's own.
// Main thread only.

#include "Game/GameImages.h"
#include "Game/Requests/TableViewBase.h"
#include "Managed/Api/Math/Vector.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace MorvaEngine
{
    class Animator;
    class Component;
    class GameObject;
    class Material;
    class Texture;
    class Transform;
    namespace UI
    {
        class Graphic;
        class InputField;
        class Scrollbar;
        class Text;
        class Toggle;
    }
}

namespace System::Collections
{
    class IEnumerator;
}

namespace game
{
    class ListView;
    class PlayerInfo;
    class TextLabel;
    class UiItem;

    class CardGame3View final : public TableViewBase
    {
        QUORAX_CLASS(CardGame3View, "", "CardGame3View", TableViewBase)

    public:
        static constexpr int32_t kPositionCount = 5;
        static constexpr const char* kDiceParameter = "g3_dice";
        static constexpr const char* kSignParameter = "g3_sign";

        static constexpr const char* kTimerMethod = "OnTimer";
        static constexpr const char* kDealTickMethod = "OnDealTick";
        static constexpr float kFirstTimer = 0.1f, kTimerRate = 1.0f;
        static constexpr float kFirstDealTick = 0.01f, kDealTickRate = 0.3f;
        static constexpr int32_t kPeekHands = 4;
        static constexpr int32_t kSeatViews = 2;
        static constexpr int32_t kClickActions = 51, kItemKeys = 30;
        static constexpr int32_t kTableTexts = 4;
        static constexpr int32_t kSpeakingStep = 10, kSpeakingEnd = 60, kSpeakingFrames = 3;

        using ObjectRef = Ref<MorvaEngine::GameObject>;
        using Objects = Ref<Array<ObjectRef>>;
        using Transforms = Ref<Array<Ref<MorvaEngine::Transform>>>;
        using Animators = Ref<Array<Ref<MorvaEngine::Animator>>>;
        using KeyTable = System::Collections::Generic::Dictionary<Ref<System::String>, int32_t>;

        CardGame3View();

        // [SECTION] Life cycle (CardGame3View.cpp)
        void Start() { OnStart(); }  // the engine's start message
        void OnStart();
        void OnDestroy();
        void LoadSeatViews(int32_t count);
        void LoadSeatGroup(int32_t count) override { LoadSeatViews(count); }  // the base's seat set-up
        void InitLists();
        void BindRules();
        void ShowSeatPlayers();
        void RefreshSeats();
        void SetSpeaking(int32_t seat, bool on);
        void ResetLabels();
        void StopTimers();
        void OnTimer();
        void OnDealTick();
        void ClearResultSigns();
        void HideRevealObjects();
        Ref<System::Collections::IEnumerator> WaitNone();
        void ResetTabs();
        void EmptyRulesHook();
        static Ref<System::String> GetTableText(int32_t index);
        // The router's table traffic once the view is the table view: the rules take it.
        void OnTableMessage(Ref<System::String> text) override;
        void OnCodedText(Ref<System::String> text, int32_t kind) override;

        // [SECTION] The round's steps the rules call (CardGame3View.cpp)
        void ResetCountdown();
        void ResetHandResults();
        void ResetHandPanels();
        void HideBettingPanels();
        void ShowHandResult(int32_t hand, int32_t displayMode);
        void ShowAreaWin(int32_t area);  // 0..3, 4: the banker takes all
        void SettlementCleanUp();
        void RoundEnd();
        void EndOfRound();
        void ShowDealerMarker(bool visible);
        void ShowBankerObject(bool visible);
        void StartDiceAnimation();
        Ref<System::Collections::IEnumerator> RollWithoutStages();
        static constexpr float kDiceRollSeconds = 0.6f;
        void AfterFourthPass() { DealHook(); }  // dealing paused before the face-down cards
        void RevealNextHand();
        void NoticeStep();
        void ShowNoBetHint();
        void RefreshSeatView(int32_t seatView, int32_t state);

        // [SECTION] Clicks and the item binder (CardGame3ViewInput.cpp)
        void OnClick(Ref<UiItem> item, Ref<System::String> data);
        void OnHubClick(Ref<UiItem> item, Ref<System::String> text);  // the scene's items, through the game's event hub
        void BindItemText(Ref<UiItem> item);
        static void OnPickAction(int32_t number);  // the table's area pick objects, 1 to 4
        static Ref<KeyTable> ClickNames();
        static Ref<KeyTable> ItemKeys();

        // [SECTION] Hand reveal, value signs and dice stages (CardGame3ViewReveal.cpp)
        void RevealActiveHand();
        void RevealHand(bool styleB);
        void ShowHandFaces(int32_t hand, int32_t count, bool styleB);
        void ShowFifthCard(int32_t hand, bool turned, bool styleB);
        void ResetHandCards();
        void ShowResultSign();
        void SetSignAnimation(int32_t index);
        void FinishHand(int32_t hand, bool flag);
        void PollRevealA();
        void PollRevealB();
        void PollRevealEndA();
        void PollRevealEndB();
        void PollDiceStage1();
        void PollDiceStage2();
        void PollDiceStage3();
        void PlayDiceStage(int32_t stage);
        void EndDiceStage2();
        void PlayDiceIntro(int32_t stage, int32_t unused, Ref<System::String> trigger);
        void SignHook();  // the six sign hooks: the active hand's sign animator cached
        Objects FaceCardsOf(int32_t hand, bool styleB);  // hands 1..5, else none

        // [SECTION] Tweens, panels, lists and small entry points (CardGame3ViewPanels.cpp)
        void ZoomOut(ObjectRef object);
        void ZoomBack(ObjectRef object);
        void PopIn(ObjectRef object);
        void PopSettle(ObjectRef object);
        void PopOut(ObjectRef object);
        void SlideIn(ObjectRef object);
        void SlideSettle(ObjectRef object);
        void SlideOut(ObjectRef object);
        void DropIn(ObjectRef object);
        void DropSettle(ObjectRef object);
        void DropPanelIn(ObjectRef object);
        void AutoPlayIn(ObjectRef object);
        void AutoPlaySettle(ObjectRef object);
        void AutoPlayOut(ObjectRef object);
        void QuickPlace(ObjectRef object);
        void HideObject(ObjectRef object);
        void HideObjectB(ObjectRef object);
        void HideObjectC(ObjectRef object);
        void ShowObject(ObjectRef object);
        void HideGameObject(ObjectRef object);
        void ZoomBackDone(ObjectRef) {}
        void AutoPlayOutDone(ObjectRef) {}
        void ShowPlayerListPanel();
        void HidePlayerListPanel();
        void FillPlayerList(Ref<Array<Ref<System::String>>> names);
        void ShowAutoPlaySign();
        void HideAutoPlaySign();
        void OpenPanel(ObjectRef panel, MorvaEngine::Vector3 targetScale);  // popScaleTarget, then PopIn
        void ClosePanel(ObjectRef panel) { PopOut(panel); }
        void PlaceMarker(bool first);
        void AddChatEntry(Ref<System::String> entry);
        void AddChatLine(Ref<System::String> line) { AddChatEntry(line); }
        void AddCodedLine(Ref<System::String> text);
        void Announce(Ref<System::String> text);  // a plain line on the slide panel's list
        void HighlightTab(int32_t n);
        void SelectChip(int32_t kind);
        void BetOnArea(int32_t area);
        void PlayEffectSound();
        Ref<MorvaEngine::Object> LoadAssetObject(Ref<System::String> name);
        void LogSidePanel();
        void LogDropPanel();
        void DealHook() {}

        static inline Ref<CardGame3View> instance;                          // the live view
        static inline Ref<System::Collections::Generic::List<Ref<System::String>>> chatEntries;  // new at every start
        static inline Ref<KeyTable> clickNames, itemKeys;                  // built on first use

        // References handed to the rules (BindRules).
        Objects handCards1, handCards2, handCards3, handCards4, handCards5;
        Objects viewRefA, countdownViews;
        ObjectRef resetObjectA;
        Objects areaMarkers;
        Ref<Array<Ref<TextLabel>>> areaTotalLabels;
        ObjectRef viewRefB;
        Objects areaChipMarksA, resultObjects, handPanels;
        ObjectRef viewRefC, offerPanel, viewRefD, resultPanel, resetObjectC, resetObjectD;
        Objects betAreaObjects, diceObjects;
        ObjectRef chipPrefab;
        Ref<MorvaEngine::Transform> chipParent, chipButtonParent;
        ObjectRef viewRefE, viewRefF, viewRefG;
        Ref<MorvaEngine::UI::InputField> autoBetAmountField;
        Objects viewRefH;
        Ref<MorvaEngine::UI::Graphic> viewRefI;
        ObjectRef viewRefJ;
        Ref<Array<Ref<MorvaEngine::UI::Text>>> trendCells;
        Objects chipButtons;
        ObjectRef chipBar;
        Objects resultImages;
        Transforms viewRefN;
        ObjectRef viewRefO, viewRefP, viewRefQ, resetObjectE;
        Transforms cardAnchorsClosed1, cardAnchorsClosed2, cardAnchorsClosed3, cardAnchorsClosed4, cardAnchorsClosed5;
        Transforms cardAnchorsOpen1, cardAnchorsOpen2, cardAnchorsOpen3, cardAnchorsOpen4, cardAnchorsOpen5;
        ObjectRef dealFlyCard;
        Ref<MorvaEngine::Transform> viewRefL;
        ObjectRef viewRefR;
        Objects resetObjectList;
        ObjectRef playerListPanel;
        Objects tabMarks;
        ObjectRef timedObjectA;
        Objects betErrorBanners, areaChipSlots, viewRefT, viewRefU;
        ObjectRef timedObjectB;
        Ref<MorvaEngine::UI::Text> noticeLabel;
        ObjectRef slidePanel, countdownPanelB;
        Ref<Array<Ref<TextLabel>>> countdownDigitsB;
        Objects areaChipSlots2, areaChipMarksB;
        ObjectRef viewRefW, autoPlaySign;
        Ref<MorvaEngine::UI::Toggle> autoPlayToggle, autoBetToggle;
        Objects cardGridRow1, cardGridRow2, cardGridRow3, cardGridRow4, cardGridRow5;

        // Dice stages.
        ObjectRef diceStage1, diceStage2, diceStage3;
        Ref<MorvaEngine::Animator> diceStage1Anim, diceStage2Anim, diceStage3Anim;

        // The hand reveal.
        Objects peekObjectsA, peekObjectsB;
        ObjectRef peekObjectA5, peekObjectB5;
        Animators peekAnimsA, peekAnimsB;
        Ref<MorvaEngine::Animator> peekAnimA5, peekAnimB5;
        Objects resultSignPrefabs;
        Transforms resultSignAnchors;
        Objects resultSigns;
        Animators resultSignAnims;  // the result signs' animators

        // Card faces: per hand the five cards, the turned fifth card and its mark.
        Objects faceCards1, faceCards2, faceCards3, faceCards4, faceCards5;
        Objects peekCards1, peekCards2, peekCards3, peekCards4, peekCards5;

        // State.
        int32_t activeHand;
        Ref<Array<int32_t>> handValues;  // the value 0..10 of each hand
        int32_t diceParamHash;           // the dice stages' parameter
        int32_t signParamHash;           // the result signs' parameter
        Ref<System::String> lastBoundText;

        // The items the table timer binds every tick (BindItemText), after the rules' tick.
        Ref<Array<Ref<UiItem>>> boundItems;

        // Panels and lists.
        Ref<MorvaEngine::Transform> markerSpotA, markerSpotB;
        ObjectRef markerObject;
        ObjectRef dropPanel;
        Ref<ListView> playerList, nameList, chatList;
        Ref<MorvaEngine::UI::Scrollbar> chatScroll;
        ObjectRef switchPanel;
        Transforms autoPlayMarks;
        ObjectRef seatRequestPanel;
        Objects tabButtons;
        Ref<Array<Ref<TextLabel>>> clearableLabels;
        ObjectRef optionPanel, optionItem, infoPanel;
        MorvaEngine::Vector3 slideInTo, slideSettleTo, slideOutTo, autoPlayShowTo, autoPlaySettleTo, autoPlayHideTo;
        MorvaEngine::Vector3 menuShowTo;  // the menu's shown place
        MorvaEngine::Vector3 popScaleTarget;
        Ref<PlayerInfo> bankerPlayer;           // the banker as a player record, kept
        ObjectRef viewMarker;                   // the bet hint; hidden by the rules' display reset
        Ref<MorvaEngine::Material> cardMaterial;

        // In the prefab's layout only.
        ObjectRef layoutRef1, layoutRef2, layoutRef3, layoutRef4, layoutRef5;

        int32_t revealCounter;  // hands revealed this round

        // The speaking icon: one material per seat and per seat its frames; the flag and seat
        // are the base's variantFlag and variantCounter (seat + 1).
        Ref<Array<Ref<MorvaEngine::Material>>> seatIcons;
        Ref<Array<Ref<Array<Ref<MorvaEngine::Texture>>>>> seatIconFrames;
        int32_t speakingTicks;

        // The animator holder: the animator that plays now, set before every restart; the
        // view's own transform until the first one.
        Ref<MorvaEngine::Component> animatorHolder;
    };
}
