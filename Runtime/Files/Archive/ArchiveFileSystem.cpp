/*
 * Turns paths into nodes of archives and reads those nodes' bytes through the archives' readers.
 * Adding a reader enters its nodes into one shared key map; lookups go from path to key to that
 * map under the handler's mutex. Opening an entry hangs an ArchiveReadFile on it, which serves
 * later reads and seeks without touching the map. The map only borrows readers and nodes, so a
 * reader must be removed before its last reference goes.
 */
#include "Runtime/Files/Archive/ArchiveFileSystem.h"

#include <string.h>

#include <map>

#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"

namespace
{
    // Both pointers are borrowed: node points into the reader's own node list, so that list must
    // not change or move while its keys are in the map.
    struct NodeRef
    {
        ArchiveStorageReader* reader;
        const ArchiveNode* node;
    };

    // Enumerate needs the sorted order: it finds the members of a directory as one unbroken run of
    // keys.
    template<class Value>
    using StringMap = std::map<core::string, Value, std::less<core::string>,
                               LabelledAllocator<std::pair<const core::string, Value>, kMemFile>>;

    // An empty prefix matches nothing here, so a handler without a mount prefix, or a reader
    // without a mount directory, does not claim every path.
    bool BeginsWith(const char* text, const core::string& prefix)
    {
        return !prefix.empty() && strncmp(text, prefix.c_str(), prefix.size()) == 0;
    }

    // Unlike the overload above, an empty prefix matches every text; Enumerate relies on that when
    // it lists the top level.
    bool BeginsWith(const core::string& text, const core::string& prefix)
    {
        return text.size() >= prefix.size() && memcmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
    }

    // Archive records are never hidden or links: only the filter's name rules apply to
    // them, beside the bits that drop every file or every directory.
    bool IsArchiveRecordFilteredOut(const char* name, bool isDirectory, uint32_t filterFlags)
    {
        if ((filterFlags & kEnumerateSkipVisibleFiles) && !isDirectory)
            return true;
        if ((filterFlags & kEnumerateSkipVisibleDirectories) && isDirectory)
            return true;
        return IsEntryFilteredOut(name, isDirectory, filterFlags & (kEnumerateSkipIgnoredNames | kEnumerateSkipTemporaryFiles));
    }

    void ZeroCount(uint64_t* count)
    {
        if (count != nullptr)
            *count = 0;
    }
}

struct ArchiveFileSystem::Tables
{
    StringMap<ArchiveStorageReader*> mountedArchives;  // one reference each
    StringMap<NodeRef> nodes;
};

// [SECTION] ArchiveReadFile

ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode* node)
    : m_Reader(reader), m_Node(node), m_Position(0)
{
    m_Reader->Retain();
    m_Reader->OpenStorage();
}

ArchiveReadFile::~ArchiveReadFile()
{
    Close();
}

// The destructor calls this too, so clearing m_Reader keeps the storage count and the reference
// from being given back twice. CloseStorage comes before Release because Release may destroy the
// reader.
bool ArchiveReadFile::Close()
{
    if (m_Reader != nullptr)
    {
        m_Reader->CloseStorage();
        m_Reader->Release(kMemFile);
        m_Reader = nullptr;
    }
    return true;
}

uint64_t ArchiveReadFile::GetSize()
{
    return m_Node->size;
}

// Reads no further than the node's end. In a node of 100 bytes, position 90 with size 20 reads 10
// bytes, position 100 succeeds with a count of 0, and position 101 fails and leaves m_Position
// alone.
bool ArchiveReadFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    ZeroCount(bytesRead);
    if (m_Reader == nullptr || position > m_Node->size)
        return false;
    const uint64_t left = m_Node->size - position;
    const uint64_t count = size < left ? size : left;
    m_Position = position;
    // Nothing to read at the end: the data space may end there too, where the reader fails.
    if (count == 0)
        return true;
    uint64_t read = 0;
    // Node offsets count from the start of the reader's data space, so the position inside the
    // node is added.
    const bool ok = m_Reader->Read(m_Node->offset + position, count, buffer, &read);
    if (ok)
    {
        m_Position = position + read;
        if (bytesRead != nullptr)
            *bytesRead = read;
    }
    return ok;
}

bool ArchiveReadFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool ArchiveReadFile::WriteAt(uint64_t, uint64_t, const void*, uint64_t* bytesWritten)
{
    ZeroCount(bytesWritten);
    return false;
}

bool ArchiveReadFile::Write(uint64_t, const void*, uint64_t* bytesWritten)
{
    ZeroCount(bytesWritten);
    return false;
}

// With a size of 100 and m_Position at 50, an offset of 10 gives 90 from the end, 60 from the
// current position and 10 from the start. Negative offsets work through unsigned wrap-around: 50
// and -20 give 30.
bool ArchiveReadFile::Seek(int64_t offset, int origin)
{
    const uint64_t size = m_Node->size;
    uint64_t target;
    if (origin == kFileSeekEnd)
        target = size - uint64_t(offset);
    else if (origin == kFileSeekCurrent)
        target = m_Position + uint64_t(offset);
    else
        target = uint64_t(offset);
    // Targets before the start wrap to huge ones and fail like any beyond the end.
    if (target >= size)
        return false;
    // A failed seek never gets here and keeps the old position; in an empty node even target 0
    // fails.
    m_Position = target;
    return true;
}

// [SECTION] Archives and readers

ArchiveFileSystem::ArchiveFileSystem(const char* mountPrefix)
    : m_MountPrefix(mountPrefix != nullptr ? mountPrefix : "", kMemFile)
    , m_Readers(kMemFile)
    , m_Tables(MORVA_NEW(Tables, kMemFile)())
{
    // Cutting the slash off the prefix leaves it on the rest of a path, where ToNodeKey drops it:
    // "pack/" becomes "pack", and "pack/a/b" gives the key "a/b".
    if (!m_MountPrefix.empty() && m_MountPrefix[m_MountPrefix.size() - 1] == '/')
        m_MountPrefix.resize(m_MountPrefix.size() - 1);
}

ArchiveFileSystem::~ArchiveFileSystem()
{
    for (auto& mounted : m_Tables->mountedArchives)
        mounted.second->Release(kMemFile);
    MORVA_DELETE(m_Tables, kMemFile);
}

// The new reader's first reference passes to mountedArchives on success. It is given back here
// when the archive cannot be opened or the same path string is mounted already.
bool ArchiveFileSystem::MountArchive(const char* path, const char* nodePrefix)
{
    if (path == nullptr)
        return false;
    ArchiveStorageReader* reader = MORVA_NEW(ArchiveStorageReader, kMemFile)();
    if (reader->Open(path, 0) != kArchiveReadOk)
    {
        reader->Release(kMemFile);
        return false;
    }
    // Has to come before AddReader, which builds the map keys from this prefix.
    reader->SetNodePrefix(nodePrefix != nullptr ? nodePrefix : "");

    // The archive file may itself be found through this handler (the player data archive
    // sits in the data folder): its storage is never opened or closed under the mutex.
    bool added = false;
    {
        // AddReader locks m_Mutex again on this thread, so the mutex has to be re-entrant;
        // Enumerate needs the same when it calls IsAbsolutePath.
        Mutex::AutoLock lock(m_Mutex);
        added = m_Tables->mountedArchives.emplace(core::string(path, kMemFile), reader).second;
        if (added)
        {
            reader->SetMountDirectory(DeleteLastPathNameComponent(core::string(path)).c_str());
            AddReader(reader);
        }
    }
    // The archive file stays closed until a node is opened.
    reader->CloseStorage();
    if (!added)
        reader->Release(kMemFile);
    return added;
}

// Assigning through operator[] replaces what an earlier archive had under the same key. No
// reference is taken, so the reader has to stay alive until RemoveReader.
bool ArchiveFileSystem::AddReader(ArchiveStorageReader* reader)
{
    if (reader == nullptr)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    m_Readers.push_back(reader);
    const core::string& prefix = reader->GetNodePrefix();
    for (const ArchiveNode& node : reader->GetNodes())
    {
        // Prefix and path are joined with no separator added: "ui/" and "icon" give "ui/icon", but
        // "ui" and "icon" give "uiicon".
        core::string key(prefix);
        key += node.path;
        m_Tables->nodes[key] = NodeRef{ reader, &node };
    }
    return true;
}

// Rebuilds the keys AddReader made, so the reader's node prefix and node list must be the same as
// then. The reader is not released here.
bool ArchiveFileSystem::RemoveReader(ArchiveStorageReader* reader)
{
    Mutex::AutoLock lock(m_Mutex);
    size_t index = 0;
    while (index < m_Readers.size() && m_Readers[index] != reader)
        ++index;
    if (index == m_Readers.size())
        return true;
    // A key a later archive took over stays with it.
    const core::string& prefix = reader->GetNodePrefix();
    for (const ArchiveNode& node : reader->GetNodes())
    {
        core::string key(prefix);
        key += node.path;
        auto found = m_Tables->nodes.find(key);
        if (found != m_Tables->nodes.end() && found->second.reader == reader)
            m_Tables->nodes.erase(found);
    }
    m_Readers.erase(m_Readers.begin() + index);
    return true;
}

bool ArchiveFileSystem::HasReaders()
{
    Mutex::AutoLock lock(m_Mutex);
    return !m_Readers.empty();
}

// Takes the first reader in the list whose mount directory begins the path: "/game/data" turns
// "/game/data/level0" into "level0". A path that matches nothing is used as a key as it stands,
// less one leading slash.
core::string ArchiveFileSystem::ToNodeKey(const char* path) const
{
    const char* rest = path;
    if (BeginsWith(path, m_MountPrefix))
    {
        rest = path + m_MountPrefix.size();
    }
    else
    {
        for (const ArchiveStorageReader* reader : m_Readers)
        {
            if (BeginsWith(path, reader->GetMountDirectory()))
            {
                rest = path + reader->GetMountDirectory().size();
                break;
            }
        }
    }
    if (*rest == '/')
        ++rest;
    return core::string(rest, kMemFile);
}

// The pointers handed back are borrowed and hold only under the mutex, unless the caller retains
// the reader as Open does. They are left untouched when nothing is found.
bool ArchiveFileSystem::FindNode(const char* path, ArchiveStorageReader*& reader, const ArchiveNode*& node)
{
    auto found = m_Tables->nodes.find(ToNodeKey(path));
    if (found == m_Tables->nodes.end())
        return false;
    reader = found->second.reader;
    node = found->second.node;
    return true;
}

// [SECTION] Input and output

namespace
{
    ArchiveReadFile* OpenFileOf(FileSystemEntry& entry)
    {
        return static_cast<ArchiveReadFile*>(entry.m_File);
    }
}

bool ArchiveFileSystem::Open(FileSystemEntry& entry, int mode, uint32_t)
{
    if (mode != kFileOpenRead)
        return false;
    ArchiveStorageReader* reader = nullptr;
    const ArchiveNode* node = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (!FindNode(entry.m_Path, reader, node))
            return false;
        reader->Retain();  // kept alive past the lock: the file is opened outside it
    }
    ArchiveReadFile* file = MORVA_NEW(ArchiveReadFile, kMemFile)(reader, node);
    // The file took its own reference in its constructor, so the one from the lookup can go.
    reader->Release(kMemFile);
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
    entry.m_File = file;
    return true;
}

bool ArchiveFileSystem::ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    ArchiveReadFile* file = OpenFileOf(entry);
    if (file == nullptr)
    {
        ZeroCount(bytesRead);
        return false;
    }
    return file->ReadAt(position, size, buffer, bytesRead);
}

bool ArchiveFileSystem::Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    ArchiveReadFile* file = OpenFileOf(entry);
    if (file == nullptr)
    {
        ZeroCount(bytesRead);
        return false;
    }
    return file->Read(size, buffer, bytesRead);
}

bool ArchiveFileSystem::WriteAt(FileSystemEntry&, uint64_t, uint64_t, const void*, uint64_t* bytesWritten)
{
    ZeroCount(bytesWritten);
    return false;
}

bool ArchiveFileSystem::Write(FileSystemEntry&, uint64_t, const void*, uint64_t* bytesWritten)
{
    ZeroCount(bytesWritten);
    return false;
}

bool ArchiveFileSystem::Close(FileSystemEntry& entry)
{
    ArchiveReadFile* file = OpenFileOf(entry);
    if (file == nullptr)
        return false;
    MORVA_DELETE(file, kMemFile);
    entry.m_ErrorCode = kFileErrorNone;
    entry.m_File = nullptr;
    return true;
}

bool ArchiveFileSystem::Seek(FileSystemEntry& entry, int64_t offset, int origin)
{
    ArchiveReadFile* file = OpenFileOf(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t ArchiveFileSystem::GetPosition(FileSystemEntry& entry)
{
    ArchiveReadFile* file = OpenFileOf(entry);
    return file != nullptr ? file->GetPosition() : 0;
}

bool ArchiveFileSystem::SetLength(FileSystemEntry&, uint64_t)
{
    return false;
}

uint64_t ArchiveFileSystem::GetSize(FileSystemEntry& entry)
{
    if (ArchiveReadFile* file = OpenFileOf(entry))
        return file->GetSize();
    // The tables change while bundles mount: read them under the lock.
    Mutex::AutoLock lock(m_Mutex);
    ArchiveStorageReader* reader = nullptr;
    const ArchiveNode* node = nullptr;
    return FindNode(entry.m_Path, reader, node) ? node->size : 0;
}

// [SECTION] Paths

bool ArchiveFileSystem::IsPathHandled(const char* path) const
{
    if (path == nullptr)
        return false;
    // strstr finds the prefix anywhere in the path, not just at its start. It would match every
    // path for an empty string, hence the empty checks here and below.
    if (!m_MountPrefix.empty() && strstr(path, m_MountPrefix.c_str()) != nullptr)
        return true;
    Mutex::AutoLock lock(m_Mutex);
    for (const ArchiveStorageReader* reader : m_Readers)
    {
        const core::string& directory = reader->GetMountDirectory();
        if (!directory.empty() && strstr(path, directory.c_str()) != nullptr)
            return true;
    }
    return false;
}

core::string ArchiveFileSystem::ToAbsolutePath(const char* path)
{
    return AppendPathName(m_MountPrefix, core::string(path != nullptr ? path : ""));
}

bool ArchiveFileSystem::IsAbsolutePath(const char* path)
{
    if (path == nullptr)
        return false;
    if (BeginsWith(path, m_MountPrefix))
        return true;
    Mutex::AutoLock lock(m_Mutex);
    for (const ArchiveStorageReader* reader : m_Readers)
        if (BeginsWith(path, reader->GetMountDirectory()))
            return true;
    return false;
}

bool ArchiveFileSystem::GetParentDirectory(const char* path, core::string& parent)
{
    parent = DeleteLastPathNameComponent(core::string(path != nullptr ? path : ""));
    Mutex::AutoLock lock(m_Mutex);
    ArchiveStorageReader* reader = nullptr;
    const ArchiveNode* node = nullptr;
    return FindNode(parent.c_str(), reader, node);
}

bool ArchiveFileSystem::IsDirectory(FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    ArchiveStorageReader* reader = nullptr;
    const ArchiveNode* node = nullptr;
    return FindNode(entry.m_Path, reader, node) && (node->flags & kArchiveNodeDirectory) != 0;
}

bool ArchiveFileSystem::Exists(FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    ArchiveStorageReader* reader = nullptr;
    const ArchiveNode* node = nullptr;
    return FindNode(entry.m_Path, reader, node);
}

bool ArchiveFileSystem::Move(FileSystemEntry& from, FileSystemEntry&)
{
    from.m_ErrorCode = kFileErrorNotSupported;
    return false;
}

// Appends to list without clearing it, and succeeds with nothing appended if the listed node
// exists. Only nodes are listed, so a directory that has no node of its own does not appear.
bool ArchiveFileSystem::Enumerate(FileSystemEntry& entry, FileEntryInfoList& list, bool recursive, void*,
                                  uint32_t filterFlags)
{
    Mutex::AutoLock lock(m_Mutex);
    core::string key = ToNodeKey(entry.m_Path);
    if (!key.empty() && key[key.size() - 1] == '/')
        key.resize(key.size() - 1);
    const bool absolute = IsAbsolutePath(entry.m_Path);

    StringMap<NodeRef>& nodes = m_Tables->nodes;
    // Members of a node are the keys below "<key>/": "<key>-x" sorts among them but is
    // no member.
    core::string below(key);
    StringMap<NodeRef>::iterator it;
    if (key.empty())
    {
        if (nodes.empty())
            return false;
        it = nodes.begin();
    }
    else
    {
        if (nodes.find(key) == nodes.end())
            return false;
        below += "/";
        // Lands on the first key at or after "<key>/". Listing "a" among "a", "a-x", "a/b",
        // "a/b/c" and "a0" starts at "a/b" and stops at "a0", the first key without the prefix
        // "a/".
        it = nodes.lower_bound(below);
    }
    for (; it != nodes.end(); ++it)
    {
        const core::string& member = it->first;
        if (!BeginsWith(member, below))
            break;
        // The search starts past the prefix, so when "a" is listed "a/b" stays and "a/b/c" is
        // skipped as deeper.
        if (!recursive && member.find('/', below.size()) != core::string::npos)
            continue;
        FileEntryInfo info = {};
        core::string path;
        if (absolute)
        {
            path = it->second.reader->GetMountDirectory();
            path += "/";
        }
        path += member;
        CopyFileSystemPath(info.path, path.c_str());
        info.isDirectory = (it->second.node->flags & kArchiveNodeDirectory) != 0;
        // The leading :: is needed: the member function of the same name would hide the global
        // one, and it returns the whole path.
        if (IsArchiveRecordFilteredOut(::GetLastPathComponent(info.path), info.isDirectory != 0, filterFlags))
            continue;
        list.push_back(info);
    }
    return true;
}
