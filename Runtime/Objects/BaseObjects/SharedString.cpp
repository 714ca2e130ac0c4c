#include "Runtime/Objects/BaseObjects/SharedString.h"

#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseObjects/CommonStringTable.h"

namespace
{
    // Sits right before the characters of a counted copy.
    struct alignas(8) SharedTextHeader
    {
        int32_t referenceCount;
        MemLabelIdentifier label;
    };

    SharedTextHeader* HeaderOf(const char* text)
    {
        return reinterpret_cast<SharedTextHeader*>(const_cast<char*>(text)) - 1;
    }

    const char* EmptyName()
    {
        return GetCommonStringBuffer() + CommonStringTable::kBufferSize - 1;
    }

    void AddReference(const char* text)
    {
        if (!IsCommonStringPointer(text))
            __atomic_fetch_add(&HeaderOf(text)->referenceCount, 1, __ATOMIC_RELAXED);
    }
}

SharedString::SharedString()
    : m_Text(EmptyName())
{
}

SharedString::SharedString(const SharedString& other)
    : m_Text(other.m_Text)
{
    AddReference(m_Text);
}

SharedString& SharedString::operator=(const SharedString& other)
{
    Assign(other);
    return *this;
}

SharedString::~SharedString()
{
    Release();
}

void SharedString::Release()
{
    if (IsCommonStringPointer(m_Text))
        return;
    SharedTextHeader* header = HeaderOf(m_Text);
    if (__atomic_sub_fetch(&header->referenceCount, 1, __ATOMIC_ACQ_REL) == 0)
        FreeWithLabel(header, header->label);
    m_Text = EmptyName();
}

void SharedString::SetEmpty()
{
    Release();
    m_Text = EmptyName();
}

void SharedString::AssignText(const char* text, MemLabelIdentifier label)
{
    if (text == nullptr || text[0] == 0)
    {
        SetEmpty();
        return;
    }
    // Also covers text that points into our own buffer.
    if (strcmp(text, m_Text) == 0)
        return;

    if (const char* common = FindCommonString(text))
    {
        Release();
        m_Text = common;
        return;
    }

    const size_t length = strlen(text);
    void* block = AllocateWithLabel(sizeof(SharedTextHeader) + length + 1, alignof(SharedTextHeader), label,
                                    kAllocateOptionNone, __FILE__, __LINE__);
    if (block == nullptr)
    {
        // The allocator has reported; an empty name is the usable fallback.
        SetEmpty();
        return;
    }
    SharedTextHeader* header = static_cast<SharedTextHeader*>(block);
    header->referenceCount = 1;
    header->label = label;
    char* characters = reinterpret_cast<char*>(header + 1);
    memcpy(characters, text, length + 1);

    Release();
    m_Text = characters;
}

void SharedString::Assign(const SharedString& other)
{
    if (other.m_Text == m_Text)
        return;
    AddReference(other.m_Text);
    Release();
    m_Text = other.m_Text;
}

bool SharedString::IsCommonString() const
{
    return IsCommonStringPointer(m_Text);
}

int SharedString::GetReferenceCount() const
{
    if (IsCommonStringPointer(m_Text))
        return 0;
    return __atomic_load_n(&HeaderOf(m_Text)->referenceCount, __ATOMIC_RELAXED);
}
