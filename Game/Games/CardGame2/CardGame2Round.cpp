// Card table game 2: the reset between hands, the round start, the base's entry, seat and
// restart handlers, the seat panels' layouts with the partner's marks, the finishing-place
// pictures and the option button groups.
#include "Game/Games/CardGame2/CardGame2Rules.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/CardMesh.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/HandCard.h"
#include "Game/Session/ItemList.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame2/CardGame2Texts.h"
#include "Game/Games/CardGame2/CardGame2View.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame2
{
    using System::String;
    using StringRef = Ref<String>;

    namespace card_game2_round
    {
        StringRef RoundText(const char* text) { return StringRef(QuoraxStringNew(text)); }

        // A missing array counts as empty, so the loops below need no separate null test.
        template<class T>
        int32_t RoundLength(const Ref<Array<T>>& array) { return array.Get() != nullptr ? array->get_Length() : 0; }

        void HideCards(const CardGame2Rules::HandCards& row)
        {
            // Entries may be missing, so each is tested before its game object is used.
            for (int32_t i = 0; i < RoundLength(row); ++i)
                if (MorvaEngine::Object::op_Implicit(row->at(i)))
                    row->at(i)->get_gameObject()->SetActive(false);
        }

        template<class T>
        void HideAll(const Ref<Array<Ref<T>>>& objects)
        {
            for (int32_t i = 0; i < RoundLength(objects); ++i)
                if (MorvaEngine::Object::op_Implicit(objects->at(i)))
                    objects->at(i)->get_gameObject()->SetActive(false);
        }

        // Sets z to 0 along with the new x and y, whatever depth the object had.
        void MoveLocal(const Ref<MorvaEngine::GameObject>& object, float x, float y)
        {
            if (MorvaEngine::Object::op_Implicit(object))
                object->get_transform()->set_localPosition(MorvaEngine::Vector3(x, y, 0.0f));
        }

        // Without a session controller the player counts as not seated.
        bool RoundSeated() { return SessionController::Instance.Get() != nullptr && SessionController::Instance->get_IsSeated(); }

        // The partner's open-hand mark's x by the partner's column count (index count - 1).
        constexpr float kPartnerMarkX[15] = { 12, 58, 63, 110, 114, 159, 163, 205, 210, 257, 260, 303, 303, 345, 345 };
        constexpr float kPartnerMarkY = 269.0f;
        constexpr float kBonusMarkerDx = 23.0f;
        constexpr float kBonusMarkerY = 272.0f;
        // The partner sits at view position 3, which is index 2 in the arrays kept by position.
        constexpr int32_t kPartnerIndex = 2;
    }

    using namespace card_game2_round;

    // Puts the table back to its empty look and clears the values belonging to one hand. It does
    // nothing unless tableDirty is set. The view may be missing, so steps that use it are tested
    // separately and the rest still run.
    void CardGame2Rules::ResetTable()
    {
        if (!tableDirty)
            return;
        Ref<CardGame2View> view = get_TypedView();
        for (const HandCards& row : { myHandCards, partnerHandCards, prevSeatHandCards, nextSeatHandCards })
            HideCards(row);
        HideAll(playedCardGrid);
        if (view.Get() != nullptr)
            HideAll(view->deckCards);
        for (const ComponentRef& c : { passButton, playButton, partnerPassButton, partnerPlayButton })
            ShowComponent(c, false);
        for (int32_t i = 0; i < RoundLength(extraSeatMarks); ++i)
        {
            ShowComponent(extraSeatMarks->at(i), false);
            // The two arrays run in parallel but may differ in length, so the second has its own
            // bound.
            if (view.Get() != nullptr && i < RoundLength(view->seatResultLines))
                ShowObject(view->seatResultLines->at(i), false);
        }
        for (int32_t i = 0; i < RoundLength(cardsLeftLabels); ++i)
        {
            ShowComponent(cardsLeftLabels->at(i), false);
            if (view.Get() != nullptr && i < RoundLength(view->cardsLeftBacks))
                ShowObject(view->cardsLeftBacks->at(i), false);
        }
        for (int32_t i = 0; i < RoundLength(seatTimers); ++i)
        {
            ShowObject(seatTimers->at(i), false);
            // There may be more timers than seats, while seatFlashTicks is only written for the
            // first kSeatCount.
            if (i < kSeatCount)
                seatFlashTicks->at(i) = -1;
        }
        for (const ComponentRef& hint : { hintLabel1, hintLabel2 })
        {
            // The text is reset before hiding, so the last hint does not linger in the label.
            SetBadgeText(hint, RoundText(texts::kHintReset));
            ShowComponent(hint, false);
        }
        if (view.Get() != nullptr)
        {
            ShowObject(view->callPanel1, false);
            ShowObject(view->callPanel2, false);
        }
        ResetSeatTimers();
        for (const ComponentRef& c : { teamButtonA, teamButtonB, teamButtonC, panelA, panelB, panelC, panelD, badgePanel })
            ShowComponent(c, false);
        for (const ObjectArray& objects : { openHandMarks, finishBadges })
            for (int32_t i = 0; i < RoundLength(objects); ++i)
                ShowObject(objects->at(i), false);
        // Read once and kept, because the object is switched off below and the same answer serves
        // both the log and the branch.
        const bool resultShown = MorvaEngine::Object::op_Implicit(resultObject) && resultObject->get_activeSelf();
        MorvaEngine::Debug::Log(String::Concat(RoundText(texts::kResultShown), RoundText(resultShown ? "true" : "false")));
        if (resultShown)
        {
            resultObject->SetActive(false);
            // Called only if the result was really open, and after it has been hidden.
            OnResultClosed();
            MorvaEngine::Debug::Log(RoundText(texts::kResultClosed));
        }
        for (int32_t s = 0; s < kSeatCount; ++s)
        {
            // This clears the state record itself, from which ShowState lights the points markers;
            // otherwise the next redraw would light them again.
            state.pointsTaken->at(s) = 0;
            bonusTexts->at(s) = String::Empty();
        }
        bonusShowState = 0;
        GameUtil::HideAllPanels();
        if (view.Get() != nullptr)
        {
            // One pass over the points markers also clears the bonus markers, the bonus panels and
            // handVisible. Each has its own bound, as the lengths can differ.
            for (int32_t j = 0; j < RoundLength(view->pointsMarkers); ++j)
            {
                ShowObject(view->pointsMarkers->at(j), false);
                if (j < RoundLength(view->bonusMarkers))
                    ShowObject(view->bonusMarkers->at(j), false);
                if (j < RoundLength(view->bonusPanels))
                    ShowObject(view->bonusPanels->at(j), false);
                if (j < kSeatCount)
                    handVisible->at(j) = 0;
            }
            if (MorvaEngine::Object::op_Implicit(view->prefabComponent))
                view->prefabComponent->ForEachSetState(0);
        }
        // ShowState marks positions with 0 to 3; -1 names none of them.
        RequestApi::get_Instance()->MarkPlayerAtSeat(-1);
        if (view.Get() != nullptr)
        {
            ShowObject(view->counterMark, false);
            ShowObject(view->bigWinObject, false);
        }
        bonusScrollTicks = 0;
        // Left at 1, this would make RevealHands return early in the next hand as well.
        bigWin = 0;
        bonusScrollSeat = 0;
        // Lets ShowState hide the decision buttons again when the own hand runs out in the next
        // hand.
        emptyHandHandled = false;
        // During the play phase, automatic play and its overlay survive the reset.
        if (state.phase != kPlayPhase)
        {
            autoPlaying = false;
            if (view.Get() != nullptr)
                ShowObject(view->autoPlayOverlay, false);
        }
        teamButtonCheck = 0;
        ResetSeatTimers();
        RecomputeBonusScores();
        for (int32_t i = 0; i < RoundLength(dealCards); ++i)
            ShowComponent(dealCards->at(i), false);
    }

    // Prepares an empty table for a new hand: make sure of the own seat, reset state and table,
    // close the panels, then place the deck.
    void CardGame2Rules::StartRound()
    {
        if (MySeat() <= 0)
        {
            // An unknown seat is looked up once more. If it is still missing, that is logged and
            // the round starts all the same.
            RefreshMySeat();
            if (MySeat() <= 0)
                LevelLog::Error(RoundText(texts::kRoundWithoutSeat));
        }
        // ResetTable reads tableDirty and state.phase, so it works with whatever ResetState leaves
        // in them. Swapping the two calls can change what gets cleared.
        ResetState();
        ResetTable();
        // Positions past kSeatCount are ignored by SetSeatPanelLayout, so a longer timer array
        // does no harm here.
        for (int32_t position = 1; position <= RoundLength(seatTimers); ++position)
            SetSeatPanelLayout(position, 0);
        if (Ref<CardGame2View> view = get_TypedView(); view.Get() != nullptr)
        {
            // Comes after ResetTable, which hides the deck cards.
            view->PlaceDeckCards();
            ShowObject(view->takeBackObject, false);
        }
    }

    void CardGame2Rules::OnRestart(int32_t code)
    {
        // Codes up to 1 are ignored, and so is any restart from phase 3 on.
        if (code <= 1 || state.phase >= 3)
            return;
        // Here the table goes first, so it is cleared while the state still holds the phase of the
        // hand being left. StartRound uses the opposite order.
        ResetTable();
        ResetState();
        // The seat flags survive a restart with any other code.
        if (code == kRestartCode)
            for (int32_t i = 0; i < seatFlags->get_Length(); ++i)
                seatFlags->at(i) = 0;
    }

    void CardGame2Rules::OnTableEnter()
    {
        // The own seat is refreshed before the restart, so that the restart does not run with an
        // old one.
        RefreshMySeat();
        RestartTable(kRestartCode);
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        // With no player record the text stays null, and the plain voice set is chosen below.
        StringRef text = me.Get() != nullptr ? me->GetAttrText() : StringRef();
        const bool marked = text.Get() != nullptr && text->Contains(RoundText(texts::kVoiceMarker));
        set_VoiceSet(RoundText(marked ? texts::kVoiceSetMarked : texts::kVoiceSetPlain));
        const bool seated = RoundSeated();
        // One answer holds for the whole table: the objects are all shown or all hidden, not seat
        // by seat.
        for (int32_t i = 0; i < kSeatCount && i < RoundLength(seatedObjects); ++i)
            ShowObject(seatedObjects->at(i), seated);
    }

    void CardGame2Rules::OnSeated()
    {
        // Runs before the player id is read, so that the id and the values fetched with it belong
        // to the refreshed seating.
        GameBase::RefreshSeatedState();
        const int32_t me = GameBase::GetMyPlayerId();
        // Two numbers are fetched for the player: the first kind is only logged, the second is
        // kept in myPlayerValue.
        constexpr int32_t kLoggedKind = 12, kValueKind = 1;
        MorvaEngine::Debug::Log(String::Concat(RoundText(texts::kSeatedAttribute), System::ToString(GameBase::GetPlayerNumber(me, kLoggedKind))));
        myPlayerValue = GameBase::GetPlayerNumber(me, kValueKind);
        myPlayerId = me;
        StartRound();
        // Shown after StartRound has cleared the table; the next ShowState with a known own seat
        // hides it again.
        ShowObject(readyPanel, true);
        GameSound::get_Instance()->Play(RoundText(texts::kSeatedClip), GameSound::kEffectsChannel, 1.0f);
    }

    // Takes a view position from 1 to kSeatCount, not a seat number. Only open == 1 gives the
    // normal layout; any other value closes the panel to the compact one.
    void CardGame2Rules::SetSeatPanelLayout(int32_t position, int32_t open)
    {
        Ref<CardGame2View> view = get_TypedView();
        if (view.Get() == nullptr || position < 1 || position > kSeatCount)
            return;
        Ref<SeatViewGroup> group = view->seatGroup;
        const int32_t slot = position - 1;
        // A missing group skips just the layout; the marks and card backs are still updated.
        auto setLayout = [&](int32_t layout) {
            if (group.Get() != nullptr)
                group->SetStateAt(slot, layout);
        };
        if (open != 1)
        {
            setLayout(kCompactLayout);
            if (position == 3)
            {
                // A closed partner panel has fixed places for its two marks. This undoes the shift
                // that PlacePartnerMarks makes for an open hand.
                if (RoundLength(view->bonusMarkers) > kPartnerIndex)
                    MoveLocal(view->bonusMarkers->at(kPartnerIndex), 43.0f, 230.0f);
                if (RoundLength(openHandMarks) > kPartnerIndex)
                    MoveLocal(openHandMarks->at(kPartnerIndex), 93.0f, 170.0f);
            }
            return;
        }
        // Positions 3 and 4 add a log entry, and the layout is then set as for the others.
        if (position > 2)
            LevelLog::Error(String::Concat(RoundText(texts::kOpenLayout), System::ToString(position)));
        setLayout(kNormalLayout);
        if (position == 3)
        {
            int32_t columns = 0;
            const int32_t partner = PartnerOf(MySeat());
            // Counting stops at the first column whose columnNo is 0, so used columns must stand
            // together from index 0. Without a partner the count stays 0, and PlacePartnerMarks
            // then moves nothing.
            while (partner != 0 && columns < kColumns && ColumnAt(partner, columns).columnNo != 0)
                ++columns;
            PlacePartnerMarks(columns);
        }
        // An open hand can be counted by eye, so the back of the cards-left count is hidden.
        // Position 1 is left out, as ShowState shows no count there.
        if (position >= 2 && position - 1 < RoundLength(view->cardsLeftBacks))
            ShowObject(view->cardsLeftBacks->at(position - 1), false);
    }

    // Moves the partner's two marks to suit the width of the open hand. Counts outside 1 to 15
    // have no table entry and leave the marks where they are.
    void CardGame2Rules::PlacePartnerMarks(int32_t columns)
    {
        if (columns < 1 || columns > 15)
            return;
        // For 5 columns, index 4 gives x = 114; the open-hand mark goes to (114, 269) and the
        // bonus marker to (114 + 23, 272) = (137, 272).
        const float x1 = kPartnerMarkX[columns - 1];
        if (RoundLength(openHandMarks) > kPartnerIndex)
            MoveLocal(openHandMarks->at(kPartnerIndex), x1, kPartnerMarkY);
        Ref<CardGame2View> view = get_TypedView();
        if (view.Get() != nullptr && RoundLength(view->bonusMarkers) > kPartnerIndex)
            MoveLocal(view->bonusMarkers->at(kPartnerIndex), x1 + kBonusMarkerDx, kBonusMarkerY);
    }

    // Position is the view position from 1 and place the finishing place from 1. A position
    // without a badge object is ignored.
    void CardGame2Rules::SetFinishBadge(int32_t position, int32_t place, bool show)
    {
        if (position < 1 || position > RoundLength(finishBadges) || !MorvaEngine::Object::op_Implicit(finishBadges->at(position - 1)))
            return;
        ObjectRef badge = finishBadges->at(position - 1);
        // The pictures are numbered from 0, so place 1 loads the name ending in 0.
        const StringRef name = String::Concat(RoundText(texts::kFinishBadge), System::ToString(place - 1));
        Ref<MorvaEngine::Texture2D> texture = As<MorvaEngine::Texture2D>(AssetLoader::Load(name, StringRef(), 3, false));
        Ref<MorvaEngine::UI::Image> image = badge->GetComponent<MorvaEngine::UI::Image>();
        // If the picture or the Image component is missing, the badge keeps its old picture, but
        // its visibility is still set below.
        if (MorvaEngine::Object::op_Implicit(texture) && MorvaEngine::Object::op_Implicit(image))
        {
            // The sprite covers the whole texture with its pivot in the centre.
            const MorvaEngine::Rect whole(0.0f, 0.0f, (float)texture->get_width(), (float)texture->get_height());
            image->set_sprite(MorvaEngine::Sprite::Create(texture, whole, MorvaEngine::Vector2(0.5f, 0.5f)));
        }
        badge->SetActive(show);
    }

    // Uses the same flag as ResetTable: while tableDirty is not set, the request is dropped and
    // the object stays as it is.
    void CardGame2Rules::SetActiveIfDirty(ObjectRef object, bool show)
    {
        if (tableDirty && MorvaEngine::Object::op_Implicit(object))
            object->SetActive(show);
    }

    // Switches the whole group together; a missing array counts as empty and changes nothing.
    void CardGame2Rules::ShowOptionButtonsA(bool show)
    {
        for (int32_t i = 0; i < RoundLength(optionButtonsA); ++i)
            ShowComponent(optionButtonsA->at(i), show);
    }

    // Works like ShowOptionButtonsA on its own array, so the two groups can be shown
    // independently.
    void CardGame2Rules::ShowOptionButtonsB(bool show)
    {
        for (int32_t i = 0; i < RoundLength(optionButtonsB); ++i)
            ShowComponent(optionButtonsB->at(i), show);
    }
}
