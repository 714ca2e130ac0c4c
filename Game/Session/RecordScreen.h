#pragma once
// [SECTION] RecordScreen: the model behind the record screen. The screen makes one current
// while it lives (set_Instance), sets the info callback and adds its status, balance and
// update handlers; the router hands it the messages 80001 to 80007 (none current: dropped
// with a log line).
//   - 80001 stores the information record (its key goes to SessionState.recordKey); 80002 a
//     player record (or shows its notice); 80003 a result (kind 1 calls the status
//     callback); 80004 a purchase (message boxes by status, then the parts of its
//     sub-record that are present); 80005 list B and the player record; 80006 the four
//     balances (balance callback, then update callback); 80007 adds its amount to the
//     information's first amount.
//   - A body that does not read, an update before the first 80001 and an 80006 with fewer
//     than four balances are dropped with an error line and change nothing.
//   - Player records copy into the user's own record their coins, both amounts and the four
//     balances, and nothing else.
// Main thread only.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace game
{
    class MsgHead;
    class MallCatalogueEntry;
    class PlayerInfoBase;
    class RecordInfo;
    class RecordListItem;
    class RecordPlayerUpdate;
    class RecordBalances;

    class RecordScreen final : public System::Object
    {
        QUORAX_CLASS(RecordScreen, "", "RecordScreen", System::Object)

    public:
        using Callback = System::Action<>;
        static constexpr int32_t kBalanceCount = 4;

        RecordScreen() {}
        static Ref<RecordScreen> get_Instance() { return s_Instance; }
        static void set_Instance(Ref<RecordScreen> value) { s_Instance = value; }
        void HandleMessage(Ref<MsgHead> header, Ref<System::String> body);
        void OnInfo(Ref<RecordInfo> record);
        void OnPlayerUpdate(Ref<RecordPlayerUpdate> body);
        void OnPartialUpdate(Ref<RecordInfo> record);
        void OnBalances(Ref<RecordBalances> body);
        Ref<MallCatalogueEntry> FindItem(int32_t id);
        Ref<Array<int32_t>> GetBalances();  // a new array of the information's four balances
        void CallStatusCallback() { StatusCallback.Invoke(); }
        static bool CanAfford(Ref<RecordListItem> item);  // the server decides; a missing item never
        void EmptyHook() {}
        void StartHook(int32_t) {}

        void add_StatusCallback(Ref<Callback> h) { StatusCallback.Add(h); }
        void remove_StatusCallback(Ref<Callback> h) { StatusCallback.Remove(h); }
        void add_BalanceCallback(Ref<Callback> h) { BalanceCallback.Add(h); }
        void remove_BalanceCallback(Ref<Callback> h) { BalanceCallback.Remove(h); }
        void add_UpdateCallback(Ref<Callback> h) { UpdateCallback.Add(h); }
        void remove_UpdateCallback(Ref<Callback> h) { UpdateCallback.Remove(h); }

        Ref<RecordInfo> information;
        Ref<Callback> InfoCallback;
        Event<Callback> StatusCallback;
        Event<Callback> BalanceCallback;
        Event<Callback> UpdateCallback;

    private:
        bool HasInformation(int32_t id);
        static void CopyIntoMine(Ref<PlayerInfoBase> from);
        static bool HoldsBalances(Ref<PlayerInfoBase> player);  // no player, or one with all four
        static inline Ref<RecordScreen> s_Instance;
    };
}
