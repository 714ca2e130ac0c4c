// [SECTION] The collections' exceptions and texts.
#include "Platform/ClassLibrary/Collections/Errors.h"
#include "Platform/ClassLibrary/CorlibName.h"

using namespace quorax;
using System::Collections::Generic::KeyNotFoundException;

namespace
{
    // The value doesn't fit a signed 32-bit integer, so it is written unsigned and cast; the
    // result is negative, as failure HRESULTs are.
    constexpr int32_t kKeyNotFoundHResult = (int32_t)0x80131577u;
}

// Delegates to the message constructor, which also sets the HResult.
KeyNotFoundException::KeyNotFoundException() : KeyNotFoundException(QUORAX_STR("The given key was not present in the dictionary.")) {}
// The HResult is set in the body, after SystemException's constructor has run, so this value
// replaces any that the base class stored.
KeyNotFoundException::KeyNotFoundException(Ref<String> message) : SystemException(message) { set_HResult(kKeyNotFoundHResult); }
KeyNotFoundException::KeyNotFoundException(Ref<String> message, Ref<Exception> innerException) : SystemException(message, innerException)
{
    set_HResult(kKeyNotFoundHResult);
}

void quorax::collections::ThrowIndexOutOfRange()
{
    Throw(New<System::ArgumentOutOfRangeException>(
        QUORAX_STR("index"), QUORAX_STR("Index was out of range. Must be non-negative and less than the size of the collection.")));
}

void quorax::collections::ThrowNegative(const char* paramName)
{
    // The name arrives as a native string at run time, so a managed string is built for it; the
    // other raisers pass literals through QUORAX_STR.
    Throw(New<System::ArgumentOutOfRangeException>(Ref<QuoraxString>(QuoraxStringNew(paramName)), QUORAX_STR("Non-negative number required.")));
}

void quorax::collections::ThrowCapacityBelowCount()
{
    Throw(New<System::ArgumentOutOfRangeException>(QUORAX_STR("value"), QUORAX_STR("capacity was less than the current size.")));
}

void quorax::collections::ThrowInvalidRange()
{
    Throw(New<System::ArgumentException>(
        QUORAX_STR("Offset and length were out of bounds for the array or count is greater than the number of elements from index to "
                   "the end of the source collection.")));
}

void quorax::collections::ThrowArrayTooSmall()
{
    Throw(New<System::ArgumentException>(
        QUORAX_STR("Destination array was not long enough. Check destIndex and length, and the array's lower bounds.")));
}

void quorax::collections::ThrowCollectionModified()
{
    // Raised by both enumeration forms when the version they stored at the start differs from the
    // collection's current one.
    Throw(New<System::InvalidOperationException>(QUORAX_STR("Collection was modified; enumeration operation may not execute.")));
}

void quorax::collections::ThrowEnumerationNotRunning()
{
    Throw(New<System::InvalidOperationException>(QUORAX_STR("Enumeration has either not started or has already finished.")));
}

// The parameterless constructor supplies both text and HResult, so the missing key itself is not
// part of the message.
void quorax::collections::ThrowKeyNotFound() { Throw(New<KeyNotFoundException>()); }

void quorax::collections::ThrowDuplicateKey()
{
    Throw(New<System::ArgumentException>(QUORAX_STR("An item with the same key has already been added.")));
}

void quorax::collections::ThrowQueueEmpty() { Throw(New<System::InvalidOperationException>(QUORAX_STR("Queue empty."))); }
void quorax::collections::ThrowStackEmpty() { Throw(New<System::InvalidOperationException>(QUORAX_STR("Stack empty."))); }

void quorax::collections::ThrowReadOnlyView(bool keys)
{
    // One raiser serves both dictionary views: true selects the key text, false the value text.
    Throw(New<System::NotSupportedException>(keys ? QUORAX_STR("Mutating a key collection derived from a dictionary is not allowed.")
                                                  : QUORAX_STR("Mutating a value collection derived from a dictionary is not allowed.")));
}

void quorax::collections::ThrowComparerFailed(const QuoraxExceptionWrapper& inner)
{
    // The comparer's own exception becomes the inner exception, so callers can still reach the
    // original failure.
    Throw(New<System::InvalidOperationException>(QUORAX_STR("Failed to compare two elements in the array."), inner.Exception()));
}

QUORAX_REGISTER_TYPE(System::Collections::Generic::KeyNotFoundException, kCorlib);
