/*
 * Builds, exposes, resets and releases the rules object of the table, and registers its types with
 * the managed runtime. The static constructor publishes a first object through SetCurrent, and
 * get_Current then serves it from a cache that SetCurrent empties whenever the base's current
 * object is changed through it. Bind readies the object for a table: records are reset first, then
 * the room options are parsed and queued messages are counted. ResetRecords and ResetState both
 * clear the state and the cards, but each also resets things the other leaves alone.
 */
#include "Game/Games/CardGame2/CardGame2Rules.h"

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/HandCard.h"
#include "Game/Common/SeatData.h"
#include "Game/Games/CardGame2/CardGame2Texts.h"
#include "Game/Games/CardGame2/CardGame2View.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame2
{
    using System::String;

    namespace
    {
        CardGame2Rules::Ints NewInts(int32_t n) { return Array<int32_t>::New(n); }

        // Copies n C strings into a new managed array. There is no bounds check on names, so n
        // must not exceed the length of the source table; the constructor passes 16 and 18 for its
        // two tables.
        Ref<Array<Ref<System::String>>> NameTable(const char* const* names, int32_t n)
        {
            Ref<Array<Ref<System::String>>> table = Array<Ref<System::String>>::New(n);
            for (int32_t i = 0; i < n; ++i)
                table->at(i) = Ref<System::String>(QuoraxStringNew(names[i]));
            return table;
        }
    }

    // Copies the 4 by 4 seat table into a flat array of 16, then creates a rules object if the
    // base does not already hold one of this type.
    void CardGame2Rules::StaticConstructor()
    {
        s_SeatOrder = NewInts(kSeatCount * kSeatCount);
        for (int32_t i = 0; i < kSeatCount * kSeatCount; ++i)
            s_SeatOrder->at(i) = texts::kSeatOrder[i];
        if (GameBase::CurrentAs<CardGame2Rules>().Get() == nullptr)
            SetCurrent(New<CardGame2Rules>());
    }

    // Allocates the per-seat arrays and the flat grids once, at full size. A grid has 4 * 40 = 160
    // elements, and ColumnAt finds seat 3, column 5 at (3 - 1) * 40 + 5 = 85.
    CardGame2Rules::CardGame2Rules()
        : playedColumns(0), partnerSeat(0), prevSeat(0), nextSeat(0), savedCounter(0), countdownRunning(false), countdownTicks(0),
          spareSeatInts(NewInts(kSeatCount)), timeoutWarned(NewInts(kSeatCount)), layingOut(false), autoPlaying(false), viewCooldown(0),
          modeValue(1), turnArrowTicks(0), tableDirty(false), cardsLeftAnnounced(NewInts(kSeatCount)), resuming(false),
          bonusTexts(Array<StringRef>::New(kSeatCount)), handIds(NewInts(kSeatCount * kColumns)), bonusShowState(0),
          handVisible(NewInts(kSeatCount)), bigWin(0), bonusScrollSeat(0), bonusScrollTicks(0), seatFlashTicks(NewInts(kSeatCount)),
          bottomRevealStep(-1), bottomFaces(NewInts(kSeatCount)), bottomPoints(0), resumeMark(-1), idleTicks(-1), emptyHandHandled(false),
          myColumnCount(0), columnHintTicks(0), seatTexts(Array<StringRef>::New(kSeatCount)), seatFlags(NewInts(kSeatCount)), playCounter(0),
          diagnosticValue(0), spareCounter(0), teamButtonCheck(0), seatSums(NewInts(kSeatCount)), playLog(String::Empty()),
          handColumns(Array<HandColumn>::New(kSeatCount * kColumns)), seatTotals(NewInts(kSeatCount)), bonusScores(NewInts(kSeatCount)),
          listA(NewInts(kRoundList)), listB(NewInts(kRoundList)), myCardPositions(Array<MorvaEngine::Vector3>::New(kColumns)),
          partnerCardPositions(Array<MorvaEngine::Vector3>::New(kColumns)), roomOptionText(String::Empty()),
          seatResults(Array<Ref<SeatResult>>::New(kSeatCount)), nameTables(Array<Ref<Array<StringRef>>>::New(2))
    {
        state = CardGame2StateRecord{};
        options = CardGame2Options{};
        voiceSet = GameKey();
        // A new array of references holds nulls, so each seat gets an empty string that can be
        // read before any bonus text is set.
        for (int32_t i = 0; i < kSeatCount; ++i)
            bonusTexts->at(i) = String::Empty();
        nameTables->at(0) = NameTable(texts::kFirstNames, kFirstNameTable);
        nameTables->at(1) = NameTable(texts::kSecondNames, kSecondNameTable);
        Ref<Array<Ref<game::SeatData>>> seats = get_SeatData();
        for (int32_t i = 0; i < seats->get_Length(); ++i)
            seats->at(i) = New<game::SeatData>();
        // The badge countdowns start stopped (-1): at 0 the first tick would take the badge
        // panel down before any countdown ran.
        ResetSeatTimers();
    }

    // [SECTION] The current object and the view
    Ref<CardGame2Rules> CardGame2Rules::get_Current()
    {
        // Must come before the cache is read: the first call may run the static constructor, which
        // can create the object and clears s_Current through SetCurrent.
        TypeInit<CardGame2Rules>();
        if (s_Current.Get() == nullptr)
            s_Current = GameBase::CurrentAs<CardGame2Rules>();
        // Can still be null, for instance after Release when the base holds no object of this
        // type.
        return s_Current;
    }

    void CardGame2Rules::SetCurrent(Ref<CardGame2Rules> rules)
    {
        // The cache is emptied rather than set to rules, so the next get_Current asks the base
        // again. Without this it would go on returning the previous object.
        s_Current = nullptr;
        TableRulesBase::SetCurrent(rules);
    }

    CardGame2Rules::Ints CardGame2Rules::get_SeatOrder()
    {
        TypeInit<CardGame2Rules>();
        return s_SeatOrder;
    }

    // Repeats the cast only when the cached view is dead or is no longer the base's view. Callers
    // must be ready for null.
    Ref<CardGame2View> CardGame2Rules::get_TypedView()
    {
        // The base's view may have been replaced behind our back: the cache holds only while alive and current.
        if (!MorvaEngine::Object::op_Implicit(m_TypedView) || m_TypedView.GetObject() != get_View().GetObject())
            m_TypedView = As<CardGame2View>(get_View());
        return m_TypedView;
    }

    void CardGame2Rules::SetView(Ref<System::Object> view)
    {
        // Dropped before the base changes, so the next get_TypedView casts the new view.
        m_TypedView = nullptr;
        set_View(view);
    }

    TableRulesBase::StringRef CardGame2Rules::GameKey() { return Ref<System::String>(QuoraxStringNew(texts::kGameKey)); }

    // [SECTION] The table's lifetime
    void CardGame2Rules::Bind()
    {
        BindTable(Ref<GameBase>(this));
        ResetRecords();
        ParseRoomOptions();
        diagnosticValue = kDiagnosticBound;
        const int32_t waiting = get_QueuedCount();
        // With 2 messages queued, resuming is true and resumeMark is -100; with none they are
        // false and -1.
        resuming = waiting > 0;
        resumeMark = waiting > 0 ? kResumeWaiting : -1;
    }

    // Forgets the player as well as the table: the ids go to -1 and every seat state is replaced.
    // The options and handColumns keep their values.
    void CardGame2Rules::ResetRecords()
    {
        myPlayerId = -1;
        myPlayerValue = -1;
        baseCounter = 0;
        state = CardGame2StateRecord{};
        // Runs on the freshly zeroed record; wiping the state after this call would undo whatever
        // Init sets.
        CardGame2StateRecord::Init(state);
        cards = Array<CardGame2CardEntry>::New(kCardCount);
        Ref<Array<SeatState>> seats = get_SeatStates();
        for (int32_t i = 0; i < seats->get_Length(); ++i)
            seats->at(i) = SeatState();
        ResetSeatTimers();  // fresh records' countdowns are stopped, not at 0
    }

    // Clears the countdown, the state, the cards and the column grid, but leaves the player ids,
    // seat states and badge timers as they are.
    void CardGame2Rules::ResetState()
    {
        countdownRunning = false;
        countdownTicks = 0;
        layingOut = false;
        state = GameUtil::BytesToStruct<CardGame2StateRecord>(Array<uint8_t>::New(kStateBytes));
        // The buffer size has to match the record: 1944 bytes are 162 cards of 12 bytes each.
        cards = GameUtil::BytesToStruct<CardGame2CardTableRecord>(Array<uint8_t>::New(kCardTableBytes)).entries;
        // Managed strings are immutable, so all 160 columns can share this one instance.
        Ref<System::String> zero(QuoraxStringNew("0"));
        for (int32_t i = 0; i < handColumns->get_Length(); ++i)
        {
            // Taken by reference because HandColumn is a value type; changes to a copy would not
            // reach the grid.
            HandColumn& column = handColumns->at(i);
            column.rank = 0;
            column.ids = zero;
            column.columnNo = 0;
            // A count of 0 ends a row, so with every column at 0 each seat's row reads as empty.
            column.count = 0;
        }
    }

    void CardGame2Rules::Release()
    {
        // Clears the cached reference too, so get_Current does not keep handing out this object
        // once the table is released. The static constructor runs once and will not create a
        // replacement.
        SetCurrent(nullptr);
        GameBase::ReleaseTable();
    }

    // SendRecord converts a record struct to bytes and ends here; being virtual, this is the one
    // place a derived class can override to redirect outgoing records.
    void CardGame2Rules::SendRecordBytes(Bytes bytes) { GameBase::SendBytes(bytes); }
}

QUORAX_REGISTER(game::cardgame2::CardGame2Options, game::kGameImage)
{
    QUORAX_FIELD(optionA);
    QUORAX_FIELD(optionB);
    QUORAX_FIELD(optionC);
    QUORAX_FIELD(optionD);
}
QUORAX_REGISTER(game::cardgame2::HandColumn, game::kGameImage)
{
    QUORAX_FIELD(rank);
    QUORAX_FIELD(count);
    QUORAX_FIELD(columnNo);
    QUORAX_FIELD(ids);
}
QUORAX_REGISTER(game::cardgame2::SeatResult, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(roundResult);
    QUORAX_FIELD(scoreRowB);
    QUORAX_FIELD(scoreRowC);
    QUORAX_FIELD(scoreRowA);
}
// Lists a subset of the class's members by name, so renaming one of them in the header means
// changing its entry here as well.
QUORAX_REGISTER(game::cardgame2::CardGame2Rules, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(state);
    QUORAX_FIELD(cards);
    QUORAX_FIELD(options);
    QUORAX_FIELD(playCounter);
    QUORAX_FIELD(resumeMark);
    QUORAX_METHOD(Bind);
    QUORAX_METHOD(ResetRecords);
    QUORAX_METHOD(ResetState);
    QUORAX_METHOD(Release);
    QUORAX_METHOD(PlaySelected);
    QUORAX_METHOD(PlayPartnerSelected);
    QUORAX_METHOD(SendPlay);
    QUORAX_METHOD(SendPartnerPlay);
    QUORAX_METHOD(SendAction);
    QUORAX_METHOD(SendCall);
    QUORAX_METHOD(SendFlag);
    QUORAX_METHOD(OnLeavePressed);
    QUORAX_METHOD(ShowOwnBadge);
    QUORAX_METHOD(HandleQueuedMessage);
    QUORAX_METHOD(HandleRecord);
    QUORAX_METHOD(AfterActionRecord);
    QUORAX_METHOD(ShowPhase);
    QUORAX_METHOD(ShowOpenHands);
    QUORAX_METHOD(GetSeatPlayerValue);
    QUORAX_METHOD(ShowStateSaved);
    QUORAX_METHOD(ShowState);
    QUORAX_METHOD(SettleRound);
    QUORAX_METHOD(PlayPlayVoice);
    QUORAX_METHOD(PlayTeamResultAnims);
    QUORAX_METHOD(ShowRoundEnd);
    QUORAX_METHOD(RefreshSeatTotals);
}
