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
    // One class's lines: "class <image> <full name> <sizes>", then its fields.
    void Collect(const QuoraxClass* klass, void* userData)
    {
        dynamic_array<core::string*>& blocks = *static_cast<dynamic_array<core::string*>*>(userData);
        core::string* block = MORVA_NEW(core::string, kMemTempAlloc)();
        core::string& text = *block;
        char number[64];
        text += "class ";
        text += QuoraxImageGetName(klass->image);
        text += ' ';
        quorax::internal::AppendTypeName(text, klass);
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
        blocks.PushBack(block);
    }

    // The registry's text: classes sorted by their whole block (static initialisation order
    // differs between links; sorting by the block keeps equal names in a fixed order too),
    // members in declaration order.
    core::string MetadataText()
    {
        dynamic_array<core::string*> blocks(kMemTempAlloc);
        quorax::internal::ForEachRegisteredClass(Collect, &blocks);
        qsort(blocks.data(), blocks.size(), sizeof(core::string*), [](const void* a, const void* b) {
            return strcmp((*static_cast<core::string* const*>(a))->c_str(), (*static_cast<core::string* const*>(b))->c_str());
        });
        core::string text("QUORAX-METADATA 1\n");
        for (core::string* block : blocks)
        {
            text += *block;
            MORVA_DELETE(block, kMemTempAlloc);
        }
        char number[64];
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
