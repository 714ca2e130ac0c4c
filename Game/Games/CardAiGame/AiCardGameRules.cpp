/*
 * Holds the state of one card table and turns it into what the screen shows: seats become
 * positions around the player, and card values become pictures. One rules object is current at a
 * time; it is made on demand by EnsureCurrent and dropped by Release. EnterTable clears the seats
 * and binds the table, and OnTableStart then fills in the player's own data. ResetState clears the
 * round's data while ResetVisuals clears the scene, so a full reset needs both. Scene changes that
 * go through SetObjectActive do nothing until objectsBound is set. The block at the end registers
 * the class with the managed runtime.
 */
#include "Game/Games/CardAiGame/AiCardGameRules.h"

#include "Game/Common/CardItem.h"
#include "Game/Common/CardMesh.h"
#include "Game/UI/CardPicker.h"
#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/SeatData.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardAiGame/AiCardGameView.h"
#include "Game/Games/CardAiGame/AiCardRulesParts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Random.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"

namespace game::aicard
{
    using namespace parts;

    // Sizes the per-seat, counter and hint arrays and starts the flags at zero. The working values
    // of cardCounter and closeCountdown come from ResetState, so a new object is not ready for a
    // round until that has run.
    AiCardGameRules::AiCardGameRules()
        : cardCounter(Array<int32_t>::New(kCounterSlots)), state{}, resultPending(false), redealPending(false), matchOver(false),
          resultShown(false), tickCount(0), cardsLeft(Array<int32_t>::New(kSeats)), objectsBound(false),
          roundScores(Array<int32_t>::New(kSeats)), closeCountdown(0), hintTexts(Array<StringRef>::New(kHints)), playStarted(0),
          hintIndex(0), autoPlay(false), enteredPlaying(false), refreshTick(0), stateResetCounts(Array<int32_t>::New(kSeats)),
          warnedLong(Array<int32_t>::New(kSeats)), constOne(1), chatCooldown(0), visualResetFlag(0),
          resetCounts(Array<int32_t>::New(kSeats)), balanceBefore(Array<int64_t>::New(kSeats)), seatNames(Array<StringRef>::New(kSeats)),
          balanceAfter(Array<int64_t>::New(kSeats))
    {
        // Each seat slot gets an object of its own, so no slot is left null and no two seats share
        // data.
        Ref<Array<Ref<game::SeatData>>> seats = get_SeatData();
        for (int32_t i = 0; i < seats->get_Length(); ++i)
            seats->at(i) = New<game::SeatData>();
    }

    // [SECTION] Registration and the view
    Ref<AiCardGameRules> AiCardGameRules::get_Current() { return As<AiCardGameRules>(TableRulesBase::get_Current()); }

    void AiCardGameRules::SetCurrent(Ref<AiCardGameRules> rules) { TableRulesBase::SetCurrent(rules); }

    // Returns the current rules, or creates and registers new ones when get_Current gives null.
    // Callers need no null check of their own.
    Ref<AiCardGameRules> AiCardGameRules::EnsureCurrent()
    {
        if (Ref<AiCardGameRules> current = get_Current(); current.Get() != nullptr)
            return current;
        Ref<AiCardGameRules> created = New<AiCardGameRules>();
        SetCurrent(created);
        return created;
    }

    void AiCardGameRules::Release()
    {
        // The current rules are cleared before the table is released, so code reached from
        // ReleaseTable no longer gets this object from get_Current.
        SetCurrent(nullptr);
        GameBase::ReleaseTable();
    }

    Ref<AiCardGameView> AiCardGameRules::get_View()
    {
        // The cached view is tested with the engine's own conversion, not a null comparison. When
        // the test fails, the view is fetched from the base class and cached again.
        if (MorvaEngine::Object::op_Implicit(viewCache))
            return viewCache;
        viewCache = As<AiCardGameView>(TableRulesBase::get_View());
        return viewCache;
    }

    void AiCardGameRules::set_View(Ref<System::Object> view)
    {
        // Without clearing the cache, get_View would go on returning the previous view.
        viewCache = nullptr;
        TableRulesBase::set_View(view);
    }

    StringRef AiCardGameRules::GameKey() { return Text(texts::kAssetPrefix); }

    void AiCardGameRules::SetObjectActive(ObjectRef object, bool active)
    {
        // Ignores calls made before the scene objects are bound and objects that are missing, so
        // the reset code can pass its fields without checking each one.
        if (!objectsBound || !MorvaEngine::Object::op_Implicit(object))
            return;
        object->SetActive(active);
    }

    void AiCardGameRules::SetObjectActive(ComponentRef component, bool active)
    {
        if (!objectsBound || !MorvaEngine::Object::op_Implicit(component))
            return;
        // A component is switched through the game object that owns it, which affects everything
        // else on that object too.
        component->get_gameObject()->SetActive(active);
    }

    // [SECTION] Seats and cards
    int32_t AiCardGameRules::MySeat()
    {
        // Zero means the seat is not known yet, so it is looked up on first use. It can still be 0
        // afterwards, and PositionOfSeat then answers 0.
        if (mySeatValue == 0)
            RefreshMySeat();
        return mySeatValue;
    }

    void AiCardGameRules::RefreshMySeat()
    {
        TableRulesBase::RefreshMySeat();
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<PlayerInfo> me = api->get_MyPlayer();
        // The level rate is replaced only when both the player and the level record exist;
        // otherwise the old rate stays.
        if (Ref<LevelRecord> level = me.Get() != nullptr ? api->GetLevelRecord(me->LevelIndex) : Ref<LevelRecord>(); level.Get() != nullptr)
            levelRate = level->rate;
    }

    // Turns the seats so that the player's own seat is position 1. With three seats and the player
    // in seat 2, seat 2 gives 1, seat 3 gives 2 and seat 1 gives 3. A result of 0 means no
    // position.
    int32_t AiCardGameRules::PositionOfSeat(int32_t seat)
    {
        const int32_t mine = MySeat();
        if (seat == 0 || mine < 1 || mine > kSeats)
            return 0;
        // From seat 1 both numberings are the same, so the number is returned as it came, without
        // a range check.
        if (mine == 1)
            return seat;
        if (seat < 1 || seat > kSeats)
            return 0;
        // Adding kSeats keeps the left side of the remainder from going negative: for seat 1 seen
        // from seat 2 of three, (1 - 2 + 3) % 3 + 1 is 3.
        return (seat - mine + kSeats) % kSeats + 1;
    }

    // The reverse of PositionOfSeat. With three seats and the player in seat 2, position 1 gives
    // (1 + 2 - 2) % 3 + 1, which is 2, and position 3 gives seat 1.
    int32_t AiCardGameRules::SeatOfPosition(int32_t position)
    {
        const int32_t mine = MySeat();
        if (mine == 1)
            return position;
        if (mine < 1 || mine > kSeats || position < 1 || position > kSeats)
            return 0;
        return (position + mine - 2) % kSeats + 1;
    }

    // Gives the zero-based image for a card value. Values above one deck wrap round, so further
    // decks use the same pictures. If a deck has 54 cards, value 1 gives 0, 54 gives 53 and 55
    // gives 0 again.
    int32_t AiCardGameRules::CardImageIndex(int32_t value)
    {
        if (value == kFaceDown)
            return kCardBackImage;
        const int32_t m = value % kDeckSize;
        // An exact multiple of the deck size is the deck's last card; without this case it would
        // give -1.
        return m == 0 ? kDeckSize - 1 : m - 1;
    }

    // Wraps like CardImageIndex but counts from 1, as the sprite and texture names do. Mixing up
    // the two shows the neighbouring card.
    int32_t AiCardGameRules::CardSpriteNumber(int32_t value)
    {
        if (value == kFaceDown)
            return kCardBackSprite;
        const int32_t m = value % kDeckSize;
        return m == 0 ? kDeckSize : m;
    }

    // Expects a number from 1 to kDeckSize, as CardSpriteNumber gives for a face-up card, and
    // returns its slot in cardCounter. With 13 faces, 1 and 14 both give slot 0, and 13 gives slot
    // 12.
    int32_t AiCardGameRules::CounterIndex(int32_t number)
    {
        // The two jokers are picked out before the remainder is taken, because they would
        // otherwise be counted as ordinary faces.
        if (number == kDeckSize)
            return kBigJokerSlot;
        if (number == kDeckSize - 1)
            return kSmallJokerSlot;
        const int32_t m = number % kFaces;
        return m == 0 ? kFaces - 1 : m - 1;
    }

    // Splits a number for display digit by digit: 47 gives 4 and 7. From 100 up, tens holds more
    // than one digit.
    void AiCardGameRules::SplitTens(int32_t n, int32_t& tens, int32_t& ones)
    {
        constexpr int32_t kTen = 10;
        tens = n / kTen;
        ones = n % kTen;
    }

    // Takes an image index as CardImageIndex returns it, not a card value. The card must have a
    // CardMesh.
    void AiCardGameRules::SetCardFace(ComponentRef card, int32_t index)
    {
        Ref<CardMesh> mesh = card->GetComponent<CardMesh>();
        mesh->SetCard(index);
    }

    void AiCardGameRules::ShowCardSprite(StringRef text, ComponentRef item)
    {
        // Switches the item on directly, so this works even before objectsBound is set, but the
        // item must exist.
        item->get_gameObject()->SetActive(true);
        const StringRef name = System::String::Concat(Text(texts::kCardSpritePrefix), Num(CardSpriteNumber(GameUtil::ParseIntOr(text, 0))));
        Ref<MorvaEngine::SpriteRenderer> renderer = item->GetComponent<MorvaEngine::SpriteRenderer>();
        Ref<MorvaEngine::Sprite> sprite = As<MorvaEngine::Sprite>(AssetLoader::Load(name, Text(texts::kCardSpriteFolder), 3, true));
        if (MorvaEngine::Object::op_Implicit(renderer))
            renderer->set_sprite(sprite);
    }

    namespace
    {
        void AiSetItemTexture(Ref<MorvaEngine::Component> item, StringRef name)
        {
            // The item needs a Renderer, as there is no test for one here, unlike in
            // ShowCardSprite.
            item->get_gameObject()->SetActive(true);
            Ref<MorvaEngine::Texture> texture = As<MorvaEngine::Texture>(AssetLoader::Load(name, nullptr, 3, true));
            Ref<MorvaEngine::Renderer> renderer = item->GetComponent<MorvaEngine::Renderer>();
            renderer->get_material()->set_texture(texture);
        }
    }

    void AiCardGameRules::ShowCardTexture(StringRef text, ComponentRef item)
    {
        AiSetItemTexture(item, Join({ Text(texts::kCardTexturePrefix), Num(CardSpriteNumber(GameUtil::ParseIntOr(text, 0))),
                                      Text(texts::kCardTextureSuffix) }));
    }

    void AiCardGameRules::ShowRoleTexture(int32_t kind, ComponentRef item, bool flag)
    {
        // kind 3 the first pair, 2 the second, 1 the third
        const int32_t pair = kind == 3 ? 0 : kind == 2 ? 1 : kind == 1 ? 2 : -1;
        // Each pair holds the picture for a true flag first and for a false flag second. Kind 2
        // with a false flag gives 1 * 2 + 1, entry 3. Any other kind uses an empty name.
        AiSetItemTexture(item, pair < 0 ? System::String::Empty() : Text(texts::kRoleTextures[pair * 2 + (flag ? 0 : 1)]));
    }

    void AiCardGameRules::SetMaterial(int32_t index, ComponentRef item)
    {
        Ref<MorvaEngine::Renderer> renderer = item->GetComponent<MorvaEngine::Renderer>();
        MaterialPool::get_Instance()->SetMaterial(index, renderer);
    }

    bool AiCardGameRules::IsMissing(Ref<MorvaEngine::Object> object) { return MaterialPool::get_Instance()->IsMissing(object); }

    // For items known to exist: it stores the value, clears the rank and draws the face.
    // ShowCardValueOn does the same for items that may be missing.
    void AiCardGameRules::ShowCardValue(StringRef text, Ref<CardItem> item)
    {
        item->get_gameObject()->SetActive(true);
        item->Value = GameUtil::ParseIntOr(text, 0);
        item->Rank = 0;
        item->SetDisplayFlags(true, true, true);
        ShowItemFace(item);
    }

    void AiCardGameRules::ShowItemFace(Ref<CardItem> item)
    {
        // An item without a mesh keeps its value and just draws nothing.
        if (MorvaEngine::Object::op_Implicit(item) && MorvaEngine::Object::op_Implicit(item->Mesh))
            item->Mesh->SetCard(CardImageIndex(item->Value));
    }

    // Tolerates a missing item and switches it on through SetObjectActive. Before the objects are
    // bound, the value and face are still set, but the item's active state does not change.
    void AiCardGameRules::ShowCardValueOn(StringRef text, Ref<CardItem> item)
    {
        SetObjectActive(ComponentRef(item), true);
        if (!MorvaEngine::Object::op_Implicit(item))
            return;
        item->Value = GameUtil::ParseIntOr(text, 0);
        item->Rank = 0;
        item->SetDisplayFlags(true, true, true);
        ShowItemFace(item);
    }

    // Places card number index, counted from 1, on a line that ends at the origin. Cards go in
    // pairs that share a spot: with a count of 5, cards 1 and 2 sit two steps before the origin, 3
    // and 4 one step before, and 5 on the origin itself.
    MorvaEngine::Vector3 AiCardGameRules::SpreadPosition(MorvaEngine::Vector3 origin, MorvaEngine::Vector3 step, int32_t index, int32_t count)
    {
        if (index == count)
            return origin;
        const float k = (float)((index + index % 2) / 2 - 1);
        // Whole-number division is intended to match the pairing in k: counts 5 and 6 both give 2,
        // so the last card lands on the origin either way.
        const float half = (float)((count - 1) / 2);
        return MorvaEngine::Vector3(origin.x + step.x * k - step.x * half, origin.y + step.y * k - step.y * half,
                                    origin.z + step.z * k - step.z * half);
    }

    // [SECTION] Resets and the table's lifetime
    void AiCardGameRules::ResetSeats()
    {
        // -1 marks the player as unknown until OnTableStart fills in both values.
        myPlayerId = -1;
        myPlayerValue = -1;
        levelRate = 0;
        Ref<Array<SeatState>> seats = get_SeatStates();
        for (int32_t i = 0; i < seats->get_Length(); ++i)
        {
            seats->at(i) = SeatState();
            seats->at(i).timerOn = 0;
            // Tick looks for this value in the first seat and hides all panels while it finds it
            // there.
            seats->at(i).timerTicks = kSeatTimerReset;
        }
    }

    // Clears the data of a round but touches no scene objects. The hint texts, cue latches,
    // refresh counter and chat cooldown are left as they are.
    void AiCardGameRules::ResetState()
    {
        state = AiCardRecord{};
        for (int32_t i = 0; i < kSeats; ++i)
            cardsLeft->at(i) = roundScores->at(i) = stateResetCounts->at(i) = 0;
        // The counter starts with the cards of a full deck: four of each face and one in each
        // joker slot. With 13 faces and two jokers that makes 54.
        for (int32_t i = 0; i < kCounterSlots; ++i)
            cardCounter->at(i) = i < kFaces ? 4 : 1;
        resultPending = redealPending = matchOver = resultShown = false;
        tickCount = 0;
        closeCountdown = kCloseCountdown;
        playStarted = 0;
        hintIndex = 0;
        autoPlay = false;
    }

    void AiCardGameRules::HideRow(const Components& row)
    {
        for (int32_t i = 0; row.Get() != nullptr && i < row->get_Length(); ++i)
            SetObjectActive(row->at(i), false);
    }

    void AiCardGameRules::HideActionItems()
    {
        SetObjectActive(playButton, false);
        SetObjectActive(passButton, false);
        SetObjectActive(actionItemHint, false);
    }

    void AiCardGameRules::ResetVisuals()
    {
        if (!objectsBound)
            return;
        // The seat labels set the number of passes. The other two rows are checked separately,
        // since either may be unset or shorter.
        for (int32_t i = 0; seatLabels.Get() != nullptr && i < seatLabels->get_Length(); ++i)
        {
            if (roleIcons.Get() != nullptr && i < roleIcons->get_Length())
                SetObjectActive(roleIcons->at(i), false);
            if (landlordMarks.Get() != nullptr && i < landlordMarks->get_Length())
                SetObjectActive(landlordMarks->at(i), false);
        }
        // This has to come before the ready panel is hidden below, because its active state is
        // what tells whether the waiting screen was showing.
        if (MorvaEngine::Object::op_Implicit(readyPanel) && readyPanel->get_activeSelf())
        {
            OnWaitingShown();
            Ref<AiCardGameView> view = get_View();
            if (view.Get() != nullptr && view->seatGroup.Get() != nullptr)
                view->seatGroup->ForEachSetState(1);
        }
        LevelLog::Info(Text(texts::kVisualResetInfo));
        SetObjectActive(readyPanel, false);
        SetObjectActive(winPanel, false);
        SetObjectActive(losePanel, false);
        SetObjectActive(specialResultPanel, false);
        HideRow(bidButtons);
        HideActionItems();
        for (int32_t i = 0; handItems.Get() != nullptr && i < handItems->get_Length(); ++i)
        {
            Ref<CardItem> item = handItems->at(i);
            if (!MorvaEngine::Object::op_Implicit(item))
                continue;
            // A raised item only goes back to its unselected look and stays active; the others are
            // hidden.
            if (item->IsRaised)
            {
                item->SelectionIndex = 0;
                item->DisplayB = false;
                item->DisplayA = true;
            }
            else
                SetObjectActive(ComponentRef(item), false);
        }
        RequestApi::get_Instance()->MarkPlayerAtSeat(-1);
        SetObjectActive(choiceButtonYes, false);
        SetObjectActive(choiceButtonNo, false);
        SetObjectActive(redealNotice, false);
        HideRow(playedRowSelf);
        HideRow(playedRowNext);
        HideRow(playedRowPrev);
        for (int32_t i = 0; bottomCardItems.Get() != nullptr && i < bottomCardItems->get_Length(); ++i)
            SetObjectActive(ComponentRef(bottomCardItems->at(i)), false);
        HideRow(playPhaseObjects);
        if (MorvaEngine::Object::op_Implicit(closeCountdownLabel))
            closeCountdownLabel->SetText(Text(texts::kCloseLabelReset));
        visualResetFlag = 0;
    }

    // The seats are cleared before the table is bound, so data that binding brings in is not
    // wiped. The entry sound depends on whether the player's extra text contains the mark; a
    // missing player or text gets the ordinary sound.
    void AiCardGameRules::EnterTable()
    {
        ResetSeats();
        BindTable(Ref<GameBase>(this));
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        const bool marked = me.Get() != nullptr && me->ExtraText.Get() != nullptr && me->ExtraText->Contains(Text(texts::kEnterMark));
        PlayEffect(Text(marked ? texts::kEnterSoundMarked : texts::kEnterSound));
    }

    void AiCardGameRules::OnTableStart()
    {
        LevelLog::Error(Text(texts::kTableStartError));
        GameBase::RefreshSeatedState();
        const int32_t me = GameBase::GetMyPlayerId();
        LevelLog::Info(System::String::Concat(Text(texts::kTableStartValue), Num(GameBase::GetPlayerNumber(me, kStartValueKind))));
        // The player's value and id are set before WaitingStep, which would otherwise run with the
        // -1 left by ResetSeats.
        myPlayerValue = GameBase::GetPlayerNumber(me, kValueKind);
        myPlayerId = me;
        WaitingStep();
        LevelLog::Error(Text(texts::kTableStarted));
    }

    void AiCardGameRules::OnQueuedMessages()
    {
        // Queued messages are replayed before the player's state is read, so the test sees any
        // change they made. The flag is only ever set here, not cleared.
        ReplayQueued();
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        if (me.Get() != nullptr && me->State == kPlayingState)
            enteredPlaying = true;
    }

    // [SECTION] Where the rules reach the services
    void AiCardGameRules::SendRecord(const AiCardRecord& record) { GameBase::SendStruct(record); }

    void AiCardGameRules::PlayEffect(StringRef name) { TableRulesBase::PlaySound(name); }

    void AiCardGameRules::ApplyPlayerScore(int32_t playerIndex, int32_t score) { GameBase::ApplyScore(playerIndex, kScoreKind, score); }

    int32_t AiCardGameRules::DrawVariant() { return MorvaEngine::Random::Range(1, kVariantDrawMax); }
}

// Lists members by their C++ names, so a renamed member needs its entry changed as well. Not every
// method has one: MySeat, SendRecord and CountSeatTimers, for example, are called from C++ without
// being registered.
QUORAX_REGISTER(game::aicard::AiCardGameRules, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(viewCache);
    QUORAX_FIELD(playedRowSelf);
    QUORAX_FIELD(playedRowNext);
    QUORAX_FIELD(playedRowPrev);
    QUORAX_FIELD(bottomCardItems);
    QUORAX_FIELD(closeCountdownLabel);
    QUORAX_FIELD(playPhaseObjects);
    QUORAX_FIELD(readyPanel);
    QUORAX_FIELD(roleIcons);
    QUORAX_FIELD(seatLabels);
    QUORAX_FIELD(bidButtons);
    QUORAX_FIELD(landlordMarks);
    QUORAX_FIELD(actionItemHint);
    QUORAX_FIELD(playButton);
    QUORAX_FIELD(passButton);
    QUORAX_FIELD(winPanel);
    QUORAX_FIELD(losePanel);
    QUORAX_FIELD(specialResultPanel);
    QUORAX_FIELD(redealNotice);
    QUORAX_FIELD(handItems);
    QUORAX_FIELD(choiceButtonYes);
    QUORAX_FIELD(choiceButtonNo);
    QUORAX_FIELD(cardCounter);
    QUORAX_FIELD(state);
    QUORAX_FIELD(resultPending);
    QUORAX_FIELD(redealPending);
    QUORAX_FIELD(matchOver);
    QUORAX_FIELD(resultShown);
    QUORAX_FIELD(tickCount);
    QUORAX_FIELD(cardsLeft);
    QUORAX_FIELD(objectsBound);
    QUORAX_FIELD(roundScores);
    QUORAX_FIELD(closeCountdown);
    QUORAX_FIELD(hintTexts);
    QUORAX_FIELD(playStarted);
    QUORAX_FIELD(hintIndex);
    QUORAX_FIELD(autoPlay);
    QUORAX_FIELD(enteredPlaying);
    QUORAX_FIELD(refreshTick);
    QUORAX_FIELD(stateResetCounts);
    QUORAX_FIELD(warnedLong);
    QUORAX_FIELD(constOne);
    QUORAX_FIELD(chatCooldown);
    QUORAX_FIELD(visualResetFlag);
    QUORAX_FIELD(resetCounts);
    QUORAX_FIELD(balanceBefore);
    QUORAX_FIELD(seatNames);
    QUORAX_FIELD(balanceAfter);
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(SetCurrent);
    QUORAX_METHOD(EnsureCurrent);
    QUORAX_METHOD(Release);
    QUORAX_METHOD(get_View);
    QUORAX_METHOD(set_View);
    QUORAX_METHOD(PositionOfSeat);
    QUORAX_METHOD(SeatOfPosition);
    QUORAX_METHOD(CardImageIndex);
    QUORAX_METHOD(CounterIndex);
    QUORAX_METHOD(ResetSeats);
    QUORAX_METHOD(ResetState);
    QUORAX_METHOD(ResetVisuals);
    QUORAX_METHOD(EnterTable);
    QUORAX_METHOD(OnTableStart);
    QUORAX_METHOD(OnQueuedMessages);
    QUORAX_METHOD(OnTableMessage);
    QUORAX_METHOD(DispatchPhase);
    QUORAX_METHOD(StartBidding);
    QUORAX_METHOD(OnTextMessage);
    QUORAX_METHOD(OnAutoPlay);
    QUORAX_METHOD(OnResetRequest);
    QUORAX_METHOD(RequestLeave);
    QUORAX_METHOD(LeaveTable);
    QUORAX_METHOD(OnPlay);
    QUORAX_METHOD(LayoutHand);
    QUORAX_METHOD(CountCardsLeft);
    QUORAX_METHOD(StrengthOf);
    QUORAX_METHOD(PlayHandSound);
    // The user actions and the tick are defined in AiCardActions.cpp but belong to the same class,
    // so they are registered in this block.
    QUORAX_METHOD(SendBid);
    QUORAX_METHOD(SendChoice);
    QUORAX_METHOD(SendPass);
    QUORAX_METHOD(SendPlay);
    QUORAX_METHOD(PlaySelected);
    QUORAX_METHOD(ShowHint);
    QUORAX_METHOD(RaiseCards);
    QUORAX_METHOD(AutoAct);
    QUORAX_METHOD(RefreshOwnBalance);
    QUORAX_METHOD(RefreshTimers);
    QUORAX_METHOD(Tick);
    QUORAX_METHOD(OnResult);
    QUORAX_METHOD(ShowResult);
    QUORAX_METHOD(OnMatchEnd);
    QUORAX_METHOD(HandText);
}
