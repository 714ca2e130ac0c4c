#pragma once
// [SECTION] FolderArchive: packs a folder tree into one file and unpacks it again over
// several frames. The file is block 0, the folder tree (ArchiveDirNode as JSON), then one
// block per file, depth first (a folder's files, then its subfolders); every block is an
// 8-byte little-endian signed length and that many bytes of raw deflate data.
//   FolderArchive::Host = behaviour;                          // where the unpack's inner steps run
//   FolderArchive::Pack(folder);                              // writes folder/<name> + suffix
//   Host->StartCoroutine(FolderArchive::Unpack(archivePath)); // into the archive's own folder
// Unpacking trusts nothing in the file: a name that is empty, "." or "..", rooted, or holds a
// separator or NUL, or that names the archive itself, is logged and skipped (its blocks too),
// so nothing lands outside the destination and the archive is not written over; a block length that is negative or longer than the rest of the file, a block
// that inflates past InflateLimit or not at all, and a tree that does not read stop the
// unpack with a log line. Files already written stay. One unpack at a time (shared statics).

#include "Game/GameImages.h"

namespace MorvaEngine
{
    class ManagedBehaviour;
}
namespace System::IO
{
    class Stream;
    class MemoryStream;
}
namespace System::Collections
{
    class IEnumerator;
}

namespace game
{
    class ArchiveDirNode final : public System::Object
    {
        QUORAX_CLASS(ArchiveDirNode, "", "ArchiveDirNode", System::Object)

    public:
        ArchiveDirNode() {}

        Ref<System::String> DirName;
        Ref<Array<Ref<ArchiveDirNode>>> SubDirs;
        Ref<Array<Ref<System::String>>> Files;
        Ref<System::String> Path;  // from the packed folder's parent: root name / ... / DirName
    };

    class FolderArchive final : public System::Object
    {
        QUORAX_CLASS(FolderArchive, "", "FolderArchive", System::Object)
        QUORAX_CCTOR(FolderArchive)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract | kQuoraxClassSealed)
        static constexpr int32_t kCopyBufferSize = 16 * 1024 * 1024;
        static constexpr int64_t kDefaultInflateLimit = int64_t{ 1 } << 30;

        static void Pack(Ref<System::String> folder);
        static Ref<System::Collections::IEnumerator> Unpack(Ref<System::String> archivePath);
        // Both streams from position 0; Decompress rewinds the output afterwards and raises
        // InvalidDataException for damaged data or more than InflateLimit bytes.
        static void Compress(Ref<System::IO::Stream> input, Ref<System::IO::Stream> output);
        static void Decompress(Ref<System::IO::Stream> input, Ref<System::IO::Stream> output);
        static Ref<ArchiveDirNode> BuildNode(Ref<System::String> folder, Ref<System::String> parentPath);

        static inline Ref<MorvaEngine::ManagedBehaviour> Host;
        static inline Ref<Array<uint8_t>> CopyBuffer;
        static inline Ref<System::IO::MemoryStream> Scratch;
        static inline float Progress;
        static inline int64_t InflateLimit;  // a setting: most bytes one block may inflate to
    };
}
