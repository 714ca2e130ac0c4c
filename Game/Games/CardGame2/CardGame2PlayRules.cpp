// Card table game 2: the play checks against the table (CanBeat, the room's restriction on
// breaking up big groups), the picked cards written into currentPlay and the whole state
// sent, for my hand and for my partner's laid-open hand.
#include "Game/Games/CardGame2/CardGame2Rules.h"

#include <algorithm>

#include "Game/Common/GameUtil.h"
#include "Game/Common/HandCard.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame2/CardGame2Texts.h"
#include "Game/Games/CardGame2/CardText.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame2
{
    using System::String;
    using StringRef = Ref<String>;

    namespace
    {
        StringRef PlayText(const char* text) { return StringRef(QuoraxStringNew(text)); }
        StringRef Separator() { return String::Create(TableRulesBase::kSeparator, 1); }
        // Rank arrays are indexed directly by rank, so only ranks 0 to 19 fit and both joker ranks
        // must stay below this.
        constexpr int32_t kRankSlots = 20;
        constexpr int32_t kBigGroup = 7;  // cards of one rank that make a group the restriction keeps whole
    }

    // [SECTION] Playing the picked cards
    void CardGame2Rules::PlaySelected() { PlayPicked(false); }

    void CardGame2Rules::PlayPartnerSelected() { PlayPicked(true); }

    // Each refusal returns before the send, so a play that fails a check never goes out. With
    // nothing picked n and first stay 0 and the beat check refuses; a pass goes through
    // SendPlay(false) instead.
    void CardGame2Rules::PlayPicked(bool partner)
    {
        const int32_t m = MySeat();
        const int32_t actor = partner ? PartnerOf(m) : m;
        // Declared outside the try so that the catch can log what was picked; it is still empty if
        // the failure came during the collecting loop.
        StringRef trace = String::Empty();
        try
        {
            const HandCards row = partner ? partnerHandCards : myHandCards;
            StringRef text = String::Empty();
            int32_t n = 0, first = 0, smallJokers = 0, bigJokers = 0;
            bool mixed = false;
            for (int32_t i = 0; row.Get() != nullptr && i < row->get_Length(); ++i)
            {
                const Ref<HandCard>& card = row->at(i);
                if (!MorvaEngine::Object::op_Implicit(card) || card->selected != 1)
                    continue;
                ++n;
                // The first picked card sets the rank that is compared with the table, and 0 means
                // none yet. Picks of 5, 5 and 7 give first 5 and mixed true, which is refused
                // below unless optionA is on.
                if (first == 0)
                    first = card->rank;
                else if (card->rank != first)
                    mixed = true;
                if (card->rank == first)
                {
                    smallJokers += card->rank == kSmallJoker ? 1 : 0;
                    bigJokers += card->rank == kBigJoker ? 1 : 0;
                }
                const StringRef code = System::ToString(card->cardId);
                text = String::IsNullOrEmpty(text) ? code : String::Concat(text, Separator(), code);
            }
            trace = String::Concat(System::ToString(n), Separator(), text);
            playLog = String::Concat(PlayText(partner ? texts::kPlayLogPartner : texts::kPlayLogMine), text);
            if (!CanAct(actor, text))
                return;
            if (n == kBombSize && bigJokers == 1 && smallJokers == 3)
                LevelLog::Warning(PlayText(texts::kJokerBomb));
            if (mixed && options.optionA == 0)
            {
                LevelLog::Warning(PlayText(texts::kMixedRanks));
                return;
            }
            Bytes field;
            // Encodes the ids before any play field is written, so a selection too long for the
            // field leaves currentPlay as it was.
            if (!CardText::WriteText(text, field))
            {
                LevelLog::Warning(PlayText(texts::kTooManyCards));
                return;
            }
            // No play lies on the table to be answered, so the texts shown for the seats start
            // empty again.
            if (String::IsNullOrEmpty(CardText::Read(state.lastPlay.cardText)))
                state.seatPlayTexts = Array<uint8_t>::New(CardGame2StateRecord::kSeatTextBytes);
            const int32_t L = state.lastPlay.cardCount, R = state.lastPlay.rank;
            // Below kBombSize the count must match and the rank be higher: against 2 cards of rank
            // 9, two 9s or any three cards fail and two 10s pass. From kBombSize up, more cards
            // beat fewer whatever the rank, and an equal count again needs a higher rank. With L
            // at 0 any real selection passes.
            const bool refused = n < kBombSize ? (n == L && first <= R) || (n != L && L > 0) : n < L || (n == L && first <= R);
            if (refused)
            {
                LevelLog::Warning(PlayText(texts::kCannotBeat));
                return;
            }
            if (!String::IsNullOrEmpty(text))
            {
                CardGame2PlayRecord& play = state.currentPlay;
                play.seat = actor;
                play.cardCount = n;
                play.rank = first;
                // countByte and textCapacity are only cleared here; SendPicked fills them from the
                // count and field just before the state is copied.
                play.countByte = 0;
                play.cardText = field;
                play.textCapacity = 0;
                if (n > L || (n == L && first > R))
                    AdvanceSeatCardsLocation((uint8_t)actor);
            }
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            // A half-written state would be adopted by every peer: nothing is sent.
            Ref<System::Exception> e = As<System::Exception>(w.Exception());
            Ref<Array<StringRef>> parts = Array<StringRef>::New(8);
            parts->at(0) = PlayText(texts::kPlayFailed);
            parts->at(1) = System::ToString((int32_t)state.phase);
            parts->at(2) = PlayText(texts::kTraceLabel);
            parts->at(3) = trace;
            parts->at(4) = PlayText(texts::kErrorLabel);
            parts->at(5) = e.Get() != nullptr ? e->get_Message() : String::Empty();
            parts->at(6) = PlayText(texts::kDiagnosticLabel);
            parts->at(7) = System::ToString(diagnosticValue);
            MorvaEngine::Debug::LogError(String::Concat(parts));
            return;
        }
        // Passes true because the checks are done; false would make SendPicked wipe the play
        // written above.
        SendPicked(partner, true);
    }

    // false sends a pass: SendPicked empties the play and makes the turn check itself.
    void CardGame2Rules::SendPlay(bool validated) { SendPicked(false, validated); }

    void CardGame2Rules::SendPartnerPlay(bool validated) { SendPicked(true, validated); }

    void CardGame2Rules::SendPicked(bool partner, bool validated)
    {
        const int32_t m = MySeat();
        const int32_t actor = partner ? PartnerOf(m) : m;
        CardGame2PlayRecord& play = state.currentPlay;
        if (!validated)
        {
            playLog = String::Empty();
            play.seat = actor;
            play.cardCount = 0;
            play.rank = 0;
            play.cardText = CardText::Empty();
            // An empty text always passes the card check, so for a pass this tests only the turn
            // and whether a play is already out. currentPlay has been emptied by now even if the
            // answer is no.
            if (!CanAct(actor, String::Empty()))
                return;
        }
        // The seat that leads has nothing to pass on, so it must put down cards.
        if (state.lastPlay.cardCount == 0 && play.cardCount == 0)
        {
            LevelLog::Warning(PlayText(texts::kLeadingPass));
            return;
        }
        const int32_t fullHand = partner && options.optionA != 0 ? kFullHandOptionA : kFullHand;
        // My count still at a full hand means play is only starting. The phase has to change
        // before the state is copied into the record, so that the receivers get it too.
        if (m >= 1 && state.cardsLeft.Get() != nullptr && state.cardsLeft->at(m - 1) == fullHand)
            state.phase = kPlayPhase;
        // Both bytes must be set before full.state = state, or the record would carry the zeros
        // left by PlayPicked. textCapacity is the length of the whole field, not of the text in
        // it.
        play.countByte = (uint8_t)play.cardCount;
        play.textCapacity = (uint8_t)(play.cardText.Get() != nullptr ? play.cardText->get_Length() : 0);
        CardGame2FullStateRecord full{};
        CardGame2FullStateRecord::Init(full);
        full.state = state;
        full.cardTable.entries = cards;
        // Raising the counter blocks further plays through CanAct until a full state resets it.
        // CanBeat decides only this; the record goes out either way.
        if (CanBeat(actor))
            playCounter += 1;
        SendRecord(full);
    }

    // [SECTION] The checks
    bool CardGame2Rules::CheckCardText(int32_t seat, StringRef text)
    {
        if (String::IsNullOrEmpty(text))
            return true;
        Ref<Array<StringRef>> parts = text->Split(kSeparator);
        bool all = true;
        for (int32_t p = 0; all && p < parts->get_Length(); ++p)
        {
            const int32_t code = ParseNumberAt(parts->at(p), 0);
            bool found = false;
            for (int32_t i = 0; !found && cards.Get() != nullptr && i < cards->get_Length(); ++i)
                found = cards->at(i).cardCode == code;
            all = found;
        }
        if (all)
            return true;
        const bool mine = seat == MySeat();
        // Only my own hand goes into the log: no log line writes another seat's cards.
        StringRef hand = mine ? HandCardIdsText(seat) : String::Empty();
        Ref<Array<StringRef>> line = Array<StringRef>::New(6);
        line->at(0) = PlayText(texts::kUnknownCard);
        line->at(1) = System::ToString(seat);
        line->at(2) = PlayText(texts::kUnknownCardHand);
        line->at(3) = hand;
        line->at(4) = PlayText(texts::kDiagnosticLabel);
        line->at(5) = System::ToString(diagnosticValue);
        LevelLog::Error(String::Concat(line));
        // The hand is laid out again after an unknown card, so that what is on screen follows the
        // current table.
        if (mine)
            LayoutMyHand();
        else
            LayoutPartnerHand();
        return false;
    }

    // The card check stands first, so an unknown card is logged and the hand laid out again even
    // when it is not this seat's turn.
    bool CardGame2Rules::CanAct(int32_t seat, StringRef text) { return CheckCardText(seat, text) && playCounter < 1 && state.turnSeat == seat; }

    // Sums up the picked cards: n counts them, low is the lowest rank, and signature adds 1 for
    // each different plain rank, 10 for small jokers and 100 for big ones, however many of each.
    // Two cards of one plain rank and a small joker give n 3 and signature 11. No picks leave all
    // three at 0.
    void CardGame2Rules::SelectionOf(int32_t seat, int32_t& n, int32_t& low, int32_t& signature)
    {
        bool present[kRankSlots] = {};
        n = 0;
        const HandCards row = RowOf(seat);
        for (int32_t i = 0; row.Get() != nullptr && i < row->get_Length(); ++i)
        {
            const Ref<HandCard>& card = row->at(i);
            if (!MorvaEngine::Object::op_Implicit(card) || card->cardId == 0 || card->selected == 0)
                continue;
            if (card->rank >= 0 && card->rank < kRankSlots)
                present[card->rank] = true;
            ++n;
        }
        low = 0;
        signature = 0;
        // Goes from the highest rank down, so the last rank written to low is the lowest one
        // present.
        for (int32_t r = kBigJoker; r >= kLowestRank; --r)
        {
            if (!present[r])
                continue;
            low = r;
            signature += r <= kHighestPlain ? 1 : r == kSmallJoker ? 10 : r == kBigJoker ? 100 : 0;
        }
    }

    bool CardGame2Rules::CanBeat(int32_t seat)
    {
        int32_t n = 0, low = 0, signature = 0;
        SelectionOf(seat, n, low, signature);
        const int32_t L = state.lastPlay.cardCount;
        if (options.optionA == 0)
        {
            // Decided before the restriction, so this group is never held back by it. As low is
            // the lowest rank picked, all of its cards rank 17 or more.
            if (n == kBombSize && L <= kBombSize && low >= 17)
                return true;
        }
        else if (signature == 110)
            return false;
        if (IsRestrictedPlay(seat, n, low, signature))
            return false;
        if (n > 0 && L == 0)
            return true;
        if (n < L)
            return false;
        if (n == L)
            return low > state.lastPlay.rank;
        // More cards than the table win only from 4 up: 3 against 2 fails, while 4 against 2 and 6
        // against 5 both win.
        return n > 3;
    }

    // True means the play would break up a group of kBigGroup or more cards. The counts come from
    // listA and listB, which GroupHand fills, so the hand must have been grouped since it last
    // changed.
    bool CardGame2Rules::IsRestrictedPlay(int32_t seat, int32_t n, int32_t low, int32_t signature)
    {
        if (options.optionC == 0)
            return false;
        const int32_t mine = MySeat();
        int32_t counts[kRankSlots] = {};
        const Ints source = seat == mine ? listA : seat == PartnerOf(mine) ? listB : Ints();
        for (int32_t r = 0; source.Get() != nullptr && r < kRankSlots && r < source->get_Length(); ++r)
            counts[r] = source->at(r);
        const int32_t J = counts[kSmallJoker] + counts[kBigJoker];
        int32_t M = 0;
        for (int32_t r = kLowestRank; r <= kHighestPlain; ++r)
            M = std::max(M, counts[r]);
        // With optionA on, jokers can complete a group, so each one held lowers the bar: 2 jokers
        // make 5 cards of a rank count as a big group.
        const int32_t T = options.optionA != 0 ? kBigGroup - J : kBigGroup;
        const int32_t atLow = low >= 0 && low < kRankSlots ? counts[low] : 0;
        auto jokerPairs = [&]() {
            if (signature == 110)
                return true;
            // One plain rank with one kind of joker. Holding 5 of the rank and 2 jokers makes 7,
            // so playing 4 of them is restricted, while playing 7 keeps the group whole and is
            // allowed.
            if (signature == 11 || signature == 101)
            {
                if (n > 6)
                    return false;
                return atLow + J >= kBigGroup || M + J >= kBigGroup;
            }
            return false;
        };
        auto allKinds = [&]() {
            // 111 and up means both kinds of joker with at least one plain rank. Anything less is
            // left to jokerPairs.
            if (signature >= 111)
            {
                if (n > 6)
                    return false;
                return atLow + J > 6 || M + J >= kBigGroup;
            }
            return jokerPairs();
        };
        if (low <= kHighestPlain)
        {
            int32_t K = 0;
            for (int32_t r = kLowestRank; r <= kHighestPlain; ++r)
                K += counts[r] >= T ? 1 : 0;
            // Applies only when a single rank reaches T. With 2 jokers under optionA, ranks of 5
            // and 3 restrict a small play from the 5, but ranks of 5 and 5 do not, and the tests
            // below decide.
            if (K == 1 && n <= 6 && atLow >= T)
                return true;
            if (signature == 1)
                return n < kBigGroup && atLow > 6;
            return allKinds();
        }
        if (options.optionA == 0)
            return false;
        if (signature == 1)
            return n < kBigGroup && atLow > 6;
        if (signature == 110)
            return true;
        if (signature == 10 || signature == 100)
        {
            // Restricted if spending n jokers would leave the largest plain group short of
            // kBigGroup. With M 6 and J 2 there is one joker to spare: playing 1 is allowed,
            // playing 2 is not. From M 8 on the group stands without jokers.
            if (M < 8 && M + J > 6 && M + J - kBigGroup < n)
                return true;
            return jokerPairs();
        }
        return allKinds();
    }

    void CardGame2Rules::GroupHand(int32_t seat, bool descending)
    {
        if (seat < 1 || seat > kSeatCount)
            return;
        GroupIntoColumns(seat, true, descending);
        const int32_t mine = MySeat();
        const Ints target = seat == mine ? listA : seat == PartnerOf(mine) ? listB : Ints();
        // Another seat's hand is still grouped above; it just has no count list to fill.
        if (target.Get() == nullptr)
            return;
        // Cleared first, because the columns name only ranks still in the hand and a rank played
        // out would otherwise keep its old count.
        for (int32_t r = 0; r < target->get_Length(); ++r)
            target->at(r) = 0;
        for (int32_t c = 0; c < kColumns; ++c)
        {
            const HandColumn& column = ColumnAt(seat, c);
            // Rank 0 columns are skipped and the upper test keeps the index inside the list. A
            // column of rank 8 with 5 cards sets entry 8 to 5.
            if (column.rank > 0 && column.rank < target->get_Length())
                target->at(column.rank) = column.count;
        }
    }
}
