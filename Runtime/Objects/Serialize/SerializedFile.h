#pragma once
// [SECTION] SerializedFile: reads one serialized file (a scene, an asset file, a manager
// file, a member of an asset bundle).
// A file is a 20-byte big-endian header, a metadata block describing the types and the
// objects it holds, and the objects' data. InitializeRead validates the header and parses
// the metadata into memory once; ReadObject later fills one already produced object from
// its data on demand (plain, byte-swapped or converting read). The engine never writes
// these files (Tools/SerializedFileWriter does, for tests and data builds).
//
// Sections: records, the file (set-up, queries, reading objects, life).
//
// Formats: every version up to 17 but 1. Bundles are downloaded, so nothing in a file is
// trusted: every count is checked against the metadata bytes left before anything is
// allocated, every index against its table, every object range against the data; a
// malformed file is refused (-1), never half-parsed. Objects must start at multiples of 4
// of the stream, as alignment inside them counts from the stream start, and the object
// table must be strictly ascending by local ID (lookups are binary searches).
//
// Threads: no lock of its own. One file is used by one thread at a time (the persistent
// manager sees to it); only the reference count is atomic.

#include <stdint.h>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/Serialize/CachedReader.h"
#include "Runtime/Objects/Serialize/ResourceImage.h"

class CacheReaderBase;
class ConvertingReadPlan;
class Object;
class TypeTree;
struct TypeRecord;

// [SECTION] Records
// One entry of the file's type list, or one added while the metadata was parsed.
struct SerializedType
{
    enum : int32_t { kLayoutUnknown = -1, kLayoutEqual = 0, kLayoutDiffers = 1 };

    const TypeRecord* type = nullptr;  // null for a script type of an older file until an object names it
    uint32_t scriptID[4] = {};
    uint32_t oldTypeHash[4] = {};
    bool isStripped = false;
    bool treeDescribesClass = true;    // cleared where an older file's object re-assigned the entry
    int16_t scriptTypeIndex = -1;      // into the script types; -1 none
    TypeTree* typeTree = nullptr;      // owned, label TypeTree; null without trees
    int32_t layoutState = kLayoutUnknown;  // the stored tree against the class's current one
    ConvertingReadPlan* readPlan = nullptr;  // owned, label TypeTree; made by the first converting read
    int32_t sourceIndex = -1;          // the entry this one was made from while parsing; -1 none

    // The class's ID, -1 without a class.
    int32_t GetClassID() const;
};

struct SerializedObjectInfo
{
    int64_t localID;
    uint32_t byteStart;  // from the file start, the data offset added
    uint32_t byteSize;
    uint32_t typeIndex;  // into the types
};

// A script as the file names it: file index 0 is this file, n > 0 external n - 1.
struct ScriptTypeReference
{
    int32_t fileIndex = -1;
    int64_t localID = 0;
};

struct FileIdentifier
{
    core::string path;
    int32_t type = 0;
    uint32_t guid[4] = {};
};

// Externals: blocks of 1024 entries, so an entry never moves once added.
class FileIdentifierBlockArray
{
public:
    enum { kBlockSize = 1024 };

    explicit FileIdentifierBlockArray(MemLabelIdentifier label);
    ~FileIdentifierBlockArray();
    FileIdentifierBlockArray(const FileIdentifierBlockArray&) = delete;
    FileIdentifierBlockArray& operator=(const FileIdentifierBlockArray&) = delete;

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    FileIdentifier& operator[](size_t i) { return m_Blocks[i / kBlockSize][i % kBlockSize]; }
    const FileIdentifier& operator[](size_t i) const { return m_Blocks[i / kBlockSize][i % kBlockSize]; }
    void push_back(const FileIdentifier& entry);
    // Grows to n entries (new ones empty); never shrinks.
    void grow(size_t n);
    void clear();

private:
    MemLabelIdentifier m_Label;
    dynamic_array<FileIdentifier*> m_Blocks;
    size_t m_Size;
};

// [SECTION] The file
class SerializedFile
{
public:
    enum InitializeResult : int
    {
        kInitializeSucceeded = 0,
        kInitializeInvalidFile = -1,
        kInitializeVersionTooNew = 1,  // format version above 17: nothing else is read
        kInitializeFileTooLarge = 2,   // 2^32 bytes or more: logged
    };
    enum : int32_t { kMaximumFormatVersion = 17, kPlatformUnknown = -2, kPlayerPlatform = 9 };
    enum : uint32_t { kHeaderSize = 20 };

    // Made with MORVA_NEW(SerializedFile, label)(label) and destroyed by Release; the label
    // is also that of the file's tables.
    explicit SerializedFile(MemLabelIdentifier label = kMemSerialization);
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // [SECTION] Set-up
    // Opens the path through a FileCacherRead with blocks of cacheBlockSize bytes (the cache
    // count is not used: two blocks), validates the header and parses the metadata.
    // fileStart and fileEnd bound the file inside its stream (0 and -1: the whole stream).
    // options: TransferFlags; 0x200 presets byte swapping (the header decides), 0x01000000
    // marks a built-in resources file; 0x100 is always added. The file owns the images from
    // here on, whatever the result. Answers an InitializeResult; on anything but 0 the
    // caller releases the file.
    int InitializeRead(const char* path, const ResourceImageGroup& images, size_t cacheBlockSize, int cacheCount,
                       uint32_t options, uint64_t fileStart = 0, int64_t fileEnd = -1);

    // [SECTION] Queries
    // False for an unknown local ID. The script type's reference, or file index -1 and
    // local ID 0 without one.
    bool GetProduceData(int64_t localID, const TypeRecord** outClass, ScriptTypeReference* outScript,
                        MemLabelIdentifier* outLabel) const;
    bool HasObject(int64_t localID) const { return FindObject(localID) != nullptr; }
    // Null for an unknown ID.
    const TypeRecord* GetClassOfObject(int64_t localID) const;
    // For IDs known to exist.
    const TypeRecord* GetClassOfObjectUnchecked(int64_t localID) const;
    // Local IDs, in table order, of the objects whose class has a factory.
    void GetProducibleObjectIDs(dynamic_array<int64_t>& out) const;
    // The last table entry's local ID; 0 for an empty table.
    int64_t GetHighestObjectID() const;

    void AddExternal(const FileIdentifier& external) { m_Externals.push_back(external); }
    const FileIdentifierBlockArray& GetExternals() const { return m_Externals; }
    const dynamic_array<ScriptTypeReference>& GetScriptTypes() const { return m_ScriptTypes; }
    const dynamic_array<SerializedType>& GetTypes() const { return m_Types; }
    const dynamic_array<SerializedObjectInfo>& GetObjects() const { return m_Objects; }

    bool IsSwapped() const { return m_Swapped != 0; }
    bool HasTypeTrees() const { return m_HasTypeTrees != 0; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    uint32_t GetOptions() const { return m_Options; }
    uint64_t GetFileStart() const { return m_FileStart; }
    uint64_t GetFileEnd() const { return m_FileEnd; }
    const core::string& GetPath() const { return m_Path; }
    const ResourceImageGroup& GetResourceImages() const { return m_ResourceImages; }

    // The label objects of this file are produced in: BaseObject, or the scene's.
    MemLabelIdentifier GetObjectMemoryLabel() const { return m_ObjectMemoryLabel; }
    void SetObjectMemoryLabel(MemLabelIdentifier label) { m_ObjectMemoryLabel = label; }

    // Set and read by the persistent manager only.
    bool GetKeepLoaded(int marker) const { return m_KeepLoaded[marker & 1] != 0; }
    void SetKeepLoaded(int marker, bool keep) { m_KeepLoaded[marker & 1] = keep ? 1 : 0; }

    // The user data of every object transfer of this file: a PPtrReferenceMapper that
    // converts references instead of the persistent manager (tests, tools); null by default.
    void SetTransferUserData(void* userData) { m_TransferUserData = userData; }

    // [SECTION] Reading objects
    // Fills an already produced object from its data. mode 1 adds option 0x800000 (the
    // persistent manager always passes 1); persistent sets or clears the object's
    // persistent bit. outTypeTree receives the type's stored tree (null without one),
    // outConverted whether the converting read ran; either may be null. An unknown local ID
    // changes nothing. A read that takes another number of bytes than stored is reported
    // and the object keeps what was read.
    void ReadObject(int64_t localID, int mode, bool persistent, const TypeTree** outTypeTree, bool* outConverted,
                    Object& object);

    // [SECTION] Life
    void Retain() { __atomic_add_fetch(&m_RefCount, 1, __ATOMIC_RELAXED); }
    // At 0 the file is destroyed.
    void Release();
    int32_t GetRefCount() const { return __atomic_load_n(&m_RefCount, __ATOMIC_RELAXED); }

private:
    ~SerializedFile();

    struct MetadataParser;
    friend struct MetadataParser;

    int ReadHeader();
    bool ReadMetadata(const uint8_t* metadata, size_t size, uint32_t formatVersion, uint32_t dataOffset,
                      uint64_t objectLimit);
    bool PatchObsoleteClassIDs();
    // The first entry with that class ID (-1 for none), stripped flag and script type index
    // (and, with a source, whose source has the class ID); else a new entry, which copies
    // the source's tree and hash when the source's hash is not zero.
    int FindOrCreateType(int32_t classID, bool stripped, int16_t scriptTypeIndex, int sourceIndex);
    bool ExtractScriptReference(const SerializedType& type, uint64_t objectPosition, uint32_t byteSize,
                                ScriptTypeReference* out);
    const SerializedObjectInfo* FindObject(int64_t localID) const;
    void ReportSizeMismatch(const SerializedType& type, Object& object, uint64_t read, uint32_t expected) const;

    MemLabelIdentifier m_Label;
    dynamic_array<SerializedType> m_Types;
    MemLabelIdentifier m_ObjectMemoryLabel;
    uint64_t m_FileStart;
    uint64_t m_FileEnd;
    dynamic_array<SerializedObjectInfo> m_Objects;
    uint8_t m_Swapped;
    uint8_t m_KeepLoaded[2];
    uint32_t m_Options;
    uint8_t m_HasTypeTrees;
    int32_t m_TargetPlatform;
    dynamic_array<ScriptTypeReference> m_ScriptTypes;
    FileIdentifierBlockArray m_Externals;
    CacheReaderBase* m_Reader;  // a FileCacherRead, label File
    // The block the last object's read ended in, still locked for the next object: objects
    // are small and mostly read in file order. Let go of before any other use of m_Reader.
    CachedReaderKeptBlock m_KeptBlock;
    ResourceImageGroup m_ResourceImages;
    int32_t m_RefCount;
    core::string m_Path;
    void* m_TransferUserData;
    uint64_t m_TreeCopyBudget;  // tree bytes that parsing may still copy into new entries
};
