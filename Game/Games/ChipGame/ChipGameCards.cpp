// The chip-betting rules' card faces, the deal sequence and the hand displays.
#include "Game/Games/ChipGame/ChipGameRules.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/GameUtil.h"
#include "Game/Games/ChipGame/ChipGameTexts.h"
#include "Game/Games/ChipGame/ChipGameView.h"
#include "Game/Games/ChipGame/ChipSceneSteps.h"
#include "Game/Games/ChipGame/ChipTableParts.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::chipgame
{
    using System::String;

    namespace chip_game_cards
    {
        using namespace scene;
        constexpr int32_t kFaces = 54;
        constexpr int32_t kSuitCards = 13;
        // The big card cells are numbered in rows of 16 although a suit fills only 13, so suit s
        // starts at (s - 1) * 16 and the special cells 13 and 15 lie in the unused end of the
        // first row.
        constexpr int32_t kBigCardColumns = 16;
        constexpr int32_t kBigCardJoker = 53;
        constexpr int32_t kBigCardJokerCell = 13;
        constexpr int32_t kBigCardNoneCell = 15;
        // The back follows the 54 faces, whose sprites are numbered 1 to 54.
        constexpr int32_t kBackSprite = 55;
        constexpr int32_t kSpriteKind = 3;
        constexpr float kDimGrey = 0.71f;

        Ref<String> CardText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }

        // A card text as its value: a missing text is 0, one that is no number too.
        int32_t CardValue(const Ref<String>& text) { return String::IsNullOrEmpty(text) ? 0 : GameUtil::ParseIntOr(text, 0); }

        // Builds the asset name as folder, slash, prefix and number. When the sprite does not
        // load, the image keeps the one it had.
        void SetSpriteFrom(const ChipGameRules::ImageRef& image, const char* prefix, int32_t n)
        {
            if (!Alive(image))
                return;
            Ref<String> name = String::Concat(CardText(texts::kCardSpriteFolder), CardText("/"), CardText(prefix), System::ToString(n));
            Ref<MorvaEngine::Sprite> sprite = As<MorvaEngine::Sprite>(AssetLoader::Load(name, nullptr, kSpriteKind, false));
            if (Alive(sprite))
                image->set_sprite(sprite);
        }
    }

    using namespace chip_game_cards;
    using namespace scene;

    // [SECTION] Card faces
    int32_t ChipGameRules::CardMeshIndex(int32_t value) { return CardIndex::FromValue(value); }

    int32_t ChipGameRules::CardSpriteNumber(int32_t value)
    {
        // The back value must be tested first, because the modulo path turns its input into one of
        // the 54 faces.
        return value == kBackValue ? kBackSprite : CardIndex::FromValueMod54(value) + 1;  // 1..54
    }

    // Maps a card value to its cell on the big card sheet. Value 1 gives cell 0, value 14 (rank 1,
    // suit 2) gives 16, and value 52 (rank 13, suit 4) gives 60.
    int32_t ChipGameRules::BigCardIndex(int32_t value)
    {
        // The "none" marker is compared before the modulo, which would otherwise change it into a
        // card.
        if (value == kBigCardNone)
            return kBigCardNoneCell;
        const int32_t b = value % kFaces;
        if (b == kBigCardJoker)
            return kBigCardJokerCell;
        // The last card of a suit has remainder 0 and must count as rank 13: for b = 26, r is 13
        // and s is 2, so the cell is 16 + 12 = 28.
        const int32_t r = b % kSuitCards == 0 ? kSuitCards : b % kSuitCards;
        const int32_t s = (b + kSuitCards - 1) / kSuitCards;  // ceil(b / 13)
        return (s - 1) * kBigCardColumns + r - 1;
    }

    void ChipGameRules::ShowCard(StringRef text, Ref<CardMesh> slot)
    {
        if (!Alive(slot))
            return;
        slot->get_gameObject()->SetActive(true);
        // A missing or unreadable text counts as value 0 here, so the slot is still switched on
        // and given a mesh.
        slot->SetCard(CardMeshIndex(CardValue(text)));
    }

    void ChipGameRules::ShowCardTinted(StringRef text, Ref<CardMesh> slot, bool dim)
    {
        if (!Alive(slot))
            return;
        const float c = dim ? kDimGrey : 1.0f;
        // The colour is written in the undimmed case too, so a slot that was grey before returns
        // to white when it is reused.
        slot->SetColor(false, MorvaEngine::Color(c, c, c, 1.0f));
        ShowCard(text, slot);
    }

    void ChipGameRules::SetCardImage(StringRef text, ImageRef image)
    {
        // The text passes through two steps: CardValue makes it a number, then CardSpriteNumber
        // picks sprite 1 to 55.
        SetSpriteFrom(image, texts::kCardSpritePrefix, CardSpriteNumber(CardValue(text)));
    }

    void ChipGameRules::SetCardSprite(StringRef text, Ref<MorvaEngine::SpriteRenderer> renderer)
    {
        if (!Alive(renderer))
            return;
        // The name has the same form as in SetSpriteFrom, but the target is a sprite renderer
        // instead of an image, so GameUi does the loading.
        Ref<String> name = String::Concat(CardText(texts::kCardSpriteFolder), CardText("/"), CardText(texts::kCardSpritePrefix),
                                          System::ToString(CardSpriteNumber(CardValue(text))));
        GameUi::SetRendererSprite(renderer, name, false, nullptr, kSpriteKind);
    }

    void ChipGameRules::SetBigCardImage(int32_t value, ImageRef image)
    {
        SetSpriteFrom(image, texts::kBigCardSpritePrefix, BigCardIndex(value));
    }

    // Returns the card row of a view position from 1 to 5. Any other position, including the 0
    // that SeatToView gives for "no view", yields null, which callers have to test before use.
    ChipGameRules::MeshRow ChipGameRules::SlotsAt(int32_t viewPosition)
    {
        switch (viewPosition)
        {
            case 1: return cardsAtPos1;
            case 2: return cardsAtPos2;
            case 3: return cardsAtPos3;
            case 4: return cardsAtPos4;
            case 5: return cardsAtPos5;
            default: return nullptr;
        }
    }

    // [SECTION] Dealing
    void ChipGameRules::PrepareDeal(int32_t rounds)
    {
        // All progress of an earlier deal is cleared first, so preparing again in the middle of a
        // deal starts over from the first card.
        dealOrder = String::Empty();
        dealSeatCount = 0;
        dealIndex = 0;
        dealRound = 0;
        dealSkipTick = false;
        int32_t positions[kSeats] = {};
        int32_t n = 0;
        // Collects the view positions of the taken seats, packed at the front of the array; n
        // counts them.
        for (int32_t seat = 1; seat <= kSeats; ++seat)
            if (IsSeatTaken(seat - 1))
                positions[n++] = SeatToView(seat);
        // Sorts by view position so the deal runs round the table starting from the own place.
        // With five seats, own seat 3 and seats 1, 3 and 4 taken, the positions 4, 1, 2 become 1,
        // 2, 4 and the order text "1_2_4". Entries of 0 are left out of the swapping.
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = i + 1; j < n; ++j)
                if (positions[i] != 0 && positions[j] != 0 && positions[j] < positions[i])
                {
                    const int32_t t = positions[i];
                    positions[i] = positions[j];
                    positions[j] = t;
                }
        Ref<String> separator = CardText("_");  // kDealSeparator
        for (int32_t i = 0; i < n; ++i)
            dealOrder = i == 0 ? System::ToString(positions[i]) : String::Concat(dealOrder, separator, System::ToString(positions[i]));
        dealSeatCount = n;
        dealRounds = rounds;
        // A one-round deal aims straight at the last slot of the hand, and DealStep fills the
        // slots below it with backs. A deal of several rounds starts at slot 1 and moves up one
        // slot per round.
        dealCardSlot = rounds == 1 ? kCardsPerHand : 1;
        dealing = true;
    }

    void ChipGameRules::DealFive()
    {
        PrepareDeal(kDealRounds);
        UpdateLabels();
    }

    // Runs once per repeating tick. While dealing is set, a tick sends one card to one seat; after
    // the last seat of a round dealRoundPending takes over, and the next tick either starts
    // another round or ends the deal. At most one of the two flags is set after a tick.
    void ChipGameRules::DealStep()
    {
        if (dealing)
        {
            // A skip request costs exactly one tick: the flag is cleared and no card flies.
            if (dealSkipTick)
            {
                dealSkipTick = false;
                return;
            }
            Ref<ChipCardFlight> flight;
            if (!LaunchCard(flyingCards, dealIndex, deckPoint, dealCardSlot, flight))
            {
                dealing = false;  // no card to fly: the deal cannot go on
                return;
            }
            for (int32_t seat = 1; seat <= kSeats; ++seat)
            {
                if (!IsSeatTaken(seat - 1))
                    continue;
                MeshRow slots = SlotsAt(SeatToView(seat));
                // Shows backs in the hidden slots before the one being dealt. For dealCardSlot 5
                // these are indices 0 to 3; index 4 is left alone because it is the target of the
                // flight. Slots already showing are not overwritten.
                for (int32_t j = 0; slots.Get() != nullptr && j <= dealCardSlot - 2 && j < slots->get_Length(); ++j)
                    if (Alive(slots->at(j)) && !slots->at(j)->get_gameObject()->get_activeSelf())
                        ShowCard(CardText(kBackText), slots->at(j));
            }
            const int32_t target = DealTarget(dealOrder, dealIndex);
            // The last-card test reads dealIndex and dealRound before they advance, so it holds
            // only for the final seat of the final round.
            AimFlight(flight, target, SlotsAt(target), dealCardSlot, CardText(kBackText),
                      dealIndex + 1 >= dealSeatCount && dealRound + 1 == dealRounds);
            PlaySound(CardText(texts::kDealSound));
            if (++dealIndex >= dealSeatCount)
            {
                dealing = false;
                dealRoundPending = true;
            }
            return;
        }
        if (!dealRoundPending)
            return;
        if (dealSkipTick)
        {
            dealSkipTick = false;
            return;
        }
        // dealRound counts finished rounds, so it is raised before the comparison: with one round
        // it becomes 1 here and the deal ends.
        if (++dealRound >= dealRounds)
        {
            dealRoundPending = false;
            return;
        }
        dealing = true;
        dealRoundPending = false;
        dealIndex = 0;
        ++dealCardSlot;
        // The repeating call is started anew for the next round, so that round begins with the
        // first delay again and not with the steady rate.
        if (Ref<ChipGameView> view = get_ChipView(); view.Get() != nullptr)
            view->RestartRepeating(CardText(kDealMethod), kDealFirst, kDealRate);
    }

    // Returns false only when there is no card object to use. A card without the flight component
    // still counts as launched and leaves flight empty, which AimFlight then ignores.
    bool ChipGameRules::LaunchCard(const ObjectArray& cards, int32_t index, const TransformRef& deck, int32_t slot, Ref<ChipCardFlight>& flight)
    {
        if (cards.Get() == nullptr || index >= cards->get_Length() || !Alive(cards->at(index)))
            return false;
        ObjectRef card = cards->at(index);
        card->SetActive(true);
        if (Alive(deck))
            card->get_transform()->set_position(deck->get_position());
        flight = card->GetComponent<ChipCardFlight>();
        if (Alive(flight))
            flight->cardSlot = slot;
        return true;
    }

    // Reads one entry of the order text: "1_2_4" with index 2 gives 4. An index past the end or an
    // unreadable entry gives 0, for which SlotsAt has no row.
    int32_t ChipGameRules::DealTarget(StringRef order, int32_t index)
    {
        Ref<Array<Ref<String>>> positions = order->Split(kDealSeparator);
        return index < positions->get_Length() ? GameUtil::ParseIntOr(positions->at(index), 0) : 0;
    }

    void ChipGameRules::AimFlight(const Ref<ChipCardFlight>& flight, int32_t target, const MeshRow& slots, int32_t slot, StringRef text,
                                  bool last)
    {
        if (!Alive(flight))
            return;
        flight->targetPosition = target;
        // Slots are counted from 1 and the row from 0. A missing or too short row leaves the
        // flight without a target mesh.
        flight->targetMesh = slots.Get() != nullptr && slot - 1 < slots->get_Length() ? slots->at(slot - 1) : nullptr;
        flight->cardText = text;
        if (last)
            flight->lastCard = true;
        // Set after the other fields, so a started flight already has its target, text and
        // last-card mark.
        flight->started = true;
    }

    // [SECTION] Hands
    void ChipGameRules::ShowSeatCards(int32_t seat, int32_t count, int32_t value, int32_t offset, bool backsForOthers)
    {
        const int32_t p = SeatToView(seat);
        MeshRow slots = SlotsAt(p);
        // No row means the seat has no view position, for example while the own seat is unknown.
        if (slots.Get() == nullptr)
            return;
        for (int32_t i = 0; i < count && i < slots->get_Length(); ++i)
        {
            int32_t v = value;
            // A value other than 0 is shown in every slot as it is. With 0 the cards come from the
            // table record, and only those are reduced by offset.
            if (v == 0)
            {
                // The hands lie one after another in a single array, kCardsPerHand entries for
                // each seat, ordered by seat number and not by view position.
                const int32_t at = (seat - 1) * kCardsPerHand + i;
                // View position 1 is the own place. With backsForOthers it reads the separate
                // ownCards array, while all other places show backs.
                if (p == 1)
                    v = (backsForOthers ? table.state.ownCards : table.state.cards)->at(at) - offset;
                else
                    v = backsForOthers ? kBackValue : table.state.cards->at(at) - offset;
            }
            ShowCard(System::ToString(v), slots->at(i));
        }
    }

    void ChipGameRules::ShowHands()
    {
        const int32_t own = OwnSeat();
        for (int32_t seat = 1; seat <= kSeats; ++seat)
        {
            if (!IsSeatTaken(seat - 1))
                continue;
            // The own hand is face up only after the own look has been recorded. Testing seat ==
            // own first also means SeatEntry is read only for a real seat.
            if (seat == own && SeatEntry(own).looked != 0)
                ShowSeatCards(seat, kCardsPerHand, 0, 0, false);
            else
                ShowSeatCards(seat, kCardsPerHand, kBackValue, 0, false);
        }
    }

    void ChipGameRules::ShowAllHands()
    {
        Ref<Array<SeatState>> states = get_SeatStates();
        for (int32_t seat = 1; seat <= kSeats; ++seat)
        {
            if (!IsSeatTaken(seat - 1))
                continue;
            ShowSeatCards(seat, kCardsPerHand, 0, 0, false);
            const int32_t p = SeatToView(seat);
            // The covers are indexed by view position, while handVoicePlayed and handTypes below
            // are indexed by seat.
            if (p >= 1 && seatCardCovers.Get() != nullptr && p - 1 < seatCardCovers->get_Length())
                SetObjectActive(seatCardCovers->at(p - 1), false);
            // The mark keeps the sound of a hand from playing again when the hands are shown
            // repeatedly in the same round.
            if (handVoicePlayed->at(seat - 1) == 0)
            {
                PlayPairSound(states->at(0).voiceKind, table.state.handTypes->at(seat - 1));
                handVoicePlayed->at(seat - 1) = 1;
            }
        }
    }
}
