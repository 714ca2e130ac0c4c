/*
 * Runs hands of four-seat mahjong: it deals, judges commands, applies them, resolves claims on a
 * discard, tells each seat its own view and works out the payments. Judging changes nothing; Apply
 * judges again and then changes the state, and Tell sends the outcome as one event per seat built
 * by EventFor. A discard opens offers that wait until the seats holding them have answered, or
 * passes straight to the next draw. Seats run from 1 in the methods, but from 0 in commands,
 * records and a meld's source. Hands and melds stay in place after the hand's end, because Settle
 * and EndHand read them.
 */
#include "Tools/LocalPlatform/Games/Mahjong136/Mahjong136Table.h"

#include <algorithm>
#include <limits>

#include "Game/Session/Pack/PackMemberNames.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"

namespace mj136host
{
    using tablehost::Judgement;
    using tablehost::Outbox;
    using tablehost::Outgoing;
    using tablehost::TableMove;
    using tablehost::Verdict;

    namespace
    {
        // Kinds run from 0 to this number; VariantOf refuses the rest.
        constexpr int kMostKind = 6;
        constexpr uint8_t kHiddenTile = 0;
        constexpr uint8_t kWallMark = 1;  // a wall position that still holds a tile, face down
        // The result's sections by the rows the result panel reads: the final amounts (its
        // seat headers), the win (row -2), the tally (row -1) and the quads (row -4).
        constexpr int kFinalSection = 90, kWinSection = 95, kTallySection = 20, kQuadSection = 24;
        // A tally block: 20 values from 700, its title at 1, per seat its excess from 6, its
        // single-holder flag from 10 and its total from 15, the tallied code at 14.
        constexpr size_t kTallyBlock = 700, kBlockTitle = 1, kBlockExcess = 6, kBlockHolder = 10, kBlockCode = 14, kBlockTotal = 15;
        constexpr int32_t kFollowerTitle = 1;
        // The revealing table's rule option: byte 0 of the configuration's rule bytes at 2 has
        // the client show the opening hands at the hand's end, read from the end's wall cells:
        // seat s's thirteen from 400 + 13 s, the dealer's fourteenth in cell 453.
        constexpr size_t kRevealRule = 0;
        constexpr uint8_t kRevealOption = 2;
        constexpr size_t kOpeningCells = 400, kDealerExtraCell = 453;
        // Units are what one paying seat owes, before the stake: a concealed quad brings its owner
        // 2 from each of three seats, 6 in all.
        constexpr int64_t kWinUnit = 1, kExposedQuadUnit = 1, kConcealedQuadUnit = 2;
        constexpr int kSelfDrawnTimes = 2, kSevenPairsTimes = 2, kOneSuitTimes = 2;
        constexpr const char* kNoticeRefused = "这一步不能走";

        // The reason says which check failed, while the notice is the text Refuse sends to the
        // seat.
        Judgement Refused(const char* reason)
        {
            Judgement j;
            j.verdict = Verdict::kRefused;
            j.reason = reason;
            j.notice = kNoticeRefused;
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

        // Amounts are computed in 64 bits and held at the int32 limits, so a huge stake shows as
        // the limit and does not wrap to the other sign.
        int32_t Clamp32(int64_t v)
        {
            return (int32_t)std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        }
    }

    // Maps a kind to its rule switches. Kind 2 has both the wild tile and the tally, 3 the tally
    // alone, 4 the wild tile without sequence claims, and 5 differs only by having no sequence
    // claims. An unknown kind returns false and leaves *v untouched.
    bool VariantOf(int kind, Variant* v)
    {
        if (kind < 0 || kind > kMostKind)
            return false;
        Variant out;
        out.kind = kind;
        out.revealHands = kind == 0;
        out.wild = kind == 2 || kind == 4;
        out.tally = kind == 2 || kind == 3;
        out.sequenceClaims = kind != 4 && kind != 5;
        out.setAside = kind == 6;
        *v = out;
        return true;
    }

    Mahjong136Table::Mahjong136Table(const Variant& variant) : m_Variant(variant) {}

    // [SECTION] The deal
    void Mahjong136Table::Deal(tablehost::DealRandom& random, Outbox& out)
    {
        // Tiles are widened to int for the shuffle and narrowed again when the wall is built.
        std::vector<int> order;
        for (uint8_t t : AllTiles())
            order.push_back(t);
        tablehost::Shuffle(random, order);
        Tiles wall(order.begin(), order.end());
        Dice dice;
        // The dice are drawn after the shuffle, so a given random sequence yields the same wall
        // and throws only while this order is kept.
        for (auto& row : dice)
            for (uint8_t& die : row)
                die = (uint8_t)(random.Below(kDieFaces) + 1);
        DealWall(wall, out, dice);
    }

    void Mahjong136Table::DealWall(const Tiles& wall, Outbox& out, const Dice& dice)
    {
        // The end of the previous hand has already chosen m_NextDealer; from here on m_Dealer is
        // fixed for the hand.
        m_Dealer = m_NextDealer;
        m_Wall = wall;
        m_Dice = dice;
        // Clears what belonged to the last hand. m_Serial is not reset here, so event numbers go
        // on rising from one hand to the next.
        for (int i = 0; i < kSeats; ++i)
        {
            m_Hands[(size_t)i].clear();
            m_Melds[(size_t)i].clear();
            m_Discards[(size_t)i].clear();
            m_Offers[(size_t)i] = Offer{};
            m_SetAside[(size_t)i] = 0;
            m_Acked[(size_t)i] = 0;
            m_SnapshotSent[(size_t)i] = false;
            m_Viewed[(size_t)i] = -1;
        }
        m_Over = false;
        m_Claiming = false;
        m_Winner = m_WinSource = 0;
        m_WinTile = kNoTile;
        m_Marker = m_Wild = kNoTile;
        m_LastDrawn = kNoTile;
        m_LastDrawSeat = 0;
        // Thirteen each, from the dealer on, from the wall's head.
        for (int k = 0; k < kHandTiles; ++k)
            for (int i = 0; i < kSeats && !m_Wall.empty(); ++i)
            {
                // Seats count from 1, hence the shift by one around the modulo: with dealer 3 the
                // order is 3, 4, 1, 2.
                const int seat = (m_Dealer - 1 + i) % kSeats + 1;
                m_Hands[(size_t)Index(seat)].push_back(m_Wall.front());
                m_Wall.erase(m_Wall.begin());
            }
        // The marker comes off the wall's tail and goes back to nobody. Its follower is stored in
        // m_Wild for the tally as well, even in a variant where that tile is not wild.
        if ((m_Variant.wild || m_Variant.tally) && !m_Wall.empty())
        {
            m_Marker = m_Wall.back();
            m_Wall.pop_back();
            m_Wild = Follower(m_Marker);
        }
        for (int seat = 1; seat <= kSeats; ++seat)
        {
            if (m_Variant.setAside)
            {
                // Indexed by suit. Entry 0 is never considered, because the search below starts at
                // suit 1.
                std::array<int, kNumberSuits + 1> bySuit{};
                for (uint8_t t : Hand(seat))
                    if (!IsWild(t))
                        ++bySuit[(size_t)SuitOf(t)];
                int shortest = 1;
                // The strict comparison gives a tie to the lower suit: counts of 5, 3 and 3 choose
                // suit 2.
                for (int s = 2; s <= kNumberSuits; ++s)
                    if (bySuit[(size_t)s] < bySuit[(size_t)shortest])
                        shortest = s;
                m_SetAside[(size_t)Index(seat)] = shortest;
            }
            Sort(seat);
        }
        // Set before the first Tell, since EventFor reports no turn seat while no hand is dealt.
        m_Dealt = true;
        m_Turn = m_Dealer;
        for (int seat = 1; seat <= kSeats; ++seat)
            SendConfig(seat, out);
        // The stage event shows thirteen tiles in every hand; the dealer's extra tile follows in
        // an event of its own.
        Tell(kStage, -1, kNoTile, true, out);
        // The dealer's fourteenth tile: a draw without a serial.
        const uint8_t tile = m_Wall.front();
        m_Wall.erase(m_Wall.begin());
        m_Hands[(size_t)Index(m_Dealer)].push_back(tile);
        m_LastDrawn = tile;
        m_LastDrawSeat = m_Dealer;
        // Copied after the extra tile, so the dealer's opening hand has fourteen entries.
        // PutOpeningHands relies on that extra one being last, behind the sorted thirteen.
        m_Opening = m_Hands;
        Tell(kDraw, m_Dealer, tile, false, out);
    }

    std::string Mahjong136Table::DealSummary() const
    {
        std::string line = "dealer seat " + std::to_string(m_Dealer);
        // The follower is called wild only where the variant plays it so.
        if (m_Wild != kNoTile)
            line += ", marker " + std::to_string(m_Marker) + (m_Variant.wild ? ", wild " : ", follower ") + std::to_string(m_Wild);
        return line;
    }

    // [SECTION] Tiles held
    int Mahjong136Table::Held(int seat, uint8_t tile) const
    {
        const Tiles& h = Hand(seat);
        return (int)std::count(h.begin(), h.end(), tile);
    }

    // Wild tiles do not count, so a seat whose only tiles of the suit are wild is free to throw
    // anything.
    bool Mahjong136Table::HoldsSetAside(int seat) const
    {
        const int suit = m_SetAside[(size_t)Index(seat)];
        if (!m_Variant.setAside || suit == 0)
            return false;
        for (uint8_t t : Hand(seat))
            if (SuitOf(t) == suit && !IsWild(t))
                return true;
        return false;
    }

    // Removes up to count copies and passes over missing ones without a word. Callers must have
    // made sure the seat holds them, as JudgeValues and OpenClaims do.
    void Mahjong136Table::Take(int seat, uint8_t tile, int count)
    {
        Tiles& h = m_Hands[(size_t)Index(seat)];
        for (int k = 0; k < count; ++k)
            if (auto it = std::find(h.begin(), h.end(), tile); it != h.end())
                h.erase(it);
    }

    // Runs after the deal and after a seat's discard. A drawn tile is appended unsorted, which is
    // why m_LastDrawn remembers it separately.
    void Mahjong136Table::Sort(int seat)
    {
        Tiles& h = m_Hands[(size_t)Index(seat)];
        std::sort(h.begin(), h.end());
    }

    // Tests the hand alone when extra is kNoTile, or the hand plus a tile from the table. The hand
    // is copied, so nothing changes.
    bool Mahjong136Table::WinsWith(int seat, uint8_t extra) const
    {
        Tiles tiles = Hand(seat);
        if (extra != kNoTile)
            tiles.push_back(extra);
        if (m_Variant.setAside)
        {
            const int suit = m_SetAside[(size_t)Index(seat)];
            // One tile of the set-aside suit is enough to rule out the win, the claimed tile
            // included. A held wild tile is exempt unless it has the same face as the claimed one.
            for (uint8_t t : tiles)
                if (suit != 0 && SuitOf(t) == suit && !(IsWild(t) && t != extra))
                    return false;
        }
        int wilds = 0;
        Tiles plain;
        for (size_t i = 0; i < tiles.size(); ++i)
        {
            // A claimed tile counts as its face even when it is the wild one.
            const bool claimed = extra != kNoTile && i + 1 == tiles.size();
            // The claimed tile was pushed last, so its position tells it from a held copy of the
            // same face. With one wild tile in hand and another claimed, wilds is 1 and the
            // claimed one goes to plain.
            if (IsWild(tiles[i]) && !claimed)
                ++wilds;
            else
                plain.push_back(tiles[i]);
        }
        // Laid tiles are not in the hand, so the number of melds goes along.
        return IsWin(CountOf(plain), wilds, (int)Melds(seat).size());
    }

    bool Mahjong136Table::SelfDrawnWin(int seat) const { return WinsWith(seat, kNoTile); }

    // Names the seat being waited for, 0 for none. During claims this is the first seat after the
    // discarder that has not answered, though JudgeValues lets the seats answer in any order.
    int Mahjong136Table::TurnSeat() const
    {
        if (m_Over || !m_Dealt)
            return 0;
        if (!m_Claiming)
            return m_Turn;
        for (int k = 1; k < kSeats; ++k)
        {
            const int seat = (m_Discarder - 1 + k) % kSeats + 1;
            const Offer& o = OfferOf(seat);
            if (o.Any() && !o.answered)
                return seat;
        }
        return 0;
    }

    // [SECTION] Judging
    Judgement Mahjong136Table::Judge(int seat, int32_t code, const std::string& body) const
    {
        if (code != kTableMessageCode)
            return Refused("a message of another code");
        Command command;
        std::string why;
        if (!ReadCommand(body, &command, &why))
        {
            // The decoder's own reason is added for the host; the seat's notice stays the general
            // one.
            Judgement j = Refused("an unreadable command");
            j.reason += ": " + why;
            return j;
        }
        return JudgeValues(seat, command.values);
    }

    // The layout is the code, the seat from 0, then the operands. Judge passes values from the
    // client and Apply rebuilds the same layout from a move, so both go through one set of rules.
    Judgement Mahjong136Table::JudgeValues(int seat, const std::vector<int32_t>& v) const
    {
        if (seat < 1 || seat > kSeats)
            return Refused("a seat the table has not");
        if (v.size() < 2)
            return Refused("a command without its seat");
        // A command must name the seat it arrives for: seat 3 has to send 2.
        if (v[1] != seat - 1)
            return Refused("a command for another seat");
        if (v[0] == kViewSeat)
        {
            if (v.size() != 2)
                return Refused("a view-seat notice of another length");
            // Between hands, or again at the same event: dropped unanswered.
            if (!m_Dealt || m_Over || m_Viewed[(size_t)Index(seat)] == m_Serial)
            {
                // Still a refusal, but marked with the kind so that Refuse recognises it and sends
                // nothing.
                Judgement j = Refused("a view-seat notice already taken");
                j.move.kind = kViewSeat;
                return j;
            }
            Judgement j = Move(kViewSeat, {});
            // Taking the notice only records the serial, so it is marked as no play.
            j.noPlay = true;
            return j;
        }
        if (!m_Dealt || m_Over)
        {
            // The last events' acknowledgements come after the hand's end: taken (no play, no
            // answer) when they name an event told and not yet acknowledged, as in the hand.
            if (v[0] == kAck && v.size() == 3 && v[2] > m_Acked[(size_t)Index(seat)] && v[2] <= m_Serial)
            {
                Judgement j = Move(kAck, {v[2]});
                j.noPlay = true;
                return j;
            }
            // The kind tells Refuse what to do: a late acknowledgement is dropped in silence,
            // while another command gets a notice.
            Judgement j = Refused(v[0] == kAck ? "an acknowledgement after the hand" : "a command while no hand is played");
            j.move.kind = v[0] == kAck ? kAck : 0;
            return j;
        }
        const int32_t code = v[0];
        // A missing operand reads as -1 instead of reaching past the end of the values.
        auto tileAt = [&v](size_t i) -> int { return i < v.size() ? v[i] : -1; };
        const Offer& offer = OfferOf(seat);
        // True only while this seat's own offer is open. It turns false once the seat has
        // answered, so an answer cannot be changed while others are still deciding.
        const bool myClaim = m_Claiming && offer.Any() && !offer.answered;
        switch (code)
        {
            case kAck:
                // Each serialled event once, in order; the host moves on without waiting.
                // The snapshot's event may come again after a return (the client acknowledges
                // what it was told, not what it had acknowledged on its earlier connection).
                if (v.size() == 3 && v[2] == m_Serial && m_SnapshotSent[(size_t)Index(seat)] && v[2] == m_Acked[(size_t)Index(seat)])
                {
                    Judgement j = Move(kAck, {v[2]});
                    j.noPlay = true;
                    return j;
                }
                // The number must be above the last one acknowledged and no higher than the last
                // one told. With 4 acknowledged and 7 told, 5, 6 and 7 pass, and taking 7 closes 5
                // and 6 as well.
                if (v.size() != 3 || v[2] <= m_Acked[(size_t)Index(seat)] || v[2] > m_Serial)
                    return Refused("an acknowledgement of no event told");
                {
                    Judgement j = Move(kAck, {v[2]});
                    j.noPlay = true;
                    return j;
                }
            case kDiscard:
            {
                // A fourth value is tolerated but not used: the move carries the tile alone.
                if (v.size() < 3 || v.size() > 4)
                    return Refused("a discard of another length");
                if (m_Claiming || m_Turn != seat)
                    return Refused("a discard out of turn");
                const int tile = tileAt(2);
                if (!IsTile(tile) || Held(seat, (uint8_t)tile) == 0)
                    return Refused("a discard of a tile not held");
                // While the seat holds its set-aside suit, it has to throw from that suit first.
                if (HoldsSetAside(seat) && SuitOf((uint8_t)tile) != m_SetAside[(size_t)Index(seat)])
                    return Refused("a discard while the set-aside suit is held");
                return Move(kDiscard, {tile});
            }
            case kWin:
                if (v.size() != 2)
                    return Refused("a win of another length");
                // The same code serves two wins: on a claim the standing offer decides, on the
                // seat's own turn the hand is tested afresh.
                if (m_Claiming)
                {
                    if (!myClaim || !offer.win)
                        return Refused("a win not offered");
                    return Move(kWin, {});
                }
                if (m_Turn != seat)
                    return Refused("a win out of turn");
                if (!SelfDrawnWin(seat))
                    return Refused("a win that is no win");
                return Move(kWin, {});
            case kSequence:
            {
                if (v.size() != 5 || !myClaim || offer.sequences.empty() || tileAt(2) != m_ClaimTile)
                    return Refused("a sequence not offered");
                // The client may name the two held tiles in either order. The move takes them in
                // the offer's order, so ResolveClaims sees one form.
                for (const auto& pair : offer.sequences)
                    if ((pair[0] == tileAt(3) && pair[1] == tileAt(4)) || (pair[0] == tileAt(4) && pair[1] == tileAt(3)))
                        return Move(kSequence, {tileAt(2), pair[0], pair[1]});
                return Refused("a sequence not offered");
            }
            case kTriplet:
                if (v.size() != 3 || !myClaim || !offer.triplet || tileAt(2) != m_ClaimTile)
                    return Refused("a triplet not offered");
                return Move(kTriplet, {tileAt(2)});
            case kQuad:
            {
                // Three values come from a client; four come from Apply, which sends the judged
                // move back with the quad's kind attached. Narrowing this to three would make
                // Apply refuse quads. The kind itself is worked out again below.
                if (v.size() < 3 || v.size() > 4)
                    return Refused("a quad of another length");
                const int tile = tileAt(2);
                if (m_Claiming)
                {
                    if (!myClaim || !offer.quad || tile != m_ClaimTile)
                        return Refused("a quad not offered");
                    return Move(kQuad, {tile, kQuadExposed});
                }
                // A quad is followed by a replacement draw, so it needs a tile left in the wall.
                // Wild tiles cannot form one.
                if (m_Turn != seat || !IsTile(tile) || IsWild((uint8_t)tile) || m_Wall.empty())
                    return Refused("a quad out of turn or of no tile");
                // Four in hand is tried first and makes a concealed quad.
                if (Held(seat, (uint8_t)tile) == kCopies)
                    return Move(kQuad, {tile, kQuadConcealed});
                // Otherwise the fourth tile may join the seat's own laid triplet, which needs
                // exactly one copy in hand.
                for (const Meld& m : Melds(seat))
                    if (m.code == kTriplet && m.tiles[0] == tile && Held(seat, (uint8_t)tile) == 1)
                        return Move(kQuad, {tile, kQuadAdded});
                return Refused("a quad of tiles not held");
            }
            case kPass:
                // Passing answers an offer; on the seat's own turn there is nothing to pass.
                if (v.size() != 2 || !myClaim)
                    return Refused("a pass with no offer standing");
                return Move(kPass, {});
            default: return Refused("a command of no kind");
        }
    }

    // [SECTION] Moves
    bool Mahjong136Table::Apply(int seat, const TableMove& move, Outbox& out)
    {
        // Puts the code and seat back in front of the operands and judges again, so a move that no
        // longer fits the state changes nothing and returns false.
        std::vector<int32_t> values = {move.kind, seat - 1};
        values.insert(values.end(), move.values.begin(), move.values.end());
        const Judgement j = JudgeValues(seat, values);
        if (j.verdict != Verdict::kMove)
            return false;
        // Works from the fresh judgement's values and not the caller's, so a bot's quad that names
        // only its tile arrives here with its kind.
        const std::vector<int32_t>& mv = j.move.values;
        if (move.kind == kViewSeat)
        {
            // Remembering the serial makes a second notice at the same event a refused one.
            m_Viewed[(size_t)Index(seat)] = m_Serial;
            return true;
        }
        // During claims a choice is only stored; hands and melds change once the last open offer
        // is answered. Acknowledgements skip this branch because they answer no offer.
        if (m_Claiming && move.kind != kAck)
        {
            Offer& o = m_Offers[(size_t)Index(seat)];
            o.answered = true;
            o.choice = move.kind;
            o.values = mv;
            bool all = true;
            // Seats without an offer do not hold up the result.
            for (const Offer& other : m_Offers)
                all = all && (!other.Any() || other.answered);
            if (all)
                ResolveClaims(out);
            return true;
        }
        switch (move.kind)
        {
            case kAck:
                m_Acked[(size_t)Index(seat)] = mv[0];
                m_SnapshotSent[(size_t)Index(seat)] = false;
                return true;
            case kDiscard:
            {
                const uint8_t tile = (uint8_t)mv[0];
                Take(seat, tile, 1);
                Sort(seat);
                m_Discards[(size_t)Index(seat)].push_back(tile);
                // The drawn tile is no longer special once something is thrown; TimeoutMove takes
                // kNoTile to mean that there is no fresh draw to throw.
                m_LastDrawn = kNoTile;
                OpenClaims(seat, tile, out);
                return true;
            }
            // Source 0 marks a self-drawn win. The winning tile is the last draw if this seat made
            // it, otherwise the last tile in hand.
            case kWin: EndWithWin(seat, 0, m_LastDrawSeat == seat ? m_LastDrawn : Hand(seat).back(), out); return true;
            case kQuad:
            {
                const uint8_t tile = (uint8_t)mv[0];
                Meld meld;
                if (mv[1] == kQuadConcealed)
                {
                    // All four tiles leave the hand, and source -1 records that none came from
                    // another seat.
                    Take(seat, tile, kCopies);
                    meld = Meld{kQuad, kQuadConcealed, -1, Tiles(kCopies, tile)};
                    m_Melds[(size_t)Index(seat)].push_back(meld);
                }
                else
                {
                    Take(seat, tile, 1);
                    // The laid triplet grows into the quad in place, so its source stays the seat
                    // that threw the claimed tile and the number of melds does not change.
                    for (Meld& m : m_Melds[(size_t)Index(seat)])
                        if (m.code == kTriplet && m.tiles[0] == tile)
                        {
                            m.code = kQuad;
                            m.quadKind = kQuadAdded;
                            m.tiles.push_back(tile);
                        }
                }
                // The quad is told before the replacement draw, so the seats see two events in
                // that order. No claims are opened on it.
                Tell(kQuad, seat, tile, true, out);
                DrawFor(seat, true, out);
                return true;
            }
            default: return false;
        }
    }

    // Works out what each of the other three seats may do with the tile just thrown, then tells
    // the discard. The tile already lies last in the discarder's pile, and the claim steps later
    // remove it from there.
    void Mahjong136Table::OpenClaims(int discarder, uint8_t tile, Outbox& out)
    {
        m_Discarder = discarder;
        m_ClaimTile = tile;
        bool any = false;
        for (int k = 1; k < kSeats; ++k)
        {
            const int seat = (discarder - 1 + k) % kSeats + 1;
            Offer o;
            // A win is tested even on a wild tile, which then counts as its face; the other claims
            // are closed to wild tiles.
            o.win = WinsWith(seat, tile);
            if (!IsWild(tile))
            {
                const int held = Held(seat, tile);
                // Three held tiles allow a quad only while the wall can supply the replacement.
                // The triplet offer stands beside it.
                o.quad = held == 3 && !m_Wall.empty();
                o.triplet = held >= 2;
                // Sequences are for the seat right after the discarder (k is 1) and for numbered
                // tiles.
                if (k == 1 && m_Variant.sequenceClaims && IsNumber(tile))
                {
                    const int n = NumberOf(tile);
                    // Distances from the thrown tile to the two held ones. A 5 can be joined by 3
                    // and 4, 4 and 6, or 6 and 7; a 1 only by 2 and 3, since the other shapes fall
                    // below the lowest number.
                    const int shapes[3][2] = {{-2, -1}, {-1, 1}, {1, 2}};
                    for (const auto& shape : shapes)
                    {
                        const int a = n + shape[0], b = n + shape[1];
                        if (a < kLowestNumber || b > kHighestNumber)
                            continue;
                        // Subtracting the tile's number and adding the wanted one stays in the
                        // same suit, as a suit's tiles have consecutive codes.
                        const uint8_t ta = (uint8_t)(tile - n + a), tb = (uint8_t)(tile - n + b);
                        if (Held(seat, ta) > 0 && Held(seat, tb) > 0 && !IsWild(ta) && !IsWild(tb))
                            o.sequences.push_back({ta, tb});
                    }
                }
            }
            m_Offers[(size_t)Index(seat)] = o;
            any = any || o.Any();
        }
        // Has to be set before the discard is told: EventFor includes an offer, and leaves out the
        // turn seat, only when m_Claiming is true.
        m_Claiming = any;
        Tell(kDiscard, discarder, tile, true, out);
        if (!any)
            DrawFor(m_Discarder % kSeats + 1, false, out);
    }

    // Settles a discard once the open offers are answered: a win goes before a quad or triplet,
    // that before a sequence, and if all pass the next seat draws.
    void Mahjong136Table::ResolveClaims(Outbox& out)
    {
        const uint8_t tile = m_ClaimTile;
        const int discarder = m_Discarder;
        int winner = 0, melder = 0, sequence = 0;
        // Walks the seats from the discarder on and keeps the first win found. If seat 2 threw and
        // seats 4 and 1 both chose to win, seat 4 comes first and takes it alone.
        for (int k = 1; k < kSeats; ++k)
        {
            const int seat = (discarder - 1 + k) % kSeats + 1;
            const Offer& o = OfferOf(seat);
            if (!o.answered)
                continue;
            if (o.choice == kWin && winner == 0)
                winner = seat;
            if ((o.choice == kQuad || o.choice == kTriplet) && melder == 0)
                melder = seat;
            // Needs no test for an earlier one, as a single seat can be offered sequences.
            if (o.choice == kSequence)
                sequence = seat;
        }
        // The choices are copied before the offers are cleared, because the melds below still need
        // them. Clearing comes before any Tell, so the next event shows no stale offer.
        const std::array<Offer, kSeats> offers = m_Offers;
        m_Claiming = false;
        for (Offer& o : m_Offers)
            o = Offer{};
        // The claimed tile is the last of the discarder's pile, so removing the last entry moves
        // it into the meld.
        auto takeFromTable = [this, discarder]() { m_Discards[(size_t)Index(discarder)].pop_back(); };
        // EndWithWin takes the tile off the pile itself; calling takeFromTable here as well would
        // remove a second one.
        if (winner != 0)
            return EndWithWin(winner, discarder, tile, out);
        if (melder != 0)
        {
            const bool quad = offers[(size_t)Index(melder)].choice == kQuad;
            // The hand gives one tile fewer than the meld holds, since the claimed one completes
            // it.
            Take(melder, tile, quad ? 3 : 2);
            m_Melds[(size_t)Index(melder)].push_back(Meld{quad ? kQuad : kTriplet, quad ? kQuadExposed : 0, discarder - 1, Tiles(quad ? kCopies : 3, tile)});
            takeFromTable();
            // The turn jumps to the claiming seat, skipping those between. After a triplet it owes
            // a discard without a draw; after a quad it draws first.
            m_Turn = melder;
            Tell(quad ? kQuad : kTriplet, melder, tile, true, out);
            if (quad)
                DrawFor(melder, true, out);
            return;
        }
        if (sequence != 0)
        {
            // The stored values are the claimed tile followed by the two held ones, as JudgeValues
            // arranged them.
            const std::vector<int32_t>& v = offers[(size_t)Index(sequence)].values;
            Take(sequence, (uint8_t)v[1], 1);
            Take(sequence, (uint8_t)v[2], 1);
            Tiles tiles = {tile, (uint8_t)v[1], (uint8_t)v[2]};
            // Puts the run in rising order whichever of its tiles was claimed.
            std::sort(tiles.begin(), tiles.end());
            m_Melds[(size_t)Index(sequence)].push_back(Meld{kSequence, 0, discarder - 1, tiles});
            takeFromTable();
            m_Turn = sequence;
            Tell(kSequence, sequence, tile, true, out);
            return;
        }
        DrawFor(discarder % kSeats + 1, false, out);
    }

    // Gives the seat a tile and the turn. With an empty wall it ends the hand instead and returns
    // false, so ending by exhaustion happens at the draw, after the last discard's claims.
    bool Mahjong136Table::DrawFor(int seat, bool fromEnd, Outbox& out)
    {
        if (m_Wall.empty())
        {
            EndExhausted(out);
            return false;
        }
        uint8_t tile;
        // Replacement tiles for quads come from the tail, ordinary draws from the head.
        if (fromEnd)
        {
            tile = m_Wall.back();
            m_Wall.pop_back();
        }
        else
        {
            tile = m_Wall.front();
            m_Wall.erase(m_Wall.begin());
        }
        m_Hands[(size_t)Index(seat)].push_back(tile);
        m_LastDrawn = tile;
        m_LastDrawSeat = seat;
        m_Turn = seat;
        Tell(kDraw, seat, tile, true, out);
        return true;
    }

    void Mahjong136Table::EndWithWin(int winner, int source, uint8_t tile, Outbox& out)
    {
        // A claimed tile is added at the very end of the winner's hand. WinUnits recognises it by
        // that position, so the hand must not be sorted after this.
        if (source != 0)
        {
            m_Hands[(size_t)Index(winner)].push_back(tile);
            m_Discards[(size_t)Index(source)].pop_back();
        }
        // Set before the Tell below, because EventFor lays open every hand once the hand is over.
        m_Over = true;
        m_Winner = winner;
        m_WinSource = source;
        m_WinTile = tile;
        // The dealer stays after winning; otherwise the next seat deals, with seat 1 after seat 4.
        m_NextDealer = winner == m_Dealer ? m_Dealer : m_Dealer % kSeats + 1;
        Tell(kWin, winner, tile, true, out);
    }

    void Mahjong136Table::EndExhausted(Outbox& out)
    {
        m_Over = true;
        m_Winner = 0;
        // A hand without a winner leaves the dealer in place.
        m_NextDealer = m_Dealer;
        Tell(kExhausted, -1, kNoTile, true, out);
    }

    // [SECTION] Records
    void Mahjong136Table::SendConfig(int seat, Outbox& out) const
    {
        ConfigOut c;
        c.playerCount = kSeats;
        c.tileSetKind = 0;
        c.wildOptions[0] = m_Variant.wild ? 1 : 0;
        c.ruleBytes[kRevealRule] = m_Variant.revealHands ? kRevealOption : 0;
        out.push_back(Outgoing{seat, kTableMessageCode, shedhost::EncodeRecordText(WriteConfig(c))});
    }

    // Records the event as the last one and sends every seat its own picture of it. Snapshot and
    // Refuse rebuild that picture later from the same three fields.
    void Mahjong136Table::Tell(int32_t code, int actSeat, uint8_t tile, bool serial, Outbox& out)
    {
        m_LastCode = code;
        m_LastAct = actSeat;
        m_LastTile = tile;
        // Only a serialled event moves the counter. If it stands at 6, a serialled event becomes
        // 7, while one without a serial goes out as -4444 and leaves it at 6.
        m_Serial = serial ? m_Serial + 1 : m_Serial;
        const int32_t eventSerial = serial ? m_Serial : kNoSerial;
        for (int seat = 1; seat <= kSeats; ++seat)
        {
            EventOut e = EventFor(seat);
            e.intValue = eventSerial;
            out.push_back(Outgoing{seat, kTableMessageCode, shedhost::EncodeRecordText(WriteEvent(e))});
        }
    }

    EventOut Mahjong136Table::EventFor(int viewer) const
    {
        // Built from the present state and the last event alone, as the viewer may see it. The
        // serial is for the caller to fill in; until then it says none.
        EventOut e;
        e.codes[0] = m_LastCode;
        // The second code is the stage for a stage event, and otherwise the acting seat from 0, or
        // -1 without one.
        e.codes[1] = m_LastCode == kStage ? kStageDeal : (m_LastAct > 0 ? m_LastAct - 1 : -1);
        e.codes[2] = m_LastTile == kNoTile ? -1 : m_LastTile;
        e.baseSeat = (uint8_t)(m_Dealer - 1);
        if (m_Marker != kNoTile)
            e.specialTiles[0] = m_Marker;
        if (m_Variant.wild)
            e.wildTiles[0] = m_Wild;
        for (int seat = 1; seat <= kSeats; ++seat)
        {
            SeatOut& s = e.seats[(size_t)Index(seat)];
            // Other hands keep their true length but show hidden tiles until the hand is over, so
            // the client can draw the backs without being told the faces.
            const bool shown = seat == viewer || m_Over;
            for (uint8_t t : Hand(seat))
                s.hand.push_back(shown ? t : kHiddenTile);
            for (uint8_t t : m_Discards[(size_t)Index(seat)])
            {
                s.tableTiles.push_back(t);
                s.tableOwners.push_back((int8_t)(seat - 1));
            }
            for (const Meld& m : Melds(seat))
            {
                MeldOut mo;
                mo.kind = (uint8_t)m.code;
                mo.source = m.source < 0 ? kNoSeatByte : (uint8_t)m.source;
                mo.third = (uint8_t)m.quadKind;
                // A concealed quad shows its tiles to its seat alone.
                const bool faceUp = m.quadKind != kQuadConcealed || seat == viewer || m_Over;
                // The record has room for three tiles; a quad's fourth is left out, being the same
                // as the others.
                for (size_t k = 0; k < mo.tiles.size() && k < m.tiles.size(); ++k)
                    mo.tiles[k] = faceUp ? m.tiles[k] : kHiddenTile;
                s.melds.push_back(mo);
            }
            // Every viewer is told each seat's set-aside suit.
            if (m_Variant.setAside)
                e.seatMarks[(size_t)Index(seat)] = (uint8_t)m_SetAside[(size_t)Index(seat)];
        }
        e.actSeat = (int8_t)(m_LastAct > 0 ? m_LastAct - 1 : -1);
        e.actTile = m_LastTile;
        // At the stage event the pairs field carries the dice. No claim is open then, so the two
        // uses do not meet.
        if (m_LastCode == kStage)
            e.pairs.assign(m_Dice.begin(), m_Dice.end());
        const Offer& o = OfferOf(viewer);
        // A seat sees only its own open offer, so nobody learns what the others could claim. Once
        // it has answered, its later pictures leave the offer out.
        if (m_Claiming && o.Any() && !o.answered)
        {
            e.pairs = o.sequences;
            e.seatBytesD[(size_t)Index(viewer)] = o.win ? 1 : 0;
            // The flags name the seat itself, counted from 0, and 255 stands for no such offer; 0
            // therefore means the first seat and not false.
            e.flagA = o.triplet ? (uint8_t)(viewer - 1) : kNoSeatByte;
            e.flagB = o.quad ? (uint8_t)(viewer - 1) : kNoSeatByte;
            e.shortValue = kClaimMilliseconds;
        }
        if (m_LastCode == kDraw && m_LastDrawSeat > 0)
        {
            e.drawSeat = (uint8_t)(m_LastDrawSeat - 1);
            // The others learn who drew but not what.
            e.drawnTile = m_LastDrawSeat == viewer ? m_LastDrawn : kHiddenTile;
        }
        // While claims are open or the hand is over, no seat is shown as being on turn.
        e.turnSeat = (int8_t)(m_Over || m_Claiming || !m_Dealt ? -1 : m_Turn - 1);
        e.counters[0] = (int16_t)m_Wall.size();
        // The wall is told by its length alone: each remaining tile is the same face-down mark.
        e.wall.assign(m_Wall.size(), kWallMark);
        if (m_Over && m_Variant.revealHands)
            PutOpeningHands(e.wall);
        return e;
    }

    void Mahjong136Table::PutOpeningHands(std::vector<uint8_t>& wall) const
    {
        // Grows the list to 454 cells so the writes below stay inside it, with zeros between the
        // wall's end and cell 400. A longer list is not shortened.
        wall.resize(std::max(wall.size(), kDealerExtraCell + 1), 0);
        for (int seat = 1; seat <= kSeats; ++seat)
        {
            const Tiles& opening = m_Opening[(size_t)Index(seat)];
            // Seat 2's first tile goes to 400 + 13 = 413 and seat 4's last to 400 + 39 + 12 = 451,
            // so the dealer's extra at 453 overlaps nobody.
            for (size_t k = 0; k < (size_t)kHandTiles && k < opening.size(); ++k)
                wall[kOpeningCells + (size_t)Index(seat) * kHandTiles + k] = opening[k];
            if (seat == m_Dealer && opening.size() > (size_t)kHandTiles)
                wall[kDealerExtraCell] = opening[(size_t)kHandTiles];
        }
    }

    // Gives one seat the configuration and the current picture, for instance when it comes back.
    // Before a deal it gets the configuration alone.
    void Mahjong136Table::Snapshot(int seat, Outbox& out) const
    {
        SendConfig(seat, out);
        if (!m_Dealt)
            return;
        EventOut e = EventFor(seat);
        // Carries the latest serial even if the last event had none, so the seat can acknowledge
        // where the table stands.
        e.intValue = m_Serial;
        // Lets JudgeValues take an acknowledgement of this event although the seat may have given
        // it before; the next acknowledgement applied clears the flag.
        m_SnapshotSent[(size_t)Index(seat)] = true;
        out.push_back(Outgoing{seat, kTableMessageCode, shedhost::EncodeRecordText(WriteEvent(e))});
    }

    void Mahjong136Table::Refuse(int seat, const Judgement& judgement, Outbox& out) const
    {
        // Late acknowledgements and repeated view notices need no answer, so the seat is not
        // bothered with a notice.
        if (judgement.move.kind == kAck && (m_Over || !m_Dealt))
            return;
        if (judgement.move.kind == kViewSeat)
            return;
        if (m_Dealt)
        {
            // The picture goes out ahead of the notice, so the seat has the table's true state
            // again when it reads that its move was refused.
            EventOut e = EventFor(seat);
            e.intValue = kNoSerial;  // the same event again: nothing for the seat to acknowledge
            out.push_back(Outgoing{seat, kTableMessageCode, shedhost::EncodeRecordText(WriteEvent(e))});
        }
        out.push_back(tablehost::ServerNotice(seat, judgement.notice.empty() ? kNoticeRefused : judgement.notice));
    }

    // Announces the change to all four seats and keeps no record of it in the table. The event is
    // a normal picture with its codes replaced by the signal, the seat from 0 and on or off.
    void Mahjong136Table::SetAutoPlay(int seat, bool on, Outbox& out)
    {
        if (!m_Dealt)
            return;
        for (int viewer = 1; viewer <= kSeats; ++viewer)
        {
            EventOut e = EventFor(viewer);
            // Clears the last event's codes, which EventFor has just filled in, so only the signal
            // is left.
            e.codes = {};
            e.codes[0] = kSeatSignal;
            e.codes[1] = seat - 1;
            e.codes[2] = on ? 1 : 0;
            e.intValue = kNoSerial;
            out.push_back(Outgoing{viewer, kTableMessageCode, shedhost::EncodeRecordText(WriteEvent(e))});
        }
    }

    // [SECTION] Settlement
    std::array<Tiles, kSeats> Mahjong136Table::TallyTiles() const
    {
        // Melds count together with the hand. A claimed winning tile is already in the winner's
        // hand by then, and thus counted once.
        std::array<Tiles, kSeats> tiles;
        for (int seat = 1; seat <= kSeats; ++seat)
        {
            tiles[(size_t)Index(seat)] = Hand(seat);
            for (const Meld& m : Melds(seat))
                tiles[(size_t)Index(seat)].insert(tiles[(size_t)Index(seat)].end(), m.tiles.begin(), m.tiles.end());
        }
        return tiles;
    }

    std::vector<int64_t> Mahjong136Table::Tally() const
    {
        std::vector<int64_t> units(kSeats, 0);
        // Variants without the tally get zeros, so Settle and EndHand can add the result without
        // asking.
        if (!m_Variant.tally || m_Wild == kNoTile)
            return units;
        const mj136host::Tally tally = TallyOf(TallyTiles(), m_Wild);
        for (size_t i = 0; i < units.size(); ++i)
            units[i] = tally.totals[i];
        return units;
    }

    // What one paying seat owes the winner, 0 without a winner. The factors multiply: a self-drawn
    // win with seven pairs in one suit is 1 x 2 x 2 x 2 = 8.
    int64_t Mahjong136Table::WinUnits() const
    {
        if (m_Winner == 0)
            return 0;
        int64_t units = kWinUnit;
        if (m_WinSource == 0)
            units *= kSelfDrawnTimes;
        Tiles plain;
        int wilds = 0;
        const Tiles& hand = Hand(m_Winner);
        for (size_t i = 0; i < hand.size(); ++i)
        {
            // A claimed winning tile (the last one) counts as its face.
            const bool claimed = m_WinSource != 0 && i + 1 == hand.size();
            // Counts wild tiles the way WinsWith does, so the hand is valued as it was judged.
            if (IsWild(hand[i]) && !claimed)
                ++wilds;
            else
                plain.push_back(hand[i]);
        }
        // Seven pairs fill the whole hand, so a laid meld rules them out.
        if (Melds(m_Winner).empty() && IsSevenPairs(CountOf(plain), wilds, 0))
            units *= kSevenPairsTimes;
        // Wild tiles are left out of the one-suit test, so they do not spoil a suit; laid tiles
        // are included.
        Tiles all = plain;
        for (const Meld& m : Melds(m_Winner))
            all.insert(all.end(), m.tiles.begin(), m.tiles.end());
        if (IsOneSuit(all))
            units *= kOneSuitTimes;
        return units;
    }

    // Adds up win, quads and tally per seat in units, before the stake. The win and quad parts
    // each sum to zero over the four seats.
    std::vector<int64_t> Mahjong136Table::Settle() const
    {
        std::vector<int64_t> units(kSeats, 0);
        if (m_Winner != 0)
        {
            const int64_t win = WinUnits();
            for (int seat = 1; seat <= kSeats; ++seat)
            {
                if (seat == m_Winner)
                    continue;
                // A self-drawn win is paid by all three others, a claimed one by the discarder
                // alone. With 2 units self-drawn, the winner gets 6 and the others lose 2 each.
                if (m_WinSource == 0 || seat == m_WinSource)
                {
                    units[(size_t)Index(seat)] -= win;
                    units[(size_t)Index(m_Winner)] += win;
                }
            }
        }
        // Quads are paid whoever wins, and also when the wall ran out. A concealed one gives its
        // owner 2 x 3 = 6 and costs each other seat 2.
        for (int seat = 1; seat <= kSeats; ++seat)
            for (const Meld& m : Melds(seat))
            {
                if (m.code != kQuad)
                    continue;
                const int64_t each = m.quadKind == kQuadConcealed ? kConcealedQuadUnit : kExposedQuadUnit;
                for (int other = 1; other <= kSeats; ++other)
                    units[(size_t)Index(other)] += other == seat ? each * (kSeats - 1) : -each;
            }
        const std::vector<int64_t> tally = Tally();
        for (size_t i = 0; i < units.size(); ++i)
            units[i] += tally[i];
        return units;
    }

    // Sends the result record, and does nothing while the hand is still played. The final amounts
    // are the caller's coinDeltas; the sections beside them are worked out here from units times
    // stake.
    void Mahjong136Table::EndHand(const std::vector<int64_t>& coinDeltas, int64_t stake, Outbox& out)
    {
        if (!m_Over)
            return;
        ResultOut r;
        r.winnerSeat = m_Winner == 0 ? -1 : m_Winner - 1;
        r.winTile = m_WinTile;
        r.winSource = (int8_t)(m_Winner == 0 || m_WinSource == 0 ? -1 : m_WinSource - 1);
        r.marker = m_Marker == kNoTile ? 0 : m_Marker;
        const int64_t win = WinUnits();
        const std::vector<int64_t> tally = Tally();
        for (int seat = 1; seat <= kSeats; ++seat)
        {
            const size_t i = (size_t)Index(seat);
            // A seat missing from the caller's list is shown with 0.
            r.values[(size_t)kFinalSection + i] = Clamp32(i < coinDeltas.size() ? coinDeltas[i] : 0);
            int64_t winPart = 0;
            // Follows the same payment rule as Settle, so a change to who pays has to be made in
            // both places.
            if (m_Winner != 0 && seat == m_Winner)
                winPart = win * (m_WinSource == 0 ? kSeats - 1 : 1);
            else if (m_Winner != 0 && (m_WinSource == 0 || seat == m_WinSource))
                winPart = -win;
            // The product is formed in 64 bits and only then cut to the record's field.
            r.values[(size_t)kWinSection + i] = Clamp32(winPart * stake);
            r.values[(size_t)kTallySection + i] = Clamp32(tally[i] * stake);
            int64_t quads = 0;
            for (int owner = 1; owner <= kSeats; ++owner)
                for (const Meld& m : Melds(owner))
                    if (m.code == kQuad)
                    {
                        // The same sums as the quad part of Settle, gathered for one seat at a
                        // time so the panel can show them as their own row.
                        const int64_t each = m.quadKind == kQuadConcealed ? kConcealedQuadUnit : kExposedQuadUnit;
                        quads += owner == seat ? each * (kSeats - 1) : -each;
                    }
            r.values[(size_t)kQuadSection + i] = Clamp32(quads * stake);
        }
        if (m_Variant.tally && m_Wild != kNoTile)
        {
            const mj136host::Tally t = TallyOf(TallyTiles(), m_Wild);
            // This block holds plain units without the stake, unlike the tally section above it.
            r.values[kTallyBlock + kBlockTitle] = kFollowerTitle;
            r.values[kTallyBlock + kBlockCode] = m_Wild;
            for (size_t i = 0; i < (size_t)kSeats; ++i)
            {
                r.values[kTallyBlock + kBlockExcess + i] = Clamp32(t.excess[i]);
                // The holder is compared as a seat index from 0, so at most one of the four flags
                // is set.
                r.values[kTallyBlock + kBlockHolder + i] = t.singleHolder == (int)i ? 1 : 0;
                r.values[kTallyBlock + kBlockTotal + i] = Clamp32(t.totals[i]);
            }
        }
        // Unlike the events, the result is the same for all four seats: the hands are already
        // open.
        for (int seat = 1; seat <= kSeats; ++seat)
            out.push_back(Outgoing{seat, kTableMessageCode, shedhost::EncodeRecordText(WriteResult(r))});
    }

    // Stops play without touching hands, melds or the next dealer. With m_Dealt false, commands
    // other than a valid late acknowledgement are refused until the next deal.
    void Mahjong136Table::ToWaiting(Outbox&)
    {
        m_Dealt = false;
        m_Claiming = false;
        m_Turn = 0;
    }

    // [SECTION] The bot
    std::vector<int32_t> Mahjong136Table::BotDiscard(int seat) const
    {
        // Scores each tile by how well it fits the rest of the hand and throws the lowest. The
        // result has the command layout: code, seat from 0, tile.
        const Tiles& h = Hand(seat);
        const int aside = m_SetAside[(size_t)Index(seat)];
        const bool mustAside = HoldsSetAside(seat);
        int best = -1;
        int bestScore = std::numeric_limits<int>::max();
        for (size_t i = 0; i < h.size(); ++i)
        {
            const uint8_t t = h[i];
            // Wild tiles are kept back unless one is all that is left.
            if (IsWild(t) && h.size() > 1)
                continue;
            // Throws only what JudgeValues would accept while the set-aside suit is held.
            if (mustAside && SuitOf(t) != aside)
                continue;
            // Fewest neighbours first; isolated honours before isolated terminals.
            int neighbours = Held(seat, t) - 1;
            // Each further copy of the tile counts one, and so does each number within two steps
            // that is held at all, however many copies there are.
            if (IsNumber(t))
                for (int d : {-2, -1, 1, 2})
                {
                    const int n = NumberOf(t) + d;
                    if (n >= kLowestNumber && n <= kHighestNumber)
                        neighbours += Held(seat, (uint8_t)(t + d)) > 0 ? 1 : 0;
                }
            const bool terminal = NumberOf(t) == kLowestNumber || NumberOf(t) == kHighestNumber;
            // One neighbour weighs 4, more than the kind of tile can add. A lone honour scores 0,
            // a lone terminal 1, another lone number 2, and a tile with one neighbour at least 4.
            const int score = neighbours * 4 + (IsNumber(t) ? (terminal ? 1 : 2) : 0);
            // Equal scores keep the tile found first.
            if (score < bestScore)
            {
                bestScore = score;
                best = (int)i;
            }
        }
        // Reached when every tile is wild: the last one goes.
        if (best < 0)
            best = (int)h.size() - 1;
        return {kDiscard, seat - 1, h[(size_t)best]};
    }

    TableMove Mahjong136Table::BotMove(int seat) const
    {
        TableMove move;
        // Takes a command layout and drops the seat, since Apply puts it back in front of the
        // operands.
        auto as = [&move](const std::vector<int32_t>& v) {
            move.kind = v[0];
            move.values.assign(v.begin() + 2, v.end());
        };
        if (m_Over || !m_Dealt || seat < 1 || seat > kSeats)
            return move;
        if (m_Claiming)
        {
            // Choices go from best to least: a win, a quad, a triplet, a sequence, a pass.
            const Offer& o = OfferOf(seat);
            const uint8_t t = m_ClaimTile;
            if (o.win)
                as({kWin, seat - 1});
            else if (o.quad)
                as({kQuad, seat - 1, t});
            // A triplet only when no neighbour of the tile is held (it would break a run).
            else if (o.triplet && !(IsNumber(t) && ((Held(seat, (uint8_t)(t - 1)) > 0 && NumberOf(t) > kLowestNumber) ||
                                                     (Held(seat, (uint8_t)(t + 1)) > 0 && NumberOf(t) < kHighestNumber))))
                as({kTriplet, seat - 1, t});
            else if (!o.sequences.empty())
            {
                // A sequence that breaks no pair of the bot's.
                bool taken = false;
                // Exactly one copy of both tiles means neither belongs to a pair. The first such
                // sequence is taken and the rest ignored.
                for (const auto& p : o.sequences)
                    if (!taken && Held(seat, p[0]) == 1 && Held(seat, p[1]) == 1)
                    {
                        as({kSequence, seat - 1, t, p[0], p[1]});
                        taken = true;
                    }
                if (!taken)
                    as({kPass, seat - 1});
            }
            else
                as({kPass, seat - 1});
            return move;
        }
        if (seat != m_Turn)
            return move;
        // Wins whenever the hand allows it, before looking at quads or a discard.
        if (SelfDrawnWin(seat))
        {
            as({kWin, seat - 1});
            return move;
        }
        // Checks the wall first, as JudgeValues refuses a quad that could not be followed by a
        // draw. Only four in hand are looked for, not a fourth tile for a laid triplet.
        if (!m_Wall.empty())
            for (uint8_t t : Hand(seat))
                if (!IsWild(t) && Held(seat, t) == kCopies)
                {
                    as({kQuad, seat - 1, t});
                    return move;
                }
        as(BotDiscard(seat));
        return move;
    }

    // Plays for a seat that ran out of time, or returns an empty move if nothing is expected of
    // it.
    TableMove Mahjong136Table::TimeoutMove(int seat) const
    {
        if (m_Over || !m_Dealt || seat < 1 || seat > kSeats)
            return TableMove{};
        // An unanswered offer is passed, even a win.
        if (m_Claiming)
            return TableMove{kPass, {}};
        if (seat != m_Turn)
            return TableMove{};
        // The drawn tile, unless the seat must throw its set-aside suit or drew none (a claim).
        const bool drew = m_LastDrawSeat == seat && m_LastDrawn != kNoTile && Held(seat, m_LastDrawn) > 0;
        // The drawn tile may go only if the set-aside rule allows it: with suit 2 still held, a
        // drawn tile of suit 1 is not thrown.
        const bool allowed = drew && (!HoldsSetAside(seat) || SuitOf(m_LastDrawn) == m_SetAside[(size_t)Index(seat)]);
        if (allowed)
            return TableMove{kDiscard, {m_LastDrawn}};
        // The bot's choice here can also be a win or a quad, not just a discard.
        return BotMove(seat);
    }

    // [SECTION] The rules kinds
    std::unique_ptr<tablehost::TableRules> MakeMahjong136Table(const tablehost::TableGame&, int kind)
    {
        Variant v;
        // A kind without rules gives no table, so the caller must check for null.
        if (!VariantOf(kind, &v))
            return nullptr;
        return std::make_unique<Mahjong136Table>(v);
    }

    // Accepts exactly four seats; *why is written only on refusal.
    bool Mahjong136Suits(const tablehost::TableGame& game, std::string* why)
    {
        if (game.seats == kSeats)
            return true;
        *why = "the 136-tile tables are played by four seats";
        return false;
    }
}
