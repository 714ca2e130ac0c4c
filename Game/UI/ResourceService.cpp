/*
 * Provides the host side of file, stream, text and package work, and connects it to the rest of
 * the game. Setup installs the encoding, the log sink and HandleHostRequest in BaseFun, and from
 * then on numbered requests are passed to the methods here. OpenPackage reads a package's parts
 * from the data table, adds up their sizes and starts loading the first part that is not ready; a
 * call with a null name goes on with the package already open. PackageSlots, CurrentPackage and
 * SharedBuffer are static and shared by all calls, so only one package can be open at a time.
 */
#include "Game/UI/ResourceService.h"
#include "Game/Common/GameText.h"

#include "Game/Common/AppMain.h"
#include "Game/Common/GameUi.h"
#include "Game/UI/UiFramework.h"
#include "Game/Common/AssetLoader.h"
#include "Game/UI/BundleLoad.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/UI/LobbyState.h"
#include "Game/Requests/ClientConfig.h"
#include "Game/Requests/LocalVersionStore.h"
#include "Game/Common/CompressedStreamHelper.h"
#include "Game/Common/PackJson.h"
#include "Game/Common/DataTables.h"
#include "Game/Common/DeploymentTexts.h"
#include "Game/UI/PanelHost.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Core/AsyncOperation.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Text/TextAsset.h"
#include "Managed/Api/Networking/WWW.h"
#include "Platform/ClassLibrary/Buffer.h"
#include "Platform/ClassLibrary/Diagnostics/Stopwatch.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/IO/Compression/DeflateStream.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/IO/MemoryStream.h"
#include "Platform/ClassLibrary/Net/ServicePointManager.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/Threading/Thread.h"
#include "Platform/Quorax/QuoraxReflection.h"

namespace game
{
    using System::String;

    namespace
    {
        // Only this platform value gets the large shared buffer; value 7 uses the same Windows
        // folder below but the normal buffer size.
        constexpr int32_t kWindowsPlayer = 2;

        // An argument of another type arrives as null, while an argument that is not there at all
        // is an index error.
        Ref<String> TextAt(const ObjectArray& arguments, int32_t index) { return As<String>(arguments->at(index)); }
        Ref<System::IO::Stream> StreamAt(const ObjectArray& arguments, int32_t index) { return As<System::IO::Stream>(arguments->at(index)); }
        bool IsSpecial(const Ref<String>& name) { return String::op_Equality(name, Text(deployment::kSpecialPackage)); }

        // The game's progress interface: an asset request's percentage.
        bool ProgressDone(const Ref<AssetRequest>& request) { return request->Progress() >= 100.0f; }

        // The base services' platform folder for a platform value; null keeps the previous one.
        const char* PlatformFolder(int32_t platform)
        {
            switch (platform)
            {
                case 0: case 1: case 8: case 31: return deployment::kAppleFolder;
                case 2: case 7: return deployment::kWindowsFolder;
                case 11: return deployment::kAndroidFolder;
                default: return nullptr;
            }
        }
    }

    // Sets up only the slots, the open package and the timer. The other static fields are not
    // touched, which is why ResetForTests clears them itself.
    void ResourceService::StaticConstructor()
    {
        PackageSlots = Array<Ref<BundleManager>>::New(kPackageSlotCount);
        CurrentPackage = nullptr;
        Timing = nullptr;
    }

    void ResourceService::ResetForTests()
    {
        // The type's own initialisation is brought forward, so that it cannot run later and
        // replace the slots a test has filled.
        TypeInit<ResourceService>();
        StaticConstructor();
        PackageTitle = nullptr;
        IsSetUp = false;
        SharedBuffer = nullptr;
    }

    // [SECTION] Host requests and files
    Ref<System::Object> ResourceService::HandleHostRequest(int32_t operation, ObjectArray arguments, ObjectArray)
    {
        // Null is the answer both for an unknown operation and for one that has nothing to give
        // back. The two write operations answer with a plain object instead, so their caller can
        // tell that the write went through; a failed write leaves by exception.
        switch (operation)
        {
            case BaseFun::kOpLoadFile: return LoadFileData(TextAt(arguments, 0), Unbox<int32_t>(arguments->at(1)));
            case BaseFun::kOpWriteBytes:
                WriteBytes(TextAt(arguments, 0), As<Array<uint8_t>>(arguments->at(1)));
                return New<System::Object>();
            case BaseFun::kOpWriteFile:
                WriteText(TextAt(arguments, 0), TextAt(arguments, 1));
                return New<System::Object>();
            // This operation makes sure that a folder exists at the path.
            case BaseFun::kOpDeleteFile: EnsureFolder(TextAt(arguments, 0)); return nullptr;
            case BaseFun::kOpReadFile: return ReadFileData(TextAt(arguments, 0), Unbox<int32_t>(arguments->at(1)));
            case BaseFun::kOpLoadObject:
                // The type argument is optional in the request, but LoadObject logs an error and
                // answers null without it.
                return LoadObject(TextAt(arguments, 0), arguments->get_Length() > 1 ? As<System::Type>(arguments->at(1)) : Ref<System::Type>());
            case BaseFun::kOpCompressStream: CompressStream(StreamAt(arguments, 0), StreamAt(arguments, 1)); return nullptr;
            case BaseFun::kOpDecompressStream: DecompressStream(StreamAt(arguments, 0), StreamAt(arguments, 1)); return nullptr;
            case BaseFun::kOpOpenInflater:
            {
                // The size is the stream's input buffer; none given (0 or less): its own.
                const int32_t size = Unbox<int32_t>(arguments->at(1));
                // The true that follows the mode leaves the source stream open when the inflater
                // is disposed, so the source remains the caller's to close.
                const auto mode = System::IO::Compression::CompressionMode::Decompress;
                if (size > 0)
                    return New<System::IO::Compression::DeflateStream>(StreamAt(arguments, 0), mode, true, size, true);
                return New<System::IO::Compression::DeflateStream>(StreamAt(arguments, 0), mode, true);
            }
            // Hands out the shared array itself, not a copy, and does not create it: the answer is
            // null until EnsureBuffer has run.
            case BaseFun::kOpGetSharedBuffer: TypeInit<ResourceService>(); return SharedBuffer;
            case BaseFun::kOpIsDone: return Box(IsDone(arguments->at(0)));
            default: return nullptr;
        }
    }

    // The path means different things: while the game plays it names an asset for AssetLoader,
    // otherwise a file on disk. The status becomes kDone only when something was loaded, so
    // callers must test it before they use the content.
    Ref<FileData> ResourceService::LoadFileData(StringRef path, int32_t kind)
    {
        Ref<FileData> data = New<FileData>();
        if (!MorvaEngine::Application::get_isPlaying())
        {
            if (System::IO::File::Exists(path))
            {
                // Outside play the kind is ignored and the content is always given as bytes;
                // LoadObject relies on this for its fallback.
                data->bytes = System::IO::File::ReadAllBytes(path);
                data->status = LoadResult::kDone;
            }
            return data;
        }
        Ref<MorvaEngine::TextAsset> asset = As<MorvaEngine::TextAsset>(AssetLoader::Load(path, nullptr, 0, false));
        if (!MorvaEngine::Object::op_Implicit(asset))
            return data;
        // Only the field that matches the kind is filled: 0 bytes, 1 text, 2 stream. Any other
        // kind returns with the status not set to kDone.
        switch (kind)
        {
            case 0: data->bytes = asset->get_bytes(); break;
            case 1: data->text = asset->get_text(); break;
            case 2: data->stream = New<System::IO::MemoryStream>(asset->get_bytes()); break;
            default: return data;
        }
        data->status = LoadResult::kDone;
        return data;
    }

    // Reads from disk in every mode, unlike LoadFileData. A missing file gives an unfinished
    // result for kinds 0 and 1, but kind 2 opens the file without a test, so there it is an
    // exception.
    Ref<FileData> ResourceService::ReadFileData(StringRef path, int32_t kind)
    {
        Ref<FileData> data = New<FileData>();
        // The file stays open after the return; whoever takes the stream has to dispose it.
        if (kind == 2)
            data->stream = New<System::IO::FileStream>(path, System::IO::FileMode::Open, System::IO::FileAccess::Read);
        else if ((kind == 0 || kind == 1) && System::IO::File::Exists(path))
        {
            ByteArray bytes = System::IO::File::ReadAllBytes(path);
            if (kind == 0)
                data->bytes = bytes;
            else
                data->text = System::Text::Encoding::get_UTF8()->GetString(bytes);
        }
        else
            return data;
        data->status = LoadResult::kDone;
        return data;
    }

    // An existing file is replaced. A failed write throws, so the result is never false.
    bool ResourceService::WriteBytes(StringRef path, ByteArray bytes)
    {
        System::IO::File::WriteAllBytes(path, bytes);
        return true;
    }

    bool ResourceService::WriteText(StringRef path, StringRef text)
    {
        // The class library's UTF-8 writes no byte-order mark.
        System::IO::File::WriteAllBytes(path, System::Text::Encoding::get_UTF8()->GetBytes(text));
        return true;
    }

    void ResourceService::EnsureFolder(StringRef path)
    {
        // CreateDirectory also makes any missing parent folders.
        if (!System::IO::Directory::Exists(path))
            System::IO::Directory::CreateDirectory(path);
    }

    // Reads a JSON asset into an object of the given type. Null means no type, nothing loaded or
    // an empty asset; only the missing type is logged here.
    Ref<System::Object> ResourceService::LoadObject(StringRef path, Ref<System::Type> type)
    {
        if (type.Get() == nullptr)
        {
            LevelLog::Error(String::Concat(Text(deployment::kNoTypeLog), path));
            return nullptr;
        }
        Ref<FileData> data = LoadFileData(path, 2);
        Ref<System::IO::Stream> stream = data->stream;
        if (stream.Get() == nullptr)
        {
            if (data->bytes.Get() == nullptr)
                return nullptr;
            stream = New<System::IO::MemoryStream>(data->bytes);  // outside the player: the file's bytes
        }
        Ref<System::IO::MemoryStream> copy = New<System::IO::MemoryStream>();
        try
        {
            // The whole content is copied out first, so the source can be closed before the JSON
            // is read, and the catch closes it when the copying fails.
            stream->CopyTo(copy);
        }
        catch (const QuoraxExceptionWrapper&)
        {
            stream->Dispose();
            throw;
        }
        stream->Dispose();
        if (copy->get_Length() == 0)
            return nullptr;
        // ToArray returns the full content whatever the position is; CopyTo has left the position
        // at the end, so reading on from there would give nothing.
        return Ref<System::Object>::FromObject(packjson::Read(System::Text::Encoding::get_UTF8()->GetString(copy->ToArray()), type->Class()));
    }

    // The buffer is allocated once and then kept. Compressing and decompressing pass the same
    // array, so the two must not overlap.
    void ResourceService::EnsureBuffer()
    {
        TypeInit<ResourceService>();
        if (SharedBuffer.Get() != nullptr)
            return;
        const bool large = (int32_t)MorvaEngine::Application::get_platform() == kWindowsPlayer;
        SharedBuffer = Array<uint8_t>::New(large ? kLargeSharedBufferSize : kSharedBufferSize);
    }

    void ResourceService::CompressStream(StreamRef source, StreamRef target)
    {
        EnsureBuffer();
        CompressedStreamHelper::get_Instance()->Compress(source, target, SharedBuffer, 0, 0);
    }

    void ResourceService::DecompressStream(StreamRef source, StreamRef target)
    {
        EnsureBuffer();
        CompressedStreamHelper::get_Instance()->Decompress(source, target, SharedBuffer, 0, 0, true);
    }

    bool ResourceService::IsDone(Ref<System::Object> work)
    {
        // A request has no finished flag here, so its percentage decides: 99.5 is still running,
        // 100 is done.
        if (Ref<AssetRequest> request = As<AssetRequest>(work))
            return ProgressDone(request);
        // No work counts as finished. This test has to stay ahead of GetType, which needs an
        // object.
        if (work.Get() == nullptr)
            return true;
        if (Ref<MorvaEngine::AsyncOperation> operation = As<MorvaEngine::AsyncOperation>(work))
            return operation->get_isDone();
        // Compares the exact type, so an object of a type derived from WWW would fall through to
        // the last line.
        if (work->GetType() == TypeOf<MorvaEngine::WWW>())
            return Cast<MorvaEngine::WWW>(work)->get_isDone();
        // An object of any other type counts as finished, so a caller that waits for it does not
        // wait forever.
        return true;
    }

    // [SECTION] Text fields
    void ResourceService::EncodeText(ByteArray field, StringRef text, bool prefixed)
    {
        const ByteArray encoded = BaseFun::GetTextEncoding()->GetBytes(text);
        // The length byte or the terminator takes one byte of the field besides the text; the
        // whole length is tested before anything is written, so a text that does not fit
        // leaves the field as it was.
        const int32_t length = prefixed ? (encoded->get_Length() & 0xFF) : encoded->get_Length();
        // Three encoded bytes need a field of at least four. With a prefix the field holds 3 and
        // then the bytes at 1 to 3; without one the bytes lie at 0 to 2 and a zero at 3. Bytes
        // after that keep their old values.
        if (field.Get() != nullptr && field->get_Length() < length + 1)
            quorax::ThrowArgument("Destination array is not long enough to copy all the items in the collection. Check array index and length.");
        System::Buffer::BlockCopy(encoded, 0, field, prefixed ? 1 : 0, length);
        field->at(prefixed ? 0 : length) = prefixed ? (uint8_t)length : (uint8_t)0;
    }

    Ref<String> ResourceService::DecodeText(ByteArray field, bool prefixed)
    {
        if (prefixed)
        {
            // The prefix comes from outside: a length beyond the field gives the empty text.
            const int32_t count = field->get_Length() > 0 ? field->at(0) : 0;
            if (field->get_Length() == 0 || count > field->get_Length() - 1)
            {
                LevelLog::Error(QUORAX_STR("A length-prefixed text is longer than its field; the empty text is used."));
                return String::Empty();
            }
            return BaseFun::GetTextEncoding()->GetString(field, 1, count);
        }
        // Without a prefix the text ends at the first zero byte; a field that has none is used to
        // its full length, so a missing terminator never leads past its end.
        int32_t end = 0;
        const int32_t length = field->get_Length();
        while (end < length && field->at(end) != 0)
            ++end;
        return BaseFun::GetTextEncoding()->GetString(field, 0, end);
    }

    Ref<System::Text::Encoding> ResourceService::CreateCodePage936() { return System::Text::Encoding::GetEncoding(kCodePage); }

    // [SECTION] Handlers
    void ResourceService::StartTiming()
    {
        TypeInit<ResourceService>();
        // A new stopwatch replaces one that is still running, so timings cannot be nested: the
        // earlier measurement is dropped.
        Timing = New<System::Diagnostics::Stopwatch>();
        Timing->Start();
    }

    void ResourceService::EndTiming(StringRef label)
    {
        TypeInit<ResourceService>();
        if (Timing.Get() == nullptr)
            return;
        Timing->Stop();
        LevelLog::Error(String::Concat(Text(deployment::kTimingLogA), label, Text(deployment::kTimingLogB),
                                       System::ToString(Timing->get_ElapsedMilliseconds())));
        // Cleared so that a second EndTiming without a new start logs nothing.
        Timing = nullptr;
    }

    bool ResourceService::RelayProgress(Ref<System::Object> work)
    {
        // The percentage is turned into a fraction for the callback: 45 arrives as 0.45. The float
        // divisor keeps the decimals even if the percentage is a whole number.
        if (LaunchCallbacks::OnProgress.Get() != nullptr)
            LaunchCallbacks::OnProgress->Invoke(work, BaseFun::copyProgressPercent / 100.0f);
        return false;
    }

    void ResourceService::ClearConsole() { MorvaEngine::Debug::ClearDeveloperConsole(); }

    void ResourceService::ForwardLog(int32_t level, StringRef text) { LevelLog::EngineSink(level, text); }

    void ResourceService::OnCopyProgress(StringRef name, Ref<LoadResult>)
    {
        // The percentage comes from BaseFun's shared value; the load result passed in is not used.
        if (BaseFun::sharedLogLevel > 0)
            LevelLog::Info(String::Concat(Text(deployment::kCopyLog), name, Text(" "), System::ToString(BaseFun::copyProgressPercent)));
    }

    // [SECTION] Packages
    Ref<Array<int32_t>> ResourceService::GetPackageParts(StringRef name)
    {
        // Column 1 holds the part numbers joined by underscores, so "3_7_12" gives 3, 7 and 12 in
        // that order. The order matters, since FindMissingPart returns the first part that is not
        // ready. Null stands for an unknown name, an empty cell or a part out of range.
        const StringRef cell = DataTables::GetTextByName(deployment::kPackageTable, 1, name);
        if (String::op_Equality(cell, Text(deployment::kAbsentKey)))
        {
            LevelLog::Error(String::Concat(Text(deployment::kNoPackageLog), name));
            return nullptr;
        }
        if (String::IsNullOrEmpty(cell))
            return nullptr;
        Ref<Array<StringRef>> pieces = cell->Split(u'_');
        Ref<Array<int32_t>> parts = Array<int32_t>::New(pieces->get_Length());
        for (int32_t i = 0; i < pieces->get_Length(); ++i)
        {
            // Each piece must be a number; an empty piece, as in "3__7", makes Parse throw instead
            // of returning null.
            const int32_t part = System::Parse<int32_t>(pieces->at(i));
            // The table comes from downloads: a part without a slot makes the list unusable.
            if (part < 0 || part >= kPackageSlotCount)
            {
                LevelLog::Error(String::Concat(Text(deployment::kBadPartLog), name, Text(" "), System::ToString(part)));
                return nullptr;
            }
            parts->at(i) = part;
        }
        return parts;
    }

    // The part is used as an index without a test; GetPackageParts has already limited it to the
    // slots.
    bool ResourceService::PartReady(int32_t part)
    {
        Ref<BundleManager> slot = PackageSlots->at(part);
        return slot.Get() != nullptr && slot->ready;
    }

    // Answers with the first part that is not ready, -1 when all are ready and -4 when there is no
    // usable list. With parts 3, 7 and 12 and only 3 ready it gives 7. Part 0 is a valid answer,
    // so callers must compare with 0 or with the codes.
    int32_t ResourceService::FindMissingPart(StringRef name)
    {
        TypeInit<ResourceService>();
        Ref<Array<int32_t>> parts = GetPackageParts(name);
        if (parts.Get() == nullptr)
            return -4;
        for (int32_t i = 0; i < parts->get_Length(); ++i)
            if (!PartReady(parts->at(i)))
                return parts->at(i);
        return -1;
    }

    int32_t ResourceService::GetPartSize(int32_t part, int32_t column)
    {
        // The row is found by name, which is the part number plus kPartRowOffset written as text.
        // The checked addition throws on overflow instead of looking up a wrapped number.
        return DataTables::GetIntByName(deployment::kPackageTable, column, System::ToString(CheckedAdd(part, deployment::kPartRowOffset)));
    }

    // An unusable part list (-4) also counts as not complete.
    bool ResourceService::IsPackageComplete() { return FindMissingPart(Text(deployment::kMainPackage)) == -1; }

    // A result of 0 or more is the part whose load was started. -1 means there is no game root or
    // nothing is missing, -2 that another package is open, and -4 that the part list cannot be
    // used.
    int32_t ResourceService::OpenPackage(StringRef name)
    {
        TypeInit<ResourceService>();
        if (!MorvaEngine::Object::op_Implicit(GameRoot::get_Instance()))
            return -1;
        // A null name passes even while a package is open: that is the call which goes on to the
        // next missing part.
        if (name.Get() != nullptr && !String::IsNullOrEmpty(CurrentPackage))
        {
            LevelLog::Error(String::Concat(Text(deployment::kBusyLog), CurrentPackage));
            return -2;
        }
        if (!String::IsNullOrEmpty(name))
        {
            // The totals are static and added to below, so they must start from 0 for each newly
            // opened package.
            BundleManager::TotalSizeA = 0;
            BundleManager::ExpectedSizeA = 0;
            BundleManager::TotalSizeB = 0;
            CurrentPackage = name;
            bool needsDownload = false;
            if (IsSpecial(name))
            {
                // The special package has no part list: it gets a fresh manager in its fixed slot
                // each time it is opened and always counts as needing a download.
                PackageSlots->at(deployment::kSpecialPackageSlot) = New<BundleManager>();
                BundleManager::TotalSizeA = 1;
                needsDownload = true;
                // Kept: the pending game's package is not opened from here (see the notes).
                if (LobbyState::PendingGame >= 0)
                    MorvaEngine::Debug::Log(String::Concat(Text(deployment::kPendingGameLog), System::ToString(LobbyState::PendingGame)));
            }
            else
            {
                Ref<Array<int32_t>> parts = GetPackageParts(name);
                if (parts.Get() == nullptr)
                {
                    // Cleared again before returning, or every later named call would be refused
                    // with -2.
                    CurrentPackage = nullptr;
                    return -4;
                }
                const bool filled = MorvaEngine::Object::op_Implicit(PanelHost::Instance) && PanelHost::Instance->filled;
                for (int32_t i = 0; i < parts->get_Length(); ++i)
                {
                    const int32_t part = parts->at(i);
                    // Ready parts are normally skipped and add nothing to the sizes. Once the
                    // panel host is filled, they are counted and checked for their version as
                    // well.
                    if (!filled && PartReady(part))
                        continue;
                    // One outdated part is enough, so the version store is not asked again after
                    // the first hit. The loop still runs on, because the remaining parts need
                    // their slots and sizes.
                    if (!needsDownload && !LocalVersionStore::get_Instance()->IsCurrent(part))
                        needsDownload = true;
                    if (PackageSlots->at(part).Get() == nullptr)
                        PackageSlots->at(part) = New<BundleManager>();
                    // Parts with 100 and 250 in column 2 bring the first total to 350; column 3
                    // adds up separately in the second.
                    BundleManager::TotalSizeA += GetPartSize(part, 2);
                    BundleManager::TotalSizeB += GetPartSize(part, 3);
                }
            }
            BundleManager::ExpectedSizeA = BundleManager::TotalSizeA;
            if (needsDownload)
            {
                if (Ref<AppMain> main = AppMain::get_Instance(); MorvaEngine::Object::op_Implicit(main) && main->logSetting >= 1)
                {
                    LevelLog::Error(String::Concat(Text(deployment::kSizeALog), System::ToString(BundleManager::TotalSizeA)));
                    LevelLog::Error(String::Concat(Text(deployment::kSizeBLog), System::ToString(BundleManager::TotalSizeB)));
                }
                const StringRef special = Text(deployment::kSpecialPackage);
                // Here the beginning of the name is enough, whereas IsSpecial wants the whole name
                // to match. A longer name that starts the same way gets the fixed title but still
                // takes its parts from the table. Without a needed download the previous title
                // stays.
                PackageTitle = name->get_Length() >= special->get_Length() && name->StartsWith(special) ? Text(deployment::kSpecialPackageTitle)
                                                                                                         : DataTables::GetTextByName(deployment::kPackageTable, 4, name);
            }
            if (LaunchCallbacks::OnPackageCheck.Get() != nullptr)
            {
                // The listener gets one text with three fields, for example "name^350^40", and is
                // also called when no download is needed.
                const StringRef summary = String::Concat(String::Concat(name, Text("^"), System::ToString(BundleManager::TotalSizeA)), Text("^"),
                                                         System::ToString(BundleManager::TotalSizeB));
                LaunchCallbacks::OnPackageCheck->Invoke(summary, needsDownload);
            }
        }
        // The special package's slot is taken directly, whether it is ready or not, so this method
        // never reports that package as done.
        const int32_t part = IsSpecial(CurrentPackage) ? deployment::kSpecialPackageSlot : FindMissingPart(CurrentPackage);
        if (part < 0)
        {
            LevelLog::Info(String::Concat(Text(deployment::kDoneLogA), CurrentPackage, Text(deployment::kDoneLogB), System::ToString(part)));
            // The callback runs while CurrentPackage is still set, so opening another package by
            // name from inside it is refused with -2.
            if (LaunchCallbacks::OnPackageDone.Get() != nullptr)
                LaunchCallbacks::OnPackageDone->Invoke(CurrentPackage);
            CurrentPackage = nullptr;
            return part;
        }
        // Created before the load starts, because a request for the shared buffer only returns
        // what is already there.
        EnsureBuffer();
        // The slot cannot be empty here: the opening call gave a manager to every part that was
        // not ready.
        BundleLoad::Start(PackageSlots->at(part), BundleManager::SharedPackageName,
                          String::Concat(Text(deployment::kPartLoadPrefix), System::ToString(part)), nullptr);
        return part;
    }

    // The result is always true; whether the loader accepted the configuration is reported through
    // started as 1 or 0.
    bool ResourceService::StartMainLoad(bool modeFlag, int32_t& started, Ref<System::Object> callback)
    {
        ClientConfig::LoadMode = modeFlag ? 10 : 1;
        // The flag appears in three forms that must agree: false gives mode 1, the argument 1 and
        // false, while true gives mode 10, 0 and true.
        const bool f = ClientConfig::LoadMode == 1;
        started = AssetLoader::Configure(1, f ? 1 : 0, kMainLoadLogLevel, Text(deployment::kMainPackage), !f, nullptr,
                                         As<LoaderEventCallback>(callback))
                      ? 1
                      : 0;
        return true;
    }

    // [SECTION] Set-up
    void ResourceService::Setup(Ref<System::Object> host, StringRef label)
    {
        TypeInit<ResourceService>();
        if (IsSetUp)
            return;
        // Set before the work begins, so a repeated call returns at once, and a set-up that stops
        // half way is not run again.
        IsSetUp = true;
        BaseFun::designWidth = kDesignWidth;
        BaseFun::designHeight = BaseFun::IsDesktopPlatform() ? kDesktopDesignHeight : kDeviceDesignHeight;
        // A host of any other type leaves the coroutine runner as it was.
        if (Ref<MorvaEngine::ManagedBehaviour> behaviour = As<MorvaEngine::ManagedBehaviour>(host))
            BaseFun::coroutineRunner = behaviour;
        System::Net::ServicePointManager::set_DefaultConnectionLimit(kConnectionLimit);
        BaseFun::noHost = host.Get() == nullptr;
        // The delegates are made once and kept in static fields. ResetForTests does not clear
        // them, so a repeated set-up hands out the same objects.
        if (s_EncodingFactory.Get() == nullptr)
        {
            s_EncodingFactory = EncodingFactory::Bind<&ResourceService::CreateCodePage936>();
            s_LogSink = LevelLogSink::Bind<&ResourceService::ForwardLog>();
            s_CopyListener = ProgressListener::Bind<&ResourceService::OnCopyProgress>();
        }
        BaseFun::encodingFactory = s_EncodingFactory;
        LevelLog::sink = s_LogSink;
        EnsureBuffer();
        // When the game is playing with a host handler and a game root already in place, that
        // handler stays. The encoding, the log sink and the buffer above are set in any case; the
        // thread, listener and platform steps below are skipped.
        if (MorvaEngine::Application::get_isPlaying() && BaseFun::hostHandler.Get() != nullptr &&
            MorvaEngine::Object::op_Implicit(GameRoot::get_Instance()))
            return;
        // Whatever thread runs this is recorded as the main thread, so Setup has to be called from
        // there.
        BaseFun::mainThread = System::Threading::Thread::get_CurrentThread();
        BaseFun::AddProgressListener(s_CopyListener);
        BaseFun::hostHandler = HostHandler::Bind<&ResourceService::HandleHostRequest>();
        const int32_t platform = (int32_t)MorvaEngine::Application::get_platform();
        LevelLog::Info(String::Concat(Text(deployment::kSetupLog), label));
        MorvaEngine::Debug::Log(String::Concat(Text(deployment::kPlatformLog), System::ToString(platform)));
        BundleManager::downloadErrorFlag = false;
        // An unknown platform keeps the earlier folder tag, but its number is still stored below.
        if (const char* folder = PlatformFolder(platform))
            BaseFun::platformTag = Text(folder);
        BaseFun::platformValue = platform;
        LevelLog::Info(String::Concat(Text(deployment::kFolderLogA), BaseFun::platformTag, Text(deployment::kFolderLogB), System::ToString(platform)));
    }
}

namespace game
{
    namespace
    {
        // Lent to the application's start-up before it runs.
        struct ResourceServiceAppHooks
        {
            // The constructor of this static object runs during static initialisation, so it only
            // stores a function; the loading itself waits until the application calls the hook.
            ResourceServiceAppHooks() { AppMain::hooks.startInterface = [] {
                // The start-up interface in mode 1 (not 10).
                int32_t started = 0;
                // The outcome in started is dropped, so a refused configuration goes unnoticed by
                // the start-up.
                ResourceService::StartMainLoad(false, started, nullptr);
            }; }
        } s_ResourceServiceAppHooks;

        // Lent to the game UI's start.
        struct ResourceServiceUiHooks
        {
            // The configuration object is fetched when the hook is called, not when it is stored,
            // and becomes Setup's host.
            ResourceServiceUiHooks() { GameUi::setupResources = [](Ref<System::String> label) { ResourceService::Setup(UiFramework::Config(), label); }; }
        } s_ResourceServiceUiHooks;
    }
}

QUORAX_REGISTER(game::FileData, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Bytes);
    QUORAX_METHOD(get_Text);
    QUORAX_METHOD(get_Stream);
}
QUORAX_REGISTER(game::PackageCheckCallback, game::kGameImage) {}
QUORAX_REGISTER(game::PackageDoneCallback, game::kGameImage) {}
QUORAX_REGISTER(game::PackageProgressCallback, game::kGameImage) {}
QUORAX_REGISTER(game::LaunchCallbacks, game::kGameImage)
{
    QUORAX_FIELD(LoginView);
    QUORAX_FIELD(OnPackageCheck);
    QUORAX_FIELD(OnPackageDone);
    QUORAX_FIELD(OnProgress);
}
// StaticConstructor, ResetForTests and PartReady are not part of this registration.
QUORAX_REGISTER(game::ResourceService, game::kGameImage)
{
    QUORAX_FIELD(PackageSlots);
    QUORAX_FIELD(CurrentPackage);
    QUORAX_FIELD(PackageTitle);
    QUORAX_FIELD(Timing);
    QUORAX_FIELD(IsSetUp);
    QUORAX_FIELD(SharedBuffer);
    QUORAX_FIELD(s_EncodingFactory, QUORAX_PRIVATE);
    QUORAX_FIELD(s_LogSink, QUORAX_PRIVATE);
    QUORAX_FIELD(s_CopyListener, QUORAX_PRIVATE);
    QUORAX_METHOD(HandleHostRequest);
    QUORAX_METHOD(LoadFileData);
    QUORAX_METHOD(ReadFileData);
    QUORAX_METHOD(WriteBytes);
    QUORAX_METHOD(WriteText);
    QUORAX_METHOD(EnsureFolder);
    QUORAX_METHOD(LoadObject);
    QUORAX_METHOD(CompressStream);
    QUORAX_METHOD(DecompressStream);
    QUORAX_METHOD(EnsureBuffer);
    QUORAX_METHOD(IsDone);
    QUORAX_METHOD(EncodeText);
    QUORAX_METHOD(DecodeText);
    QUORAX_METHOD(CreateCodePage936);
    QUORAX_METHOD(StartTiming);
    QUORAX_METHOD(EndTiming);
    QUORAX_METHOD(RelayProgress);
    QUORAX_METHOD(ClearConsole);
    QUORAX_METHOD(AlwaysFalse);
    QUORAX_METHOD(GetPackageParts);
    QUORAX_METHOD(FindMissingPart);
    QUORAX_METHOD(GetPartSize);
    QUORAX_METHOD(IsPackageComplete);
    QUORAX_METHOD(OpenPackage);
    QUORAX_METHOD(StartMainLoad);
    QUORAX_METHOD(Setup);
    QUORAX_METHOD(ForwardLog, QUORAX_PRIVATE);
    QUORAX_METHOD(OnCopyProgress, QUORAX_PRIVATE);
}
