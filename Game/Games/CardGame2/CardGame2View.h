#pragma once
// [SECTION] CardGame2View: the table view of card table game 2 (its scene objects). Per
// position arrays are indexed view position - 1 (0 my seat, 1 the next seat, 2 my partner,
// 3 the previous seat). The card rows of the hands hold 40 card objects, the bonus rows 39.
// The rules object reads the hand-over references and the panels below; the view's own
// operations (set-up, timers, shown plays, picking, clicks) are not part of this type yet.

#include "Game/Requests/TableViewBase.h"
#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    class Animator;
    class Component;
    class Transform;
    namespace UI
    {
        class Button;
    }
}

namespace game
{
    class CardMesh;
    class ItemList;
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

        CardGame2View();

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
    };
}
