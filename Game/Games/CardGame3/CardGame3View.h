#pragma once
// [SECTION] CardGame3View: the table view of card table game 3, a TableViewBase.
//   - The constructor sets the view's own starting values (five empty position animator
//     slots, the two animator parameter hashes, five position values of 0, the hidden place
//     of the base's sliding phrase panel); it loads nothing and looks up no scene object.
//   - OnPickAction: the table's pick objects hand their number (1 to 6) over; recorded as
//     "CardGame3View.OnPickAction(<number>)" until the table's clicks land.
//   - First cuts: the operations the rules call on their view (HideRevealObjects,
//     ResetFaceCards, Announce, ShowNameList, HideNameList, OpenPanel, ClosePanel, and the
//     round's steps from ResetCountdown to RefreshSeatView) record
//     "CardGame3View.<name>(<arguments>)" until the view's reveal, lists and tweens land.
//   - ResetTabs: the rules' selected tab 0 and every tab mark hidden.
// Main thread only.

#include "Game/GameImages.h"
#include "Game/Requests/TableViewBase.h"
#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    class Animator;
    class GameObject;
}

namespace game
{
    class PlayerInfo;

    class CardGame3View final : public TableViewBase
    {
        QUORAX_CLASS(CardGame3View, "", "CardGame3View", TableViewBase)

    public:
        static constexpr int32_t kPositionCount = 5;
        static constexpr const char* kExtraParameter = "g3_extra";
        static constexpr const char* kPositionParameter = "g3_position";

        CardGame3View();
        static void OnPickAction(int32_t number);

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

        Ref<Array<Ref<MorvaEngine::Animator>>> positionAnimators;  // by table position, filled by the view
        int32_t extraParamHash;                                    // set to 1 on the view's own animator
        int32_t positionParamHash;                                 // set on positionAnimators from positionValues
        Ref<Array<int32_t>> positionValues;                        // by table position, from the rules
        MorvaEngine::Vector3 panelHiddenPosition;                  // where MoveToShow slides the phrase panel
        Ref<MorvaEngine::GameObject> viewMarker;                   // hidden by the rules' display reset
        int32_t revealCounter;                                     // hands revealed this round
        Ref<PlayerInfo> bankerPlayer;                              // the banker as a player record, kept
    };
}
