// The serialized-file reader: the input as a whole file (header, metadata, type trees,
// object table, externals), opened with small cache blocks so that reads cross blocks, and
// on success every object of a class with a factory produced and read (plain, byte-swapped
// or converting, as the file asks), then destroyed.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "Runtime/Core/Managers/AsyncReadManager.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/BaseObjects/TypeRecord.h"
#include "Runtime/Objects/Serialize/SerializeTraits.h"
#include "Runtime/Objects/Serialize/SerializedFile.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    // References resolve to IDs nobody holds, so reading needs no persistent manager.
    class UnresolvedReferences : public PPtrReferenceMapper
    {
    public:
        void InstanceIDToFileReference(InstanceID, int32_t& fileID, int64_t& pathID) override
        {
            fileID = 0;
            pathID = 0;
        }
        InstanceID FileReferenceToInstanceID(int32_t fileID, int64_t pathID) override
        {
            return (InstanceID)(((uint32_t)fileID * 7919u + (uint32_t)pathID) | 1u) * 2;
        }
    };

    std::string s_Path;
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    const char* folder = getenv("TMPDIR");
    s_Path = std::string(folder != nullptr && *folder != 0 ? folder : "/tmp") + "/morva_fuzz_serialized_" +
             std::to_string(getpid()) + ".assets";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader opens files by path.
    AsyncReadManager::CloseCachedFile(core::string(s_Path.c_str()));
    FILE* out = fopen(s_Path.c_str(), "wb");
    if (out == nullptr)
        fuzz::Fail("cannot write the input file");
    if (size != 0 && fwrite(data, 1, size, out) != size)
        fuzz::Fail("cannot write the input file");
    fclose(out);

    SerializedFile* file = MORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    UnresolvedReferences references;
    file->SetTransferUserData(&references);
    const int result = file->InitializeRead(s_Path.c_str(), ResourceImageGroup(), 256, 2, 0);
    if (result == SerializedFile::kInitializeSucceeded)
    {
        for (const SerializedObjectInfo& info : file->GetObjects())
        {
            const TypeRecord* type = file->GetClassOfObject(info.localID);
            if (type == nullptr || type->factory == nullptr)
                continue;
            // Build settings of an older engine end the process by design: nothing to fuzz there.
            if (strcmp(type->className, "BuildSettings") == 0)
                continue;
            Object* object = Object::CreateInstanceOfType(type, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
            if (object == nullptr)
                continue;
            const TypeTree* tree = nullptr;
            bool converted = false;
            file->ReadObject(info.localID, 1, false, &tree, &converted, *object);
            object->SetIsPersistent(false);
            DeleteObjectInternal(object);
        }
    }
    else if (result != SerializedFile::kInitializeInvalidFile && result != SerializedFile::kInitializeVersionTooNew)
        fuzz::Fail("an unexpected answer from InitializeRead");
    file->Release();
    fuzz::ReleaseFreedShadow();
    return 0;
}
