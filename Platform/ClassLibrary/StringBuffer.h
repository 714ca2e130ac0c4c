#pragma once
// [SECTION] Text assembled in steps by the class library's own code (formatting, joining,
// number printing) and made into one string at the end. The first units sit in the
// buffer itself (a stack object); longer text moves to a managed char array, which the
// stack reference keeps alive. Not a managed object: lives on the stack only.

#include <string.h>

#include "Platform/Quorax/Quorax.h"

namespace System::detail
{
    class StringBuffer
    {
    public:
        StringBuffer() : m_Units(m_Inline), m_Length(0), m_Capacity(kInline) {}
        StringBuffer(const StringBuffer&) = delete;
        StringBuffer& operator=(const StringBuffer&) = delete;

        int32_t Length() const { return m_Length; }
        const char16_t* Units() const { return m_Units; }
        char16_t* Units() { return m_Units; }

        void Append(char16_t c)
        {
            if (m_Length == m_Capacity)
                Grow(1);
            m_Units[m_Length++] = c;
        }
        void Append(char16_t c, int32_t repeat)
        {
            if (repeat <= 0)
                return;
            Reserve(repeat);
            for (int32_t i = 0; i < repeat; ++i)
                m_Units[m_Length++] = c;
        }
        void Append(const char16_t* units, int32_t count)
        {
            if (count <= 0)
                return;
            Reserve(count);
            memcpy(m_Units + m_Length, units, sizeof(char16_t) * (size_t)count);
            m_Length += count;
        }
        void Append(const QuoraxString* text)
        {
            if (text != nullptr)
                Append(text->Chars(), text->get_Length());
        }
        void Append(const quorax::Ref<QuoraxString>& text) { Append(text.Get()); }
        void AppendAscii(const char* text)
        {
            for (; *text != '\0'; ++text)
                Append((char16_t)(unsigned char)*text);
        }
        void AppendAscii(const char* text, int32_t count)
        {
            Reserve(count);
            for (int32_t i = 0; i < count; ++i)
                m_Units[m_Length++] = (char16_t)(unsigned char)text[i];
        }
        // Room for count more units.
        void Reserve(int32_t count)
        {
            if (count > m_Capacity - m_Length)
                Grow(count);
        }
        void Truncate(int32_t length) { m_Length = length; }

        quorax::Ref<QuoraxString> ToString() const
        {
            return quorax::Ref<QuoraxString>(QuoraxStringNewUTF16(m_Units, m_Length));
        }

    private:
        static constexpr int32_t kInline = 128;

        void Grow(int32_t count);

        char16_t* m_Units;
        int32_t m_Length;
        int32_t m_Capacity;
        quorax::Ref<quorax::Array<char16_t>> m_Heap;  // the units once they outgrew m_Inline
        char16_t m_Inline[kInline];
    };
}
