#pragma once
// [SECTION] PackageDownload: the download of a client package. First cut: UpdateRecord (the
// version, the package's address, its SHA-256 hash in hex or none, and whether the record
// itself arrived over HTTPS) and Start, a routine that fetches the address into a file in
// the persistent data folder, keeping the progress (0 to 1) and the texts by key (1 rate in
// KB/s, 2 downloaded KB, 3 total KB; the empty text for other keys) up to date. Succeeded
// tells whether the file was written. Main thread only.

#include "Game/GameImages.h"

namespace System
{
    namespace Collections
    {
        class IEnumerator;
        namespace Generic
        {
            template<class K, class V> class Dictionary;
        }
    }
}

namespace game
{
    class UpdateRecord final : public System::Object
    {
        QUORAX_CLASS(UpdateRecord, "", "UpdateRecord", System::Object)

    public:
        UpdateRecord() : Version(0), ViaHttps(false) {}
        int32_t Version;
        Ref<System::String> Url;
        Ref<System::String> Sha256;  // hex, either case; null or empty: none
        bool ViaHttps;               // set by whoever received the record, never read from it
    };

    class PackageDownload final : public System::Object
    {
        QUORAX_CLASS(PackageDownload, "", "PackageDownload", System::Object)

    public:
        using Routine = Ref<System::Collections::IEnumerator>;
        static constexpr int32_t kRateKey = 1;
        static constexpr int32_t kDownloadedKey = 2;
        static constexpr int32_t kTotalKey = 3;

        PackageDownload();
        float get_Progress() { return progress; }
        Ref<System::String> GetText(int32_t key);
        // The file's full path under the persistent data folder.
        static Ref<System::String> PathOf(Ref<System::String> fileName);
        Routine Start(Ref<UpdateRecord> record, Ref<System::String> fileName);
        bool get_Succeeded() { return succeeded; }

        float progress;
        bool succeeded;
        Ref<System::Collections::Generic::Dictionary<int32_t, Ref<System::String>>> texts;
    };
}
