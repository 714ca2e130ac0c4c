// Card table game 2: seats and view positions, room options, hands and rank columns, bottom
// cards, card faces and the selection queries over the hand rows.
#include "Game/Games/CardGame2/CardGame2Rules.h"

#include <charconv>

#include "Game/Common/AssetLoader.h"
#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/HandCard.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame2/CardGame2Texts.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame2
{
    using System::String;
    using StringRef = Ref<String>;

    namespace
    {
        // Rows my seat 2, 3, 4; columns seats 1-4.
        constexpr int32_t kCardGame2PositionTable[3][4] = { { 4, 1, 2, 3 }, { 3, 4, 1, 2 }, { 2, 3, 4, 1 } };

        StringRef SeatsText(const char* text) { return StringRef(QuoraxStringNew(text)); }

        // The instance is tested first, because the call on the next step would go through a null
        // reference when there is no controller. Without a controller the answer is false, the
        // same as for a watcher.
        bool CardGame2Seated() { return SessionController::Instance.Get() != nullptr && SessionController::Instance->get_IsSeated(); }

        bool IsJoker(int32_t rank) { return rank == CardGame2Rules::kSmallJoker || rank == CardGame2Rules::kBigJoker; }
    }

    // [SECTION] Seats and positions
    int32_t CardGame2Rules::MySeat()
    {
        // The stored seat number is trusted while it lies in 1 to kSeatCount. Otherwise it is
        // refreshed once and read again, and 0 comes back if it is still out of range. Callers
        // treat 0 as "no seat" and must test for it before indexing with seat - 1.
        int32_t seat = get_MySeatNumber();
        if (seat < 1 || seat > kSeatCount)
        {
            RefreshMySeat();
            seat = get_MySeatNumber();
        }
        return seat >= 1 && seat <= kSeatCount ? seat : 0;
    }

    int32_t CardGame2Rules::ViewPosition(int32_t seat)
    {
        const int32_t mine = MySeat();
        if (mine == 0)
            return 0;
        // From seat 1 the view equals the seat numbering, so the table has no row for it. That is
        // why the row index below is mine - 2.
        if (mine == 1)
            return seat;
        return seat >= 1 && seat <= kSeatCount ? kCardGame2PositionTable[mine - 2][seat - 1] : 0;
    }

    // Partners sit opposite each other, so the mapping is its own inverse: 1 and 3, 2 and 4. An
    // invalid seat gives 0, so a result used as an index needs a valid seat going in.
    int32_t CardGame2Rules::PartnerOf(int32_t seat)
    {
        switch (seat)
        {
            case 1: return 3;
            case 2: return 4;
            case 3: return 1;
            case 4: return 2;
            default: return 0;
        }
    }

    // Inverts ViewPosition by trying each seat, which keeps the position table the one source of
    // the mapping. With my seat 2, position 4 is found at seat 1. A position that no seat maps to
    // gives 0.
    int32_t CardGame2Rules::SeatAtViewPosition(int32_t position)
    {
        for (int32_t seat = 1; seat <= kSeatCount; ++seat)
            if (ViewPosition(seat) == position)
                return seat;
        return 0;
    }

    void CardGame2Rules::ParseRoomOptions()
    {
        // A watcher leaves the options as they are; neither the text nor the digits are touched.
        if (!CardGame2Seated())
            return;
        // The room text is fetched only while none is held, so a later call parses the text
        // already stored.
        if (String::IsNullOrEmpty(roomOptionText))
            roomOptionText = GameBase::GetRoomText(1);
        // The four options are addressed through pointers so that one loop can fill them,
        // character i going to option i. kSeatCount serves here as the number of options, so the
        // two counts have to stay equal.
        uint8_t* digits[kSeatCount] = { &options.optionA, &options.optionB, &options.optionC, &options.optionD };
        for (int32_t i = 0; i < kSeatCount; ++i)
        {
            // A missing character becomes NUL, which fails the digit test and takes the same path
            // as a wrong one: a warning and the value 0. The text "1x" gives optionA 1 and the
            // other three 0, with warnings for indexes 1, 2 and 3.
            const bool present = roomOptionText.Get() != nullptr && i < roomOptionText->get_Length();
            const char16_t c = present ? roomOptionText->get_Chars(i) : u'\0';
            if (c < u'0' || c > u'9')
            {
                LevelLog::Warning(String::Concat(SeatsText(texts::kBadOption), System::ToString(i)));
                *digits[i] = 0;
                continue;
            }
            *digits[i] = (uint8_t)(c - u'0');
        }
    }

    StringRef CardGame2Rules::SeatedText() { return SeatsText(CardGame2Seated() ? texts::kSeatedLabel : texts::kWatchingLabel); }

    // [SECTION] Hands and columns
    void CardGame2Rules::DistributeHands()
    {
        // Counts the cards placed so far for each seat, which is also the next free slot in that
        // seat's row. Cards keep the order they have in the card table.
        int32_t counts[kSeatCount] = {};
        bool warned = false;
        for (int32_t i = 0; cards.Get() != nullptr && i < cards->get_Length(); ++i)
        {
            const CardGame2CardEntry& card = cards->at(i);
            // Cards without a seat, such as the bottom cards with owner 0, are passed over. The
            // check also keeps the index ownerSeat - 1 inside counts.
            if (card.ownerSeat < 1 || card.ownerSeat > kSeatCount)
                continue;
            int32_t& count = counts[card.ownerSeat - 1];
            // A full row drops further cards instead of running into the next seat's row. The flag
            // limits the warning to one per call, whichever seats overflow.
            if (count >= kColumns)
            {
                if (!warned)
                    LevelLog::Warning(String::Concat(SeatsText(texts::kTooManySeatCards), System::ToString((int32_t)card.ownerSeat)));
                warned = true;
                continue;
            }
            // handIds is one flat array with kColumns slots per seat, so the first card of seat 2
            // lands at index kColumns. Slots beyond a seat's cards are not written here and keep
            // what they held.
            handIds->at((card.ownerSeat - 1) * kColumns + count) = card.cardCode;
            ++count;
        }
    }

    void CardGame2Rules::CollectSeatCards(int32_t seat, bool inHandOnly, CardGame2CardEntry (&work)[kColumns], int32_t& jokers)
    {
        // The work array is cleared first because GroupIntoColumns finds the end of the hand by
        // the first cardCode of 0. Entries left over from another hand would be read as cards.
        for (CardGame2CardEntry& entry : work)
            entry = CardGame2CardEntry{};
        jokers = 0;
        int32_t n = 0;
        for (int32_t i = 0; cards.Get() != nullptr && i < cards->get_Length(); ++i)
        {
            const CardGame2CardEntry& card = cards->at(i);
            if (card.ownerSeat != seat || (inHandOnly && card.location != kInHand))
                continue;
            // The test comes after the filter, so exactly kColumns matching cards pass without a
            // warning. One more ends the scan, and the jokers count then covers just the stored
            // cards.
            if (n == kColumns)
            {
                LevelLog::Warning(String::Concat(SeatsText(texts::kTooManySeatCards), System::ToString(seat)));
                break;
            }
            if (IsJoker(card.rank))
                ++jokers;
            work[n++] = card;
        }
    }

    // Sorts the seat's cards by rank, highest first, groups equal ranks into the seat's row of
    // columns (all jokers share one column when the seat holds four or more) and orders the
    // columns by rank + 20 x count. Both sorts swap in a fixed order, which decides the order
    // of equal ranks and keys; they run on local copies (the table redraw groups every hand
    // it lays out).
    void CardGame2Rules::GroupIntoColumns(int32_t seat, bool inHandOnly, bool descending)
    {
        if (seat < 1 || seat > kSeatCount)
            return;
        CardGame2CardEntry work[kColumns];
        int32_t jokers = 0;
        CollectSeatCards(seat, inHandOnly, work, jokers);
        // n is the number of cards, counted up to the first empty entry. With fewer than two cards
        // there is nothing to order, and both sorts are skipped.
        int32_t n = 0;
        while (n < kColumns && work[n].cardCode != 0)
            ++n;
        if (n >= 2)
            for (int32_t i = 0; i < kColumns; ++i)
                for (int32_t j = i + 1; j < kColumns; ++j)
                    if (work[j].rank > work[i].rank)
                        std::swap(work[i], work[j]);
        HandColumn columns[kColumns];
        // Every column starts with rank 0 and an empty string. Rank 0 marks an unused column for
        // CountMyColumns, and a column that gets no card still has a usable ids text.
        for (HandColumn& c : columns)
            c = HandColumn{ 0, 0, 0, String::Empty() };
        // A column's codes joined by the separator: at most 40 codes of 11 characters each.
        char16_t text[kColumns * 12];
        int32_t length = 0, column = 0;
        // All columns share the one text buffer. A column has to be closed before column moves on,
        // or its codes would be stored under the next column and run together with that column's
        // own.
        auto closeColumn = [&] {
            columns[column].ids = Ref<String>(QuoraxStringNewUTF16(text, length));
            length = 0;
        };
        for (int32_t i = 0; i < kColumns && work[i].cardCode != 0; ++i)
        {
            const CardGame2CardEntry& card = work[i];
            // A change of rank starts a new column, except at a joker when the hand holds at least
            // kBombSize of them. Two small and two big jokers so form one column of four. This
            // needs the jokers to sort ahead of the plain ranks, since such a joker joins whatever
            // column is open.
            if (i > 0 && card.rank != work[i - 1].rank && !(jokers >= kBombSize && IsJoker(card.rank)))
            {
                closeColumn();
                ++column;
            }
            HandColumn& target = columns[column];
            // Each card overwrites the rank, so a merged joker column ends with the rank of its
            // last card, the lowest joker rank in it.
            target.rank = card.rank;
            // The count still excludes the current card, so the separator goes before every code
            // but the first. The ids text therefore has no trailing separator, unlike the one
            // HandCardIdsText builds.
            if (target.count > 0)
                text[length++] = kSeparator;
            char digits[12];
            // to_chars writes no terminating zero, so the copy below runs to written.ptr and not
            // to a NUL.
            const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, card.cardCode);
            for (const char* d = digits; d < written.ptr; ++d)
                text[length++] = (char16_t)*d;
            target.columnNo = column + 1;
            target.count += 1;
        }
        // The loop closes a column just when the next one begins, so the last one is closed here.
        // An empty hand has count 0 and keeps its empty text.
        if (columns[column].count > 0)
            closeColumn();
        if (n >= 2)
        {
            // The factor 20 lets the count outweigh the rank as long as ranks differ by less than
            // 20. Three fives give 5 + 60 = 65 and come before a pair of rank 14 with 14 + 40 = 54
            // in descending order.
            auto key = [](const HandColumn& c) { return c.rank + 20 * c.count; };
            for (int32_t i = 0; i < kColumns; ++i)
                for (int32_t j = i + 1; j < kColumns; ++j)
                {
                    const int32_t a = key(columns[i]), b = key(columns[j]);
                    if (descending ? b > a : b < a)
                        std::swap(columns[i], columns[j]);
                }
        }
        // The whole row is written, unused columns included, so a shorter hand leaves no columns
        // behind from the longer one before it.
        for (int32_t c = 0; c < kColumns; ++c)
            ColumnAt(seat, c) = columns[c];
    }

    // Groups all cards the seat owns, wherever they are, because inHandOnly is false. Cards that
    // have left the hand are counted too.
    void CardGame2Rules::BuildSeatColumns(int32_t seat, bool descending) { GroupIntoColumns(seat, false, descending); }

    StringRef CardGame2Rules::HandCardIdsText(int32_t seat)
    {
        StringRef text = String::Empty();
        for (int32_t i = 0; cards.Get() != nullptr && i < cards->get_Length(); ++i)
        {
            const CardGame2CardEntry& card = cards->at(i);
            // Each code is followed by the separator, the last one as well, and the codes stay in
            // card table order. A seat with no cards in hand gives an empty string.
            if (card.location == kInHand && card.ownerSeat == seat)
                text = String::Concat(text, System::ToString(card.cardCode), String::Create(kSeparator, 1));
        }
        return text;
    }

    int32_t CardGame2Rules::CountMyColumns()
    {
        const int32_t mine = MySeat();
        if (mine == 0)
        {
            LevelLog::Error(SeatsText(texts::kNoSeat));
            return 0;
        }
        // Columns in use are expected at the front of the row, so the index of the first one with
        // rank 0 is their number. A descending GroupIntoColumns provides this, since unused
        // columns have key 0 and go last.
        for (int32_t c = 0; c < kColumns; ++c)
            if (ColumnAt(mine, c).rank == 0)
                return c;
        return kColumns;
    }

    int32_t CardGame2Rules::CardPoints(int32_t rank) { return rank == 5 ? 5 : rank == 10 || rank == 13 ? 10 : 0; }

    void CardGame2Rules::ComputeBottomCards()
    {
        bottomPoints = 0;
        // The number of bottom cards depends on optionA, so ParseRoomOptions has to run before
        // this for the room's setting to count.
        const int32_t limit = options.optionA != 0 ? kBottomCardsOptionA : kBottomCards;
        int32_t k = 0;
        for (int32_t i = 0; cards.Get() != nullptr && i < cards->get_Length(); ++i)
        {
            const CardGame2CardEntry& card = cards->at(i);
            if (card.location != kBottomCard || card.ownerSeat != 0)
                continue;
            if (k >= limit)
                break;
            // Codes repeat their faces every kFaceCount, and an exact multiple has remainder 0 but
            // means the last face. Code kFaceCount + 1 gives face 1. Mapping 0 to kFaceCount also
            // matters because ShowCardFace draws face 0 as the back.
            const int32_t face = card.cardCode % kFaceCount;
            bottomFaces->at(k) = face == 0 ? kFaceCount : face;
            // The sum restarts from 0 in each call, so repeated calls don't add up. Bottom cards
            // of ranks 5, 13, 9 and 10 give 5 + 10 + 0 + 10 = 25.
            bottomPoints += CardPoints(card.rank);
            ++k;
        }
    }

    // [SECTION] Card faces and small texts
    void CardGame2Rules::ShowCardFace(StringRef faceText, Ref<CardMesh>& mesh, int32_t index, int32_t count, bool bright)
    {
        if (!MorvaEngine::Object::op_Implicit(mesh))
            return;
        mesh->get_gameObject()->SetActive(true);
        // Face 0 is the back (the deck cards before their reveal): the cards' back cell, not
        // the cell before the first face.
        const int32_t face = GameUtil::ParseIntOr(faceText, 1);
        // Faces count from 1 and mesh cells from 0, so face 1 uses cell 0.
        mesh->SetCard(face == 0 ? CardIndex::kBackIndex : face - 1);
        const float grey = bright ? kBrightGrey : kDimGrey;
        mesh->SetColor(false, MorvaEngine::Color(grey, grey, grey, 1.0f));
        Ref<MorvaEngine::SpriteRenderer> badge = mesh->get_gameObject()->GetComponentInChildren<MorvaEngine::SpriteRenderer>(true);
        if (!MorvaEngine::Object::op_Implicit(badge))
            return;
        // The count badge sits on the last card of a column with more than one card. In a column
        // of three it appears at index 2; a single card has none. Other cards switch it off,
        // because a reused mesh may still show it from an earlier layout.
        if (index + 1 == count && count > 1)
        {
            badge->set_enabled(true);
            SetCardSprite(count, badge);
        }
        else
            badge->set_enabled(false);
    }

    void CardGame2Rules::SetCardSprite(int32_t count, Ref<MorvaEngine::SpriteRenderer>& renderer)
    {
        renderer->get_gameObject()->SetActive(true);
        const StringRef name = String::Concat(SeatsText(SettingsMenu::kActions[SettingsMenu::kReserved]), System::ToString(count),
                                              SeatsText(texts::kCountImageSuffix));
        Ref<MorvaEngine::Texture2D> texture = As<MorvaEngine::Texture2D>(AssetLoader::Load(name, StringRef(), 3, false));
        // Without an image the renderer keeps its previous sprite, although its object has already
        // been activated above.
        if (!MorvaEngine::Object::op_Implicit(texture))
        {
            LevelLog::Warning(String::Concat(SeatsText(texts::kNoCountImage), name));
            return;
        }
        const MorvaEngine::Rect whole(0.0f, 0.0f, (float)texture->get_width(), (float)texture->get_height());
        renderer->set_sprite(MorvaEngine::Sprite::Create(texture, whole, MorvaEngine::Vector2(0.5f, 0.5f)));
    }

    StringRef CardGame2Rules::BonusGroupText(int32_t rank, int32_t count)
    {
        StringRef name = String::Empty();
        // Ranks up to 10 are written as digits, 11 to 14 take names 0 to 3, and kHighestPlain
        // takes name 4. Other ranks, such as jokers, leave the name empty. The closing space lets
        // several groups be joined directly.
        if (rank >= kLowestRank && rank <= 10)
            name = System::ToString(rank);
        else if (rank >= 11 && rank <= 14)
            name = SeatsText(texts::kGroupRankNames[rank - 11]);
        else if (rank == kHighestPlain)
            name = SeatsText(texts::kGroupRankNames[4]);
        return String::Concat(name, SeatsText(texts::kGroupCountSeparator), System::ToString(count), String::Create(u' ', 1));
    }

    // [SECTION] Selections in the hand rows
    CardGame2Rules::HandCards CardGame2Rules::RowOf(int32_t seat) { return seat == MySeat() ? myHandCards : partnerHandCards; }

    namespace
    {
        // The object test must come first, since the fields are read through the reference. A slot
        // with cardId 0 holds no card and doesn't count even if its selected value is set.
        bool IsPicked(const Ref<HandCard>& card) { return MorvaEngine::Object::op_Implicit(card) && card->cardId != 0 && card->selected > 0; }
    }

    bool CardGame2Rules::HasSelectedCards(int32_t seat) { return CountSelectedCards(seat) > 0; }

    int32_t CardGame2Rules::CountSelectedCards(int32_t seat)
    {
        // RowOf gives my row for my own seat and the partner's row for every other seat, so an
        // opponent's seat number would also read the partner's row.
        const HandCards row = RowOf(seat);
        int32_t n = 0;
        for (int32_t i = 0; row.Get() != nullptr && i < row->get_Length(); ++i)
            n += IsPicked(row->at(i)) ? 1 : 0;
        return n;
    }

    int32_t CardGame2Rules::FindSelectedOfRank(int32_t seat, int32_t rank, bool run)
    {
        const HandCards row = RowOf(seat);
        int32_t found = 0;
        for (int32_t i = 0; row.Get() != nullptr && i < row->get_Length(); ++i)
        {
            const Ref<HandCard>& card = row->at(i);
            // Unpicked cards are skipped before the rank test, so they don't end a run. With run
            // set and picked cards of rank 9 at 3 and 5 and rank 8 at 6, the scan returns 5 when
            // it reaches index 6.
            if (!IsPicked(card))
                continue;
            if (card->rank == rank)
            {
                if (!run)
                    return i;
                found = i;
            }
            else if (run && found > 0)
                return found;
        }
        return 0;
    }

    int32_t CardGame2Rules::LastIndexOfCard(int32_t seat, int32_t code)
    {
        const HandCards row = RowOf(seat);
        int32_t found = 0;
        for (int32_t i = 0; row.Get() != nullptr && i < row->get_Length(); ++i)
            if (MorvaEngine::Object::op_Implicit(row->at(i)) && row->at(i)->cardId == code)
                found = i;
        return found;
    }

    // Counts every card of the rank in the row, picked or not, in contrast to CountSelectedCards.
    int32_t CardGame2Rules::CountCardsOfRank(int32_t seat, int32_t rank)
    {
        const HandCards row = RowOf(seat);
        int32_t n = 0;
        for (int32_t i = 0; row.Get() != nullptr && i < row->get_Length(); ++i)
            n += MorvaEngine::Object::op_Implicit(row->at(i)) && row->at(i)->rank == rank ? 1 : 0;
        return n;
    }

    int32_t CardGame2Rules::ParseNumberAt(StringRef text, int32_t fallback)
    {
        return text.Get() == nullptr ? fallback : GameUtil::ParseIntOr(TrimFixedText(text), fallback);
    }

    int32_t CardGame2Rules::RoomMemberValue(int32_t index)
    {
        if (!CardGame2Seated())
            return 0;
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        Ints ids = get_SeatValues();
        // A watcher gets 0, while -1 stands for a seated player whose value can't be found.
        // SettleRound passes a view position minus 1 as the index.
        if (room.Get() == nullptr || room->Members.Get() == nullptr || index < 0 || index >= ids->get_Length())
            return -1;
        for (int32_t m = 0; m < room->Members->get_Length(); ++m)
        {
            Ref<RoomMember> member = room->Members->at(m);
            // The seat's id is searched among the members because the scores follow the member
            // order, not the seats. If the id belongs to member 1, the result is entry 1 of the
            // latest round's scores.
            if (member.Get() == nullptr || member->UserId != ids->at(index))
                continue;
            if (room->Rounds.Get() == nullptr || room->Rounds->get_Count() == 0)
                return -1;
            Ints scores = room->Rounds->get_Item(room->Rounds->get_Count() - 1)->Scores;
            return scores.Get() != nullptr && m < scores->get_Length() ? scores->at(m) : -1;
        }
        return -1;
    }
}
