/*
 * Records a version for each resource id in a settings table and switches the game between its
 * normal frame rate and one frame a second. Init creates the single instance and runs Setup, which
 * saves the frame rate, answers the bundle manager's local-mode question and loads the table. The
 * asset loader reports versions through a hook that ends in SetVersion, and IsCurrent compares
 * what was stored with the default. Low power shares only the instance with this: entering it
 * takes effect at once, leaving it ends a frame later in a coroutine.
 */
#include "Game/Requests/LocalVersionStore.h"
#include "Game/Common/GameText.h"
#include "Game/Common/AssetLoader.h"

#include "Game/Common/ConfigTable.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/DebugSwitch.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/DataTables.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    using StringRef = LocalVersionStore::StringRef;
    using MorvaEngine::Application;
    using MorvaEngine::Debug;

    namespace
    {
        constexpr const char* kVersionLog = "LocalVersionStore: version of ";
        constexpr const char* kVersionLogSeparator = " = ";
        constexpr const char* kLowPowerText = ": low power on";
        constexpr const char* kResumingText = "LocalVersionStore: leaving low power";
        constexpr const char* kResumedText = "LocalVersionStore: low power off";

        // The asset loader keeps each manifest load's version here and logs these settings.
        struct AssetLoaderVersions
        {
            // Installed while the program's static objects are built. The lambdas fetch the
            // instance only when they are called, so installing them doesn't create the store.
            AssetLoaderVersions()
            {
                AssetLoader::versionHooks.setVersion = [](int32_t variant, StringRef state) {
                    LocalVersionStore::get_Instance()->SetVersion(variant, state);
                };
                AssetLoader::versionHooks.settings = [] { return LocalVersionStore::get_Instance()->table; };
            }
        } s_AssetLoaderVersions;
    }

    void LocalVersionStore::StaticConstructor() { s_Instance = New<LocalVersionStore>(); }

    // The table isn't loaded and savedFrameRate is 0 until Setup runs, so Init has to come before
    // the first version question and the first exit from low power.
    LocalVersionStore::LocalVersionStore() : lowPower(false), resumePending(false), savedFrameRate(0)
    {
        filePath = String::Concat(Application::get_persistentDataPath(), Text(kFileName));
        table = New<ConfigTable>();
    }

    Ref<LocalVersionStore> LocalVersionStore::get_Instance()
    {
        // Makes sure the static constructor has run; s_Instance is null before that.
        TypeInit<LocalVersionStore>();
        return s_Instance;
    }

    void LocalVersionStore::Init()
    {
        TypeInit<LocalVersionStore>();
        s_Instance->Setup();
    }

    void LocalVersionStore::Setup()
    {
        // Has to be read at the normal rate: a Setup during low power would save 1 as the rate to
        // go back to.
        savedFrameRate = Application::get_targetFrameRate();
        BundleManager::localModeSelector = LocalModeSelector::Bind<&LocalVersionStore::IsBundleCurrent>(Ref<LocalVersionStore>(this));
        Load();
    }

    void LocalVersionStore::Load() { table->Load(filePath, true); }

    StringRef LocalVersionStore::DefaultVersion(int32_t id)
    {
        TypeInit<LocalVersionStore>();
        if (id == 99)
            return Text(kFixedDefault);
        // Id 12 reads row "10012". The integer is returned as text because stored versions are
        // text and IsCurrent compares the two as strings.
        return System::ToString(DataTables::GetIntByName(kVersionTable, kVersionColumn, System::ToString(CheckedAdd(id, kRowOffset))));
    }

    bool LocalVersionStore::IsCurrent(int32_t id)
    {
        // SetVersion still stores lines for these two ids; they just don't affect this answer.
        if (id == 6 || id == 99)
            return false;
        const StringRef key = System::ToString(id);
        if (table->IndexOfKey(key) < 0)
            return false;
        // The text must match exactly: with a default of 3, only "3" counts. A stored
        // kFailureMarker is not a number, so it can't match a default from the data table and the
        // id stays not current.
        return String::Equals(table->GetValue(key), DefaultVersion(id));
    }

    bool LocalVersionStore::IsBundleCurrent(Ref<BundleManager> manager) { return IsCurrent(manager->variant); }

    bool LocalVersionStore::SetVersion(int32_t id, StringRef value)
    {
        const StringRef key = System::ToString(id);
        const StringRef fallback = DefaultVersion(id);
        const StringRef current = table->GetValue(key);
        // An empty version stands for the default and so makes the id current: if the default is
        // "3", an empty value for id 12 stores "3". The swap comes before the comparison, so a
        // line already holding "3" isn't written again.
        if (String::IsNullOrEmpty(value))
            value = fallback;
        // An unchanged version skips both the log line and the file write. An empty or absent
        // stored value doesn't count as unchanged.
        if (!String::IsNullOrEmpty(current) && String::Equals(current, value))
            return true;
        table->SetValue(key, value);
        LevelLog::Info(String::Concat(Text(kVersionLog), key, Text(kVersionLogSeparator), value));
        // Saved with each change, so a new version doesn't depend on an orderly shutdown.
        table->Save(filePath);
        return true;
    }

    bool LocalVersionStore::IsLowPowerSkipped() { return BaseFun::IsDesktopPlatform() && Application::get_runInBackground(); }

    void LocalVersionStore::SetLowPower(bool on)
    {
        TypeInit<LocalVersionStore>();
        // Drops requests in both directions, so here neither the frame rate nor the listeners are
        // touched.
        if (IsLowPowerSkipped())
            return;
        s_Instance->ApplyLowPower(on);
    }

    void LocalVersionStore::ApplyLowPower(bool on)
    {
        if (on)
        {
            if (lowPower)
                return;
            Application::set_targetFrameRate(1);
            // Set before the listeners are called, so one that reads lowPower sees the new state.
            lowPower = true;
            if (DebugSwitch::IsOn())
            {
                const Ref<PlayerInfo> self = RequestApi::get_Instance()->get_MyPlayer();
                // The player or the nickname may be missing; the log line then starts with an
                // empty name.
                const StringRef nickname = self.Get() != nullptr && self->Nickname.Get() != nullptr ? self->Nickname : String::Empty();
                Debug::LogError(String::Concat(nickname, Text(kLowPowerText)));
            }
            if (onLowPowerChanged.Get() != nullptr)
                onLowPowerChanged->Invoke(true);
            return;
        }
        // lowPower stays true until the exit completes, so resumePending is what keeps a second
        // "off" in that frame from starting a second coroutine.
        if (!lowPower || resumePending)
            return;
        // Must be set before the coroutine starts, because CompleteResume does nothing unless it
        // finds the flag set.
        SetResumePending(true);
        Application::set_targetFrameRate(savedFrameRate);
        // Nothing else ends the exit: it completes once a frame has run at the restored rate.
        BaseFun::StartCoroutine(CompleteResume());
    }

    Ref<System::Collections::IEnumerator> LocalVersionStore::CompleteResume()
    {
        // The reference keeps the store alive while the coroutine is suspended.
        Ref<LocalVersionStore> self(this);
        co_yield nullptr;
        // The flag may have been cleared during the wait; without this test the listeners would
        // hear of the same exit twice.
        if (self->resumePending)
            self->SetResumePending(false);
    }

    void LocalVersionStore::SetResumePending(bool pending)
    {
        // More than a setter: passing false is what ends low power and notifies the listeners,
        // while passing true only marks the exit as begun.
        resumePending = pending;
        if (pending)
        {
            if (DebugSwitch::IsOn())
                Debug::Log(Text(kResumingText));
            return;
        }
        if (DebugSwitch::IsOn())
            Debug::Log(Text(kResumedText));
        lowPower = false;
        if (onLowPowerChanged.Get() != nullptr)
            onLowPowerChanged->Invoke(false);
    }
}

QUORAX_REGISTER(game::LowPowerChanged, game::kGameImage) {}
// Members are listed by name, so one renamed in the class has to be renamed here too. The two
// marked QUORAX_PRIVATE are the class's private ones.
QUORAX_REGISTER(game::LocalVersionStore, game::kGameImage)
{
    QUORAX_FIELD(lowPower);
    QUORAX_FIELD(resumePending);
    QUORAX_FIELD(savedFrameRate);
    QUORAX_FIELD(onLowPowerChanged);
    QUORAX_FIELD(filePath);
    QUORAX_FIELD(table);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(Init);
    QUORAX_METHOD(Setup);
    QUORAX_METHOD(Load);
    QUORAX_METHOD(DefaultVersion);
    QUORAX_METHOD(IsCurrent);
    QUORAX_METHOD(IsBundleCurrent);
    QUORAX_METHOD(SetVersion);
    QUORAX_METHOD(IsLowPowerSkipped);
    QUORAX_METHOD(SetLowPower);
    QUORAX_METHOD(ApplyLowPower);
    QUORAX_METHOD(SetResumePending);
    QUORAX_METHOD(get_ResumePending);
    QUORAX_METHOD(CompleteResume, QUORAX_PRIVATE);
}
