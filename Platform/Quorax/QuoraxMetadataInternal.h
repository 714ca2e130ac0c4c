#pragma once
// Shared by the runtime's metadata, reflection and liveness sources only.

#include "Platform/Quorax/QuoraxMetadata.h"
#include "Runtime/Core/Utilities/CoreStringFwd.h"

class Mutex;

namespace quorax::internal
{
    // Processes the registrations gathered so far (start-up), and any that came later.
    void ProcessRegistrations();
    void EnsureRegistrationsProcessed();
    Mutex& RegistryMutex();
    // Whether an object with this vtable pointer is an instance of a registered class.
    bool IsKnownVtable(const void* vtable);
    void ForEachRegisteredClass(void (*visit)(const QuoraxClass* klass, void* userData), void* userData);

    int32_t ImageCount();
    const QuoraxImage* ImageAt(int32_t index);
    const char* ImageAssemblyName(const QuoraxImage* image);  // the file name without extension

    bool AttributesInclude(const QuoraxCustomAttribute* attributes, int32_t count, const QuoraxClass* attributeClass);
    // The reflection form of a name: "Namespace.Outer+Inner", "List`1[System.Int32]", "Int32[]".
    void AppendTypeName(core::string& text, const QuoraxClass* klass);

    // The metadata file's check at start-up: true when no data folder is set.
    bool CheckMetadataAtStartup();
}
