/*
 * Collects live objects under several file names, then writes one file of that set as the bytes of
 * a serialized file, with its side files. The Add and Set methods fill a table that maps an
 * instance ID to a file and a local ID. WriteToMemory turns the references in each object's data
 * into file ID and path ID pairs through that table, so targets must be added before the write.
 * Object data is produced first, since that step can lengthen the list of externals. Metadata,
 * offsets and header follow from the finished sizes.
 */
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineVersion.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"
#include "Tools/SerializedFileWriter/WriterByteSink.h"

// [SECTION] Formats and images
const char* GetSideFileExtension(SerializedSideFileKind kind)
{
    // The extensions carry no dot; WriteToDisk hands them to AppendPathExtension with the main
    // file's path.
    switch (kind)
    {
        case kSideFileResG: return "resG";
        case kSideFileRes: return "res";
        case kSideFileResS: return "resS";
        default: return "";
    }
}

SerializedFileImage::SerializedFileImage()
    : bytes(kMemSerialization),
      sideFiles{dynamic_array<uint8_t>(kMemSerialization), dynamic_array<uint8_t>(kMemSerialization),
                dynamic_array<uint8_t>(kMemSerialization)}
{
}

// [SECTION] The writer's state
namespace
{
    enum : int32_t { kManagedBehaviourClassID = 114 };
    // Four 32-bit numbers and four single bytes, 4 * 4 + 4 = 20. It must agree with the header
    // writes in WriteToMemory, because the data offset is computed from it before any header byte
    // exists.
    enum : uint32_t { kHeaderSize = 20 };

    // Holds a bare pointer to the caller's object. Its contents are read in WriteToMemory and not
    // when it is added, so the object must live until then, and changes made in between are
    // written.
    struct ObjectEntry
    {
        Object* object;
        int64_t localID;
        int scriptFile;  // -1: no script type
        int64_t scriptLocalID;
    };

    // A file of the set. One that is only referred to is an entry too, with a name, a GUID and a
    // type but no objects.
    struct FileEntry
    {
        core::string name;
        uint32_t guid[4] = {0, 0, 0, 0};
        int32_t type = 0;
        SerializedFileFormat format;
        std::vector<ObjectEntry> objects;
        // The position in this list fixes the file ID: the entry at index 0 is file ID 1, and 0 is
        // left for the file itself.
        std::vector<int> externals;  // declared targets, in order
        std::unordered_set<int64_t> localIDs;  // objects and reference targets
        // Indexed by SerializedSideFileKind. AppendToSideFile fills these and WriteToMemory copies
        // them to the image.
        dynamic_array<uint8_t> sideFiles[kSideFileKindCount] = {dynamic_array<uint8_t>(kMemSerialization),
                                                                dynamic_array<uint8_t>(kMemSerialization),
                                                                dynamic_array<uint8_t>(kMemSerialization)};
    };

    struct ReferenceTarget
    {
        int file;
        int64_t localID;
    };

    // An old type hash by type. It belongs to the whole set, so every file of the set that has the
    // type gets the same words.
    struct TypeHash
    {
        const TypeRecord* type;
        uint32_t words[4];
    };

    void LogWriterError(const core::string& message)
    {
        ErrorString(message.c_str());
    }

    struct FileSet
    {
        std::vector<FileEntry> files;
        // One table for the set: an instance ID stands for one place in one file, whichever file
        // is being written.
        std::unordered_map<InstanceID, ReferenceTarget> targets;
        std::vector<TypeHash> hashes;

        bool IsFile(int file) const
        {
            if (file >= 0 && file < (int)files.size())
                return true;
            LogWriterError(Format("SerializedFileWriter: no file %d in the set", file));
            return false;
        }

        // Expects a file index already checked with IsFile. An instance ID must be new to the
        // whole set, while a local ID must be new only to its file, so two files may both have a
        // local ID 1.
        bool AddTarget(int file, InstanceID instanceID, int64_t localID)
        {
            if (instanceID == kInstanceIDNone)
            {
                LogWriterError(Format("SerializedFileWriter: an object without instance ID cannot be added to '%s'",
                                      files[(size_t)file].name.c_str()));
                return false;
            }
            if (localID == 0)
            {
                LogWriterError(Format("SerializedFileWriter: local ID 0 names nothing ('%s')", files[(size_t)file].name.c_str()));
                return false;
            }
            if (targets.find(instanceID) != targets.end())
            {
                LogWriterError(Format("SerializedFileWriter: instance ID %d is already in the set", instanceID));
                return false;
            }
            // This insert is both the last check and the first change. Placed after the other
            // checks, it ensures that a refused call leaves neither table altered.
            if (!files[(size_t)file].localIDs.insert(localID).second)
            {
                LogWriterError(Format("SerializedFileWriter: local ID %lld is taken in '%s'", (long long)localID,
                                      files[(size_t)file].name.c_str()));
                return false;
            }
            targets.emplace(instanceID, ReferenceTarget{file, localID});
            return true;
        }

        // Compares type pointers, not class IDs. The result points into the hashes vector, so it
        // holds only until the next SetOldTypeHash; null means that no hash was given.
        const uint32_t* FindHash(const TypeRecord* type) const
        {
            for (const TypeHash& hash : hashes)
                if (hash.type == type)
                    return hash.words;
            return nullptr;
        }
    };
}

// Adds nothing to FileSet. The mapper and WriteMetadata take the base, so *m_Impl can be passed to
// them as it is.
struct SerializedFileWriter::Impl : FileSet
{
};

// [SECTION] Writing one file
namespace
{
    // A row of the type table. The tree is a plain pointer with no destructor behind it;
    // WriteToMemory deletes it at its end.
    struct WrittenType
    {
        const TypeRecord* type;
        int32_t scriptTypeIndex;
        TypeTree* tree;
    };

    // A row of the object table with its data. Entry points into the file's own object list, which
    // stays unchanged during a write.
    struct WrittenObject
    {
        const ObjectEntry* entry;
        int typeIndex;
        int32_t scriptTypeIndex;
        uint32_t start;  // from the data's start
        dynamic_array<uint8_t> data;
    };

    struct ScriptType
    {
        int32_t fileID;
        int64_t localID;
    };

    // The references of the file being written, through the set's table. Files of the set
    // that are neither the file nor declared externals join the externals on first use.
    class FileReferenceMapper : public PPtrReferenceMapper
    {
    public:
        FileReferenceMapper(const FileSet& set, int file, std::vector<int>& externals)
            : m_Set(set), m_File(file), m_Externals(externals) {}

        // An ID that is not in the table is written as 0, 0, a null reference, and logs nothing.
        // kInstanceIDNone takes the same path, as AddTarget refuses to store it.
        void InstanceIDToFileReference(InstanceID instanceID, int32_t& fileID, int64_t& pathID) override
        {
            fileID = 0;
            pathID = 0;
            auto found = m_Set.targets.find(instanceID);
            if (found == m_Set.targets.end())
                return;
            fileID = FileIDOf(found->second.file);
            pathID = found->second.localID;
        }
        InstanceID FileReferenceToInstanceID(int32_t, int64_t) override { return kInstanceIDNone; }

        // Has a side effect: asking for an unlisted file adds it. With externals {4, 7}, target 7
        // gives 2, while target 9 is appended and gives 3. IDs already handed out stay valid
        // because entries are only added at the end.
        int32_t FileIDOf(int targetFile)
        {
            if (targetFile == m_File)
                return 0;
            for (size_t i = 0; i < m_Externals.size(); ++i)
                if (m_Externals[i] == targetFile)
                    return (int32_t)i + 1;
            m_Externals.push_back(targetFile);
            return (int32_t)m_Externals.size();
        }

    private:
        const FileSet& m_Set;
        int m_File;
        std::vector<int>& m_Externals;
    };

    // Works only for an alignment that is a power of two. For 20 and 16: 35 with its low four bits
    // cleared is 32.
    size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

    // From 14 on the ID has 64 bits and is aligned to 4 from the start of the metadata; before
    // that it has 32 bits and no alignment. The narrowing cast loses nothing for object IDs, whose
    // range WriteToMemory checks first.
    void WriteLocalID(WriterByteSink& sink, size_t metadataStart, int version, int64_t localID)
    {
        if (version >= 14)
        {
            sink.AlignFrom(metadataStart, 4);
            sink.I64(localID);
        }
        else
            sink.I32((int32_t)localID);
    }

    // The metadata proper (without the endianness byte that precedes it before 9).
    void WriteMetadata(const FileSet& set, const FileEntry& file, const std::vector<WrittenType>& types,
                       const std::vector<WrittenObject>& objects, const std::vector<ScriptType>& scriptTypes,
                       const std::vector<int>& externals, uint32_t objectBase, dynamic_array<uint8_t>& out)
    {
        const int version = file.format.version;
        // The flag that says whether trees are present exists only from 13 on. Older files have no
        // way to say they lack trees, so for them the format's typeTrees setting is ignored.
        const bool trees = file.format.typeTrees || version < 13;
        WriterByteSink sink(out, file.format.bigEndian);
        const size_t start = sink.Size();
        static const uint32_t kZeroWords[4] = {0, 0, 0, 0};

        if (version >= 7)
            sink.Text(kEngineReleaseString);
        if (version >= 8)
            sink.I32(SerializedFileWriter::kTargetPlatform);
        if (version >= 13)
            sink.U8(trees ? 1 : 0);

        sink.I32((int32_t)types.size());
        for (const WrittenType& type : types)
        {
            const int32_t classID = type.type->classID;
            sink.I32(classID);
            if (version >= 16)
                sink.U8(0);  // live objects are never stripped
            // From 17 on the script type index is stored here with the type. Versions 11 to 16
            // store it in each object's row further down.
            if (version >= 17)
                sink.I16((int16_t)type.scriptTypeIndex);
            if (version >= 13)
            {
                // Live objects always have a class: only script components carry a script ID.
                if (classID == kManagedBehaviourClassID)
                    sink.Words(kZeroWords);
                // A type with no hash set gets four zero words, so the field keeps its size.
                const uint32_t* hash = set.FindHash(type.type);
                sink.Words(hash != nullptr ? hash : kZeroWords);
            }
            // The tree goes straight to the buffer that the sink appends to, so it lands between
            // this type's fields and the next type's.
            if (trees)
                WriteTypeTreeBinary(*type.tree, version, file.format.bigEndian, out);
        }

        if (version >= 7 && version <= 13)
            sink.I32(0);
        sink.I32((int32_t)objects.size());
        for (const WrittenObject& object : objects)
        {
            const WrittenType& type = types[(size_t)object.typeIndex];
            WriteLocalID(sink, start, version, object.entry->localID);
            // Before 9 the base is the data offset, so starts count from the file's beginning: a
            // start of 16 with a base of 32 is written as 48. From 9 on the base is 0.
            sink.U32(objectBase + object.start);
            sink.U32((uint32_t)object.data.size());
            // From 16 on a row names its type by index, which lets two types share a class ID.
            // Earlier rows give the class ID, so there a class may have only one type.
            sink.U32(version >= 16 ? (uint32_t)object.typeIndex : (uint32_t)type.type->classID);
            if (version <= 15)
                sink.I16((int16_t)type.type->classID);
            if (version <= 10)
                sink.U16(0);
            if (version >= 11 && version <= 16)
                sink.I16((int16_t)object.scriptTypeIndex);
            if (version == 15 || version == 16)
                sink.U8(0);  // stripped
        }

        if (version >= 11)
        {
            sink.I32((int32_t)scriptTypes.size());
            for (const ScriptType& script : scriptTypes)
            {
                sink.I32(script.fileID);
                WriteLocalID(sink, start, version, script.localID);
            }
        }

        sink.I32((int32_t)externals.size());
        // Written in list order, which must not change here: the object data already holds file
        // IDs that are positions in this list plus one.
        for (int target : externals)
        {
            const FileEntry& external = set.files[(size_t)target];
            if (version >= 6)
                sink.Text("");
            sink.Words(external.guid);
            sink.I32(external.type);
            sink.Text(external.name.c_str());
        }

        sink.Text("");  // trailing text (version 5 and later)
    }
}

// [SECTION] SerializedFileWriter
SerializedFileWriter::SerializedFileWriter() : m_Impl(MORVA_NEW(Impl, kMemSerialization)) {}

SerializedFileWriter::~SerializedFileWriter()
{
    MORVA_DELETE(m_Impl, kMemSerialization);
}

// Returns the index by which the other methods know the file. The format's version is not checked
// until WriteToMemory.
int SerializedFileWriter::AddFile(const char* name, const SerializedFileFormat& format)
{
    m_Impl->files.emplace_back();
    FileEntry& file = m_Impl->files.back();
    file.name = name != nullptr ? name : "";
    file.format = format;
    return (int)m_Impl->files.size() - 1;
}

int SerializedFileWriter::GetFileCount() const
{
    return (int)m_Impl->files.size();
}

bool SerializedFileWriter::SetFormat(int file, const SerializedFileFormat& format)
{
    if (!m_Impl->IsFile(file))
        return false;
    m_Impl->files[(size_t)file].format = format;
    return true;
}

bool SerializedFileWriter::SetFileIdentity(int file, const uint32_t guid[4], int32_t type)
{
    if (!m_Impl->IsFile(file))
        return false;
    FileEntry& entry = m_Impl->files[(size_t)file];
    for (int i = 0; i < 4; ++i)
        entry.guid[i] = guid[i];
    entry.type = type;
    return true;
}

// The checks run left to right: AddTarget indexes the file list, so IsFile must pass first. The
// object is listed only once its IDs are accepted, which keeps the list free of duplicates.
bool SerializedFileWriter::AddObject(int file, Object& object, int64_t localID)
{
    if (!m_Impl->IsFile(file) || !m_Impl->AddTarget(file, object.GetInstanceID(), localID))
        return false;
    m_Impl->files[(size_t)file].objects.push_back(ObjectEntry{&object, localID, -1, 0});
    return true;
}

// Makes an instance ID resolvable without writing an object for it. The local ID counts as taken
// in that file afterwards.
bool SerializedFileWriter::AddReferenceTarget(int file, InstanceID instanceID, int64_t localID)
{
    return m_Impl->IsFile(file) && m_Impl->AddTarget(file, instanceID, localID);
}

// Declares an external ahead of use, which fixes its file ID by the order of calls. Declaring one
// twice succeeds and leaves the list as it was.
bool SerializedFileWriter::AddExternal(int file, int targetFile)
{
    if (!m_Impl->IsFile(file) || !m_Impl->IsFile(targetFile))
        return false;
    if (file == targetFile)
    {
        LogWriterError(Format("SerializedFileWriter: '%s' cannot be its own external", m_Impl->files[(size_t)file].name.c_str()));
        return false;
    }
    std::vector<int>& externals = m_Impl->files[(size_t)file].externals;
    if (std::find(externals.begin(), externals.end(), targetFile) == externals.end())
        externals.push_back(targetFile);
    return true;
}

// Passes indices on, not references, because adding a file can move the entries of the vector. The
// returned index also serves AddReferenceTarget and SetObjectScript.
int SerializedFileWriter::AddExternalFile(int file, const char* name, const uint32_t guid[4], int32_t type)
{
    if (!m_Impl->IsFile(file))
        return -1;
    const int external = AddFile(name);
    SetFileIdentity(external, guid, type);
    AddExternal(file, external);
    return external;
}

// Finds only objects added with AddObject, not reference targets, so it must come after AddObject.
// The script's file may be the file itself, which gives file ID 0. A second call replaces the
// first.
bool SerializedFileWriter::SetObjectScript(int file, int64_t localID, int scriptFile, int64_t scriptLocalID)
{
    if (!m_Impl->IsFile(file) || !m_Impl->IsFile(scriptFile))
        return false;
    for (ObjectEntry& entry : m_Impl->files[(size_t)file].objects)
    {
        if (entry.localID == localID)
        {
            entry.scriptFile = scriptFile;
            entry.scriptLocalID = scriptLocalID;
            return true;
        }
    }
    LogWriterError(Format("SerializedFileWriter: no object %lld to give a script type", (long long)localID));
    return false;
}

// A later call for the same type replaces its words. They reach a file only in versions from 13
// on.
void SerializedFileWriter::SetOldTypeHash(const TypeRecord* type, const uint32_t hash[4])
{
    for (TypeHash& entry : m_Impl->hashes)
    {
        if (entry.type == type)
        {
            for (int i = 0; i < 4; ++i)
                entry.words[i] = hash[i];
            return;
        }
    }
    m_Impl->hashes.push_back(TypeHash{type, {hash[0], hash[1], hash[2], hash[3]}});
}

// Returns where the data begins, a multiple of 16: after 13 bytes, the next block starts at 16.
// UINT32_MAX marks a bad file or kind and cannot be mistaken for an offset, as it is not a
// multiple of 16.
uint32_t SerializedFileWriter::AppendToSideFile(int file, SerializedSideFileKind kind, const void* data, size_t size)
{
    if (!m_Impl->IsFile(file) || kind < 0 || kind >= kSideFileKindCount)
        return UINT32_MAX;
    dynamic_array<uint8_t>& side = m_Impl->files[(size_t)file].sideFiles[kind];
    const size_t offset = AlignUp(side.size(), 16);
    // Fills the gap up to the aligned offset with zeros; the bytes after it are left unfilled
    // because the copy below overwrites them.
    side.resize(offset, 0);
    side.resize_without_fill(offset + size);
    if (size != 0)
        memcpy(side.data() + offset, data, size);
    return (uint32_t)offset;
}

// Works in stages: check and sort the objects, produce their data, lay it out, build the metadata,
// then emit. The image is touched only in the last stage, so a failed call leaves it as it was.
bool SerializedFileWriter::WriteToMemory(int fileIndex, SerializedFileImage& image)
{
    if (!m_Impl->IsFile(fileIndex))
        return false;
    const FileEntry& file = m_Impl->files[(size_t)fileIndex];
    const int version = file.format.version;
    const bool bigEndian = file.format.bigEndian;
    if (version < kMinimumFormatVersion || version > kMaximumFormatVersion)
    {
        LogWriterError(Format("SerializedFileWriter: format version %d cannot be written", version));
        return false;
    }

    // The object table, by local ID.
    std::vector<const ObjectEntry*> sorted;
    sorted.reserve(file.objects.size());
    // These checks come before any tree is allocated, which is why they can return at once. Later
    // failures clear ok instead.
    for (const ObjectEntry& entry : file.objects)
    {
        if (version < 14 && (entry.localID < INT32_MIN || entry.localID > INT32_MAX))
        {
            LogWriterError(Format("SerializedFileWriter: local ID %lld does not fit a file before version 14",
                                  (long long)entry.localID));
            return false;
        }
        // Up to 15 the object table repeats each object's class ID in 16 bits, which the
        // reader compares with the type's: a wider ID would read back as another class.
        const int32_t classID = entry.object->GetTypeRecord()->classID;
        if (version < 16 && (classID < INT16_MIN || classID > INT16_MAX))
        {
            LogWriterError(Format("SerializedFileWriter: class '%s' (ID %d) does not fit a file before version 16",
                                  entry.object->GetTypeRecord()->className, classID));
            return false;
        }
        sorted.push_back(&entry);
    }
    // Local IDs are unique within a file, so the result does not depend on the order in which
    // objects were added.
    std::sort(sorted.begin(), sorted.end(),
              [](const ObjectEntry* a, const ObjectEntry* b) { return a->localID < b->localID; });

    // A copy, because the mapper appends to it. The set keeps only its declared externals, so
    // writing the file again starts from the same list.
    std::vector<int> externals = file.externals;
    FileReferenceMapper mapper(*m_Impl, fileIndex, externals);

    // Script types, in the order of first use.
    std::vector<ScriptType> scriptTypes;
    std::vector<WrittenType> types;
    std::vector<WrittenObject> objects;
    objects.reserve(sorted.size());
    bool ok = true;
    for (const ObjectEntry* entry : sorted)
    {
        int32_t scriptTypeIndex = -1;
        if (entry->scriptFile >= 0 && version >= 11)
        {
            // Asking for the file ID can add the script's file to the externals, even if no object
            // refers to it.
            const ScriptType script{mapper.FileIDOf(entry->scriptFile), entry->scriptLocalID};
            size_t i = 0;
            while (i < scriptTypes.size() &&
                   (scriptTypes[i].fileID != script.fileID || scriptTypes[i].localID != script.localID))
                ++i;
            if (i == scriptTypes.size())
                scriptTypes.push_back(script);
            scriptTypeIndex = (int32_t)i;
        }

        // One type per class, and from 16 on per script type index as well.
        const TypeRecord* record = entry->object->GetTypeRecord();
        // Two objects of one class with script types 0 and 1 share a type in version 15 but get
        // two in version 16. Using -1 for older versions is what merges them.
        const int32_t typeScriptIndex = version >= 16 ? scriptTypeIndex : -1;
        size_t typeIndex = 0;
        while (typeIndex < types.size() &&
               (types[typeIndex].type != record || types[typeIndex].scriptTypeIndex != typeScriptIndex))
            ++typeIndex;
        if (typeIndex == types.size())
        {
            // Made from the first object met with this type and used for all the others that share
            // it.
            TypeTree* tree = MORVA_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
            GenerateTypeTree(*entry->object, *tree, kNeedsInstanceIDRemapping);
            types.push_back(WrittenType{record, typeScriptIndex, tree});
        }

        objects.push_back(WrittenObject{entry, (int)typeIndex, scriptTypeIndex, 0, dynamic_array<uint8_t>(kMemSerialization)});
        WrittenObject& written = objects.back();
        // The flag is the same one the tree was generated with. The byte swap below walks the data
        // by that tree, so the two must describe the same layout.
        WriteObjectToMemory(*entry->object, written.data, kNeedsInstanceIDRemapping, &mapper);
        if (bigEndian && !SwapObjectDataByTree(*types[typeIndex].tree, written.data.data(), written.data.size()))
        {
            LogWriterError(Format("SerializedFileWriter: the tree of class '%s' does not describe its data (object %lld); "
                                  "it cannot be written big-endian",
                                  record->className, (long long)entry->localID));
            ok = false;
            // Leaves the loop instead of returning, so that the trees made so far are deleted at
            // the end.
            break;
        }
    }

    dynamic_array<uint8_t> metadata(kMemSerialization);
    uint64_t metadataSize = 0, dataOffset = 0, fileSize = 0;
    uint32_t headerDataOffset = 0;
    if (ok)
    {
        // Data layout: each object at a multiple of 8 from the data's start.
        uint64_t dataSize = 0;
        for (WrittenObject& object : objects)
        {
            // An object of 13 bytes at 0 puts the next one at (13 + 7) & ~7 = 16. No padding
            // follows the last object, so dataSize ends with its last byte.
            const uint64_t start = (dataSize + 7) & ~(uint64_t)7;
            object.start = (uint32_t)start;
            dataSize = start + object.data.size();
        }

        if (version >= 9)
        {
            // Must run after all objects were written, since only then are the types, script types
            // and externals complete.
            WriteMetadata(*m_Impl, file, types, objects, scriptTypes, externals, 0, metadata);
            metadataSize = metadata.size();
            // With 100 bytes of metadata the data begins at 128, that is 120 rounded up to 16.
            dataOffset = AlignUp(kHeaderSize + metadataSize, 16);
            headerDataOffset = (uint32_t)dataOffset;
            fileSize = dataOffset + dataSize;
        }
        else
        {
            // Object starts count from the file's start; the metadata follows the data.
            dataOffset = AlignUp(kHeaderSize, 16);
            headerDataOffset = 0;
            // The base is known without the metadata's size because the data comes first here, at
            // 20 rounded up to 32.
            WriteMetadata(*m_Impl, file, types, objects, scriptTypes, externals, (uint32_t)dataOffset, metadata);
            // The extra byte is the endianness byte, written apart from the metadata. Counting it
            // makes the metadata start at fileSize - metadataSize.
            metadataSize = metadata.size() + 1;
            fileSize = dataOffset + dataSize + metadataSize;
        }
        // Sizes and offsets are 32 bits; readers refuse files of 2^32 bytes or more.
        if (fileSize > UINT32_MAX)
        {
            LogWriterError(Format("SerializedFileWriter: '%s' would be %llu bytes, more than a file can hold",
                                  file.name.c_str(), (unsigned long long)fileSize));
            ok = false;
        }
    }

    if (ok)
    {
        dynamic_array<uint8_t>& out = image.bytes;
        out.clear();
        // The header's numbers are big-endian whatever the format's byte order; only the metadata
        // and the object data follow the format.
        WriterByteSink header(out, true);
        header.U32((uint32_t)metadataSize);
        header.U32((uint32_t)fileSize);
        header.U32((uint32_t)version);
        header.U32(headerDataOffset);
        // Before 9 this byte stays 0 even for a big-endian file; the order is given by the byte
        // ahead of the metadata.
        header.U8(version >= 9 && bigEndian ? 1 : 0);
        header.U8(0);
        header.U8(0);
        header.U8(0);
        if (version >= 9)
            header.Bytes(metadata.data(), metadata.size());
        out.resize((size_t)dataOffset, 0);
        for (const WrittenObject& object : objects)
        {
            // Pads with zeros up to the start computed earlier. Starts rise with the loop, so this
            // only lengthens the buffer.
            out.resize((size_t)dataOffset + object.start, 0);
            header.Bytes(object.data.data(), object.data.size());
        }
        if (version < 9)
        {
            header.U8(bigEndian ? 1 : 0);
            header.Bytes(metadata.data(), metadata.size());
        }

        for (int kind = 0; kind < kSideFileKindCount; ++kind)
            image.sideFiles[kind] = file.sideFiles[kind];
    }

    // Reached on success and failure alike once the first tree can exist.
    for (WrittenType& type : types)
        MORVA_DELETE(type.tree, kMemTypeTree);
    return ok;
}

// Nothing goes to disk unless the whole image could be built. The main file is written first, so a
// false return for a side file comes with the main file already in place.
bool SerializedFileWriter::WriteToDisk(int file, const char* path)
{
    SerializedFileImage image;
    if (!WriteToMemory(file, image))
        return false;
    if (!WriteBytesToFile(image.bytes.data(), image.bytes.size(), path))
    {
        LogWriterError(Format("SerializedFileWriter: could not write '%s'", path));
        return false;
    }
    for (int kind = 0; kind < kSideFileKindCount; ++kind)
    {
        // A kind with no data produces no file.
        const dynamic_array<uint8_t>& side = image.sideFiles[kind];
        if (side.empty())
            continue;
        const core::string sidePath = AppendPathExtension(path, GetSideFileExtension((SerializedSideFileKind)kind));
        if (!WriteBytesToFile(side.data(), side.size(), sidePath.c_str()))
        {
            LogWriterError(Format("SerializedFileWriter: could not write '%s'", sidePath.c_str()));
            return false;
        }
    }
    return true;
}
