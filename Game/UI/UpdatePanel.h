#pragma once
// [SECTION] UpdatePanel (image "baseUI"): the start-up screen's version check (60006 with
// [10006], or [10306] on the alternate channel), the progress texts while a new package
// downloads, the start of the downloaded package, a one- or two-button dialog whose confirm
// retries the check or opens the download address and quits, and four fixed links.
//   - No reply (nothing, or the request service's failure text) opens the retry dialog: its
//     confirm checks again, its cancel quits.
//   - The package comes from the record's address through the mirror downloader and is
//     saved chunk by chunk; a failed download or save, or a saved file whose length is not
//     the downloaded length, opens the retry dialog.
//   - A downloaded package is started only when its update record arrived over HTTPS and
//     carries a SHA-256 hash that the file's bytes match; a mismatch deletes the file and
//     opens the retry dialog. Without a hash (or a record that came in the clear), and when
//     the platform starts no process, the file goes to the system's opener (where the user
//     confirms) and the application quits.
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System::Collections
{
    class IEnumerator;
}

namespace MorvaEngine::UI
{
    class Image;
    class Text;
}

namespace game
{
    class PackHead;
    class ProgressDownloader;

    // The update on offer: the version, the package's address, its SHA-256 hash in hex or
    // none, and whether the record itself arrived over HTTPS.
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

    class UpdatePanel final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(UpdatePanel, "", "UpdatePanel", MorvaEngine::ManagedBehaviour)

    public:
        using StringRef = Ref<System::String>;
        using Routine = Ref<System::Collections::IEnumerator>;
        static constexpr int32_t kChecking = 0;
        static constexpr int32_t kAnswered = 1;
        static constexpr int32_t kDownloading = 2;

        UpdatePanel();
        void Start();
        void Update() { RefreshTexts(); }
        void SendVersionCheck();
        void OnCheckReply(Ref<PackHead> header, StringRef reply);
        void OnUpdateInfo(Ref<UpdateRecord> record);
        void ShowDialog(StringRef actionKey, StringRef message, StringRef firstLabel, StringRef secondLabel);
        void ShowRetryDialog();
        void OnConfirm();
        void OnCancel();
        void OpenLink(int32_t index);
        void RefreshTexts();
        void StepDots();
        static StringRef DownloadFileName();
        // The package's full path under the persistent data folder.
        static StringRef PackagePath();
        // Whether the file's bytes have the record's SHA-256 hash (hex, either case).
        static bool MatchesHash(StringRef path, StringRef sha256);
        Routine DownloadRoutine(Ref<UpdateRecord> record);
        StringRef get_dialogAction() { return dialogAction; }
        void set_dialogAction(StringRef value) { dialogAction = value; }

        Ref<MorvaEngine::UI::Text> line1;
        Ref<MorvaEngine::UI::Text> line2;
        Ref<MorvaEngine::UI::Text> line3;
        Ref<MorvaEngine::UI::Image> progressImage;
        Ref<MorvaEngine::GameObject> dialogRoot;
        Ref<Array<Ref<MorvaEngine::GameObject>>> buttonLayouts;
        Ref<MorvaEngine::UI::Text> dialogMessage;
        Ref<Array<Ref<MorvaEngine::UI::Text>>> buttonLabels;
        StringRef dots;
        Ref<ProgressDownloader> download;
        Ref<Array<uint8_t>> packageBytes;  // the last download's bytes, null when it failed
        bool packageSaved;
        StringRef dialogAction;
        int32_t state;

    private:
        Routine DotsRoutine();
        void HandOverToSystem(StringRef path);
        void OnPackageBytes(Ref<Array<uint8_t>> bytes) { packageBytes = bytes; }
        void OnPackageSaved(bool ok, StringRef error);
    };
}
