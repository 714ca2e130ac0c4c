#pragma once
// [SECTION] What the collections raise: KeyNotFoundException and the raisers with the class
// library's texts (kept out of line so that the templates stay small).

#include "Platform/Quorax/Quorax.h"

namespace System::Collections::Generic
{
    // "The given key was not present in the dictionary."
    class KeyNotFoundException : public SystemException
    {
        QUORAX_CLASS(KeyNotFoundException, "System.Collections.Generic", "KeyNotFoundException", SystemException)

    public:
        KeyNotFoundException();
        explicit KeyNotFoundException(quorax::Ref<String> message);
        KeyNotFoundException(quorax::Ref<String> message, quorax::Ref<Exception> innerException);
    };
}

namespace quorax::collections
{
    [[noreturn]] void ThrowIndexOutOfRange();                 // ArgumentOutOfRangeException "index"
    [[noreturn]] void ThrowNegative(const char* paramName);   // ArgumentOutOfRangeException "Non-negative number required."
    [[noreturn]] void ThrowCapacityBelowCount();              // ArgumentOutOfRangeException "value"
    [[noreturn]] void ThrowInvalidRange();                    // ArgumentException: index and count past the end
    [[noreturn]] void ThrowArrayTooSmall();                   // ArgumentException: the destination is too short
    [[noreturn]] void ThrowCollectionModified();              // InvalidOperationException
    [[noreturn]] void ThrowEnumerationNotRunning();           // InvalidOperationException: Current before MoveNext or after the end
    [[noreturn]] void ThrowKeyNotFound();                     // KeyNotFoundException
    [[noreturn]] void ThrowDuplicateKey();                    // ArgumentException
    [[noreturn]] void ThrowQueueEmpty();                      // InvalidOperationException "Queue empty."
    [[noreturn]] void ThrowStackEmpty();                      // InvalidOperationException "Stack empty."
    [[noreturn]] void ThrowReadOnlyView(bool keys);           // NotSupportedException: a dictionary's key or value view
    [[noreturn]] void ThrowComparerFailed(const QuoraxExceptionWrapper& inner);  // InvalidOperationException around it
}
