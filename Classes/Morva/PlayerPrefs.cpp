/*
 * Keeps named values in one in-memory map and mirrors that map to a JSON file. The setters build
 * an Entry and hand it to Put; the getters copy one out through Find and then check its kind. Both
 * go through Get, which reads the file on first use and registers the exit hook. Setting a value
 * changes memory only: the disk is written when Sync or the exit hook calls WriteStore. One mutex,
 * s_Lock, guards the store, and the helpers that take a Store& expect the caller to hold it
 * already.
 */
#include "Classes/Morva/PlayerPrefs.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "Classes/Morva/Utf8Text.h"
#include "Platform/Host/HostPaths.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/Serialize/RapidJson.h"

// [SECTION] The store
namespace
{
    // One stored value. The kind selects the one field that counts and the others keep their
    // defaults, so an entry is replaced whole, never converted in place.
    struct Entry
    {
        char kind = 'i';     // 'i', 'q', 'c', 'f', 'd', or 's' for text
        int64_t integer = 0; // 'i', 'q', 'c'
        double real = 0;     // 'f', 'd'
        std::string text;
    };

    struct Store
    {
        std::map<std::string, Entry> entries;
        bool loaded = false;
        // Set by Put and cleared by a successful WriteStore. Only the exit hook consults it; Sync
        // writes regardless.
        bool dirty = false;
        bool exitHookInstalled = false;
    };

    // Kept for the whole process: the exit hook runs after static destructors may have run.
    LastingMutex s_Lock;
    // Null until Get first runs, which is why ReloadFromDisk tests it.
    Store* s_Store;

    const char kFolder[] = "Preferences";
    const char kFileName[] = "preferences.json";

    // Without a library path the folder is "./Preferences", relative to the working directory.
    std::string FolderPath()
    {
        const char* library = HostGetLibraryPath();
        return std::string(library != nullptr ? library : ".") + "/" + kFolder;
    }

    // Declared ahead because Get registers it, while its body needs WriteStore further down.
    void SyncAtExit();

    // Replaces the entries with those in the file. A missing file is the normal first start and
    // leaves the store empty without a message.
    void Load(Store& store)
    {
        store.entries.clear();
        const std::string path = FolderPath() + "/" + kFileName;
        FILE* file = fopen(path.c_str(), "rb");
        if (file == nullptr)
            return;
        std::string text;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
            text.append(buffer, n);
        fclose(file);
        JsonDocument document;
        if (document.Parse(text.c_str(), text.size()).HasParseError() || !document.IsObject())
        {
            ErrorString(Format("The preferences file %s is not a JSON object; starting empty", path.c_str()).c_str());
            return;
        }
        const JsonDocument& root = document;
        for (JsonValue::ConstMemberIterator member = root.MemberBegin(); member != root.MemberEnd(); ++member)
        {
            const JsonValue& value = member->value;
            // A member of the wrong shape is skipped on its own, so one bad entry does not cost
            // the others.
            if (!value.IsObject() || !value.HasMember("kind") || !value["kind"].IsString() || !value.HasMember("value"))
                continue;
            const JsonValue& v = value["value"];
            Entry entry;
            const std::string kind = value["kind"].GetString();
            // The kind and the JSON type must agree. {"kind":"i","value":1.5} fails IsInt64 and is
            // skipped, while {"kind":"f","value":3} passes IsNumber and loads as 3.0.
            if (kind == "text" && v.IsString())
                entry.kind = 's', entry.text.assign(v.GetString(), v.GetStringLength());
            else if ((kind == "i" || kind == "q" || kind == "c") && v.IsInt64())
                entry.kind = kind[0], entry.integer = v.GetInt64();
            else if ((kind == "f" || kind == "d") && v.IsNumber())
                entry.kind = kind[0], entry.real = v.GetDouble();
            else
                continue;
            // Explicit lengths keep zero bytes inside a name. If a name occurs twice in the file,
            // the later entry wins.
            store.entries[std::string(member->name.GetString(), member->name.GetStringLength())] = entry;
        }
    }

    // The store, loaded; call with the lock held.
    Store& Get()
    {
        if (s_Store == nullptr)
            s_Store = new Store;
        // Tested apart from the pointer so that ReloadFromDisk can force a new read of an existing
        // store. The flag is set even when the file was absent or unreadable, so the read is tried
        // once and not on every access.
        if (!s_Store->loaded)
        {
            Load(*s_Store);
            s_Store->loaded = true;
        }
        // This flag survives ReloadFromDisk, so the hook is registered once per process.
        if (!s_Store->exitHookInstalled)
        {
            s_Store->exitHookInstalled = true;
            atexit(&SyncAtExit);
        }
        return *s_Store;
    }

    // Put and Find both map the key here, which is what makes the two spellings meet in one entry.
    std::string MapKey(const core::string& key)
    {
        std::string mapped(key.c_str(), key.size());
        for (char& c : mapped)
            if (c == '@')
                c = '_';
        return mapped;
    }

    // The new entry replaces an older one of any kind under the same mapped key.
    void Put(const core::string& key, const Entry& entry)
    {
        Mutex::AutoLock lock(s_Lock);
        Store& store = Get();
        store.entries[MapKey(key)] = entry;
        store.dirty = true;
    }

    // Copies the entry out under the lock, so the caller can go on reading it after the lock is
    // gone. When the key is absent, out is left untouched.
    bool Find(const core::string& key, Entry& out)
    {
        Mutex::AutoLock lock(s_Lock);
        Store& store = Get();
        auto it = store.entries.find(MapKey(key));
        if (it == store.entries.end())
            return false;
        out = it->second;
        return true;
    }

    // Builds the whole JSON text in memory first, then writes it to a temporary file and renames
    // that over the real one. A failure on the way leaves the previous file in place.
    bool WriteStore(Store& store)
    {
        JsonStringBuffer buffer;
        JsonPrettyWriter writer(buffer);
        writer.StartObject();
        for (const auto& item : store.entries)
        {
            const Entry& e = item.second;
            writer.Key(item.first.c_str(), (rapidjson::SizeType)item.first.size());
            writer.StartObject();
            writer.Key("kind");
            if (e.kind == 's')
            {
                writer.String("text");
                writer.Key("value");
                writer.String(e.text.c_str(), (rapidjson::SizeType)e.text.size());
            }
            else
            {
                // The letter needs a terminating zero to pass as a string; Load takes it back with
                // kind[0].
                const char kind[2] = {e.kind, 0};
                writer.String(kind);
                writer.Key("value");
                if (e.kind == 'f' || e.kind == 'd')
                    writer.Double(e.real);
                else
                    writer.Int64(e.integer);
            }
            writer.EndObject();
        }
        writer.EndObject();

        // The library folder itself may not exist yet: make every missing parent.
        const std::string folder = FolderPath();
        // Starting the search at 1 skips a leading slash. For "/a/b/Preferences" the parts are
        // "/a", "/a/b" and, once find gives npos, the whole path, after which the loop ends.
        for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1))
        {
            const std::string part = folder.substr(0, slash);
            // EEXIST is the usual answer for the parents and does not count as a failure.
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            {
                ErrorString(Format("Cannot create the preferences folder %s: %s", part.c_str(), strerror(errno)).c_str());
                return false;
            }
            if (slash == std::string::npos)
                break;
        }
        const std::string path = folder + "/" + kFileName;
        const std::string temporary = path + ".tmp";
        FILE* file = fopen(temporary.c_str(), "wb");
        bool ok = file != nullptr && fwrite(buffer.GetString(), 1, buffer.GetSize(), file) == buffer.GetSize();
        // The data is forced to disk before the rename, so the final name never points at contents
        // still waiting to be written. Putting ok last lets the flush run even after a short write
        // while keeping that failure.
        ok = file != nullptr && fflush(file) == 0 && fsync(fileno(file)) == 0 && ok;
        // Closed whatever happened before, so a failed write does not leak the handle.
        if (file != nullptr)
            ok = fclose(file) == 0 && ok;
        ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
        if (!ok)
        {
            ErrorString(Format("Cannot write the preferences file %s: %s", path.c_str(), strerror(errno)).c_str());
            unlink(temporary.c_str());
            return false;
        }
        // Reached only on success. After a failure the store stays dirty and the exit hook tries
        // again.
        store.dirty = false;
        return true;
    }

    // Skips the write when nothing changed since the last successful one.
    void SyncAtExit()
    {
        Mutex::AutoLock lock(s_Lock);
        if (s_Store != nullptr && s_Store->loaded && s_Store->dirty)
            WriteStore(*s_Store);
    }
}

// [SECTION] Operations
core::string PlayerPrefs::KeyToDefaultsKey(const core::string& key)
{
    return core::string(MapKey(key).c_str());
}

core::string PlayerPrefs::GetFilePath()
{
    return core::string((FolderPath() + "/" + kFileName).c_str());
}

bool PlayerPrefs::SetInt(const core::string& key, int32_t value)
{
    Entry e;
    e.kind = 'i', e.integer = value;
    Put(key, e);
    return true;
}

bool PlayerPrefs::SetFloat(const core::string& key, float value)
{
    Entry e;
    // A float widens to double exactly, so the narrowing in GetFloat gives the same value back.
    e.kind = 'f', e.real = value;
    Put(key, e);
    return true;
}

bool PlayerPrefs::SetString(const core::string& key, const core::string& value)
{
    Entry e;
    // Repaired before it is stored, so GetString returns the repaired text at once and not only
    // after a restart.
    e.kind = 's', e.text = RepairUtf8(std::string(value.c_str(), value.size()));
    Put(key, e);
    return true;
}

void PlayerPrefs::SetBool(const core::string& key, bool value)
{
    Entry e;
    e.kind = 'c', e.integer = value ? 1 : 0;
    Put(key, e);
}

void PlayerPrefs::SetInt64(const core::string& key, int64_t value)
{
    Entry e;
    e.kind = 'q', e.integer = value;
    Put(key, e);
}

void PlayerPrefs::SetDouble(const core::string& key, double value)
{
    Entry e;
    e.kind = 'd', e.real = value;
    Put(key, e);
}

int32_t PlayerPrefs::GetInt(const core::string& key, int32_t defaultValue)
{
    Entry e;
    // The three integer kinds can be read for one another, so a value from SetBool reads as 0 or
    // 1. A float or text entry gives the default.
    if (!Find(key, e) || (e.kind != 'i' && e.kind != 'q' && e.kind != 'c'))
        return defaultValue;
    // For example 4294967298 (2^32 + 2) reads as 2, and 4294967295 reads as -1.
    return (int32_t)(uint32_t)(uint64_t)e.integer;  // wider values keep their low 32 bits
}

float PlayerPrefs::GetFloat(const core::string& key, float defaultValue)
{
    Entry e;
    if (!Find(key, e) || (e.kind != 'f' && e.kind != 'd'))
        return defaultValue;
    return (float)e.real;
}

core::string PlayerPrefs::GetString(const core::string& key, const core::string& defaultValue)
{
    Entry e;
    if (!Find(key, e) || e.kind != 's')
        return defaultValue;
    return core::string(e.text.c_str(), e.text.size());
}

// True for an entry of any kind, so a typed getter may still return its default for the same key.
bool PlayerPrefs::HasKey(const core::string& key)
{
    Entry e;
    return Find(key, e);
}

// Going through Get loads the file first; otherwise a Sync before any other use would replace the
// saved values with an empty store.
bool PlayerPrefs::Sync()
{
    Mutex::AutoLock lock(s_Lock);
    return WriteStore(Get());
}

// Values not yet written are dropped. If no store exists there is nothing to do, since the first
// use reads the file anyway.
void PlayerPrefs::ReloadFromDisk()
{
    Mutex::AutoLock lock(s_Lock);
    if (s_Store != nullptr)
    {
        s_Store->loaded = false;
        s_Store->dirty = false;
        s_Store->entries.clear();
    }
}

void PlayerPrefsSynchronizeHandler()
{
    PlayerPrefs::Sync();
}
