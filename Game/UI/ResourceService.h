#pragma once
// [SECTION] ResourceService: the game's answers to the base services' host requests, the
// same services called directly, game package launch and the one-time set-up.
//   Host requests (HandleHostRequest; text and stream arguments of another type count as
//   null, too few arguments raise the array's index error):
//     0  (path, kind)    LoadFileData        1  (path, bytes)  writes the file; a marker
//     3  (path, text)    WriteText; a marker 4  (path)         EnsureFolder; null
//     6  (path, kind)    ReadFileData        7  (path, type)   LoadObject(path, type)
//     9, 10 (source, target)  gzip through CompressedStreamHelper and SharedBuffer; null
//     11 (source, size)  a raw-deflate reading stream that leaves source open
//     12                 SharedBuffer as it is (null before any compression)
//     20 (object)        boxed IsDone        other: null
//   - Kinds: 0 bytes, 1 text, 2 stream; the FileData fills the member asked for only. While
//     the player runs an asset comes from the bundle manager (a text asset, else nothing);
//     otherwise the file's bytes, whatever the kind.
//   - LoadObject reads UTF-8 JSON through the game's JSON mapping into the type the caller
//     expects; without a type it logs and answers null (no object formatter, no type name
//     from the file).
//   - EncodeText/DecodeText: fixed byte fields in the base services' text encoding (code page
//     936 by default): zero-terminated, or a length byte (length mod 256) first. A text
//     that does not fit raises ArgumentException and leaves the field as it was.
//   - Write errors of the file system are not caught.
//   Package launch: table 185 keyed by package name (column 1 the parts, "_"-separated;
//   column 4 the title) and by part + 10000 (columns 2 and 3 the sizes); a part outside
//   0..999 is logged and the package counts as one without a part list (-4). OpenPackage
//   answers the part whose load it started, 99 for the special package, -1 (no root, or
//   nothing left), -2 (another package is open: nothing changes), -4 (no part list).
//   Setup runs once. Main thread only.

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/GameImages.h"

namespace System
{
    class Type;
    namespace Diagnostics
    {
        class Stopwatch;
    }
}

namespace game
{
    class BundleManager;
    class LevelLogSink;

    // What a file or asset load gives: exactly the member of the kind asked for.
    class FileData final : public LoadResult
    {
        QUORAX_CLASS(FileData, "", "FileData", LoadResult)

    public:
        FileData() {}
        Ref<Array<uint8_t>> get_Bytes() { return bytes; }
        Ref<System::String> get_Text() { return text; }
        Ref<System::IO::Stream> get_Stream() { return stream; }
    };

    // (summary "name^sizeA^sizeB", needs download) -> nothing.
    class PackageCheckCallback final : public System::MulticastDelegate,
                                       public quorax::DelegateType<PackageCheckCallback, void(Ref<System::String>, bool)>
    {
        QUORAX_CLASS(PackageCheckCallback, "", "PackageCheckCallback", System::MulticastDelegate)
    };
    // (package name) -> nothing.
    class PackageDoneCallback final : public System::MulticastDelegate, public quorax::DelegateType<PackageDoneCallback, void(Ref<System::String>)>
    {
        QUORAX_CLASS(PackageDoneCallback, "", "PackageDoneCallback", System::MulticastDelegate)
    };
    // (object, progress 0..1) -> nothing.
    class PackageProgressCallback final : public System::MulticastDelegate,
                                          public quorax::DelegateType<PackageProgressCallback, void(Ref<System::Object>, float)>
    {
        QUORAX_CLASS(PackageProgressCallback, "", "PackageProgressCallback", System::MulticastDelegate)
    };

    // The slots the lobby and the game utilities set for the package launcher.
    class LaunchCallbacks final : public System::Object
    {
        QUORAX_CLASS(LaunchCallbacks, "", "LaunchCallbacks", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static inline Ref<System::Object> LoginView;
        static inline Ref<PackageCheckCallback> OnPackageCheck;
        static inline Ref<PackageDoneCallback> OnPackageDone;
        static inline Ref<PackageProgressCallback> OnProgress;
    };

    class ResourceService final : public System::Object
    {
        QUORAX_CLASS(ResourceService, "", "ResourceService", System::Object)
        QUORAX_CCTOR(ResourceService)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using StringRef = Ref<System::String>;
        using StreamRef = Ref<System::IO::Stream>;
        using ByteArray = Ref<Array<uint8_t>>;
        static constexpr int32_t kPackageSlotCount = 1000;
        static constexpr int32_t kSharedBufferSize = 4 * 1024 * 1024;
        static constexpr int32_t kLargeSharedBufferSize = 16 * 1024 * 1024;  // the Windows player
        static constexpr float kDesignWidth = 960.0f;
        static constexpr float kDesktopDesignHeight = 600.0f;
        static constexpr float kDeviceDesignHeight = 540.0f;
        static constexpr int32_t kConnectionLimit = 256;
        static constexpr int32_t kMainLoadLogLevel = 5;
        static constexpr int32_t kCodePage = 936;

        // [SECTION] Host requests and files
        static Ref<System::Object> HandleHostRequest(int32_t operation, ObjectArray arguments, ObjectArray extra);
        static Ref<FileData> LoadFileData(StringRef path, int32_t kind);
        static Ref<FileData> ReadFileData(StringRef path, int32_t kind);
        static bool WriteBytes(StringRef path, ByteArray bytes);
        static bool WriteText(StringRef path, StringRef text);
        static void EnsureFolder(StringRef path);
        static Ref<System::Object> LoadObject(StringRef path, Ref<System::Type> type);
        static void CompressStream(StreamRef source, StreamRef target);
        static void DecompressStream(StreamRef source, StreamRef target);
        static void EnsureBuffer();
        static bool IsDone(Ref<System::Object> work);

        // [SECTION] Text fields
        static void EncodeText(ByteArray field, StringRef text, bool prefixed);
        static StringRef DecodeText(ByteArray field, bool prefixed);
        static Ref<System::Text::Encoding> CreateCodePage936();

        // [SECTION] Handlers the base services and the bundle manager may be handed
        static void StartTiming();
        static void EndTiming(StringRef label);
        static bool RelayProgress(Ref<System::Object> work);
        static void ClearConsole();
        static bool AlwaysFalse() { return false; }

        // [SECTION] Packages
        static Ref<Array<int32_t>> GetPackageParts(StringRef name);
        static int32_t FindMissingPart(StringRef name);
        static int32_t GetPartSize(int32_t part, int32_t column);
        static bool IsPackageComplete();
        static int32_t OpenPackage(StringRef name);
        static bool StartMainLoad(bool modeFlag, int32_t& started, Ref<System::Object> callback);

        // [SECTION] Set-up
        static void Setup(Ref<System::Object> host, StringRef label);
        // Tests: the statics as the static constructor leaves them.
        static void ResetForTests();

        // [SECTION] State (static storage, seen by the collector)
        static inline Ref<Array<Ref<BundleManager>>> PackageSlots;
        static inline StringRef CurrentPackage;
        static inline StringRef PackageTitle;
        static inline Ref<System::Diagnostics::Stopwatch> Timing;
        static inline bool IsSetUp = false;
        static inline ByteArray SharedBuffer;

    private:
        static void ForwardLog(int32_t level, StringRef text);
        static void OnCopyProgress(StringRef name, Ref<LoadResult> result);
        static bool PartReady(int32_t part);
        // The callbacks Setup registers, made on its first run and reused.
        static inline Ref<EncodingFactory> s_EncodingFactory;
        static inline Ref<LevelLogSink> s_LogSink;
        static inline Ref<ProgressListener> s_CopyListener;
    };
}
