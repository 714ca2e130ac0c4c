/*
 * Collects lines in a growable array and joins them back into one text. Once constructed, the
 * array is replaced only in set_Capacity, which carries over the first count entries; Add gets
 * there through Grow when the array is full.
 */
#include "Game/Common/baseFun/TextLineList.h"

#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/IO/MemoryStream.h"
#include "Platform/ClassLibrary/StringBuilder.h"

namespace game
{
    TextLineList::TextLineList(int32_t capacity)
    {
        if (capacity < 0)
            System::detail::ThrowArgumentOutOfRange("capacity", "Non-negative number required.");
        lines = Array<Ref<System::String>>::New(capacity);
        count = 0;
    }

    void TextLineList::set_Capacity(int32_t value)
    {
        if (value < count)
            System::detail::ThrowArgumentOutOfRange("value", "capacity was less than the current size.");
        // Setting the count itself trims the spare slots; setting the present length costs no
        // copy.
        if (value != lines->get_Length())
            lines = Array<Ref<System::String>>::NewCopying(value, lines.Get(), count);
    }

    void TextLineList::Grow(int32_t needed)
    {
        // Lengths 0 and 10 both go to 16, and 16 to 32. Above 0x3FFFFFFF doubling would overflow
        // int32, so the largest value is taken instead.
        int32_t capacity = lines->get_Length() < 16 ? 16 : (lines->get_Length() > 0x3FFFFFFF ? 0x7FFFFFFF : lines->get_Length() * 2);
        if (capacity < needed)
            capacity = needed;
        set_Capacity(capacity);
    }

    Ref<System::String> TextLineList::get_Item(int32_t index)
    {
        // As unsigned, -1 becomes 4294967295, so one comparison rejects both ends. It tests the
        // count, not the array length, which keeps spare slots out of reach.
        if ((uint32_t)index >= (uint32_t)count)
            quorax::detail::ThrowIndexOutOfRange();
        return lines->at(index);
    }

    int32_t TextLineList::Add(Ref<System::String> line)
    {
        // Must come first, since count + 1 below would overflow.
        if (count == 0x7FFFFFFF)
            System::detail::ThrowOverflow("The list cannot hold more texts.");
        if (count == lines->get_Length())
            Grow(count + 1);
        lines->at(count) = line;
        return ++count;
    }

    void TextLineList::AddLines(Ref<System::String> text)
    {
        if (System::String::IsNullOrEmpty(text))
            return;
        // The reader ends a line at \n, \r or \r\n, and a final break adds no empty line:
        // "a\r\n\nb\n" gives "a", "" and "b".
        Ref<System::IO::StreamReader> reader =
            New<System::IO::StreamReader>(New<System::IO::MemoryStream>(System::Text::Encoding::get_UTF8()->GetBytes(text)));
        for (Ref<System::String> line = reader->ReadLine(); line.Get() != nullptr; line = reader->ReadLine())
            Add(line);
        reader->Close();
    }

    Ref<System::String> TextLineList::Join()
    {
        // The count is just a starting size in characters; the builder grows past it.
        Ref<System::Text::StringBuilder> text = New<System::Text::StringBuilder>(count);
        const Ref<System::String> end = Ref<System::String>(QuoraxStringNew(kLineEnd));
        for (int32_t i = 0; i < count; ++i)
        {
            text->Append(lines->at(i));
            text->Append(end);
        }
        return text->ToString();
    }
}

QUORAX_REGISTER(game::TextLineList, game::kBaseFunImage)
{
    QUORAX_FIELD(lines, QUORAX_PRIVATE);
    QUORAX_FIELD(count, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(int32_t);
    QUORAX_METHOD(Count);
    QUORAX_METHOD(get_Capacity);
    QUORAX_METHOD(set_Capacity);
    QUORAX_METHOD(get_Item);
    QUORAX_METHOD(Add);
    QUORAX_METHOD(AddLines);
    QUORAX_METHOD(Join);
}
