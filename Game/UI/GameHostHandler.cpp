/*
 * Answers numbered host operations: HandleRequest takes an operation and an untyped argument
 * array, casts each argument and passes the work to a file-local helper, the compression helper or
 * a library call. Success shows in different ways, so callers must know the operation: loads and
 * reads fill a LoadResult whose status is set last, writes give a plain object as a token, and
 * deletions and stream copies answer null even when they worked. Both stream copies and the buffer
 * request use the one array that SharedBuffer keeps.
 */
#include "Game/UI/GameHostHandler.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Session/CompressedStreamHelper.h"
#include "Game/Session/Pack/PackJson.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Core/AsyncOperation.h"
#include "Managed/Api/Text/TextAsset.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/IO/Compression/GZipStream.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/IO/MemoryStream.h"
#include "Platform/Quorax/QuoraxReflection.h"

namespace game
{
    using System::String;
    using System::IO::Stream;
    using StringRef = Ref<String>;

    namespace
    {
        // Compared with the engine's platform number in SharedBuffer, where a match picks the
        // larger buffer size.
        constexpr int32_t kWindowsPlayer = 2;

        StringRef TextAt(const GameHostHandler::ObjectArray& arguments, int32_t index) { return As<String>(arguments->at(index)); }
        Ref<Stream> StreamAt(const GameHostHandler::ObjectArray& arguments, int32_t index) { return As<Stream>(arguments->at(index)); }

        // The result object exists before the lookup, so the caller gets a LoadResult even when
        // nothing was loaded and has to look at its status, not test for null.
        Ref<LoadResult> LoadPackaged(StringRef path, int32_t mode)
        {
            Ref<LoadResult> result = New<LoadResult>();
            Ref<MorvaEngine::TextAsset> asset = As<MorvaEngine::TextAsset>(AssetLoader::Load(path, nullptr, 0, false));
            // An asset that loads but is no text asset ends here too, since As gives null for
            // another type.
            if (!MorvaEngine::Object::op_Implicit(asset))
                return result;
            switch (mode)
            {
            case 0: result->bytes = asset->get_bytes(); break;
            case 1: result->text = asset->get_text(); break;
            case 2: result->stream = New<System::IO::MemoryStream>(asset->get_bytes()); break;
            // An unknown mode returns before the status line, so a loaded asset still reads as not
            // delivered.
            default: return result;
            }
            result->status = LoadResult::kDone;
            return result;
        }

        // Modes 0 and 1 test for the file first and report a missing one through the status; mode
        // 2 opens it straight away and lets the exception out. The opened stream passes to the
        // caller, as nothing here closes it.
        Ref<LoadResult> ReadFile(StringRef path, int32_t mode)
        {
            Ref<LoadResult> result = New<LoadResult>();
            if (mode == 2)
                result->stream = New<System::IO::FileStream>(path, System::IO::FileMode::Open, System::IO::FileAccess::Read);
            else if ((mode == 0 || mode == 1) && System::IO::File::Exists(path))
            {
                // An empty file still counts as read: mode 1 gives an empty text with status
                // kDone, while a missing file leaves the status unset.
                Ref<Array<uint8_t>> bytes = System::IO::File::ReadAllBytes(path);
                if (mode == 0)
                    result->bytes = bytes;
                else
                    result->text = System::Text::Encoding::get_UTF8()->GetString(bytes);
            }
            else
                return result;
            result->status = LoadResult::kDone;
            return result;
        }

        // Turns a failure into null. Encoding sits inside the try as well, so an exception raised
        // there ends the same way as a failed write.
        Ref<System::Object> WriteText(StringRef path, StringRef text)
        {
            try
            {
                System::IO::File::WriteAllBytes(path, System::Text::Encoding::get_UTF8()->GetBytes(text));
                return New<System::Object>();
            }
            catch (const QuoraxExceptionWrapper&)
            {
                return nullptr;
            }
        }

        // The folder test comes first because File::Delete does not remove folders. The true makes
        // the deletion recursive; without it a folder that still holds something would raise.
        void Delete(StringRef path)
        {
            if (System::IO::Directory::Exists(path))
                System::IO::Directory::Delete(path, true);
            else
                System::IO::File::Delete(path);
        }

        // The type is tested before use because type->Class() chooses the record the parser
        // builds. Reading, decoding and parsing share one try, so a caller can't tell a damaged
        // record from a missing file: both are null.
        Ref<System::Object> LoadObject(StringRef path, Ref<System::Type> type)
        {
            if (type.Get() == nullptr || !System::IO::File::Exists(path))
                return nullptr;
            try
            {
                Ref<Array<uint8_t>> bytes = System::IO::File::ReadAllBytes(path);
                // An empty file is answered here, so the parser is not handed an empty text.
                if (bytes->get_Length() == 0)
                    return nullptr;
                return Ref<System::Object>::FromObject(packjson::Read(System::Text::Encoding::get_UTF8()->GetString(bytes), type->Class()));
            }
            catch (const QuoraxExceptionWrapper&)
            {
                return nullptr;
            }
        }

        // A request at 99.5 is not done, one at 100 is. Null matches neither cast and falls
        // through to true, so waiting on nothing ends at once.
        bool IsDone(Ref<System::Object> work)
        {
            if (Ref<AssetRequest> request = As<AssetRequest>(work))
                return request->Progress() >= 100.0f;
            if (Ref<MorvaEngine::AsyncOperation> operation = As<MorvaEngine::AsyncOperation>(work))
                return operation->get_isDone();
            return true;
        }
    }

    // Hands out the same array each time, so its contents last only until the next compression or
    // decompression. Code that got it through kOpGetSharedBuffer must copy out what it needs
    // before either runs.
    Ref<Array<uint8_t>> GameHostHandler::SharedBuffer()
    {
        if (s_SharedBuffer.Get() == nullptr)
        {
            const bool large = (int32_t)MorvaEngine::Application::get_platform() == kWindowsPlayer;
            s_SharedBuffer = Array<uint8_t>::New(large ? kLargeSharedBufferSize : kSharedBufferSize);
        }
        return s_SharedBuffer;
    }

    Ref<System::Object> GameHostHandler::HandleRequest(int32_t operation, ObjectArray arguments, ObjectArray)
    {
        switch (operation)
        {
        case BaseFun::kOpLoadFile: return LoadPackaged(TextAt(arguments, 0), Unbox<int32_t>(arguments->at(1)));
        // Unlike kOpWriteFile, a failed write here is not caught: the exception passes through
        // HandleRequest to the caller.
        case BaseFun::kOpWriteBytes:
            System::IO::File::WriteAllBytes(TextAt(arguments, 0), As<Array<uint8_t>>(arguments->at(1)));
            return New<System::Object>();
        case BaseFun::kOpWriteFile: return WriteText(TextAt(arguments, 0), TextAt(arguments, 1));
        case BaseFun::kOpDeleteFile: Delete(TextAt(arguments, 0)); return nullptr;
        case BaseFun::kOpReadFile: return ReadFile(TextAt(arguments, 0), Unbox<int32_t>(arguments->at(1)));
        case BaseFun::kOpLoadObject: return LoadObject(TextAt(arguments, 0), As<System::Type>(arguments->at(1)));
        case BaseFun::kOpCompressStream:
            CompressedStreamHelper::get_Instance()->Compress(StreamAt(arguments, 0), StreamAt(arguments, 1), SharedBuffer(), 0, 0);
            return nullptr;
        case BaseFun::kOpDecompressStream:
            // Both zeros are start positions; the final true rewinds the target so that it can be
            // read from its beginning.
            CompressedStreamHelper::get_Instance()->Decompress(StreamAt(arguments, 0), StreamAt(arguments, 1), SharedBuffer(), 0, 0, true);
            return nullptr;
        case BaseFun::kOpOpenInflater:
            return New<System::IO::Compression::GZipStream>(StreamAt(arguments, 0), System::IO::Compression::CompressionMode::Decompress, true);
        case BaseFun::kOpGetSharedBuffer: return SharedBuffer();
        case BaseFun::kOpIsDone: return Box(IsDone(arguments->at(0)));
        default: return nullptr;
        }
    }
}

QUORAX_REGISTER(game::GameHostHandler, game::kGameImage)
{
    QUORAX_METHOD(HandleRequest);
    QUORAX_METHOD(SharedBuffer);
    QUORAX_FIELD(s_SharedBuffer, QUORAX_PRIVATE);
}
