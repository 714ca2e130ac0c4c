/*
 * Turns each incoming table message into a checked record and runs the handler for its type, and
 * supplies the seat and card helpers those handlers use. A message passes from Base64 text to
 * bytes to a TableRecord; once its counts and seats are accepted it replaces the shared record,
 * which the handlers then read, and the view is told last. Seat mapping depends on playerCount and
 * mySeatValue, and sorting and filtering depend on the record's trump suit, so these must be
 * current before the helpers are called. The group search expects cards that are already sorted.
 * The registrations at the end list the types' members by name.
 */
#include "Game/Games/TwoDeck/TwoDeckRules.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "Game/Common/CardItem.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/SeatData.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/TwoDeck/TwoDeckTableView.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::twodeck
{
    using System::String;
    namespace
    {
        // Gives the number of cards that can be read without leaving the array. A null array or a
        // count of zero or less gives 0; otherwise the smallest of count, array length and list
        // capacity is used, so results always fit a CardList.
        int32_t TwoDeckValidCount(Ref<Array<Card>> cards, int32_t count)
        {
            if (cards.Get() == nullptr || count <= 0)
                return 0;
            return std::min({ count, cards->get_Length(), CardList::kCapacity });
        }

        CardList TwoDeckEmptyList() { return CardList::Create(); }

        // A card that no longer fits is dropped without notice, which keeps count within the
        // capacity.
        void TwoDeckAppend(CardList& list, Card card)
        {
            if (list.count < CardList::kCapacity)
                list.cards->at(list.count++) = card;
        }

        // The quicksort of SortKeys on plain arrays: keys[first..last] ascending, each move
        // applied to index too. Short ranges are finished by insertion, which the profile of
        // a hand's sort showed to be most of its cost; equal keys may end in either order.
        constexpr int32_t kTwoDeckInsertionRange = 12;

        void TwoDeckSortKeys(int32_t* keys, int32_t* index, int32_t first, int32_t last)
        {
            // Thirteen or more keys are partitioned; twelve or fewer fall through to the insertion
            // loop below.
            while (last - first >= kTwoDeckInsertionRange)
            {
                // Taking the middle key splits a hand that is already in order into even halves,
                // which suits a hand that is sorted again after a small change.
                const int32_t pivot = keys[(first + last) / 2];
                int32_t left = first;
                int32_t right = last;
                while (left <= right)
                {
                    // Both scans stop on a key equal to the pivot. That is what keeps them inside
                    // the range without an index test, so the comparisons must stay strict.
                    while (keys[left] < pivot)
                        ++left;
                    while (keys[right] > pivot)
                        --right;
                    // Equality is included so that both indices also move past a key on which they
                    // have met; otherwise the outer loop would not end.
                    if (left <= right)
                    {
                        std::swap(keys[left], keys[right]);
                        std::swap(index[left], index[right]);
                        ++left;
                        --right;
                    }
                }
                // The left part is sorted by recursion and the right part by the next pass of the
                // loop. Any keys between right and left equal the pivot and are already in place.
                if (first < right)
                    TwoDeckSortKeys(keys, index, first, right);
                first = left;
            }
            for (int32_t i = first + 1; i <= last; ++i)
            {
                const int32_t key = keys[i], at = index[i];
                int32_t j = i - 1;
                // Larger keys move up one place until the gap fits the saved key. The bound on j
                // comes first because j can fall below first, where keys must not be read.
                for (; j >= first && keys[j] > key; --j)
                {
                    keys[j + 1] = keys[j];
                    index[j + 1] = index[j];
                }
                keys[j + 1] = key;
                index[j + 1] = at;
            }
        }

        // The shared body of SortCards and SortCardSet; the work arrays live on the stack, as
        // a hand is sorted after every change.
        void TwoDeckSortCards(const TwoDeckRules& rules, Ref<Array<Card>> cards, int32_t count, bool ascending)
        {
            // n is at most CardList::kCapacity, which bounds the work arrays below; kSortSlots
            // must not be smaller than that.
            const int32_t n = TwoDeckValidCount(cards, count);
            if (n == 0)
                return;
            int32_t keys[TwoDeckRules::kSortSlots];
            int32_t index[TwoDeckRules::kSortSlots];
            Card* at = cards->data();
            for (int32_t i = 0; i < n; ++i)
            {
                const int32_t key = rules.SortKey(at[i]);
                // The sort is always ascending and the result is read from its end, so plain keys
                // give the highest card first. Keys 10, 30, 20 come out as 30, 20, 10. Negated
                // they sort to -30, -20, -10 and, read backwards, give 10, 20, 30.
                keys[i] = ascending ? -key : key;
                index[i] = i;
            }
            TwoDeckSortKeys(keys, index, 0, n - 1);
            // index refers to places in the unsorted array, so the new order is built in a
            // separate copy before it is written back.
            Card sorted[CardList::kCapacity];
            for (int32_t i = 0; i < n; ++i)
                sorted[i] = at[index[n - 1 - i]];
            std::copy(sorted, sorted + n, at);
        }

        // Suit, group and order decide; the face is not compared.
        bool TwoDeckIdentical(const Card& a, const Card& b) { return a.suit == b.suit && a.group == b.group && a.order == b.order; }

        // Returns one card for each group of size identical cards, not the whole group. Identical
        // cards must lie side by side, so the caller sorts first. A size below 1 gives an empty
        // list, and so does a size above the number of cards.
        CardList TwoDeckFindGroups(Ref<Array<Card>> cards, int32_t count, int32_t size)
        {
            CardList result = TwoDeckEmptyList();
            const int32_t n = TwoDeckValidCount(cards, count);
            // Every single card is a group of one, so the valid cards are copied over in their
            // order.
            if (size == 1)
            {
                for (int32_t i = 0; i < n; ++i)
                    result.cards->at(i) = cards->at(i);
                result.count = n;
                return result;
            }
            if (size < 1)
                return result;
            for (int32_t i = 0; i <= n - size;)
            {
                // Comparing the two ends of the window is enough when identical cards are
                // adjacent. With size 2 the cards A A B B B give A and B: the windows at 0 and 2
                // match, and the last B has no partner left.
                if (TwoDeckIdentical(cards->at(i), cards->at(i + size - 1)))
                {
                    TwoDeckAppend(result, cards->at(i));
                    // Skipping the whole group keeps its cards from being counted again, so four
                    // identical cards count as two pairs and three as one.
                    i += size;
                }
                else
                    ++i;
            }
            return result;
        }

        Ref<System::String> TwoDeckText(const std::string& utf8) { return Ref<System::String>(QuoraxStringNew(utf8.c_str())); }

        bool TwoDeckListValid(const CardList& list) { return list.count >= 0 && list.count <= CardList::kCapacity; }

        // Fives count 5, tens and kings 10, other faces nothing: the faces 5, 10, 13 and 1 add up
        // to 25.
        int32_t TwoDeckCardPoints(const CardList& list)
        {
            constexpr int32_t kFive = 5, kTen = 10, kKing = 13;
            int32_t points = 0;
            const int32_t n = TwoDeckValidCount(list.cards, list.count);
            for (int32_t i = 0; i < n; ++i)
            {
                const int32_t face = list.cards->at(i).face;
                points += face == kFive ? kFive : (face == kTen || face == kKing) ? kTen : 0;
            }
            return points;
        }

        // The record's bytes from a 5004 text, or null when the text is not Base64.
        Ref<Array<uint8_t>> TwoDeckDecode(Ref<System::String> text)
        {
            if (text.Get() == nullptr)
                return nullptr;
            try
            {
                return System::Convert::FromBase64String(text);
            }
            catch (const QuoraxExceptionWrapper& w)
            {
                // Just the format error becomes null, which OnTableData reports as a bad record;
                // any other exception goes on to the caller.
                if (As<System::FormatException>(w.Exception()).Get() == nullptr)
                    throw;
                return nullptr;
            }
        }
    }

    CardSet::CardSet() : cards(Array<Card>::New(CardList::kCapacity)), count(0) {}

    // The set takes over the given array itself, so later changes to its cards show through both
    // the set and the caller's reference.
    CardSet::CardSet(Ref<Array<Card>> cards, int32_t count) : cards(cards), count(count) {}

    // The list shares the set's card array but has its own count. Sorting the list reorders the
    // set's cards too, while removing a card from the list leaves the set's count as it was.
    CardList CardSet::ToList() const
    {
        CardList list{};
        list.cards = cards;
        list.count = count;
        return list;
    }

    namespace
    {
        Ref<Array<int32_t>> SeatInts() { return Array<int32_t>::New(TwoDeckRules::kSeats); }
    }

    // Starts as a four-player table with the low threshold rule, the same pair SetTableKind
    // chooses for kFourPlayerLowKind. The per-seat arrays have kSeats entries even when three
    // play, because view position 4 is in use then as well.
    TwoDeckRules::TwoDeckRules()
        : roomTotals(SeatInts()), spareSeatInts(SeatInts()), playerCount(kFourPlayers), compactLayoutLimit(22), wideLayoutLimit(15),
          lowThresholdRule(1), record{}, ruleDigits{}, savedBaseValue(0), savedLeadGroup(0), shownBids(SeatInts()),
          trumpCountByView(SeatInts()), clearSeatMarks(false), noTrumpLatch(0), trumpPairsByView(SeatInts()), bindValue(0),
          dealTotals(SeatInts()), dealPartC(SeatInts()), dealPartB(SeatInts()), bonusTotals(SeatInts()), revealCounts(SeatInts()),
          revealedCards(Array<CardList>::New(kSeats)), handState(0), showAllowed(false), autoPlay(false), spare696(0), historyPage(0),
          trickIndex(0), pointCards(New<CardPile>()), kittyFlag(false), kittyDelay(0), spareInts1(SeatInts()), spareInts2(SeatInts()),
          seatRefreshTicks(0), bidEffectCount(0), seatWaitValues(SeatInts()), bidReachedShown(0), bidReachedState(-1), pointFlag(0),
          lastAttackerPoints(0), pointsGained(0), spare796(1), pointEffectShown(Array<int32_t>::New(2)), panelMoveFlag(false),
          handLaidOut(false), chatCooldown(0), endFlag(false), compactApplied(false), wideApplied(false), laidOutCount(0), layoutTicks(0),
          spare828(0), spareInts3(SeatInts()), resultCoins(Array<int64_t>::New(kSeats)), resultNames(Array<StringRef>::New(kSeats)),
          resultIsDeclarer(Array<bool>::New(kSeats)), roomRuleText(System::String::Empty()), seatResults(Array<Ref<SeatResult>>::New(kSeats)),
          outcomeLineNames(Array<StringRef>::New(std::size(texts::kOutcomeLineNames))), receivedCount(0)
    {
        // Needs playerCount, which the initialiser list has set by now.
        RenewTrickHistory();
        for (int32_t i = 0; i < outcomeLineNames->get_Length(); ++i)
            outcomeLineNames->at(i) = TwoDeckText(texts::kOutcomeLineNames[i]);
        // The slots of the seat array get new SeatData objects here, in place of whatever the
        // array held.
        Ref<Array<Ref<game::SeatData>>> seats = get_SeatData();
        for (int32_t i = 0; i < seats->get_Length(); ++i)
            seats->at(i) = New<game::SeatData>();
        SetLabelMode(TwoDeckText(texts::kFlagTexts[0]));
    }

    // The new object is made current before it is returned, so the next call finds it and no
    // second one is created.
    Ref<TwoDeckRules> TwoDeckRules::GetOrCreate()
    {
        if (Ref<TwoDeckRules> current = get_Current(); current.Get() != nullptr)
            return current;
        Ref<TwoDeckRules> created = New<TwoDeckRules>();
        SetCurrent(created);
        return created;
    }

    // Sets the number of players and the threshold rule for a table kind. An unknown kind leaves
    // both unchanged, but the trick history is started afresh in that case too.
    void TwoDeckRules::SetTableKind(int32_t kind)
    {
        switch (kind)
        {
            case kFourPlayerKind:
                playerCount = kFourPlayers;
                lowThresholdRule = 0;
                break;
            case kFourPlayerLowKind:
                playerCount = kFourPlayers;
                lowThresholdRule = 1;
                break;
            case kRoomRuleKind:
            {
                Ref<SessionController> session = SessionController::Instance;
                Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
                Ref<System::String> rule = room.Get() != nullptr && room->Rules.Get() != nullptr ? room->Rules->OptionText : Ref<System::String>();
                // Four players need a seated session and a non-empty option text whose first
                // character is not the three-player digit. If any part is missing, the table falls
                // back to three players. The length is tested before get_Chars(0), which needs at
                // least one character.
                const bool fourPlayers = session.Get() != nullptr && session->get_IsSeated() && rule.Get() != nullptr && rule->get_Length() > 0 &&
                                         rule->get_Chars(0) != kThreePlayerRuleDigit;
                playerCount = fourPlayers ? kFourPlayers : kThreePlayers;
                lowThresholdRule = fourPlayers ? 0 : 1;
                break;
            }
            default:
                break;
        }
        // The history has one row per player, so it must be rebuilt after playerCount may have
        // changed.
        RenewTrickHistory();
    }

    // Makes the rows and their kHistoryTricks places; the piles themselves are not created here.
    void TwoDeckRules::RenewTrickHistory()
    {
        trickHistory = Array<Ref<Array<Ref<CardPile>>>>::New(playerCount);
        for (int32_t seat = 0; seat < playerCount; ++seat)
            trickHistory->at(seat) = Array<Ref<CardPile>>::New(kHistoryTricks);
    }

    Ref<System::String> TwoDeckRules::GetTableTitle()
    {
        const Ref<SessionController> session = SessionController::Instance;
        const bool seated = session.Get() != nullptr && session->get_IsSeated();
        const bool three = playerCount == kThreePlayers;
        // Seated tables use title 0 for three players and 1 for four. Otherwise three players get
        // 2, and four get 4 with the low threshold rule or 3 without it.
        const int32_t title = seated ? (three ? 0 : 1) : three ? 2 : lowThresholdRule != 0 ? 4 : 3;
        return TwoDeckText(texts::kTitleTexts[title]);
    }

    // 47 gives 4 and 7. The first part is not cut to one digit: 123 gives 12 and 3.
    void TwoDeckRules::SplitDigits(int32_t value, int32_t& tens, int32_t& units)
    {
        tens = value / 10;
        units = value % 10;
    }

    void TwoDeckRules::Release()
    {
        // The current reference is cleared before the base releases the table, so from here on
        // get_Current no longer returns this object.
        SetCurrent(nullptr);
        GameBase::ReleaseTable();
    }

    Ref<TwoDeckRules> TwoDeckRules::get_Current() { return GameBase::CurrentAs<TwoDeckRules>(); }

    void TwoDeckRules::SetCurrent(Ref<TwoDeckRules> rules) { TableRulesBase::SetCurrent(rules); }

    TwoDeckRules::ComponentRef TwoDeckRules::get_RecordPanel() { return get_View108()->recordPanel; }

    Ref<TwoDeckTableView> TwoDeckRules::get_View108()
    {
        // The cached view is used as long as the engine's conversion to bool accepts it; otherwise
        // the view is taken from the base again and cast, which gives null for a view of another
        // type.
        if (MorvaEngine::Object::op_Implicit(typedView))
            return typedView;
        typedView = As<TwoDeckTableView>(get_View());
        return typedView;
    }

    void TwoDeckRules::AttachView(Ref<TwoDeckTableView> view)
    {
        // Without this reset get_View108 could go on returning the earlier view after a new one is
        // attached.
        typedView = nullptr;
        set_View(view);
    }

    // [SECTION] The table record and its intake
    Ref<System::String> TwoDeckRules::CheckRecord(const TableRecord& r)
    {
        const CardList* lists[] = { &r.actorCards, &r.trickWinnerCards, &r.kitty };
        for (const CardList* list : lists)
            if (!TwoDeckListValid(*list))
                return TwoDeckText("card count " + std::to_string(list->count));
        // The lists of every seat are checked whatever playerCount says, because TrickPoints reads
        // the played cards of all of them.
        for (int32_t s = 1; s <= TableRecord::kSeatCount; ++s)
        {
            const SeatCards& seat = BySeat(r.seats, s);
            for (const CardList* list : std::initializer_list<const CardList*>{ &seat.hand, &seat.played, &BySeat(r.seatLists, s) })
                if (!TwoDeckListValid(*list))
                    return TwoDeckText("card count " + std::to_string(list->count));
        }
        if (r.leadPattern.count < 0 || r.leadPattern.count > PatternList::kCapacity)
            return TwoDeckText("pattern count " + std::to_string(r.leadPattern.count));
        if (r.playerCount > kMaxSeat)
            return TwoDeckText("player count " + std::to_string(r.playerCount));
        // Seat 0 passes as well as 1 to kMaxSeat, so a handler can meet a seat number that belongs
        // to no player.
        const int32_t seats[] = { r.actorSeat, r.trickWinnerSeat, r.declarerSeat, r.turnSeat, r.firstBidSeat };
        for (int32_t seat : seats)
            if (seat < 0 || seat > kMaxSeat)
                return TwoDeckText("seat " + std::to_string(seat));
        return nullptr;
    }

    // A queued message takes the same path as a live one, with the same checks; a null message is
    // skipped.
    void TwoDeckRules::HandleQueuedMessage(Ref<ReceivedMessage> message)
    {
        if (message.Get() != nullptr)
            OnTableData(message->Body);
    }

    void TwoDeckRules::StartTable()
    {
        // The queue is replayed before the reference to it is dropped.
        ReplayQueued();
        queuedMessages = nullptr;
    }

    // Checks a message in three stages: Base64, exact length, then counts and seats. The first
    // failure is logged and leaves the stored record as it was.
    void TwoDeckRules::OnTableData(StringRef text)
    {
        // Counts each message that arrives, including those rejected below.
        ++receivedCount;
        Ref<Array<uint8_t>> bytes = TwoDeckDecode(text);
        Ref<System::String> problem;
        if (bytes.Get() == nullptr)
            problem = TwoDeckText("not Base64");
        else if (bytes->get_Length() != records::LayoutOf<TableRecord>::kSize)
            problem = TwoDeckText("length " + std::to_string(bytes->get_Length()));
        if (problem.Get() == nullptr)
        {
            // The record is held locally until it passes, so the handlers and the view do not see
            // a rejected one.
            const TableRecord received = GameUtil::BytesToStruct<TableRecord>(bytes);
            problem = CheckRecord(received);
            if (problem.Get() == nullptr)
            {
                // Each deal starts a hand: the last hand's per-deal state goes before the new
                // record is taken (the view's start reset only the first).
                if (received.recordType == kDeal)
                    ResetDeal();
                // The handlers take no argument and read this member, so it must be set before
                // DispatchRecord.
                record = received;
                DispatchRecord();
                // The view is also told when a handler failed with a managed exception, because
                // DispatchRecord logs that and returns normally.
                if (Ref<TwoDeckTableView> view = get_View108(); view.Get() != nullptr)
                    view->OnRecordReceived();
            }
        }
        if (problem.Get() != nullptr)
            LevelLog::Error(System::String::Concat(TwoDeckText(texts::kBadRecordText), problem));
        // Runs for rejected messages as well as accepted ones.
        GameBase::HidePanels(nullptr);
    }

    void TwoDeckRules::DispatchRecord()
    {
        // Read outside the try block so that the log line in the catch can name the type.
        const int32_t type = record.recordType;
        try
        {
            switch (type)
            {
            case kSeatSync:
                // The seat value is saved before the handler runs, so savedBaseValue keeps the one
                // from before any change SyncSeat makes. The trump choice, burial, hand end and
                // reveal cases leave the saved value alone.
                savedBaseValue = mySeatValue;
                SyncSeat();
                break;
            case kDeal:
                savedBaseValue = mySeatValue;
                endFlag = false;
                OnDeal();
                break;
            case kBidding:
                savedBaseValue = mySeatValue;
                OnBidding();
                break;
            case kTrumpChoice:
                OnTrumpChoice();
                break;
            case kBurial:
                OnBurial();
                break;
            case kPlay:
                savedBaseValue = mySeatValue;
                // The turn and the points gained are worked out before ApplyPlay, so pointsGained
                // already belongs to this play when it runs.
                CountTurnAndPoints();
                ApplyPlay();
                break;
            case kHandEnd:
                get_View108()->OnHandEnd();
                break;
            case kDealReveal:
            {
                endFlag = true;
                Ref<TwoDeckTableView> view = get_View108();
                const int32_t seatObjects = get_SeatData()->get_Length();
                for (int32_t i = 0; i < seatObjects; ++i)
                {
                    // The markers take an index from 0 and PlaceSeatCards a position from 1.
                    ShowTrickMarkers(i, false);
                    view->PlaceSeatCards(i + 1);
                }
                OnDealReveal();
                break;
            }
            case kHandResult:
                savedBaseValue = mySeatValue;
                OnHandResult();
                break;
            // An unknown type runs no handler, but the record stays stored and the view is still
            // told.
            default:
                break;
            }
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            // A System::Exception is logged and ends here, so one failing handler does not stop
            // the intake; anything else is thrown on.
            if (As<System::Exception>(w.Exception()).Get() == nullptr)
                throw;
            LevelLog::Error(System::String::Concat(TwoDeckText(texts::kHandlerErrorText), System::ToString(type), TwoDeckText(texts::kHandlerErrorMiddle),
                                                   w.Exception()->get_Message()));
        }
    }

    void TwoDeckRules::CountTurnAndPoints()
    {
        RequestApi::get_Instance()->SetPlayerValueAtView(PlayerPosition(SeatToView(record.turnSeat)), kTurnValue, ViewSeatCount());
        // A record with zero points changes neither pointsGained nor lastAttackerPoints.
        if (record.attackerPoints > 0)
        {
            // An empty hand at seat 1 is taken as the end of the hand for everyone. The points of
            // the last trick are then left out of the gain: 65 points now, 40 before and 15 in the
            // trick give 65 - 15 - 40 = 10.
            const bool handOver = BySeat(record.seats, 1).hand.count == 0;
            pointsGained = record.attackerPoints - (handOver ? TrickPoints() : 0) - lastAttackerPoints;
            lastAttackerPoints = record.attackerPoints;
        }
    }

    // The own seat is read first, because view positions are counted from it.
    void TwoDeckRules::ResetAll()
    {
        RefreshMySeat();
        ResetTableUi();
        AfterSeatSync();
    }

    // Gives the card points of the current trick for the declarer's opponents: 0 when the declarer
    // took it, otherwise the points of the cards played by all seats.
    int32_t TwoDeckRules::TrickPoints() const
    {
        if (record.trickWinnerSeat == record.declarerSeat)
            return 0;
        int32_t points = 0;
        for (int32_t s = 1; s <= TableRecord::kSeatCount; ++s)
            points += TwoDeckCardPoints(BySeat(record.seats, s).played);
        return points;
    }

    // Turns a seat number into a view position counted from the own seat, which is position 1. The
    // result 0 means there is no position. Callers subtract one to index arrays, so they have to
    // pass a seat that exists.
    int32_t TwoDeckRules::SeatToView(int32_t seat)
    {
        if (mySeatValue <= 0)
            RefreshMySeat();
        const int32_t m = mySeatValue;
        if (playerCount == 4)
        {
            if (m == 1)
                return seat;
            if (m < 1 || m > 4 || seat < 1 || seat > 4)
                return 0;
            // Adding 4 keeps the remainder from going negative. From seat 3, seat 4 is at (4 - 3 +
            // 4) % 4 + 1 = 2, and seat 1 at (1 - 3 + 4) % 4 + 1 = 3.
            return (seat - m + 4) % 4 + 1;
        }
        if (playerCount == 3)
        {
            // Positions 1 (self), 2 (next) and 4 (previous); 3 is never used.
            static constexpr int32_t kThreeSeatViews[3][3] = { { 1, 2, 4 }, { 4, 1, 2 }, { 2, 4, 1 } };
            if (m < 1 || m > 3)
                return 0;
            if (m == 1)
                return seat == 1 ? 1 : seat == 2 ? 2 : 4;
            // The row is the own seat and the column the seat asked for: from seat 2, seat 1 is at
            // position 4, seat 2 at 1 and seat 3 at 2.
            return seat >= 1 && seat <= 3 ? kThreeSeatViews[m - 1][seat - 1] : 0;
        }
        return 0;
    }

    // Builds one number that ranks a card by group, then by order, then by suit among trumps. This
    // holds as long as kGroupWeight outweighs the order term and kOrderWeight outweighs the suit.
    int32_t TwoDeckRules::SortKey(const Card& card) const
    {
        // The group byte is read as signed, so 0xFF counts as -1 and sorts below group 0.
        const int32_t group = (int8_t)card.group;
        int32_t tie = 0;
        // Among trumps the suit separates cards of equal order. Without a trump suit they get the
        // same tie value, so cards of equal order but different suits have equal keys and may end
        // in either order.
        if (group == kTrumpGroup)
            tie = record.trumpSuit == kNoTrumpSuit ? kNoTrumpSuit : card.suit;
        return group * kGroupWeight + card.order * kOrderWeight + tie;
    }

    // Sorts in place, so another list or set that shares the card array sees the new order too.
    // Without ascending the highest key comes first.
    void TwoDeckRules::SortCards(CardList& list, bool ascending) const { TwoDeckSortCards(*this, list.cards, list.count, ascending); }

    void TwoDeckRules::SortCardSet(Ref<CardSet> set, bool ascending) const
    {
        if (set.Get() != nullptr)
            TwoDeckSortCards(*this, set->cards, set->count, ascending);
    }

    CardList TwoDeckRules::FindGroups(const CardList& list, int32_t size) const { return TwoDeckFindGroups(list.cards, list.count, size); }

    CardList TwoDeckRules::FindGroupsInSet(Ref<CardSet> set, int32_t size) const
    {
        return set.Get() == nullptr ? TwoDeckEmptyList() : TwoDeckFindGroups(set->cards, set->count, size);
    }

    CardList TwoDeckRules::FilterGroup(Ref<Array<Card>> cards, int32_t count, int32_t group) const
    {
        // Trump cards carry kTrumpGroup instead of their suit, so a request for the trump suit is
        // turned into one for that group. The cards found keep their order.
        if (group == record.trumpSuit)
            group = kTrumpGroup;
        CardList result = TwoDeckEmptyList();
        const int32_t n = TwoDeckValidCount(cards, count);
        for (int32_t i = 0; i < n; ++i)
            if (cards->at(i).group == group)
                TwoDeckAppend(result, cards->at(i));
        return result;
    }

    // Keeps the cards that have a neighbour one order higher or lower in the same group. Orders 3,
    // 4 and 6 give 3 and 4; orders 3, 3 and 4 give all three, since each copy is judged on its
    // own. No sorting is needed.
    CardList TwoDeckRules::FindRunNeighbours(Ref<Array<Card>> cards, int32_t count)
    {
        CardList result = TwoDeckEmptyList();
        const int32_t n = TwoDeckValidCount(cards, count);
        if (n < 2)
            return result;
        for (int32_t i = 0; i < n; ++i)
        {
            const Card& a = cards->at(i);
            for (int32_t j = 0; j < n; ++j)
            {
                const Card& b = cards->at(j);
                if (j != i && a.group == b.group && (a.order - b.order == 1 || b.order - a.order == 1))
                {
                    TwoDeckAppend(result, a);
                    // One neighbour is enough; going on would add the same card twice when it has
                    // one on both sides.
                    break;
                }
            }
        }
        return result;
    }

    // Removes the first matching card and reports whether there was one. With two identical cards
    // in the list, one stays.
    bool TwoDeckRules::RemoveCard(CardList& list, Card card)
    {
        const int32_t n = TwoDeckValidCount(list.cards, list.count);
        for (int32_t i = 0; i < n; ++i)
        {
            if (!SameCard(list.cards->at(i), card))
                continue;
            // The later cards move down one place, so the order is kept. The slot behind the new
            // end still holds its old card, and count alone marks the end.
            for (int32_t j = i; j + 1 < n; ++j)
                list.cards->at(j) = list.cards->at(j + 1);
            list.count = n - 1;
            return true;
        }
        return false;
    }

    // A list with no card or a single one counts as the same group, so a caller that needs cards
    // must test the count itself.
    bool TwoDeckRules::AllSameGroup(const CardList& list)
    {
        const int32_t n = TwoDeckValidCount(list.cards, list.count);
        for (int32_t i = 1; i < n; ++i)
            if (list.cards->at(i).group != list.cards->at(0).group)
                return false;
        return true;
    }

    // The distance has a sign: orders 7 and 5 give 2, and 5 and 7 give -2. Cards of different
    // groups give kOtherGroupDistance, which callers must test for before using the result as a
    // distance.
    int32_t TwoDeckRules::OrderDistance(Card a, Card b) { return a.group == b.group ? a.order - b.order : kOtherGroupDistance; }

    Ref<System::String> TwoDeckRules::CardText(int32_t packed)
    {
        const uint32_t bits = (uint32_t)packed;
        // The lowest byte comes first and the top byte is signed: 0xFF010203 gives 3, 2, 1 and -1.
        const int32_t parts[4] = { (int32_t)(bits & 0xFF), (int32_t)(bits >> 8 & 0xFF), (int32_t)(bits >> 16 & 0xFF), (int32_t)(int8_t)(bits >> 24) };
        std::string text;
        for (int32_t i = 0; i < 4; ++i)
            text += std::string(texts::kCardTexts[i]) + std::to_string(parts[i]);
        return TwoDeckText(text);
    }

    Ref<System::String> TwoDeckRules::CardsText(Ref<Array<Card>> cards, int32_t count)
    {
        // The head shows count as it was passed, while the items stop at the valid cards, so the
        // two can differ; a null array gives the head alone.
        std::string text = std::to_string(count) + texts::kCardsHead;
        const int32_t n = TwoDeckValidCount(cards, count);
        for (int32_t i = 0; i < n; ++i)
        {
            const Card& c = cards->at(i);
            text += texts::kCardsItem + std::to_string(c.suit) + texts::kCardsSeparator + std::to_string(c.face) + texts::kCardsSeparator + std::to_string(c.group) +
                    texts::kCardsSeparator + std::to_string(c.order);
        }
        return TwoDeckText(text);
    }

    // Suits 1 to 4 have names; any other number gives an empty text, not null.
    Ref<System::String> TwoDeckRules::SuitName(int32_t suit) { return TwoDeckText(suit >= 1 && suit <= 4 ? texts::kSuitNames[suit - 1] : ""); }

    // Sorts the inclusive range first to last ascending and moves index along with keys. A range
    // of one place or none returns before the bounds are checked.
    void TwoDeckRules::SortKeys(Ref<Array<int32_t>> keys, Ref<Array<int32_t>> index, int32_t first, int32_t last)
    {
        if (first >= last)
            return;
        // Every position of the range must exist in both arrays.
        if (first < 0 || last >= keys->get_Length() || last >= index->get_Length())
            quorax::ThrowArgument("SortKeys: the range is outside the arrays");
        TwoDeckSortKeys(keys->data(), index->data(), first, last);
    }
}

// These blocks refer to members by name, so renaming one in its class means renaming it here as
// well.
QUORAX_REGISTER(game::twodeck::CardSet, game::kGameImage)
{
    QUORAX_FIELD(cards);
    QUORAX_FIELD(count);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<Array<game::twodeck::Card>>, int32_t);
    QUORAX_METHOD(ToList);
}

QUORAX_REGISTER(game::twodeck::CardStack, game::kGameImage)
{
    QUORAX_FIELD(cards);
    QUORAX_FIELD(top);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::twodeck::CardPile, game::kGameImage)
{
    QUORAX_FIELD(cards);
    QUORAX_FIELD(count);
    QUORAX_CONSTRUCTOR();
}

// The parts add up to the whole: total is contractScore plus bonusA, bonusB and bonusC, as
// OnHandResult fills them.
QUORAX_REGISTER(game::twodeck::SeatResult, game::kGameImage)
{
    QUORAX_FIELD(total);
    QUORAX_FIELD(bonusA);
    QUORAX_FIELD(bonusB);
    QUORAX_FIELD(bonusC);
    QUORAX_FIELD(contractScore);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::twodeck::TwoDeckRules, game::kGameImage)
{
    QUORAX_FIELD(typedView);
    QUORAX_FIELD(viewLink);
    // Running totals of a seated room by view position, brought in line with the round history by
    // OnHandResult.
    QUORAX_FIELD(roomTotals);
    QUORAX_FIELD(spareSeatInts);
    QUORAX_FIELD(bidPanel);
    QUORAX_FIELD(trumpPanel);
    QUORAX_FIELD(waitingPanel);
    QUORAX_FIELD(buryButton);
    QUORAX_FIELD(concedeButton);
    QUORAX_FIELD(declarerMarks);
    QUORAX_FIELD(trumpSuitItem);
    QUORAX_FIELD(pointCardItems);
    QUORAX_FIELD(trumpInfoObjects);
    QUORAX_FIELD(passMarkers);
    QUORAX_FIELD(infoPanel);
    QUORAX_FIELD(handCardItems);
    QUORAX_FIELD(kittyPanel);
    QUORAX_FIELD(kittySlots);
    QUORAX_FIELD(revealFrames);
    QUORAX_FIELD(phaseObjects);
    QUORAX_FIELD(bidValueMarkers);
    QUORAX_FIELD(bidEffects);
    QUORAX_FIELD(pointsPopup);
    QUORAX_FIELD(openingLimitLabel);
    QUORAX_FIELD(waitObjects);
    // SeatToView knows 3 and 4 only and gives 0 for any other count.
    QUORAX_FIELD(playerCount);
    QUORAX_FIELD(compactLayoutLimit);
    QUORAX_FIELD(wideLayoutLimit);
    QUORAX_FIELD(lowThresholdRule);
    QUORAX_FIELD(record);
    QUORAX_FIELD(savedBaseValue);
    QUORAX_FIELD(savedLeadGroup);
    QUORAX_FIELD(shownBids);
    QUORAX_FIELD(trumpCountByView);
    QUORAX_FIELD(clearSeatMarks);
    QUORAX_FIELD(noTrumpLatch);
    QUORAX_FIELD(trumpPairsByView);
    QUORAX_FIELD(bindValue);
    // Indexed by view position minus one and including the bonus transfers, unlike the contract
    // share in SeatResult.
    QUORAX_FIELD(dealTotals);
    QUORAX_FIELD(dealPartC);
    QUORAX_FIELD(dealPartB);
    QUORAX_FIELD(bonusTotals);
    // The plain seatValuesA counts by view position, including zero and negative ones.
    QUORAX_FIELD(revealCounts);
    QUORAX_FIELD(revealedCards);
    QUORAX_FIELD(handState);
    QUORAX_FIELD(showAllowed);
    QUORAX_FIELD(autoPlay);
    QUORAX_FIELD(spare696);
    // The outer index runs to playerCount, not to kSeats, so a loop over the view positions does
    // not fit it.
    QUORAX_FIELD(trickHistory);
    QUORAX_FIELD(historyPage);
    QUORAX_FIELD(trickIndex);
    QUORAX_FIELD(pointCards);
    QUORAX_FIELD(kittyFlag);
    QUORAX_FIELD(kittyDelay);
    QUORAX_FIELD(spareInts1);
    QUORAX_FIELD(spareInts2);
    QUORAX_FIELD(seatRefreshTicks);
    QUORAX_FIELD(bidEffectCount);
    QUORAX_FIELD(seatWaitValues);
    QUORAX_FIELD(bidReachedShown);
    QUORAX_FIELD(bidReachedState);
    QUORAX_FIELD(pointFlag);
    QUORAX_FIELD(lastAttackerPoints);
    QUORAX_FIELD(pointsGained);
    QUORAX_FIELD(spare796);
    QUORAX_FIELD(pointEffectShown);
    QUORAX_FIELD(panelMoveFlag);
    QUORAX_FIELD(handLaidOut);
    QUORAX_FIELD(chatCooldown);
    // Set by the reveal record and cleared by the next deal.
    QUORAX_FIELD(endFlag);
    QUORAX_FIELD(compactApplied);
    QUORAX_FIELD(wideApplied);
    QUORAX_FIELD(laidOutCount);
    QUORAX_FIELD(layoutTicks);
    QUORAX_FIELD(spare828);
    QUORAX_FIELD(spareInts3);
    QUORAX_FIELD(resultCoins);
    QUORAX_FIELD(resultNames);
    QUORAX_FIELD(resultIsDeclarer);
    QUORAX_FIELD(roomRuleText);
    QUORAX_FIELD(seatResults);
    QUORAX_FIELD(outcomeLineNames);
    QUORAX_FIELD(receivedCount);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(SetCurrent);
    QUORAX_METHOD(get_View108);
    QUORAX_METHOD(AttachView);
    QUORAX_METHOD(get_RecordPanel);
    QUORAX_METHOD(OnTableData);
    QUORAX_METHOD(DispatchRecord);
    QUORAX_METHOD(TrickPoints);
    QUORAX_METHOD(SeatToView);
    QUORAX_METHOD(GetOrCreate);
    QUORAX_METHOD(SetTableKind);
    QUORAX_METHOD(GetTableTitle);
    QUORAX_METHOD(SplitDigits);
    QUORAX_METHOD(Release);
    QUORAX_METHOD(EmptyHook);
    QUORAX_METHOD(CheckRecord);
    QUORAX_METHOD(OnTableEnter);
    QUORAX_METHOD(ResetTable);
    QUORAX_METHOD(ReadRuleDigits);
    QUORAX_METHOD(OnSeated);
    QUORAX_METHOD(OnSeatedChanged);
    QUORAX_METHOD(HandleQueuedMessage);
    QUORAX_METHOD(ResetDeal);
    QUORAX_METHOD(SetAllActive);
    QUORAX_METHOD(OnPlayersInfo);
    QUORAX_METHOD(OnWaitingState);
    QUORAX_METHOD(SyncSeat);
    QUORAX_METHOD(OnDeal);
    QUORAX_METHOD(OnBidding);
    QUORAX_METHOD(OnTrumpChoice);
    QUORAX_METHOD(OnBurial);
    QUORAX_METHOD(ApplyPlay);
    QUORAX_METHOD(OnDealReveal);
    QUORAX_METHOD(OnHandResult);
    QUORAX_METHOD(ShowTrickMarkers);
    QUORAX_METHOD(ResetTableUi);
    QUORAX_METHOD(ResetAll);
    QUORAX_METHOD(SortCards);
    QUORAX_METHOD(SortCardSet);
    QUORAX_METHOD(FindGroups);
    QUORAX_METHOD(FindGroupsInSet);
    QUORAX_METHOD(FilterGroup);
    QUORAX_METHOD(FindRunNeighbours);
    QUORAX_METHOD(RemoveCard);
    QUORAX_METHOD(AllSameGroup);
    QUORAX_METHOD(SameCard);
    QUORAX_METHOD(SameSuit);
    QUORAX_METHOD(OrderDistance);
    QUORAX_METHOD(CardText);
    QUORAX_METHOD(CardsText);
    QUORAX_METHOD(SuitName);
    QUORAX_METHOD(SortKeys);
    QUORAX_METHOD(ExtractRuns);
    QUORAX_METHOD(DecomposeLead);
    QUORAX_METHOD(MatchPattern);
    QUORAX_METHOD(SamePatternShape);
    QUORAX_METHOD(NoOtherSeatHasTrump);
    QUORAX_METHOD(CanPlay);
    QUORAX_METHOD(SendRecord);
    QUORAX_METHOD(SendPlay);
    QUORAX_METHOD(SendKitty);
    QUORAX_METHOD(SubmitRaised);
    QUORAX_METHOD(IsSelectionPlayable);
    QUORAX_METHOD(HasEightRaised);
    QUORAX_METHOD(RefreshPlayButton);
    QUORAX_METHOD(LayoutHand);
    QUORAX_METHOD(LayOutHandGroup);
    QUORAX_METHOD(ShowPointCards);
    QUORAX_METHOD(SetCardSprite);
    QUORAX_METHOD(SetObjectTexture);
    QUORAX_METHOD(SetObjectSprite);
    QUORAX_METHOD(SetSharedMaterial);
    QUORAX_METHOD(IsObjectMissing);
    QUORAX_METHOD(SetActiveIfAllowed);
    QUORAX_METHOD(SpreadOffset);
    QUORAX_METHOD(CollectRaised);
    QUORAX_METHOD(RaiseBidChoice);
    QUORAX_METHOD(LowerBidChoice);
    QUORAX_METHOD(BidMultiplier);
    QUORAX_METHOD(RecordMultiplier);
    QUORAX_METHOD(MultiplierName);
    QUORAX_METHOD(SendBid);
    QUORAX_METHOD(SendTrump);
    QUORAX_METHOD(SendHighBidRequest);
    QUORAX_METHOD(CheckBidReached);
    QUORAX_METHOD(LeaveTable);
    QUORAX_METHOD(SendReadyIfIdle);
    QUORAX_METHOD(ScoreSteps);
    QUORAX_METHOD(ScoreStepsAlt);
    QUORAX_METHOD(HighBidThreshold);
    QUORAX_METHOD(BidTier);
    QUORAX_METHOD(ShowBidChoices);
    QUORAX_METHOD(SetBidButton);
    QUORAX_METHOD(RefreshSeatBonusHint);
    QUORAX_METHOD(IsHighBid);
    QUORAX_METHOD(PlaceKittyMarker);
    QUORAX_METHOD(RefreshKitty);
    QUORAX_METHOD(UpdateTrumpCounts);
    QUORAX_METHOD(TrickSlot);
    QUORAX_METHOD(SuggestPlay);
    QUORAX_METHOD(PlayCardsVoice);
    QUORAX_METHOD(PlayOutcomeLine);
    QUORAX_METHOD(KittyPoints);
    QUORAX_METHOD(ApplyToAllSeats);
    QUORAX_METHOD(IsLastTrickTrumpedByOpponents);
    QUORAX_METHOD(IsUserDeclarer);
    QUORAX_METHOD(Rebind);
    // Takes an index from 0, one less than the position SeatToView returns.
    QUORAX_METHOD(RoomHistorySum);
    QUORAX_METHOD(Tick);
    QUORAX_METHOD(ShowKittyAgain);
    QUORAX_METHOD(RefreshSeatStates);
    QUORAX_METHOD(OnSeatAutoPlay);
    QUORAX_METHOD(AutoPlayStep);
    QUORAX_METHOD(LastCardOf);
    QUORAX_METHOD(LastEightOf);
    QUORAX_METHOD(ChooseFollow);
    QUORAX_METHOD(IsSeatedTable);
}
