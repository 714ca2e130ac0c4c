/*
 * Presents one table: it fills the hand with cards, turns cards into face images, shows plays and
 * seat badges, and hands the scene objects to the current rules, which drive them from then on.
 * Order matters at start-up: AllocHandCards sizes the hand, CreateHandCards fills it, and
 * BindRulesObjects then reads a card item from each slot. ShowPlay stores the seat, the cards and
 * their count in members; ShowSeatCards and PlaceSeatCards later work from that stored seat
 * instead of taking it as an argument. The registration blocks at the end list the members made
 * known to the managed runtime.
 */
#include "Game/Games/TwoDeck/TwoDeckTableView.h"

#include "Game/Common/CardItem.h"
#include "Game/Common/CardMesh.h"
#include "Game/UI/CardPicker.h"
#include "Game/Session/ItemList.h"
#include "Game/Common/ListView.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Games/TwoDeck/CardCounter.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Text/TextGenerator.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Game/Session/GameBase.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"
#include "Game/Common/TextLabel.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Math/Random.h"
#include "Managed/Api/Components/Components.h"

namespace game::twodeck
{
    namespace
    {
        constexpr int32_t kStandaloneTableKind = TwoDeckRules::kFourPlayerLowKind;
        // The ends are exclusive because the integer Random::Range leaves out its upper bound: (1,
        // 5) draws 1 to 4 and (8, 14) draws 8 to 13.
        constexpr int32_t kStandaloneFirstSuit = 1, kStandaloneSuitEnd = 5;   // suits 1-4
        constexpr int32_t kStandaloneFirstFace = 8, kStandaloneFaceEnd = 14;  // faces 8-13
    }

    // The last record query starts one full interval in the past: 0 - (-300) equals the 300 second
    // interval.
    TwoDeckTableView::TwoDeckTableView()
        : topView(false), selectedBid(0), playAnimHash(0), shownSeat(0), shownCardsCount(0), standaloneMode(false), playStartFired(false),
          playSettleFired(false), pickLock(false), pickLockTime(0.0f), kittyPoints(0), kittyFactor(0), basePoints(0), lastRecordQuery(-300.0f),
          recordQueryInterval(300.0f), recordListFilled(false)
    {
        slidePositions = Array<MorvaEngine::Vector3>::New(3);
        clickSoundName = Ref<System::String>(QuoraxStringNew(kClickSound));
        // The parameter name is hashed once here, so ShowPlay sets the play variant by number
        // without a string for each play.
        playAnimHash = MorvaEngine::Animator::StringToHash(Ref<System::String>(QuoraxStringNew(kPlayAnimParameter)));
        // The first hand starts from 3.9, not from the 3.5 that DefaultCardDepth returns.
        cardDepth = kFirstCardDepth;
    }

    // Creates empty references only. CreateHandCards and BindRulesObjects take their loop counts
    // from this array's length, so it must run before both.
    void TwoDeckTableView::AllocHandCards() { handCardObjects = Array<ObjectRef>::New(kHandCards); }

    namespace
    {
        // A field left unassigned and an array of length zero count the same: no rows, and the
        // target array stays null.
        bool RowsGiven(const TwoDeckTableView::TransformArray& rows) { return rows.Get() != nullptr && rows->get_Length() > 0; }
        // A row that is unassigned or already destroyed counts as having no children, so one gap
        // in the scene does not stop the other rows.
        int32_t ChildCount(const Ref<MorvaEngine::Transform>& row) { return MorvaEngine::Object::op_Implicit(row) ? row->get_childCount() : 0; }
    }

    // Each of the three targets is tested on its own and built only while null, so a second call
    // changes nothing. A child's place in the hierarchy becomes its slot index, so reordering
    // children in the scene reorders the cards or badges.
    void TwoDeckTableView::TakeSceneRows()
    {
        if (seatCardObjects.Get() == nullptr && RowsGiven(seatCardRows))
        {
            seatCardObjects = Array<Ref<Array<Ref<MorvaEngine::Component>>>>::New(seatCardRows->get_Length());
            for (int32_t r = 0; r < seatCardRows->get_Length(); ++r)
            {
                const Ref<MorvaEngine::Transform> row = seatCardRows->at(r);
                // A missing row still gets an array, of length zero, so the outer index stays
                // equal to the view position.
                seatCardObjects->at(r) = Array<Ref<MorvaEngine::Component>>::New(ChildCount(row));
                for (int32_t i = 0; i < ChildCount(row); ++i)
                    seatCardObjects->at(r)->at(i) = row->GetChild(i);
            }
        }
        if (historyCards.Get() == nullptr && RowsGiven(historyRows))
        {
            historyCards = Array<Ref<Array<Ref<MorvaEngine::Component>>>>::New(historyRows->get_Length());
            for (int32_t r = 0; r < historyRows->get_Length(); ++r)
            {
                const Ref<MorvaEngine::Transform> row = historyRows->at(r);
                historyCards->at(r) = Array<Ref<MorvaEngine::Component>>::New(ChildCount(row));
                for (int32_t i = 0; i < ChildCount(row); ++i)
                    historyCards->at(r)->at(i) = row->GetChild(i);
            }
        }
        // Badges are stored as game objects, not components, because SetSeatVariant switches them
        // on and off directly. It reads children 0 and 1, so a row needs both.
        if (seatVariants.Get() == nullptr && RowsGiven(seatVariantRows))
        {
            seatVariants = Array<ObjectArray>::New(seatVariantRows->get_Length());
            for (int32_t r = 0; r < seatVariantRows->get_Length(); ++r)
            {
                const Ref<MorvaEngine::Transform> row = seatVariantRows->at(r);
                seatVariants->at(r) = Array<Ref<MorvaEngine::GameObject>>::New(ChildCount(row));
                for (int32_t i = 0; i < ChildCount(row); ++i)
                    seatVariants->at(r)->at(i) = row->GetChild(i)->get_gameObject();
            }
        }
    }

    // Needs every slot of handCardObjects filled with an object that carries a CardItem. The rules
    // receive references to the scene objects and arrays, so this has to run again if the current
    // rules object is replaced.
    void TwoDeckTableView::BindRulesObjects()
    {
        // Only the first renderer is tested: if it is unassigned, the saved colour is not loaded
        // for the others either.
        if (tableRenderers.Get() != nullptr && tableRenderers->get_Length() > 0 && MorvaEngine::Object::op_Implicit(tableRenderers->at(0)))
            MaterialColorUtil::LoadColorFromMaterial(tableRenderers);
        // The listener is a static member and is assigned, not added to, so the view bound last is
        // the one that hears of colour changes.
        MaterialColorUtil::colorChanged = System::Action<MorvaEngine::Color>::Bind<&TwoDeckTableView::OnTableColourChanged>(Ref<TwoDeckTableView>(this));
        const Ref<TwoDeckRules> rules = TwoDeckRules::get_Current();
        rules->set_StateObject(autoPlayMask);
        rules->revealFrames = revealFrames;
        rules->trumpInfoObjects = noTrumpMarks;
        rules->pointCardItems = pointCardItems;
        rules->AttachView(Ref<TwoDeckTableView>(this));
        rules->buryButton = buryButton;
        rules->concedeButton = concedeButton;
        // The order is fixed by position: entry 0 is the play button, entry 1 the hint button.
        rules->playButtons = { playButton, hintButton };
        rules->trumpSuitItem = trumpSuitItem;
        rules->declarerMarks = declarerMarks;
        rules->trumpPanel = trumpPanel;
        rules->bidPanel = bidPanel;
        rules->passMarkers = passMarkers;
        rules->infoPanel = tableInfoObject;
        // Entry n holds row n + 1, which belongs to view position n. PlaceSeatCards relies on this
        // order when it picks trickSlots[row - 1].
        rules->trickSlots = { trickSlotRow1, trickSlotRow2, trickSlotRow3, trickSlotRow4 };

        const Ref<CardPicker> picker = CardPicker::Current;
        // Cleared before the loop adds the hand, otherwise binding a second time would leave the
        // earlier cards in the picker beside the new ones.
        picker->ClearLists();
        rules->handCardItems = Array<Ref<CardItem>>::New(handCardObjects->get_Length());
        for (int32_t i = 0; i < handCardObjects->get_Length(); ++i)
        {
            Ref<CardItem> item = handCardObjects->at(i)->GetComponent<CardItem>();
            // A clone's mesh reference is its own card mesh: the picker tints and lifts it.
            if (!MorvaEngine::Object::op_Implicit(item->Mesh))
                item->Mesh = item->GetComponent<CardMesh>();
            rules->handCardItems->at(i) = item;
            // The same i names the card object, the rules' item and the item's own Index, so a
            // card can be traced from one array to another. Keep the three in step when changing
            // the loop.
            item->Index = i;
            picker->AddCard(item);
        }

        rules->kittyPanel = kittyPanel;
        rules->kittySlots = kittySlots;
        // Several objects go by another name on the rules' side: readyMark is viewLink there,
        // bidMarkers is bidValueMarkers, openingBidLabel is openingLimitLabel and extraObjects is
        // waitObjects.
        rules->viewLink = readyMark;
        rules->phaseObjects = phaseObjects;
        rules->bidValueMarkers = bidMarkers;
        rules->bidEffects = bidEffects;
        rules->pointsPopup = pointsPopup;
        rules->openingLimitLabel = openingBidLabel;
        rules->waitObjects = extraObjects;
    }

    // Reads tableRenderers when called, so renderers assigned after the binding are recoloured
    // too.
    void TwoDeckTableView::OnTableColourChanged(MorvaEngine::Color color) { MaterialColorUtil::ApplyColor(tableRenderers, color); }

    void TwoDeckTableView::HideColorPanel()
    {
        if (MorvaEngine::Object::op_Implicit(colorPanel))
            colorPanel->SetActive(false);
    }

    void TwoDeckTableView::Tick()
    {
        // The current rules are looked up on each tick instead of being kept, so a replaced rules
        // object is picked up at the next tick.
        if (!standaloneMode)
            TwoDeckRules::get_Current()->Tick();
    }

    // Fills each allocated slot with a new card, hidden by default. Without a server table the
    // cards are given random faces and shown at once; otherwise suit and face are left as
    // CreateCard made them.
    void TwoDeckTableView::CreateHandCards()
    {
        for (int32_t i = 0; i < handCardObjects->get_Length(); ++i)
        {
            ObjectRef card;
            CreateCard(0, i, kHandCardSpacing, handCardParent, 0.0f, card);
            handCardObjects->at(i) = card;
            Ref<CardItem> item = card->GetComponent<CardItem>();
            item->Shown = false;
            if (standaloneMode)
            {
                // This setting belongs to the request API, not to the card; each round writes the
                // same value again.
                RequestApi::get_Instance()->currentRoomKind = kStandaloneTableKind;
                // Each card is drawn independently, not dealt from a deck. There are 4 x 6 = 24
                // different faces for 36 cards, so repeats are certain and more than two copies of
                // one card can occur.
                const int32_t suit = MorvaEngine::Random::Range(kStandaloneFirstSuit, kStandaloneSuitEnd);
                const int32_t face = MorvaEngine::Random::Range(kStandaloneFirstFace, kStandaloneFaceEnd);
                item->Suit = suit;
                item->Face = face;
                // Group and Order are plain suit and face because no trump is in force here, which
                // is also why TrumpMark is false.
                item->Group = suit;
                item->Order = face;
                item->TrumpMark = false;
                item->Shown = true;
            }
            // Set in both modes, unlike Shown: a card waiting for its face is in use but not
            // visible.
            item->Used = true;
        }
    }

    // Gives a zero-based index for every input. Callers that go through SetCardFace must add 1
    // first, since that takes a one-based number.
    int32_t TwoDeckTableView::CardImageIndex(Card card)
    {
        constexpr int32_t kFacesPerSuit = 13;
        constexpr int32_t kHighAce = 14;
        if (card.suit >= 1 && card.suit <= 4 && card.face >= 1 && card.face <= kHighAce)
        {
            // The ace can arrive as face 1 or as face 14, and both must find the same picture. For
            // suit 2 either one gives 1 - 1 + 13 = 13.
            const int32_t face = card.face == kHighAce ? 1 : card.face;
            // Suit 3, face 11 gives 10 + 26 = 36. The highest result, suit 4 with face 13, is 12 +
            // 39 = 51, just below the small joker's 52.
            return face - 1 + kFacesPerSuit * (card.suit - 1);
        }
        if (card.suit == TwoDeckRules::kJokerSuit && card.face == TwoDeckRules::kSmallJoker)
            return kSmallJokerImage;
        if (card.suit == TwoDeckRules::kJokerSuit && card.face == TwoDeckRules::kBigJoker)
            return kBigJokerImage;
        // Whatever matched no case above shows a card back, so an empty or unknown card still has
        // a picture.
        return kCardBackImage;
    }

    // The number is used only when the card is shown. Hiding returns early, leaves the old face on
    // the mesh and never parses the text.
    void TwoDeckTableView::SetCardFace(StringRef imageNumber, Ref<MorvaEngine::Component> card, bool show)
    {
        card->get_gameObject()->SetActive(show);
        if (!show)
            return;
        int32_t number = 0;
        // Text that is not a number becomes 54 + 1 = 55, which the subtraction below turns into
        // the card back, 54.
        if (!System::TryParse<int32_t>(imageNumber, number))
            number = kCardBackImage + 1;
        // An object without a CardMesh still follows the show flag; only the face is skipped.
        if (Ref<CardMesh> mesh = card->GetComponent<CardMesh>(); MorvaEngine::Object::op_Implicit(mesh))
            mesh->SetCard(number - 1);
    }

    // Undoes any movement of a row's slots by writing back the captured local positions and
    // angles. The row is one-based, and a value outside the rules' rows does nothing.
    void TwoDeckTableView::PlaceSeatCards(int32_t row)
    {
        const Ref<TwoDeckRules> rules = TwoDeckRules::get_Current();
        if (row < 1 || row > (int32_t)rules->trickSlots.size())
            return;
        const TwoDeckRules::Components& slots = rules->trickSlots[row - 1];
        // Positions follow the row, but angles follow the last play shown. For row 3 with
        // shownSeat 1, positions come from entry 2 and angles from entry 1. ShowPlay must
        // therefore have stored the right seat before rows 2 to 4 are placed.
        const int32_t angleRow = row == 1 ? 0 : shownSeat;
        // The length of the first row is used for every row, so each slot, position and angle row
        // must be at least that long.
        for (int32_t i = 0; i < rules->trickSlots[0]->get_Length(); ++i)
        {
            Ref<MorvaEngine::Transform> slot = slots->at(i)->get_transform();
            slot->set_localPosition(cardLocalPositions->at(row - 1)->at(i));
            slot->set_localEulerAngles(cardLocalAngles->at(angleRow)->at(i));
        }
    }

    // An unassigned mark is skipped, but the position itself is not checked: it must lie within
    // the array.
    void TwoDeckTableView::SetNoTrumpMark(int32_t position, bool show)
    {
        if (ObjectRef mark = noTrumpMarks->at(position); MorvaEngine::Object::op_Implicit(mark))
            mark->SetActive(show);
    }

    void TwoDeckTableView::ShowPlay(int32_t position, const CardList& cards)
    {
        // Leaves before anything is hidden or stored, so the previous play stays on view.
        if (position > 3)
            return;
        // All holders go dark first, so at most one seat's played cards are visible at a time.
        for (int32_t i = 0; i < playedSlots->get_Length(); ++i)
            playedSlots->at(i)->get_gameObject()->SetActive(false);
        // Stored before the camera test because LayOutShownCards takes no arguments and both
        // camera modes need these values.
        shownCards = cards;
        shownCardsCount = cards.count;
        shownSeat = position;
        // The top-down camera ends here: no holder, no animation variant, no focus change and no
        // seat badge.
        if (topView)
            return LayOutShownCards();
        Ref<MorvaEngine::Animator> holder = playedSlots->at(position);
        if (MorvaEngine::Object::op_Implicit(actorFocus))
            actorFocus->target = holder;
        holder->get_gameObject()->SetActive(true);
        // The upper bound is exclusive, so the + 1 is what lets variant 4 be drawn.
        int32_t variant = MorvaEngine::Random::Range(1, kPlayVariants + 1);
        // A longer play that drew variant 4 draws again from 1 to 3. With five cards each of those
        // three then has a chance of 1/4 + 1/4 x 1/3 = 1/3.
        if (variant == kShortPlayVariant && cards.count > kShortPlayCards)
            variant = MorvaEngine::Random::Range(1, kShortPlayVariant);
        holder->SetInteger(playAnimHash, variant);
        // With three players, view position 3 is treated as seat 2 from here on. This comes after
        // the holder was chosen, so holder 3 plays the animation while the player lookup, the
        // badge and the later card layout use seat 2.
        if (SeatCount() == TwoDeckRules::kThreePlayers && shownSeat == 3)
            shownSeat = 2;
        // When no player is found at the seat, its badges stay as they were. Otherwise a non-zero
        // player number selects the second badge.
        if (Ref<PlayerInfo> player = RequestApi::get_Instance()->GetPlayerAtView(shownSeat, SeatCount(), true); player.Get() != nullptr)
            SetSeatVariant(shownSeat, GameBase::GetPlayerNumber(player->UserId, kVoiceSetKind) != 0, true);
    }

    // Passing false hides every slot of the shown seat; the stored cards remain, so a later call
    // with true can show them again.
    void TwoDeckTableView::ShowSeatCards(bool show)
    {
        if (shownSeat < 0 || shownSeat > 3)
            return;
        const Ref<Array<Ref<MorvaEngine::Component>>> slots = seatCardObjects->at(shownSeat);
        // Seat 0's slot count is applied to all seats, so no other seat may have fewer slots than
        // seat 0.
        const int32_t slotCount = seatCardObjects->at(0)->get_Length();
        int32_t j = 0;
        for (int32_t i = 0; i < slotCount; ++i)
        {
            // Three cards on ten slots fill slots 0 to 2 and hide 3 to 9. Cards beyond the last
            // slot are not shown.
            if (show && j < shownCardsCount)
            {
                const int32_t image = CardImageIndex(shownCards.cards->at(j++));
                // The + 1 matches the one-based number SetCardFace expects: index 36 travels as
                // "37" and is drawn as 36.
                SetCardFace(System::ToString(image + 1), slots->at(i), true);
            }
            else
                slots->at(i)->get_gameObject()->SetActive(false);
        }
    }

    // At most one of the two badges is on: second picks which one, and show set to false turns
    // both off.
    void TwoDeckTableView::SetSeatVariant(int32_t position, bool second, bool show)
    {
        if (position < 0 || position > 3)
            return;
        const ObjectArray pair = seatVariants->at(position);
        pair->at(1)->SetActive(show && second);
        pair->at(0)->SetActive(show && !second);
    }

    // Counts in pairs of numbers: 1 and 2 form pair 1, 3 and 4 pair 2, and so on. The result is
    // the place of a's pair counted from b's pair as 1: (5, 3) gives 3 - 2 + 1 = 2. If a's pair
    // comes before b's, the result is 0 or less: (3, 5) gives 2 - 3 + 1 = 0.
    int32_t TwoDeckTableView::SlotRank(int32_t a, int32_t b)
    {
        if (a == b)
            return 1;
        // Integer division after adding 1 rounds halves up: 3 and 4 both become 2, 5 becomes 3.
        const auto halfUp = [](int32_t v) { return (v + 1) / 2; };
        // Agrees with the general formula below: halfUp(b) is 1 here, so subtracting it and adding
        // 1 cancel out.
        if (b == 1 || b == 2)
            return halfUp(a);
        return halfUp(a) - halfUp(b) + 1;
    }

    void TwoDeckTableView::ToggleOwnSeatState(bool compact)
    {
        // State 0 is the compact form and state 1 the wide one. Until the seat group is set, the
        // call has no effect.
        if (seatGroup.Get() != nullptr)
            seatGroup->SetStateAt(0, compact ? 0 : 1);
    }
}

// Some members stay out of this list, among them TakeSceneRows, the two refresh-pending flags and
// the private event handlers; they exist for C++ callers only. A member that is renamed must be
// renamed here too.
QUORAX_REGISTER(game::twodeck::TwoDeckTableView, game::kGameImage)
{
    QUORAX_FIELD(topView);
    QUORAX_FIELD(selectedBid);
    QUORAX_FIELD(bidValueText);
    QUORAX_FIELD(bidTierImage);
    QUORAX_FIELD(recordPanel);
    QUORAX_FIELD(seatResultObjects);
    QUORAX_FIELD(bidChoiceButtons);
    QUORAX_FIELD(bidLowerButton);
    QUORAX_FIELD(bonusHints);
    QUORAX_FIELD(tweenTarget);
    QUORAX_FIELD(tweenHome);
    QUORAX_FIELD(kittyToggleObject);
    QUORAX_FIELD(playedSlots);
    QUORAX_FIELD(playAnimHash);
    QUORAX_FIELD(cardLocalPositions);
    QUORAX_FIELD(cardLocalAngles);
    QUORAX_FIELD(seatCardObjects);
    QUORAX_FIELD(seatVariants);
    // These three row arrays are the inputs of TakeSceneRows. The nested arrays it builds are
    // registered as well, and one that already holds a value takes precedence over its rows.
    QUORAX_FIELD(seatCardRows);
    QUORAX_FIELD(seatVariantRows);
    QUORAX_FIELD(historyRows);
    QUORAX_FIELD(noTrumpMarks);
    QUORAX_FIELD(shownSeat);
    QUORAX_FIELD(shownCards);
    QUORAX_FIELD(shownCardsCount);
    QUORAX_FIELD(handCardParent);
    QUORAX_FIELD(handCardObjects);
    QUORAX_FIELD(standaloneMode);
    QUORAX_FIELD(autoPlayMask);
    QUORAX_FIELD(revealFrames);
    QUORAX_FIELD(pointCardItems);
    QUORAX_FIELD(buryButton);
    QUORAX_FIELD(concedeButton);
    QUORAX_FIELD(playButton);
    QUORAX_FIELD(hintButton);
    QUORAX_FIELD(trumpSuitItem);
    QUORAX_FIELD(declarerMarks);
    QUORAX_FIELD(trumpPanel);
    QUORAX_FIELD(bidPanel);
    QUORAX_FIELD(passMarkers);
    QUORAX_FIELD(tableInfoObject);
    QUORAX_FIELD(trickSlotRow1);
    QUORAX_FIELD(trickSlotRow2);
    QUORAX_FIELD(trickSlotRow3);
    QUORAX_FIELD(trickSlotRow4);
    QUORAX_FIELD(kittyPanel);
    QUORAX_FIELD(kittySlots);
    QUORAX_FIELD(readyMark);
    QUORAX_FIELD(phaseObjects);
    QUORAX_FIELD(bidMarkers);
    QUORAX_FIELD(bidEffects);
    QUORAX_FIELD(pointsPopup);
    QUORAX_FIELD(openingBidLabel);
    QUORAX_FIELD(extraObjects);
    QUORAX_FIELD(chatPanel);
    QUORAX_FIELD(waitingMark);
    QUORAX_FIELD(readyMarkUnseated);
    QUORAX_FIELD(seatNumberMesh);
    QUORAX_FIELD(actorFocus);
    QUORAX_FIELD(chatInput);
    QUORAX_FIELD(phraseList);
    QUORAX_FIELD(chatList);
    QUORAX_FIELD(chatScroll);
    QUORAX_FIELD(slidePanel);
    QUORAX_FIELD(slideToggleItem);
    QUORAX_FIELD(tableCamera);
    QUORAX_FIELD(historyCards);
    QUORAX_FIELD(historyCardObjects);
    QUORAX_FIELD(historyPanel);
    QUORAX_FIELD(historyExtra);
    QUORAX_FIELD(tableRoot);
    QUORAX_FIELD(fourthSeatObject);
    QUORAX_FIELD(trumpPlayEffect);
    QUORAX_FIELD(tableValueLabel);
    QUORAX_FIELD(seatListParent);
    QUORAX_FIELD(seatItems);
    QUORAX_FIELD(scorePanel);
    QUORAX_FIELD(playStartFired);
    QUORAX_FIELD(playSettleFired);
    QUORAX_FIELD(slidePositions);
    QUORAX_FIELD(tweenGoal);
    QUORAX_FIELD(pointsPopupText);
    QUORAX_FIELD(outcomeGroupA);
    QUORAX_FIELD(outcomeGroupB);
    QUORAX_FIELD(markerObject);
    QUORAX_FIELD(concedePanel);
    QUORAX_FIELD(playAnimPositions);
    QUORAX_FIELD(playAnimAngles);
    QUORAX_FIELD(pointEffects);
    QUORAX_FIELD(seatPopups);
    QUORAX_FIELD(pairRunEffect);
    QUORAX_FIELD(scoreToggleItem);
    QUORAX_FIELD(chatToggleItem);
    QUORAX_FIELD(slideToggleItem2);
    QUORAX_FIELD(bidLabel);
    QUORAX_FIELD(topViewAnchors);
    QUORAX_FIELD(tiltViewAnchors);
    QUORAX_FIELD(settingsPanel);
    QUORAX_FIELD(unseatedPanel);
    QUORAX_FIELD(resultSpritesA);
    QUORAX_FIELD(resultSpritesB);
    QUORAX_FIELD(bidValueLabel);
    QUORAX_FIELD(multiplierLabel);
    QUORAX_FIELD(pickLock);
    QUORAX_FIELD(pickLockTime);
    QUORAX_FIELD(summaryPanel);
    QUORAX_FIELD(summaryText);
    QUORAX_FIELD(cardCountPanel);
    QUORAX_FIELD(cardCounter);
    QUORAX_FIELD(recordList);
    QUORAX_FIELD(recordEmpty);
    QUORAX_FIELD(seatNumberText);
    QUORAX_FIELD(kittyPoints);
    QUORAX_FIELD(kittyFactor);
    QUORAX_FIELD(basePoints);
    QUORAX_FIELD(clickSoundName);
    QUORAX_FIELD(lastRecordQuery);
    QUORAX_FIELD(recordQueryInterval);
    QUORAX_FIELD(recordListFilled);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(CardImageIndex);
    QUORAX_METHOD(OnHandEnd);
    QUORAX_METHOD(PlaceSeatCards);
    QUORAX_METHOD(SetNoTrumpMark);
    QUORAX_METHOD(ResetTableView);
    QUORAX_METHOD(SetCardFace);
    QUORAX_METHOD(ShowPlay);
    QUORAX_METHOD(ShowPointEffect);
    QUORAX_METHOD(ShowPlayEffect);
    QUORAX_METHOD(ShowSeatPopup);
    QUORAX_METHOD(ShowBidText);
    QUORAX_METHOD(ShowPointsPopup);
    QUORAX_METHOD(ResetSeatItemAnims);
    QUORAX_METHOD(SetSeatState);
    QUORAX_METHOD(ShowOutcome);
    QUORAX_METHOD(EndHandState);
    QUORAX_METHOD(ShowHandResult);
    QUORAX_METHOD(BindResultItems);
    QUORAX_METHOD(ToggleOwnSeatState);
    QUORAX_METHOD(ShowSeatCards);
    QUORAX_METHOD(SetSeatVariant);
    QUORAX_METHOD(SlotRank);
    QUORAX_METHOD(AllocHandCards);
    QUORAX_METHOD(CreateHandCards);
    QUORAX_METHOD(Tick);
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(Update);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(LoadSeatList);
    QUORAX_METHOD(StartRoomTimer);
    QUORAX_METHOD(ShowWaitingMark);
    QUORAX_METHOD(RunHandEndStep);
    QUORAX_METHOD(SetSeatItemAnims);
    QUORAX_METHOD(SetSeatItemStates);
    QUORAX_METHOD(ShowSeatPlayers);
    QUORAX_METHOD(SetAllSeatStates);
    QUORAX_METHOD(ClearSeatStates);
    QUORAX_METHOD(ToggleCameraButton);
    QUORAX_METHOD(MoveToSlidePosition1);
    QUORAX_METHOD(TweenToGoal);
    QUORAX_METHOD(MoveMarker);
    QUORAX_METHOD(CheckRoomQuota);
    QUORAX_METHOD(ToggleCameraMode);
    QUORAX_METHOD(RefreshSeatDisplay);
    // These twelve names carry the variant number because they take no arguments; all but
    // EndPlayAnim4, which is empty, pass it to a shared method that is not registered itself.
    QUORAX_METHOD(BeginPlayAnim1);
    QUORAX_METHOD(BeginPlayAnim2);
    QUORAX_METHOD(BeginPlayAnim3);
    QUORAX_METHOD(BeginPlayAnim4);
    QUORAX_METHOD(WatchPlayAnim1);
    QUORAX_METHOD(WatchPlayAnim2);
    QUORAX_METHOD(WatchPlayAnim3);
    QUORAX_METHOD(WatchPlayAnim4);
    QUORAX_METHOD(EndPlayAnim1);
    QUORAX_METHOD(EndPlayAnim2);
    QUORAX_METHOD(EndPlayAnim3);
    QUORAX_METHOD(EndPlayAnim4);
    QUORAX_METHOD(LayOutShownCards);
    QUORAX_METHOD(AppendChatLine);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(BindItem);
    QUORAX_METHOD(LeaveTable);
    QUORAX_METHOD(QueryRecords);
    QUORAX_METHOD(ShowRecords);
    QUORAX_METHOD(BindRecordRow);
    QUORAX_METHOD(HideColorPanel);
    QUORAX_METHOD(OnTableColourChanged);
    QUORAX_METHOD(OnHubClick);
    QUORAX_METHOD(SetVariantState);
    QUORAX_METHOD(SeatTalkStep);
    QUORAX_METHOD(PageHistory);
    QUORAX_METHOD(CloseHistory);
    QUORAX_METHOD(DelayedAction);
    QUORAX_METHOD(ShowOutcomeEffect);
    QUORAX_METHOD(ShowSeatHint);
    QUORAX_METHOD(HideSeatHint);
    QUORAX_METHOD(BeginHandEnd);
    QUORAX_METHOD(ShowPointSummary);
    QUORAX_METHOD(ComputeKittyPoints);
    QUORAX_METHOD(BindRulesObjects);
}
// Its target is set by ShowPlay with the tilted camera only, so during top-down plays it keeps the
// holder of the last tilted one.
QUORAX_REGISTER(game::twodeck::ActorFocus, game::kGameImage)
{
    QUORAX_FIELD(target);
    QUORAX_CONSTRUCTOR();
}
