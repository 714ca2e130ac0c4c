/*
 * Fetches a room's information text over the network and hands it to a callback, with a small
 * settings table on disk deciding whether the text is needed. Open picks the room and starts
 * LoadRoutine, which compares the remote version with the stored one and ends through onText or
 * with a log line. Both downloads pass through one helper that reports completion by reference.
 * SaveDismissed writes the flag that the next run reads, using the same shared table and filePath.
 */
#include "Game/Requests/RoomInfoStore.h"
#include "Game/Common/GameText.h"

#include "Game/Common/ConfigTable.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Managed/Api/Application/Application.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    using StringRef = RoomInfoStore::StringRef;
    using Routine = Ref<System::Collections::IEnumerator>;

    namespace
    {
        constexpr const char* kRecreated = "RoomInfoStore: no readable settings, made anew: ";
        constexpr const char* kVersions = "RoomInfoStore: remote version ";
        constexpr const char* kLocalVersion = ", local version ";
        constexpr const char* kUnsafeVersion = "RoomInfoStore: not a usable version name: ";
        constexpr const char* kNotDownloaded = "RoomInfoStore: download did not complete: ";
        constexpr const char* kUnreadable = "RoomInfoStore: the text could not be read: ";

        // The whole download, or false.
        Routine Download(StringRef url, StringRef path, bool& completed)
        {
            // Passes each step of the retrying download on to the caller's loop. completed refers
            // to a local of LoadRoutine and is written only after the last step, so the caller
            // must run the loop to its end before reading it.
            Ref<DownloadBuffer> buffer = New<DownloadBuffer>();
            for (Routine inner = BundleManager::DownloadWithRetry(url, buffer, path); inner->MoveNext();)
                co_yield inner->get_Current();
            completed = buffer->completed;
            buffer->Dispose();
        }
    }

    RoomInfoStore::RoomInfoStore() : roomId(0) { table = New<ConfigTable>(); }

    Ref<RoomInfoStore> RoomInfoStore::get_Instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<RoomInfoStore>();
        return s_Instance;
    }

    StringRef RoomInfoStore::SelectRoom(int32_t id)
    {
        roomId = id;
        // For id 1000 this gives 1000_roominfo.txt in the persistent data folder. LoadRoutine and
        // SaveDismissed both use filePath, so a room has to be selected before either runs.
        filePath = String::Concat(MorvaEngine::Application::get_persistentDataPath(), Text(kSeparator), System::ToString(id), Text(kFileName));
        return filePath;
    }

    void RoomInfoStore::Open(int32_t id)
    {
        SelectRoom(id);
        BaseFun::StartCoroutine(LoadRoutine());
    }

    void RoomInfoStore::SaveDismissed()
    {
        // The dismissal counts for the version LoadRoutine last stored in this table; a later
        // version sets the flag back to 0.
        table->SetValue(Text(kDismissedKey), Text(kDismissedText));
        table->Save(filePath);
    }

    StringRef RoomInfoStore::BaseAddress()
    {
        // The default fills in only for a null reference, so an address assigned earlier stays in
        // use.
        if (baseAddress.Get() == nullptr)
            baseAddress = Text(kDefaultBaseAddress);
        return baseAddress;
    }

    StringRef RoomInfoStore::InfoName() { return String::Concat(Text(kInfoPrefix), System::ToString(roomId), Text(kInfoSuffix)); }

    StringRef RoomInfoStore::LocalPath(StringRef name)
    {
        // No separator stands between id and name: room 1000 with the name room1000.txt becomes
        // 1000room1000.txt.
        return String::Concat(MorvaEngine::Application::get_persistentDataPath(), Text(kSeparator), System::ToString(roomId), name);
    }

    Routine RoomInfoStore::LoadRoutine()
    {
        // Holds a reference so the store stays alive through the waits between steps.
        Ref<RoomInfoStore> self(this);
        const StringRef versionKey = Text(kVersionKey);
        const StringRef dismissedKey = Text(kDismissedKey);
        if (!self->table->Load(self->filePath, true))
        {
            LevelLog::Error(String::Concat(Text(kRecreated), self->filePath));
            // The cleared flag makes the dismissed test below fail, so a first visit goes on to
            // fetch the text.
            self->table->SetValue(versionKey, Text(kInitialVersion));
            self->table->SetValue(dismissedKey, Text(kShownText));
            self->table->Save(self->filePath);
            self->table->Load(self->filePath, true);
        }
        const StringRef infoName = self->InfoName();
        const StringRef versionPath = self->LocalPath(infoName);
        bool completed = false;
        for (Routine inner = Download(String::Concat(BaseAddress(), infoName), versionPath, completed); inner->MoveNext();)
            co_yield inner->get_Current();
        if (!completed)
        {
            LevelLog::Warning(String::Concat(Text(kNotDownloaded), infoName));
            co_return;
        }
        Ref<ConfigTable> remoteTable = New<ConfigTable>();
        remoteTable->Load(versionPath, true);
        const StringRef remote = remoteTable->GetValue(versionKey);
        const StringRef local = self->table->GetValue(versionKey);
        LevelLog::Info(String::Concat(Text(kVersions), remote, Text(kLocalVersion), local));
        // Both parts must hold: a new version is shown even if the old one was dismissed, and an
        // undismissed version is fetched again on the next Open.
        if (String::Equals(remote, local) && String::Equals(self->table->GetValue(dismissedKey), Text(kDismissedText)))
        {
            if (self->onText.Get() != nullptr)
                self->onText->Invoke(nullptr);
            co_return;
        }
        if (!BaseFun::IsSafeName(remote))
        {
            LevelLog::Error(String::Concat(Text(kUnsafeVersion), remote));
            co_return;
        }
        // Stored before the text is fetched. If that download fails, the flag is already 0, so the
        // next Open tries again instead of taking the new version as dismissed.
        self->table->SetValue(versionKey, remote);
        self->table->SetValue(dismissedKey, Text(kShownText));
        self->table->Save(self->filePath);
        const StringRef textName = String::Concat(remote, QUORAX_STR("_"), infoName);
        const StringRef textPath = self->LocalPath(textName);
        // completed is still true from the first download; the helper overwrites it when the loop
        // ends.
        for (Routine inner = Download(String::Concat(BaseAddress(), textName), textPath, completed); inner->MoveNext();)
            co_yield inner->get_Current();
        if (!completed)
        {
            LevelLog::Warning(String::Concat(Text(kNotDownloaded), textName));
            co_return;
        }
        Ref<Array<uint8_t>> bytes;
        try
        {
            bytes = System::IO::File::ReadAllBytes(textPath);
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            LevelLog::Info(String::Concat(Text(kUnreadable), w.Exception()->get_Message()));
            co_return;
        }
        // Only a final line end goes; a text without one keeps its last character.
        int32_t length = bytes->get_Length();
        // For the four bytes of "Hi\r\n" length goes from 4 to 3 to 2. A lone "\n" gives 0, and
        // the second length test then keeps the index from reaching -1.
        if (length > 0 && bytes->at(length - 1) == '\n')
        {
            --length;
            if (length > 0 && bytes->at(length - 1) == '\r')
                --length;
        }
        const StringRef text = BaseFun::GetTextEncoding()->GetString(bytes, 0, length);
        if (self->onText.Get() != nullptr)
            self->onText->Invoke(text);
    }
}

QUORAX_REGISTER(game::RoomTextCallback, game::kGameImage) {}
QUORAX_REGISTER(game::RoomInfoStore, game::kGameImage)
{
    QUORAX_FIELD(table);
    QUORAX_FIELD(filePath);
    QUORAX_FIELD(roomId);
    QUORAX_FIELD(onText);
    QUORAX_FIELD(baseAddress);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(get_RoomId);
    QUORAX_METHOD(SelectRoom);
    QUORAX_METHOD(Open);
    QUORAX_METHOD(SaveDismissed);
    QUORAX_METHOD(BaseAddress);
    QUORAX_METHOD(InfoName);
    QUORAX_METHOD(LoadRoutine);
    QUORAX_METHOD(LocalPath, QUORAX_PRIVATE);
}
