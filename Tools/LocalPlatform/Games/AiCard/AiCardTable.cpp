/*
 * Runs a three-seat landlord deal as a state machine held in the table's own fields, and tells the
 * seats of each change with a complete record built from that state. A client's message goes
 * through Judge, which changes nothing and yields a move; Apply then checks that move again,
 * changes the state and sends the new records. Bots skip Judge: BotMove picks a move for Apply to
 * check. Bidding must settle a landlord before the choice phase, and three choices before play. An
 * emptied hand sets m_Over, which Settle, Spring and EndHand need before they give a result. Seats
 * are numbered from 1, with 0 meaning nobody.
 */
#include "Tools/LocalPlatform/Games/AiCard/AiCardTable.h"

#include <algorithm>

#include "Game/Session/Pack/PackMemberNames.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/Games/AiCard/AiCardLibrary.h"
#include "Tools/LocalPlatform/Games/AiCard/AiCardMoves.h"
#include "Tools/LocalPlatform/Games/Landlord/LandlordCards.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"

namespace aicardhost
{
    namespace
    {
        using tablehost::Judgement;
        using tablehost::Verdict;

        // Both library calls are compared with exactly this value, so any other answer counts as a
        // no.
        constexpr int32_t kLibraryYes = 1;
        // Base64 turns three bytes into four characters, so 1608 bytes become 4 * 536 = 2144
        // characters. Judge refuses longer text before spending any work on decoding it.
        constexpr size_t kLongestRecordText = 4 * ((kRecordBytes + 2) / 3);

        // The notice is the text Refuse sends to the player; the reason is a separate description
        // that Refuse does not send.
        Judgement Refused(const char* reason, const char* notice)
        {
            Judgement j;
            j.verdict = Verdict::kRefused;
            j.reason = reason;
            j.notice = notice;
            return j;
        }

        Judgement Move(int32_t kind, std::vector<int32_t> values)
        {
            Judgement j;
            j.verdict = Verdict::kMove;
            j.move.kind = kind;
            j.move.values = std::move(values);
            return j;
        }

        bool CardsOfText(const std::string& packed, std::vector<int32_t>* values) { return SplitCards(UnpackText(packed), values); }
    }

    AiCardTable::AiCardTable() = default;

    // [SECTION] Deals
    void AiCardTable::Deal(tablehost::DealRandom& random, tablehost::Outbox& out)
    {
        std::vector<int> values;
        for (int v = 1; v <= kDeckCards; ++v)
            values.push_back(v);
        // The deck starts in the fixed order 1 to 54, so the shuffled order depends on the host's
        // random stream alone. The next number of that stream seeds m_Random, which shuffles the
        // deals that follow an abandoned one.
        tablehost::Shuffle(random, values);
        DealValues(std::vector<int32_t>(values.begin(), values.end()), random.Next(), out);
    }

    void AiCardTable::DealValues(const std::vector<int32_t>& deck, uint64_t seed, tablehost::Outbox& out)
    {
        m_Random = tablehost::DealRandom(seed);
        StartDeal(deck, out);
    }

    void AiCardTable::StartDeal(const std::vector<int32_t>& deck, tablehost::Outbox& out)
    {
        // Everything that belongs to one deal is reset here, because an abandoned deal comes
        // straight back to this method. Only m_Deals and m_Random carry over from deal to deal.
        m_Cards = {};
        m_Bottom.clear();
        for (size_t i = 0; i < m_Cards.size() && i < deck.size(); ++i)
        {
            CardInfo& c = m_Cards[i];
            c.value = deck[i];
            c.strength = (uint8_t)StrengthOf(deck[i]);
            // Integer division deals in blocks: indexes 0 to 16 give 0 (seat 1), 17 to 33 give 1
            // (seat 2), 34 to 50 give 2 (seat 3). Indexes 51 to 53 give 3, which is no seat, so
            // those cards keep owner 0 and go to the bottom.
            const int dealt = (int)i / kHandCards;
            c.owner = (uint8_t)(dealt < kSeats ? dealt + 1 : 0);
            if (dealt >= kSeats)
                m_Bottom.push_back(deck[i]);
        }
        ++m_Deals;
        // The first bidder moves on by one seat a deal: deals 1, 2, 3 and 4 start with seats 1, 2,
        // 3 and 1. Abandoned deals are counted as well, so the redeal starts with the next seat.
        m_FirstBid = (m_Deals - 1) % kSeats + 1;
        m_PhaseCode = kPhaseBiddingStarts;
        m_Over = false;
        m_Turn = m_FirstBid;
        m_HighBid = m_Bidder = m_Bids = 0;
        m_LastBidSeat = m_LastBid = m_LastChoiceSeat = m_LastChoice = 0;
        m_Choices = m_Doubles = m_Landlord = m_Bombs = m_Winner = 0;
        m_Plays.assign(kSeats, 0);
        m_Play = {};
        m_Standing = {};
        ToAll(out);
    }

    // The text names the bottom cards while the seats still see them face down, so it must not
    // reach a player during bidding.
    std::string AiCardTable::DealSummary() const
    {
        return "first bid seat " + std::to_string(m_FirstBid) + ", bottom cards " + JoinCards(m_Bottom);
    }

    // [SECTION] What each seat sees
    Record AiCardTable::RecordFor(int viewer) const
    {
        Record r;
        r.landlordSeat = (uint8_t)m_Landlord;
        r.firstBidSeat = (uint8_t)m_FirstBid;
        r.highBid = (uint8_t)m_HighBid;
        r.phase = m_PhaseCode;
        r.turnSeat = (uint8_t)m_Turn;
        r.bidSeat = (uint8_t)m_LastBidSeat;
        r.bidValue = (uint8_t)m_LastBid;
        r.choiceSeat = (uint8_t)m_LastChoiceSeat;
        r.choice = (uint8_t)m_LastChoice;
        // Viewer 0 is no seat and sees every card, as does everyone once the result is told. ToAll
        // starts at seat 1, so the open view is not among the records it sends.
        const bool showAll = viewer == 0 || m_PhaseCode == kPhaseResult;
        if (m_Landlord != 0 || showAll)
            r.bottomCards = PackText(JoinCards(m_Bottom));
        if (m_PhaseCode == kPhasePlaying || m_PhaseCode == kPhaseResult)
        {
            r.play = m_Play;
            // The lead is left out when the turn is back at the seat whose play stands, since that
            // seat may then play freely. If seat 2 plays and seats 3 and 1 pass, m_Standing still
            // names seat 2, but the record for seat 2's turn has an empty lead.
            if (m_Turn != 0 && m_Standing.seat != 0 && m_Standing.seat != m_Turn)
                r.lead = m_Standing;
        }
        if (m_PhaseCode == kPhaseResult)
        {
            const std::vector<int64_t> score = Settle();
            // Scores are 64-bit while the record's field is 32-bit, so an extreme score is held at
            // the limit instead of wrapping round to the wrong sign.
            for (int s = 0; s < kSeats; ++s)
                r.seatScores[(size_t)s] = (int32_t)std::clamp<int64_t>(score[(size_t)s], INT32_MIN, INT32_MAX);
            r.specialResult = Spring() ? 1 : 0;
        }
        r.cardCount = kDeckCards;
        r.cards = m_Cards;
        // Masking works on the copy in the record, so m_Cards keeps the real values. The owner
        // stays visible, which lets a client count the other hands. Bottom cards have owner 0
        // during bidding and are therefore hidden from all three seats.
        for (CardInfo& c : r.cards)
            if (!showAll && c.played == 0 && c.owner != viewer)
            {
                c.value = kFaceDown;
                c.strength = 0;
            }
        return r;
    }

    tablehost::Outgoing AiCardTable::MessageFor(int viewer) const
    {
        const std::vector<uint8_t> bytes = Pack(RecordFor(viewer));
        tablehost::Outgoing message;
        message.seat = viewer;
        message.code = kTableMessageCode;
        message.body = shedhost::EncodeRecordText(std::string(bytes.begin(), bytes.end()));
        return message;
    }

    void AiCardTable::ToAll(tablehost::Outbox& out) const
    {
        for (int viewer = 1; viewer <= kSeats; ++viewer)
            out.push_back(MessageFor(viewer));
    }

    void AiCardTable::Snapshot(int seat, tablehost::Outbox& out) const { out.push_back(MessageFor(seat)); }

    void AiCardTable::Refuse(int seat, const Judgement& judgement, tablehost::Outbox& out) const
    {
        // The record goes first and the notice second, both to the refused seat alone. The record
        // puts the client back on the table's real state after its rejected action.
        Snapshot(seat, out);
        out.push_back(tablehost::ServerNotice(seat, judgement.notice));
    }

    // The player-state messages of the host tell the table about automatic play.
    void AiCardTable::SetAutoPlay(int, bool, tablehost::Outbox&) {}

    std::vector<int32_t> AiCardTable::Held(int seat) const
    {
        // HeldBy works on a record, so the unmasked cards are wrapped in one. A record from
        // RecordFor would show another seat's cards face down.
        Record all;
        all.cards = m_Cards;
        return HeldBy(all, seat);
    }

    // [SECTION] Judging what a seat sends
    Judgement AiCardTable::Judge(int seat, int32_t code, const std::string& body) const
    {
        // The checks run from cheap to costly: text, record length, whether anyone may act, whose
        // turn it is, and then the action itself. Nothing of the sender's record is used beyond
        // the fields of the current phase's action.
        std::string bytes;
        if (code != kTableMessageCode || body.size() > kLongestRecordText || !shedhost::DecodeRecordText(body, &bytes))
            return Refused("the record does not decode", "牌局消息无法读取");
        Record sent;
        if (!Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &sent))
            return Refused("the record is of a wrong length", "牌局消息长度不对");
        if (m_Over || m_Turn == 0)
            return Refused("no seat is to act", "现在不能出牌");
        if (seat != m_Turn)
            return Refused("out of turn", "还没轮到你");
        switch (m_PhaseCode)
        {
            case kPhaseBiddingStarts:
            case kPhaseBidding:
            {
                if (sent.bidSeat != seat)
                    return Refused("a bid for another seat", "只能为自己叫分");
                // The bid is measured against the table's own record, so a false highBid in the
                // sent record has no effect.
                if (!LegalBid(RecordFor(seat), seat, sent.bidValue))
                    return Refused("a bid not above the highest", "叫分必须高于当前最高分");
                return Move(kBidMove, {sent.bidValue});
            }
            case kPhaseChoice:
                if (sent.choiceSeat != seat || sent.choice > 1)
                    return Refused("not a choice of the seat", "请选择加倍或不加倍");
                return Move(kChoiceMove, {sent.choice});
            case kPhasePlaying:
            {
                std::vector<int32_t> cards;
                if (sent.play.seat != seat)
                    return Refused("a play for another seat", "只能为自己出牌");
                if (!CardsOfText(sent.play.cards, &cards))
                    return Refused("cards that do not read", "出牌无法读取");
                // The table's own record with only the play's fields from the sender.
                Record table = RecordFor(seat);
                // The play in the table's record is the previous seat's, so it is cleared before
                // the sender's seat and cards go in. The cards are also packed anew from the
                // parsed values, which gives the library the table's own spelling of them.
                table.play = {};
                table.play.seat = (uint8_t)seat;
                table.play.cards = PackText(JoinCards(cards));
                std::vector<uint8_t> packed = Pack(table);
                int32_t verdict = 0;
                // Without an answer from the library the play is refused, not let through. An
                // accepted play is judged once more in ApplyPlay by JudgePlay, which also supplies
                // the hand type.
                if (!CallIsOk(packed, &verdict))
                    return Refused("the card-AI library is not available", "暂时无法判断出牌");
                if (verdict != kLibraryYes)
                    return Refused("a play that is not held or does not beat the lead", "出牌不符合规则");
                return Move(kPlayMove, cards);
            }
            default: return Refused("no move in this phase", "现在不能出牌");
        }
    }

    // [SECTION] Moves
    bool AiCardTable::Apply(int seat, const tablehost::TableMove& move, tablehost::Outbox& out)
    {
        // A false return leaves the state and the outbox untouched, since each move is checked in
        // full before its first change.
        if (m_Over || seat != m_Turn)
            return false;
        switch (move.kind)
        {
            case kBidMove: return move.values.size() == 1 && ApplyBid(seat, move.values[0], out);
            case kChoiceMove: return move.values.size() == 1 && ApplyChoice(seat, move.values[0], out);
            case kPlayMove: return ApplyPlay(seat, move.values, out);
            default: return false;
        }
    }

    bool AiCardTable::ApplyBid(int seat, int bid, tablehost::Outbox& out)
    {
        if (!LegalBid(RecordFor(seat), seat, bid))
            return false;
        ++m_Bids;
        m_LastBidSeat = seat;
        m_LastBid = bid;
        if (bid > m_HighBid)
        {
            m_HighBid = bid;
            m_Bidder = seat;
        }
        // Bidding goes on while nobody has bid the maximum and a seat has yet to speak. Bids of 1,
        // 0 and 2 end after the third with the last seat as bidder; an opening 3 ends it at once.
        if (m_HighBid < kHighestBid && m_Bids < kSeats)
        {
            m_PhaseCode = kPhaseBidding;
            m_Turn = NextSeat(seat);
            ToAll(out);
            return true;
        }
        if (m_HighBid == 0)
        {
            // Nobody bid: the deal is abandoned and dealt again from the hand's stream.
            m_PhaseCode = kPhaseAbandoned;
            m_Turn = 0;
            // The abandoned record has to be queued before StartDeal wipes the state. The outbox
            // then holds three records of the abandoned deal followed by three of the new one.
            ToAll(out);
            std::vector<int> values;
            for (int v = 1; v <= kDeckCards; ++v)
                values.push_back(v);
            tablehost::Shuffle(m_Random, values);
            StartDeal(std::vector<int32_t>(values.begin(), values.end()), out);
            return true;
        }
        // Setting the landlord is also what makes RecordFor reveal the bottom cards, so it comes
        // before ToAll. The three ownerless cards join the landlord's 17 to make 20. Slots with
        // value 0, left when a shorter deck was given, stay without an owner.
        m_Landlord = m_Bidder;
        for (CardInfo& c : m_Cards)
            if (c.owner == 0 && c.value != 0)
                c.owner = (uint8_t)m_Landlord;
        m_PhaseCode = kPhaseChoice;
        m_Turn = m_Landlord;
        ToAll(out);
        return true;
    }

    bool AiCardTable::ApplyChoice(int seat, int choice, tablehost::Outbox& out)
    {
        if (m_PhaseCode != kPhaseChoice || (choice != 0 && choice != 1))
            return false;
        ++m_Choices;
        // The choice is 0 or 1, so adding it counts the seats that said yes.
        m_Doubles += choice;
        m_LastChoiceSeat = seat;
        m_LastChoice = choice;
        if (m_Choices < kSeats)
        {
            m_Turn = NextSeat(seat);
            ToAll(out);
            return true;
        }
        m_PhaseCode = kPhasePlaying;
        m_Turn = m_Landlord;
        m_Play = {};
        m_Standing = {};
        ToAll(out);
        return true;
    }

    bool AiCardTable::ApplyPlay(int seat, const std::vector<int32_t>& cards, tablehost::Outbox& out)
    {
        if (m_PhaseCode != kPhasePlaying)
            return false;
        // The record is taken before anything changes, so its lead is still the play to beat.
        Record table = RecordFor(seat);
        table.play = {};
        table.play.seat = (uint8_t)seat;
        table.play.cards = PackText(JoinCards(cards));
        const int32_t type = JudgePlay(table);
        if (type == kNoHand)
            return false;
        m_Play = table.play;
        m_Play.handType = type;
        // A pass is told as the latest play but leaves m_Standing alone, so the next seat must
        // still beat the older play. It also adds nothing to m_Plays, which Spring reads as the
        // number of real plays.
        if (type != kPass)
        {
            for (int32_t v : cards)
                for (CardInfo& c : m_Cards)
                    if (c.value == v && c.owner == seat)
                        c.played = 1;
            ++m_Plays[(size_t)seat - 1];
            m_Bombs += type == kBomb || type == kRocket ? 1 : 0;
            m_Standing = m_Play;
        }
        if (Held(seat).empty())
        {
            // The phase stays at playing until EndHand, so this last play is told with turn seat 0
            // before the result record replaces it.
            m_Winner = seat;
            m_Over = true;
            m_Turn = 0;
        }
        else
            m_Turn = NextSeat(seat);
        ToAll(out);
        return true;
    }

    tablehost::TableMove AiCardTable::BotMove(int seat) const
    {
        // The bot gets the same masked record as a player in its seat, so it cannot choose by
        // cards it should not see.
        Record mine = RecordFor(seat);
        std::vector<uint8_t> packed = Pack(mine);
        int32_t result = 0;
        Record answered;
        // The library's move; its own rules in this process should it fail to answer.
        if (!CallGetRecard(packed, &result) || result != kLibraryYes || !Read(packed.data(), packed.size(), &answered))
        {
            // The library call may have changed the packed bytes, and a failed read may leave the
            // answer half filled, so the built-in rules start again from the untouched record.
            answered = mine;
            WriteBotMove(answered);
        }
        tablehost::TableMove move;
        switch (m_PhaseCode)
        {
            case kPhaseBiddingStarts:
            case kPhaseBidding:
                move.kind = kBidMove;
                move.values = {answered.bidSeat == seat ? answered.bidValue : 0};
                break;
            case kPhaseChoice:
                move.kind = kChoiceMove;
                move.values = {answered.choiceSeat == seat && answered.choice == 1 ? 1 : 0};
                break;
            default:
                move.kind = kPlayMove;
                // An answer for another seat or with unreadable cards becomes an empty list, which
                // is how a pass is written.
                if (answered.play.seat != seat || !CardsOfText(answered.play.cards, &move.values))
                    move.values.clear();
                break;
        }
        return move;
    }

    // [SECTION] The deal's end
    bool AiCardTable::Spring() const
    {
        if (!m_Over || m_Landlord == 0)
            return false;
        // A landlord's win is a spring when neither farmer made a real play. A farmers' win is one
        // when the landlord's opening play stayed the landlord's only one.
        if (m_Winner == m_Landlord)
        {
            for (int s = 1; s <= kSeats; ++s)
                if (s != m_Landlord && m_Plays[(size_t)s - 1] > 0)
                    return false;
            return true;
        }
        return m_Plays[(size_t)m_Landlord - 1] == 1;
    }

    std::vector<int64_t> AiCardTable::Settle() const
    {
        // Without a finished deal and a landlord there is nothing to pay, so each seat gets zero.
        if (!m_Over || m_Landlord == 0)
            return std::vector<int64_t>(kSeats, 0);
        landlordhost::HandOutcome o;
        o.seats = kSeats;
        // The scoring counts seats from 0 while the table counts from 1. By the rule in the
        // header, a bid of 2 with one bomb and one doubling choice makes 2 * 2 * 2 = 8 units
        // between the landlord and each farmer.
        o.landlord = m_Landlord - 1;
        o.landlordWon = m_Winner == m_Landlord;
        o.bid = m_HighBid;
        o.bombs = m_Bombs;
        o.spring = Spring();
        o.doubles = m_Doubles;
        return landlordhost::ScoreHand(o);
    }

    void AiCardTable::EndHand(const std::vector<int64_t>&, int64_t, tablehost::Outbox& out)
    {
        if (!m_Over)
            return;
        // The phase must change before sending, because it is what makes RecordFor open all cards
        // and fill in the scores. The coin amounts passed in are not used; the record carries
        // units of the stake.
        m_PhaseCode = kPhaseResult;
        ToAll(out);
    }

    void AiCardTable::ToWaiting(tablehost::Outbox& out)
    {
        m_PhaseCode = kPhaseWaiting;
        // With no seat to act, Judge refuses whatever arrives until the next deal.
        m_Turn = 0;
        ToAll(out);
    }

    std::unique_ptr<tablehost::TableRules> MakeAiCardTable(const tablehost::TableGame&) { return std::make_unique<AiCardTable>(); }

    bool AiCardSuits(const tablehost::TableGame& game, std::string* why)
    {
        if (game.seats != kSeats)
        {
            *why = "the AI card game is played by three seats";
            return false;
        }
        // The library is looked for only once the seat count fits, and it explains its own failure
        // through the same string.
        return CardAiLibraryReady(why);
    }
}
