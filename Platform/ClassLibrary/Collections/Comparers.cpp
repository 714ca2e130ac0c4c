// [SECTION] String comparers and the comparison errors of collections.
#include "Platform/ClassLibrary/Collections/Comparers.h"
#include "Platform/ClassLibrary/CorlibName.h"

#include "Platform/ClassLibrary/Char.h"
#include "Platform/ClassLibrary/String.h"

using namespace quorax;
using System::OrdinalComparer;
using System::StringComparer;
using System::StringComparison;

namespace
{
    StringComparer* s_Ordinal;            // static storage: roots
    StringComparer* s_OrdinalIgnoreCase;

    // Returns the comparer in the slot, or makes one and publishes it without a lock. The acquire
    // load pairs with the release of the exchange, so a thread that sees the pointer also sees the
    // constructed object.
    Ref<StringComparer> Shared(StringComparer*& slot, bool ignoreCase)
    {
        StringComparer* current = __atomic_load_n(&slot, __ATOMIC_ACQUIRE);
        if (current != nullptr)
            return Ref<StringComparer>(current);
        Ref<StringComparer> made = New<OrdinalComparer>(ignoreCase);
        StringComparer* expected = nullptr;
        // If another thread filled the slot first, the exchange fails and writes that thread's
        // comparer into expected. The loser returns it and drops its own, so callers share one
        // instance per slot.
        if (!__atomic_compare_exchange_n(&slot, &expected, made.Get(), false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
            return Ref<StringComparer>(expected);
        return made;
    }

    [[noreturn]] void ThrowNeedsComparable()
    {
        Throw(New<System::ArgumentException>(QUORAX_STR("At least one object must implement IComparable.")));
    }

    // The string hash over invariant upper case: strings equal without regard to case hash alike.
    int32_t UpperCaseHash(const QuoraxString* s)
    {
        uint32_t hash = 0;
        const char16_t* chars = s->Chars();
        // Each step is hash * 31 plus the upper-cased unit, wrapping at 32 bits. "ab" and "AB"
        // both give 65 * 31 + 66 = 2081, and an empty string gives 0.
        for (int32_t i = 0; i < s->get_Length(); ++i)
            hash = (hash << 5) - hash + System::ToUpperInvariant(chars[i]);
        return (int32_t)hash;
    }
}

void quorax::collections::ThrowNotComparable() { ThrowNeedsComparable(); }

int32_t quorax::collections::CompareStrings(const Ref<QuoraxString>& a, const Ref<QuoraxString>& b) { return QuoraxString::Compare(a, b); }

// [SECTION] StringComparer
int32_t StringComparer::Compare(ObjectRef x, ObjectRef y)
{
    if (x.Get() == y.Get())
        return 0;
    if (x.Get() == nullptr)
        return -1;
    if (y.Get() == nullptr)
        return 1;
    Ref<String> a = As<String>(x);
    Ref<String> b = As<String>(y);
    if (a.Get() != nullptr && b.Get() != nullptr)
        return Compare(a, b);
    // Both arguments are non-null here and at least one of them is not a string.
    ThrowNeedsComparable();
}

bool StringComparer::Equals(ObjectRef x, ObjectRef y)
{
    if (x.Get() == y.Get())
        return true;
    if (x.Get() == nullptr || y.Get() == nullptr)
        return false;
    Ref<String> a = As<String>(x);
    Ref<String> b = As<String>(y);
    if (a.Get() != nullptr && b.Get() != nullptr)
        return Equals(a, b);
    // Without two strings the left object's own Equals decides, also when just one side is a
    // string.
    return x->Equals(y);
}

int32_t StringComparer::GetHashCode(ObjectRef obj)
{
    if (obj.Get() == nullptr)
        ThrowArgumentNull("obj");
    // Strings go through the virtual overload, so that a comparer that ignores case can give "a"
    // and "A" one hash.
    if (Ref<String> s = As<String>(obj); s.Get() != nullptr)
        return GetHashCode(s);
    return obj->GetHashCode();
}

Ref<StringComparer> StringComparer::get_Ordinal() { return Shared(s_Ordinal, false); }
Ref<StringComparer> StringComparer::get_OrdinalIgnoreCase() { return Shared(s_OrdinalIgnoreCase, true); }

// [SECTION] OrdinalComparer
int32_t OrdinalComparer::Compare(StringRef x, StringRef y)
{
    return String::Compare(x, y, m_IgnoreCase ? StringComparison::OrdinalIgnoreCase : StringComparison::Ordinal);
}

bool OrdinalComparer::Equals(StringRef x, StringRef y)
{
    return String::Equals(x, y, m_IgnoreCase ? StringComparison::OrdinalIgnoreCase : StringComparison::Ordinal);
}

int32_t OrdinalComparer::GetHashCode(StringRef obj)
{
    if (obj.Get() == nullptr)
        ThrowArgumentNull("obj");
    // The hash has to match Equals: without regard to case it is taken over upper case, otherwise
    // the string's own hash serves.
    return m_IgnoreCase ? UpperCaseHash(obj.Get()) : obj->GetHashCode();
}

bool OrdinalComparer::Equals(ObjectRef other)
{
    // Two separately made comparers are equal when their flags are; null or another type of object
    // is not.
    Ref<OrdinalComparer> o = As<OrdinalComparer>(other);
    return o.Get() != nullptr && o->m_IgnoreCase == m_IgnoreCase;
}

// One fixed value per mode is enough, as Equals looks at nothing but m_IgnoreCase; equal comparers
// thus hash alike.
int32_t OrdinalComparer::GetHashCode() { return m_IgnoreCase ? 0x4F524449 : 0x4F524430; }

// [SECTION] Registration
QUORAX_REGISTER(System::StringComparer, kCorlib)
{
    // Each of these names has a string and an object overload, so the signature selects the one
    // meant.
    QUORAX_OVERLOAD(Compare, int32_t(StringRef, StringRef));
    QUORAX_OVERLOAD(Equals, bool(StringRef, StringRef));
    QUORAX_OVERLOAD(GetHashCode, int32_t(StringRef));
    QUORAX_OVERLOAD(Compare, int32_t(ObjectRef, ObjectRef));
    QUORAX_OVERLOAD(Equals, bool(ObjectRef, ObjectRef));
    QUORAX_OVERLOAD(GetHashCode, int32_t(ObjectRef));
    QUORAX_METHOD(get_Ordinal);
    QUORAX_METHOD(get_OrdinalIgnoreCase);
}

QUORAX_REGISTER(System::OrdinalComparer, kCorlib)
{
    QUORAX_FIELD(m_IgnoreCase, QUORAX_PRIVATE);
}
