/*
 * Packs a folder into one archive and unpacks it again as a coroutine in many small steps. The
 * archive is a run of blocks, each an 8-byte length followed by that many deflated bytes: first
 * the folder tree as JSON, then the file contents, a folder's own files before its subfolders.
 * Blocks carry no names, so writer and reader must walk the tree in the same order. Scratch,
 * CopyBuffer, Progress and the stop flag are shared statics, so one pack or unpack must finish
 * before another begins. Refused data is logged and ends the unpack, while other failures travel
 * on as exceptions.
 */
#include "Game/UI/FolderArchive.h"
#include "Game/Common/GameText.h"

#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/PackJson.h"
#include "Game/Common/DeploymentTexts.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/IO/Compression/DeflateStream.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/IO/MemoryStream.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    namespace
    {
        using System::String;
        using System::IO::FileStream;
        using System::IO::MemoryStream;
        using System::IO::Stream;

        Ref<String> Number(int64_t value) { return System::ToString(value); }

        // The unpack in progress stopped at something it refuses; the chain ends.
        bool s_Stopped;
        // The archive being read: a name in it that would write over it is refused too.
        Ref<String> s_ArchivePath;

        // Only records the refusal and throws nothing. The caller still has to return, and each
        // ExtractTree level checks the flag after its inner level ends, so the whole chain winds
        // up.
        void Stop(const char* log, Ref<String> detail)
        {
            LevelLog::Error(String::Concat(Text(log), detail));
            s_Stopped = true;
        }

        // One folder step of a name from the file: nothing that could leave the folder.
        bool IsPlainName(const Ref<String>& name)
        {
            if (name.Get() == nullptr || name->get_Length() == 0)
                return false;
            if (String::op_Equality(name, QUORAX_STR(".")) || String::op_Equality(name, QUORAX_STR("..")))
                return false;
            for (int32_t i = 0; i < name->get_Length(); ++i)
            {
                // Both separators are refused whatever the platform: "a/b" and "a\b" fail, "a.b"
                // passes.
                const char16_t c = name->get_Chars(i);
                if (c == u'/' || c == u'\\' || c == 0)
                    return false;
            }
            return true;
        }

        // Little-endian whatever the machine's byte order: 300 (0x12C) is written as 2C 01 and six
        // zero bytes. ReadLength puts the value together the same way.
        void WriteLength(const Ref<Stream>& output, int64_t length)
        {
            Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(8);
            for (int32_t i = 0; i < 8; ++i)
                bytes->at(i) = static_cast<uint8_t>(static_cast<uint64_t>(length) >> (8 * i));
            output->Write(bytes, 0, 8);
        }

        // The compressed size is known only after compressing, so the block goes through Scratch
        // first. The length can then be written ahead of the bytes without seeking back in the
        // output.
        void WriteBlock(const Ref<Stream>& output, const Ref<Stream>& input, int64_t& offset)
        {
            Ref<MemoryStream> scratch = FolderArchive::Scratch;
            // Compress rewinds its output but does not shorten it, so without this a short block
            // would keep the tail of a longer one before it.
            scratch->SetLength(0);
            FolderArchive::Compress(input, scratch);
            const int64_t length = scratch->get_Length();
            WriteLength(output, length);
            offset += 8;
            Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(static_cast<int32_t>(length));
            // Compress leaves the position behind the last byte written, where Read would find
            // nothing.
            scratch->set_Position(0);
            scratch->Read(bytes, 0, bytes->get_Length());
            output->Write(bytes, 0, bytes->get_Length());
            offset += length;
        }

        // ExtractTree and SkipBlocks consume the blocks in this same order, so a change here has
        // to be made there too. node->Path already starts with the packed folder's own name, so
        // basePath must be that folder's parent.
        void WriteFiles(const Ref<Stream>& output, const Ref<String>& basePath, const Ref<ArchiveDirNode>& node, int64_t& offset)
        {
            Ref<String> folder = System::IO::Path::Combine(basePath, node->Path);
            for (Ref<String> name : *node->Files)
            {
                Ref<FileStream> input = New<FileStream>(System::IO::Path::Combine(folder, name), System::IO::FileMode::Open,
                                                        System::IO::FileAccess::Read);
                try
                {
                    WriteBlock(output, input, offset);
                }
                catch (const QuoraxExceptionWrapper&)
                {
                    input->Dispose();
                    throw;
                }
                input->Dispose();
            }
            for (Ref<ArchiveDirNode> sub : *node->SubDirs)
                WriteFiles(output, basePath, sub, offset);
        }

        // The next block's length: false (logged, unpack stopped) at the end of the file, when
        // negative, or longer than what is left.
        bool ReadLength(const Ref<Stream>& archive, int64_t& length)
        {
            Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(8);
            int32_t done = 0;
            // A stream may hand over fewer bytes than asked, so the read repeats until all eight
            // are in or the file ends.
            while (done < 8)
            {
                const int32_t read = archive->Read(bytes, done, 8 - done);
                if (read <= 0)
                    break;
                done += read;
            }
            uint64_t value = 0;
            for (int32_t i = 0; i < done; ++i)
                value |= static_cast<uint64_t>(bytes->at(i)) << (8 * i);
            length = static_cast<int64_t>(value);
            // Measured after the eight length bytes: in a 100-byte archive, a length field at
            // position 40 may say at most 52. The INT32_MAX bound keeps LoadBlock's cast to an
            // array size exact. A length of 0 passes.
            const int64_t left = archive->get_Length() - archive->get_Position();
            if (done < 8 || length < 0 || length > left || length > INT32_MAX)
            {
                Stop(deployment::kArchiveBadLengthLog, Number(length));
                return false;
            }
            return true;
        }

        // Block reader, first half: the block's bytes into the emptied scratch stream.
        void LoadBlock(const Ref<Stream>& archive, int64_t length)
        {
            Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(static_cast<int32_t>(length));
            int32_t done = 0;
            while (done < bytes->get_Length())
            {
                const int32_t read = archive->Read(bytes, done, bytes->get_Length() - done);
                // ReadLength has already checked that this many bytes remain, so an early end here
                // is unexpected and is thrown instead of being treated as refused content.
                if (read <= 0)
                    Throw(New<System::IO::IOException>(QUORAX_STR("The archive ended inside a block.")));
                done += read;
            }
            Ref<MemoryStream> scratch = FolderArchive::Scratch;
            scratch->SetLength(0);
            scratch->Write(bytes, 0, bytes->get_Length());
        }

        // Block reader, second half: false (logged, unpack stopped) when it does not inflate.
        bool InflateBlock(const Ref<Stream>& destination)
        {
            try
            {
                FolderArchive::Decompress(FolderArchive::Scratch, destination);
                return true;
            }
            catch (const QuoraxExceptionWrapper& w)
            {
                // Only bad data counts as a refusal, including the exception Decompress raises
                // past InflateLimit. Anything else, such as a failed write to the destination,
                // goes on to the caller.
                if (As<System::IO::InvalidDataException>(w.Exception()).Get() == nullptr)
                    throw;
                Stop(deployment::kArchiveBadBlockLog, w.Exception()->get_Message());
                return false;
            }
        }

        // Passes over the blocks of every file below a refused folder, keeping the order.
        bool SkipBlocks(const Ref<Stream>& archive, const Ref<ArchiveDirNode>& node)
        {
            if (node.Get() == nullptr)
                return true;
            const int32_t files = node->Files.Get() != nullptr ? node->Files->get_Length() : 0;
            for (int32_t i = 0; i < files; ++i)
            {
                int64_t length;
                // Even an unwanted block needs its length read and checked, as that is the only
                // way to find where the next one starts.
                if (!ReadLength(archive, length))
                    return false;
                archive->Seek(length, System::IO::SeekOrigin::Current);
            }
            if (node->SubDirs.Get() != nullptr)
                for (Ref<ArchiveDirNode> sub : *node->SubDirs)
                    if (!SkipBlocks(archive, sub))
                        return false;
            return true;
        }

        // Runs beside the unpack as its own coroutine and takes the progress from the archive's
        // position: 50 of 200 bytes gives 0.25. It ends when the position reaches the end of the
        // file, or when the archive has been disposed and CanRead turns false.
        Ref<quorax::Iterator> WatchProgress(Ref<Stream> archive)
        {
            while (archive->get_CanRead() && archive->get_Position() < archive->get_Length())
            {
                const float previous = FolderArchive::Progress;
                LevelLog::Info(String::Concat(Text(deployment::kArchiveProgressLog), System::ToString(previous)));
                FolderArchive::Progress = static_cast<float>(static_cast<double>(archive->get_Position()) / archive->get_Length());
                co_yield nullptr;
            }
            // After a dispose Progress keeps its last value. It measures bytes read from the
            // archive, so 1 does not say that the last file has been written.
            if (archive->get_CanRead())
                FolderArchive::Progress = 1.0f;
        }

        // Unpacks one level into folder; the caller guarantees a node that is not null. Each yield
        // hands control back, so other coroutines, WatchProgress among them, can run between
        // opening, loading and inflating a file.
        Ref<quorax::Iterator> ExtractTree(Ref<String> folder, Ref<Stream> archive, Ref<ArchiveDirNode> node)
        {
            System::IO::Directory::CreateDirectory(folder);
            Ref<Array<Ref<String>>> files = node->Files.Get() != nullptr ? node->Files : Array<Ref<String>>::New(0);
            LevelLog::Info(String::Concat(Text(deployment::kArchiveFolderLog), Number(files->get_Length())));
            for (Ref<String> name : *files)
            {
                int64_t length;
                // Read before the name is judged, so that a refused name can pass over exactly its
                // own block and the next file still meets its own.
                if (!ReadLength(archive, length))
                    co_return;
                Ref<String> path = IsPlainName(name) ? System::IO::Path::Combine(folder, name) : Ref<String>();
                // A null path marks a refused name. The archive's own path is refused because
                // Create would truncate the file still being read; ExtractTree and s_ArchivePath
                // join it from the same destination, so the texts can be compared.
                if (path.Get() == nullptr || String::op_Equality(path, s_ArchivePath))
                {
                    LevelLog::Error(String::Concat(Text(deployment::kArchiveBadNameLog), name));
                    archive->Seek(length, System::IO::SeekOrigin::Current);
                    continue;
                }
                Ref<FileStream> file = New<FileStream>(path, System::IO::FileMode::Create);
                LevelLog::Info(String::Concat(Text(deployment::kArchiveFileLog), path));
                co_yield nullptr;
                LoadBlock(archive, length);
                co_yield nullptr;
                const bool inflated = InflateBlock(file);
                co_yield nullptr;
                // Closed before the result is looked at, so a refused block does not leave the
                // file open.
                file->Dispose();
                if (!inflated)
                    co_return;
            }
            if (node->SubDirs.Get() == nullptr)
                co_return;
            for (Ref<ArchiveDirNode> sub : *node->SubDirs)
            {
                if (sub.Get() == nullptr)
                    continue;
                if (!IsPlainName(sub->DirName))
                {
                    LevelLog::Error(String::Concat(Text(deployment::kArchiveBadNameLog), sub->DirName));
                    // The folder's blocks are still in the stream; left there, they would be taken
                    // for the contents of the next folder's files.
                    if (!SkipBlocks(archive, sub))
                        co_return;
                    continue;
                }
                Ref<quorax::Iterator> inner = ExtractTree(System::IO::Path::Combine(folder, sub->DirName), archive, sub);
                while (inner->MoveNext())
                    co_yield inner->get_Current();
                // The inner iterator ends the same way after success and after a refusal, and only
                // the flag tells them apart. After a refused length the position no longer marks
                // the start of a block, so nothing more may be read.
                if (s_Stopped)
                    co_return;
            }
        }

        // Extracts into the folder that holds the archive. The root's own DirName is not used, so
        // the tree can be unpacked under a folder of another name.
        Ref<quorax::Iterator> UnpackSteps(Ref<String> archivePath)
        {
            FolderArchive::Progress = 0.0f;
            s_Stopped = false;
            Ref<FileStream> archive = New<FileStream>(archivePath, System::IO::FileMode::Open, System::IO::FileAccess::Read);
            Ref<MorvaEngine::ManagedBehaviour> host = FolderArchive::Host;
            try
            {
                // Host has to be set before these steps run, as it carries the progress coroutine.
                // The archive is opened first because the watcher reads its position, and is
                // closed here if the start fails.
                host->StartCoroutine(Ref<System::Collections::IEnumerator>(WatchProgress(archive)));
            }
            catch (const QuoraxExceptionWrapper&)
            {
                archive->Dispose();
                throw;
            }
            Ref<MemoryStream> head = New<MemoryStream>();
            int64_t length;
            Ref<ArchiveDirNode> root;
            Ref<String> destination = System::IO::Path::GetDirectoryName(archivePath);
            // A bare file name has no folder part, so it unpacks into the current directory.
            if (destination.Get() == nullptr || destination->get_Length() == 0)
                destination = QUORAX_STR(".");
            // Joined again instead of copied from archivePath, so that it has the form ExtractTree
            // builds: a bare name also gets the "." in front.
            s_ArchivePath = System::IO::Path::Combine(destination, System::IO::Path::GetFileName(archivePath));
            if (ReadLength(archive, length))
            {
                LoadBlock(archive, length);
                co_yield nullptr;
                if (InflateBlock(head))
                {
                    try
                    {
                        Ref<Array<uint8_t>> json = head->ToArray();
                        Ref<String> text = System::Text::Encoding::get_UTF8()->GetString(json);
                        root = Ref<ArchiveDirNode>::FromObject(packjson::Read(text, ClassOf<ArchiveDirNode>()));
                        // A read that gives no node without throwing is a refusal too. In both
                        // cases root stays null, which skips the extraction below.
                        if (root.Get() == nullptr)
                            Stop(deployment::kArchiveBadTreeLog, QUORAX_STR("null"));
                    }
                    catch (const QuoraxExceptionWrapper& w)
                    {
                        if (As<PackJsonException>(w.Exception()).Get() == nullptr)
                            throw;
                        Stop(deployment::kArchiveBadTreeLog, w.Exception()->get_Message());
                    }
                }
            }
            if (root.Get() != nullptr)
            {
                Ref<quorax::Iterator> extract = ExtractTree(destination, archive, root);
                while (extract->MoveNext())
                    co_yield extract->get_Current();
            }
            // One more step with the archive still open gives WatchProgress the chance to see the
            // final position before the dispose turns CanRead false.
            co_yield nullptr;
            head->Dispose();
            archive->Dispose();
        }
    }

    // The public methods call TypeInit first, so that the buffers and the limit exist before they
    // are used.
    void FolderArchive::StaticConstructor()
    {
        CopyBuffer = Array<uint8_t>::New(kCopyBufferSize);
        Scratch = New<MemoryStream>();
        InflateLimit = kDefaultInflateLimit;
    }

    // Paths are relative to the parent of the packed folder: packing "data/maps" gives the root
    // the path "maps" and its subfolder "a" the path "maps/a". A folder without files or
    // subfolders gets empty arrays, not null.
    Ref<ArchiveDirNode> FolderArchive::BuildNode(Ref<String> folder, Ref<String> parentPath)
    {
        TypeInit<FolderArchive>();
        Ref<ArchiveDirNode> node = New<ArchiveDirNode>();
        node->DirName = System::IO::Path::GetFileName(folder);
        node->Path = parentPath->get_Length() == 0 ? node->DirName : System::IO::Path::Combine(parentPath, node->DirName);
        Ref<Array<Ref<String>>> files = System::IO::Directory::GetFiles(folder);
        node->Files = Array<Ref<String>>::New(files->get_Length());
        for (int32_t i = 0; i < files->get_Length(); ++i)
            node->Files->at(i) = System::IO::Path::GetFileName(files->at(i));
        Ref<Array<Ref<String>>> folders = System::IO::Directory::GetDirectories(folder);
        node->SubDirs = Array<Ref<ArchiveDirNode>>::New(folders->get_Length());
        for (int32_t i = 0; i < folders->get_Length(); ++i)
            node->SubDirs->at(i) = BuildNode(folders->at(i), node->Path);
        return node;
    }

    void FolderArchive::Pack(Ref<String> folder)
    {
        TypeInit<FolderArchive>();
        // With a trailing slash GetFileName would return an empty name, and the archive would be
        // named by its suffix alone.
        folder = folder->TrimEnd(u'/');
        Ref<ArchiveDirNode> root = BuildNode(folder, String::Empty());
        Ref<String> archiveName = String::Concat(root->DirName, Text(deployment::kArchiveSuffix));
        // An archive left by an earlier pack is no part of the tree: it is about to be replaced.
        int32_t kept = 0;
        // Compacts in place: kept never runs ahead of the index being read, so no unread name is
        // overwritten. With the archive second of three files, the third name moves to index 1 and
        // kept ends at 2. Only the root's list needs this, as the archive is written there.
        for (Ref<String> name : *root->Files)
            if (!String::op_Equality(name, archiveName))
                root->Files->at(kept++) = name;
        if (kept != root->Files->get_Length())
        {
            Ref<Array<Ref<String>>> files = Array<Ref<String>>::New(kept);
            for (int32_t i = 0; i < kept; ++i)
                files->at(i) = root->Files->at(i);
            root->Files = files;
        }
        Ref<FileStream> archive = New<FileStream>(System::IO::Path::Combine(folder, archiveName), System::IO::FileMode::Create);
        try
        {
            Ref<MemoryStream> tree = New<MemoryStream>(System::Text::Encoding::get_UTF8()->GetBytes(packjson::Write(root)));
            int64_t offset = 0;
            // The tree goes first because the reader needs the names and their order before any
            // contents.
            WriteBlock(archive, tree, offset);
            Ref<String> basePath = System::IO::Path::GetDirectoryName(folder);
            WriteFiles(archive, basePath.Get() != nullptr ? basePath : String::Empty(), root, offset);
        }
        catch (const QuoraxExceptionWrapper&)
        {
            archive->Dispose();
            throw;
        }
        archive->Dispose();
    }

    Ref<System::Collections::IEnumerator> FolderArchive::Unpack(Ref<String> archivePath)
    {
        TypeInit<FolderArchive>();
        return Ref<System::Collections::IEnumerator>(UnpackSteps(archivePath));
    }

    // Both streams must be seekable, as both are rewound. The output should arrive empty, since
    // old bytes beyond the new end would remain.
    void FolderArchive::Compress(Ref<System::IO::Stream> input, Ref<System::IO::Stream> output)
    {
        TypeInit<FolderArchive>();
        input->set_Position(0);
        output->set_Position(0);
        // The final true keeps the output open when the deflate stream is disposed; WriteBlock
        // still reads from it.
        Ref<System::IO::Compression::DeflateStream> deflate =
            New<System::IO::Compression::DeflateStream>(output, System::IO::Compression::CompressionMode::Compress, true);
        Ref<Array<uint8_t>> buffer = CopyBuffer;
        try
        {
            for (int32_t read; (read = input->Read(buffer, 0, buffer->get_Length())) > 0;)
                deflate->Write(buffer, 0, read);
        }
        catch (const QuoraxExceptionWrapper&)
        {
            deflate->Dispose();
            throw;
        }
        // Disposing writes out the last compressed bytes, so the output's length is final only
        // after this.
        deflate->Dispose();
    }

    void FolderArchive::Decompress(Ref<System::IO::Stream> input, Ref<System::IO::Stream> output)
    {
        TypeInit<FolderArchive>();
        input->set_Position(0);
        output->set_Position(0);
        Ref<System::IO::Compression::DeflateStream> inflate =
            New<System::IO::Compression::DeflateStream>(input, System::IO::Compression::CompressionMode::Decompress, true);
        Ref<Array<uint8_t>> buffer = CopyBuffer;
        int64_t total = 0;
        try
        {
            for (int32_t read; (read = inflate->Read(buffer, 0, buffer->get_Length())) > 0;)
            {
                total += read;
                // Checked before the write, so the output receives at most InflateLimit bytes, and
                // exactly that many still pass. The total starts again with each call, which makes
                // this a limit per block and not for the whole archive.
                if (total > InflateLimit)
                    Throw(New<System::IO::InvalidDataException>(QUORAX_STR("The block inflates past the limit.")));
                output->Write(buffer, 0, read);
            }
        }
        catch (const QuoraxExceptionWrapper&)
        {
            inflate->Dispose();
            throw;
        }
        inflate->Dispose();
        output->set_Position(0);
    }
}

// Pack writes this type through packjson and Unpack reads it back, so both sides have to agree on
// its fields.
QUORAX_REGISTER(game::ArchiveDirNode, game::kGameImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(DirName);
    QUORAX_FIELD(SubDirs);
    QUORAX_FIELD(Files);
    QUORAX_FIELD(Path);
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(game::FolderArchive, game::kGameImage)
{
    QUORAX_FIELD(Host);
    QUORAX_FIELD(CopyBuffer);
    QUORAX_FIELD(Scratch);
    QUORAX_FIELD(Progress);
    QUORAX_FIELD(InflateLimit);
    QUORAX_METHOD(Pack);
    QUORAX_METHOD(Unpack);
    QUORAX_METHOD(Compress);
    QUORAX_METHOD(Decompress);
}
