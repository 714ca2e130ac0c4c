/*
 * Turns an archive into a registered AssetBundle object in two halves that run one after the
 * other. The opening half yields a reader, or asks for a conversion, and can compare a CRC over
 * the unpacked data. The integrating half mounts that reader, loads its serialized files through
 * the persistent manager, locates the bundle object and passes the archive and data folder to it.
 * One reader reference travels along this path, and until the bundle takes it an early exit has to
 * release it. Both halves report into one AssetBundleLoadResult, so a code set while opening also
 * stops the integration.
 */
#include "Runtime/Files/AssetBundles/AssetBundleLoading.h"

#include <string.h>

#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/Files/AssetBundles/AssetBundle.h"
#include "Runtime/Files/AssetBundles/AssetBundleManager.h"
#include "Runtime/Files/AssetBundles/AssetBundleUnload.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Objects/Serialize/SerializedFile.h"

class ManagedBehaviour;

namespace
{
    const char* const kLoadMessages[] = {
        "",                                                                                            // 0
        "Cancelled loading AssetBundle '%s'.",                                                         // 1
        "AssetBundle '%s' has invalid crc!",                                                           // 2
        "Failed to initialize cache for the AssetBundle '%s'.",                                        // 3
        "The '%s' file is not a valid AssetBundle.",                                                   // 4
        "The AssetBundle '%s' can't be loaded because it doesn't have serialized data.",               // 5
        "The AssetBundle '%s' can't be loaded because it was not built with the right version or build target.",  // 6
        "The AssetBundle '%s' can't be loaded because another AssetBundle with the same files is already loaded.",  // 7
        "Failed to read data for the AssetBundle '%s'.",                                               // 8
        "Failed to decompress data for the AssetBundle '%s'.",                                         // 9
    };
    static_assert(sizeof(kLoadMessages) / sizeof(kLoadMessages[0]) == 10);

    // The CRC pass reads pieces of at least this size and at most the larger one.
    const uint64_t kCRCPiece = 32768;
    const uint64_t kCRCPieceMax = 4u << 20;

    // The stored hash words as a Hash128 (word 1 from the first two, word 2 from the rest).
    Hash128 ToHash(const uint32_t words[4])
    {
        // The lower word comes first: words 1, 2, 3, 4 give 0x0000000200000001 and
        // 0x0000000400000003.
        return Hash128((uint64_t)words[0] | ((uint64_t)words[1] << 32), (uint64_t)words[2] | ((uint64_t)words[3] << 32));
    }

    // Empty when the file passes; else the failure's text.
    core::string CheckFileCompatibility(const SerializedFile& file, const core::string& name)
    {
        if (file.HasTypeTrees())
            return core::string();
        const BuildSettings* settings = GetBuildSettingsPtr();
        const TypeRecord* behaviour = ::TypeOf<ManagedBehaviour>();
        for (const SerializedType& type : file.GetTypes())
        {
            const bool script = type.type != nullptr && type.type == behaviour;
            // Without build settings this stays default-constructed, and a type then passes only
            // when its stored hash equals that default.
            Hash128 expected;
            if (settings != nullptr)
                expected = script ? settings->GetScriptHash(ToHash(type.scriptID)) : settings->GetRuntimeClassHash(type.type);
            if (expected == ToHash(type.oldTypeHash))
                continue;
            if (script)
                return Format("The AssetBundle '%s' could not be loaded because it references scripts that are not "
                              "compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error.",
                              name.c_str());
            return Format("The AssetBundle '%s' could not be loaded because it contains run-time classes of "
                          "incompatible version. Rebuild the AssetBundle to fix this error.",
                          name.c_str());
        }
        return core::string();
    }

    void UnloadFiles(PersistentManager& manager, const std::vector<core::string>& files, size_t count)
    {
        // count is a number of leading entries, not an index: files after it were not loaded by
        // this integration and must stay untouched.
        for (size_t i = 0; i < count; ++i)
            manager.UnloadStream(files[i]);
    }
}

core::string GetAssetBundleLoadMessage(int32_t code, const char* name)
{
    const char* format = code >= 0 && code < 10 ? kLoadMessages[code]
                                                : "The AssetBundle '%s' can't be loaded because of internal error.";
    return Format(format, name != nullptr ? name : "");
}

// [SECTION] Results
void AssetBundleLoadResult::Set(int32_t code, const char* text)
{
    // The test and both writes share one lock, so when two threads fail at once the kept message
    // belongs to the kept code.
    Mutex::AutoLock lock(m_Mutex);
    if (m_Code != 0 || code == 0)
        return;
    m_Message = text != nullptr ? core::string(text) : GetAssetBundleLoadMessage(code, m_Name.c_str());
    __atomic_store_n(&m_Code, code, __ATOMIC_RELEASE);
}

core::string AssetBundleLoadResult::GetMessage() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Message;
}

// [SECTION] Opening
bool ComputeArchiveDataCRC(ArchiveStorageReader& reader, uint32_t& crc)
{
    // Block by block, whole blocks where they fit a piece: the reader then decodes each
    // straight into the piece instead of through its cache.
    uint64_t largest = 0;
    for (const ArchiveBlock& block : reader.GetBlocks())
        largest = block.uncompressedSize > largest ? block.uncompressedSize : largest;
    // A largest block of 10000 bytes gives a piece of 32768, one of 131072 gives 131072, and one
    // of 16 MiB is capped at 4 MiB and takes at least four reads.
    const uint64_t pieceSize = largest < kCRCPiece ? kCRCPiece : (largest > kCRCPieceMax ? kCRCPieceMax : largest);
    uint8_t* piece = static_cast<uint8_t*>(AllocateWithLabel(pieceSize, 16, kMemTempAlloc));
    uint32_t running = CRC32Begin();
    uint64_t offset = 0;
    bool ok = true;
    for (const ArchiveBlock& block : reader.GetBlocks())
    {
        // Blocks lie end to end in the unpacked data: with sizes 100 and 50 the second covers
        // offsets 100 to 149. No request crosses blockEnd, which keeps a read within one block.
        const uint64_t blockEnd = offset + block.uncompressedSize;
        while (ok && offset < blockEnd)
        {
            const uint64_t want = blockEnd - offset < pieceSize ? blockEnd - offset : pieceSize;
            uint64_t got = 0;
            // A read may return fewer bytes than asked, so the next one continues after what
            // arrived. A successful read of zero bytes has to leave the loop, which would
            // otherwise never end.
            if (!reader.Read(offset, want, piece, &got))
                ok = false;
            else if (got == 0)
                break;
            else
            {
                running = CRC32Update(running, piece, (size_t)got);
                offset += got;
            }
        }
        if (!ok || offset < blockEnd)
            break;
    }
    FreeWithLabel(piece, kMemTempAlloc);
    crc = CRC32End(running);
    return ok;
}

int OpenAssetBundleArchive(const char* path, uint64_t offset, uint32_t expectedCRC, AssetBundleLoadResult& result,
                           ArchiveStorageReader*& out)
{
    out = nullptr;
    ArchiveStorageReader* reader = MORVA_NEW(ArchiveStorageReader, kMemFile)();
    // This failure sets no code in result, unlike the CRC mismatch below, so a caller that needs
    // one must set it.
    if (reader->Open(path, offset) != 0)
    {
        reader->Release(kMemFile);
        return kAssetBundleOpenFailed;
    }
    // One block that is both compressed and streamed is enough to require conversion; a block with
    // only one of the two properties is not.
    bool needsConversion = !reader->IsDirectoryKnown();
    for (const ArchiveBlock& block : reader->GetBlocks())
    {
        if (block.GetCompression() != 0 && block.IsStreamed())
            needsConversion = true;
    }
    if (needsConversion)
    {
        reader->Release(kMemFile);
        return kAssetBundleOpenNeedsConversion;
    }
    // An expected CRC of 0 means no check. The pass comes after the conversion test, so an archive
    // that needs conversion leaves here with its CRC unchecked.
    if (expectedCRC != 0)
    {
        uint32_t crc = 0;
        ComputeArchiveDataCRC(*reader, crc);
        if (crc != expectedCRC)
        {
            const core::string text = Format("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'",
                                             expectedCRC, crc, result.GetName().c_str());
            result.Set(kAssetBundleLoadInvalidCRC, text.c_str());
            reader->Release(kMemFile);
            return kAssetBundleOpenFailed;
        }
    }
    out = reader;
    return kAssetBundleOpened;
}

// [SECTION] Integration
core::string GetAssetBundleNodePrefix(const char* firstNodePath)
{
    // "CAB-12" gives "CAB-12/" and "BuildPlayer-Level1.sharedAssets" gives "BuildPlayer-Level1/".
    // The trailing slash lets integration append a node path directly.
    const core::string path(firstNodePath != nullptr ? firstNodePath : "");
    if (BeginsWith(path.c_str(), "CustomAssetBundle") || BeginsWith(path.c_str(), "CAB"))
        return path + "/";
    if (BeginsWith(path.c_str(), "BuildPlayer"))
        return DeletePathNameExtension(GetLastPathNameComponent(path)) + "/";
    return core::string();
}

InstanceID IntegrateAssetBundle(AssetBundleIntegration& integration, AssetBundleLoadResult& result)
{
    ArchiveStorageReader* archive = integration.archive;
    // Emptied at once, so the caller's struct no longer points to a reader that this function
    // releases or passes on.
    integration.archive = nullptr;
    if (result.GetCode() != 0 || archive == nullptr)
    {
        if (archive != nullptr)
            archive->Release(kMemFile);
        return kInstanceIDNone;
    }
    const ArchiveNodeList& nodes = archive->GetNodes();
    // The prefix has to be set before the mount point is built, because that line reads it back
    // from the reader.
    archive->SetNodePrefix(GetAssetBundleNodePrefix(nodes.empty() ? "" : nodes[0].path.c_str()).c_str());
    const core::string mountPoint = core::string(AssetBundleFileSystem::kPrefix) + archive->GetNodePrefix().c_str();
    std::vector<core::string> files;
    for (const ArchiveNode& node : nodes)
    {
        if ((node.flags & kArchiveNodeSerializedFile) != 0)
            files.push_back(mountPoint + node.path.c_str());
    }
    PersistentManager* manager = GetPersistentManager();
    if (files.empty() || manager == nullptr)
    {
        result.Set(kAssetBundleLoadNoSerializedData);
        archive->Release(kMemFile);
        return kInstanceIDNone;
    }

    AssetBundleFileSystem* fileSystem = GetAssetBundleFileSystem();
    // Held from the duplicate check through the last load, so no other thread holding this lock
    // can load a file of the same path in between.
    manager->Lock();
    for (const core::string& file : files)
    {
        // Every file is checked before anything is mounted, which leaves this exit with nothing to
        // undo but the lock and the reference.
        if (manager->IsStreamLoaded(file))
        {
            manager->Unlock();
            result.Set(kAssetBundleLoadAlreadyLoaded);
            archive->Release(kMemFile);
            return kInstanceIDNone;
        }
    }
    fileSystem->MountReader(archive);
    for (size_t i = 0; i < files.size(); ++i)
    {
        core::string failure;
        if (!manager->LoadStreamExplicitly(files[i], files[i], 256, 0, -1))
            failure = GetAssetBundleLoadMessage(kAssetBundleLoadIncompatible, result.GetName().c_str());
        else if (integration.checkCompatibility)
        {
            if (SerializedFile* file = manager->GetSerializedFile(files[i]))
                failure = CheckFileCompatibility(*file, result.GetName());
        }
        if (!failure.empty())
        {
            // If file 1 of three loaded but failed the check, files 0 and 1 are unloaded; if it
            // did not load at all, only file 0 is. The streams go before the unmount because their
            // paths lie inside the mounted archive.
            UnloadFiles(*manager, files, manager->IsStreamLoaded(files[i]) ? i + 1 : i);
            manager->Unlock();
            fileSystem->UnmountReader(archive);
            result.Set(kAssetBundleLoadIncompatible, failure.c_str());
            archive->Release(kMemFile);
            return kInstanceIDNone;
        }
    }
    manager->Unlock();

    AssetBundle* bundle = nullptr;
    // The bundle object is expected under local ID 1 or 2 of the first serialized file. The first
    // slot whose type is AssetBundle or a subclass ends the search, even if the object then can't
    // be fetched.
    for (int64_t localID = 1; localID <= 2 && bundle == nullptr; ++localID)
    {
        const TypeRecord* stored = manager->GetClassOfObjectAtPath(files[0], localID);
        if (stored == nullptr || !stored->IsDerivedFrom(::TypeOf<AssetBundle>()))
            continue;
        manager->Lock();
        const InstanceID id = manager->GetInstanceIDFromPathAndPathID(files[0], localID);
        manager->Unlock();
        Object* object = PPtr<Object>::FromInstanceID(id).Get();
        bundle = object != nullptr && object->Is<AssetBundle>() ? static_cast<AssetBundle*>(object) : nullptr;
        break;
    }
    if (bundle == nullptr)
    {
        // An empty object stands in when none was found. Its compatibility value of 0 makes the
        // check below reject it, unless checks are disabled, in which case it is registered like a
        // loaded one.
        bundle = static_cast<AssetBundle*>(Object::CreateInstanceOfType(::TypeOf<AssetBundle>(), kInstanceIDNone,
                                                                       kMemBaseObject, kCreateObjectDefault));
        bundle->Reset();
        bundle->AwakeAfterLoad(4);
        bundle->m_RuntimeCompatibility = 0;
    }

    // From here the archive and the folder belong to the bundle. That is why the exit below
    // unloads through the bundle instead of releasing the reader, and why the folder is cleared in
    // integration; after an earlier failure it is still there for the caller.
    bundle->SetArchive(archive);
    bundle->SetDataFolder(integration.dataFolder, integration.dataFolderCached);
    integration.dataFolder.clear();
    integration.dataFolderCached = false;

    if (integration.checkCompatibility && bundle->m_RuntimeCompatibility == 0)
    {
        const core::string text =
            Format("The AssetBundle '%s' could not be loaded because it is not compatible with this newer version of "
                   "the Morva runtime. Rebuild the AssetBundle to fix this error.",
                   result.GetName().c_str());
        result.Set(kAssetBundleLoadIncompatible, text.c_str());
        UnloadAssetBundleFiles(*bundle, true);
        return kInstanceIDNone;
    }
    // Registration comes last, so a bundle rejected above never becomes findable by name or scene.
    GetAssetBundleManager().RegisterAssetBundle(*bundle);
    // The caller publishes the ID with a release store, which orders the registration
    // before it (a free-standing fence here would be invisible to the thread sanitizer).
    return bundle->GetInstanceID();
}
