// [SECTION] The metadata file: the registry as text (full names, sizes, field offsets)
// and its hash, written by the build into the data folder and compared at start-up, so a
// data folder built for another program does not start.
//
//   QUORAX-METADATA 1
//   class <image> <full name> <instance size> <value size>
//   field <name> <offset> <type full name>
//   ...
//   hash <16 hex digits of XXH64 over everything above>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <xxhash.h>

#include "Platform/Quorax/QuoraxInternal.h"
#include "Platform/Quorax/QuoraxMetadataInternal.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace
{
    struct Entry
    {
        const QuoraxClass* klass;
        core::string name;
    };

    void Collect(const QuoraxClass* klass, void* userData)
    {
        dynamic_array<Entry*>& entries = *static_cast<dynamic_array<Entry*>*>(userData);
        Entry* entry = MORVA_NEW(Entry, kMemTempAlloc)();
        entry->klass = klass;
        entry->name = QuoraxImageGetName(klass->image);
        entry->name += ' ';
        quorax::internal::AppendTypeName(entry->name, klass);
        entries.PushBack(entry);
    }

    // The registry's text: classes sorted by image and full name (static initialisation
    // order differs between links), members in declaration order.
    core::string MetadataText()
    {
        dynamic_array<Entry*> entries(kMemTempAlloc);
        quorax::internal::ForEachRegisteredClass(Collect, &entries);
        qsort(entries.data(), entries.size(), sizeof(Entry*), [](const void* a, const void* b) {
            return strcmp((*static_cast<Entry* const*>(a))->name.c_str(), (*static_cast<Entry* const*>(b))->name.c_str());
        });
        core::string text("QUORAX-METADATA 1\n");
        char number[64];
        for (Entry* entry : entries)
        {
            const QuoraxClass* klass = entry->klass;
            text += "class ";
            text += entry->name;
            snprintf(number, sizeof(number), " %u %u\n", klass->instanceSize, klass->valueSize);
            text += number;
            for (int32_t i = 0; i < klass->fieldCount; ++i)
            {
                const QuoraxField& field = klass->fields[i];
                text += "field ";
                text += field.name;
                snprintf(number, sizeof(number), " %d ", field.offset);
                text += number;
                quorax::internal::AppendTypeName(text, field.type());
                text += '\n';
            }
            MORVA_DELETE(entry, kMemTempAlloc);
        }
        snprintf(number, sizeof(number), "hash %016llx\n", (unsigned long long)XXH64(text.c_str(), text.size(), 0));
        text += number;
        return text;
    }

    bool ReadWholeFile(const char* path, core::string& out)
    {
        FILE* file = fopen(path, "rb");
        if (file == nullptr)
            return false;
        char buffer[16384];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), file)) != 0)
            out.append(buffer, n);
        const bool ok = ferror(file) == 0;
        fclose(file);
        return ok;
    }

    void MakeParentFolders(const core::string& path)
    {
        for (size_t slash = path.find('/', 1); slash != core::string::npos; slash = path.find('/', slash + 1))
            mkdir(path.substr(0, slash).c_str(), 0755);
    }
}

bool QuoraxWriteMetadataFile(const char* path)
{
    if (path == nullptr)
        return false;
    const core::string text = MetadataText();
    MakeParentFolders(path);
    FILE* file = fopen(path, "wb");
    if (file == nullptr)
    {
        core::string message("Could not write the managed metadata file ");
        message += path;
        ErrorString(message.c_str());
        return false;
    }
    const bool ok = fwrite(text.c_str(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && ok;
}

bool QuoraxCheckMetadataFile(const char* path)
{
    if (path == nullptr)
        return false;
    core::string stored;
    if (!ReadWholeFile(path, stored))
    {
        core::string message("The managed metadata file is missing: ");
        message += path;
        ErrorString(message.c_str());
        return false;
    }
    if (stored != MetadataText())
    {
        core::string message("The managed metadata file does not match this program: ");
        message += path;
        ErrorString(message.c_str());
        return false;
    }
    return true;
}

bool quorax::internal::CheckMetadataAtStartup()
{
    const char* folder = QuoraxGetDataFolder();
    if (folder[0] == '\0')
        return true;
    core::string path(folder);
    if (path[path.size() - 1] != '/')
        path += '/';
    path += kQuoraxMetadataFileName;
    return QuoraxCheckMetadataFile(path.c_str());
}

int QuoraxMetadataWriterMain(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: %s <data folder>\n", argc > 0 ? argv[0] : "metadata-writer");
        return 2;
    }
    quorax::internal::ProcessRegistrations();
    core::string path(argv[1]);
    if (path[path.size() - 1] != '/')
        path += '/';
    path += kQuoraxMetadataFileName;
    return QuoraxWriteMetadataFile(path.c_str()) ? 0 : 1;
}
