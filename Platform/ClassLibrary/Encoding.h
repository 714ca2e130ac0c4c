#pragma once
// [SECTION] System.Text.Encoding: UTF8 (65001, no byte-order mark, each ill-formed part of
// the input one U+FFFD, a lone surrogate EF BF BD: the runtime's own codec), ASCII
// (20127, '?' for every code point or byte outside 0..127), Unicode (1200, UTF-16
// little-endian, U+FFFD for a lone surrogate or an odd last byte), Latin-1 (28591, '?' for
// every code point above 255) and the code pages 936 (GBK) and 54936 (GB18030) through the
// system's converter (one '?' per code point it cannot map, U+FFFD per byte it cannot read).
// Instances are shared: each property answers one object.

#include "Platform/ClassLibrary/String.h"

namespace System::Text
{
    class Encoding : public Object
    {
        QUORAX_CLASS(Encoding, "System.Text", "Encoding", Object)

    public:
        using ByteArray = quorax::Ref<quorax::Array<uint8_t>>;
        using CharArray = quorax::Ref<quorax::Array<char16_t>>;

        static quorax::Ref<Encoding> get_UTF8();
        static quorax::Ref<Encoding> get_ASCII();
        static quorax::Ref<Encoding> get_Unicode();
        static quorax::Ref<Encoding> get_Default();  // UTF8
        // 0 (the default), 936, 1200, 20127, 28591, 54936, 65001; NotSupportedException for others.
        static quorax::Ref<Encoding> GetEncoding(int32_t codepage);
        // By charset name, ignoring case: "utf-8", "us-ascii", "iso-8859-1", "gb2312" and "gbk"
        // (936), "gb18030" (54936). ArgumentException for another name, ArgumentNullException
        // for null.
        static quorax::Ref<Encoding> GetEncoding(quorax::Ref<String> name);

        int32_t get_CodePage() { return m_CodePage; }
        virtual quorax::Ref<String> get_WebName() = 0;
        virtual ByteArray GetPreamble();  // empty: no byte-order mark is written

        virtual int32_t GetByteCount(quorax::Ref<String> s);
        int32_t GetByteCount(CharArray chars);
        virtual ByteArray GetBytes(quorax::Ref<String> s);
        ByteArray GetBytes(CharArray chars);
        ByteArray GetBytes(CharArray chars, int32_t index, int32_t count);
        // Writes into bytes from byteIndex; answers the bytes written.
        int32_t GetBytes(quorax::Ref<String> s, int32_t charIndex, int32_t charCount, ByteArray bytes, int32_t byteIndex);
        virtual int32_t GetCharCount(ByteArray bytes, int32_t index, int32_t count);
        int32_t GetCharCount(ByteArray bytes);
        CharArray GetChars(ByteArray bytes);
        CharArray GetChars(ByteArray bytes, int32_t index, int32_t count);
        quorax::Ref<String> GetString(ByteArray bytes);
        virtual quorax::Ref<String> GetString(ByteArray bytes, int32_t index, int32_t count);

    protected:
        explicit Encoding(int32_t codepage) { m_CodePage = codepage; }
        // The conversions every encoding provides; out null counts only. Answer the units
        // or bytes made.
        virtual int32_t Encode(const char16_t* chars, int32_t count, uint8_t* out) = 0;
        virtual int32_t Decode(const uint8_t* bytes, int32_t count, char16_t* out) = 0;

    private:
        int32_t m_CodePage;
    };

    class UTF8Encoding : public Encoding
    {
        QUORAX_CLASS(UTF8Encoding, "System.Text", "UTF8Encoding", Encoding)

    public:
        UTF8Encoding() : Encoding(65001) {}
        quorax::Ref<String> get_WebName() override { return QUORAX_STR("utf-8"); }
        using Encoding::GetBytes;
        using Encoding::GetString;
        // One pass for ASCII text, the common case of the wire.
        ByteArray GetBytes(quorax::Ref<String> s) override;
        quorax::Ref<String> GetString(ByteArray bytes, int32_t index, int32_t count) override;

    protected:
        int32_t Encode(const char16_t* chars, int32_t count, uint8_t* out) override;
        int32_t Decode(const uint8_t* bytes, int32_t count, char16_t* out) override;
    };

    class ASCIIEncoding : public Encoding
    {
        QUORAX_CLASS(ASCIIEncoding, "System.Text", "ASCIIEncoding", Encoding)

    public:
        ASCIIEncoding() : Encoding(20127) {}
        quorax::Ref<String> get_WebName() override { return QUORAX_STR("us-ascii"); }

    protected:
        int32_t Encode(const char16_t* chars, int32_t count, uint8_t* out) override;
        int32_t Decode(const uint8_t* bytes, int32_t count, char16_t* out) override;
    };

    class UnicodeEncoding : public Encoding
    {
        QUORAX_CLASS(UnicodeEncoding, "System.Text", "UnicodeEncoding", Encoding)

    public:
        UnicodeEncoding() : Encoding(1200) {}
        quorax::Ref<String> get_WebName() override { return QUORAX_STR("utf-16"); }
        ByteArray GetPreamble() override;  // FF FE

    protected:
        int32_t Encode(const char16_t* chars, int32_t count, uint8_t* out) override;
        int32_t Decode(const uint8_t* bytes, int32_t count, char16_t* out) override;
    };

    class Latin1Encoding : public Encoding
    {
        QUORAX_CLASS(Latin1Encoding, "System.Text", "Latin1Encoding", Encoding)

    public:
        Latin1Encoding() : Encoding(28591) {}
        quorax::Ref<String> get_WebName() override { return QUORAX_STR("iso-8859-1"); }

    protected:
        int32_t Encode(const char16_t* chars, int32_t count, uint8_t* out) override;
        int32_t Decode(const uint8_t* bytes, int32_t count, char16_t* out) override;
    };

    // A code page converted by the system's converter: 936 and 54936.
    class CodePageEncoding final : public Encoding
    {
        QUORAX_CLASS(CodePageEncoding, "System.Text", "CodePageEncoding", Encoding)

    public:
        explicit CodePageEncoding(int32_t codepage) : Encoding(codepage) {}
        quorax::Ref<String> get_WebName() override;
        using Encoding::GetBytes;
        using Encoding::GetString;
        // One conversion for a short text.
        ByteArray GetBytes(quorax::Ref<String> s) override;
        quorax::Ref<String> GetString(ByteArray bytes, int32_t index, int32_t count) override;

    protected:
        int32_t Encode(const char16_t* chars, int32_t count, uint8_t* out) override;
        int32_t Decode(const uint8_t* bytes, int32_t count, char16_t* out) override;

    private:
        int32_t DecodeBounded(const uint8_t* bytes, int32_t count, char16_t* out, int64_t capacity);
        // Into out, which holds count units: the units made, or -1 when they do not fit.
        int32_t DecodeShort(const uint8_t* bytes, int32_t count, char16_t* out);
    };
}
