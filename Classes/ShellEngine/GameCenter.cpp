// The social platform's native side: the service state, the answer queue, the player,
// achievement and leaderboard wrappers and the textures of photos and placeholders.

#include "Classes/ShellEngine/GameCenter.h"

#include <stddef.h>
#include <string.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "Classes/ShellEngine/GameCenterTesting.h"
#include "Platform/GameCenter/GameCenter.h"
#include "Platform/Host/HostPlatformQueues.h"
#include "Platform/Host/HostRunLoop.h"
#include "Platform/Host/HostViews.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace gc = gamecenter;

namespace
{
    // [SECTION] Strong handles shared by the copies of a completion
    typedef std::shared_ptr<ScriptingGCHandle> ManagedRef;

    // The returned ref shares one strong handle among its copies, so the managed object stays
    // alive until the last lambda or queue entry holding a copy is gone. The deleter gives the
    // handle back before freeing its memory, on whichever thread drops that last copy.
    ManagedRef HoldStrong(ScriptingObjectPtr object)
    {
        ManagedRef ref(new ScriptingGCHandle, [](ScriptingGCHandle* handle) {
            handle->Release();
            delete handle;
        });
        ref->Acquire(object, ScriptingGCHandle::kStrong);
        return ref;
    }

    // An empty ref gives null, so callers need no test of their own before they resolve it.
    ScriptingObjectPtr Target(const ManagedRef& ref) { return ref ? ref->Resolve() : nullptr; }

    // Set by SetGameCenterFocusHandler; while it is null, SetFocus passes the value to
    // PlayerSetFocus instead.
    void (*s_FocusHandler)(int32_t) = nullptr;

    // The callers send 0 after a kit view was really presented and 1 when it has finished, so the
    // player gets its focus back once the view is gone.
    void SetFocus(int32_t focus)
    {
        if (s_FocusHandler != nullptr)
            s_FocusHandler(focus);
        else
            PlayerSetFocus(focus);
    }

    // Main-thread work from any thread: now on the main thread, else in the main run loop.
    void OnMainThread(std::function<void()> work)
    {
        // On the main thread the work has finished when this returns. From another thread the
        // caller goes on before it has run, so the work must capture values and not references to
        // the caller's locals.
        if (CurrentThreadIsMainThread())
        {
            work();
            return;
        }
        // The dispatch call takes a plain function and a data pointer, so the work is moved into a
        // heap copy. The unique_ptr inside the callback takes that copy over and frees it after
        // the run.
        host::DispatchAsyncMain(
            [](void* data) {
                std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
                (*task)();
            },
            new std::function<void()>(std::move(work)));
    }

    // Null when there is no key window, which the present and dismiss helpers both test for.
    host::ViewController* RootViewController()
    {
        host::Window* window = host::Window::GetKeyWindow();
        return window != nullptr ? window->GetRootViewController() : nullptr;
    }

    // Presents modally on the root controller; false (nothing shown) without one.
    bool PresentOnRoot(host::ViewController* controller)
    {
        // Both tests come before anything is shown. The callers take the focus away only on true,
        // since without a view no finish call would come to give it back.
        host::ViewController* root = RootViewController();
        if (root == nullptr || controller == nullptr)
        {
            WarningString("Game Center: no root view controller to present on");
            return false;
        }
        root->PresentViewController(controller);
        return true;
    }

    // Dismisses only while the root still presents this very controller, so a late finish of one
    // view cannot close another one. The controller is compared here and not dereferenced.
    void DismissFromRoot(host::ViewController* controller)
    {
        host::ViewController* root = RootViewController();
        if (root != nullptr && root->GetPresentedViewController() == controller)
            root->DismissPresentedViewController();
    }

    // [SECTION] Service state
    struct ServiceState
    {
        // The flag belongs to this object, so replacing s_Service also makes the next
        // GetGameCenterState load the framework again.
        std::once_flag loaded;
        GameCenterState state;
        std::mutex imageLock;  // the state's image
        bool signInPresented = false;  // main thread
        // Set and cleared together with signInPresented. It is kept only to be compared at
        // dismissal; this struct does not free it.
        host::ViewController* signInView = nullptr;
    };
    // Reached through a pointer so that ResetGameCenterForTests can swap in a fresh state. As a
    // plain pointer it has no destructor run at exit, so an answer arriving then still finds it.
    ServiceState* s_Service = new ServiceState;

    // Not a mere read: the first call goes through GetGameCenterState and loads the framework.
    bool Available() { return GetGameCenterState().available; }

    // [SECTION] Calls of managed methods
    typedef ScriptingMethod CoreManagedClassLookup::*GameCenterMethod;

    // Attaches a kit thread first; null when the table or the row is missing.
    ScriptingMethod Resolve(GameCenterMethod row)
    {
        // The attachment comes before the table is touched, because this also runs inside answers
        // that arrive on kit threads.
        ScriptingThreadAttachScope attach;
        const CoreManagedClassLookup* core = GetCoreManagedClassLookupIfBuilt();
        // The row is a pointer to a member of the table, so callers and queue entries name a
        // method without holding it. The method itself is looked up here, at the time of the call.
        return core != nullptr ? core->*row : ScriptingMethod();
    }

    // Calls at once on the current thread, whereas QueueInt leaves the call to the queue. The
    // loads use it to announce a count before they hand over records by index.
    void InvokeInt(GameCenterMethod row, int32_t value)
    {
        ScriptingInvocation invocation(Resolve(row));
        invocation.AddInt(value);
        invocation.Invoke();
    }

    // The record goes over by address, so its bytes must already have the managed struct's layout.
    // InvokeRecordIndex makes sure of that before it comes here.
    void InvokeStructIndex(GameCenterMethod row, void* record, int32_t index)
    {
        ScriptingInvocation invocation(Resolve(row));
        invocation.AddStruct(record);
        invocation.AddInt(index);
        invocation.Invoke();
    }

    // The index is the slot that an earlier record call filled; the image goes to the same slot
    // once it has been loaded.
    void InvokeObjectIndex(GameCenterMethod row, ScriptingObjectPtr object, int32_t index)
    {
        ScriptingInvocation invocation(Resolve(row));
        invocation.AddObject(object);
        invocation.AddInt(index);
        invocation.Invoke();
    }

    // No array (its record class does not fit, logged): nothing is handed over.
    void InvokeCallbackArray(GameCenterMethod row, const ManagedRef& callback, ScriptingArrayPtr array)
    {
        if (array == nullptr)
            return;
        ScriptingInvocation invocation(Resolve(row));
        invocation.AddObject(Target(callback));
        invocation.AddArray(array);
        invocation.Invoke();
    }

    // [SECTION] The answer queue
    struct QueuedCallback
    {
        // The shape names the arguments in their order: kIntText passes the number and then the
        // text, kCallbackInt the callback and then the number. It must fit the parameters of the
        // method in row, as DeliverQueued adds exactly what the shape says and ignores the other
        // fields.
        enum Shape { kIntText, kCallback, kInt, kCallbackInt };
        QueuedCallback(GameCenterMethod method, Shape kind) : row(method), shape(kind) {}
        GameCenterMethod row;
        Shape shape;
        int32_t number = 0;
        // Tells a missing text from an empty one: text is "" in both cases, but with this flag
        // false the managed method gets null.
        bool hasText = false;
        core::string text;
        ManagedRef callback;
    };

    // Takes over the entry and frees it at the end, so it may run only once for each entry.
    void DeliverQueued(void* data)
    {
        std::unique_ptr<QueuedCallback> entry(static_cast<QueuedCallback*>(data));
        ScriptingInvocation invocation(Resolve(entry->row));
        switch (entry->shape)
        {
            case QueuedCallback::kIntText:
                invocation.AddInt(entry->number);
                // A successful sign-in, for example, is queued as 1 without text and arrives as 1
                // and null. A failed one with a description arrives as 0 and that text.
                if (entry->hasText)
                    invocation.AddString(entry->text.c_str());
                else
                    invocation.AddManagedString(nullptr);
                break;
            case QueuedCallback::kCallback:
                invocation.AddObject(Target(entry->callback));
                break;
            case QueuedCallback::kInt:
                invocation.AddInt(entry->number);
                break;
            case QueuedCallback::kCallbackInt:
                invocation.AddObject(Target(entry->callback));
                invocation.AddInt(entry->number);
                break;
        }
        invocation.Invoke();
        // The callback's strong handle goes with the entry.
    }

    // The entry must come from new, because DeliverQueued deletes it; the caller must not touch it
    // after this call.
    void Queue(QueuedCallback* entry) { GameCenterResultQueueAdd(DeliverQueued, entry); }

    // The text goes into the entry's own string. The pointer passed in may belong to an error
    // object that is gone by the time the entry is delivered.
    void QueueIntText(GameCenterMethod row, int32_t number, const char* text)
    {
        QueuedCallback* entry = new QueuedCallback(row, QueuedCallback::kIntText);
        entry->number = number;
        entry->hasText = text != nullptr;
        entry->text = text != nullptr ? text : "";
        Queue(entry);
    }

    void QueueCallback(GameCenterMethod row, const ManagedRef& callback)
    {
        QueuedCallback* entry = new QueuedCallback(row, QueuedCallback::kCallback);
        entry->callback = callback;
        Queue(entry);
    }

    void QueueInt(GameCenterMethod row, int32_t number)
    {
        QueuedCallback* entry = new QueuedCallback(row, QueuedCallback::kInt);
        entry->number = number;
        Queue(entry);
    }

    void QueueCallbackInt(GameCenterMethod row, const ManagedRef& callback, int32_t number)
    {
        QueuedCallback* entry = new QueuedCallback(row, QueuedCallback::kCallbackInt);
        entry->callback = callback;
        entry->number = number;
        Queue(entry);
    }

    // [SECTION] Managed values
    ScriptingStringPtr ManagedText(const core::string& text) { return ScriptingStringNew(text.c_str()); }
    // Lets the managed side tell a missing text, which becomes null, from one that is present but
    // empty.
    ScriptingStringPtr ManagedTextOrNull(bool present, const core::string& text)
    {
        return present ? ScriptingStringNew(text.c_str()) : nullptr;
    }

    // The fraction is dropped toward zero, so 12.9 gives 12. The step through 64 bits matters for
    // large values: 3000000000.0 does not fit an int32 and converting it directly would be
    // undefined, while this way its low 32 bits are kept, giving -1294967296.
    int32_t WholeSeconds(double seconds) { return (int32_t)(int64_t)seconds; }

    // The managed records (MorvaEngine.SocialPlatforms.GameCenter), field for field under the
    // same names; references where the collector sees them (these live on the stack or inside
    // managed arrays). A record is handed over only while the managed class has this layout.
    struct RecordField
    {
        // Looked up in the managed class by RecordClass, so a member renamed on one side only
        // makes the whole record unusable.
        const char* name;
        // Counted from the start of the native record, without the managed object header.
        size_t offset;
    };
// Name and offset come from the same token, so they cannot drift apart. The record must stay a
// plain standard-layout struct for offsetof to hold.
#define MORVA_RECORD_FIELD(Record, member) RecordField{#member, offsetof(Record, member)}

    // With 8-byte references, alias is at 0, playerID at 8 and isFriend at 16. Four bytes of
    // padding follow, then image at 24, which makes 32 bytes.
    struct UserProfileRecord
    {
        ScriptingStringPtr alias;
        ScriptingStringPtr playerID;
        int32_t isFriend;
        ScriptingObjectPtr image;
        // Names the table row with the managed class of this record, so the record templates find
        // the class from the type alone. Each record struct needs its own kClass and kFields.
        static constexpr ScriptingClassPtr CoreManagedClassLookup::*kClass = &CoreManagedClassLookup::gcUserProfileData;
        static const RecordField kFields[4];
    };
    // A member added to the record needs a row here too. One left out would escape the check of
    // name and place, and only the total size could still give it away.
    const RecordField UserProfileRecord::kFields[4] = {
        MORVA_RECORD_FIELD(UserProfileRecord, alias), MORVA_RECORD_FIELD(UserProfileRecord, playerID),
        MORVA_RECORD_FIELD(UserProfileRecord, isFriend), MORVA_RECORD_FIELD(UserProfileRecord, image)};

    // The image reference is sent as null at first and filled in later by index. The two int32
    // members at the end share eight bytes, at 40 and 44, so with 8-byte references the record is
    // 48 bytes long without padding.
    struct AchievementDescriptionRecord
    {
        ScriptingStringPtr m_Identifier;
        ScriptingStringPtr m_Title;
        ScriptingObjectPtr m_Image;
        ScriptingStringPtr m_AchievedDescription;
        ScriptingStringPtr m_UnachievedDescription;
        int32_t m_IsHidden;
        int32_t m_MaximumPoints;
        static constexpr ScriptingClassPtr CoreManagedClassLookup::*kClass = &CoreManagedClassLookup::gcAchievementDescriptionData;
        static const RecordField kFields[7];
    };
    const RecordField AchievementDescriptionRecord::kFields[7] = {
        MORVA_RECORD_FIELD(AchievementDescriptionRecord, m_Identifier),
        MORVA_RECORD_FIELD(AchievementDescriptionRecord, m_Title),
        MORVA_RECORD_FIELD(AchievementDescriptionRecord, m_Image),
        MORVA_RECORD_FIELD(AchievementDescriptionRecord, m_AchievedDescription),
        MORVA_RECORD_FIELD(AchievementDescriptionRecord, m_UnachievedDescription),
        MORVA_RECORD_FIELD(AchievementDescriptionRecord, m_IsHidden),
        MORVA_RECORD_FIELD(AchievementDescriptionRecord, m_MaximumPoints)};

    struct AchievementRecord
    {
        ScriptingStringPtr m_Identifier;
        double m_PercentComplete;
        // The flags hold 0 or 1 in four bytes each. As bool members they would shift the fields
        // after them, and RecordClass would refuse the managed class.
        int32_t m_IsCompleted;
        int32_t m_IsHidden;
        int32_t m_LastReportedDate;
        static constexpr ScriptingClassPtr CoreManagedClassLookup::*kClass = &CoreManagedClassLookup::gcAchievementData;
        static const RecordField kFields[5];
    };
    const RecordField AchievementRecord::kFields[5] = {
        MORVA_RECORD_FIELD(AchievementRecord, m_Identifier), MORVA_RECORD_FIELD(AchievementRecord, m_PercentComplete),
        MORVA_RECORD_FIELD(AchievementRecord, m_IsCompleted), MORVA_RECORD_FIELD(AchievementRecord, m_IsHidden),
        MORVA_RECORD_FIELD(AchievementRecord, m_LastReportedDate)};

    // With 8-byte references the value halves lie at 8 and 12 and the date at 16. After four bytes
    // of padding come the formatted value at 24, the player at 32 and the rank at 40. The size is
    // rounded up to 48, and array elements need that padding as well.
    struct ScoreRecord
    {
        ScriptingStringPtr m_Category;
        // The 64-bit score travels as two 32-bit halves; MakeScoreRecord shows the split.
        uint32_t m_ValueLow;
        int32_t m_ValueHigh;
        int32_t m_Date;
        ScriptingStringPtr m_FormattedValue;
        ScriptingStringPtr m_PlayerID;
        int32_t m_Rank;
        static constexpr ScriptingClassPtr CoreManagedClassLookup::*kClass = &CoreManagedClassLookup::gcScoreData;
        static const RecordField kFields[7];
    };
    const RecordField ScoreRecord::kFields[7] = {
        MORVA_RECORD_FIELD(ScoreRecord, m_Category),   MORVA_RECORD_FIELD(ScoreRecord, m_ValueLow),
        MORVA_RECORD_FIELD(ScoreRecord, m_ValueHigh),  MORVA_RECORD_FIELD(ScoreRecord, m_Date),
        MORVA_RECORD_FIELD(ScoreRecord, m_FormattedValue), MORVA_RECORD_FIELD(ScoreRecord, m_PlayerID),
        MORVA_RECORD_FIELD(ScoreRecord, m_Rank)};
#undef MORVA_RECORD_FIELD

    // The managed class of the record when its size and every field's name and place are the
    // record's (a boxed value's fields start after the 16-byte header); else null, logged.
    template<class Record>
    ScriptingClassPtr RecordClass()
    {
        // Only reads the table and does not build it, as this also runs on kit threads.
        // GetGameCenterState must have run before.
        const CoreManagedClassLookup* core = GetCoreManagedClassLookupIfBuilt();
        ScriptingClassPtr klass = core != nullptr ? core->*Record::kClass : nullptr;
        // StoreRecord copies sizeof(Record) bytes into each array element. A smaller managed
        // element would let that copy run into the next element or past the end of the array.
        bool matches = klass != nullptr && ScriptingClassGetArrayElementSize(klass) == sizeof(Record);
        for (const RecordField& field : Record::kFields)
        {
            // After the first mismatch no further field is looked up: managed stays null, which
            // keeps matches false through the rest of the loop.
            ScriptingFieldPtr managed = matches ? ScriptingClassGetField(klass, field.name) : nullptr;
            // The image of UserProfileRecord, at 24 in the native struct, must for example be
            // reported at 40 by the managed class.
            matches = managed != nullptr && ScriptingFieldGetOffset(managed) == (int32_t)(field.offset + 16);
        }
        if (matches)
            return klass;
        ErrorString("Game Center: a record class is missing or has an unexpected layout");
        return nullptr;
    }

    // A managed array of count records; null when the class does not fit.
    template<class Record>
    ScriptingArrayPtr NewRecordArray(int32_t count)
    {
        // The layout is checked for each array, so a class that does not fit is logged each time.
        // A count of 0 still gives a real, empty array, which InvokeCallbackArray hands over,
        // while null makes it skip the call.
        ScriptingClassPtr klass = RecordClass<Record>();
        return klass != nullptr ? ScriptingArrayNew(klass, sizeof(Record), count) : nullptr;
    }

    // A null array is let through, so the loops that fill one need no test of their own when the
    // record class did not fit. The index is not checked; it must be below the count given to
    // NewRecordArray.
    template<class Record>
    void StoreRecord(ScriptingArrayPtr array, int32_t index, const Record& record)
    {
        if (array != nullptr)
            memcpy(ScriptingArrayElementAddress(array, sizeof(Record), index), &record, sizeof(Record));
    }

    // A static method taking the record and an index; not called when the class does not fit.
    template<class Record>
    void InvokeRecordIndex(GameCenterMethod row, Record& record, int32_t index)
    {
        // Checked for every single record, because here no array creation has vouched for the
        // layout before the address is handed over.
        if (RecordClass<Record>() != nullptr)
            InvokeStructIndex(row, &record, index);
    }

    ScoreRecord MakeScoreRecord(const gc::Score& score)
    {
        // Splitting the unsigned bits keeps negative scores intact. The value 4294967298 gives low
        // 2 and high 1; the value -1 gives low 4294967295 and high -1.
        const uint64_t bits = (uint64_t)score.value;
        ScoreRecord record = {};
        record.m_Category = ManagedText(score.leaderboardIdentifier);
        record.m_ValueLow = (uint32_t)(bits & 0xffffffffu);
        record.m_ValueHigh = (int32_t)(uint32_t)(bits >> 32);
        record.m_Date = WholeSeconds(score.date);
        record.m_FormattedValue = ManagedTextOrNull(score.hasFormattedValue, score.formattedValue);
        record.m_PlayerID = ManagedText(score.playerID);
        record.m_Rank = score.rank;
        return record;
    }

    // [SECTION] Textures
    struct TextureEntry
    {
        // Weak, so this list does not keep a texture alive. Once the collector has taken the
        // texture, the handle resolves to null and a later NewTexture drops the entry.
        ScriptingGCHandle weak;
        GameCenterTextureRecord record;
    };
    // Guards the list and its entries, as textures are made inside kit answers while
    // GetGameCenterTextureRecord searches the list.
    std::mutex s_TextureLock;
    std::vector<TextureEntry*>* s_Textures = new std::vector<TextureEntry*>;

    // Makes the managed texture object and notes its size and PNG bytes in a side list, where
    // GetGameCenterTextureRecord finds them by the object. Nothing is decoded here. Null, with no
    // entry made, when the class is missing or the object cannot be created.
    ScriptingObjectPtr NewTexture(int32_t width, int32_t height, const core::string* png)
    {
        ScriptingThreadAttachScope attach;
        // A Texture2D (the records' image type), found beside the engine's Texture class.
        const CoreManagedClassLookup* core = GetCoreManagedClassLookupIfBuilt();
        ScriptingClassPtr klass =
            core != nullptr && core->texture != nullptr ? ScriptingClassFromImage(ScriptingClassGetImage(core->texture), "MorvaEngine", "Texture2D")
                                                        : nullptr;
        ScriptingObjectPtr texture = klass != nullptr ? ScriptingObjectNewOrNull(klass) : nullptr;
        if (texture == nullptr)
            return nullptr;
        TextureEntry* entry = new TextureEntry;
        // The local reference keeps the new texture reachable until it is returned; the entry
        // itself only watches it.
        entry->weak.Acquire(texture, ScriptingGCHandle::kWeak);
        entry->record.width = width;
        entry->record.height = height;
        entry->record.format = 5;  // ARGB32
        if (png != nullptr)
            entry->record.png = *png;
        // Taken after the entry has been filled, so the lock covers just the list and a reader
        // never meets a half-written record.
        std::lock_guard<std::mutex> hold(s_TextureLock);
        // Each new texture first sweeps out the entries of dead ones, which keeps the list from
        // growing with every image ever made. The last entry moves into the freed slot and i stays
        // put, so the moved one is tested next: in [A, dead, C], slot 1 becomes C and is looked at
        // again.
        for (size_t i = 0; i < s_Textures->size();)
        {
            if ((*s_Textures)[i]->weak.Resolve() == nullptr)
            {
                (*s_Textures)[i]->weak.Release();
                delete (*s_Textures)[i];
                (*s_Textures)[i] = s_Textures->back();
                s_Textures->pop_back();
            }
            else
                ++i;
        }
        s_Textures->push_back(entry);
        return texture;
    }

    // Each call makes a new texture object. Its record has a size but empty PNG bytes, which is
    // how it differs from a loaded picture.
    ScriptingObjectPtr PlaceholderImage() { return NewTexture(76, 76, nullptr); }

    ScriptingObjectPtr TextureFromImage(const gc::Image& image)
    {
        return NewTexture((int32_t)image.width, (int32_t)image.height, &image.png);
    }

    ScriptingObjectPtr ImageFromPhotoResult(const gc::ImagePtr& photo, const gc::ErrorPtr&)
    {
        // With or without an error, a photo that came is used; none gives a placeholder.
        return photo ? TextureFromImage(*photo) : PlaceholderImage();
    }

    // [SECTION] Achievement cache and banner
    struct AchievementCache
    {
        // Guards all the fields below. It is not recursive, so no function that takes it may be
        // called while it is held.
        std::mutex lock;
        // Kept apart from the map being empty: a player without any achievements still has a
        // loaded cache, and reportProgress then does not load again.
        bool exists = false;
        // Keyed by identifier. The map shares the achievement objects with the list they were
        // loaded in, so a percent raised here changes that same object.
        std::map<core::string, gc::AchievementPtr> entries;
        // Copied onto an achievement when it is about to be reported, so a change takes effect
        // with the next report and not on those already sent.
        bool banner = false;
    };
    AchievementCache* s_Achievements = new AchievementCache;

    // The pointer reaches into the error object and is good only while that lives; the callers
    // format it at once. A null error is possible too, when a load gives no list but no error
    // either.
    const char* DescriptionOf(const gc::ErrorPtr& error)
    {
        return error && error->hasDescription ? error->localizedDescription.c_str() : "(null)";
    }
}

// [SECTION] State
GameCenterState& GetGameCenterState()
{
    // The reference is taken once, so the flag and the state it protects belong to the same
    // object.
    ServiceState& service = *s_Service;
    // Other callers wait here until the first has finished. That first call has to be made on the
    // main thread, which is why entry points such as GameCenterLoadFriends call this function
    // although they ignore its result.
    std::call_once(service.loaded, [&service] {
        // The table is built here, on the main thread; kit threads only read it.
        GetCoreManagedClassLookup();
        const bool loaded = gc::LoadFramework(gc::kFrameworkPath);
        // Both are needed: a framework that loads but lacks this class counts as unavailable, and
        // sign-in then answers that it is not supported.
        service.state.available = loaded && gc::LookUpClass("GKLocalPlayer");
    });
    return service.state;
}

void SetGameCenterFocusHandler(void (*handler)(int32_t focus)) { s_FocusHandler = handler; }

// Puts the service state, the achievement cache and the view wrappers back to their start. The
// focus handler, the texture list and the answer queue are left as they are. No kit answer may be
// running meanwhile, since the old state is deleted.
void ResetGameCenterForTests()
{
    ServiceState* old = s_Service;
    s_Service = new ServiceState;
    // ServiceState has no destructor of its own to do this, so the strong handle is given back by
    // hand before the state goes.
    old->state.userImage.Release();
    delete old;
    {
        // The cache object itself stays and only its contents are emptied, so its mutex remains
        // valid for anyone who uses it later.
        std::lock_guard<std::mutex> hold(s_Achievements->lock);
        s_Achievements->exists = false;
        s_Achievements->entries.clear();
        s_Achievements->banner = false;
    }
    ResetGameCenterViewsForTests();
}

// [SECTION] Players
class PlayerWrapper
{
public:
    // Runs once for a whole batch: after the last photo has answered, or directly when there is
    // nothing to load.
    typedef std::function<void()> Completion;
    // Picks the managed methods a batch goes to, the friends' list or the users' list. It does not
    // say whether a single player is a friend; that is the FriendTest's part.
    enum Condition { kFriend, kNotFriend };
    typedef std::function<bool(const gc::Player&)> FriendTest;

    static void loadFriends(Completion completion);
    static void loadUserIds(const std::vector<core::string>& ids, Condition condition, Completion completion);
    static void processUsers(const std::vector<gc::PlayerPtr>* players, Condition condition, Completion completion,
                             FriendTest isFriend);
    static void processNonFriendUsersUsingNewAPI(const std::vector<gc::PlayerPtr>* players, Completion completion,
                                                 const std::vector<gc::PlayerPtr>* friends);
    static void loadUserPhotoAsyncAndTriggerCallbackWhenNeeded(const gc::PlayerPtr& player, Condition condition, int32_t index,
                                                               int32_t totalSize, Completion completion,
                                                               std::shared_ptr<std::atomic<int32_t>> counter);
};

// There are two ways to the same result. A newer kit gives player objects directly; an older one
// gives only identifiers, which loadUserIds then turns into players.
void PlayerWrapper::loadFriends(Completion completion)
{
    gc::LocalPlayerPtr local = gc::GetLocalPlayer();
    // Without a local player the completion still runs, so the managed callback is answered
    // although no friends were loaded.
    if (!local)
        return completion();
    if (local->RespondsToLoadFriendPlayers())
    {
        local->LoadFriendPlayers([completion](const std::vector<gc::PlayerPtr>* players, gc::ErrorPtr) {
            // A missing list is treated as an empty one: processUsers then announces 0 friends and
            // runs the completion.
            static const std::vector<gc::PlayerPtr> kNone;
            processUsers(players != nullptr ? players : &kNone, kFriend, completion, [](const gc::Player&) { return true; });
        });
        return;
    }
    local->LoadFriends([completion](const std::vector<core::string>* ids, gc::ErrorPtr) {
        // With no identifiers there is nothing to look up, and the completion runs without the
        // managed list being touched.
        if (ids == nullptr)
            return completion();
        loadUserIds(*ids, kFriend, completion);
    });
}

void PlayerWrapper::loadUserIds(const std::vector<core::string>& ids, Condition condition, Completion completion)
{
    // No request is made for an empty list, but the caller still gets its answer.
    if (ids.empty())
        return completion();
    gc::LoadPlayersForIdentifiers(ids, [condition, completion](const std::vector<gc::PlayerPtr>* players, gc::ErrorPtr error) {
        // All three cases end the same way: the completion runs, and neither the clear method nor
        // a set method is called.
        if (error || players == nullptr || players->empty())
            return completion();
        // These identifiers came out of the friends list, so each player is marked as a friend
        // without a further test.
        if (condition == kFriend)
            return processUsers(players, kFriend, completion, [](const gc::Player&) { return true; });
        gc::LocalPlayerPtr local = gc::GetLocalPlayer();
        if (local && local->RespondsToLoadFriendPlayers())
        {
            // The friends load answers later and nothing holds the raw pointer until then, so the
            // list is copied and the lambda keeps the copy alive.
            std::shared_ptr<std::vector<gc::PlayerPtr>> kept = std::make_shared<std::vector<gc::PlayerPtr>>(*players);
            local->LoadFriendPlayers([kept, completion](const std::vector<gc::PlayerPtr>* friends, gc::ErrorPtr) {
                processNonFriendUsersUsingNewAPI(kept.get(), completion, friends);
            });
            return;
        }
        // An older kit offers no list of friend players to compare with, so each player's own flag
        // decides.
        processUsers(players, kNotFriend, completion, [](const gc::Player& player) { return player.isFriend; });
    });
}

// Announces the count, then hands over each record by index with a placeholder image, then asks
// for that player's photo. The photo answers replace the images slot by slot, and the last of them
// runs the completion.
void PlayerWrapper::processUsers(const std::vector<gc::PlayerPtr>* players, Condition condition, Completion completion,
                                 FriendTest isFriend)
{
    const int32_t n = players != nullptr ? (int32_t)players->size() : 0;
    // Must come before the records: it tells the managed side how many are coming, and they are
    // then set at 0 to n - 1.
    InvokeInt(condition == kFriend ? &CoreManagedClassLookup::gameCenterPlatform_ClearFriends
                                   : &CoreManagedClassLookup::gameCenterPlatform_ClearUsers,
              n);
    // Each batch counts its own photos, so overlapping batches each complete once.
    std::shared_ptr<std::atomic<int32_t>> counter = std::make_shared<std::atomic<int32_t>>(0);
    for (int32_t i = 0; i < n; ++i)
    {
        const gc::PlayerPtr& player = (*players)[i];
        UserProfileRecord record = {};
        record.alias = ManagedTextOrNull(player->hasAlias, player->alias);
        record.playerID = ManagedText(player->playerID);
        record.isFriend = isFriend(*player) ? 1 : 0;
        // The record goes out before its photo has been asked for, so the placeholder is what
        // shows until the photo answer arrives.
        record.image = PlaceholderImage();
        InvokeRecordIndex(condition == kFriend ? &CoreManagedClassLookup::gameCenterPlatform_SetFriends
                                               : &CoreManagedClassLookup::gameCenterPlatform_SetUser,
                          record, i);
        // Asked for only after the record is in place, because the answer sets an image at index
        // i.
        loadUserPhotoAsyncAndTriggerCallbackWhenNeeded(player, condition, i, n, completion, counter);
    }
    // With no players there is no last photo answer to run the completion, so it runs here.
    if (n == 0)
        completion();
}

// Used where friendship has to be worked out by comparing identifiers with the friends list. A
// null list gives an empty set, and every player then counts as no friend.
void PlayerWrapper::processNonFriendUsersUsingNewAPI(const std::vector<gc::PlayerPtr>* players, Completion completion,
                                                     const std::vector<gc::PlayerPtr>* friends)
{
    std::shared_ptr<std::set<core::string>> friendIds = std::make_shared<std::set<core::string>>();
    if (friends != nullptr)
        for (const gc::PlayerPtr& player : *friends)
            friendIds->insert(player->playerID);
    // FriendTest is a copyable function, so the set is shared between its copies instead of being
    // duplicated with them.
    processUsers(players, kNotFriend, completion,
                 [friendIds](const gc::Player& player) { return friendIds->count(player.playerID) != 0; });
}

void PlayerWrapper::loadUserPhotoAsyncAndTriggerCallbackWhenNeeded(const gc::PlayerPtr& player, Condition condition,
                                                                   int32_t index, int32_t totalSize, Completion completion,
                                                                   std::shared_ptr<std::atomic<int32_t>> counter)
{
    player->LoadPhotoForSize(0, [condition, index, totalSize, completion, counter](gc::ImagePtr photo, gc::ErrorPtr error) {
        // Covers the whole answer, because making the texture and calling the managed setter both
        // need the thread attached.
        ScriptingThreadAttachScope attach;
        InvokeObjectIndex(condition == kFriend ? &CoreManagedClassLookup::gameCenterPlatform_SetFriendImage
                                               : &CoreManagedClassLookup::gameCenterPlatform_SetUserImage,
                          ImageFromPhotoResult(photo, error), index);
        // fetch_add gives the count before the addition, so for three players the answers see 1, 2
        // and 3, and only the third runs the completion, in whatever order or thread they come.
        // The image is set before counting, so the completion finds all of them in place. A failed
        // photo counts too, having set a placeholder.
        if (counter->fetch_add(1) + 1 == totalSize)
            completion();
    });
}

namespace
{
    // The lock keeps GameCenterUserImage from resolving the handle while it is being changed.
    // Callers must not already hold it.
    void StoreUserImage(ScriptingObjectPtr image)
    {
        ServiceState& service = *s_Service;
        std::lock_guard<std::mutex> hold(service.imageLock);
        service.state.userImage.Acquire(image, ScriptingGCHandle::kStrong);
    }

    // What the kit's sign-in answer does: a view is shown; no view ends the sign-in.
    void HandleAuthentication(gc::LocalPlayerPtr player, host::ViewController* view, gc::ErrorPtr error)
    {
        // A view means the player still has to sign in. It is shown and no result is queued; the
        // result comes with a later call of the same handler.
        if (view != nullptr)
        {
            OnMainThread([view] {
                // The state is fetched inside the task, not captured, as the task may run later
                // than the answer that queued it.
                ServiceState& service = *s_Service;
                // When nothing could be shown, signInPresented stays false and the later end of
                // the sign-in neither dismisses a view nor changes the focus.
                if (!PresentOnRoot(view))
                    return;
                service.signInView = view;
                service.signInPresented = true;
                SetFocus(0);
            });
            return;
        }
        OnMainThread([] {
            ServiceState& service = *s_Service;
            // An answer without a view also comes when none was ever shown. Focus 1 is sent only
            // to make up for an earlier 0.
            if (!service.signInPresented)
                return;
            DismissFromRoot(service.signInView);
            service.signInPresented = false;
            service.signInView = nullptr;
            SetFocus(1);
        });
        // The player comes from a weak reference and may be null by now; that is then reported as
        // a failed sign-in.
        if (player && player->isAuthenticated)
        {
            // Success is held back until the photo has answered. The image is stored first and the
            // result queued after it, so GameCenterUserImage already has it when the managed
            // callback runs.
            player->LoadPhotoForSize(0, [](gc::ImagePtr photo, gc::ErrorPtr photoError) {
                StoreUserImage(ImageFromPhotoResult(photo, photoError));
                QueueIntText(&CoreManagedClassLookup::gameCenterPlatform_AuthenticateCallbackWrapper, 1, nullptr);
            });
            return;
        }
        // Failure is 0 with the kit's description, or with null when there is none.
        QueueIntText(&CoreManagedClassLookup::gameCenterPlatform_AuthenticateCallbackWrapper, 0,
                     error && error->hasDescription ? error->localizedDescription.c_str() : nullptr);
    }

    // A null array or a count of 0 or less gives an empty list. The strings are copied, so the
    // caller's array need not outlive the load.
    std::vector<core::string> IdList(const core::string* ids, int32_t count)
    {
        std::vector<core::string> list;
        if (ids != nullptr)
            for (int32_t i = 0; i < count; ++i)
                list.push_back(ids[i]);
        return list;
    }
}

void GameCenterAuthenticate()
{
    if (!Available())
    {
        // What is known at once is answered inside this call instead of through the queue.
        ScriptingInvocation invocation(Resolve(&CoreManagedClassLookup::gameCenterPlatform_AuthenticateCallbackWrapper));
        invocation.AddInt(0);
        invocation.AddString("GameCenter is not supported");
        invocation.Invoke();
        return;
    }
    gc::LocalPlayerPtr player = gc::GetLocalPlayer();
    if (player && player->isAuthenticated)
    {
        // Someone already signed in gets success immediately, without a handler being set or a
        // photo being loaded.
        ScriptingInvocation invocation(Resolve(&CoreManagedClassLookup::gameCenterPlatform_AuthenticateCallbackWrapper));
        invocation.AddInt(1);
        invocation.AddManagedString(nullptr);
        invocation.Invoke();
        return;
    }
    if (!player)
        return;
    // The player keeps its handler. A strong reference inside that handler would make the player
    // hold itself, and it could never be freed.
    std::weak_ptr<gc::LocalPlayer> weak = player;
    // Only the newer handler can bring a view to show. The older call reports just the end, so it
    // passes a null view and goes straight to the result part of HandleAuthentication.
    if (player->RespondsToSetAuthenticateHandler())
    {
        player->SetAuthenticateHandler([weak](host::ViewController* view, gc::ErrorPtr error) {
            HandleAuthentication(weak.lock(), view, error);
        });
        return;
    }
    player->AuthenticateWithCompletionHandler([weak](gc::ErrorPtr error) { HandleAuthentication(weak.lock(), nullptr, error); });
}

bool GameCenterIsAuthenticated()
{
    if (!Available())
        return false;
    gc::LocalPlayerPtr player = gc::GetLocalPlayer();
    return player && player->isAuthenticated;
}

// Empty in three cases that the caller cannot tell apart: no service, no local player, or a player
// without an alias.
core::string GameCenterUserName()
{
    gc::LocalPlayerPtr player = Available() ? gc::GetLocalPlayer() : nullptr;
    return player && player->hasAlias ? player->alias : core::string();
}

core::string GameCenterUserID()
{
    gc::LocalPlayerPtr player = Available() ? gc::GetLocalPlayer() : nullptr;
    return player ? player->playerID : core::string();
}

bool GameCenterIsUnderage()
{
    gc::LocalPlayerPtr player = Available() ? gc::GetLocalPlayer() : nullptr;
    return player && player->isUnderage;
}

ScriptingObjectPtr GameCenterUserImage()
{
    // Must come first: it builds the class table that NewTexture only reads, and without that
    // table no placeholder could be made.
    GetGameCenterState();
    ServiceState& service = *s_Service;
    if (GameCenterIsAuthenticated())
    {
        // The scope ends before StoreUserImage is called below, which takes the same mutex;
        // holding it until then would deadlock.
        std::lock_guard<std::mutex> hold(service.imageLock);
        if (ScriptingObjectPtr image = service.state.userImage.Resolve())
            return image;
    }
    // The placeholder is stored as well, so a signed-in player without an image gets the same
    // object on the next call. Without a sign-in the stored image is not consulted, and each call
    // makes a new one.
    ScriptingObjectPtr placeholder = PlaceholderImage();
    StoreUserImage(placeholder);
    return placeholder;
}

void GameCenterLoadFriends(ScriptingObjectPtr callback)
{
    GetGameCenterState();
    // Nothing else here keeps the managed callback alive until the answer comes, so the lambda
    // carries a strong handle to it.
    ManagedRef held = HoldStrong(callback);
    // The completion has no argument for failure, so the callback gets 1 in every case, also when
    // no friends could be loaded.
    PlayerWrapper::loadFriends(
        [held] { QueueCallbackInt(&CoreManagedClassLookup::gameCenterPlatform_TriggerFriendsCallbackWrapper, held, 1); });
}

// The players go to the users' list even when some of them are friends; such a player is marked by
// the isFriend field of its record.
void GameCenterLoadUsers(const core::string* ids, int32_t count, ScriptingObjectPtr callback)
{
    GetGameCenterState();
    ManagedRef held = HoldStrong(callback);
    PlayerWrapper::loadUserIds(IdList(ids, count), PlayerWrapper::kNotFriend,
                               [held] { QueueCallback(&CoreManagedClassLookup::gameCenterPlatform_TriggerUsersCallbackWrapper, held); });
}

// [SECTION] Achievements
class AchievementWrapper : public gc::GameCenterControllerDelegate
{
public:
    // Gets 1 when the service took the report, and 0 when it failed or nothing was sent.
    typedef std::function<void(int32_t success)> Completion;

    static void loadAchievementDescriptions(ScriptingObjectPtr callback);
    static void loadAchievements(ScriptingObjectPtr callback);
    static void reportProgress(const core::string& identifier, double percent, Completion completion);
    static void reportProgressWithCache(const core::string& identifier, double percent, Completion completion);
    static void reportSingleAchievement(const gc::AchievementPtr& achievement, Completion completion);

    // The wrapper owns its controller and is also its delegate. Deleting it inside the
    // controller's own finish call would pull both away under that call, so a finished wrapper is
    // retired first.
    ~AchievementWrapper() override { delete m_AchievementsView; }
    void showAchievementsUI();
    void GameCenterViewControllerDidFinish(gc::GameCenterViewController* controller) override;

    gc::GameCenterViewController* m_AchievementsView = nullptr;
};

namespace
{
    // The shared view wrappers and the ones whose view finished (freed at the next show,
    // after their controller's own call has returned).
    AchievementWrapper* s_AchievementWrapper = nullptr;
    // Holds one wrapper at a time; the next finish, or the next show that needs a new wrapper,
    // deletes it.
    AchievementWrapper* s_RetiredAchievementWrapper = nullptr;
}

// Records are handed over at once with a null image, and each image follows in its own answer. The
// managed callback is queued after the last image answer, or directly when there is nothing to
// wait for.
void AchievementWrapper::loadAchievementDescriptions(ScriptingObjectPtr callback)
{
    ManagedRef held = HoldStrong(callback);
    gc::LoadAchievementDescriptions([held](const std::vector<gc::AchievementDescriptionPtr>* list, gc::ErrorPtr error) {
        ScriptingThreadAttachScope attach;
        if (error || list == nullptr)
        {
            core::string message = Format("Failed to load achievement descriptions %s\n", DescriptionOf(error));
            LogString(message.c_str());
            // The clear with 0 is queued ahead of the trigger, so that the callback finds an empty
            // list after a failed load.
            QueueInt(&CoreManagedClassLookup::gameCenterPlatform_ClearAchievementDescriptions, 0);
            QueueCallback(&CoreManagedClassLookup::gameCenterPlatform_TriggerAchievementDescriptionCallback, held);
            return;
        }
        const int32_t n = (int32_t)list->size();
        // Without descriptions no image answer would ever queue the trigger, so it is queued here.
        if (n == 0)
        {
            QueueCallback(&CoreManagedClassLookup::gameCenterPlatform_TriggerAchievementDescriptionCallback, held);
            return;
        }
        InvokeInt(&CoreManagedClassLookup::gameCenterPlatform_ClearAchievementDescriptions, n);
        std::shared_ptr<std::atomic<int32_t>> counter = std::make_shared<std::atomic<int32_t>>(0);
        for (int32_t i = 0; i < n; ++i)
        {
            const gc::AchievementDescriptionPtr& description = (*list)[i];
            AchievementDescriptionRecord record = {};
            record.m_Identifier = ManagedText(description->identifier);
            record.m_Title = ManagedText(description->title);
            record.m_Image = nullptr;
            record.m_AchievedDescription = ManagedText(description->achievedDescription);
            record.m_UnachievedDescription = ManagedText(description->unachievedDescription);
            record.m_IsHidden = description->hidden ? 1 : 0;
            record.m_MaximumPoints = description->maximumPoints;
            InvokeRecordIndex(&CoreManagedClassLookup::gameCenterPlatform_SetAchievementDescription, record, i);
            // The image goes to the slot i filled just above, so the record has to be sent before
            // this request.
            description->LoadImage([held, counter, i, n](gc::ImagePtr image, gc::ErrorPtr imageError) {
                ScriptingThreadAttachScope attachImage;
                // Stricter than for player photos: an image that comes with an error is not used,
                // and no placeholder takes its place, so the slot keeps its null image.
                if (image && !imageError)
                    InvokeObjectIndex(&CoreManagedClassLookup::gameCenterPlatform_SetAchievementDescriptionImage,
                                      TextureFromImage(*image), i);
                // Failed images are counted as well; otherwise one missing image would hold back
                // the callback for the whole list.
                if (counter->fetch_add(1) + 1 == n)
                    QueueCallback(&CoreManagedClassLookup::gameCenterPlatform_TriggerAchievementDescriptionCallback, held);
            });
        }
    });
}

namespace
{
    // A new cache of the loaded achievements, made current.
    void ReplaceCache(const std::vector<gc::AchievementPtr>& list)
    {
        // Held over both emptying and filling, so a report on another thread sees the old cache or
        // the new one and nothing in between. If an identifier occurs twice in the list, the later
        // achievement stays.
        std::lock_guard<std::mutex> hold(s_Achievements->lock);
        s_Achievements->entries.clear();
        for (const gc::AchievementPtr& achievement : list)
            s_Achievements->entries[achievement->identifier] = achievement;
        // Set for an empty list too, since "loaded, but nothing there" is a valid cache.
        s_Achievements->exists = true;
    }
}

void AchievementWrapper::loadAchievements(ScriptingObjectPtr callback)
{
    ManagedRef held = HoldStrong(callback);
    gc::LoadAchievements([held](const std::vector<gc::AchievementPtr>* list, gc::ErrorPtr error) {
        ScriptingThreadAttachScope attach;
        if (error || list == nullptr)
        {
            core::string message = Format("Failed to load achievements %s\n", DescriptionOf(error));
            LogString(message.c_str());
            // A failed load hands over an empty array, so the callback still comes. This is a
            // direct call, as a queue entry has no place for an array.
            InvokeCallbackArray(&CoreManagedClassLookup::gameCenterPlatform_AchievementCallbackWrapper, held,
                                NewRecordArray<AchievementRecord>(0));
            return;
        }
        const int32_t n = (int32_t)list->size();
        // Null when the record class does not fit. The loop then still logs each achievement and
        // the cache is still replaced, but StoreRecord and the callback are skipped.
        ScriptingArrayPtr array = NewRecordArray<AchievementRecord>(n);
        for (int32_t i = 0; i < n; ++i)
        {
            const gc::Achievement& achievement = *(*list)[i];
            core::string line = Format("Nr %d: %s - %d - %.0f\n", i, achievement.identifier.c_str(),
                                       achievement.IsCompleted() ? 1 : 0, achievement.lastReportedDate);
            LogString(line.c_str());
            AchievementRecord record = {};
            record.m_Identifier = ManagedText(achievement.identifier);
            record.m_PercentComplete = achievement.percentComplete;
            record.m_IsCompleted = achievement.IsCompleted() ? 1 : 0;
            record.m_IsHidden = achievement.hidden ? 1 : 0;
            record.m_LastReportedDate = WholeSeconds(achievement.lastReportedDate);
            StoreRecord(array, i, record);
        }
        // Done before the callback, so that progress reported from inside it already finds the
        // loaded achievements.
        ReplaceCache(*list);
        InvokeCallbackArray(&CoreManagedClassLookup::gameCenterPlatform_AchievementCallbackWrapper, held, array);
    });
}

// The cache is needed to decide whether a percent is a rise, so the first report loads the
// achievements and the later ones go straight to reportProgressWithCache.
void AchievementWrapper::reportProgress(const core::string& identifier, double percent, Completion completion)
{
    bool exists;
    {
        // The lock covers only the read. reportProgressWithCache takes it again, and with it still
        // held here that call would deadlock.
        std::lock_guard<std::mutex> hold(s_Achievements->lock);
        exists = s_Achievements->exists;
    }
    if (exists)
        return reportProgressWithCache(identifier, percent, completion);
    gc::LoadAchievements([identifier, percent, completion](const std::vector<gc::AchievementPtr>* list, gc::ErrorPtr error) {
        // The cache stays marked as missing, so the next report tries to load again.
        if (error || list == nullptr)
            return completion(0);
        bool build;
        {
            std::lock_guard<std::mutex> hold(s_Achievements->lock);
            // Another load may have filled the cache while this one was on its way. That cache is
            // kept, because its percents may have been raised since.
            build = !s_Achievements->exists;
        }
        if (build)
            ReplaceCache(*list);
        reportProgressWithCache(identifier, percent, completion);
    });
}

void AchievementWrapper::reportProgressWithCache(const core::string& identifier, double percent, Completion completion)
{
    // Stays null when nothing would rise. It carries the choice out of the locked block, so the
    // report and the completion run without the lock and may come back to the cache.
    gc::AchievementPtr achievement;
    {
        std::lock_guard<std::mutex> hold(s_Achievements->lock);
        auto found = s_Achievements->entries.find(identifier);
        if (found == s_Achievements->entries.end())
        {
            // An identifier the cache does not know is reported whatever its percent, even 0,
            // since there is no earlier value to compare with.
            achievement = gc::MakeAchievement(identifier.c_str(), percent);
            achievement->showsCompletionBanner = s_Achievements->banner;
            s_Achievements->entries[identifier] = achievement;
            s_Achievements->exists = true;
        }
        else if (found->second->percentComplete < 100.0 && found->second->percentComplete < percent)
        {
            // The percent can only go up. With 40 cached, a report of 60 is stored and sent, while
            // 40 or 30 leaves achievement null. Once 100 is reached nothing more is sent.
            achievement = found->second;
            achievement->showsCompletionBanner = s_Achievements->banner;
            achievement->percentComplete = percent;
        }
    }
    // Nothing would rise: the service is not asked.
    if (!achievement)
        return completion(0);
    reportSingleAchievement(achievement, completion);
}

void AchievementWrapper::reportSingleAchievement(const gc::AchievementPtr& achievement, Completion completion)
{
    // Turns the kit's "null means no error" into 1 for success and 0 for failure; both ways of
    // reporting share it.
    auto done = [completion](gc::ErrorPtr error) { completion(error ? 0 : 1); };
    // A newer kit reports a list in one call, an older one has each achievement report itself.
    if (gc::RespondsToReportAchievements())
        gc::ReportAchievements({achievement}, done);
    else
        achievement->ReportWithCompletionHandler(done);
}

void AchievementWrapper::showAchievementsUI()
{
    gc::GameCenterViewController* controller = gc::NewGameCenterViewController();
    // Without a controller nothing is shown, so the focus stays where it is.
    if (controller == nullptr)
        return;
    m_AchievementsView = controller;
    // Set before the view is presented, so that its finish call finds the delegate in place.
    controller->SetGameCenterDelegate(this);
    // Selects the achievements page; LeaderboardWrapper passes 0 for its own.
    controller->SetViewState(1);
    // The focus goes only when the view is really up, since its finish call is what brings the
    // focus back.
    if (PresentOnRoot(controller))
        SetFocus(0);
}

void AchievementWrapper::GameCenterViewControllerDidFinish(gc::GameCenterViewController* controller)
{
    OnMainThread([this, controller] {
        // Only the current wrapper is retired. A second finish of the same view no longer finds
        // itself here, so it cannot delete itself out of the retired slot.
        if (s_AchievementWrapper == this)
        {
            s_AchievementWrapper = nullptr;
            // The previously retired wrapper can go now, but this one cannot: its controller may
            // still be inside the call that led here.
            delete s_RetiredAchievementWrapper;
            s_RetiredAchievementWrapper = this;
        }
        DismissFromRoot(controller);
        SetFocus(1);
    });
}

void GameCenterLoadAchievementDescriptions(ScriptingObjectPtr callback)
{
    GetGameCenterState();
    AchievementWrapper::loadAchievementDescriptions(callback);
}

void GameCenterLoadAchievements(ScriptingObjectPtr callback)
{
    GetGameCenterState();
    AchievementWrapper::loadAchievements(callback);
}

void GameCenterReportProgress(const core::string& identifier, double percent, ScriptingObjectPtr callback)
{
    GetGameCenterState();
    ManagedRef held = HoldStrong(callback);
    // The callback gets 0 for a failed report, and also when the cached percent was already as
    // high and nothing was sent.
    AchievementWrapper::reportProgress(identifier, percent, [held](int32_t success) {
        QueueCallbackInt(&CoreManagedClassLookup::gameCenterPlatform_ProgressCallbackWrapper, held, success);
    });
}

void GameCenterResetAllAchievements()
{
    GetGameCenterState();
    // No managed object is passed in for this one, so the result goes to a static trigger with
    // only 1 or 0.
    gc::ResetAchievements([](gc::ErrorPtr error) {
        QueueInt(&CoreManagedClassLookup::gameCenterPlatform_TriggerResetAchievementCallback, error ? 0 : 1);
    });
}

// Touches just the cache's flag, so it needs no framework and may be called before anything else
// here.
void GameCenterSetShowDefaultAchievementBanner(bool show)
{
    std::lock_guard<std::mutex> hold(s_Achievements->lock);
    s_Achievements->banner = show;
}

void GameCenterShowAchievementsUI()
{
    GetGameCenterState();
    // A wrapper is current from its creation until its view finishes. When there is none, the one
    // retired last is freed and a fresh one made; otherwise the current one is asked to show
    // again.
    if (s_AchievementWrapper == nullptr)
    {
        delete s_RetiredAchievementWrapper;
        s_RetiredAchievementWrapper = nullptr;
        s_AchievementWrapper = new AchievementWrapper;
    }
    s_AchievementWrapper->showAchievementsUI();
}

// [SECTION] Scores and leaderboards
// Attached to a managed GcLeaderboard through its native-pointer field. The managed object
// holds one reference, each load in flight another; a load keeps its own strong handle on
// the managed object and calls no setter once the holder was disposed.
class GcLeaderboardHolder
{
public:
    // Weak, so that the native side does not keep alive the managed leaderboard that owns it.
    explicit GcLeaderboardHolder(ScriptingObjectPtr owner) { m_Owner.Acquire(owner, ScriptingGCHandle::kWeak); }

    void Retain() { m_References.fetch_add(1); }
    void Release()
    {
        // fetch_sub gives the count before the subtraction, so 1 means this was the last
        // reference. With one load in flight the count is 2; disposing leaves 1, and the end of
        // the load deletes the holder.
        if (m_References.fetch_sub(1) == 1)
            delete this;
    }

    // Takes the leaderboard unless disposed (the earlier one is let go).
    void SetLeaderboard(const gc::LeaderboardPtr& leaderboard)
    {
        // Test and assignment share the lock, so a leaderboard created after the disposal cannot
        // slip back in.
        std::lock_guard<std::mutex> hold(m_Lock);
        if (!m_Disposed)
            m_Leaderboard = leaderboard;
    }
    // Returns its own shared reference, so the leaderboard stays alive for the caller even if
    // Dispose runs right afterwards.
    gc::LeaderboardPtr GetLeaderboard()
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        return m_Leaderboard;
    }
    // Only lets go of the leaderboard and marks the holder; the memory stays until the references
    // are gone, so a load in flight can still ask IsDisposed.
    void Dispose()
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Disposed = true;
        m_Leaderboard = nullptr;
    }
    bool IsDisposed()
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        return m_Disposed;
    }

private:
    // Private, so that the holder can be ended only through Release.
    ~GcLeaderboardHolder() { m_Owner.Release(); }

    // Starts at 1 for the managed object, so the code that creates a holder must not retain it for
    // that.
    std::atomic<int32_t> m_References{1};
    std::mutex m_Lock;
    gc::LeaderboardPtr m_Leaderboard;
    ScriptingGCHandle m_Owner;
    bool m_Disposed = false;
};

namespace
{
    typedef std::shared_ptr<GcLeaderboardHolder> HolderRef;

    // Takes one native reference for all the copies of the returned pointer together. However many
    // lambdas copy it, the count goes up by 1 here and down by 1 when the last copy is gone.
    HolderRef ShareHolder(GcLeaderboardHolder* holder)
    {
        if (holder == nullptr)
            return nullptr;
        holder->Retain();
        return HolderRef(holder, [](GcLeaderboardHolder* h) { h->Release(); });
    }

    void SetIdentifier(gc::Leaderboard& board, const core::string& identifier)
    {
        // The older kit's category and the newer identifier are the same property here.
        board.identifier = identifier;
    }

    // Serves two kinds of load. With a holder the scores go into the managed leaderboard through
    // its setters and the callback gets only 1 or 0; without one the callback gets the score array
    // itself.
    void LoadScoresOf(const gc::LeaderboardPtr& board, HolderRef holder, ManagedRef managed, ManagedRef callback)
    {
        board->LoadScores([holder, managed, callback](const std::vector<gc::ScorePtr>* scores, gc::ErrorPtr error) {
            ScriptingThreadAttachScope attach;
            // An error counts as no scores, so the array made below is empty and can be handed
            // over as the failed result.
            const int32_t n = !error && scores != nullptr ? (int32_t)scores->size() : 0;
            ScriptingArrayPtr array = NewRecordArray<ScoreRecord>(n);
            if (error || scores == nullptr)
            {
                core::string message = Format("Failed to load scores %s\n", DescriptionOf(error));
                LogString(message.c_str());
                // The failure takes the same two ways as a success: a 0 for a leaderboard, the
                // empty array for a plain score load.
                if (holder)
                    QueueCallbackInt(&CoreManagedClassLookup::gameCenterPlatform_LeaderboardCallbackWrapper, callback, 0);
                else
                    InvokeCallbackArray(&CoreManagedClassLookup::gameCenterPlatform_ScoreLoaderCallbackWrapper, callback, array);
                return;
            }
            for (int32_t i = 0; i < n; ++i)
            {
                const gc::Score& score = *(*scores)[i];
                core::string line = Format("Nr %d: %s - %s - %.0f\n", i, score.playerID.c_str(), score.formattedValue.c_str(),
                                           score.date);
                LogString(line.c_str());
                StoreRecord(array, i, MakeScoreRecord(score));
            }
            if (!holder)
            {
                InvokeCallbackArray(&CoreManagedClassLookup::gameCenterPlatform_ScoreLoaderCallbackWrapper, callback, array);
                return;
            }
            // The load's strong handle kept the managed leaderboard alive until now. The setters
            // run before the callback is queued, so the callback finds the leaderboard filled.
            ScriptingObjectPtr owner = Target(managed);
            // Taken before the disposal is tested: from here on this reference keeps the
            // leaderboard readable, even if it is disposed of in the meantime.
            gc::LeaderboardPtr loaded = holder->GetLeaderboard();
            if (owner != nullptr && !holder->IsDisposed() && loaded)
            {
                if (array != nullptr)
                {
                    ScriptingInvocation setScores(owner, "SetScores");
                    setScores.AddArray(array);
                    setScores.Invoke();
                }
                // This record is passed by address without a layout check of its own. An array
                // that was created proves that the record class fits, so the array stands in for
                // that check.
                if (loaded->localPlayerScore && array != nullptr)
                {
                    ScoreRecord local = MakeScoreRecord(*loaded->localPlayerScore);
                    ScriptingInvocation setLocal(owner, "SetLocalScore");
                    setLocal.AddStruct(&local);
                    setLocal.Invoke();
                }
                // The setter takes the uint32 itself (its bits as an int32 argument).
                ScriptingInvocation setMaxRange(owner, "SetMaxRange");
                setMaxRange.AddInt((int32_t)loaded->maxRange);
                setMaxRange.Invoke();
                ScriptingInvocation setTitle(owner, "SetTitle");
                // A missing title becomes an empty string here, not null.
                setTitle.AddString(loaded->hasTitle ? loaded->title.c_str() : "");
                setTitle.Invoke();
            }
            // Sent also when the holder was disposed and no setter ran, as the load itself did
            // succeed and its callback is still owed an answer.
            QueueCallbackInt(&CoreManagedClassLookup::gameCenterPlatform_LeaderboardCallbackWrapper, callback, 1);
        });
    }
}

class LeaderboardWrapper : public gc::GameCenterControllerDelegate
{
public:
    // May run before performCreateLeaderboard returns or later inside a kit answer, so it must
    // hold on to everything it needs.
    typedef std::function<void(const gc::LeaderboardPtr&)> Created;

    static void performCreateLeaderboard(const std::vector<core::string>* playerIds, Created created);

    ~LeaderboardWrapper() override { delete m_LeaderboardController; }
    void showLeaderboardUI(const core::string* identifier, int32_t timeScope);
    void GameCenterViewControllerDidFinish(gc::GameCenterViewController* controller) override;

    gc::GameCenterViewController* m_LeaderboardController = nullptr;
};

namespace
{
    LeaderboardWrapper* s_LeaderboardWrapper = nullptr;
    LeaderboardWrapper* s_RetiredLeaderboardWrapper = nullptr;
}

void LeaderboardWrapper::performCreateLeaderboard(const std::vector<core::string>* playerIds, Created created)
{
    // Null means no choice of players. An empty list is a different case and goes on to the calls
    // that take players.
    if (playerIds == nullptr)
        return created(gc::MakeLeaderboard());
    // A newer kit builds the leaderboard from player objects, so the identifiers must be looked up
    // first; an older one takes them as they are.
    if (gc::IsNewerApi())
    {
        // The caller's list is a local that may be gone when the answer comes, and the identifiers
        // are needed then for the message.
        std::shared_ptr<std::vector<core::string>> ids = std::make_shared<std::vector<core::string>>(*playerIds);
        gc::LoadPlayersForIdentifiers(*ids, [ids, created](const std::vector<gc::PlayerPtr>* players, gc::ErrorPtr error) {
            if (error || players == nullptr)
            {
                core::string joined;
                for (size_t i = 0; i < ids->size(); ++i)
                    joined += (i > 0 ? "," : "") + (*ids)[i];
                core::string message = Format("Failed to init leaderboard with player ids %s\n", joined.c_str());
                LogString(message.c_str());
                // A failed lookup falls back to a leaderboard without chosen players, so the load
                // goes on and its callback is still answered.
                return created(gc::MakeLeaderboard());
            }
            created(gc::MakeLeaderboardWithPlayers(*players));
        });
        return;
    }
    created(gc::MakeLeaderboardWithPlayerIDs(*playerIds));
}

// With a null identifier no particular leaderboard is selected, and timeScope is ignored as well.
void LeaderboardWrapper::showLeaderboardUI(const core::string* identifier, int32_t timeScope)
{
    gc::GameCenterViewController* controller = gc::NewGameCenterViewController();
    if (controller == nullptr)
        return;
    m_LeaderboardController = controller;
    controller->SetGameCenterDelegate(this);
    controller->SetViewState(0);
    if (identifier != nullptr)
    {
        // Older kits know the same value as a category, so the setter depends on what the
        // controller offers.
        if (controller->RespondsToLeaderboardIdentifier())
            controller->SetLeaderboardIdentifier(*identifier);
        else
            controller->SetLeaderboardCategory(*identifier);
        controller->SetLeaderboardTimeScope(timeScope);
    }
    if (PresentOnRoot(controller))
        SetFocus(0);
}

void LeaderboardWrapper::GameCenterViewControllerDidFinish(gc::GameCenterViewController* controller)
{
    // The task captures bare pointers, so wrapper and controller must outlive it. They do so by
    // moving to the retired slot here instead of being deleted.
    OnMainThread([this, controller] {
        if (s_LeaderboardWrapper == this)
        {
            s_LeaderboardWrapper = nullptr;
            delete s_RetiredLeaderboardWrapper;
            s_RetiredLeaderboardWrapper = this;
        }
        DismissFromRoot(controller);
        SetFocus(1);
    });
}

void ResetGameCenterViewsForTests()
{
    delete s_AchievementWrapper;
    delete s_RetiredAchievementWrapper;
    delete s_LeaderboardWrapper;
    delete s_RetiredLeaderboardWrapper;
    // The show functions and the finish tasks test these pointers, so none may be left pointing at
    // a deleted wrapper.
    s_AchievementWrapper = s_RetiredAchievementWrapper = nullptr;
    s_LeaderboardWrapper = s_RetiredLeaderboardWrapper = nullptr;
}

void GameCenterReportScore(int64_t value, const core::string& leaderboard, ScriptingObjectPtr callback)
{
    GetGameCenterState();
    gc::ScorePtr score = gc::MakeScore(leaderboard.c_str());
    // The service gets the full 64-bit value; halves are used only in the record for the managed
    // side.
    score->value = value;
    ManagedRef held = HoldStrong(callback);
    auto done = [held](gc::ErrorPtr error) {
        QueueCallbackInt(&CoreManagedClassLookup::gameCenterPlatform_ScoreCallbackWrapper, held, error ? 0 : 1);
    };
    // The same choice as for achievements: one call with a list on a newer kit, the score's own
    // method on an older one.
    if (gc::RespondsToReportScores())
        gc::ReportScores({score}, done);
    else
        score->ReportWithCompletionHandler(done);
}

void GameCenterLoadScores(const core::string& leaderboard, ScriptingObjectPtr callback)
{
    GetGameCenterState();
    gc::LeaderboardPtr board = gc::MakeLeaderboard();
    SetIdentifier(*board, leaderboard);
    board->timeScope = 2;
    // Together with the length below this asks for a single entry, the one at place 1.
    board->rangeLocation = 1;
    board->rangeLength = 1;
    // The empty holder and managed refs make LoadScoresOf hand the score array to the callback and
    // leave the leaderboard setters alone.
    LoadScoresOf(board, nullptr, nullptr, HoldStrong(callback));
}

// Each load gets a new holder, stored in the managed object. The holder of an earlier load is
// disposed first, so an answer still on its way to it calls no setters on the leaderboard.
void GcLeaderboardLoadScores(ScriptingObjectPtr leaderboard, const core::string& identifier, int32_t from, int32_t count,
                             const core::string* playerIds, int32_t playerIdCount, int32_t playerScope, int32_t timeScope,
                             ScriptingObjectPtr callback)
{
    if (leaderboard == nullptr)
        return;
    GetGameCenterState();
    // An earlier holder would otherwise leak with its leaderboard.
    GcLeaderboardDispose(leaderboard);
    // The reference the holder is born with now belongs to the managed object's pointer field, and
    // GcLeaderboardDispose gives it back.
    GcLeaderboardHolder* holder = new GcLeaderboardHolder(leaderboard);
    SetCachedNativePointer(leaderboard, holder);

    // The load's own reference: the holder outlives a disposal that happens before the answer
    // comes.
    HolderRef shared = ShareHolder(holder);
    // Keeps the managed leaderboard itself from being collected during the load, which the
    // holder's weak handle would not do.
    ManagedRef managed = HoldStrong(leaderboard);
    ManagedRef held = HoldStrong(callback);
    std::vector<core::string> ids = IdList(playerIds, playerIdCount);
    LeaderboardWrapper::performCreateLeaderboard(
        playerIds != nullptr ? &ids : nullptr,
        [shared, managed, held, identifier, from, count, playerScope, timeScope](const gc::LeaderboardPtr& board) {
            // Does nothing once the holder is disposed; the load then still runs and answers, but
            // fills nothing. The settings below must all be made before LoadScoresOf sends the
            // request.
            shared->SetLeaderboard(board);
            SetIdentifier(*board, identifier);
            board->timeScope = timeScope;
            board->playerScope = playerScope;
            board->rangeLocation = from;
            board->rangeLength = count;
            LoadScoresOf(board, shared, managed, held);
        });
}

bool GcLeaderboardIsLoading(ScriptingObjectPtr leaderboard)
{
    GcLeaderboardHolder* holder = static_cast<GcLeaderboardHolder*>(GetCachedNativePointer(leaderboard));
    // There is no holder before the first load and after a disposal, so both read as not loading.
    if (holder == nullptr)
        return false;
    gc::LeaderboardPtr board = holder->GetLeaderboard();
    // Also false until the leaderboard has been created, which with chosen players may take a
    // lookup first.
    return board && board->IsLoading();
}

void GcLeaderboardDispose(ScriptingObjectPtr leaderboard)
{
    GcLeaderboardHolder* holder = static_cast<GcLeaderboardHolder*>(GetCachedNativePointer(leaderboard));
    if (holder == nullptr)
        return;
    // Cleared first, so a second disposal finds no holder and the managed object's reference is
    // given back only once.
    SetCachedNativePointer(leaderboard, nullptr);
    // Must come before Release, which may delete the holder. If a load still holds a reference,
    // the mark set here makes it skip the setters.
    holder->Dispose();
    holder->Release();
}

void GameCenterShowLeaderboardUI()
{
    GetGameCenterState();
    if (s_LeaderboardWrapper == nullptr)
    {
        delete s_RetiredLeaderboardWrapper;
        s_RetiredLeaderboardWrapper = nullptr;
        s_LeaderboardWrapper = new LeaderboardWrapper;
    }
    // No identifier, so the view opens without a particular leaderboard selected.
    s_LeaderboardWrapper->showLeaderboardUI(nullptr, 2);
}

void GameCenterShowSpecificLeaderboardUI(const core::string& leaderboard, int32_t timeScope)
{
    GetGameCenterState();
    // Shares the wrapper slot with GameCenterShowLeaderboardUI, so a current wrapper made there is
    // used again here.
    if (s_LeaderboardWrapper == nullptr)
    {
        delete s_RetiredLeaderboardWrapper;
        s_RetiredLeaderboardWrapper = nullptr;
        s_LeaderboardWrapper = new LeaderboardWrapper;
    }
    s_LeaderboardWrapper->showLeaderboardUI(&leaderboard, timeScope);
}

// Delivers a single waiting answer per call, so the caller decides how many are handled at a time.
void DeliverQueuedGameCenterCallback() { GameCenterResultQueueDeliverOne(); }

// [SECTION] Textures
bool GetGameCenterTextureRecord(ScriptingObjectPtr texture, GameCenterTextureRecord& out)
{
    // Null has to be refused: the handle of a collected texture also resolves to null, so a null
    // argument would match such an entry.
    if (texture == nullptr)
        return false;
    std::lock_guard<std::mutex> hold(s_TextureLock);
    for (TextureEntry* entry : *s_Textures)
        if (entry->weak.Resolve() == texture)
        {
            // Copied while the lock is held, because a later NewTexture may free the entry once
            // its texture has been collected.
            out = entry->record;
            return true;
        }
    return false;
}
