#include "Game/Session/Pack/PackUtil.h"

#include "Game/Session/Wire/WireConstants.h"
#include "Game/Session/Wire/WireSettings.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/MD5.h"

namespace game
{
    using StringRef = PackUtil::StringRef;

    namespace
    {
        constexpr int32_t kMaxChecksummedBody = 0x7FFFFFFF - 32;  // 2^31 - 32

        int HexValue(char16_t c)
        {
            if (c >= u'0' && c <= u'9')
                return c - u'0';
            if (c >= u'a' && c <= u'f')
                return c - u'a' + 10;
            if (c >= u'A' && c <= u'F')
                return c - u'A' + 10;
            return -1;
        }
    }

    StringRef PackUtil::Md5Hex(StringRef text)
    {
        if (text.Get() == nullptr)
            ThrowArgumentNull("text");
        Ref<Array<uint8_t>> digest = System::Security::Cryptography::MD5::Create()->ComputeHash(System::Text::Encoding::get_UTF8()->GetBytes(text));
        static const char16_t kDigits[] = u"0123456789ABCDEF";
        QuoraxString* hex = QuoraxStringAllocate(32);
        char16_t* out = const_cast<char16_t*>(hex->Chars());
        for (int32_t i = 0; i < 16; ++i)
        {
            out[2 * i] = kDigits[digest->data()[i] >> 4];
            out[2 * i + 1] = kDigits[digest->data()[i] & 15];
        }
        return StringRef(hex);
    }

    StringRef PackUtil::ToJson(Ref<System::Object> value) { return packjson::Write(value); }

    StringRef PackUtil::ToBase64(StringRef text)
    {
        if (text.Get() == nullptr)
            ThrowArgumentNull("text");
        return System::Convert::ToBase64String(System::Text::Encoding::get_UTF8()->GetBytes(text));
    }

    StringRef PackUtil::FromBase64(StringRef text)
    {
        if (text.Get() == nullptr)
            ThrowArgumentNull("text");
        return System::Text::Encoding::get_UTF8()->GetString(System::Convert::FromBase64String(text));
    }

    bool PackUtil::VerifyChecksum(StringRef frameText, bool check)
    {
        if (!check)
            return true;
        const int32_t minimum = 2 * wire::kLengthDigits + wire::kChecksumDigits;
        if (frameText.Get() == nullptr || frameText->get_Length() < minimum)
            return false;
        const int32_t length = frameText->get_Length();
        StringRef received = frameText->Substring(length - wire::kChecksumDigits);
        StringRef content = frameText->Substring(2 * wire::kLengthDigits, length - minimum);
        StringRef expected = Md5Hex(System::String::Concat(content, WireSettings::get_Salt()));
        return System::String::Equals(expected, received, System::StringComparison::OrdinalIgnoreCase);
    }

    int32_t PackUtil::ParseHex(StringRef text)
    {
        if (text.Get() == nullptr)
            ThrowArgumentNull("text");
        const int32_t length = text->get_Length();
        if (length == 0)
            System::detail::ThrowFormat("The text is not hexadecimal.");
        if (length > 8)
            System::detail::ThrowOverflow("Value was either too large or too small for an Int32.");
        uint32_t value = 0;
        for (int32_t i = 0; i < length; ++i)
        {
            const int digit = HexValue(text->Chars()[i]);
            if (digit < 0)
                System::detail::ThrowFormat("The text is not hexadecimal.");
            value = (value << 4) | (uint32_t)digit;
        }
        return (int32_t)value;
    }

    StringRef PackUtil::ToHex8(int32_t value)
    {
        static const char16_t kDigits[] = u"0123456789abcdef";
        QuoraxString* hex = QuoraxStringAllocate(8);
        char16_t* out = const_cast<char16_t*>(hex->Chars());
        const uint32_t bits = (uint32_t)value;
        for (int32_t i = 0; i < 8; ++i)
            out[i] = kDigits[(bits >> (28 - 4 * i)) & 15];
        return StringRef(hex);
    }

    StringRef PackUtil::Frame(const Ref<PackHead>& header, StringRef headerJson, StringRef bodyText, bool withChecksum)
    {
        StringRef text = System::String::Concat(headerJson, bodyText);
        if (withChecksum)
        {
            if (header.Get() == nullptr)
                ThrowArgumentNull("header");
            if (bodyText->get_Length() >= kMaxChecksummedBody)
                System::detail::ThrowOverflow("The body is too long for a checksummed frame.");
            StringRef input = header->Version >= wire::kSaltFromVersion ? System::String::Concat(text, WireSettings::get_Salt()) : text;
            text = System::String::Concat(text, Md5Hex(input));
        }
        return System::String::Concat(ToHex8(headerJson->get_Length()), ToHex8(bodyText->get_Length()), text);
    }

    StringRef PackUtil::BuildText(Ref<PackHead> header, StringRef bodyText, bool withChecksum)
    {
        StringRef headerJson = header.Get() != nullptr ? ToJson(header) : System::String::Empty();
        return Frame(header, headerJson, bodyText.Get() != nullptr ? bodyText : System::String::Empty(), withChecksum);
    }

    StringRef PackUtil::BuildObjectText(Ref<PackHead> header, Ref<System::Object> body, bool withChecksum)
    {
        StringRef headerJson = header.Get() != nullptr ? ToJson(header) : System::String::Empty();
        return Frame(header, headerJson, body.Get() != nullptr ? ToJson(body) : System::String::Empty(), withChecksum);
    }

    StringRef PackUtil::EncodeText(Ref<PackHead> header, StringRef bodyText, bool withChecksum)
    {
        return ToBase64(BuildText(header, bodyText, withChecksum));
    }

    StringRef PackUtil::EncodeObjectText(Ref<PackHead> header, Ref<System::Object> body, bool withChecksum)
    {
        return ToBase64(BuildObjectText(header, body, withChecksum));
    }

    void PackUtil::CheckLengths(const StringRef& text, int32_t headerLength, int32_t bodyLength)
    {
        const int64_t end = 2 * wire::kLengthDigits + (int64_t)headerLength + (int64_t)bodyLength;
        if (headerLength < 0 || bodyLength < 0 || end > text->get_Length())
            System::detail::ThrowFormat("The frame's lengths reach past its end.");
    }
}

QUORAX_REGISTER(game::PackUtil, game::kPackImage)
{
    QUORAX_METHOD(Md5Hex);
    QUORAX_METHOD(ToJson);
    QUORAX_METHOD(ToBase64);
    QUORAX_METHOD(FromBase64);
    QUORAX_METHOD(VerifyChecksum);
    QUORAX_METHOD(ParseHex);
    QUORAX_METHOD(ToHex8);
    QUORAX_METHOD(BuildText);
    QUORAX_METHOD(BuildObjectText);
    QUORAX_METHOD(EncodeText);
    QUORAX_METHOD(EncodeObjectText);
    QUORAX_GENERIC_METHOD(FromJson, (game::MsgHead));
    QUORAX_GENERIC_METHOD(ParseJson, (game::MsgHead));
}
