#pragma once
// [SECTION] RecordScreen: the mall's data object. The mall screen makes one current while it
// lives (set_Instance) and registers the reply callback and the three notifications; the
// router hands it the replies 80001 to 80007 (none current: they are dropped with a log).
// First cut of the replies, each a MallReply: a code other than 0 shows its message as a
// notice; on success a reply with mall data stores it and calls the reply callback, and a
// password change (80003), use (80005) or wear (80006) raises notification 1, 2 or 3.
// A body that does not read is logged and changes nothing; worn values the player record
// lacks read as -1.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class MsgHead;
    class MallData;
    class MallOwnedEntry;
    class RecordListItem;

    class RecordScreen final : public System::Object
    {
        QUORAX_CLASS(RecordScreen, "", "RecordScreen", System::Object)

    public:
        using Notification = System::Action<>;

        RecordScreen() {}
        static Ref<RecordScreen> get_Instance() { return s_Instance; }
        static void set_Instance(Ref<RecordScreen> value) { s_Instance = value; }
        void HandleMessage(Ref<MsgHead> header, Ref<System::String> body);
        Ref<Array<int32_t>> GetWorn();  // a new array of the four worn values
        static bool CanUse(Ref<RecordListItem> part);  // a part is chosen
        void EmptyHook() {}

        void add_PasswordChanged(Ref<Notification> h) { PasswordChanged.Add(h); }
        void remove_PasswordChanged(Ref<Notification> h) { PasswordChanged.Remove(h); }
        void add_ItemUsed(Ref<Notification> h) { ItemUsed.Add(h); }
        void remove_ItemUsed(Ref<Notification> h) { ItemUsed.Remove(h); }
        void add_WornChanged(Ref<Notification> h) { WornChanged.Add(h); }
        void remove_WornChanged(Ref<Notification> h) { WornChanged.Remove(h); }

        Ref<MallData> data;
        Ref<Notification> replyCallback;
        Event<Notification> PasswordChanged;
        Event<Notification> ItemUsed;
        Event<Notification> WornChanged;

    private:
        static inline Ref<RecordScreen> s_Instance;
    };
}
