/*
 * Builds, resets and registers the table's rules object and answers the questions its other steps
 * ask: where a seat appears in the view, which face a card id has, which room options are on.
 * Seats count from 1 and are turned so that my own lands at view position 1, with mySeatValue as
 * the shared key. OnBind clears the state, OnEnter then sets my seat and reads the options, and
 * ResetRound restores the starting values unless resetDone holds it back. The blocks at the end
 * register fields and methods by name.
 */
#include "Game/Games/CardGame4/CardGame4Rules.h"

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/SeatData.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame4/CardGame4HandCard.h"
#include "Game/Games/CardGame4/CardGame4Parts.h"
#include "Game/Games/CardGame4/CardGame4View.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Random.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Text/TextGenerator.h"

namespace game::cardgame4
{
    using namespace parts;

    namespace
    {
        // Makes a new array on each call, so fields such as prevPoints and prevTally do not share
        // storage.
        Ref<Array<int32_t>> RulesZeros() { return Array<int32_t>::New(CardGame4Rules::kSeats); }
        // The slots start out null; ResetRound puts the result objects into coinResults.
        Ref<Array<Ref<CardGame4Result>>> RulesEmptyResults() { return Array<Ref<CardGame4Result>>::New(CardGame4Rules::kSeats); }
    }

    // The groups lie in one flat array of kSeats * kGroupColumns entries. The option fields begin
    // with the same values that ResetRound gives back to them.
    CardGame4Rules::CardGame4Rules()
        : myUserValue(0), state(EmptyState()), deck(EmptyDeck()), settle{}, dealerSeat(0), coinResults(RulesEmptyResults()),
          displayValue(0), countdownRunning(false), countdownTicks(0), viewReady(false),
          groups(Array<CardGame4Group>::New(kSeats * kGroupColumns)), settlementShown(false), announced(RulesZeros()),
          prevPoints(RulesZeros()), prevTally(RulesZeros()), prevPlace(RulesZeros()), autoPlaying(false), tickCounter(0),
          actionValue(1), effectTimers(RulesZeros()), effectKinds(RulesZeros()), pendingLayout(false), finishedShown(false),
          handLaidOut(false), chatCooldown(0), optJokerBomb(false), optJokerKeepRank(false), optFreeBeat(false),
          optHighBaseline(false), baseline(kDefaultBaseline), bonusUnit(kBonusUnit), optPlaceBonus(true),
          seatCoins(Array<int64_t>::New(kSeats)), seatNames(Array<StringRef>::New(kSeats)), firstRound(true), idleTicks(0),
          resetDone(0), roomResults(RulesEmptyResults()), roomTotals(RulesZeros()), roomOptions(System::String::Empty()),
          groupSpacing(kGroupSpacingStart), m_WorkList(Array<CardGame4Card>::New(kHandLimit))
    {
        // -1 stands for a seat not known yet, which makes OnTableMessage look it up.
        mySeatValue = -1;
        // New entries hold no text, so each gets an empty one that can be split or joined without
        // a null test.
        for (int32_t i = 0; i < groups->get_Length(); ++i)
            groups->at(i).cards = System::String::Empty();
        Ref<Array<Ref<game::SeatData>>> seats = get_SeatData();
        for (int32_t i = 0; i < seats->get_Length(); ++i)
            seats->at(i) = New<game::SeatData>();
        set_VoiceSet(T(texts::kDefaultVoiceSet));
        groupSpacing = kGroupSpacing;
    }

    // Decodes a record of zero bytes, so an empty state is built the same way as a received one.
    CardGame4State CardGame4Rules::EmptyState()
    {
        return GameUtil::BytesToStruct<CardGame4State>(Array<uint8_t>::New(records::LayoutOf<CardGame4State>::kSize));
    }

    CardGame4Deck CardGame4Rules::EmptyDeck()
    {
        CardGame4Deck empty{};
        CardGame4Deck::Init(empty);
        return empty;
    }

    // [SECTION] Registration and the view
    Ref<CardGame4Rules> CardGame4Rules::get_Current() { return GameBase::CurrentAs<CardGame4Rules>(); }

    void CardGame4Rules::SetCurrent(Ref<CardGame4Rules> rules) { TableRulesBase::SetCurrent(rules); }

    // Keeps the cast view after the first success. While the base has none, or one of another
    // type, this returns null and tries again on the next call, hence the null tests at many
    // callers.
    Ref<CardGame4View> CardGame4Rules::get_View()
    {
        if (view.Get() == nullptr)
            view = As<CardGame4View>(TableRulesBase::get_View());
        return view;
    }

    void CardGame4Rules::set_View(Ref<System::Object> value)
    {
        // The cached view must go as well, or get_View would keep handing out the old one.
        view = nullptr;
        TableRulesBase::set_View(value);
    }

    void CardGame4Rules::Release()
    {
        // The registration is withdrawn before the table is released, so get_Current no longer
        // leads to these rules while that runs.
        SetCurrent(nullptr);
        GameBase::ReleaseTable();
    }

    bool CardGame4Rules::IsSeatedInRoom()
    {
        // Without a session controller the answer is false, which callers treat as play outside a
        // room.
        return SessionController::Instance.Get() != nullptr && SessionController::Instance->get_IsSeated();
    }

    StringRef CardGame4Rules::GetModeName() { return T(texts::kModeNames[IsSeatedInRoom() ? 0 : 1]); }

    // [SECTION] Seats and cards
    void CardGame4Rules::RefreshMySeat()
    {
        // Without a player, both the id and the seat keep their old values. Place counts from 0,
        // so place 0 is seat 1, and a place of -1 gives 0, the value that makes SeatToView look
        // again.
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        if (me.Get() == nullptr)
            return;
        myPlayerId = me->UserId;
        mySeatValue = me->Place + 1;
    }

    // Can return -1 or 0 while the seat is unknown, so callers test it with InSeatRange before
    // they use it as an index.
    int32_t CardGame4Rules::MySeat() { return mySeatValue; }

    // Turns a seat into a view position from 1, or 0 if either seat is out of range. With five
    // seats and mine at 4, seat 2 gives (2 - 4 + 5) % 5 + 1 = 4, and my own seat gives 1.
    int32_t CardGame4Rules::SeatToView(int32_t seat)
    {
        if (mySeatValue == 0)
            RefreshMySeat();
        const int32_t mine = mySeatValue;
        if (!InSeatRange(mine) || !InSeatRange(seat))
            return 0;
        // Adding kSeats keeps the left side of the remainder from going negative when the seat
        // comes before mine.
        return (seat - mine + kSeats) % kSeats + 1;
    }

    // Ids run on past one deck, and faces count from 1 to kDeckSize. The id kDeckSize leaves
    // remainder 0 and stays kDeckSize; the next id is face 1 again.
    int32_t CardGame4Rules::FaceNumber(int32_t id)
    {
        const int32_t m = id % kDeckSize;
        return m == 0 ? kDeckSize : m;
    }

    // The atlas counts from 0, so face 1 is index 0.
    int32_t CardGame4Rules::CardAtlasIndex(int32_t id) { return FaceNumber(id) - 1; }

    int32_t CardGame4Rules::CountPlayingSeats()
    {
        int32_t n = 0;
        // A seat counts if it has a player, that is, a value of 0 or more, and no finish code yet.
        for (int32_t i = 0; i < kSeats; ++i)
            n += state.seatPlayers->at(i) >= 0 && state.finished->at(i) == 0 ? 1 : 0;
        return n;
    }

    // [SECTION] Room options
    void CardGame4Rules::ReadRoomOptions()
    {
        // A non-empty roomOptions doubles as the mark that the options have been read, so later
        // calls leave at once. An empty answer is asked for again on the next call.
        if (!IsSeatedInRoom() || !System::String::IsNullOrEmpty(roomOptions))
            return;
        roomOptions = ReadRoomText();
        if (roomOptions.Get() == nullptr)
            roomOptions = System::String::Empty();
        // A short text reads as if padded with '0': every option off.
        const auto on = [this](int32_t at) { return at < roomOptions->get_Length() && roomOptions->get_Chars(at) == u'1'; };
        // Each option is one character at a fixed position: with the text "101", positions 0 and 2
        // are on. The place bonus, on by default, is switched off by a text that is too short to
        // reach it.
        optJokerBomb = on(kOptJokerBomb);
        optJokerKeepRank = on(kOptJokerKeepRank);
        optFreeBeat = on(kOptFreeBeat);
        optHighBaseline = on(kOptHighBaseline);
        optPlaceBonus = on(kOptPlaceBonus);
        bonusUnit = on(kOptBonusUnit) ? kHighBonusUnit : kBonusUnit;
    }

    // [SECTION] The table's lifetime
    void CardGame4Rules::OnBind()
    {
        // The rules are bound to the table before their state is cleared and the view is used.
        BindTable(Ref<GameBase>(this));
        ClearState();
        if (Ref<CardGame4View> v = get_View(); v.Get() != nullptr)
            v->EnableVoiceButton();
    }

    // Does less than ResetRound: the deck, the groups and the options stay. Setting resetDone to 0
    // lets the next ResetRound do its work.
    void CardGame4Rules::ClearState()
    {
        resetDone = 0;
        myPlayerId = -1;
        mySeatValue = -1;
        levelRate = 0;  // the base score
        state = EmptyState();
    }

    void CardGame4Rules::OnEnter()
    {
        const int32_t me = GameBase::GetMyPlayerId();
        LevelLog::Info(System::String::Concat(T(texts::kEnterValue), Num(GameBase::GetPlayerNumber(me, kEnterKind))));
        const int32_t place = GameBase::GetPlayerNumber(me, kSeatKind);
        // A negative place is kept as it is rather than raised by one, so an unplaced player stays
        // at -1 and not at 0.
        mySeatValue = place < 0 ? place : place + 1;
        myPlayerId = me;
        EnterWaiting();
        ReadRoomOptions();
        // From here on ResetRound returns at once, which keeps the options just read, until
        // resetDone is cleared as ClearState does.
        resetDone = 1;
        GameBase::RefreshSeatedState();
    }

    // Rank 0 in the first column is what LayoutHand takes as the end of the list, so a cleared row
    // lays out no cards.
    void CardGame4Rules::ClearGroupRow(int32_t seat)
    {
        const StringRef empty = System::String::Empty();
        for (int32_t c = 0; c < kGroupColumns; ++c)
            GroupAt(seat, c) = CardGame4Group{ 0, 0, 0, empty };
    }

    void CardGame4Rules::ResetRound()
    {
        // Repeated calls are stopped here; otherwise a reset after OnEnter would wipe the seated
        // player's options and state.
        if (resetDone == 1)
            return;
        // The list holds references to the arrays, so the zeros land in the fields themselves.
        // With them at 0, the first values of the new round count as a rise.
        for (const Ints& values : { announced, prevPoints, prevTally, prevPlace })
            for (int32_t i = 0; i < kSeats; ++i)
                values->at(i) = 0;
        // New objects instead of cleared ones: whoever still holds a result of the last round
        // keeps its numbers.
        for (int32_t i = 0; i < kSeats; ++i)
            coinResults->at(i) = New<CardGame4Result>();
        firstRound = true;
        if (Ref<CardGame4View> v = get_View(); v.Get() != nullptr)
            Show(v->settlementObject, false);
        Show(resultPanel, false);
        autoPlaying = settlementShown = countdownRunning = false;
        countdownTicks = 0;
        state = EmptyState();
        deck = EmptyDeck();
        // The entries are reset in place, so the groups array itself stays the same. Rank 0 marks
        // them as unused, whatever their text.
        for (int32_t i = 0; i < groups->get_Length(); ++i)
        {
            CardGame4Group& g = groups->at(i);
            g.rank = g.count = g.groupNumber = 0;
            g.cards = T(texts::kZeroDigit);
        }
        finishedShown = handLaidOut = false;
        bonusUnit = kBonusUnit;
        optJokerBomb = optJokerKeepRank = optFreeBeat = optHighBaseline = false;
        baseline = kDefaultBaseline;
        optPlaceBonus = true;
        // Emptying the text makes ReadRoomOptions read the options again; without that, the
        // defaults set above would stay.
        roomOptions = System::String::Empty();
        if (IsSeatedInRoom())
            stepFlag = true;
    }

    // [SECTION] Small helpers
    Ref<PlayerInfo> CardGame4Rules::PlayerAtView(int32_t viewPosition)
    {
        // Positions here count from 1, those of the request service from 0.
        return RequestApi::get_Instance()->GetPlayerAtView(viewPosition - 1, kSeats, false);
    }

    // Missing or destroyed objects are skipped, so callers can pass optional scene objects without
    // a test of their own.
    void CardGame4Rules::Show(ObjectRef object, bool active)
    {
        if (Live(object))
            object->SetActive(active);
    }

    void CardGame4Rules::Show(ComponentRef component, bool active)
    {
        if (Live(component))
            component->get_gameObject()->SetActive(active);
    }

    void CardGame4Rules::SetText(ObjectRef object, StringRef text)
    {
        // Like Show, does nothing for a missing object, so labels may be absent from the scene.
        if (Live(object))
            GameUtil::SetLabelText(object->get_transform(), text);
    }

    // [SECTION] Where the rules reach the services
    void CardGame4Rules::SendTableText(StringRef text) { GameBase::SendText(text); }
    void CardGame4Rules::SendRecordBytes(Bytes bytes) { GameBase::SendBytes(bytes); }
    void CardGame4Rules::PlayVoice(StringRef name) { TableRulesBase::PlaySound(name); }
    void CardGame4Rules::ApplyPlayerScore(int32_t playerIndex, int32_t amount) { GameBase::ApplyScore(playerIndex, kScoreKind, amount); }
    // Both ends are included: the integer Range leaves out its upper end, so DrawNumber(1, 6) asks
    // for Range(1, 7) and yields 1 to 6.
    int32_t CardGame4Rules::DrawNumber(int32_t from, int32_t to) { return MorvaEngine::Random::Range(from, to + 1); }
    StringRef CardGame4Rules::ReadRoomText() { return GameBase::GetRoomText(1); }
}

// Entries use the member's own identifier, so renaming a member means changing its entry too.
// There is no constructor entry here: groups are held by value in their array and filled in place.
QUORAX_REGISTER(game::cardgame4::CardGame4Group, game::kGameImage)
{
    QUORAX_FIELD(rank);
    QUORAX_FIELD(count);
    QUORAX_FIELD(groupNumber);
    QUORAX_FIELD(cards);
}

QUORAX_REGISTER(game::cardgame4::CardGame4Result, game::kGameImage)
{
    // Unlike the group, a result is an object created with New, as ResetRound does for each seat.
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(total);
    QUORAX_FIELD(points);
    QUORAX_FIELD(place);
    QUORAX_FIELD(tally);
}

// Lists the members to register. Helpers such as Show, SetText and FaceNumber have no entry, so a
// new method is not registered until a line is added for it.
QUORAX_REGISTER(game::cardgame4::CardGame4Rules, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(view);
    QUORAX_FIELD(cardsLeftLabels);
    QUORAX_FIELD(cardsLeftAlerts);
    QUORAX_FIELD(playArea);
    QUORAX_FIELD(roomStateObject);
    QUORAX_FIELD(handCards);
    QUORAX_FIELD(passMarks);
    QUORAX_FIELD(playButtons);
    QUORAX_FIELD(readyMarks);
    QUORAX_FIELD(rankBadges);
    QUORAX_FIELD(waitingObject);
    QUORAX_FIELD(countdownLabel);
    QUORAX_FIELD(playedCardSlots);
    QUORAX_FIELD(autoPlayMark);
    QUORAX_FIELD(seatLabel);
    QUORAX_FIELD(voiceObject);
    QUORAX_FIELD(resultPanel);
    QUORAX_FIELD(myUserValue);
    QUORAX_FIELD(state);
    QUORAX_FIELD(deck);
    QUORAX_FIELD(settle);
    QUORAX_FIELD(dealerSeat);
    QUORAX_FIELD(coinResults);
    QUORAX_FIELD(displayValue);
    QUORAX_FIELD(countdownRunning);
    QUORAX_FIELD(countdownTicks);
    QUORAX_FIELD(viewReady);
    QUORAX_FIELD(groups);
    QUORAX_FIELD(settlementShown);
    QUORAX_FIELD(announced);
    QUORAX_FIELD(prevPoints);
    QUORAX_FIELD(prevTally);
    QUORAX_FIELD(prevPlace);
    QUORAX_FIELD(autoPlaying);
    QUORAX_FIELD(seatFrames);
    QUORAX_FIELD(effectIcons);
    QUORAX_FIELD(tickCounter);
    QUORAX_FIELD(actionValue);
    QUORAX_FIELD(effectTimers);
    QUORAX_FIELD(effectKinds);
    QUORAX_FIELD(pendingLayout);
    QUORAX_FIELD(finishedShown);
    QUORAX_FIELD(handLaidOut);
    QUORAX_FIELD(chatCooldown);
    QUORAX_FIELD(optJokerBomb);
    QUORAX_FIELD(optJokerKeepRank);
    QUORAX_FIELD(optFreeBeat);
    QUORAX_FIELD(optHighBaseline);
    QUORAX_FIELD(baseline);
    QUORAX_FIELD(bonusUnit);
    QUORAX_FIELD(optPlaceBonus);
    QUORAX_FIELD(seatCoins);
    QUORAX_FIELD(seatNames);
    QUORAX_FIELD(firstRound);
    QUORAX_FIELD(idleTicks);
    QUORAX_FIELD(resetDone);
    QUORAX_FIELD(roomResults);
    QUORAX_FIELD(roomTotals);
    QUORAX_FIELD(roomOptions);
    QUORAX_FIELD(groupSpacing);
    // The one field here that is registered as private.
    QUORAX_FIELD(m_WorkList, QUORAX_PRIVATE);
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(SetCurrent);
    QUORAX_METHOD(get_View);
    QUORAX_METHOD(set_View);
    QUORAX_METHOD(get_SeatCount);
    QUORAX_METHOD(Release);
    QUORAX_METHOD(GetModeName);
    QUORAX_METHOD(SeatToView);
    QUORAX_METHOD(CardAtlasIndex);
    QUORAX_METHOD(CountPlayingSeats);
    QUORAX_METHOD(ReadRoomOptions);
    QUORAX_METHOD(OnBind);
    QUORAX_METHOD(ClearState);
    QUORAX_METHOD(OnEnter);
    QUORAX_METHOD(ResetRound);
    QUORAX_METHOD(OnTableMessage);
    QUORAX_METHOD(EndResultBeforeDeal);
    QUORAX_METHOD(ApplyPhase);
    QUORAX_METHOD(SendPlay);
    QUORAX_METHOD(SendSettle);
    QUORAX_METHOD(AnalyseHand);
    QUORAX_METHOD(CountJokers);
    QUORAX_METHOD(HasPlayableGroup);
    QUORAX_METHOD(FindMatchingGroup);
    QUORAX_METHOD(PlaySelected);
    QUORAX_METHOD(AutoSelect);
    QUORAX_METHOD(OnSeatAutoPlay);
    QUORAX_METHOD(RefreshTurnHighlights);
    QUORAX_METHOD(Tick);
    QUORAX_METHOD(RefreshPlay);
    QUORAX_METHOD(MarkPlayed);
    QUORAX_METHOD(SetCardStates);
    QUORAX_METHOD(ShowSeatEffect);
    QUORAX_METHOD(LayoutHand);
    QUORAX_METHOD(EnterDealing);
    QUORAX_METHOD(ShowSettlement);
    QUORAX_METHOD(TallyDifference);
    QUORAX_METHOD(GetSessionTotal);
    QUORAX_METHOD(ShowSeatSettle);
    QUORAX_METHOD(ApplySeatSettle);
    QUORAX_METHOD(EnterWaiting);
    QUORAX_METHOD(ResetView);
    QUORAX_METHOD(OnRoomEvent);
    QUORAX_METHOD(OnReady);
    QUORAX_METHOD(OnExitRequested);
    QUORAX_METHOD(OnExitWithVoice);
    QUORAX_METHOD(OnMyStateChanged);
    QUORAX_METHOD(EmptyHook);
    QUORAX_METHOD(SetActiveIfReady);
    QUORAX_METHOD(PlayQuickChat);
    QUORAX_METHOD(PlayPlaySound);
    QUORAX_METHOD(ShowMeshCard);
    QUORAX_METHOD(ShowMeshCardById);
    QUORAX_METHOD(SetNamedSprite);
    QUORAX_METHOD(SetCardSprite);
    QUORAX_METHOD(SetCardFace);
    QUORAX_METHOD(SetCountSprite);
    QUORAX_METHOD(SetCardTexture);
    QUORAX_METHOD(RowCentreX);
    QUORAX_METHOD(SlotOffset);
    QUORAX_METHOD(GetNoticeText);
    QUORAX_METHOD(SetPooledMaterial);
    QUORAX_METHOD(IsMissing);
}
