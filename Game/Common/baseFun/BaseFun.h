#pragma once
// [SECTION] BaseFun: the shared base services of the game's shared assembly.
//   - Host operations go through the registered HostHandler (operation code, arguments, an
//     empty extra array; chained handlers run in order, the last result counts). Without a
//     handler each answers null, except LoadObject (reads the file itself) and
//     GetSharedBuffer (one 1,048,576-byte buffer). A result of the wrong type is null.
//   - LoadObject and LoadSerializedFile read one record of the caller's type T as UTF-8
//     JSON (the game's JSON record mapping); the type never comes from the file (the host's
//     operation 7 is handed the path and typeof(T)). The file is opened read-only: missing
//     or empty gives null and nothing is created.
//   - The text encoding: code page 936, or the factory's encoding when the platform is no
//     desktop and the platform tag is kAlternativeTag (936 too without a factory).
//   - Mode text: kModeTextNoHost when noHost is set, else kModeTextHost (the only one
//     beginning with 'f', which data tables test for).
//   - Coroutines start on the registered runner; none, or a destroyed one, starts nothing.
//   - The stream copy (CopyWithProgress, CopyChunks) moves one chunk a frame; one copy runs
//     at a time (copyBusy from the start, copyProgressPercent once bytes move). Its progress
//     record is six int32s: running flag, slice ms, unused, expected bytes, copied, last chunk.
//   - IsSafeName: text from a server that becomes one path component.

#include "Game/GameImages.h"
#include "Game/Common/PackJson.h"
#include "Platform/ClassLibrary/Delegate.h"
#include "Platform/ClassLibrary/DateTime.h"

namespace System
{
    class Random;
    namespace Text
    {
        class Encoding;
    }
    namespace IO
    {
        class Stream;
    }
    namespace Threading
    {
        class Thread;
    }
    namespace Collections
    {
        class IEnumerator;
        class IEnumerable;
        namespace Generic
        {
            template<class T> class List;
            template<class K, class V> class Dictionary;
        }
    }
}

namespace MorvaEngine
{
    class ManagedBehaviour;
    class Coroutine;
}

namespace game
{
    using ObjectArray = Ref<Array<Ref<System::Object>>>;

    // (operation code, arguments, extra) -> result.
    class HostHandler final : public System::MulticastDelegate,
                              public quorax::DelegateType<HostHandler, Ref<System::Object>(int32_t, ObjectArray, ObjectArray)>
    {
        QUORAX_CLASS(HostHandler, "", "HostHandler", System::MulticastDelegate)
    };

    // A () -> encoding factory.
    class EncodingFactory final : public System::MulticastDelegate,
                                  public quorax::DelegateType<EncodingFactory, Ref<System::Text::Encoding>()>
    {
        QUORAX_CLASS(EncodingFactory, "", "EncodingFactory", System::MulticastDelegate)
    };

    class LoadResult;

    // A listener of the stream copy's progress (copy name, the copy's result).
    class ProgressListener final : public System::MulticastDelegate,
                                   public quorax::DelegateType<ProgressListener, void(Ref<System::String>, Ref<LoadResult>)>
    {
        QUORAX_CLASS(ProgressListener, "", "ProgressListener", System::MulticastDelegate)
    };

    // What a file load answers and a download fills.
    class LoadResult : public System::Object
    {
        QUORAX_CLASS(LoadResult, "", "LoadResult", System::Object)

    public:
        static constexpr int32_t kFailed = 0;
        static constexpr int32_t kDone = 1;
        static constexpr int32_t kSaved = 2;
        static constexpr int32_t kTransferFailed = 4444;

        LoadResult() {}

        int32_t status;
        Ref<Array<uint8_t>> bytes;
        Ref<System::String> text;
        Ref<System::IO::Stream> stream;
        Ref<Array<int32_t>> progress;  // the stream copy's progress record
    };

    class BaseFun final : public System::Object
    {
        QUORAX_CLASS(BaseFun, "", "BaseFun", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using StringRef = Ref<System::String>;

        // Operation codes of the host handler.
        static constexpr int32_t kOpLoadFile = 0;
        static constexpr int32_t kOpWriteBytes = 1;
        static constexpr int32_t kOpWriteFile = 3;
        static constexpr int32_t kOpDeleteFile = 4;
        static constexpr int32_t kOpReadFile = 6;
        static constexpr int32_t kOpLoadObject = 7;
        static constexpr int32_t kOpCompressStream = 9;
        static constexpr int32_t kOpDecompressStream = 10;
        static constexpr int32_t kOpOpenInflater = 11;
        static constexpr int32_t kOpGetSharedBuffer = 12;
        static constexpr int32_t kOpIsDone = 20;
        static constexpr int32_t kSharedBufferSize = 1048576;
        static constexpr const char* kModeTextNoHost = "standalone";
        static constexpr const char* kModeTextHost = "full";
        static constexpr const char* kAlternativeTag = "alt";

        // [SECTION] Host operations
        static Ref<System::Object> InvokeHost(int32_t operation, ObjectArray arguments);
        static Ref<LoadResult> LoadFile(StringRef path, int32_t mode);  // mode 0 bytes, 1 text, 2 stream
        static Ref<System::Object> WriteBytes(StringRef path, Ref<Array<uint8_t>> data);
        static Ref<System::Object> WriteFile(StringRef path, StringRef data);
        static Ref<System::Object> DeleteFile(StringRef path);
        static Ref<LoadResult> ReadFile(StringRef path, int32_t mode);
        // The host is handed the path and typeof(T).
        template<class T>
        static Ref<T> LoadObject(StringRef path)
        {
            if (hostHandler.Get() != nullptr)
                return As<T>(InvokeHost(kOpLoadObject, ObjectAndType(path, ClassOf<T>())));
            return LoadSerializedFile<T>(path);
        }
        template<class T>
        static Ref<T> LoadSerializedFile(StringRef path)
        {
            const StringRef text = ReadSerializedText(path);
            return text.Get() != nullptr ? packjson::ReadOrNull<T>(text) : Ref<T>();
        }
        static Ref<System::Object> DecompressStream(Ref<System::IO::Stream> source, Ref<System::IO::Stream> target);
        static Ref<System::IO::Stream> OpenInflater(Ref<System::IO::Stream> stream, int32_t bufferSize);
        static Ref<Array<uint8_t>> GetSharedBuffer();

        // [SECTION] Stream copy
        using SizeTable = System::Collections::Generic::Dictionary<StringRef, int32_t>;
        static constexpr int32_t kProgressRunning = 0;
        static constexpr int32_t kProgressSlice = 1;
        static constexpr int32_t kProgressTotal = 3;
        static constexpr int32_t kProgressCopied = 4;
        static constexpr int32_t kProgressChunk = 5;
        static constexpr int32_t kInflaterBufferSize = 32768;
        static constexpr int32_t kDefaultCopyBufferSize = 8192;
        static Ref<System::Collections::IEnumerator> CopyWithProgress(Ref<System::IO::Stream> source, Ref<System::IO::Stream> target,
                                                                       Ref<Array<uint8_t>> buffer, Ref<LoadResult> result, StringRef name,
                                                                       Ref<SizeTable> sizes);
        static Ref<System::Collections::IEnumerator> CopyChunks(Ref<System::IO::Stream> source, Ref<System::IO::Stream> target,
                                                                 Ref<Array<uint8_t>> buffer, Ref<LoadResult> result);
        // Not empty, no '/', '\\' or NUL, neither "." nor "..".
        static bool IsSafeName(StringRef name);

        // [SECTION] Coroutines
        static Ref<MorvaEngine::Coroutine> StartCoroutine(Ref<System::Collections::IEnumerator> routine);
        static Ref<MorvaEngine::Coroutine> RunCoroutine(Ref<System::Collections::IEnumerator> routine) { return StartCoroutine(routine); }

        // [SECTION] Platform, encoding, version, screen
        static Ref<System::Text::Encoding> GetTextEncoding();
        static Ref<System::Text::Encoding> GetAlternativeEncoding();
        static int32_t GetEngineVersion();
        // Tests: the cached version (-1 parses it again at the next GetEngineVersion).
        static void SetEngineVersionForTests(int32_t version) { engineVersion = version; }
        static int32_t ParseEngineVersion(StringRef version);
        static bool IsDesktopPlatform();
        static bool IsEditor();
        // The screen length touch distances are measured against: 600 in the editor and the
        // desktop players, 540 on a device.
        static float ReferenceScreenLength();
        static void ApplyResolution(int32_t width, int32_t height, bool ignored, bool apply);
        static void SetScreenResolution(int32_t width, int32_t height);
        static StringRef ModeText() { return GetModeText(); }
        static StringRef GetModeText();

        // [SECTION] Small services
        static int32_t RandomRange(int32_t min, int32_t max);
        // Restarts the shared generator from a seed, for runs that must repeat.
        static void SeedRandom(int32_t seed);
        static int32_t RandomNext(int32_t max);
        static System::DateTime UtcNow();
        static float ElapsedMilliseconds(System::DateTime a, System::DateTime b);
        static StringRef JoinWithSeparator(Ref<System::Collections::Generic::List<StringRef>> items, StringRef separator);
        template<class T>
        static T BytesToStruct(Ref<Array<uint8_t>> bytes, int32_t offset)
        {
            T value{};
            BytesToStruct(bytes, offset, ClassOf<T>(), &value);
            return value;
        }
        static void BytesToStruct(Ref<Array<uint8_t>> bytes, int32_t offset, const QuoraxClass* type, void* value);
        static void AddProgressListener(Ref<ProgressListener> listener) { progressListeners.Add(listener); }
        static void RemoveProgressListener(Ref<ProgressListener> listener) { progressListeners.Remove(listener); }
        static bool EnsureInitialized() { return true; }
        // An element equal to value by value's equality, elements taken as T in enumeration
        // order (InvalidCastException for another type); the enumerator is disposed.
        template<class T>
        static bool Contains(Ref<T> value, Ref<System::Collections::IEnumerable> collection)
        {
            return ContainsOf(value, collection, ClassOf<T>());
        }
        static bool ContainsOf(Ref<System::Object> value, Ref<System::Collections::IEnumerable> collection, const QuoraxClass* type);

        // [SECTION] State the game's start-up sets (static storage, seen by the collector)
        static inline bool noHost = false;
        static inline Ref<System::Threading::Thread> mainThread;
        static inline Ref<MorvaEngine::ManagedBehaviour> coroutineRunner;
        static inline StringRef platformTag;  // the platform folder name
        static inline int32_t platformValue = -1;
        static inline float designWidth = 960.0f;
        static inline float designHeight = 600.0f;
        static inline int32_t resolutionMode = 11;
        static inline int32_t sharedLogLevel = 0;
        static inline int32_t runMode = 0;       // the application's start mode (AppMain)
        static inline int32_t startupLevel = 0;  // 20 or 10, from the start-up settings file (AppMain)
        static inline float copyProgressPercent = 0.0f;
        static inline bool copyBusy = false;
        static inline StringRef copyName;
        static inline quorax::Event<ProgressListener> progressListeners;
        static inline Ref<HostHandler> hostHandler;
        static inline Ref<EncodingFactory> encodingFactory;

    private:
        static ObjectArray Arguments(Ref<System::Object> a);
        static ObjectArray Arguments(Ref<System::Object> a, Ref<System::Object> b);
        static ObjectArray ObjectAndType(Ref<System::Object> a, const QuoraxClass* type);
        static StringRef ReadSerializedText(StringRef path);  // null for a missing or empty file
        static Ref<System::Random> SharedRandom();

        static inline Ref<Array<uint8_t>> sharedBuffer;
        static inline Ref<System::Text::Encoding> alternativeEncoding;
        static inline Ref<System::Random> sharedRandom;
        static inline int32_t engineVersion = -1;
    };
}
