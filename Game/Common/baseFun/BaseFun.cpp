/*
 * Provides static services: file and stream requests handed to a host, a chunked copy run as a
 * coroutine, and platform, version, screen, random and record helpers. The file requests pack
 * their arguments into an object array and go through InvokeHost, which gives null while no
 * hostHandler is set. CopyWithProgress waits for the shared copy state, opens an inflater through
 * the host and steps CopyChunks, which keeps the counts in the result's progress array and tells
 * the listeners. The code here takes no lock on its static state, so calls that share it belong on
 * one thread.
 */
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/Records/FixedLayout.h"
#include "Game/Common/GameText.h"

#include "Game/Common/debug/LevelLog.h"

#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Screen.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/InteropServices/Marshal.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/Random.h"
#include "Platform/ClassLibrary/StringBuilder.h"
#include "Platform/ClassLibrary/Threading/Thread.h"
#include "Platform/Quorax/QuoraxReflection.h"

namespace game
{
    using StringRef = BaseFun::StringRef;
    using MorvaEngine::Debug;

    namespace
    {
        constexpr const char* kVersionPrefix = "201";  // such versions count as 600
        constexpr const char* kVersionFiller = "0";
        constexpr const char* kVersionLog = "engine version: ";
        constexpr const char* kResolutionAsked = "resolution asked: ";
        constexpr const char* kResolutionChosen = "resolution chosen: ";
        constexpr const char* kResolutionNow = "screen now: ";
        constexpr const char* kSizeSeparator = " x ";
        constexpr const char* kNoSizeText = ": no size listed for this copy";
        constexpr int32_t kSliceMilliseconds = 100;

        StringRef SizeText(const char* prefix, int32_t width, int32_t height)
        {
            return System::String::Concat(Text(prefix), System::ToString(width), Text(kSizeSeparator), System::ToString(height));
        }
    }

    // [SECTION] Host operations
    ObjectArray BaseFun::Arguments(Ref<System::Object> a)
    {
        ObjectArray arguments = Array<Ref<System::Object>>::New(1);
        arguments->at(0) = a;
        return arguments;
    }

    ObjectArray BaseFun::Arguments(Ref<System::Object> a, Ref<System::Object> b)
    {
        ObjectArray arguments = Array<Ref<System::Object>>::New(2);
        arguments->at(0) = a;
        arguments->at(1) = b;
        return arguments;
    }

    ObjectArray BaseFun::ObjectAndType(Ref<System::Object> a, const QuoraxClass* type) { return Arguments(a, System::Type::FromClass(type)); }

    // The operation number tells the host what to do. Null comes back while no handler is set, so
    // a caller cannot tell that case from a host that answered null.
    Ref<System::Object> BaseFun::InvokeHost(int32_t operation, ObjectArray arguments)
    {
        const Ref<HostHandler> handler = hostHandler;
        if (handler.Get() == nullptr)
            return nullptr;
        return handler->Invoke(operation, arguments, Array<Ref<System::Object>>::New(0));
    }

    Ref<LoadResult> BaseFun::LoadFile(StringRef path, int32_t mode) { return As<LoadResult>(InvokeHost(kOpLoadFile, Arguments(path, Box(mode)))); }

    Ref<System::Object> BaseFun::WriteBytes(StringRef path, Ref<Array<uint8_t>> data) { return InvokeHost(kOpWriteBytes, Arguments(path, data)); }

    Ref<System::Object> BaseFun::WriteFile(StringRef path, StringRef data) { return InvokeHost(kOpWriteFile, Arguments(path, data)); }

    Ref<System::Object> BaseFun::DeleteFile(StringRef path) { return InvokeHost(kOpDeleteFile, Arguments(path)); }

    Ref<LoadResult> BaseFun::ReadFile(StringRef path, int32_t mode) { return As<LoadResult>(InvokeHost(kOpReadFile, Arguments(path, Box(mode)))); }

    Ref<System::Object> BaseFun::DecompressStream(Ref<System::IO::Stream> source, Ref<System::IO::Stream> target)
    {
        return InvokeHost(kOpDecompressStream, Arguments(source, target));
    }

    Ref<System::IO::Stream> BaseFun::OpenInflater(Ref<System::IO::Stream> stream, int32_t bufferSize)
    {
        return As<System::IO::Stream>(InvokeHost(kOpOpenInflater, Arguments(stream, Box(bufferSize))));
    }

    // With a host set, its buffer is returned and not stored here. Without one, a single buffer is
    // made on first use and handed to every caller, so its contents last only until the next user
    // writes to it.
    Ref<Array<uint8_t>> BaseFun::GetSharedBuffer()
    {
        if (hostHandler.Get() != nullptr)
            return As<Array<uint8_t>>(InvokeHost(kOpGetSharedBuffer, Array<Ref<System::Object>>::New(0)));
        if (sharedBuffer.Get() == nullptr)
            sharedBuffer = Array<uint8_t>::New(kSharedBufferSize);
        return sharedBuffer;
    }

    // A missing file and an empty one both give null rather than an empty text.
    StringRef BaseFun::ReadSerializedText(StringRef path)
    {
        if (!System::IO::File::Exists(path))
            return nullptr;
        Ref<Array<uint8_t>> bytes = System::IO::File::ReadAllBytes(path);
        if (bytes->get_Length() == 0)
            return nullptr;
        return System::Text::Encoding::get_UTF8()->GetString(bytes);
    }

    // [SECTION] Stream copy
    namespace
    {
        using Routine = Ref<System::Collections::IEnumerator>;

        // With noHost set the runner is not looked at; otherwise a copy stops once coroutineRunner
        // no longer exists.
        bool RunnerGone() { return !BaseFun::noHost && !MorvaEngine::Object::op_Implicit(BaseFun::coroutineRunner); }

        // Makes the six progress slots on first use, with the slice length filled in, so
        // CopyChunks also works for a result that did not go through CopyWithProgress.
        Ref<Array<int32_t>> ProgressOf(const Ref<LoadResult>& result)
        {
            if (result->progress.Get() == nullptr)
            {
                result->progress = Array<int32_t>::New(6);
                result->progress->at(BaseFun::kProgressSlice) = kSliceMilliseconds;
            }
            return result->progress;
        }

        // Releases the copy lock and the inflater on every way out of a copy, a disposed
        // routine included.
        struct CopyLock
        {
            Ref<System::IO::Stream> inflater;
            ~CopyLock()
            {
                BaseFun::copyProgressPercent = 0.0f;
                BaseFun::copyBusy = false;
                if (inflater.Get() == nullptr)
                    return;
                // A destructor is noexcept by default, so an exception from Dispose that left it
                // would end the program.
                try
                {
                    inflater->Dispose();
                }
                catch (const QuoraxExceptionWrapper&)
                {
                    // The copy's own outcome is what counts.
                }
            }
        };
    }

    Routine BaseFun::CopyWithProgress(Ref<System::IO::Stream> source, Ref<System::IO::Stream> target, Ref<Array<uint8_t>> buffer,
                                      Ref<LoadResult> result, StringRef name, Ref<SizeTable> sizes)
    {
        // One copy runs at a time: a second one yields here until the first has reset both values.
        // Nothing yields between this test and setting copyBusy, so two routines waiting on the
        // same thread cannot both pass.
        while (copyProgressPercent != 0.0f || copyBusy)
        {
            if (RunnerGone())
                co_return;
            co_yield nullptr;
        }
        copyBusy = true;
        // Made only after the wait, so a routine that gives up waiting does not release the lock
        // of the running copy.
        CopyLock lock;
        copyName = name;
        result->progress = nullptr;
        Ref<Array<int32_t>> progress = ProgressOf(result);
        if (!System::String::IsNullOrEmpty(name))
        {
            int32_t size = 0;
            // To end at 100 percent, the listed size must count the bytes the inflater gives, not
            // those in source. A name without a size is only logged and the copy goes on.
            if (sizes.Get() != nullptr && sizes->TryGetValue(name, size))
                progress->at(kProgressTotal) = size;
            else
                LevelLog::Error(System::String::Concat(name, Text(kNoSizeText)));
        }
        lock.inflater = OpenInflater(source, kInflaterBufferSize);
        if (buffer.Get() == nullptr)
            buffer = Array<uint8_t>::New(kDefaultCopyBufferSize);
        // The inner routine is stepped by hand and its yields are passed on. This keeps lock, and
        // with it the inflater, alive until the last chunk.
        for (Routine inner = CopyChunks(lock.inflater, target, buffer, result); inner->MoveNext();)
            co_yield inner->get_Current();
    }

    // Runs while the running slot of the progress array is 1. The end of the stream sets it to 0;
    // changing it from outside stops the copy at the next pass, without the Flush.
    Routine BaseFun::CopyChunks(Ref<System::IO::Stream> source, Ref<System::IO::Stream> target, Ref<Array<uint8_t>> buffer,
                                Ref<LoadResult> result)
    {
        Ref<Array<int32_t>> progress = ProgressOf(result);
        progress->at(kProgressRunning) = 1;
        // No size is known: a total of 1 avoids a division by zero below, and the percentage is
        // then a hundred times the byte count.
        if (progress->at(kProgressTotal) == 0)
            progress->at(kProgressTotal) = 1;
        System::DateTime sliceStart = UtcNow();
        for (;;)
        {
            if (progress->at(kProgressRunning) != 1 || RunnerGone())
                co_return;
            const int32_t count = source->Read(buffer, 0, buffer->get_Length());
            if (count > 0)
            {
                progress->at(kProgressCopied) = CheckedAdd(progress->at(kProgressCopied), count);
                progress->at(kProgressChunk) = count;
                // Computed in float, as the copied count times 100 would overflow an int32_t
                // beyond about 21 million bytes. 65536 of 262144 bytes gives 25.
                copyProgressPercent = (float)progress->at(kProgressCopied) * 100.0f / (float)progress->at(kProgressTotal);
                // Listeners hear of a chunk before it is written, so target does not yet hold the
                // bytes just counted.
                if (progressListeners.Get() != nullptr)
                    progressListeners.Get()->Invoke(copyName, result);
                target->Write(buffer, 0, count);
                co_yield nullptr;
            }
            else
            {
                target->Flush();
                progress->at(kProgressRunning) = 0;
            }
            // sliceStart moves only here, so time spent suspended between steps counts too, and a
            // pass that already yielded for its chunk can yield a second time.
            if (ElapsedMilliseconds(UtcNow(), sliceStart) > (float)progress->at(kProgressSlice))
            {
                sliceStart = UtcNow();
                co_yield nullptr;
            }
        }
    }

    // Accepts a single path component: "data.bin" passes, while "a/b", "." and ".." do not. The
    // zero character is refused because native file calls would end the name there.
    bool BaseFun::IsSafeName(StringRef name)
    {
        if (System::String::IsNullOrEmpty(name) || name == Text(".") || name == Text(".."))
            return false;
        for (int32_t i = 0; i < name->get_Length(); ++i)
        {
            const char16_t c = name->get_Chars(i);
            if (c == u'/' || c == u'\\' || c == u'\0')
                return false;
        }
        return true;
    }

    // [SECTION] Coroutines
    Ref<MorvaEngine::Coroutine> BaseFun::StartCoroutine(Ref<System::Collections::IEnumerator> routine)
    {
        // Without a living runner nothing is started and null is returned.
        const Ref<MorvaEngine::ManagedBehaviour> runner = coroutineRunner;
        if (!MorvaEngine::Object::op_Implicit(runner))
            return nullptr;
        return runner->StartCoroutine(routine);
    }

    // Works like a typed foreach with an early exit: a non-null item of another type throws, but
    // items after the match are not looked at. Null items go to Equals as they are; value itself
    // must not be null.
    bool BaseFun::ContainsOf(Ref<System::Object> value, Ref<System::Collections::IEnumerable> collection, const QuoraxClass* type)
    {
        Ref<System::Collections::IEnumerator> items = collection->GetEnumerator();
        bool found = false;
        try
        {
            while (!found && items->MoveNext())
            {
                Ref<System::Object> item = items->get_Current();
                if (item.Get() != nullptr && !QuoraxClassIsAssignableFrom(type, QuoraxObjectGetClass(item.GetObject())))
                    quorax::detail::ThrowInvalidCast(item.GetObject(), type);
                found = value->Equals(item);
            }
        }
        catch (...)
        {
            if (Ref<System::IDisposable> disposable = As<System::IDisposable>(items))
                disposable->Dispose();
            throw;
        }
        if (Ref<System::IDisposable> disposable = As<System::IDisposable>(items))
            disposable->Dispose();
        return found;
    }

    // [SECTION] Platform, encoding, version, screen
    Ref<System::Text::Encoding> BaseFun::GetTextEncoding()
    {
        // The alternative encoding needs both a platform outside the desktop list and the matching
        // tag; otherwise code page 936 is used.
        if (!IsDesktopPlatform() && platformTag.Get() != nullptr && platformTag == Text(kAlternativeTag))
            return GetAlternativeEncoding();
        return System::Text::Encoding::GetEncoding(936);
    }

    Ref<System::Text::Encoding> BaseFun::GetAlternativeEncoding()
    {
        if (alternativeEncoding.Get() == nullptr)
        {
            const Ref<EncodingFactory> factory = encodingFactory;
            alternativeEncoding = factory.Get() != nullptr ? factory->Invoke() : Ref<System::Text::Encoding>();
            // The fallback is returned but not stored, so a factory set later is still asked on
            // the next call.
            if (alternativeEncoding.Get() == nullptr)
                return System::Text::Encoding::GetEncoding(936);
        }
        return alternativeEncoding;
    }

    int32_t BaseFun::GetEngineVersion()
    {
        // Negative stands for not parsed yet; a stored version skips the parsing and its logs.
        if (engineVersion < 0)
            engineVersion = ParseEngineVersion(MorvaEngine::Application::get_morvaVersion());
        return engineVersion;
    }

    // Apart from the prefix case, the numeric pieces are joined, padded with zeros and cut to
    // three characters. "5.6.1" gives 561, "5.3.4f1" gives 530 because "4f1" is not a number, and
    // a null or empty version gives 0.
    int32_t BaseFun::ParseEngineVersion(StringRef version)
    {
        if (version.Get() == nullptr)
            version = System::String::Empty();
        if (version->get_Length() > 3 && version->Substring(0, 3) == Text(kVersionPrefix))
            return 600;
        Debug::LogError(System::String::Concat(Text(kVersionLog), version));
        Ref<System::Text::StringBuilder> digits = New<System::Text::StringBuilder>();
        Ref<Array<StringRef>> pieces = version->Split(u'.');
        for (int32_t i = 0; i < pieces->get_Length(); ++i)
        {
            int32_t number = 0;
            if (System::TryParse<int32_t>(pieces->at(i), number))
                digits->Append(pieces->at(i));
        }
        while (digits->get_Length() < 3)
            digits->Append(Text(kVersionFiller));
        const StringRef first = digits->ToString()->Substring(0, 3);
        Debug::LogError(System::String::Concat(Text(kVersionLog), first));
        return System::Parse<int32_t>(first);
    }

    bool BaseFun::IsDesktopPlatform()
    {
        const int32_t code = (int32_t)MorvaEngine::Application::get_platform();
        return code == 0 || code == 1 || code == 2 || code == 7 || code == 17;
    }

    float BaseFun::ReferenceScreenLength() { return IsDesktopPlatform() ? 600.0f : 540.0f; }

    bool BaseFun::IsEditor()
    {
        const int32_t code = (int32_t)MorvaEngine::Application::get_platform();
        return code == 0 || code == 7;
    }

    // The third argument is ignored, and with apply false nothing happens, not even logging. Modes
    // 10 to 19 shrink the size first; a mode divisible by 10 then forces the design's proportions,
    // so mode 10 does both.
    void BaseFun::ApplyResolution(int32_t width, int32_t height, bool, bool apply)
    {
        if (!apply)
            return;
        Debug::Log(SizeText(kResolutionAsked, width, height));
        try
        {
            if (resolutionMode >= 10 && resolutionMode <= 19)
            {
                // The width becomes the smaller of the limit and two thirds of itself, and the
                // height follows in proportion. 1920 x 1080 compares 800 with 1280 and becomes 800
                // x 450; a landscape width of 900 becomes 600.
                const int32_t limit = width < height ? 600 : 800;
                const int32_t third = 2 * width / 3;
                const int32_t reduced = limit < third ? limit : third;
                height = CheckedFloatToInt<int32_t>((float)height / (float)width * (float)reduced);
                width = reduced;
            }
            if (resolutionMode % 10 == 0)
            {
                // The longer side is kept and the other recomputed: with a design of 1280 x 720, a
                // width of 800 gives a height of 450. A square size takes the second branch.
                if (width < height)
                    width = CheckedFloatToInt<int32_t>(designWidth * (float)height / designHeight);
                else
                    height = CheckedFloatToInt<int32_t>(designHeight * (float)width / designWidth);
            }
            Debug::LogError(SizeText(kResolutionChosen, width, height));
            SetScreenResolution(width, height);
        }
        catch (const QuoraxExceptionWrapper&)
        {
            // A size the screen cannot take leaves the screen as it is.
        }
        Debug::LogError(SizeText(kResolutionNow, MorvaEngine::Screen::get_width(), MorvaEngine::Screen::get_height()));
    }

    void BaseFun::SetScreenResolution(int32_t width, int32_t height)
    {
        if (IsEditor() || IsDesktopPlatform())
            return;
        MorvaEngine::Screen::SetResolution(width, height, true);
    }

    StringRef BaseFun::GetModeText() { return Text(noHost ? kModeTextNoHost : kModeTextHost); }

    // [SECTION] Small services
    Ref<System::Random> BaseFun::SharedRandom()
    {
        // Seeded from the low 32 bits of the clock's ticks on first use, unless SeedRandom came
        // first.
        if (sharedRandom.Get() == nullptr)
            sharedRandom = New<System::Random>((int32_t)(uint32_t)(uint64_t)System::DateTime::get_UtcNow().get_Ticks());
        return sharedRandom;
    }

    // max is exclusive, as in System.Random: RandomRange(1, 7) gives 1 to 6.
    int32_t BaseFun::RandomRange(int32_t min, int32_t max) { return SharedRandom()->Next(min, max); }

    void BaseFun::SeedRandom(int32_t seed) { sharedRandom = New<System::Random>(seed); }

    int32_t BaseFun::RandomNext(int32_t max) { return SharedRandom()->Next(max); }

    System::DateTime BaseFun::UtcNow() { return System::DateTime::get_UtcNow(); }

    // Duration drops the sign, so the argument order does not matter, and a clock set back also
    // counts as time passed.
    float BaseFun::ElapsedMilliseconds(System::DateTime a, System::DateTime b)
    {
        return (float)a.Subtract(b).Duration().get_TotalMilliseconds();
    }

    // Reads one record by way of native memory. bytes must hold at least SizeOf(type) bytes from
    // offset on, or the copy throws; value must point to storage for that type.
    void BaseFun::BytesToStruct(Ref<Array<uint8_t>> bytes, int32_t offset, const QuoraxClass* type, void* value)
    {
        using System::Runtime::InteropServices::Marshal;
        const int32_t size = Marshal::SizeOf(type);
        void* memory = Marshal::AllocHGlobal(size);
        try
        {
            Marshal::Copy(bytes, offset, memory, size);
            records::FromLayout(type, memory, value);
        }
        catch (...)
        {
            // Native memory is not garbage collected, so it has to be freed on this path as well
            // as on the normal one.
            Marshal::FreeHGlobal(memory);
            throw;
        }
        Marshal::FreeHGlobal(memory);
    }

    // The separator follows every item, the last included: "a" and "b" with a comma give "a,b,".
    // An empty list gives an empty text.
    StringRef BaseFun::JoinWithSeparator(Ref<System::Collections::Generic::List<StringRef>> items, StringRef separator)
    {
        Ref<System::Text::StringBuilder> text = New<System::Text::StringBuilder>();
        for (int32_t i = 0; i < items->get_Count(); ++i)
        {
            text->Append(items->get_Item(i));
            text->Append(separator);
        }
        return text->ToString();
    }
}

QUORAX_REGISTER(game::HostHandler, game::kBaseFunImage) {}
QUORAX_REGISTER(game::EncodingFactory, game::kBaseFunImage) {}
QUORAX_REGISTER(game::ProgressListener, game::kBaseFunImage) {}
QUORAX_REGISTER(game::LoadResult, game::kBaseFunImage)
{
    QUORAX_FIELD(status);
    QUORAX_FIELD(bytes);
    QUORAX_FIELD(text);
    QUORAX_FIELD(stream);
    QUORAX_FIELD(progress);
    QUORAX_CONSTRUCTOR();
}
// Helpers that take a native class pointer, such as ContainsOf and BytesToStruct, are not
// registered.
QUORAX_REGISTER(game::BaseFun, game::kBaseFunImage)
{
    QUORAX_METHOD(InvokeHost);
    QUORAX_METHOD(LoadFile);
    QUORAX_METHOD(WriteBytes);
    QUORAX_METHOD(WriteFile);
    QUORAX_METHOD(DeleteFile);
    QUORAX_METHOD(ReadFile);
    QUORAX_METHOD(DecompressStream);
    QUORAX_METHOD(OpenInflater);
    QUORAX_METHOD(GetSharedBuffer);
    QUORAX_METHOD(CopyWithProgress);
    QUORAX_METHOD(CopyChunks);
    QUORAX_METHOD(IsSafeName);
    QUORAX_METHOD(StartCoroutine);
    QUORAX_METHOD(RunCoroutine);
    QUORAX_METHOD(GetTextEncoding);
    QUORAX_METHOD(GetAlternativeEncoding);
    QUORAX_METHOD(GetEngineVersion);
    QUORAX_METHOD(ParseEngineVersion);
    QUORAX_METHOD(IsDesktopPlatform);
    QUORAX_METHOD(IsEditor);
    QUORAX_METHOD(ApplyResolution);
    QUORAX_METHOD(SetScreenResolution);
    QUORAX_METHOD(ModeText);
    QUORAX_METHOD(GetModeText);
    QUORAX_METHOD(RandomRange);
    QUORAX_METHOD(SeedRandom);
    QUORAX_METHOD(RandomNext);
    QUORAX_METHOD(UtcNow);
    QUORAX_METHOD(ElapsedMilliseconds);
    QUORAX_METHOD(JoinWithSeparator);
    QUORAX_METHOD(AddProgressListener);
    QUORAX_METHOD(RemoveProgressListener);
    QUORAX_METHOD(EnsureInitialized);
}
