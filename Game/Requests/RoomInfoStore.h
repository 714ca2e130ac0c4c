#pragma once
// [SECTION] RoomInfoStore: per room (a room kind, or record 1000 in the lobby) a settings
// file with the version of its information text and the do-not-show-again flag; Open
// fetches the remote version file and, unless that version was already dismissed, the text
// of that version, and hands the text (or null when there is nothing to show) to onText.
//   - The remote version becomes part of file names and addresses: one that is no safe name
//     component is logged and the text is not fetched (no callback).
//   - A final "\n" or "\r\n" of the text is dropped; the text is decoded with the base
//     services' encoding.
//   - Downloads retry as the bundle manager's do; one that gives up (an attempt limit) ends
//     the routine with a log line and no callback.
// Main thread only.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System::Collections
{
    class IEnumerator;
}

namespace game
{
    class ConfigTable;

    // (text or null) -> nothing.
    class RoomTextCallback final : public System::MulticastDelegate, public quorax::DelegateType<RoomTextCallback, void(Ref<System::String>)>
    {
        QUORAX_CLASS(RoomTextCallback, "", "RoomTextCallback", System::MulticastDelegate)
    };

    class RoomInfoStore final : public System::Object
    {
        QUORAX_CLASS(RoomInfoStore, "", "RoomInfoStore", System::Object)

    public:
        using StringRef = Ref<System::String>;
        static constexpr const char* kSeparator = "/";
        static constexpr const char* kFileName = "_roominfo.txt";
        static constexpr const char* kInfoPrefix = "room";
        static constexpr const char* kInfoSuffix = ".txt";
        static constexpr const char* kVersionKey = "version";
        static constexpr const char* kDismissedKey = "dismissed";
        static constexpr const char* kInitialVersion = "0";
        static constexpr const char* kShownText = "0";
        static constexpr const char* kDismissedText = "1";
        static constexpr const char* kDefaultBaseAddress = "https://res.example.net/roominfo/";

        RoomInfoStore();
        static Ref<RoomInfoStore> get_Instance();
        int32_t get_RoomId() { return roomId; }
        StringRef SelectRoom(int32_t id);
        void Open(int32_t id);
        void SaveDismissed();
        static StringRef BaseAddress();
        StringRef InfoName();
        Ref<System::Collections::IEnumerator> LoadRoutine();

        Ref<ConfigTable> table;
        StringRef filePath;
        int32_t roomId;
        Ref<RoomTextCallback> onText;

        // The web host's folder of room information files (a setting; tests point it at loopback).
        static inline StringRef baseAddress;

    private:
        StringRef LocalPath(StringRef name);
        static inline Ref<RoomInfoStore> s_Instance;
    };
}
