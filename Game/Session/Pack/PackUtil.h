#pragma once
// [SECTION] PackUtil: the message assembly's static encoding helpers and the text frame.
//   Md5Hex        MD5 of the UTF-8 bytes, 32 upper-case hex digits
//   ToJson        compact JSON, default-valued members left out (PackJson.h)
//   FromJson<T>   a new T from JSON text; null (and no log) when it does not read
//   ParseJson<T>  the same, raising PackJsonException
//   ToBase64 / FromBase64   Base64 of the UTF-8 bytes and back (FormatException)
//   ToHex8 / ParseHex       8 lower-case hex digits of the 32-bit pattern; hex text (either
//                           case, at most 8 digits) back (FormatException)
//   VerifyChecksum          the frame text's last 32 characters against the MD5 of its
//                           header and body plus the salt
// A text frame: ToHex8(header length) ToHex8(body length) header body [checksum], lengths
// in UTF-16 units; EncodeText and EncodeObjectText give its Base64, ParseText reads it.
// The salt (WireSettings) is appended to the checksum input from header version 2 on.

#include "Game/Session/Pack/PackHead.h"
#include "Game/Common/PackJson.h"

namespace game
{
    class PackUtil final : public System::Object
    {
        QUORAX_CLASS(PackUtil, "", "PackUtil", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using StringRef = Ref<System::String>;

        static StringRef Md5Hex(StringRef text);
        static StringRef ToJson(Ref<System::Object> value);
        static StringRef ToBase64(StringRef text);
        static StringRef FromBase64(StringRef text);
        static bool VerifyChecksum(StringRef frameText, bool check);
        static int32_t ParseHex(StringRef text);
        static StringRef ToHex8(int32_t value);

        template<class T>
        static Ref<T> ParseJson(StringRef text)
        {
            return Ref<T>::FromObject(packjson::Read(text, ClassOf<T>()));
        }

        template<class T>
        static Ref<T> FromJson(StringRef text)
        {
            return packjson::ReadOrNull<T>(text);
        }

        // The frame text; a null body is empty. With the checksum, a null header is an
        // ArgumentNullException (its version decides the salt) and a body of 2^31 - 32
        // characters or more an OverflowException.
        static StringRef BuildText(Ref<PackHead> header, StringRef bodyText, bool withChecksum);
        static StringRef BuildObjectText(Ref<PackHead> header, Ref<System::Object> body, bool withChecksum);
        static StringRef EncodeText(Ref<PackHead> header, StringRef bodyText, bool withChecksum);
        static StringRef EncodeObjectText(Ref<PackHead> header, Ref<System::Object> body, bool withChecksum);

        // The body of a wire text and its header (T: PackHead or a subclass); null when verify
        // is set and the checksum of a version 2+ header does not match. Malformed Base64 or
        // lengths, or lengths past the end of the text, raise.
        template<class T>
        static StringRef ParseText(StringRef wireText, Ref<T>* header, bool verify)
        {
            StringRef text = FromBase64(wireText);
            const int32_t headerLength = ParseHex(text->Substring(0, 8));
            const int32_t bodyLength = ParseHex(text->Substring(8, 8));
            CheckLengths(text, headerLength, bodyLength);
            *header = FromJson<T>(text->Substring(16, headerLength));
            const int32_t version = header->Get() != nullptr ? (*header)->Version : 0;
            if (verify && !VerifyChecksum(text, version > 1))
                return StringRef();
            return text->Substring(16 + headerLength, bodyLength);
        }

    private:
        static StringRef Frame(const Ref<PackHead>& header, StringRef headerJson, StringRef bodyText, bool withChecksum);
        static StringRef HexUpper(Ref<Array<uint8_t>> digest);  // of 16 bytes
        static StringRef EncodeFrame(const Ref<PackHead>& header, StringRef headerJson, StringRef bodyText, bool withChecksum);
        static void CheckLengths(const StringRef& text, int32_t headerLength, int32_t bodyLength);
    };
}
