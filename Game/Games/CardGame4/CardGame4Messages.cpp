// CardGame4Rules' table messages: the record intake by length, the phase step, the text
// cleaning of play texts and the two sends (CardGame4Rules.h).
#include "Game/Common/GameUtil.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame4/CardGame4Parts.h"
#include "Game/Games/CardGame4/CardGame4Rules.h"
#include "Game/Games/CardGame4/CardGame4View.h"
#include "Game/Session/SocketClient.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/Format.h"

namespace game::cardgame4
{
    using namespace parts;

    namespace
    {
        // The byte length is all that tells one incoming record from another, so these five sizes
        // have to stay distinct; with two equal ones, the test that comes first in OnTableMessage
        // would take both.
        constexpr int32_t kSeatRecordBytes = records::LayoutOf<CardGame4Seat>::kSize;
        constexpr int32_t kSettleBytes = records::LayoutOf<CardGame4Settle>::kSize;
        constexpr int32_t kStateBytes = records::LayoutOf<CardGame4State>::kSize;
        constexpr int32_t kDeckBytes = records::LayoutOf<CardGame4Deck>::kSize;
        constexpr int32_t kSnapshotBytes = records::LayoutOf<CardGame4Snapshot>::kSize;
        constexpr char16_t kPlainFrom = u'/';  // a text with a character below it is length-prefixed

        // Writes the lowest byte first: 0x01020304 becomes 04 03 02 01. The cast to unsigned keeps
        // the shifts free of sign bits, so -1 becomes four FF bytes.
        void PutInt32(const Ref<Array<uint8_t>>& bytes, int32_t at, int32_t value)
        {
            for (int32_t i = 0; i < 4; ++i)
                bytes->at(at + i) = (uint8_t)((uint32_t)value >> (8 * i));
        }

        void CleanPlay(CardGame4Play& play) { play.cards = CardGame4Rules::CleanText(play.cards); }
    }

    // Runs one step and turns a System::Exception into a log line that carries the phase; any
    // other wrapped exception goes on to the caller. What the step changed before it failed stays
    // changed.
    template<class F>
    void CardGame4Rules::RunStep(F&& step)
    {
        try
        {
            step();
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            if (As<System::Exception>(w.Exception()).Get() == nullptr)
                throw;
            LevelLog::Error(Join({ T(texts::kPhaseFailed), Num(state.phase), T(texts::kPhaseFailedReason), w.Exception()->get_Message() }));
        }
    }

    // Has to run while the flags still describe the old result, which is why callers invoke it
    // before they overwrite state. A phase other than dealing leaves a running countdown alone.
    void CardGame4Rules::EndResultBeforeDeal(int32_t nextPhase)
    {
        // A deal that comes before the result's countdown ends closes the result at once:
        // the countdown's later end would otherwise reset the new deal's table.
        if (nextPhase != kDealing || (!settlementShown && !countdownRunning))
            return;
        countdownRunning = false;
        countdownTicks = 0;
        if (Ref<CardGame4View> v = get_View(); v.Get() != nullptr)
            v->CountdownEnd();
    }

    void CardGame4Rules::HandleQueuedMessage(Ref<ReceivedMessage> message)
    {
        if (message.Get() != nullptr)
            OnTableMessage(message->Body);
    }

    // Returns the bare text and never null for null or empty input. A prefix below 47 shows up in
    // the scan and goes to UnpackText; a 61-character text that starts with character 60 passes
    // the scan, matches 61 - 1 and loses its first character.
    StringRef CardGame4Rules::CleanText(StringRef text)
    {
        if (System::String::IsNullOrEmpty(text))
            return System::String::Empty();
        const int32_t length = text->get_Length();
        for (int32_t i = 0; i < length; ++i)
            if (text->get_Chars(i) < kPlainFrom)
                return GameUtil::UnpackText(text);
        // A prefix of 47 or more is a plain character: it is a prefix when it counts the rest.
        if ((int32_t)text->get_Chars(0) == length - 1)
            return text->Substring(1);
        return text;
    }

    // Decodes the text and picks the record by its length. Seat and settle records are finished in
    // their own branch, while state and deck records and snapshots go on to the baseline and the
    // phase step.
    void CardGame4Rules::OnTableMessage(StringRef text)
    {
        if (Ref<CardGame4View> v = get_View(); v.Get() != nullptr)
            v->OnRecordReceived();
        Bytes bytes;
        try
        {
            // A null text becomes an empty array, so it leaves through the zero-length test below
            // instead of failing in the decoder.
            bytes = text.Get() != nullptr ? System::Convert::FromBase64String(text) : Array<uint8_t>::New(0);
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            if (As<System::FormatException>(w.Exception()).Get() == nullptr)
                throw;
            LevelLog::Error(T(texts::kBadMessage));
            return;
        }
        // The options come before the records because the baseline further down depends on
        // optHighBaseline.
        ReadRoomOptions();
        const int32_t length = bytes->get_Length();
        if (length == 0)
            return;
        // A negative value means my seat is not known yet. It is looked up before a record is
        // applied, since SeatToView answers 0 without it.
        if (mySeatValue < 0)
            RefreshMySeat();
        if (MySeat() < 0)
            RefreshMySeat();
        if (length == kSeatRecordBytes)
        {
            dealerSeat = GameUtil::BytesToStruct<CardGame4Seat>(bytes).seat;
            SeatToView(dealerSeat);
            return;
        }
        if (length == kSettleBytes)
        {
            settle = GameUtil::BytesToStruct<CardGame4Settle>(bytes);
            RunStep([this] { ShowSeatSettle(); });
            return;
        }
        if (length == kStateBytes)
        {
            // Decoded into a local first, so that the old result is closed before the new state
            // replaces the old one.
            const CardGame4State next = GameUtil::BytesToStruct<CardGame4State>(bytes);
            EndResultBeforeDeal(next.phase);
            state = next;
            CleanPlay(state.play);
            CleanPlay(state.lead);
        }
        else if (length == kDeckBytes)
            deck = GameUtil::BytesToStruct<CardGame4Deck>(bytes);
        else if (length == kSnapshotBytes)
        {
            const CardGame4Snapshot snapshot = GameUtil::BytesToStruct<CardGame4Snapshot>(bytes);
            EndResultBeforeDeal(snapshot.state.phase);
            state = snapshot.state;
            deck = snapshot.deck;
            CleanPlay(state.play);
            CleanPlay(state.lead);
            // A snapshot brings state and deck together, so my hand can be analysed at once. It
            // has its own RunStep, so a System::Exception here does not keep the phase step from
            // running.
            if (InSeatRange(MySeat()))
                RunStep([this] { AnalyseHand(MySeat(), true); });
        }
        if (IsSeatedInRoom())
        {
            // Three players get kHighBaseline, four get one kBaselineStep less and five get two
            // less. In a room, a count outside the range or the option being off leaves the
            // previous baseline in place.
            if (optHighBaseline && state.playerCount >= 3 && state.playerCount <= kSeats)
                baseline = kHighBaseline - kBaselineStep * (state.playerCount - 3);
        }
        else
            baseline = kDefaultBaseline;
        ApplyPhase();
        GameBase::HidePanels(nullptr);
    }

    // Runs again for repeated records of the same phase, so the handlers must bear being called
    // more than once; a deck record during dealing lays the hand out again.
    void CardGame4Rules::ApplyPhase()
    {
        RunStep([this] {
            switch (state.phase)
            {
                case kWaiting: EnterWaiting(); break;
                case kDealing: EnterDealing(); break;
                case kPlaying: RefreshPlay(); break;
                case kSettlement: ShowSettlement(); break;
                default: break;
            }
        });
    }

    // Sends the whole state record with my play in it. With isPlay false, state.play is first
    // replaced by a pass: my seat, count 0, rank 0 and no cards.
    void CardGame4Rules::SendPlay(bool isPlay)
    {
        if (!isPlay)
            state.play = CardGame4Play{ MySeat(), 0, 0, System::String::Empty() };
        const CardGame4Play& play = state.play;
        // On my own turn with no lead on the table there is nothing to pass on, so an empty play
        // is logged with the lead and the cards left, and not sent.
        if (play.count == 0 && state.lead.count == 0 && state.currentSeat == MySeat())
        {
            const StringRef sep = T(texts::kLogSeparator);
            LevelLog::Error(Join({ T(texts::kNothingToSend), Num(play.seat), sep, play.cards, sep, Num(state.lead.seat), sep, state.lead.cards,
                                   sep, Num(state.lead.count), sep, Num(state.lead.rank) }));
            StringRef left = T(texts::kNothingToSendLeft);
            for (int32_t i = 0; i < kSeats; ++i)
                left = Join({ left, i == 0 ? System::String::Empty() : sep, Num(state.cardsLeft->at(i)) });
            LevelLog::Error(left);
            return;
        }
        Bytes bytes = GameUtil::StructToBytes(state);
        if (isPlay)
        {
            const StringRef cards = play.cards.Get() != nullptr ? play.cards : System::String::Empty();
            // Puts the length in front as one character, the form CleanText undoes: 8 characters
            // of cards become 9, the first having code 8.
            const StringRef prefixed = System::String::Concat(System::String::Create((char16_t)cards->get_Length(), 1), cards);
            Bytes text = System::Text::Encoding::get_UTF8()->GetBytes(prefixed);
            // The limit counts UTF-8 bytes including the prefix, not characters.
            if (text->get_Length() > kCardTextBytes)
            {
                LevelLog::Error(T(texts::kPlayTooLong));
                return;
            }
            // Clears the whole play area first, so that no bytes of a longer text remain behind a
            // shorter one. Seat, count and rank then take bytes 0 to 11 and the text starts at 12.
            for (int32_t i = 0; i < kPlayBytes; ++i)
                bytes->at(i) = 0;
            PutInt32(bytes, 0, play.seat);
            PutInt32(bytes, 4, play.count);
            PutInt32(bytes, 8, play.rank);
            for (int32_t i = 0; i < text->get_Length(); ++i)
                bytes->at(12 + i) = text->at(i);
        }
        SendTableText(System::Convert::ToBase64String(bytes));
    }

    void CardGame4Rules::SendSettle()
    {
        settle.seat = MySeat();
        SendRecordBytes(GameUtil::StructToBytes(settle));
    }

    // Cuts the shared byte block into one fixed-width slot per seat; seat 3 starts at 2 *
    // kSeatTextBytes. The result is indexed by seat - 1, and an unused slot gives an empty text.
    Ref<Array<StringRef>> CardGame4Rules::ReadSeatTexts()
    {
        Ref<Array<StringRef>> seatTexts = Array<StringRef>::New(kSeats);
        for (int32_t s = 0; s < kSeats; ++s)
        {
            const int32_t from = s * CardGame4State::kSeatTextBytes;
            int32_t end = from;
            // The slot's end is tested before the byte, so a full slot without a closing zero does
            // not run on into the next seat's text.
            while (end < from + CardGame4State::kSeatTextBytes && state.seatTexts->at(end) != 0)
                ++end;
            seatTexts->at(s) = CleanText(System::Text::Encoding::get_UTF8()->GetString(state.seatTexts, from, end - from));
        }
        return seatTexts;
    }
}
