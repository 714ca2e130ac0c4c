/*
 * Reads and writes float properties through function pointers kept in a fixed table.
 * GenerateBinding stores the hash of a name, BindValue turns that hash into a slot index, and the
 * value calls then use the index without searching again. Slots are only ever appended, so an
 * index stays valid as long as the binding lives.
 */
#include "Runtime/Core/Objects/GenericPropertyBinding.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace
{
    uint32_t HashAttribute(const char* text, size_t length)
    {
        return CRC32End(CRC32Update(CRC32Begin(), text, length));
    }
}

void GenericPropertyBinding::RegisterProperty(const char* attributeName, const TypeRecord* valueType, Getter getter, Setter setter)
{
    if (m_Count >= kMaxProperties)
    {
#if !defined(NDEBUG)
        AssertString("GenericPropertyBinding: more than 16 properties registered; the property is ignored");
#endif
        return;
    }
    // The four arrays run in parallel and share one index. A name registered twice takes two
    // slots, but FindProperty stops at the first, so binding never reaches the later one.
    m_NameHashes[m_Count] = HashAttribute(attributeName, strlen(attributeName));
    m_Getters[m_Count] = getter;
    m_Setters[m_Count] = setter;
    m_ValueTypes[m_Count] = valueType;
    ++m_Count;
}

int GenericPropertyBinding::FindProperty(uint32_t nameHash) const
{
    for (int i = 0; i < m_Count; ++i)
        if (m_NameHashes[i] == nameHash)
            return i;
    return -1;
}

// A record this binding did not fill could carry any index: it is checked rather than
// used to jump through an empty slot.
float GenericPropertyBinding::GetFloatValue(const BoundCurve& bound) const
{
    const uint64_t index = bound.bindingData;
    // Compared as unsigned 64-bit: with 3 properties the indices 0 to 2 pass, and a huge value
    // fails here instead of turning negative in a narrower type.
    if (index >= static_cast<uint64_t>(m_Count) || m_Getters[index] == nullptr)
        return 0.0f;
    return m_Getters[index](bound.target, bound);
}

void GenericPropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    const uint64_t index = bound.bindingData;
    if (index >= static_cast<uint64_t>(m_Count) || m_Setters[index] == nullptr)
        return;
    m_Setters[index](bound.target, value);
}

void GenericPropertyBinding::SetPPtrValue(const BoundCurve&, int32_t) const
{
}

int32_t GenericPropertyBinding::GetPPtrValue(const BoundCurve&) const
{
    return 0;
}

bool GenericPropertyBinding::GenerateBinding(const core::string& attribute, bool pptrCurve, GenericBinding& binding) const
{
    const uint32_t hash = HashAttribute(attribute.c_str(), attribute.size());
    if (pptrCurve)
        return false;
    if (FindProperty(hash) < 0)
        return false;
    binding.attribute = hash;
    return true;
}

const TypeRecord* GenericPropertyBinding::BindValue(Object*, const GenericBinding& binding, BoundCurve& bound) const
{
    if (m_Count == 0)
        return nullptr;
    const int index = FindProperty(binding.attribute);
    if (index < 0 || binding.isPPtrCurve)
        return nullptr;
    bound.bindingData = static_cast<uint64_t>(index);
    return m_ValueTypes[index];
}
