#pragma once
// [SECTION] CardGame3View: the table view of card table game 3, a TableViewBase.
//   - The constructor sets the view's own starting values (five empty result-sign animator
//     slots, the dice and sign parameter hashes, five hand values of 0, the menu's shown
//     place); it loads nothing and looks up no scene object.
//   - OnStart: the live instance, an empty chat list, the rules made and registered when none
//     is current, the binding, the rules' start, then OnTimer after 0.1 s and every 1.0 s and
//     OnDealTick after 0.01 s and every 0.3 s; OnDestroy cancels both, StopTimers the first.
//   - BindRules copies the view's scene references into the rules fields of the same name.
//   - OnPickAction: the table's pick objects hand their number (1 to 6) over; recorded as
//     "CardGame3View.OnPickAction(<number>)" until the table's clicks land (issue 209).
//   - HideRevealObjects hides the reveal objects of hands 1 to 4 and of hand 5 and destroys
//     the result signs made so far.
//   - First cuts: the operations the rules call on their view (ResetFaceCards, Announce, ShowNameList, HideNameList, OpenPanel, ClosePanel, and the
//     round's steps from ResetCountdown to RefreshSeatView) record
//     "CardGame3View.<name>(<arguments>)" until the view's reveal, lists and tweens land
//     (issue 209 completes them).
//   - ResetTabs: the rules' selected tab 0 and every tab mark hidden.
// Main thread only.

#include "Game/GameImages.h"
#include "Game/Requests/TableViewBase.h"
#include "Managed/Api/Math/Vector.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace MorvaEngine
{
    class Animator;
    class GameObject;
    class Transform;
    namespace UI
    {
        class Graphic;
        class InputField;
        class Text;
        class Toggle;
    }
}

namespace game
{
    class PlayerInfo;
    class TextLabel;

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

        CardGame3View();
        static void OnPickAction(int32_t number);

        // [SECTION] Life cycle
        void OnStart();
        void OnDestroy();
        void BindRules();
        void StopTimers();
        void OnTimer();
        void OnDealTick();
        void ClearResultSigns();

        // [SECTION] What the rules call
        void HideRevealObjects();
        void ResetTabs();
        void ResetFaceCards();  // the face cards of hands 1 to 4
        void Announce(Ref<System::String> text);
        void ShowNameList(Ref<Array<Ref<System::String>>> names);
        void HideNameList();
        void OpenPanel(Ref<MorvaEngine::GameObject> panel, MorvaEngine::Vector3 targetScale);
        void ClosePanel(Ref<MorvaEngine::GameObject> panel);

        // [SECTION] The round's steps the rules call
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
        void AfterFourthPass();  // dealing paused before the face-down cards
        void RevealNextHand();
        void NoticeStep();
        void ShowNoBetHint();
        void ShowAutoPlaySign(bool visible);
        void RefreshSeatView(int32_t seatView, int32_t state);
        void AddChatLine(Ref<System::String> line);

        using ObjectRef = Ref<MorvaEngine::GameObject>;
        using Objects = Ref<Array<ObjectRef>>;
        using Transforms = Ref<Array<Ref<MorvaEngine::Transform>>>;
        using Animators = Ref<Array<Ref<MorvaEngine::Animator>>>;

        static inline Ref<CardGame3View> instance;                          // the live view
        static inline Ref<System::Collections::Generic::List<Ref<System::String>>> chatEntries;  // new at every start

        // References handed to the rules (BindRules).
        Objects handCards1, handCards2, handCards3, handCards4, handCards5;
        Objects viewRefA, countdownViews;
        ObjectRef resetObjectA;
        Objects areaMarkers;
        Ref<Array<Ref<TextLabel>>> areaTotalLabels;
        Objects areaChipMarksA, resultObjects, handPanels;
        ObjectRef offerPanel, viewRefD, resultPanel, resetObjectC, resetObjectD;
        Objects betAreaObjects, diceObjects;
        ObjectRef chipPrefab;
        Ref<MorvaEngine::Transform> chipParent, chipButtonParent;
        ObjectRef viewRefE, viewRefF, viewRefG;
        Objects viewRefH;
        Ref<MorvaEngine::UI::Graphic> viewRefI;
        Objects chipButtons;
        ObjectRef chipBar;
        Transforms viewRefN;
        ObjectRef viewRefO, resetObjectE;
        Transforms cardAnchorsClosed1, cardAnchorsClosed2, cardAnchorsClosed3, cardAnchorsClosed4, cardAnchorsClosed5;
        Transforms cardAnchorsOpen1, cardAnchorsOpen2, cardAnchorsOpen3, cardAnchorsOpen4, cardAnchorsOpen5;
        ObjectRef dealFlyCard;
        Ref<MorvaEngine::Transform> viewRefL;
        Objects resetObjectList, tabMarks;
        ObjectRef timedObjectA;
        Objects betErrorBanners, areaChipSlots, viewRefT, viewRefU;
        ObjectRef timedObjectB;
        Ref<MorvaEngine::UI::Text> noticeLabel;
        ObjectRef countdownPanelB;
        Ref<Array<Ref<TextLabel>>> countdownDigitsB;
        Objects areaChipSlots2, areaChipMarksB;
        ObjectRef viewRefW;
        Ref<Array<Ref<MorvaEngine::UI::Text>>> trendCells;
        Ref<MorvaEngine::UI::Toggle> autoPlayToggle, autoBetToggle;
        Ref<MorvaEngine::UI::InputField> autoBetAmountField;
        Objects cardGridRow1, cardGridRow2, cardGridRow3, cardGridRow4, cardGridRow5;

        // Dice stages and the hand reveal.
        ObjectRef diceStage1, diceStage2, diceStage3;
        Ref<MorvaEngine::Animator> diceStage1Anim, diceStage2Anim, diceStage3Anim;
        Objects peekObjectsA, peekObjectsB;
        ObjectRef peekObjectA5, peekObjectB5;
        Animators peekAnimsA, peekAnimsB;
        Ref<MorvaEngine::Animator> peekAnimA5, peekAnimB5;
        Objects resultSignPrefabs;
        Transforms resultSignAnchors;
        Objects resultSigns;
        int32_t activeHand;

        Animators resultSignAnims;  // the result signs' animators
        int32_t diceParamHash;       // the dice stages' parameter
        int32_t signParamHash;       // the result signs' parameter
        Ref<Array<int32_t>> handValues;  // the value 0..10 of each hand
        MorvaEngine::Vector3 menuShowTo;  // the menu's shown place
        Ref<MorvaEngine::GameObject> viewMarker;                   // hidden by the rules' display reset
        int32_t revealCounter;                                     // hands revealed this round
        Ref<PlayerInfo> bankerPlayer;                              // the banker as a player record, kept
    };
}
