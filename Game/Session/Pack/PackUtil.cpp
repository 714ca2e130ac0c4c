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
        return HexUpper(System::Security::Cryptography::MD5::Create()->ComputeHash(System::Text::Encoding::get_UTF8()->GetBytes(text)));
    }

    StringRef PackUtil::HexUpper(Ref<Array<uint8_t>> digest)
    {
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
        StringRef checksum = System::String::Empty();
        if (withChecksum)
        {
            if (header.Get() == nullptr)
                ThrowArgumentNull("header");
            if (bodyText->get_Length() >= kMaxChecksummedBody)
                System::detail::ThrowOverflow("The body is too long for a checksummed frame.");
            // The MD5 of the UTF-8 of header, body (and salt), encoded side by side.
            Ref<System::Text::Encoding> utf8 = System::Text::Encoding::get_UTF8();
            StringRef salt = header->Version >= wire::kSaltFromVersion ? WireSettings::get_Salt() : System::String::Empty();
            const int32_t textBytes = utf8->GetByteCount(text);
            Ref<Array<uint8_t>> input = Array<uint8_t>::New(textBytes + utf8->GetByteCount(salt));
            utf8->GetBytes(text, 0, text->get_Length(), input, 0);
            utf8->GetBytes(salt, 0, salt->get_Length(), input, textBytes);
            checksum = HexUpper(System::Security::Cryptography::MD5::Create()->ComputeHash(input));
        }
        return System::String::Concat(ToHex8(headerJson->get_Length()), ToHex8(bodyText->get_Length()), text, checksum);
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

    // The frame's UTF-8 built in one array and Base64-encoded from it: the same text as
    // ToBase64(BuildText(...)) without the frame as a string between. The salt goes right
    // after header and body for the hash; the checksum then takes its place.
    StringRef PackUtil::EncodeFrame(const Ref<PackHead>& header, StringRef headerJson, StringRef bodyText, bool withChecksum)
    {
        if (withChecksum)
        {
            if (header.Get() == nullptr)
                ThrowArgumentNull("header");
            if (bodyText->get_Length() >= kMaxChecksummedBody)
                System::detail::ThrowOverflow("The body is too long for a checksummed frame.");
        }
        Ref<System::Text::Encoding> utf8 = System::Text::Encoding::get_UTF8();
        StringRef salt = withChecksum && header->Version >= wire::kSaltFromVersion ? WireSettings::get_Salt() : System::String::Empty();
        const int32_t lengths = 2 * wire::kLengthDigits;
        const int32_t headerBytes = utf8->GetByteCount(headerJson);
        const int32_t bodyBytes = utf8->GetByteCount(bodyText);
        const int32_t saltBytes = utf8->GetByteCount(salt);
        const int32_t tail = withChecksum ? (saltBytes > wire::kChecksumDigits ? saltBytes : wire::kChecksumDigits) : 0;
        Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(lengths + headerBytes + bodyBytes + tail);
        uint8_t* at = bytes->data();
        static const char kHex[] = "0123456789abcdef";
        const uint32_t announced[2] = { (uint32_t)headerJson->get_Length(), (uint32_t)bodyText->get_Length() };
        for (int32_t n = 0; n < 2; ++n)
            for (int32_t i = 0; i < wire::kLengthDigits; ++i)
                at[n * wire::kLengthDigits + i] = (uint8_t)kHex[(announced[n] >> (28 - 4 * i)) & 15];
        utf8->GetBytes(headerJson, 0, headerJson->get_Length(), bytes, lengths);
        utf8->GetBytes(bodyText, 0, bodyText->get_Length(), bytes, lengths + headerBytes);
        int32_t total = lengths + headerBytes + bodyBytes;
        if (withChecksum)
        {
            utf8->GetBytes(salt, 0, salt->get_Length(), bytes, total);
            Ref<Array<uint8_t>> digest = System::Security::Cryptography::MD5::Create()->ComputeHash(bytes, lengths, headerBytes + bodyBytes + saltBytes);
            static const char kUpper[] = "0123456789ABCDEF";
            for (int32_t i = 0; i < 16; ++i)
            {
                bytes->data()[total + 2 * i] = (uint8_t)kUpper[digest->data()[i] >> 4];
                bytes->data()[total + 2 * i + 1] = (uint8_t)kUpper[digest->data()[i] & 15];
            }
            total += wire::kChecksumDigits;
        }
        return System::Convert::ToBase64String(bytes, 0, total);
    }

    StringRef PackUtil::EncodeText(Ref<PackHead> header, StringRef bodyText, bool withChecksum)
    {
        StringRef headerJson = header.Get() != nullptr ? ToJson(header) : System::String::Empty();
        return EncodeFrame(header, headerJson, bodyText.Get() != nullptr ? bodyText : System::String::Empty(), withChecksum);
    }

    StringRef PackUtil::EncodeObjectText(Ref<PackHead> header, Ref<System::Object> body, bool withChecksum)
    {
        StringRef headerJson = header.Get() != nullptr ? ToJson(header) : System::String::Empty();
        return EncodeFrame(header, headerJson, body.Get() != nullptr ? ToJson(body) : System::String::Empty(), withChecksum);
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
