/*
 * Converts HumanBone to and from its native record and raises the error for fields that cannot
 * cross. HumanBoneToNative allocates the two names, and HumanBoneCleanup must follow once the
 * native side is done with them. HumanBoneFromNative only reads the record, so the cleanup is
 * still due after it.
 */
#include "Managed/Api/Core/Marshalling.h"

#include "Platform/ClassLibrary/InteropServices/MarshalDirectiveException.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <stdio.h>

namespace MorvaEngine::Marshalling
{
    namespace
    {
        // A NUL-terminated UTF-8 copy in engine memory; null for null.
        char* CopyToUtf8(const Ref<System::String>& text, bool& failed)
        {
            if (text.Get() == nullptr)
                return nullptr;
            const size_t length = (size_t)text->get_Length();
            // The first pass, with no output buffer, only counts bytes. A name of the single
            // letter U+00E9 is one UTF-16 unit but two UTF-8 bytes, so three bytes are allocated
            // and the terminator goes to index 2.
            const size_t bytes = QuoraxUTF16ToUTF8(text->Chars(), length, nullptr);
            char* copy = static_cast<char*>(AllocateWithLabel(bytes + 1, 1, kMemManaged, kAllocateOptionMayFail, __FILE__, __LINE__));
            if (copy == nullptr)
            {
                // Only ever set, never cleared, so one flag can cover both names; a null name
                // returns earlier and is no failure.
                failed = true;
                return nullptr;
            }
            QuoraxUTF16ToUTF8(text->Chars(), length, copy);
            copy[bytes] = '\0';
            return copy;
        }

        void FreeCopy(char*& copy)
        {
            if (copy != nullptr)
                FreeWithLabel(copy, kMemManaged);
            // Clearing the pointer makes a second cleanup of the same record harmless.
            copy = nullptr;
        }
    }

    void HumanBoneToNative(const HumanBone& managed, HumanBoneNative& native)
    {
        bool failed = false;
        native.boneName = CopyToUtf8(managed.m_BoneName, failed);
        native.humanName = CopyToUtf8(managed.m_HumanName, failed);
        native.limit = managed.m_Limit;
        // Tested only after both names are assigned: the cleanup reads both pointers, and an early
        // exit would leave humanName unset. If just one copy failed, the other is freed here
        // before the throw.
        if (failed)
        {
            HumanBoneCleanup(native);
            Throw(New<System::OutOfMemoryException>());
        }
    }

    void HumanBoneFromNative(const HumanBoneNative& native, HumanBone& managed)
    {
        managed.m_BoneName = Ref<System::String>(QuoraxStringNew(native.boneName));
        managed.m_HumanName = Ref<System::String>(QuoraxStringNew(native.humanName));
        managed.m_Limit = native.limit;
    }

    void HumanBoneCleanup(HumanBoneNative& native)
    {
        FreeCopy(native.boneName);
        FreeCopy(native.humanName);
    }

    void ThrowCannotMarshalField(const char* fieldName, const char* typeName, FieldKind kind)
    {
        // snprintf cuts a longer message to 511 characters and still terminates it.
        char message[512];
        if (kind == FieldKind::Reference)
            snprintf(message, sizeof(message),
                     "Cannot marshal field '%s' of type '%s': Reference type field marshaling is not supported.", fieldName, typeName);
        else
            snprintf(message, sizeof(message), "Cannot marshal field '%s' of type '%s'.", fieldName, typeName);
        Throw(New<System::Runtime::InteropServices::MarshalDirectiveException>(Ref<System::String>(QuoraxStringNew(message))));
    }
}
