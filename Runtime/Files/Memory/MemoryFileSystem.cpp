/*
 * Keeps files and directories as nodes in one map sorted by normalised path, where a node without
 * data is a directory. Path operations turn the path into a key with MakeKey and look the node up
 * under m_Mutex. Open wraps the node's data in a MemoryFile and stores it in the entry; reads,
 * writes and seeks then go straight to that file, and Close deletes it before working out the
 * node's state again from the data's reference count. Copy shares data between nodes, and the next
 * Open for writing separates them. Delete, Move and Enumerate rely on the key order to walk a
 * directory's members as a range.
 */
#include "Runtime/Files/Memory/MemoryFileSystem.h"

#include <string.h>

#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/Memory/MemoryFile.h"
#include "Runtime/Files/Memory/MemoryFileData.h"

namespace
{
    // A node holds one of these values at a time; they are compared, not combined as bits. The
    // checks that refuse an operation test only for kNodeWriting, so idle and reading nodes are
    // treated alike by them.
    enum NodeState : int32_t
    {
        kNodeReading = 1,
        kNodeWriting = 2,
        kNodeIdle = 8,
    };

    // Changes A to Z only and leaves other bytes alone, so a key has the same length as its
    // spelling. Move relies on this when it cuts a spelling at a key's length.
    char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

    // Compares bytes without regard to path components: "dir2/a" begins with "dir". Callers that
    // mean "inside" must also look at the character after the prefix.
    bool BeginsWith(const core::string& text, const core::string& prefix)
    {
        return text.size() >= prefix.size() && memcmp(text.data(), prefix.data(), prefix.size()) == 0;
    }

    // A key below the directory key: the rule of the listings (keys are already lower case).
    bool IsInsideDirectory(const core::string& key, const core::string& directory)
    {
        if (!BeginsWith(key, directory))
            return false;
        // For directory "d", "d/a" is inside and "d.txt" is not. The empty key is the root and
        // holds everything. The order of the tests matters: the first two keep the index
        // expressions after them from reading an empty directory or past the end of key.
        return directory.empty() || key.size() == directory.size() || key[directory.size()] == '/' ||
               directory[directory.size() - 1] == '/';
    }
}

// A node owns one reference to its data, which FreeNode gives back.
struct MemoryFileSystem::Node
{
    MemoryFileData* data = nullptr;  // null: a directory
    DateTime modified;
    int32_t state = kNodeIdle;
    uint32_t flags = 0;
    bool shared = false;             // data shared by Copy: duplicate before writing
    core::string name{kMemFile};     // the spelling, kept only when it differs from the key
};

struct MemoryFileSystem::NodeMap
{
    // The map holds bare pointers. Erasing an entry does not free its node, so each erase has to
    // go with a FreeNode.
    std::map<core::string, Node*, std::less<core::string>,
             LabelledAllocator<std::pair<const core::string, Node*>, kMemFile>>
        nodes;
};

MemoryFileSystem::MemoryFileSystem(const char* prefix)
    : m_Nodes(MORVA_NEW(NodeMap, kMemFile)()), m_Prefix(prefix != nullptr ? prefix : "", kMemFile)
{
    // "mem:/" is stored as "mem:", so code that joins the prefix to a key adds the '/' itself.
    if (!m_Prefix.empty() && m_Prefix[m_Prefix.size() - 1] == '/')
        m_Prefix.erase(m_Prefix.size() - 1);
    // The root is a node under the empty key, so lookups of "mem:/" succeed like those of any
    // other directory. Delete and Move refuse the empty key.
    CreateNode(core::string(kMemFile), core::string(kMemFile), false);  // the root
}

MemoryFileSystem::~MemoryFileSystem()
{
    for (auto& pair : m_Nodes->nodes)
        FreeNode(pair.second);
    MORVA_DELETE(m_Nodes, kMemFile);
}

// [SECTION] Nodes

void MemoryFileSystem::MakeKey(const char* path, core::string& key, core::string* spelling) const
{
    if (path == nullptr)
        path = "";
    const char* found = m_Prefix.empty() ? nullptr : strstr(path, m_Prefix.c_str());
    const char* rest = found != nullptr ? found + m_Prefix.size() : path;
    while (*rest == '/')
        ++rest;
    size_t length = strlen(rest);
    // Only one '/' is dropped, so "d//" gives the key "d/". This is why Enumerate and
    // IsInsideDirectory allow for a key that ends in '/'.
    if (length != 0 && rest[length - 1] == '/')
        --length;
    key.assign(rest, length);
    if (spelling != nullptr)
        spelling->assign(rest, length);
    for (size_t i = 0; i < length; ++i)
        key[i] = AsciiLower(key[i]);
}

// The caller must hold m_Mutex, and the pointer is good only while it stays held, since Delete or
// Move may free the node afterwards. MakeKey reads no nodes and may run before the lock is taken.
MemoryFileSystem::Node* MemoryFileSystem::FindNodeByKey(const core::string& key)
{
    auto it = m_Nodes->nodes.find(key);
    return it != m_Nodes->nodes.end() ? it->second : nullptr;
}

MemoryFileSystem::Node* MemoryFileSystem::FindNode(const char* path)
{
    core::string key(kMemFile);
    MakeKey(path, key, nullptr);
    return FindNodeByKey(key);
}

// The caller holds m_Mutex and has checked that the key is absent; an existing entry's pointer
// would be overwritten without being freed. Copy and Move pass false for asFile and then give the
// new node its data themselves.
MemoryFileSystem::Node* MemoryFileSystem::CreateNode(const core::string& key, const core::string& spelling, bool asFile)
{
    Node* node = MORVA_NEW(Node, kMemFile)();
    if (asFile)
        node->data = MORVA_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, kMemoryFileBlockSize);
    if (spelling != key)
        node->name = spelling;
    m_Nodes->nodes[core::string(key.c_str(), key.size(), kMemFile)] = node;
    return node;
}

// Does not touch the map; the caller erases the entry. Data still used by an open file or another
// node outlives this call, because only the node's own reference is given back.
void MemoryFileSystem::FreeNode(Node* node)
{
    if (node->data != nullptr)
        node->data->Release();
    MORVA_DELETE(node, kMemFile);
}

// [SECTION] Opening and the open file's operations

bool MemoryFileSystem::Open(FileSystemEntry& entry, int mode, uint32_t)
{
    MemoryFile* file = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        core::string key(kMemFile), spelling(kMemFile);
        MakeKey(entry.m_Path, key, &spelling);
        Node* node = FindNodeByKey(key);
        if (mode == kFileOpenRead)
        {
            // Readers do not exclude one another, and none are counted here; Close tells from the
            // data's reference count when the last one has gone.
            if (node == nullptr || (node->data != nullptr && node->state == kNodeWriting))
                return false;
            node->state = kNodeReading;
            file = MORVA_NEW(MemoryFile, kMemFile)(kMemFile, node->data, kFileOpenRead);
        }
        else if (mode == kFileOpenWrite || mode == kFileOpenReadWrite || mode == kFileOpenAppend)
        {
            // All three writing modes create a missing file. The node stays even if a later step
            // of this call fails.
            if (node == nullptr)
                node = CreateNode(key, spelling, true);
            if (node->data == nullptr || node->state == kNodeWriting)
                return false;
            // Shared data is replaced by a private copy before the first write. Clone comes before
            // Release so that a failed copy leaves the node as it was. The other node keeps its
            // mark and duplicates too when it is next opened for writing. Readers that were
            // already open stay on the old object.
            if (node->shared)
            {
                MemoryFileData* copy = node->data->Clone();
                if (copy == nullptr)
                    return false;
                node->data->Release();
                node->data = copy;
                node->shared = false;
            }
            // Kept so that a failed truncate or seek can restore it. Otherwise the node would stay
            // marked as writing and refuse later opens.
            const int32_t previous = node->state;
            node->state = kNodeWriting;
            file = MORVA_NEW(MemoryFile, kMemFile)(kMemFile, node->data, mode);
            // Write empties the file, append starts at its end, and read-write leaves both content
            // and position alone. Emptying acts on the data object itself, so readers open on it
            // see it shrink too.
            const bool positioned = mode == kFileOpenWrite   ? file->SetLength(0)
                                    : mode == kFileOpenAppend ? file->Seek(0, kFileSeekEnd)
                                                              : true;
            if (!positioned)
            {
                MORVA_DELETE(file, kMemFile);
                node->state = previous;
                return false;
            }
        }
        else
        {
            return false;
        }
    }
    if (!file->IsOpen())
    {
        MORVA_DELETE(file, kMemFile);
        entry.m_ErrorCode = kFileErrorFailed;
        return false;
    }
    // Stored as an IFile pointer because OpenFileOf casts it back to exactly that type.
    entry.m_File = static_cast<IFile*>(file);
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
    return true;
}

namespace
{
    IFile* OpenFileOf(const FileSystemEntry& entry) { return static_cast<IFile*>(entry.m_File); }
}

// Like the other operations on an open file, this neither looks up the node nor takes m_Mutex. An
// entry therefore keeps working on its data after Delete or Move has removed the node.
bool MemoryFileSystem::ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr && file->ReadAt(position, size, buffer, bytesRead);
}

bool MemoryFileSystem::Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr && file->Read(size, buffer, bytesRead);
}

bool MemoryFileSystem::WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* data,
                               uint64_t* bytesWritten)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr && file->WriteAt(position, size, data, bytesWritten);
}

bool MemoryFileSystem::Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr && file->Write(size, data, bytesWritten);
}

bool MemoryFileSystem::Seek(FileSystemEntry& entry, int64_t offset, int origin)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t MemoryFileSystem::GetPosition(FileSystemEntry& entry)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr ? file->GetPosition() : 0;
}

bool MemoryFileSystem::SetLength(FileSystemEntry& entry, uint64_t size)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr && file->SetLength(size);
}

bool MemoryFileSystem::Close(FileSystemEntry& entry)
{
    bool wasWriting = false;
    if (IFile* file = OpenFileOf(entry))
    {
        MemoryFile* memoryFile = static_cast<MemoryFile*>(file);
        // The mode has to be read before the file is deleted. The deletion in turn has to come
        // before the count is examined below, or the closing file's own reference would still be
        // included.
        wasWriting = memoryFile->GetMode() != kFileOpenRead;
        MORVA_DELETE(memoryFile, kMemFile);
        entry.m_ErrorCode = kFileErrorNone;
        entry.m_File = nullptr;
    }
    Mutex::AutoLock lock(m_Mutex);
    // The path may no longer have a node if the file was deleted or moved while open, and closing
    // still succeeds. With one writer and one reader on unshared data the count is 3: closing the
    // writer leaves 2 and the node reading, closing the reader leaves 1 and the node idle.
    Node* node = FindNode(entry.m_Path);
    if (node == nullptr)
        return true;
    // Idle once no open file shares the node's data any more; readers that stay open after
    // the writer has gone keep it open for reading only.
    if (node->data == nullptr || node->data->GetReferenceCount() == 1)
        node->state = kNodeIdle;
    else if (wasWriting && node->state == kNodeWriting)
        node->state = kNodeReading;
    return true;
}

uint64_t MemoryFileSystem::GetSize(FileSystemEntry& entry)
{
    if (IFile* file = OpenFileOf(entry))
        return file->GetSize();
    // The data's own lock is taken while m_Mutex is held, here and in Open. Code that already
    // holds a data lock must not call into the file system, or two threads could deadlock.
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNode(entry.m_Path);
    return node != nullptr && node->data != nullptr ? node->data->GetSize() : 0;
}

// [SECTION] Paths

bool MemoryFileSystem::IsPathHandled(const char* path) const
{
    // "x/mem:/a" is handled here but is not absolute for IsAbsolutePath, which wants the prefix at
    // the start. The test for an empty prefix is needed because strstr finds an empty string in
    // any path.
    return path != nullptr && !m_Prefix.empty() && strstr(path, m_Prefix.c_str()) != nullptr;
}

core::string MemoryFileSystem::ToAbsolutePath(const char* path)
{
    return AppendPathName(m_Prefix, core::string(path != nullptr ? path : ""));
}

bool MemoryFileSystem::IsAbsolutePath(const char* path)
{
    return path != nullptr && strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

bool MemoryFileSystem::GetParentDirectory(const char* path, core::string& parent)
{
    // The parent is filled in whatever the result, which only says whether that path has a node.
    // It can be false for an existing file, as files may be created without their directory.
    parent = DeleteLastPathNameComponent(core::string(path != nullptr ? path : ""));
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(parent.c_str()) != nullptr;
}

const char* MemoryFileSystem::GetLastPathComponent(const char* path)
{
    // The leading :: picks the free function; without it the call would find this member and
    // recurse without end.
    return ::GetLastPathComponent(path != nullptr ? path : "");
}

bool MemoryFileSystem::IsDirectory(FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNode(entry.m_Path);
    return node != nullptr && node->data == nullptr;
}

bool MemoryFileSystem::HasFileFlag4(FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNode(entry.m_Path);
    return node != nullptr && (node->flags & 4) != 0;
}

bool MemoryFileSystem::IsSymLink(FileSystemEntry&)
{
    return false;
}

DateTime MemoryFileSystem::GetLastModified(FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNode(entry.m_Path);
    return node != nullptr ? node->modified : DateTime();
}

bool MemoryFileSystem::IsLocked(FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNode(entry.m_Path);
    return node != nullptr && node->data != nullptr && node->state == kNodeWriting;
}

bool MemoryFileSystem::SetFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t values)
{
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNode(entry.m_Path);
    if (node == nullptr)
        return false;
    // The mask only clears bits, and values are added unmasked: flags 6 with mask 2 and values 1
    // give 1 | 4 = 5.
    node->flags = values | (node->flags & ~mask);
    return true;
}

bool MemoryFileSystem::CreateAsFile(FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    core::string key(kMemFile), spelling(kMemFile);
    MakeKey(entry.m_Path, key, &spelling);
    // A file or a directory under the key refuses the call, as does one whose name differs only in
    // case.
    if (FindNodeByKey(key) != nullptr)
        return false;
    CreateNode(key, spelling, true);
    return true;
}

bool MemoryFileSystem::CreateAsDirectory(FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    core::string key(kMemFile), spelling(kMemFile);
    MakeKey(entry.m_Path, key, &spelling);
    if (FindNodeByKey(key) != nullptr)
        return false;
    CreateNode(key, spelling, false);
    return true;
}

bool MemoryFileSystem::Delete(FileSystemEntry& entry, bool recursive)
{
    core::string key(kMemFile);
    MakeKey(entry.m_Path, key, nullptr);
    if (key.empty())
        return false;
    Mutex::AutoLock lock(m_Mutex);
    auto& nodes = m_Nodes->nodes;
    auto self = nodes.find(key);
    if (self == nodes.end())
        return false;
    if (self->second->data == nullptr)
    {
        // '.' sorts before '/', so "d.txt" lies between "d" and "d/a". The walk has to step over
        // such siblings rather than stop at them.
        for (auto it = std::next(self); it != nodes.end() && BeginsWith(it->first, key);)
        {
            // Reached on the first neighbour, before anything has been freed, so a refused delete
            // changes nothing.
            if (!recursive)
                return false;
            if (it->first.size() == key.size() || it->first[key.size()] == '/')
            {
                FreeNode(it->second);
                // Erasing from a map invalidates only the erased iterator, so self stays usable
                // for the final removal.
                it = nodes.erase(it);
            }
            else
            {
                ++it;  // a sibling such as "d.txt" of "d"
            }
        }
    }
    // Open files do not prevent deletion; they hold their own references and keep the bytes until
    // they close.
    FreeNode(self->second);
    nodes.erase(self);
    return true;
}

bool MemoryFileSystem::DeleteRecursive(FileSystemEntry&)
{
    return false;
}

bool MemoryFileSystem::ResolveRealPath(FileSystemEntry&, FileSystemEntry&)
{
    return false;
}

bool MemoryFileSystem::Lock(FileSystemEntry&, int)
{
    return false;
}

bool MemoryFileSystem::ReservedAccessQuery(FileSystemEntry&, uint32_t)
{
    return false;
}

bool MemoryFileSystem::Touch(FileSystemEntry&)
{
    return false;
}

bool MemoryFileSystem::Exists(FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(entry.m_Path) != nullptr;
}

// [SECTION] Copy, move and listing

bool MemoryFileSystem::Copy(FileSystemEntry& from, FileSystemEntry& to)
{
    Mutex::AutoLock lock(m_Mutex);
    Node* source = FindNode(from.m_Path);
    // A source open for writing is refused because the shared mark is checked only when a file is
    // opened. A writer already at work would change the copy as well.
    if (source == nullptr || source->data == nullptr || source->state == kNodeWriting)
        return false;
    core::string key(kMemFile), spelling(kMemFile);
    MakeKey(to.m_Path, key, &spelling);
    Node* destination = FindNodeByKey(key);
    if (destination == source)
        return true;
    if (destination == nullptr)
        destination = CreateNode(key, spelling, false);
    // No bytes are copied, only a reference is added. The destination's own modified time and
    // flags stay as they are.
    source->data->Retain();
    if (destination->data != nullptr)
        destination->data->Release();
    destination->data = source->data;
    // Both sides are marked: writing either one must leave the other as it was.
    destination->shared = true;
    source->shared = true;
    return true;
}

bool MemoryFileSystem::Move(FileSystemEntry& from, FileSystemEntry& to)
{
    core::string fromKey(kMemFile), toKey(kMemFile), toSpelling(kMemFile);
    MakeKey(from.m_Path, fromKey, nullptr);
    if (fromKey.empty())
        return false;
    MakeKey(to.m_Path, toKey, &toSpelling);

    Mutex::AutoLock lock(m_Mutex);
    auto& nodes = m_Nodes->nodes;
    Node* target = FindNodeByKey(toKey);
    if (target != nullptr && target->data == nullptr)
        return false;  // an existing directory
    auto sourceIt = nodes.find(fromKey);
    if (sourceIt == nodes.end())
        return false;
    Node* source = sourceIt->second;
    // Keys ignore case, so renaming "A.bin" to "a.bin" finds the source as its own target and is
    // refused.
    if (target == source || (target != nullptr && target->state == kNodeWriting))
        return false;
    // "d" may move to "d2" but not to "d/x"; the '/' test tells the two apart.
    if (source->data == nullptr && toKey.size() > fromKey.size() && BeginsWith(toKey, fromKey) &&
        toKey[fromKey.size()] == '/')
        return false;  // into itself

    // What moves: the source, then its members in key order, each with the rest of its
    // path (in its own spelling) after the source's name.
    struct Moving
    {
        core::string key;
        core::string rest;
    };
    // The keys are copied out first because the moving loop inserts into and erases from the same
    // map, which would disturb a walk over it. It also means every refusal happens before the
    // first change.
    LabelledVector<Moving, kMemFile> moving;
    if (source->data != nullptr && source->state == kNodeWriting)
        return false;
    moving.push_back(Moving{ fromKey, core::string(kMemFile) });
    if (source->data == nullptr)
    {
        core::string below = fromKey + "/";
        for (auto it = nodes.lower_bound(below); it != nodes.end() && BeginsWith(it->first, below); ++it)
        {
            if (it->second->data != nullptr && it->second->state == kNodeWriting)
                return false;
            const core::string& spelled = it->second->name.empty() ? it->first : it->second->name;
            // Moving "dir" to "New", a member spelled "Dir/Sub/A.bin" leaves the rest "/Sub/A.bin"
            // and becomes "New/Sub/A.bin" under the key "new/sub/a.bin". The source itself has an
            // empty rest and takes the new spelling alone.
            moving.push_back(Moving{ it->first, spelled.substr(fromKey.size()) });
        }
    }

    for (const Moving& item : moving)
    {
        auto oldIt = nodes.find(item.key);
        if (oldIt == nodes.end())
            continue;
        Node* old = oldIt->second;
        const core::string newSpelling = toSpelling + item.rest;
        core::string newKey(newSpelling.c_str(), newSpelling.size(), kMemFile);
        for (size_t i = 0; i < newKey.size(); ++i)
            newKey[i] = AsciiLower(newKey[i]);
        Node* moved = FindNodeByKey(newKey);
        // A node already at the new key is reused: its old data is released and its name is set
        // again, or emptied when key and spelling agree.
        if (moved != nullptr)
        {
            if (moved->data != nullptr)
                moved->data->Release();
            moved->shared = false;
            moved->name = newSpelling != newKey ? newSpelling : core::string(kMemFile);
        }
        else
        {
            moved = CreateNode(newKey, newSpelling, false);
        }
        // The node's reference passes over with the pointer, so there is no Retain, and clearing
        // the old pointer keeps FreeNode from releasing it. The open state is not carried over; a
        // node created above starts idle.
        moved->data = old->data;
        moved->modified = old->modified;
        moved->flags = old->flags;
        moved->shared = old->shared;
        old->data = nullptr;  // now the moved node's
        nodes.erase(oldIt);
        FreeNode(old);
    }
    return true;
}

bool MemoryFileSystem::Enumerate(FileSystemEntry& entry, FileEntryInfoList& list, bool recursive, void*,
                                 uint32_t filterFlags)
{
    core::string key(kMemFile);
    MakeKey(entry.m_Path, key, nullptr);
    const bool absolute = IsAbsolutePath(entry.m_Path);

    Mutex::AutoLock lock(m_Mutex);
    auto& nodes = m_Nodes->nodes;
    // For the root this steps past the root's own empty key, so the root is not listed in itself.
    auto it = nodes.upper_bound(key);
    if (!key.empty())
    {
        // The directory needs a node of its own: if only "d/x" was created, listing "d" fails.
        if (nodes.find(key) == nodes.end())
            return false;
        // Members are contiguous in key order from the first key inside the directory.
        if (key[key.size() - 1] != '/')
            it = nodes.lower_bound(key + "/");
    }
    // For "d" the rest starts at index 2: "d/sub" leaves "sub" and is listed, while "d/sub/a"
    // leaves "sub/a" and is skipped unless recursive.
    const size_t restStart = key.empty() || key[key.size() - 1] == '/' ? key.size() : key.size() + 1;
    // The loop ends at the first key outside the directory. Starting at "d.txt" would end it
    // before "d/a" was reached, hence the lower_bound above.
    for (; it != nodes.end() && IsInsideDirectory(it->first, key); ++it)
    {
        if (!recursive && strchr(it->first.c_str() + restStart, '/') != nullptr)
            continue;
        const Node* node = it->second;
        const core::string& spelled = node->name.empty() ? it->first : node->name;
        FileEntryInfo info = {};
        // Paths come back in the form of the request: with the prefix for an absolute path,
        // otherwise relative to the root, not to the listed directory.
        if (absolute)
            CopyFileSystemPath(info.path, (m_Prefix + "/" + spelled).c_str());
        else
            CopyFileSystemPath(info.path, spelled.c_str());
        info.isDirectory = node->data == nullptr;
        info.modified = node->modified;
        // Filtering out a directory hides only its own entry; a recursive listing still visits its
        // members.
        if (IsEntryFilteredOut(::GetLastPathComponent(info.path), info.isDirectory != 0, filterFlags))
            continue;
        list.push_back(info);
    }
    return true;
}
