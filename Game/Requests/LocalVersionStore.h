#pragma once
// [SECTION] LocalVersionStore: the installed version of each downloadable resource (a
// bundle set's variant number) in a settings file under the persistent data path, and the
// low-power frame rate (1 frame a second, back to the rate read at set-up).
//   - An id is current when its line holds its default version (id 99 a fixed text, others
//     data table 185, row id + 10000, column 5); ids 6 and 99 never are.
//   - Low power: Normal -> Low (rate 1, notified true) -> Resuming (saved rate) -> Normal
//     (notified false). The exit completes one frame after the rate is restored, on the
//     base services' runner.
// Main thread only.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System::Collections
{
    class IEnumerator;
}

namespace game
{
    class BundleManager;
    class ConfigTable;

    // (low power on) -> nothing.
    class LowPowerChanged final : public System::MulticastDelegate, public quorax::DelegateType<LowPowerChanged, void(bool)>
    {
        QUORAX_CLASS(LowPowerChanged, "", "LowPowerChanged", System::MulticastDelegate)
    };

    class LocalVersionStore final : public System::Object
    {
        QUORAX_CLASS(LocalVersionStore, "", "LocalVersionStore", System::Object)
        QUORAX_CCTOR(LocalVersionStore)

    public:
        using StringRef = Ref<System::String>;
        static constexpr const char* kFileName = "/localversions.txt";
        static constexpr const char* kFixedDefault = "1";        // id 99
        static constexpr const char* kFailureMarker = "failed";  // a download that did not complete
        static constexpr int32_t kVersionTable = 185;
        static constexpr int32_t kVersionColumn = 5;
        static constexpr int32_t kRowOffset = 10000;

        LocalVersionStore();

        static Ref<LocalVersionStore> get_Instance();
        static void Init();
        void Setup();
        void Load();
        static StringRef DefaultVersion(int32_t id);
        bool IsCurrent(int32_t id);
        bool IsBundleCurrent(Ref<BundleManager> manager);
        bool SetVersion(int32_t id, StringRef value);
        static bool IsLowPowerSkipped();
        static void SetLowPower(bool on);
        void ApplyLowPower(bool on);
        void SetResumePending(bool pending);
        bool get_ResumePending() { return resumePending; }

        bool lowPower;
        bool resumePending;
        int32_t savedFrameRate;
        Ref<LowPowerChanged> onLowPowerChanged;
        StringRef filePath;
        Ref<ConfigTable> table;

    private:
        Ref<System::Collections::IEnumerator> CompleteResume();
        static inline Ref<LocalVersionStore> s_Instance;
    };
}
