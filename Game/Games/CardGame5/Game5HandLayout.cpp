// Game5Rules' hand on the view's hand cards, the play of the raised cards, the table card
// faces and the round's reset (Game5Rules.h).
#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/AmountFormat.h"
#include "Game/Games/CardGame5/Game5Rules.h"
#include "Game/Games/CardGame5/Game5TableView.h"
#include "Game/Games/CardGame5/Game5Texts.h"
#include "Game/Games/CardGame5/HandCard.h"
#include "Game/Common/TextLabel.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame5
{
    using System::String;
    using StringRef = Ref<String>;
    using MorvaEngine::Vector3;

    namespace game5_hand_layout
    {
        StringRef T(const char* text) { return StringRef(QuoraxStringNew(text)); }
        constexpr int32_t kHandStartX = 285, kHandGroupShift = 16, kCardStep = 2;
        constexpr float kGrey = 0.71f;
        constexpr int32_t kSmallJokerFace = 53;
        constexpr int32_t kJokerCountRank = 17;
        constexpr int32_t kLeaveStateKind = 3, kLeavingState = 2, kExitLeaving = 2, kExitPlain = 1;  // from this rank on a play counts its small jokers
        const Vector3 kLabelOffset = { -0.04f, 0.0f, 0.16f };

        void SetLabel(const Ref<TextLabel>& label, const StringRef& text)
        {
            if (MorvaEngine::Object::op_Implicit(label))
                label->SetText(text);
        }

        // Text that is not a number becomes 0, the id that PlaySelected takes as no card, so a bad
        // part is passed over when cards are played.
        int32_t ParseId(const StringRef& part)
        {
            int32_t id = 0;
            return System::TryParse<int32_t>(part, id) ? id : 0;
        }
    }

    using namespace game5_hand_layout;

    // Rebuilds the hand from the card table: AnalyseHand groups the seat's cards, strongest first,
    // and the card objects are then filled group by group. Nothing carries over from the previous
    // layout, so raised or selected cards drop back.
    void Game5Rules::LayOutHand()
    {
        if (MySeat < 1 || MySeat > kSeatCount || HandCards.Get() == nullptr)
            return;
        AnalyseHand(MySeat, true);
        for (int32_t i = 0; i < HandCards->get_Length(); ++i)
        {
            Ref<HandCard> card = HandCards->at(i);
            // Every object is cleared before filling, as the hand may have shrunk. Objects that
            // get no card keep cardId 0, and PlaySelected skips them.
            card->cardId = card->faceValue = card->selected = card->groupIndex = card->level = 0;
            card->raised = card->hovered = false;
            card->get_gameObject()->SetActive(true);
        }
        GroupCount = 0;
        while (GroupCount < kGroupsPerSeat && GroupAt(MySeat, GroupCount).Rank != 0)
            ++GroupCount;
        // The start moves 16 to the left for each group to offset the wider hand: one group starts
        // at 269, five start at 205.
        const int32_t start = kHandStartX - kHandGroupShift * GroupCount;
        int32_t placed = 0;
        for (int32_t e = 0; e < GroupCount; ++e)
        {
            const Game5CardGroup& group = GroupAt(MySeat, e);
            Ref<Array<StringRef>> ids = group.CardText->Split(texts::kSeparatorChar);
            for (int32_t k = 0; k < ids->get_Length(); ++k)
            {
                Ref<HandCard> card = HandCards->at(placed);
                card->cardId = ParseId(ids->at(k));
                // All cards of a group take the group's rank, not their own, so mixed jokers or
                // merged singles pass the equal-rank test in PlaySelected.
                card->faceValue = group.Rank;
                card->selected = 0;
                card->groupIndex = e;
                card->level = group.Level;
                if (Ref<CardMesh> face = card->GetComponent<CardMesh>(); MorvaEngine::Object::op_Implicit(face))
                    face->SetCard(CardSpriteIndex(card->cardId));
                Ref<MorvaEngine::Transform> t = card->get_transform();
                const float z = t->get_localPosition().z;
                // Each card adds 2 and each group adds CardSpacing. With five groups, the first
                // card of the third group after four placed cards stands at 205 + 8 + 2 *
                // CardSpacing. Only z is kept from the old position.
                t->set_localPosition(Vector3((float)(start + kCardStep * placed + e * CardSpacing), 0.0f, z));
                SetLabel(card->label, k == ids->get_Length() - 1 ? System::ToString(group.Level) : T(texts::kHandLabelText));
                card->raised = card->hovered = false;
                card->shown = true;
                card->get_gameObject()->SetActive(true);
                ++placed;
            }
        }
        for (int32_t i = placed; i < HandCards->get_Length(); ++i)
            HandCards->at(i)->get_gameObject()->SetActive(false);
    }

    void Game5Rules::PlaySelected()
    {
        // With four players the limit is 3: once three are out, only one still holds cards and
        // nothing is sent.
        if (State.OutCount >= State.PlayerCount - 1 || HandCards.Get() == nullptr)
            return;
        StringRef ids = String::Empty();
        int32_t count = 0, rank = 0, smallJokers = 0;
        Ref<HandCard> last;
        for (int32_t i = 0; i < HandCards->get_Length(); ++i)
        {
            Ref<HandCard> card = HandCards->at(i);
            if (card->cardId == 0 || card->selected != 1)
                continue;
            // The first selected card meets count 0 and sets the rank; the later ones must match
            // it. One card of another rank drops the whole play, with only a log entry.
            if (count > 0 && card->faceValue != rank)
                return MorvaEngine::Debug::Log(T(texts::kMixedRanksLog));
            rank = card->faceValue;
            ids = count == 0 ? System::ToString(card->cardId) : String::Concat(ids, T(texts::kSeparator), System::ToString(card->cardId));
            if (card->cardId % kDeckSize == kSmallJokerFace)
                ++smallJokers;
            ++count;
            last = card;
        }
        if (count == 0)
            return;
        int32_t level = 0, jokers = 0;
        // last->level is the level of the whole group. If it equals the number of chosen cards,
        // small jokers are left out; otherwise the level is worked out anew for the chosen cards.
        // Two cards from a group of three of rank 5 have level 3 against count 2, so GroupLevel
        // gives 2.
        if (last->level == count)
            level = GroupLevel(rank, count, 0);
        else
        {
            rank = last->faceValue;
            jokers = rank >= kJokerCountRank ? smallJokers : 0;
            level = GroupLevel(rank, count, smallJokers);
        }
        SendPlay(ids, rank, level, jokers);
    }

    void Game5Rules::ShowCardFace(StringRef cardText, Ref<CardMesh> mesh)
    {
        mesh->get_gameObject()->SetActive(true);
        mesh->SetCard(CardSpriteIndex(System::Parse<int32_t>(cardText)));
    }

    void Game5Rules::ShowPlayedCard(StringRef cardText, Ref<CardMesh> slot, int32_t index, int32_t count, bool highlight, int32_t row)
    {
        slot->get_gameObject()->SetActive(true);
        // Unlike ShowCardFace, this takes a face already reduced to the range 1 to kDeckSize, as
        // CardFace in the table view delivers it, so subtracting 1 gives the sprite index.
        slot->SetCard(System::Parse<int32_t>(cardText) - 1);
        slot->SetColor(false, highlight ? MorvaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f) : MorvaEngine::Color(kGrey, kGrey, kGrey, 1.0f));
        Ref<MorvaEngine::UI::Text> label = slot->GetComponentInChildren<MorvaEngine::UI::Text>();
        if (!MorvaEngine::Object::op_Implicit(label))
            return;
        if (count > 1 && index == count - 1)
        {
            const int32_t level = row >= 1 && row <= kSeatCount ? State.SeatPlays->at(row - 1).Level : count;
            // A level of 0 falls back to the card count: three cards at level 6 show 6, at level 0
            // they show 3.
            label->set_text(System::ToString(level != count && level != 0 ? level : count));
            // The label is UI text while the slot stands in the world, so the slot's position plus
            // the offset is converted through the table camera.
            label->get_transform()->set_position(
                AmountFormat::WorldToUiPosition(TableCamera, slot->get_transform()->get_position() + kLabelOffset));
        }
        else
            label->set_text(T(texts::kPlayedLabelText));
    }

    void Game5Rules::HideAllCards()
    {
        for (int32_t i = 0; HandCards.Get() != nullptr && i < HandCards->get_Length(); ++i)
            ShowObject(HandCards->at(i)->get_gameObject(), false);
        for (int32_t r = 0; SlotGrid.Get() != nullptr && r < SlotGrid->get_Length(); ++r)
            for (int32_t c = 0; c < SlotGrid->at(r)->get_Length(); ++c)
                if (Ref<CardMesh> slot = SlotGrid->at(r)->at(c); MorvaEngine::Object::op_Implicit(slot))
                    slot->get_gameObject()->SetActive(false);
    }

    // [SECTION] The table's start and a new round
    void Game5Rules::OnTableReady()
    {
        GameBase::BindTable(Ref<GameBase>(this));
        ResetTableState();
        FirstRefresh = true;
        ParseRoomOptions();
    }

    void Game5Rules::ResetRound()
    {
        if (PhaseZeroTicks == 1)
            return;
        // The list holds handles, not copies of the arrays, so the zeros land in the members' own
        // arrays.
        for (const auto& values : { Announced, LastScoreA, LastScoreD, LastCountA })
            for (int32_t i = 0; i < values->get_Length(); ++i)
                values->at(i) = 0;
        for (int32_t i = 0; i < kSeatCount; ++i)
            ResultLines->at(i) = New<Game5ResultLine>();
        AutoPlayOn = false;
        ShowObject(get_StateObject(), false);
        GameResultShown = false;
        Countdown = false;
        CountdownValue = 0;
        State = Game5TableState{};
        // Init runs on a freshly defaulted value, so no field of the past round survives even if
        // Init does not set it.
        Game5TableState::Init(State);
        Cards = Game5CardTable{};
        Game5CardTable::Init(Cards);
        for (int32_t i = 0; i < Groups->get_Length(); ++i)
        {
            Groups->at(i) = Game5CardGroup{};
            Groups->at(i).CardText = T(texts::kNoCardId);
        }
        RoomRuleText = String::Empty();
        // While stepFlag is set, ShowPlay lays the cards out at once instead of running the
        // animation.
        if (IsSeatedInRoom())
            stepFlag = true;
    }

    void Game5Rules::RefreshAll()
    {
        UpdateMySeat();
        RefreshSeats();
    }

    void Game5Rules::LeaveTable()
    {
        if (myPlayerId < 0)
            myPlayerId = GameBase::GetMyPlayerId();
        // The exit code is 2 only if the player's number of kind 3 is 2, otherwise 1. The lookup
        // needs the id, which is why a negative one is replaced first.
        GameBase::HandleExitCode(GameBase::GetPlayerNumber(myPlayerId, kLeaveStateKind) == kLeavingState ? kExitLeaving : kExitPlain);
    }
}
