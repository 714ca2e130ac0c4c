#pragma once
// Shared by the runtime's own sources only.

#include "Platform/Quorax/Quorax.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/CoreStringFwd.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

namespace quorax::internal
{
    constexpr MemLabelIdentifier kRuntimeLabel = kMemScriptingNativeRuntime;

    QuoraxGCMode Mode();
    // The exception that out-of-memory raises, made at start-up (allocating one then could fail).
    [[noreturn]] void ThrowOutOfMemory();
    bool IsOutOfMemoryException(const QuoraxObject* exception);
    // A new System.Exception with the UTF-8 message; the prepared out-of-memory exception
    // when even that cannot be made.
    QuoraxObject* NewSystemException(const char* message) noexcept;
    // The collector's finalizer callback for managed objects.
    void RunFinalizer(void* object, void* unused);
    // Address-sanitizer builds: at exit the leak checker also scans the collector's heap
    // (QuoraxSanitizer.cpp). Elsewhere nothing.
    void ShowHeapToLeakCheckerAtExit();

    void AppendFullName(core::string& text, const QuoraxClass* klass);
    // The exception's ToString as UTF-8; its class name when that throws.
    void DescribeException(QuoraxObject* exception, core::string& text) noexcept;

    // Managed text built up in steps, then made into one string.
    class TextBuilder
    {
    public:
        TextBuilder() : m_Units(kMemString) {}
        void Append(const char* ascii);
        void Append(const QuoraxString* string);
        void AppendFullName(const QuoraxClass* klass);
        Ref<QuoraxString> ToString() const;

    private:
        dynamic_array<char16_t> m_Units;
    };
}
