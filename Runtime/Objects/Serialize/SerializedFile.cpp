/*
 * Loads the tables of a serialized file and reads single objects through them. InitializeRead
 * opens the reader, ReadHeader finds and fetches the metadata block, ReadMetadata parses it into
 * type, object, script and external tables, and PatchObsoleteClassIDs moves objects of retired
 * classes to other type entries. The queries and ReadObject rely on those tables, so
 * InitializeRead has to succeed first. Objects name their type by index because the type table can
 * grow during loading. ReadObject chooses a converting or a plain transfer and caches the layout
 * comparison per type, so reading changes state held by the file.
 */
#include "Runtime/Objects/Serialize/SerializedFile.h"

#include <string.h>

#include <new>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/EngineVersion.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Serialize/BinaryReadTransfer.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/FileCacherRead.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"

// [SECTION] Constants and helpers
namespace
{
    enum : int32_t
    {
        kClassIDManagedBehaviour = 114,
        kClassIDTerrain = 218,
        kDefaultResourcesTerrainLocalID = 12000,
    };
    // The largest length accepted, itself included. Object starts are stored in 32 bits, and this
    // bound is what makes that narrowing lossless.
    enum : uint64_t { kMaximumFileSize = 0xFFFFFFFFull };

    const char kDefaultResourcesPath[] = "library/morva default resources";

    // -1: no class; an ID no class registers: the registry's placeholder.
    const TypeRecord* LookUpClass(int32_t classID)
    {
        if (classID == -1)
            return nullptr;
        // An unknown class still gets a record, so its ID survives in the type entry and
        // GetClassID can report it.
        TypeRegistry& registry = GetTypeRegistry();
        const TypeRecord* type = registry.FindTypeByClassID(classID);
        return type != nullptr ? type : registry.GetUnregisteredType(classID);
    }

    // Class IDs of retired classes and the classes that replaced them.
    int32_t MapObsoleteClassID(int32_t classID)
    {
        // No replacement ID is itself in the list, so one pass is enough: 1053 becomes 1055 and
        // stays there. An ID that is not listed comes back unchanged.
        switch (classID)
        {
            case 241: return 240;   // AudioMixer
            case 243: return 273;   // AudioMixerGroup
            case 245: return 272;   // AudioMixerSnapshot
            case 1011:
            case 1012: return 319;  // AvatarMask
            case 1046:
            case 1052:
            case 1053:
            case 1054: return 1055;
            default: return classID;
        }
    }

    bool IsZeroHash(const uint32_t hash[4])
    {
        return (hash[0] | hash[1] | hash[2] | hash[3]) == 0;
    }

    bool IsDefaultResourcesFile(const FileIdentifier& file)
    {
        // Either sign is enough: the reserved GUID, or the exact, case-sensitive path.
        return (file.guid[0] == 0 && file.guid[1] == 0 && file.guid[2] == 14 && file.guid[3] == 0) ||
               strcmp(file.path.c_str(), kDefaultResourcesPath) == 0;
    }

    // Header words are big-endian whatever byte order the rest of the file uses: the bytes 00 00
    // 01 02 give 258. Each byte is widened to unsigned before the shift, so a first byte of 0x80
    // or more does not shift into a sign bit.
    uint32_t BigEndian32(const uint8_t* p)
    {
        return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | (uint32_t)p[3];
    }

    // The bytes one tree copy is charged for against m_TreeCopyBudget: its nodes, names and
    // offsets.
    size_t TreeFootprint(const TypeTree& tree)
    {
        return tree.Nodes().size() * sizeof(TypeTreeNode) + tree.StringBuffer().size() +
               tree.ByteOffsets().size() * sizeof(int32_t);
    }

    // [SECTION] Smallest entries, per format version: what a count must leave room for.
    size_t MinimumTypeEntrySize(uint32_t version, bool typeTrees)
    {
        // These sizes mirror the reads in ReadMetadata and have to change with them. Too large a
        // value rejects valid files; too small a value only weakens the count check. Without
        // trees, version 17 needs 4 + 1 + 2 + 16 = 23 bytes and version 13 needs 4 + 16 = 20. The
        // optional script ID is left out because not every entry has one.
        size_t size = 4;
        if (version >= 16)
            size += 1;
        if (version >= 17)
            size += 2;
        if (version >= 13)
            size += 16;
        if (typeTrees)
        {
            // Outside the block form the smallest tree is a single node with empty texts: 30 bytes
            // in version 2, but 18 in version 3, which lacks three of the words.
            if (TypeTree::UsesBlockForm((int)version))
                size += 8;
            else
                size += 2 + 4 + (version == 2 ? 4 : 0) + (version != 3 ? 4 : 0) + 4 + 4 + (version != 3 ? 4 : 0) + 4;
        }
        return size;
    }

    size_t MinimumObjectEntrySize(uint32_t version)
    {
        // The 12 covers start, size and type field. Version 17 gives 8 + 12 = 20, version 15 gives
        // 8 + 12 + 2 + 2 + 1 = 25, version 10 gives 4 + 12 + 2 + 2 = 20. Alignment padding is not
        // counted, since an entry may need none.
        size_t size = (version >= 14 ? 8 : 4) + 12;
        if (version <= 15)
            size += 2;
        if (version <= 10)
            size += 2;
        if (version >= 11 && version <= 16)
            size += 2;
        if (version == 15 || version == 16)
            size += 1;
        return size;
    }

    size_t MinimumScriptTypeEntrySize(uint32_t version)
    {
        // 12 bytes from version 14 on, 8 before; padding ahead of the wide ID is again left out.
        return 4 + (version >= 14 ? 8 : 4);
    }

    size_t MinimumExternalEntrySize(uint32_t version)
    {
        // Texts count as their ending zero byte alone. That makes 22 bytes from version 6, 21 in
        // version 5 and 1 before that.
        return (version >= 6 ? 1 : 0) + (version >= 5 ? 20 : 0) + 1;
    }

    // Before 16 objects name their type by class ID: the last type-list entry of each ID.
    struct ClassIDIndex
    {
        // The ID exactly as stored, negative values included, because objects look it up by that
        // raw value.
        int32_t classID;
        // Index into m_Types, valid for good since entries are only ever appended after the type
        // list is read.
        int32_t typeIndex;
    };

    // A lower-bound search that needs the list sorted and free of duplicates, as SortRemembered
    // leaves it. It returns -1 for an ID the type list did not contain, which makes the file
    // invalid.
    int FindRememberedType(const dynamic_array<ClassIDIndex>& sorted, int32_t classID)
    {
        size_t lo = 0, hi = sorted.size();
        while (lo < hi)
        {
            const size_t mid = lo + (hi - lo) / 2;
            if (sorted[mid].classID < classID)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo < sorted.size() && sorted[lo].classID == classID ? sorted[lo].typeIndex : -1;
    }

    // Stable by class ID, so the last entry of an ID keeps the last index.
    void SortRemembered(dynamic_array<ClassIDIndex>& list)
    {
        // An insertion sort that shifts only past strictly greater IDs, so equal IDs keep their
        // file order. The entries (1,0), (4,1), (1,2) become (1,0), (1,2), (4,1), and the pass
        // below reduces them to (1,2), (4,1).
        for (size_t i = 1; i < list.size(); ++i)
        {
            const ClassIDIndex entry = list[i];
            size_t j = i;
            while (j > 0 && list[j - 1].classID > entry.classID)
            {
                list[j] = list[j - 1];
                --j;
            }
            list[j] = entry;
        }
        // Keep only the last entry of each ID.
        size_t out = 0;
        for (size_t i = 0; i < list.size(); ++i)
        {
            if (out > 0 && list[out - 1].classID == list[i].classID)
                list[out - 1] = list[i];
            else
                list[out++] = list[i];
        }
        list.resize_without_fill(out);
    }
}

int32_t SerializedType::GetClassID() const
{
    // The reverse of LookUpClass: a null class stands for the ID -1.
    return type != nullptr ? type->classID : -1;
}

// [SECTION] FileIdentifierBlockArray
FileIdentifierBlockArray::FileIdentifierBlockArray(MemLabelIdentifier label)
    : m_Label(label), m_Blocks(label), m_Size(0)
{
}

FileIdentifierBlockArray::~FileIdentifierBlockArray()
{
    clear();
}

void FileIdentifierBlockArray::grow(size_t n)
{
    // Only the list of block pointers is reallocated; the blocks stay where they are. References
    // to entries therefore survive growth, until clear.
    while (m_Blocks.size() * kBlockSize < n)
    {
        FileIdentifier* block = static_cast<FileIdentifier*>(
            AllocateOrAbort(sizeof(FileIdentifier) * kBlockSize, alignof(FileIdentifier), m_Label, __FILE__, __LINE__));
        // Every slot is constructed at once, also those beyond m_Size. Growing inside a block then
        // only raises m_Size, and clear can destroy whole blocks without knowing how many slots
        // were used.
        for (size_t i = 0; i < kBlockSize; ++i)
            new (&block[i]) FileIdentifier();
        m_Blocks.push_back(block);
    }
    // A request below the current size changes nothing, so this never shrinks the array.
    if (n > m_Size)
        m_Size = n;
}

void FileIdentifierBlockArray::push_back(const FileIdentifier& entry)
{
    // The new slot already holds a constructed entry and is assigned, not constructed again. The
    // argument may be an entry of this same array, since growth does not move it.
    grow(m_Size + 1);
    (*this)[m_Size - 1] = entry;
}

void FileIdentifierBlockArray::clear()
{
    for (FileIdentifier* block : m_Blocks)
    {
        // Runs over the full block and not just up to m_Size, matching the construction in grow.
        for (size_t i = 0; i < kBlockSize; ++i)
            block[i].~FileIdentifier();
        FreeWithLabel(block, m_Label);
    }
    m_Blocks.free_memory();
    m_Size = 0;
}

// [SECTION] Metadata parsing: a bounded cursor over the block, in the file's byte order.
struct SerializedFile::MetadataParser
{
    // Kept apart from the cursor because Align measures from here.
    const uint8_t* begin;
    const uint8_t* at;
    const uint8_t* end;
    // True when the file's byte order differs from the one values are read in; applied to each
    // value Read returns.
    bool swap;

    size_t Left() const { return (size_t)(end - at); }

    template<class T>
    bool Read(T& value)
    {
        // On too few bytes neither the cursor nor the value changes.
        if (Left() < sizeof(T))
            return false;
        // Copied bytewise because the cursor can stand at any address after a text or a single
        // byte.
        memcpy(&value, at, sizeof(T));
        at += sizeof(T);
        if (swap)
            SwapEndianBytes(value);
        return true;
    }
    bool ReadWords(uint32_t words[4])
    {
        for (int i = 0; i < 4; ++i)
        {
            if (!Read(words[i]))
                return false;
        }
        return true;
    }
    bool Skip(size_t n)
    {
        if (Left() < n)
            return false;
        at += n;
        return true;
    }
    // To the next multiple of 4 from the block's start.
    bool Align()
    {
        // At offset 6 this skips (4 - 2) & 3 = 2 bytes; at offset 8 the outer mask turns 4 into 0.
        // It fails when the padding would run past the end of the block.
        return Skip((4 - ((size_t)(at - begin) & 3)) & 3);
    }
    // A text ending in a zero byte inside the block; null otherwise.
    const char* ReadText()
    {
        // The search is bounded by the bytes left, so an unterminated text cannot lead past the
        // block. The result points into the block and is valid only until ReadHeader frees it.
        const void* zero = memchr(at, 0, Left());
        if (zero == nullptr)
            return nullptr;
        const char* text = reinterpret_cast<const char*>(at);
        at = static_cast<const uint8_t*>(zero) + 1;
        return text;
    }
    // A count whose entries, at least entrySize bytes each, fit the bytes left.
    bool ReadCount(int32_t& count, size_t entrySize)
    {
        // Checked before the tables are sized, so a small file cannot demand a huge allocation.
        // With 100 bytes left and entries of 20 bytes, a count of 5 passes and 6 fails. The
        // product is formed in 64 bits and cannot wrap.
        if (!Read(count) || count < 0)
            return false;
        return (uint64_t)count * entrySize <= Left();
    }
};

// [SECTION] Set-up
SerializedFile::SerializedFile(MemLabelIdentifier label)
    : m_Label(label), m_Types(label), m_ObjectMemoryLabel(kMemBaseObject), m_FileStart(0), m_FileEnd(0),
      m_Objects(label), m_Swapped(0), m_KeepLoaded(), m_Options(0), m_HasTypeTrees(0),
      m_TargetPlatform(kPlatformUnknown), m_ScriptTypes(label), m_Externals(label), m_Reader(nullptr),
      m_ResourceImages(), m_RefCount(1), m_Path(label), m_TransferUserData(nullptr), m_TreeCopyBudget(0)
{
}

SerializedFile::~SerializedFile()
{
    // The kept block serves reads that go through m_Reader, so it is released while the reader
    // still exists.
    m_KeptBlock.Release();
    if (m_Reader != nullptr)
        MORVA_DELETE(static_cast<FileCacherRead*>(m_Reader), kMemFile);
    for (ResourceImage*& image : m_ResourceImages.images)
    {
        MORVA_DELETE(image, kMemResource);
        image = nullptr;
    }
    for (SerializedType& type : m_Types)
    {
        // Entries hold plain pointers and are copied freely, so the plan and the tree are deleted
        // here, once per table entry. The plan was built from the tree and goes first.
        MORVA_DELETE(type.readPlan, kMemTypeTree);
        MORVA_DELETE(type.typeTree, kMemTypeTree);
    }
}

void SerializedFile::Release()
{
    // The count starts at 1 for the creator, and whoever brings it to 0 destroys the object. The
    // acquire-release order makes other threads' earlier work on the object visible before the
    // destructor runs.
    if (__atomic_sub_fetch(&m_RefCount, 1, __ATOMIC_ACQ_REL) != 0)
        return;
    // Saved first because the member no longer exists once the destructor has run.
    const MemLabelIdentifier label = m_Label;
    this->~SerializedFile();
    DeleteWithLabel(this, label);
}

int SerializedFile::InitializeRead(const char* path, const ResourceImageGroup& images, size_t cacheBlockSize,
                                   int cacheCount, uint32_t options, uint64_t fileStart, int64_t fileEnd)
{
    // Owned from here on, so no result leaves them behind.
    m_ResourceImages = images;
    if (m_Reader != nullptr)
        return kInitializeInvalidFile;  // initialised once only

    m_Path.assign(path != nullptr ? path : "");
    m_FileStart = fileStart;
    // Blocks are whole multiples of 4, so alignment inside a window is alignment in the stream.
    const size_t blockSize = cacheBlockSize >= 4 ? cacheBlockSize & ~(size_t)3 : 4;
    // The requested block size has been rounded down to a multiple of 4: 4099 gives 4096, and
    // anything below 4 gives 4.
    m_Reader = MORVA_NEW(FileCacherRead, kMemFile)(m_Path.c_str(), blockSize, cacheCount);

    const uint64_t length = m_Reader->GetFileLength();
    // Tested on the whole stream, before the caller's end bound is applied, so a small file inside
    // an oversized stream is refused as well.
    if (length > kMaximumFileSize)
    {
        const core::string size = FormatBytes((int64_t)length);
        const core::string limit = FormatBytes((int64_t)kMaximumFileSize);
        ErrorString(Format("Serialized file size of %s (%llu bytes) exceeds maximum. File name: %s.  Serialized files "
                           "over %s (%llu bytes) cannot be loaded by the player.  Some likely ways to reduce this are "
                           "utilizing asset bundles, re-balancing asset locations, or limiting their serialized size "
                           "e.g. limiting the maximum texture sizes.",
                           size.c_str(), (unsigned long long)length, m_Path.c_str(), limit.c_str(),
                           (unsigned long long)kMaximumFileSize)
                        .c_str());
        return kInitializeFileTooLarge;
    }

    // A bound past the stream's end would let objects claim bytes that are not there.
    m_FileEnd = fileEnd < 0 || (uint64_t)fileEnd > length ? length : (uint64_t)fileEnd;
    m_Options = options | kReadingSerializedFile;
    // Provisional: ReadHeader replaces this with the byte order the file itself states.
    m_Swapped = (options & kSwapEndianess) != 0 ? 1 : 0;
    return ReadHeader();
}

int SerializedFile::ReadHeader()
{
    // The order comparison comes first because the subtraction is unsigned and would wrap for an
    // end before the start.
    if (m_FileEnd < m_FileStart || m_FileEnd - m_FileStart < kHeaderSize)
        return kInitializeInvalidFile;

    uint8_t header[kHeaderSize];
    ReadFromCacher(*m_Reader, header, m_FileStart, kHeaderSize);
    const uint32_t metadataSize = BigEndian32(header + 0);
    const uint32_t fileSize = BigEndian32(header + 4);
    const uint32_t version = BigEndian32(header + 8);
    uint32_t dataOffset = BigEndian32(header + 12);

    if (metadataSize == 0xFFFFFFFFu || version == 1)
        return kInitializeInvalidFile;
    if (version > (uint32_t)kMaximumFormatVersion)
        return kInitializeVersionTooNew;

    uint8_t endianness = 0;
    uint64_t metadataStart = 0;
    uint64_t metadataLength = 0;
    uint64_t objectLimit = 0;
    // From version 9 the metadata follows the header and the objects come after it. In older files
    // the metadata is at the end, so the two branches derive the same four values from opposite
    // ends.
    if (version >= 9)
    {
        // Sizes in the header count from the file's own start, not the stream's. A file of 500
        // bytes that starts at 1000 needs the stream bound to be at least 1500.
        if (dataOffset > fileSize || m_FileStart + fileSize > m_FileEnd || fileSize == 0 || fileSize == 0xFFFFFFFFu)
            return kInitializeInvalidFile;
        // The metadata lies inside the file.
        if ((uint64_t)kHeaderSize + metadataSize > fileSize)
            return kInitializeInvalidFile;
        endianness = header[16];
        metadataStart = m_FileStart + kHeaderSize;
        metadataLength = metadataSize;
        objectLimit = fileSize;
    }
    else
    {
        if (metadataSize == 0 || metadataSize > fileSize || m_FileStart + fileSize > m_FileEnd)
            return kInitializeInvalidFile;
        // In the older layout the block's first byte gives the byte order and the parsed part
        // starts after it. With a file size of 1000 and a metadata size of 200, the byte is at
        // 800, the metadata is 801 to 999, and objects must end by 800.
        const uint64_t blockStart = m_FileStart + fileSize - metadataSize;
        ReadFromCacher(*m_Reader, &endianness, blockStart, 1);
        metadataStart = blockStart + 1;
        metadataLength = metadataSize - 1;
        // Older object starts count from the file's start, so whatever the header holds here is
        // dropped.
        dataOffset = 0;
        objectLimit = fileSize - metadataSize;
    }
    if (endianness > 1)
        return kInitializeInvalidFile;
    // Must be set before ReadMetadata, which takes its swapping from it, as does
    // ExtractScriptReference during the parse.
    m_Swapped = endianness;

    uint8_t* metadata = nullptr;
    if (metadataLength != 0)
    {
        // The length comes from the file, so an allocation that fails makes the file invalid
        // instead of ending the process.
        metadata = static_cast<uint8_t*>(
            AllocateWithLabel((size_t)metadataLength, 16, kMemSerialization, kAllocateOptionMayFail, __FILE__, __LINE__));
        if (metadata == nullptr)
            return kInitializeInvalidFile;
        ReadFromCacher(*m_Reader, metadata, metadataStart, metadataLength);
    }
    // Patching runs only after a successful parse, since it follows indices that ReadMetadata
    // checks at its end. The block is freed on both outcomes, so no table may keep a pointer into
    // it.
    const bool parsed = ReadMetadata(metadata, (size_t)metadataLength, version, dataOffset, objectLimit) &&
                        PatchObsoleteClassIDs();
    if (metadata != nullptr)
        FreeWithLabel(metadata, kMemSerialization);
    return parsed ? kInitializeSucceeded : kInitializeInvalidFile;
}

// [SECTION] Metadata
bool SerializedFile::ReadMetadata(const uint8_t* metadata, size_t size, uint32_t version, uint32_t dataOffset,
                                  uint64_t objectLimit)
{
    // Gives the parser a real address when there is no metadata. Every read then fails on its
    // length check, without arithmetic on a null pointer.
    static const uint8_t kEmpty = 0;
    MetadataParser p;
    p.begin = p.at = metadata != nullptr ? metadata : &kEmpty;
    p.end = p.begin + size;
    p.swap = m_Swapped != 0;
    // Trees copied into entries made while parsing: a bound against files that make one
    // entry per object from a large stored tree.
    m_TreeCopyBudget = (uint64_t)size * 16 + (1u << 20);

    const char* versionText = "";
    if (version >= 7 && (versionText = p.ReadText()) == nullptr)
        return false;
    if (version >= 8)
    {
        int32_t platform = 0;
        if (!p.Read(platform))
            return false;
        m_TargetPlatform = platform;
        // Compared only from version 8 on; earlier files do not state a platform and keep the
        // unknown one.
        if (platform != kPlayerPlatform)
        {
            ErrorString(Format("The file can not be loaded because it was created for another build target that is "
                               "not compatible with this platform.\nPlease make sure to build AssetBundles using the "
                               "build target platform that it is used by.\nFile's Build target is: %d\n",
                               platform)
                            .c_str());
            return false;
        }
    }
    // Before version 13 there is no flag and every type entry carries a tree. The flag has to be
    // known before the type count is read, because it changes the smallest entry size.
    m_HasTypeTrees = 1;
    if (version >= 13)
    {
        uint8_t trees = 0;
        if (!p.Read(trees))
            return false;
        m_HasTypeTrees = trees != 0 ? 1 : 0;
    }

    // Types.
    int32_t typeCount = 0;
    if (!p.ReadCount(typeCount, MinimumTypeEntrySize(version, m_HasTypeTrees != 0)))
        return false;
    m_Types.resize((size_t)typeCount, SerializedType(), true);
    // Filled only before version 16; later versions name the type entry by its index.
    dynamic_array<ClassIDIndex> remembered(kMemTempAlloc);
    if (version < 16)
        remembered.reserve((size_t)typeCount);
    for (int32_t i = 0; i < typeCount; ++i)
    {
        SerializedType& type = m_Types[(size_t)i];
        int32_t classID = 0;
        if (!p.Read(classID))
            return false;
        if (version >= 16)
        {
            uint8_t stripped = 0;
            if (!p.Read(stripped))
                return false;
            type.isStripped = stripped != 0;
        }
        else
        {
            // The raw ID is remembered before it is folded to -1. Several entries with different
            // negative IDs thus stay distinct for the object lookup, although none of them has a
            // class yet.
            remembered.push_back(ClassIDIndex{classID, i});
            if (classID < 0)
                classID = -1;
        }
        type.type = LookUpClass(classID);
        if (version >= 17 && !p.Read(type.scriptTypeIndex))
            return false;
        if (version >= 13)
        {
            // Relies on the folding above: in versions 13 to 15 any negative ID counts as -1 here
            // and has a script ID stored. Getting this test wrong shifts every later read.
            if ((classID == -1 || classID == kClassIDManagedBehaviour) && !p.ReadWords(type.scriptID))
                return false;
            if (!p.ReadWords(type.oldTypeHash))
                return false;
        }
        if (m_HasTypeTrees)
        {
            type.typeTree = MORVA_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
            if (!type.typeTree->ReadBinary(&p.at, p.end, (int)version, p.swap))
            {
                // The pointer is cleared after the deletion because the destructor still walks all
                // entries of a failed load.
                MORVA_DELETE(type.typeTree, kMemTypeTree);
                type.typeTree = nullptr;
                return false;
            }
        }
    }
    SortRemembered(remembered);

    // Objects.
    if (version >= 7 && version <= 13 && !p.Skip(4))
        return false;
    int32_t objectCount = 0;
    if (!p.ReadCount(objectCount, MinimumObjectEntrySize(version)))
        return false;
    m_Objects.reserve((size_t)objectCount);
    // The first object of each entry of the file's own list sets its flags (before 17).
    dynamic_array<uint8_t> typeSeen(kMemTempAlloc);
    // One mark per entry of the file's own list. Entries added later have indices from typeCount
    // upwards and no mark.
    typeSeen.resize((size_t)typeCount, 0, true);
    for (int32_t i = 0; i < objectCount; ++i)
    {
        int64_t localID = 0;
        if (version >= 14)
        {
            if (!p.Align() || !p.Read(localID))
                return false;
        }
        else
        {
            int32_t narrow = 0;
            if (!p.Read(narrow))
                return false;
            localID = narrow;
        }
        uint32_t byteStart = 0, byteSize = 0, typeField = 0;
        if (!p.Read(byteStart) || !p.Read(byteSize) || !p.Read(typeField))
            return false;
        int16_t objectClassID = -1;
        if (version <= 15 && !p.Read(objectClassID))
            return false;
        if (version <= 10 && !p.Skip(2))
            return false;
        int16_t objectScriptTypeIndex = -1;
        if (version >= 11 && version <= 16 && !p.Read(objectScriptTypeIndex))
            return false;
        bool objectStripped = false;
        if (version == 15 || version == 16)
        {
            uint8_t stripped = 0;
            if (!p.Read(stripped))
                return false;
            objectStripped = stripped != 0;
        }

        // Lookups are binary searches.
        if (!m_Objects.empty() && localID <= m_Objects[m_Objects.size() - 1].localID)
            return false;
        // The object's range lies in the data; its start is 4-aligned in the stream.
        const uint64_t start = (uint64_t)byteStart + dataOffset;
        // The sums are made in 64 bits, so they cannot wrap. The limit is the file size in the
        // newer layout and the start of the metadata block in the older one. An empty object
        // exactly at the limit is accepted.
        if (start > kMaximumFileSize || start + byteSize > kMaximumFileSize || start + byteSize > objectLimit)
            return false;
        // Tested with the file's start included: in a file that begins at offset 2 of the stream,
        // an object start of 6 passes and 8 does not.
        if (((m_FileStart + start) & 3) != 0)
            return false;

        int typeIndex = 0;
        if (version >= 16)
        {
            if (typeField >= m_Types.size())
                return false;
            typeIndex = (int)typeField;
        }
        else
        {
            // Here the type field holds a class ID, possibly negative, and not an index.
            typeIndex = FindRememberedType(remembered, (int32_t)typeField);
            if (typeIndex < 0)
                return false;
            const int32_t objectClass = objectClassID;
            if (m_Types[(size_t)typeIndex].type == nullptr)
            {
                // An entry without a class takes the class of the first object that uses it. A
                // later object of a different class finds the entry filled and gets an entry of
                // its own through the branch below.
                m_Types[(size_t)typeIndex].type = LookUpClass(objectClass);
                // The tree was not stored under this class, so ReadObject must not compare the two
                // layouts. The state stays unknown, and an entry with a tree is read by
                // conversion.
                m_Types[(size_t)typeIndex].treeDescribesClass = false;
            }
            else if (m_Types[(size_t)typeIndex].GetClassID() != objectClass)
            {
                // Keeps the stored tree but pairs it with the object's own class. The call may
                // grow m_Types, which is why the entry is indexed again afterwards.
                typeIndex = FindOrCreateType(objectClass, objectStripped, objectScriptTypeIndex, typeIndex);
                if (typeIndex < 0)
                    return false;
                m_Types[(size_t)typeIndex].treeDescribesClass = false;
            }
        }

        if (version <= 16)
        {
            // Up to version 10 neither objects nor a table name the script, so it is read out of
            // the object's own data with the help of the type's tree. The script table is built up
            // along the way, one entry per distinct reference.
            if (version <= 10 && m_Types[(size_t)typeIndex].GetClassID() == kClassIDManagedBehaviour)
            {
                ScriptTypeReference script;
                if (m_Types[(size_t)typeIndex].typeTree == nullptr ||
                    !ExtractScriptReference(m_Types[(size_t)typeIndex], m_FileStart + start, byteSize, &script))
                {
                    ErrorString("Script extraction failure");
                    return false;
                }
                size_t found = 0;
                // A linear search that ends at the table's size when the script is new; that size
                // is then also the index of the added entry.
                while (found < m_ScriptTypes.size() && (m_ScriptTypes[found].fileIndex != script.fileIndex ||
                                                        m_ScriptTypes[found].localID != script.localID))
                    ++found;
                if (found == m_ScriptTypes.size())
                {
                    if (found >= 0x7FFF)
                        return false;  // beyond what a 16-bit index names
                    m_ScriptTypes.push_back(script);
                }
                objectScriptTypeIndex = (int16_t)found;
            }

            // The first object settles the entry's flags. A later object that differs in stripping
            // makes the file invalid, while one that differs only in script index is moved to
            // another entry of the same class.
            if (typeIndex < typeCount && !typeSeen[(size_t)typeIndex])
            {
                typeSeen[(size_t)typeIndex] = 1;
                m_Types[(size_t)typeIndex].isStripped = objectStripped;
                m_Types[(size_t)typeIndex].scriptTypeIndex = objectScriptTypeIndex;
            }
            else if (m_Types[(size_t)typeIndex].isStripped != objectStripped)
            {
                ErrorString(Format("Invalid serialized file. File: \"%s\"", m_Path.c_str()).c_str());
                return false;
            }
            else if (m_Types[(size_t)typeIndex].scriptTypeIndex != objectScriptTypeIndex)
            {
                // The source already has the wanted class, so any entry with equal class,
                // stripping and script index is reused. Objects of one class with three scripts
                // end up on three entries.
                typeIndex = FindOrCreateType(m_Types[(size_t)typeIndex].GetClassID(), objectStripped,
                                             objectScriptTypeIndex, typeIndex);
                if (typeIndex < 0)
                    return false;
            }
        }

        // The start is stored relative to the file, with the data offset already added. The
        // narrowing is safe because of the 32-bit limit checked above.
        m_Objects.push_back(SerializedObjectInfo{localID, (uint32_t)start, byteSize, (uint32_t)typeIndex});
    }

    // Files without trees must come from this engine.
    if (!m_Objects.empty() && !m_HasTypeTrees && (m_Options & kBuiltinResourcesFile) == 0)
    {
        const char* lineBreak = strchr(versionText, '\n');
        // A text with a line break is judged only by what follows the first one, which has to be
        // exactly "2". Any other text must equal the engine's release string in full.
        const bool matches =
            lineBreak != nullptr ? strcmp(lineBreak + 1, "2") == 0 : strcmp(versionText, kEngineReleaseString) == 0;
        if (!matches)
        {
            core::string message = Format("Invalid serialized file version. File: \"%s\". Expected version: ", m_Path.c_str());
            message.append(kEngineReleaseString);
            message.append(Format(". Actual version: %s.", versionText));
            ErrorString(message.c_str());
            return false;
        }
    }

    // Script types.
    if (version >= 11)
    {
        int32_t count = 0;
        if (!p.ReadCount(count, MinimumScriptTypeEntrySize(version)))
            return false;
        m_ScriptTypes.resize((size_t)count, ScriptTypeReference(), true);
        for (int32_t i = 0; i < count; ++i)
        {
            ScriptTypeReference& script = m_ScriptTypes[(size_t)i];
            if (!p.Read(script.fileIndex))
                return false;
            if (version >= 14)
            {
                if (!p.Align() || !p.Read(script.localID))
                    return false;
            }
            else
            {
                int32_t narrow = 0;
                if (!p.Read(narrow))
                    return false;
                script.localID = narrow;
            }
        }
    }

    // Externals.
    int32_t externalCount = 0;
    if (!p.ReadCount(externalCount, MinimumExternalEntrySize(version)))
        return false;
    m_Externals.grow((size_t)externalCount);
    for (int32_t i = 0; i < externalCount; ++i)
    {
        FileIdentifier& external = m_Externals[(size_t)i];
        // The text is read only to move past it. Leaving it out would make the GUID be read from
        // the wrong place.
        if (version >= 6 && p.ReadText() == nullptr)
            return false;
        if (version >= 5 && (!p.ReadWords(external.guid) || !p.Read(external.type)))
            return false;
        const char* externalPath = p.ReadText();
        if (externalPath == nullptr)
            return false;
        external.path.assign(externalPath);
    }

    if (version >= 5 && p.ReadText() == nullptr)
        return false;
    // The block must be used up exactly. Bytes left over mean that some entry was read with the
    // wrong layout, even though no single read failed.
    if (p.at != p.end)
        return false;

    // Every index names an entry of its table.
    for (const SerializedType& type : m_Types)
    {
        // Checked last because the script table follows the types in the file. -1 means no script.
        if (type.scriptTypeIndex != -1 && (type.scriptTypeIndex < 0 || (size_t)type.scriptTypeIndex >= m_ScriptTypes.size()))
            return false;
    }
    for (const ScriptTypeReference& script : m_ScriptTypes)
    {
        // The index counts externals from 1, hence the comparison with the size itself: with three
        // externals, 0 to 3 are valid, and 0 names none of them.
        if (script.fileIndex < 0 || (size_t)script.fileIndex > m_Externals.size())
            return false;
    }
    return true;
}

bool SerializedFile::PatchObsoleteClassIDs()
{
    for (SerializedObjectInfo& object : m_Objects)
    {
        // A copy, since FindOrCreateType can grow m_Types and move the entries. Its tree and plan
        // pointers still belong to the table's entry.
        const SerializedType type = m_Types[object.typeIndex];
        const int32_t classID = type.GetClassID();
        int32_t newClassID = classID;
        // The script index has to be tested before it is used, and the file index must be at least
        // 1 because the external is looked up at index - 1 below.
        if (classID == kClassIDManagedBehaviour && type.scriptTypeIndex != -1 &&
            m_ScriptTypes[(size_t)type.scriptTypeIndex].fileIndex >= 1)
        {
            const ScriptTypeReference& script = m_ScriptTypes[(size_t)type.scriptTypeIndex];
            if (script.localID == kDefaultResourcesTerrainLocalID &&
                IsDefaultResourcesFile(m_Externals[(size_t)script.fileIndex - 1]))
                newClassID = kClassIDTerrain;
        }
        else
            newClassID = MapObsoleteClassID(classID);

        if (newClassID != classID)
        {
            // The script index is dropped because the new class is not a script behaviour. The old
            // entry is passed as the source, so the bytes are still read with the tree they were
            // written with.
            const int typeIndex = FindOrCreateType(newClassID, type.isStripped, -1, (int)object.typeIndex);
            if (typeIndex < 0)
                return false;
            object.typeIndex = (uint32_t)typeIndex;
        }
    }
    return true;
}

int SerializedFile::FindOrCreateType(int32_t classID, bool stripped, int16_t scriptTypeIndex, int sourceIndex)
{
    // Tells a mere change of script or stripping from a change of class. In the second case the
    // tree of an equal-looking entry may describe other bytes. When class 241 becomes 240, an
    // entry made from a different source is not reused, while a second object of the same source
    // gets the entry made for the first.
    const bool sourceHasClass = sourceIndex >= 0 && m_Types[(size_t)sourceIndex].GetClassID() == classID;
    for (size_t i = 0; i < m_Types.size(); ++i)
    {
        const SerializedType& entry = m_Types[i];
        if (entry.GetClassID() != classID || entry.isStripped != stripped || entry.scriptTypeIndex != scriptTypeIndex)
            continue;
        // An entry made from the same source is what a new one would be: reuse it rather
        // than copy the source's tree once per object.
        if (sourceIndex < 0 || sourceHasClass || entry.sourceIndex == sourceIndex)
            return (int)i;
    }

    SerializedType created;
    created.type = LookUpClass(classID);
    created.isStripped = stripped;
    created.scriptTypeIndex = scriptTypeIndex;
    created.sourceIndex = sourceIndex;
    // A source whose hash is zero passes on neither hash nor tree, and an entry without a tree is
    // read by the plain path of ReadObject.
    if (sourceIndex >= 0 && !IsZeroHash(m_Types[(size_t)sourceIndex].oldTypeHash))
    {
        // This reference is used up before the push_back below, which may move the array.
        const SerializedType& source = m_Types[(size_t)sourceIndex];
        memcpy(created.oldTypeHash, source.oldTypeHash, sizeof(created.oldTypeHash));
        if (source.typeTree != nullptr)
        {
            const size_t footprint = TreeFootprint(*source.typeTree);
            // Metadata of 100,000 bytes allows 1,600,000 + 1,048,576 = 2,648,576 bytes of copies.
            // Going beyond returns -1, which each caller turns into a failed load.
            if (footprint > m_TreeCopyBudget)
                return -1;
            m_TreeCopyBudget -= footprint;
            // A real copy and not a shared pointer, because the destructor deletes the tree of
            // every entry.
            created.typeTree = MORVA_NEW(TypeTree, kMemTypeTree)(*source.typeTree);
        }
    }
    m_Types.push_back(created);
    return (int)m_Types.size() - 1;
}

bool SerializedFile::ExtractScriptReference(const SerializedType& type, uint64_t objectPosition, uint32_t byteSize,
                                            ScriptTypeReference* out)
{
    // Adds up the sizes of the fields stored before m_Script to find its place. The type must have
    // a tree, which the caller checks.
    uint64_t offset = 0;
    for (TypeTreeIterator field = type.typeTree->Root().FirstChild(); !field.IsNull(); field = field.NextSibling())
    {
        if (strcmp(field.GetName(), "m_Script") == 0)
        {
            // Both halves of the reference have to lie inside the object. With 20 bytes and
            // m_Script at 16, 24 exceeds 20 and the extraction fails.
            if (offset + 8 > byteSize)
                return false;
            uint8_t bytes[8];
            ReadFromCacher(*m_Reader, bytes, objectPosition + offset, 8);
            int32_t fileID = 0, pathID = 0;
            memcpy(&fileID, bytes, 4);
            // The path ID is 32 bits wide in the versions that come here and is widened with its
            // sign when stored.
            memcpy(&pathID, bytes + 4, 4);
            if (m_Swapped)
            {
                SwapEndianBytes(fileID);
                SwapEndianBytes(pathID);
            }
            out->fileIndex = fileID;
            out->localID = pathID;
            return true;
        }
        const TypeTreeNode& node = field.GetNode();
        // A size of -1 gives no fixed length, so the position of everything after this field is
        // unknown.
        if (node.byteSize == -1)
            return false;
        offset += (uint32_t)node.byteSize;
        // Follows the padding of the stored data: after fields of 4, 8 and 1 bytes the offset is
        // 13, and the flag on the last one moves it to 16. Rounding the offset alone is enough
        // because objects start on a multiple of 4.
        if (node.metaFlags & kAlignBytesFlag)
            offset = (offset + 3) & ~(uint64_t)3;
    }
    return false;
}

// [SECTION] Queries
const SerializedObjectInfo* SerializedFile::FindObject(int64_t localID) const
{
    // The table is sorted by unique IDs; writers mostly number objects densely from the
    // first ID, so the ID's distance from it usually is its place.
    if (!m_Objects.empty())
    {
        // With the IDs 1, 2, 3, 5, looking for 3 guesses place 2 and hits, while 5 guesses 4,
        // outside the table, and goes to the search below. An ID below the first wraps to a huge
        // unsigned value and fails the bound too.
        const uint64_t guess = (uint64_t)localID - (uint64_t)m_Objects[0].localID;
        if (guess < m_Objects.size() && m_Objects[guess].localID == localID)
            return &m_Objects[guess];
    }
    size_t lo = 0, hi = m_Objects.size();
    while (lo < hi)
    {
        const size_t mid = lo + (hi - lo) / 2;
        if (m_Objects[mid].localID < localID)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < m_Objects.size() && m_Objects[lo].localID == localID ? &m_Objects[lo] : nullptr;
}

bool SerializedFile::GetProduceData(int64_t localID, const TypeRecord** outClass, ScriptTypeReference* outScript,
                                    MemLabelIdentifier* outLabel) const
{
    const SerializedObjectInfo* object = FindObject(localID);
    // For an unknown ID the outputs are left untouched, so callers have to look at the result
    // first. Each output may be null.
    if (object == nullptr)
        return false;
    const SerializedType& type = m_Types[object->typeIndex];
    if (outClass != nullptr)
        *outClass = type.type;
    // An object without a script gets a default reference, not a stale one from an earlier call.
    if (outScript != nullptr)
        *outScript = type.scriptTypeIndex != -1 ? m_ScriptTypes[(size_t)type.scriptTypeIndex] : ScriptTypeReference();
    if (outLabel != nullptr)
        *outLabel = m_ObjectMemoryLabel;
    return true;
}

const TypeRecord* SerializedFile::GetClassOfObject(int64_t localID) const
{
    const SerializedObjectInfo* object = FindObject(localID);
    // Null has two meanings: the file has no such object, or its type entry has no class.
    return object != nullptr ? m_Types[object->typeIndex].type : nullptr;
}

const TypeRecord* SerializedFile::GetClassOfObjectUnchecked(int64_t localID) const
{
    // The ID must be in the file, because the lookup result is used without a test.
    return m_Types[FindObject(localID)->typeIndex].type;
}

void SerializedFile::GetProducibleObjectIDs(dynamic_array<int64_t>& out) const
{
    // The function appends, so IDs from several files can be gathered in one array; it reserves
    // only when it starts with an empty one.
    if (out.empty())
        out.reserve(m_Objects.size());  // at most every object, in one allocation
    for (const SerializedObjectInfo& object : m_Objects)
    {
        const TypeRecord* type = m_Types[object.typeIndex].type;
        // Objects without a class, or whose class has no factory, are left out. The remaining IDs
        // are in ascending order, as in the table.
        if (type != nullptr && type->factory != nullptr)
            out.push_back(object.localID);
    }
}

int64_t SerializedFile::GetHighestObjectID() const
{
    // The table is sorted by ID, so the last entry has the highest. 0 is returned for a file
    // without objects.
    return m_Objects.empty() ? 0 : m_Objects[m_Objects.size() - 1].localID;
}

// [SECTION] Reading objects
void SerializedFile::ReadObject(int64_t localID, int mode, bool persistent, const TypeTree** outTypeTree,
                                bool* outConverted, Object& object)
{
    // Set before the lookup, so the flag is valid for an unknown ID as well. The type tree output
    // is not touched in that case.
    if (outConverted != nullptr)
        *outConverted = false;
    const SerializedObjectInfo* info = FindObject(localID);
    if (info == nullptr)
        return;
    SerializedType& type = m_Types[info->typeIndex];

    // Once per type: does the stored layout equal the class's current one?
    if (m_HasTypeTrees && type.treeDescribesClass && type.layoutState == SerializedType::kLayoutUnknown)
    {
        // The comparison needs a live object to generate the current layout, so it waits for the
        // first read of the type. Its result then holds for all later objects of the entry.
        TypeTree current(kMemTypeTree);
        GenerateTypeTree(object, current, m_Options | kGenerateTreeForComparison);
        type.layoutState = type.typeTree != nullptr && IsTypeTreeEqual(*type.typeTree, current)
                               ? SerializedType::kLayoutEqual
                               : SerializedType::kLayoutDiffers;
    }

    // Makes references be read as file and path ID pairs, which are only meaningful inside this
    // file.
    uint32_t options = m_Options | kNeedsInstanceIDRemapping;
    if (m_Swapped)
        options |= kSwapEndianess;
    if (mode == 1)
        options |= kPersistentManagerRead;
    // Set before the transfer, so code the transfer calls in the object already sees the flag.
    object.SetIsPersistent(persistent);
    const uint64_t position = m_FileStart + info->byteStart;

    // A tree whose layout is different or was never compared leads to conversion. Without a tree
    // the stored bytes are taken to match the class's current layout.
    if (type.typeTree != nullptr && type.layoutState != SerializedType::kLayoutEqual)
    {
        // Has to come before the transfer, or it would wipe the values just read.
        object.Reset();
        // Built on the first conversion and kept with the type entry, so later objects of the type
        // reuse it.
        if (type.readPlan == nullptr)
            type.readPlan = MORVA_NEW(ConvertingReadPlan, kMemTypeTree)(*type.typeTree);
        ConvertingReadTransfer transfer(type.typeTree->Root(), *m_Reader, position, info->byteSize, options,
                                        object.GetMemoryLabel(), m_TransferUserData, nullptr, &m_KeptBlock);
        transfer.UsePlan(type.readPlan);
        object.TransferConvertingRead(transfer);
        const uint64_t end = transfer.End();
        if (outConverted != nullptr)
            *outConverted = true;
        // Only reading too much is reported here, since a converting read may leave stored fields
        // unused. With 40 bytes stored, ending at 36 is accepted and ending at 44 is not.
        if (end > position && end - position > info->byteSize)
            ReportSizeMismatch(type, object, end - position, info->byteSize);
    }
    else
    {
        uint64_t end = position;
        if (m_Swapped)
        {
            SwappedBinaryReadTransfer transfer(options, m_TransferUserData, object.GetMemoryLabel());
            // InitRead and End are a pair around the transfer: both take the kept block, and End
            // returns the stream position that the size check needs.
            transfer.GetCachedReader().InitRead(m_KeptBlock, *m_Reader, position, info->byteSize);
            object.TransferSwappedBinaryRead(transfer);
            end = transfer.GetCachedReader().End(m_KeptBlock);
        }
        else
        {
            BinaryReadTransfer transfer(options, m_TransferUserData, object.GetMemoryLabel());
            transfer.GetCachedReader().InitRead(m_KeptBlock, *m_Reader, position, info->byteSize);
            // Attached after InitRead and before the transfer, so the object can reach the images
            // while it reads. The swapped path above does not attach them.
            transfer.GetCachedReader().SetResourceImages(m_ResourceImages.images);
            object.TransferBinaryRead(transfer);
            end = transfer.GetCachedReader().End(m_KeptBlock);
        }
        // An end before the start counts as nothing read. Unlike the converting path, any
        // difference is reported here, because equal layouts must use exactly the stored size.
        const uint64_t read = end > position ? end - position : 0;
        if (read != info->byteSize)
            ReportSizeMismatch(type, object, read, info->byteSize);
    }

    if (outTypeTree != nullptr)
        *outTypeTree = type.typeTree;
    // Done after the transfer so that flags read from the file cannot replace these.
    if (m_Options & kBuiltinResourcesFile)
        object.SetHideFlags(0x3F);
}

void SerializedFile::ReportSizeMismatch(const SerializedType& type, Object& object, uint64_t read,
                                        uint32_t expected) const
{
    core::string message;
    // Tested before the general class message, since the class name would be the same for every
    // script behaviour and would not show which script is concerned.
    if (type.GetClassID() == kClassIDManagedBehaviour)
    {
        // The script is named when the scripting bridge resolves the behaviour's script.
        core::string className;
        // The name stays empty when the hook supplies none, and the message then says that the
        // script is unknown.
        GetScriptingHooks().BehaviourGetScriptFullClassName(&object, className);
        const core::string which =
            className.empty() ? core::string("script unknown or not yet loaded") : Format("probably %s?", className.c_str());
        message = Format("A script behaviour (%s) has a different serialization layout when loading. (Read %d bytes "
                         "but expected %d bytes)\nDid you #ifdef MORVA_EDITOR a section of your serialized properties "
                         "in any of your scripts?",
                         which.c_str(), (int)read, (int)expected);
    }
    else if (type.type != nullptr)
        message = Format("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                         type.type->className, (int)read, (int)expected);
    else
        message = Format("Mismatched serialization in an unknown class. (Read %d bytes but expected %d bytes)", (int)read,
                         (int)expected);
    // The instance ID ties the message to the object. Reporting does not stop the load: the object
    // keeps what was read.
    ErrorStringObject(message.c_str(), object.GetInstanceID());
}
