/*
 * Turns the record screen's server messages into stored data, message boxes and callbacks.
 * HandleMessage picks the record type by message id, reads the body and checks that the data it
 * will change is there, then does the work itself or passes it to an On... method. The shared
 * state is the information record, which a first 80001 must fill before the updates can apply, and
 * the user's own player in SessionState, which is kept in step with it. Data is stored before the
 * callbacks run, so handlers read the new values.
 */
#include "Game/Session/RecordScreen.h"

#include "Game/Common/GameUi.h"
#include "Game/Common/RecordScreenTexts.h"
#include "Game/Common/RecordList.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Session/SessionState.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    namespace
    {
        namespace record_texts = game::record_screen_texts;

        Ref<String> RecordText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }
        void RecordBox(Ref<String> text) { GameUi::ShowMessageBox(Ref<String>(), RecordText(record_texts::kTitle), text, -1, 1, nullptr); }
        // The number is added to the text so that the log tells which message was dropped.
        void RecordError(const char* text, int32_t id) { MorvaEngine::Debug::LogError(String::Concat(RecordText(text), System::ToString(id))); }

        constexpr int32_t kInfo = 80001, kPlayer = 80002, kResult = 80003, kPurchase = 80004, kPartial = 80005, kBalances = 80006,
                          kGift = 80007;
        constexpr int32_t kStatusKind = 1;
        constexpr int32_t kPurchaseDone = 3, kPurchasePending = 2, kPurchaseFailed = 1;

        template<class T>
        Ref<T> ReadBody(Ref<String> body, int32_t id)
        {
            // A failed read is logged here once, so callers need only test the result for null and
            // return.
            Ref<T> record = PackUtil::FromJson<T>(body);
            if (record.Get() == nullptr)
                RecordError(record_texts::kUnreadable, id);
            return record;
        }
    }

    // Guards the updates that write through information->Player without testing it themselves. It
    // also answers false when an information record is held but has no player in it.
    bool RecordScreen::HasInformation(int32_t id)
    {
        if (information.Get() != nullptr && information->Player.Get() != nullptr)
            return true;
        RecordError(record_texts::kNoInformation, id);
        return false;
    }

    bool RecordScreen::HoldsBalances(Ref<PlayerInfoBase> player)
    {
        // A missing player passes because OnBalances skips a missing own record; the information's
        // player has already been tested by HasInformation. A player with only three balances
        // fails.
        return player.Get() == nullptr || (player->Marks.Get() != nullptr && player->Marks->get_Length() >= kBalanceCount);
    }

    void RecordScreen::CopyIntoMine(Ref<PlayerInfoBase> from)
    {
        Ref<PlayerInfo> me = SessionState::get_Instance()->get_MyPlayer();
        // With either record missing nothing is copied, so callers may pass on a player that a
        // message left out.
        if (me.Get() == nullptr || from.Get() == nullptr)
            return;
        me->Coins = from->Coins;
        me->ValueA = from->ValueA;
        me->ValueB = from->ValueB;
        // Copies the elements and not the array reference, so the two records keep separate
        // arrays. The loop ends at four or at the end of a shorter source: with two values the own
        // record keeps its third and fourth.
        for (int32_t i = 0; i < kBalanceCount && from->Marks.Get() != nullptr && i < from->Marks->get_Length(); ++i)
            me->Marks->at(i) = from->Marks->at(i);
    }

    void RecordScreen::HandleMessage(Ref<MsgHead> header, Ref<String> body)
    {
        const int32_t id = header->MsgId;
        // Ids without a case are ignored without a log line, and their body is not read.
        switch (id)
        {
        case kInfo:
            if (Ref<RecordInfo> r = ReadBody<RecordInfo>(body, id); r.Get() != nullptr)
            {
                LevelLog::Info(RecordText(record_texts::kInfoLog));
                OnInfo(r);
            }
            return;
        case kPlayer:
            if (Ref<RecordPlayerUpdate> r = ReadBody<RecordPlayerUpdate>(body, id); r.Get() != nullptr)
            {
                // The player part decides between the two uses of this message. A notice needs no
                // information record, so HasInformation is asked only when there is a player to
                // store.
                if (r->Player.Get() != nullptr)
                {
                    if (HasInformation(id))
                        OnPlayerUpdate(r);
                }
                else
                    NoticeService::get_Instance()->Show(r->Notice != nullptr ? r->Notice : String::Empty());
                // Logged for each body that reads, including a notice and an update that
                // HasInformation turned away.
                LevelLog::Info(String::Concat(RecordText(record_texts::kPlayerLog), System::ToString(r->Id)));
            }
            return;
        case kResult:
            if (Ref<RecordResult> r = ReadBody<RecordResult>(body, id); r.Get() != nullptr)
            {
                // The status callback runs before the box is opened. The box appears for the other
                // kinds too, with an empty text if none was sent.
                if (r->Kind == kStatusKind)
                    CallStatusCallback();
                RecordBox(r->Text != nullptr ? r->Text : String::Empty());
            }
            return;
        case kPurchase:
        {
            Ref<RecordPurchase> r = ReadBody<RecordPurchase>(body, id);
            // The order of the tests keeps an unreadable body to a single error line:
            // HasInformation is not asked after a failed read.
            if (r.Get() == nullptr || !HasInformation(id))
                return;
            LevelLog::Info(RecordText(record_texts::kPurchaseLog));
            if (r->Status == kPurchaseDone)
            {
                // One box is shown per item. Name and Amount come from the purchase and repeat in
                // each box, while the item supplies its own count and catalogue name.
                for (int32_t i = 0; r->Items.Get() != nullptr && i < r->Items->get_Count(); ++i)
                {
                    Ref<RecordItemCount> item = r->Items->get_Item(i);
                    Ref<String> text = String::Concat(RecordText(record_texts::kItemGot), r->Name, RecordText(record_texts::kItemTimes),
                                                      System::ToString(r->Amount));
                    // The name is looked up in the ListA held before this message, as the
                    // sub-record's list is stored only further down. An id that is not in it gets
                    // the shorter text.
                    if (Ref<MallCatalogueEntry> known = FindItem(item->ItemId); known.Get() != nullptr)
                        text = String::Concat(String::Concat(text, RecordText(record_texts::kItemWith), System::ToString(item->Count)),
                                              RecordText(record_texts::kItemOf), known->name, RecordText(record_texts::kItemEnd));
                    else
                        text = String::Concat(text, RecordText(record_texts::kItemEnd));
                    RecordBox(text);
                }
            }
            else if (r->Status == kPurchasePending)
                RecordBox(RecordText(record_texts::kPurchasePending));
            else if (r->Status == kPurchaseFailed)
                RecordBox(RecordText(record_texts::kPurchaseFailed));
            // Applied whatever the status is, so a pending or failed purchase can also bring new
            // data. A part that is missing leaves the held one in place.
            if (Ref<RecordSubInfo> sub = r->Info; sub.Get() != nullptr)
            {
                if (sub->Player.Get() != nullptr)
                {
                    information->Player = sub->Player;
                    CopyIntoMine(sub->Player);
                }
                if (sub->ListB.Get() != nullptr)
                    information->ListB = sub->ListB;
                if (sub->ListA.Get() != nullptr)
                    information->ListA = sub->ListA;
            }
            return;
        }
        case kPartial:
            if (Ref<RecordInfo> r = ReadBody<RecordInfo>(body, id); r.Get() != nullptr && HasInformation(id))
            {
                RecordBox(RecordText(record_texts::kUsed));
                OnPartialUpdate(r);
            }
            return;
        case kBalances:
            if (Ref<RecordBalances> r = ReadBody<RecordBalances>(body, id); r.Get() != nullptr && HasInformation(id))
            {
                // Tested before the box and OnBalances, so a short array neither announces a
                // change nor alters a balance.
                if (r->Balances.Get() == nullptr || r->Balances->get_Length() < kBalanceCount)
                    return MorvaEngine::Debug::LogError(RecordText(record_texts::kFewBalances));
                // Both records take all four or none: a short array from an earlier message
                // would stop the copy half way.
                if (!HoldsBalances(information->Player) || !HoldsBalances(SessionState::get_Instance()->get_MyPlayer()))
                    return MorvaEngine::Debug::LogError(RecordText(record_texts::kFewHeldBalances));
                RecordBox(RecordText(record_texts::kBalancesChanged));
                OnBalances(r);
            }
            return;
        case kGift:
            if (Ref<RecordGift> r = ReadBody<RecordGift>(body, id); r.Get() != nullptr && HasInformation(id))
            {
                // Adds to the held amount instead of replacing it: 500 with a gift of 20 becomes
                // 520. The message carries no player record to copy.
                information->Player->ValueA += r->Amount;
                Ref<PlayerInfo> me = SessionState::get_Instance()->get_MyPlayer();
                LevelLog::Info(String::Concat(RecordText(record_texts::kGiftLog), System::ToString(me.Get() != nullptr ? me->ValueA : 0)));
                RecordBox(String::Concat(String::Concat(RecordText(record_texts::kGiftFrom), r->Name, RecordText(record_texts::kGiftNumber)),
                                         String::Concat(System::ToString(r->Second), RecordText(record_texts::kGiftAmount),
                                                        System::ToString(r->Amount), RecordText(record_texts::kGiftEnd))));
            }
            return;
        default:
            return;
        }
    }

    void RecordScreen::OnInfo(Ref<RecordInfo> record)
    {
        SessionState::get_Instance()->recordKey = record->Key;
        // Replaces the whole record, lists included. It is stored before the callback, which takes
        // no arguments and so has to read the data from here.
        information = record;
        if (InfoCallback.Get() != nullptr)
            InfoCallback->Invoke();
        LevelLog::Info(RecordText(record_texts::kInfoLog));
    }

    void RecordScreen::OnPlayerUpdate(Ref<RecordPlayerUpdate> body)
    {
        information->Player = body->Player;
        CopyIntoMine(body->Player);
        Ref<PlayerInfo> me = SessionState::get_Instance()->get_MyPlayer();
        // Without an own record the place counts as -1, so any other Id leads to the text for
        // another account.
        const int32_t mine = me.Get() != nullptr ? me->Place : -1;  // the id after the player id
        LevelLog::Info(String::Concat(RecordText(record_texts::kPlayerLog), System::ToString(body->Id), QUORAX_STR(" "), System::ToString(mine)));
        RecordBox(RecordText(body->Id == mine ? record_texts::kSameAccount : record_texts::kOtherAccount));
    }

    // Takes over ListB and the player as the record carries them; ListA stays as held. The own
    // record is brought up to date before the event, so handlers find both records changed.
    void RecordScreen::OnPartialUpdate(Ref<RecordInfo> record)
    {
        information->ListB = record->ListB;
        information->Player = record->Player;
        CopyIntoMine(record->Player);
        UpdateCallback.Invoke();
    }

    void RecordScreen::OnBalances(Ref<RecordBalances> body)
    {
        Ref<PlayerInfo> me = SessionState::get_Instance()->get_MyPlayer();
        // Relies on the length checks in HandleMessage; a direct caller must make sure that the
        // body and both records hold four balances. Both events wait until all four are written,
        // so no handler sees a mixture of old and new.
        for (int32_t i = 0; i < kBalanceCount; ++i)
        {
            information->Player->Marks->at(i) = body->Balances->at(i);
            if (me.Get() != nullptr)
                me->Marks->at(i) = body->Balances->at(i);
        }
        BalanceCallback.Invoke();
        UpdateCallback.Invoke();
    }

    Ref<MallCatalogueEntry> RecordScreen::FindItem(int32_t id)
    {
        if (information.Get() == nullptr || information->ListA.Get() == nullptr)
            return nullptr;
        // Searches from the front and skips null entries, so the first match wins if an id occurs
        // twice. Null is the answer both for an unknown id and for a list not yet received.
        for (int32_t i = 0; i < information->ListA->get_Count(); ++i)
            if (Ref<MallCatalogueEntry> item = information->ListA->get_Item(i); item.Get() != nullptr && item->id == id)
                return item;
        return nullptr;
    }

    Ref<Array<int32_t>> RecordScreen::GetBalances()
    {
        Ref<Array<int32_t>> balances = Array<int32_t>::New(kBalanceCount);
        Ref<Array<int32_t>> values = information->Player->Marks;
        // Places without a value become -1, which keeps them apart from a balance of 0: held
        // values 5, 6 and 7 give 5, 6, 7, -1. The information and its player must be present.
        for (int32_t i = 0; i < kBalanceCount; ++i)
            balances->at(i) = values.Get() != nullptr && i < values->get_Length() ? values->at(i) : -1;
        return balances;
    }

    bool RecordScreen::CanAfford(Ref<RecordListItem> item) { return item.Get() != nullptr; }
}

// The three events are reached through their add_ and remove_ methods and are not listed as
// fields; InfoCallback is a plain field holding a single callback.
QUORAX_REGISTER(game::RecordScreen, game::kGameImage)
{
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_FIELD(information);
    QUORAX_FIELD(InfoCallback);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(set_Instance);
    QUORAX_METHOD(HandleMessage);
    QUORAX_METHOD(OnInfo);
    QUORAX_METHOD(OnPlayerUpdate);
    QUORAX_METHOD(OnPartialUpdate);
    QUORAX_METHOD(OnBalances);
    QUORAX_METHOD(FindItem);
    QUORAX_METHOD(GetBalances);
    QUORAX_METHOD(CallStatusCallback);
    QUORAX_METHOD(CanAfford);
    QUORAX_METHOD(EmptyHook);
    QUORAX_METHOD(StartHook);
    QUORAX_METHOD(add_StatusCallback);
    QUORAX_METHOD(remove_StatusCallback);
    QUORAX_METHOD(add_BalanceCallback);
    QUORAX_METHOD(remove_BalanceCallback);
    QUORAX_METHOD(add_UpdateCallback);
    QUORAX_METHOD(remove_UpdateCallback);
}
