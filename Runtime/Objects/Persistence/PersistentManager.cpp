/*
 * Turns paths, file indices and object keys into open serialized files and instance IDs. A path is
 * given a file index, the index selects a stream entry, and GetStream opens the file on first use
 * and records its externals, so that file-local references can be translated both ways. The stream
 * array, both file ID maps and the path table share that index and must grow together. Nested
 * calls take the manager lock again, so it has to be re-entrant. The names of explicitly loaded
 * streams have a second lock, taken inside the first when both are needed.
 */
#include "Runtime/Objects/Persistence/PersistentManager.h"

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/AsyncReadManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Objects/BaseObjects/InstanceIDTable.h"
#include "Runtime/Objects/BaseObjects/TypeRecord.h"
#include "Runtime/Objects/Persistence/PersistentManagerInternal.h"
#include "Runtime/Objects/Serialize/SerializedFile.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TypeConversions.h"

// [SECTION] Process instance
namespace
{
    // The PersistentManager constructor sets this itself. constinit guarantees the null is in
    // place before any dynamic initialiser runs.
    constinit PersistentManager* s_PersistentManager = nullptr;

    const size_t kStreamCacheBlockSize = 7168;
    const int kDefaultCacheCount = 2;

    // Only A to Z are lowered. Paths that differ in the case of any other letter stay different
    // and get separate file indices.
    core::string ToLowerASCII(const core::string& text)
    {
        core::string lower(text.c_str(), text.size(), kMemString);
        for (char& c : lower)
        {
            if (c >= 'A' && c <= 'Z')
                c = (char)(c - 'A' + 'a');
        }
        return lower;
    }

    // Judged by the virtual name, not by the remapped file path, and regardless of letter case.
    // GetStream picks the file's read options from the answer.
    bool IsBuiltinResourcesPath(const core::string& pathName)
    {
        return StrICmp(pathName.c_str(), "library/morva default resources") == 0 ||
               StrICmp(pathName.c_str(), "library/morva editor resources") == 0;
    }

    // An external that a downloaded file could use to reach any local file: absolute
    // ("/x", "\x", "C:/x") or with a ".." component. Names relative to the data folder,
    // remap keys and mounted prefixes ("archive:/...") are fine.
    bool IsUnsafeExternalPath(const core::string& path)
    {
        const char* text = path.c_str();
        const size_t length = path.size();
        if (length == 0)
            return false;
        if (text[0] == '/' || text[0] == '\\')
            return true;
        if (length >= 2 && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')) && text[1] == ':' &&
            (length == 2 || text[2] == '/' || text[2] == '\\'))
            return true;
        // Cuts the path into components at either slash. The loop runs one step past the last
        // character so that the final component is checked too: in "a/.." start is 2 and the test
        // succeeds at i = 4. A name like "a..b" is one component of four characters and does not
        // match.
        size_t start = 0;
        for (size_t i = 0; i <= length; ++i)
        {
            if (i == length || text[i] == '/' || text[i] == '\\')
            {
                if (i - start == 2 && text[start] == '.' && text[start + 1] == '.')
                    return true;
                start = i + 1;
            }
        }
        return false;
    }

    // The remap entries' order and lookup.
    template<class Entries>
    typename Entries::iterator FindRemap(Entries& entries, const core::string& pathName, bool* found)
    {
        // A binary search, valid only while the entries stay sorted by this same case-blind
        // comparison. When the name is absent, the iterator marks the place where an insertion
        // keeps the order, which SetPathRemap uses.
        auto it = std::lower_bound(entries.begin(), entries.end(), pathName,
                                   [](const std::pair<core::string, core::string>& entry, const core::string& name) {
                                       return StrICmp(entry.first.c_str(), name.c_str()) < 0;
                                   });
        *found = it != entries.end() && StrICmp(it->first.c_str(), pathName.c_str()) == 0;
        return it;
    }
}

PersistentManager* GetPersistentManager()
{
    return s_PersistentManager;
}

// Hands back the previous manager so that the caller can restore it. Neither manager is destroyed
// here, so ownership stays with the caller.
PersistentManager* SetPersistentManagerForTests(PersistentManager* manager)
{
    PersistentManager* previous = s_PersistentManager;
    s_PersistentManager = manager;
    return previous;
}

void CreatePersistentManager()
{
    if (s_PersistentManager != nullptr)
        return;
    // The result is not stored because the base constructor enters the new object in
    // s_PersistentManager.
    MORVA_NEW(PathNamePersistentManager, kMemSerialization)(kDefaultCacheCount);
}

void CleanupPersistentManager()
{
    PersistentManager* manager = s_PersistentManager;
    if (manager != nullptr)
    {
        MORVA_DELETE(manager, kMemSerialization);
        s_PersistentManager = nullptr;
    }
    // Runs even when there was no manager to delete, and after the manager has released its files.
    DestroyAsyncReadManager();
}

// [SECTION] File ID maps
int32_t FileIDMap::Find(int32_t key) const
{
    // The pairs are sorted by key, so a binary search does. -1 stands for a missing key, which
    // works because the stored values are file indices or external numbers, none of them negative.
    auto it = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key,
                               [](const std::pair<int32_t, int32_t>& pair, int32_t k) { return pair.first < k; });
    return it != m_Pairs.end() && it->first == key ? it->second : -1;
}

void FileIDMap::Set(int32_t key, int32_t value)
{
    // Each key occurs once: an existing pair gets the new value, and a new one goes in at its
    // sorted place, which Find depends on.
    auto it = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key,
                               [](const std::pair<int32_t, int32_t>& pair, int32_t k) { return pair.first < k; });
    if (it != m_Pairs.end() && it->first == key)
        it->second = value;
    else
        m_Pairs.insert(it, std::make_pair(key, value));
}

// [SECTION] Loading progress
void LoadProgress::Step()
{
    // With total 4 and weight 0.5 the first step publishes 1 * 0.5 / 4 = 0.125. The fourth
    // publishes 0.5, and further steps stay there because done is capped at total. A total of 0
    // publishes 1 instead of dividing by zero.
    done = std::min(done + 1.0f, total);
    if (progress != nullptr)
    {
        // Written on the loading thread while the main thread polls the operation's
        // progress: an atomic store, as the operation's own reads and writes are.
        float value = total == 0.0f ? 1.0f : done * weight / total;
        __atomic_store(progress, &value, __ATOMIC_RELEASE);
    }
}

void LoadProgress::Notify(Object* object) const
{
    for (const LoadedObjectCallbackEntry& callback : callbacks)
        callback.function(object, callback.userData);
}

// [SECTION] Construction and destruction
PersistentManager::PersistentManager(int cacheCount)
    : m_Streams(kMemSerialization),
      m_FileIDMaps(MORVA_NEW(FileIDMaps, kMemSerialization)()),
      m_InstanceIDMap(MORVA_NEW(InstanceIDMap, kMemSerialization)()),
      m_PathRemaps(MORVA_NEW(PathRemaps, kMemSerialization)()),
      m_CacheCount(cacheCount),
      m_CurrentReadFileIndex(-1),
      m_WriteTargetFileIndex(-1),
      m_ExplicitStreams(MORVA_NEW(ExplicitStreams, kMemSerialization)()),
      m_ActivationQueue(MORVA_NEW(ActivationQueue, kMemSerialization)())
{
    // From here on GetPersistentManager answers this object, although the derived part with the
    // path table is not built yet. Nothing called from this constructor may look up a path.
    s_PersistentManager = this;
    RegisterTypeConversions();
}

PersistentManager::~PersistentManager()
{
    {
        // The file ID maps are deleted whole further down, so the entries are emptied here without
        // going through CloseStream.
        Mutex::AutoLock lock(m_ManagerLock);
        for (StreamEntry& entry : m_Streams)
        {
            MORVA_DELETE(entry.destroyedLocalIDs, kMemSerialization);
            entry.destroyedLocalIDs = nullptr;
            if (entry.file != nullptr)
                entry.file->Release();
            entry.file = nullptr;
        }
        MORVA_DELETE(m_InstanceIDMap, kMemSerialization);
        m_InstanceIDMap = nullptr;
        ClearTypeConversions();
    }
    MORVA_DELETE(m_ActivationQueue, kMemSerialization);
    MORVA_DELETE(m_PathRemaps, kMemSerialization);
    MORVA_DELETE(m_ExplicitStreams, kMemSerialization);
    MORVA_DELETE(m_FileIDMaps, kMemSerialization);
    // Another manager may have been put in place through SetPersistentManagerForTests; that one
    // must stay.
    if (s_PersistentManager == this)
        s_PersistentManager = nullptr;
}

// Adds one empty entry to each of the three arrays indexed by file index. Growing only one of them
// would make the others read out of range for the new file. The stream array may move, so pointers
// to its entries do not survive this call.
void PersistentManager::AddStream()
{
    m_Streams.push_back(StreamEntry());
    m_FileIDMaps->globalToLocal.emplace_back();
    m_FileIDMaps->localToGlobal.emplace_back();
}

// [SECTION] Path remaps
void PersistentManager::SetPathRemap(const core::string& pathName, const core::string& filePath)
{
    Mutex::AutoLock lock(m_ManagerLock);
    auto& entries = m_PathRemaps->entries;
    bool found = false;
    auto it = FindRemap(entries, pathName, &found);
    // An empty target removes the remap. Otherwise the first target given for a name wins, so
    // changing one takes a removal followed by a new call.
    if (filePath.empty())
    {
        if (found)
            entries.erase(it);
        return;
    }
    if (found)
        return;
    // The strings are built anew under kMemSerialization, because the entries live on after the
    // caller's strings are gone.
    entries.insert(it, std::make_pair(core::string(pathName.c_str(), pathName.size(), kMemSerialization),
                                      core::string(filePath.c_str(), filePath.size(), kMemSerialization)));
}

core::string PersistentManager::ResolveFilePath(const core::string& pathName)
{
    {
        Mutex::AutoLock lock(m_ManagerLock);
        auto& entries = m_PathRemaps->entries;
        bool found = false;
        auto it = FindRemap(entries, pathName, &found);
        // The answer is a copy made under the lock, so a later removal of the remap does not
        // affect it. A name without a remap is treated as an ordinary path.
        if (found)
            return core::string(it->second.c_str(), it->second.size(), kMemString);
    }
    return PathToAbsolutePath(pathName.c_str());
}

// [SECTION] Streams
StreamEntry* PersistentManager::GetStream(int32_t index)
{
    // Null is answered only for an index out of range. A file that is absent or fails to open
    // gives an entry whose file is null, so callers test both, and the next call tries to open it
    // again. The pointer leads into m_Streams and holds only until a new path is registered, so
    // callers keep the manager lock while they use it.
    Mutex::AutoLock lock(m_ManagerLock);
    if (index < 0 || (size_t)index >= m_Streams.size())
        return nullptr;
    if (m_Streams[index].file != nullptr)
        return &m_Streams[index];

    const core::string pathName = PathFromIndex(index);
    if (pathName.empty())
        return &m_Streams[index];
    const core::string filePath = ResolveFilePath(pathName);
    if (!IsFileCreated(filePath.c_str()))
        return &m_Streams[index];

    const uint32_t options = IsBuiltinResourcesPath(pathName) ? (uint32_t)kBuiltinResourcesFile : 0u;
    SerializedFile* file = MORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    ResourceImageGroup images;
    const int kinds[] = {kResourceImageResG, kResourceImageRes};
    // Companion resource files lie beside the serialized file under their own extensions. An image
    // is attached only for those that exist.
    for (int kind : kinds)
    {
        const core::string side = AppendPathExtension(filePath.c_str(), GetResourceImageExtension(kind));
        if (IsFileCreated(side.c_str()))
            images.images[kind] = MORVA_NEW(ResourceImage, kMemResource)(side.c_str());
    }
    const int result = file->InitializeRead(filePath.c_str(), images, kStreamCacheBlockSize, m_CacheCount, options, 0, -1);
    // Recorded on failure as well as success, since GetLoadErrorMessage builds its text from it.
    m_Streams[index].loadError = result;
    if (result != SerializedFile::kInitializeSucceeded)
    {
        file->Release();
        return &m_Streams[index];
    }
    // Set before RegisterExternals, which takes the file from the entry. That call may add streams
    // and move the array, so the entry is looked up by index again for the return.
    m_Streams[index].file = file;
    RegisterExternals(index);
    return &m_Streams[index];
}

// Fills both directions of the file's ID maps. Externals are numbered from 1 in list order and 0
// is the file itself, so a file with two externals has IDs 0, 1 and 2. Each external only receives
// a file index here; it is opened when GetStream is first asked for it.
void PersistentManager::RegisterExternals(int32_t index)
{
    SerializedFile* file = m_Streams[index].file;
    const FileIdentifierBlockArray& externals = file->GetExternals();
    for (size_t n = 1; n <= externals.size(); ++n)
    {
        const core::string& path = externals[n - 1].path;
        if (IsUnsafeExternalPath(path))
        {
            // A downloaded file must not make the player open any local file.
            ErrorString(Format("The serialized file '%s' refers to the external file '%s', which is an absolute path "
                               "or leaves its folder; its references are ignored.",
                               file->GetPath().c_str(), path.c_str())
                            .c_str());
            // The number n stays without a mapping and later externals keep theirs. References
            // through n find -1 in LocalKeyToInstanceIDInFile and become ID 0.
            continue;
        }
        const int32_t global = IndexFromPath(path, true);
        if (global < 0)
            continue;
        m_FileIDMaps->globalToLocal[index].Set(global, (int32_t)n);
        m_FileIDMaps->localToGlobal[index].Set((int32_t)n, global);
    }
    // Entered after the loop, so that a file listing itself as an external still maps its own
    // index to 0.
    m_FileIDMaps->globalToLocal[index].Set(index, 0);
    m_FileIDMaps->localToGlobal[index].Set(0, index);
}

// Gives up the open file and what was derived from it. The index, its path and the instance IDs
// paired with its objects remain, so GetStream can reopen the file in the same slot. The list of
// destroyed local IDs goes too, and after a reopening those objects are found again.
void PersistentManager::CloseStream(StreamEntry& entry, int32_t index)
{
    MORVA_DELETE(entry.destroyedLocalIDs, kMemSerialization);
    entry.destroyedLocalIDs = nullptr;
    if (entry.file != nullptr)
        entry.file->Release();
    entry.file = nullptr;
    m_FileIDMaps->globalToLocal[index].Clear();
    m_FileIDMaps->localToGlobal[index].Clear();
}

// Registers an unknown path and opens its file if needed. The answer is null when the file cannot
// be opened.
SerializedFile* PersistentManager::GetSerializedFile(const core::string& path)
{
    Mutex::AutoLock lock(m_ManagerLock);
    StreamEntry* entry = GetStream(IndexFromPath(path, true));
    return entry != nullptr ? entry->file : nullptr;
}

SerializedFile* PersistentManager::GetFileForObject(int32_t fileIndex, int64_t localID)
{
    Mutex::AutoLock lock(m_ManagerLock);
    StreamEntry* entry = GetStream(fileIndex);
    if (entry == nullptr || entry->file == nullptr || !entry->file->HasObject(localID))
        return nullptr;
    // Objects that ForgetObject marked as destroyed are still in the file's own table, so they
    // have to be filtered out here.
    if (entry->destroyedLocalIDs != nullptr)
    {
        const dynamic_array<int64_t>& destroyed = *entry->destroyedLocalIDs;
        if (std::find(destroyed.begin(), destroyed.end(), localID) != destroyed.end())
            return nullptr;
    }
    return entry->file;
}

bool PersistentManager::IsStreamLoaded(const core::string& path)
{
    Mutex::AutoLock lock(m_ManagerLock);
    // Only a question: an unknown path is not registered, and a closed file is not opened.
    const int32_t index = IndexFromPath(path, false);
    return index >= 0 && m_Streams[index].file != nullptr;
}

bool PersistentManager::LoadStreamExplicitly(const core::string& pathName, const core::string& filePath,
                                             uint32_t options, uint64_t fileStart, int64_t fileEnd)
{
    // Opens filePath as given, without consulting the remaps, and files it under pathName. Later
    // lookups by that name find the stream already open and never resolve the path themselves.
    Mutex::AutoLock lock(m_ManagerLock);
    const int32_t index = IndexFromPath(pathName, true);
    if (index < 0)
        return false;
    if (m_Streams[index].file != nullptr)
    {
        ErrorString("Tryng to load a stream which is already loaded.");
        return false;
    }
    if (!IsFileCreated(filePath.c_str()))
        return false;

    SerializedFile* file = MORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    const int result = file->InitializeRead(filePath.c_str(), ResourceImageGroup(), kStreamCacheBlockSize, m_CacheCount,
                                            options, fileStart, fileEnd);
    m_Streams[index].loadError = result;
    if (result != SerializedFile::kInitializeSucceeded)
    {
        file->Release();
        return false;
    }
    // UnloadUnusedStreams passes over files with this flag, so an explicitly loaded stream stays
    // open until UnloadStream is called for it.
    file->SetKeepLoaded(1, true);
    m_Streams[index].file = file;
    RegisterExternals(index);
    {
        // Taken while the manager lock is held, as in UnloadStream. Code that needs both must keep
        // this order, or two threads could wait for each other.
        Mutex::AutoLock streamSetLock(m_StreamSetLock);
        m_ExplicitStreams->names.insert(core::string(pathName.c_str(), pathName.size(), kMemSerialization));
    }
    return true;
}

bool PersistentManager::IsStreamLoadedExplicitly(const core::string& path)
{
    // Needs only the set's own lock, so the question does not have to wait for a thread that holds
    // the manager lock during a file open.
    Mutex::AutoLock streamSetLock(m_StreamSetLock);
    return m_ExplicitStreams->names.find(path) != m_ExplicitStreams->names.end();
}

void PersistentManager::UnloadStream(const core::string& path)
{
    Mutex::AutoLock lock(m_ManagerLock);
    const int32_t index = IndexFromPath(path, false);
    if (index < 0 || m_Streams[index].file == nullptr)
        return;
    // Closes the file even if it is flagged to be kept loaded. Instance IDs already handed out for
    // its objects stay paired.
    CloseStream(m_Streams[index], index);
    // The name it was loaded under, in whatever letter case: it names the same stream.
    Mutex::AutoLock streamSetLock(m_StreamSetLock);
    auto& names = m_ExplicitStreams->names;
    for (auto it = names.begin(); it != names.end();)
    {
        // erase answers the next element, so the iterator is advanced by hand only when nothing
        // was removed.
        if (StrICmp(it->c_str(), path.c_str()) == 0)
            it = names.erase(it);
        else
            ++it;
    }
}

void PersistentManager::UnloadUnusedStreams()
{
    Mutex::AutoLock lock(m_ManagerLock);
    int unloaded = 0;
    int kept = 0;
    for (size_t index = 0; index < m_Streams.size(); ++index)
    {
        StreamEntry& entry = m_Streams[index];
        if (entry.file == nullptr)
            continue;
        // Closing would lose the list of destroyed objects, and they would come back with the next
        // opening. Such a file therefore stays open even when no keep flag is set.
        const bool hasDestroyed = entry.destroyedLocalIDs != nullptr && !entry.destroyedLocalIDs->empty();
        if (entry.file->GetKeepLoaded(0) || entry.file->GetKeepLoaded(1) || hasDestroyed)
        {
            ++kept;
            continue;
        }
        CloseStream(entry, (int32_t)index);
        ++unloaded;
    }
    PrintfConsole("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", unloaded, kept);
}

core::string PersistentManager::GetLoadErrorMessage(const core::string& path)
{
    Mutex::AutoLock lock(m_ManagerLock);
    // Tries to open the file if it is not open, so a failure can be reported even when nothing was
    // loaded from that path before.
    StreamEntry* entry = GetStream(IndexFromPath(path, true));
    if (entry == nullptr)
        return core::string();
    switch (entry->loadError)
    {
        case SerializedFile::kInitializeVersionTooNew:
            return Format("Failed to load '%s' because its serialized file version is higher than what this version of "
                          "Morva supports.",
                          path.c_str());
        case SerializedFile::kInitializeInvalidFile:
            return Format("Unknown error occurred while loading '%s'.", path.c_str());
        default:
            return core::string();
    }
}

// [SECTION] Instance IDs
InstanceID PersistentManager::GetInstanceIDFromPathAndPathID(const core::string& path, int64_t localID)
{
    Mutex::AutoLock lock(m_ManagerLock);
    const int32_t index = IndexFromPath(path, true);
    // The key is paired without looking into the file: an ID is handed out even when the path or
    // the object does not exist on disk.
    return m_InstanceIDMap->KeyToInstanceID(SerializedObjectKey{index, localID});
}

void PersistentManager::LocalKeyToInstanceID(const LocalObjectKey& key, InstanceID& out)
{
    // File-local references make sense only relative to the file they were read from, here the one
    // in m_CurrentReadFileIndex.
    LocalKeyToInstanceIDInFile(m_CurrentReadFileIndex, key, out);
}

void PersistentManager::LocalKeyToInstanceIDInFile(int32_t fileIndex, const LocalObjectKey& key, InstanceID& out)
{
    // Set first, so that each early return below leaves a null reference.
    out = kInstanceIDNone;
    if (key.localID == 0)
        return;
    int32_t target = fileIndex;
    // File ID 0 is the referring file itself and needs no lookup. Otherwise the external number is
    // translated: if external 2 of file 5 has index 9, the local key (2, 40) read from file 5
    // becomes the object key (9, 40).
    if (key.fileID != 0)
    {
        if (fileIndex < 0 || (size_t)fileIndex >= m_FileIDMaps->localToGlobal.size())
            return;
        target = m_FileIDMaps->localToGlobal[fileIndex].Find(key.fileID);
        if (target < 0)
            return;
    }
    out = m_InstanceIDMap->KeyToInstanceID(SerializedObjectKey{target, key.localID});
}

// The reverse of LocalKeyToInstanceID, relative to the file in m_WriteTargetFileIndex. The result
// stays an empty key when there is no target, when the ID has no key, or when the target file
// cannot be opened.
void PersistentManager::InstanceIDToLocalKey(InstanceID instanceID, LocalObjectKey& out)
{
    out = LocalObjectKey();
    const int32_t target = m_WriteTargetFileIndex;
    if (target < 0 || instanceID == kInstanceIDNone)
        return;
    SerializedObjectKey key;
    if (!m_InstanceIDMap->InstanceIDToKey(instanceID, key))
        return;
    StreamEntry* entry = GetStream(target);
    if (entry == nullptr || entry->file == nullptr)
        return;
    int32_t fileID = m_FileIDMaps->globalToLocal[target].Find(key.serializedFileIndex);
    if (fileID < 0)
    {
        // The target does not list the file yet: add it as the next external.
        FileIdentifier external;
        external.path = PathFromIndex(key.serializedFileIndex);
        entry->file->AddExternal(external);
        // Externals count from 1, so the size after adding is the new one's number: with two
        // already listed, it gets 3.
        fileID = (int32_t)entry->file->GetExternals().size();
        // Both maps learn the new number, so further references to the same file reuse it instead
        // of adding another external.
        m_FileIDMaps->globalToLocal[target].Set(key.serializedFileIndex, fileID);
        m_FileIDMaps->localToGlobal[target].Set(fileID, key.serializedFileIndex);
    }
    out.fileID = fileID;
    out.localID = key.localID;
}

void PersistentManager::ForgetObject(InstanceID instanceID, bool destroyFromFile)
{
    Object* live = Object::IDToPointer(instanceID);
    // A live object that is not persistent is left alone entirely. An ID with no loaded object
    // goes on, since its pairing may still exist.
    if (live != nullptr && !live->IsPersistent())
        return;

    Mutex::AutoLock lock(m_ManagerLock);
    if (destroyFromFile)
    {
        SerializedObjectKey key;
        // The key has to be read before RemoveInstanceID below drops the pairing.
        if (m_InstanceIDMap->InstanceIDToKey(instanceID, key))
        {
            StreamEntry* entry = GetStream(key.serializedFileIndex);
            if (entry != nullptr && entry->file != nullptr)
            {
                if (entry->destroyedLocalIDs == nullptr)
                    entry->destroyedLocalIDs = MORVA_NEW(dynamic_array<int64_t>, kMemSerialization)(kMemSerialization);
                // The file itself is not changed. The mark hides the object from GetFileForObject
                // and GetLoadableObjectsOfFile for as long as the stream stays open.
                entry->destroyedLocalIDs->push_back(key.localID);
            }
        }
    }
    m_InstanceIDMap->RemoveInstanceID(instanceID);
    if (live != nullptr)
        live->SetIsPersistent(false);
}

bool PersistentManager::ForgetInstanceIDsOfFile(const core::string& path)
{
    Mutex::AutoLock lock(m_ManagerLock);
    const int32_t index = IndexFromPath(path, false);
    if (index < 0)
        return false;
    // Only the pairings go; loaded objects are not touched. A known path answers true even if it
    // had no pairings.
    m_InstanceIDMap->RemoveFile(index);
    return true;
}

void PersistentManager::GetLoadedInstanceIDsAtPath(const core::string& path, dynamic_array<InstanceID>& out)
{
    Mutex::AutoLock lock(m_ManagerLock);
    const int32_t index = IndexFromPath(path, false);
    if (index < 0)
        return;
    // Appends to out without clearing it, in ascending local ID. Pairings whose object is not
    // loaded are left out, and so are IDs of a reserved range, which never enter the tables.
    m_InstanceIDMap->ForEachOfFile(index, [&out](const SerializedObjectKey&, InstanceID id) {
        if (Object::IDToPointer(id) != nullptr)
            out.push_back(id);
    });
}

// [SECTION] Queries about objects on disk
const TypeRecord* PersistentManager::GetClassOfInstanceIDOnDisk(InstanceID instanceID)
{
    Mutex::AutoLock lock(m_ManagerLock);
    SerializedObjectKey key;
    if (!m_InstanceIDMap->InstanceIDToKey(instanceID, key))
        return nullptr;
    // May open the file. An ID without a key and a file that cannot be opened both give null.
    StreamEntry* entry = GetStream(key.serializedFileIndex);
    if (entry == nullptr || entry->file == nullptr)
        return nullptr;
    return entry->file->GetClassOfObject(key.localID);
}

void PersistentManager::GetClassesOfInstanceIDs(const dynamic_array<InstanceID>& instanceIDs,
                                                dynamic_array<const TypeRecord*>& classes)
{
    // Held across the loop so that the answers belong to one state of the manager. One class is
    // appended per ID, null included, so positions match the input.
    Mutex::AutoLock lock(m_ManagerLock);
    for (InstanceID id : instanceIDs)
        classes.push_back(GetClassOfInstanceIDOnDisk(id));
}

void PersistentManager::GetClassesAndKeysOfInstanceIDs(const dynamic_array<InstanceID>& instanceIDs,
                                                       dynamic_array<const TypeRecord*>& classes,
                                                       dynamic_array<SerializedObjectKey>& keys)
{
    Mutex::AutoLock lock(m_ManagerLock);
    for (InstanceID id : instanceIDs)
    {
        classes.push_back(GetClassOfInstanceIDOnDisk(id));
        // Made anew for each ID. An ID without a key still appends its empty key, which keeps keys
        // and classes parallel.
        SerializedObjectKey key;
        m_InstanceIDMap->InstanceIDToKey(id, key);
        keys.push_back(key);
    }
}

const TypeRecord* PersistentManager::GetClassOfObjectAtPath(const core::string& path, int64_t localID)
{
    Mutex::AutoLock lock(m_ManagerLock);
    SerializedFile* file = GetSerializedFile(path);
    return file != nullptr ? file->GetClassOfObject(localID) : nullptr;
}

bool PersistentManager::IsObjectAvailableOnDisk(InstanceID instanceID)
{
    Mutex::AutoLock lock(m_ManagerLock);
    SerializedObjectKey key;
    if (!m_InstanceIDMap->InstanceIDToKey(instanceID, key))
        return false;
    SerializedFile* file = GetFileForObject(key.serializedFileIndex, key.localID);
    if (file == nullptr)
        return false;
    const TypeRecord* type = file->GetClassOfObject(key.localID);
    // An object of an abstract type cannot be created, so it does not count as available even
    // though the file lists it.
    return type != nullptr && !type->isAbstract;
}

void PersistentManager::GetLoadableObjectIDsOfFile(const core::string& path, dynamic_array<int64_t>& localIDs)
{
    // Needed only for the shared call; the classes are dropped on return.
    dynamic_array<const TypeRecord*> classes(kMemSerialization);
    GetLoadableObjectsOfFile(path, localIDs, classes);
}

void PersistentManager::GetLoadableObjectsOfFile(const core::string& path, dynamic_array<int64_t>& localIDs,
                                                 dynamic_array<const TypeRecord*>& classes)
{
    // Appends one local ID and one class per object, so both arrays stay parallel if they started
    // out equal in length. When the file cannot be opened, nothing is appended.
    Mutex::AutoLock lock(m_ManagerLock);
    const int32_t index = IndexFromPath(path, true);
    StreamEntry* entry = GetStream(index);
    if (entry == nullptr || entry->file == nullptr)
        return;
    dynamic_array<int64_t> producible(kMemSerialization);
    entry->file->GetProducibleObjectIDs(producible);
    // Grown once, not by doubling through a large file's objects.
    if (localIDs.empty())
        localIDs.reserve(producible.size());
    if (classes.empty())
        classes.reserve(producible.size());
    const dynamic_array<int64_t>* destroyed = entry->destroyedLocalIDs;
    for (int64_t localID : producible)
    {
        if (destroyed != nullptr && std::find(destroyed->begin(), destroyed->end(), localID) != destroyed->end())
            continue;
        localIDs.push_back(localID);
        // The local ID comes from this file's own list, so it needs no check that the object
        // exists.
        classes.push_back(entry->file->GetClassOfObjectUnchecked(localID));
    }
}

// [SECTION] PathNamePersistentManager
struct PathNamePersistentManager::PathTable
{
    SerializationMap<core::string, int32_t> indexByPath;  // lower-cased path, byte-wise
    // The position is the file index, so entries may only be appended; removing one would shift
    // the indices held by streams and instance ID keys.
    SerializationVector<core::string> paths;              // as first registered
};

PathNamePersistentManager::PathNamePersistentManager(int cacheCount)
    : PersistentManager(cacheCount), m_Paths(MORVA_NEW(PathTable, kMemSerialization)())
{
}

// Runs before the base destructor, which therefore must not ask for a path any more.
PathNamePersistentManager::~PathNamePersistentManager()
{
    MORVA_DELETE(m_Paths, kMemSerialization);
    m_Paths = nullptr;
}

int32_t PathNamePersistentManager::IndexFromPath(const core::string& path, bool create)
{
    return IndexFromPathImpl(path, create);
}

int32_t PathNamePersistentManager::IndexFromPathImpl(const core::string& path, bool create)
{
    Lock();
    // Looked up in lower case but stored as given: after "Data/A", the path "data/a" gets the same
    // index, and PathFromIndex still answers "Data/A".
    core::string lower = ToLowerASCII(path);
    auto it = m_Paths->indexByPath.find(lower);
    // Stays -1 for an unknown path when create is false; callers treat that as no file.
    int32_t index = -1;
    if (it != m_Paths->indexByPath.end())
        index = it->second;
    else if (create)
    {
        // The next free position in paths, which is also the index of the entry AddStream appends
        // below. All three steps happen under one lock, so no other thread sees a path without its
        // stream.
        index = (int32_t)m_Paths->paths.size();
        m_Paths->indexByPath.emplace(core::string(lower.c_str(), lower.size(), kMemSerialization), index);
        m_Paths->paths.push_back(core::string(path.c_str(), path.size(), kMemSerialization));
        AddStream();
    }
    Unlock();
    return index;
}

core::string PathNamePersistentManager::PathFromIndex(int32_t index)
{
    Lock();
    if (index < 0 || (size_t)index >= m_Paths->paths.size())
    {
        Unlock();
        return core::string();
    }
    // Taken before unlocking, because registering another path may move the array. An index out of
    // range gives an empty string, which GetStream takes as nothing to open.
    core::string path(m_Paths->paths[index]);
    Unlock();
    return path;
}

core::string PathNamePersistentManager::PathFromIndexCopy(int32_t index)
{
    const core::string stored = PathFromIndex(index);
    // Built from the characters, so the result is a string of its own under kMemString.
    return core::string(stored.c_str(), stored.size(), kMemString);
}
