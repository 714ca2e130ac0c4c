// The 108-card rules' card selection, sending, hand layout, point cards and card images.
#include "Game/Games/TwoDeck/TwoDeckRules.h"

#include <algorithm>
#include <string>

#include "Game/Common/AssetLoader.h"
#include "Game/Common/CardItem.h"
#include "Game/Common/CardMesh.h"
#include "Game/Common/MeshUVGrid.h"
#include "Game/UI/CardPicker.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/TwoDeck/TwoDeckTableView.h"
#include "Game/Games/TwoDeck/TwoDeckTexts.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Vector.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::twodeck
{
    namespace
    {
        Ref<System::String> HandText(const char* utf8) { return Ref<System::String>(QuoraxStringNew(utf8)); }

        Ref<System::String> HandText(const std::string& utf8) { return HandText(utf8.c_str()); }

        // The card an item shows; a value outside a signed byte fails the conversion.
        Card CardOfItem(const Ref<CardItem>& item)
        {
            return Card{ (uint8_t)System::Convert::ToSByte(item->Suit), (uint8_t)System::Convert::ToSByte(item->Face),
                         (uint8_t)System::Convert::ToSByte(item->Group), System::Convert::ToSByte(item->Order) };
        }

        // A copy, so that the record does not share the caller's card array.
        CardList CopyOfList(const CardList& list)
        {
            CardList copy = CardList::Create();
            // Clamping makes a negative count an empty list and keeps a too large one from reading
            // past the array.
            const int32_t n = std::clamp(list.count, 0, CardList::kCapacity);
            for (int32_t i = 0; i < n; ++i)
                copy.cards->at(i) = list.cards->at(i);
            copy.count = n;
            return copy;
        }

        // The groups of a hand in layout order for trump suits 1-4: the trumps, then the other
        // plain suits ascending. Any other trump suit lays the hand out as it stands (group 0).
        constexpr int32_t kGroupOrders[4][4] = { { 6, 2, 3, 4 }, { 6, 1, 3, 4 }, { 6, 1, 2, 4 }, { 6, 1, 2, 3 } };
        constexpr int32_t kWholeHand[1] = { 0 };

        // Hand row constants.
        constexpr int32_t kFullHand = 36, kFullStep = 22, kFullStart = -80;
        constexpr int32_t kRowStep = 25, kThirtyThree = 33, kThirtyThreeStart = -108, kRowStart = -170;
        constexpr int32_t kRowCentre = 17, kRowSpan = 40;
        constexpr float kCompactMarkerX = -41.3f, kWideMarkerX = -36.2f, kMarkerY = -11.5f;
        constexpr int32_t kTrumpMarkOrder = 14;  // while bidding only trumps above this are marked
        constexpr int32_t kPointFaces[3] = { 5, 10, 13 };
    }

    // [SECTION] Selection and sending
    CardList TwoDeckRules::CollectRaised()
    {
        CardList list = CardList::Create();
        const int32_t items = handCardItems->get_Length();
        // Cards are gathered in item order, which is their order in the laid-out hand, and
        // gathering stops when the list is full.
        for (int32_t i = 0; i < items && list.count < CardList::kCapacity; ++i)
        {
            const Ref<CardItem>& item = handCardItems->at(i);
            if (item->IsRaised)
                list.cards->at(list.count++) = CardOfItem(item);
        }
        return list;
    }

    // The whole record goes out each time, so callers fill in the record type and the fields that
    // belong to it first.
    void TwoDeckRules::SendRecord() { GameBase::SendStruct(record); }

    void TwoDeckRules::SendPlay(const CardList& list)
    {
        const int32_t n = list.count;
        const int32_t lead = record.leadCount;
        // A lead count of 0 means this play leads and may have any size from 1. After a lead of 2
        // cards, a list of 3 is dropped silently. Only the count is tested here; RefreshPlayButton
        // asks CanPlay about the cards.
        if (n < 1 || (lead != 0 && n != lead))
            return;
        record.recordType = kPlay;
        record.actorSeat = record.turnSeat;
        // The record gets its own copy, so later changes to the caller's list don't reach it.
        record.actorCards = CopyOfList(list);
        SendRecord();
    }

    void TwoDeckRules::SendKitty(const CardList& list)
    {
        // Only a full set of kKittySize cards is accepted; any other count leaves the record
        // unchanged.
        if (list.count != kKittySize)
            return;
        record.recordType = kBurial;
        record.kitty = CopyOfList(list);
        SendRecord();
    }

    // Sends the raised cards as a burial or a play, depending on the record type. With nothing
    // raised it does nothing.
    void TwoDeckRules::SubmitRaised()
    {
        const CardList raised = CollectRaised();
        if (raised.count == 0)
            return;
        if (record.recordType != kBurial)
        {
            SendPlay(raised);
            return;
        }
        // SendKitty would drop a wrong count without a word, so it is tested here first to get it
        // into the log.
        if (raised.count != kKittySize)
        {
            LevelLog::Error(System::String::Concat(HandText(texts::kBurialCountError), System::ToString(raised.count)));
            return;
        }
        SendKitty(raised);
    }

    // Applies the same count rule as SendPlay and doesn't look at which cards are raised.
    bool TwoDeckRules::IsSelectionPlayable()
    {
        const int32_t n = CollectRaised().count;
        return n > 0 && (record.leadCount == 0 || record.leadCount == n);
    }

    bool TwoDeckRules::HasEightRaised() { return CollectRaised().count == kKittySize; }

    void TwoDeckRules::RefreshPlayButton()
    {
        // The button is touched only during play and on the user's own turn; otherwise it keeps
        // its last state.
        if (record.recordType != kPlay || record.turnSeat != mySeatValue)
            return;
        const CardList raised = CollectRaised();
        LevelLog::Info(System::String::Concat(HandText(texts::kRaisedCountInfo), System::ToString(raised.count)));
        // Starting out disabled covers the empty selection, for which CanPlay isn't asked.
        bool disabled = true;
        if (raised.count > 0)
        {
            // CanPlay takes a seat counted from 0, while turnSeat counts from 1.
            disabled = !CanPlay(record.turnSeat - 1, raised);
            LevelLog::Info(System::String::Concat(HandText(texts::kPlayCheckInfo), System::ToString(!disabled)));
        }
        SetSeatReady(playButtons[0]->get_gameObject(), disabled, disabled ? 1 : 0, true);
    }

    // [SECTION] Hand layout
    void TwoDeckRules::LayoutHand(int32_t value, bool keepSelection, const CardList& toRaise)
    {
        // A private copy is needed because LayOutHandGroup blanks each entry it has matched. The
        // caller's list stays intact.
        CardList raise = CardList::Create();
        // With keepSelection set, toRaise is ignored and the picker isn't reset.
        if (!keepSelection && toRaise.count > 0)
        {
            const int32_t n = std::min(toRaise.count, kLayoutListCapacity);
            for (int32_t i = 0; i < n; ++i)
                raise.cards->at(i) = toRaise.cards->at(i);
            raise.count = n;
        }
        const int32_t n = BySeat(record.seats, mySeatValue).hand.count;
        const int32_t step = n == kFullHand ? kFullStep : kRowStep;
        const int32_t start = n == kFullHand ? kFullStart : n == kThirtyThree ? kThirtyThreeStart : kRowStart;
        if (!keepSelection)
            CardPicker::Current->ResetSelection();
        // The row is centred on a fixed point, except for 36 cards, which start at -80. With 25
        // cards the centre is 17 * 25 - 170 = 255, and taking off 24 * 25 / 2 = 300 puts the first
        // card at -45.
        const int32_t first = n == kFullHand ? start : (kRowCentre * step + start) - ((n - 1) * step) / 2;
        // Smaller hands are spread wider: 25 cards lie 25 + 7 = 32 apart, 36 cards 22 + 2 = 24.
        const int32_t spacing = step + (kRowSpan - n) / 2;
        // Every item is cleared, placed and hidden first, so items beyond the current hand don't
        // keep an old card on show.
        for (int32_t i = 0; i < handCardItems->get_Length(); ++i)
        {
            const Ref<CardItem>& item = handCardItems->at(i);
            item->Suit = item->Face = item->Group = item->Order = 0;
            item->EmptyHook();
            item->SelectionIndex = -1;
            item->TrumpMark = false;
            Ref<MorvaEngine::Transform> transform = item->get_transform();
            MorvaEngine::Vector3 at = transform->get_localPosition();
            at.x = (float)(first + spacing * i);
            transform->set_localPosition(at);
            item->get_gameObject()->SetActive(false);
        }
        const int32_t suit = record.trumpSuit;
        const int32_t* order = kWholeHand;
        int32_t groups = 1;
        // With a trump suit set, a card is laid out only if its group is in the chosen row. The
        // cards' groups must therefore match the trump suit before this runs.
        if (suit >= 1 && suit <= 4)
        {
            order = kGroupOrders[suit - 1];
            groups = 4;
        }
        // The position runs on across the groups: if the trumps fill items 0 to 8, the next group
        // starts at item 9.
        int32_t placed = 0;
        for (int32_t g = 0; g < groups; ++g)
            LayOutHandGroup(order[g], placed, raise, value != 0, keepSelection);
        // From here on SetCardSprite returns without doing anything.
        handLaidOut = true;
        laidOutCount = placed;
        // Compact and wide layouts have separate flags, and a layout whose flag is set isn't
        // applied again. A count equal to the limit is still wide.
        bool& applied = laidOutCount > compactLayoutLimit ? compactApplied : wideApplied;
        if (applied)
            return;
        const bool compact = laidOutCount > compactLayoutLimit;
        get_View108()->ToggleOwnSeatState(compact);
        applied = true;
        const float markerX = compact ? kCompactMarkerX : kWideMarkerX;
        // The declarer's mark is moved only when the view isn't the top view.
        if (!get_View108()->topView)
            declarerMarks->at(0)->get_transform()->set_position(MorvaEngine::Vector3(markerX, kMarkerY, 0.0f));
    }

    // Fills items from index onward with the hand's cards of one group and leaves index after the
    // last one used. A group below 1 takes every card.
    void TwoDeckRules::LayOutHandGroup(int32_t group, int32_t& index, CardList& raise, bool show, bool keepRaised)
    {
        const CardList& hand = BySeat(record.seats, mySeatValue).hand;
        const int32_t n = std::min(hand.count, CardList::kCapacity);
        for (int32_t c = 0; c < n; ++c)
        {
            const Card u = hand.cards->at(c);
            if (group >= 1 && u.group != group)
                continue;
            // There must be an item for each card placed, as index isn't checked against the array
            // here.
            const Ref<CardItem>& item = handCardItems->at(index);
            bool raised = false;
            if (raise.count > 0 && !keepRaised)
            {
                for (int32_t r = std::min(raise.count, CardList::kCapacity) - 1; r >= 0; --r)
                {
                    Card& wanted = raise.cards->at(r);
                    // A blank entry is one that an earlier card has already used up.
                    if (wanted.suit == 0 && wanted.face == 0)
                        continue;
                    if (!SameCard(wanted, u))
                        continue;
                    // Blanking the entry lets it raise only one card. Two decks hold equal cards,
                    // so without this a request for one of a pair would raise both.
                    wanted = Card{};
                    raised = true;
                    break;
                }
            }
            item->Suit = u.suit;
            item->Face = u.face;
            item->Group = u.group;
            item->Order = u.order;
            item->get_gameObject()->SetActive(show);
            // A card mesh on an atlas shows the card's face; a hand without one has nothing to draw.
            if (MorvaEngine::Object::op_Implicit(item->Mesh) && MorvaEngine::Object::op_Implicit(item->Mesh->atlas))
                item->Mesh->SetCard(TwoDeckTableView::CardImageIndex(u));
            item->Shown = show;
            item->Moved = false;
            // The request flag says whether this layout raised the item.
            item->RaiseRequested = raised;
            if (raised)
                CardPicker::Current->Raise(item);
            // From the burial on every trump is marked. Before it, a trump of order 14 stays
            // unmarked and one of order 15 is marked. The comparison relies on the record types
            // being numbered in the order of play.
            item->TrumpMark = u.group == kTrumpGroup && (record.recordType >= kBurial || u.order > kTrumpMarkOrder);
            item->Used = true;
            ++index;
        }
    }

    // [SECTION] Point cards and card images
    void TwoDeckRules::ShowPointCards()
    {
        // A list that is exactly full passes this test: nothing more is added, but the cards are
        // drawn again.
        if (pointCards->count > kMaxPointCards)
            return;
        // Point cards are appended to those already collected, so calling this twice for the same
        // played cards adds them twice. Seats count from 0 here because the array is read
        // directly.
        for (int32_t s = 0; s < playerCount && s < TableRecord::kSeatCount; ++s)
        {
            const CardList& played = record.seats->at(s).played;
            const int32_t n = std::min(played.count, CardList::kCapacity);
            for (int32_t c = 0; c < n && pointCards->count < kMaxPointCards; ++c)
            {
                const Card card = played.cards->at(c);
                if (card.face == kPointFaces[0] || card.face == kPointFaces[1] || card.face == kPointFaces[2])
                    pointCards->cards->at(pointCards->count++) = card;
            }
        }
        // With nothing collected the method ends before the items are hidden, so their state
        // doesn't change.
        if (pointCards->count == 0)
            return;
        for (int32_t i = 0; i < pointCardItems->get_Length(); ++i)
            pointCardItems->at(i)->get_gameObject()->SetActive(false);
        // The display stops at whichever runs out first, the collected cards or the items.
        for (int32_t j = 0; j < pointCards->count && j < pointCardItems->get_Length(); ++j)
        {
            const ComponentRef& item = pointCardItems->at(j);
            // Picture names use the card's image index plus one.
            const int32_t image = TwoDeckTableView::CardImageIndex(pointCards->cards->at(j)) + 1;
            const std::string name = std::string(texts::kPointCardPrefix) + std::to_string(image) + texts::kPointCardSuffix;
            GameUtil::SetItemVisual(As<UiItem>(item), HandText(name), System::String::Empty(), false, nullptr);
            item->get_gameObject()->SetActive(true);
        }
    }

    void TwoDeckRules::SetCardSprite(ObjectRef object, int32_t suit, int32_t face)
    {
        // Once a hand has been laid out this method no longer changes sprites; SetObjectSprite has
        // no such test.
        if (handLaidOut)
            return;
        // Suit and face alone identify the picture here, so group and order are passed as zero.
        const int32_t image = TwoDeckTableView::CardImageIndex(Card{ (uint8_t)suit, (uint8_t)face, 0, 0 }) + 1;
        GameUi::SetRendererSprite(object->GetComponent<MorvaEngine::SpriteRenderer>(),
                                  HandText(std::string(texts::kCardSpritePrefix) + std::to_string(image)), true,
                                  HandText(texts::kCardSpriteFolder), AssetLoader::kKindBySelector);
    }

    void TwoDeckRules::SetObjectTexture(StringRef name, ObjectRef object)
    {
        object->SetActive(true);
        StringRef asset = System::String::Concat(HandText(texts::kTexturePrefix), name, HandText(texts::kTextureSuffix));
        Ref<MorvaEngine::Texture> texture = As<MorvaEngine::Texture>(AssetLoader::Load(asset, nullptr, AssetLoader::kKindBySelector, false));
        object->GetComponent<MorvaEngine::Renderer>()->get_material()->set_texture(texture);
    }

    void TwoDeckRules::SetObjectSprite(StringRef name, ObjectRef object)
    {
        object->SetActive(true);
        // The name is appended to the prefix as given, so the caller supplies the final picture
        // number.
        GameUi::SetRendererSprite(object->GetComponent<MorvaEngine::SpriteRenderer>(),
                                  System::String::Concat(HandText(texts::kCardSpritePrefix), name), true, HandText(texts::kCardSpriteFolder),
                                  AssetLoader::kKindBySelector);
    }

    void TwoDeckRules::SetSharedMaterial(int32_t index, Ref<MorvaEngine::Renderer> renderer)
    {
        MaterialPool::get_Instance()->SetMaterial(index, renderer);
    }

    bool TwoDeckRules::IsObjectMissing(ObjectRef object)
    {
        Ref<MorvaEngine::Object> asObject = object;
        return MaterialPool::get_Instance()->IsMissing(asObject);
    }

    void TwoDeckRules::SetActiveIfAllowed(ObjectRef object, bool show)
    {
        // When showAllowed is off, requests to hide are ignored too, and the object keeps its
        // current state.
        if (!MorvaEngine::Object::op_Implicit(object) || !showAllowed)
            return;
        object->SetActive(show);
    }

    // Offsets go in pairs, moving one step after every second index. With start 0, step 10 and n
    // 5, indexes 1 and 2 give -20, 3 and 4 give -10, and 5 gives 0.
    int32_t TwoDeckRules::SpreadOffset(int32_t start, int32_t step, int32_t i, int32_t n)
    {
        // The last index is placed at start itself and skips the pairing.
        if (i == n)
            return start;
        return start + step * ((i + 1) / 2 - 1) - (step * (n - 1)) / 2;
    }
}
