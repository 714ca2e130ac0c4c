#include "Managed/Api/Networking/WWW.h"

#include <stddef.h>

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Core/MorvaException.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Collections/Comparers.h"
#include "Platform/ClassLibrary/IO/MemoryStream.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/RegularExpressions/Regex.h"
#include "Platform/ClassLibrary/Uri.h"

namespace MorvaEngine
{
    namespace
    {
        using Q = QuoraxObject*;
        using S = QuoraxString*;
        using System::StringComparison;
        using System::Text::Encoding;
        using StringList = System::Collections::Generic::List<Ref<System::String>>;
        using ByteList = System::Collections::Generic::List<ByteArrayRef>;

        void WriteAll(Ref<System::IO::MemoryStream> stream, ByteArrayRef bytes) { stream->Write(bytes, 0, bytes->get_Length()); }
    }

    // [SECTION] WWWForm
    WWWForm::WWWForm()
    {
        fieldNames = New<StringList>();
        formData = New<ByteList>();
    }

    void WWWForm::AddField(Ref<System::String> fieldName, Ref<System::String> value)
    {
        AddField(fieldName, value, Encoding::get_UTF8());
    }

    void WWWForm::AddField(Ref<System::String> fieldName, Ref<System::String> value, Ref<Encoding> e)
    {
        fieldNames->Add(fieldName);
        formData->Add(e->GetBytes(value));
    }

    void WWWForm::AddField(Ref<System::String> fieldName, int32_t i) { AddField(fieldName, System::ToString(i)); }

    Ref<StringDictionary> WWWForm::get_headers()
    {
        Ref<StringDictionary> headers = New<StringDictionary>();
        headers->set_Item(ApiTexts::FormHeaderName(), ApiTexts::FormMediaType());
        return headers;
    }

    ByteArrayRef WWWForm::get_data()
    {
        Ref<System::IO::MemoryStream> stream = New<System::IO::MemoryStream>(1024);
        Ref<Encoding> ascii = Encoding::get_ASCII();
        Ref<Encoding> utf8 = Encoding::get_UTF8();
        const ByteArrayRef pairSeparator = ascii->GetBytes(ApiTexts::FormPairSeparator());
        const ByteArrayRef valueSeparator = ascii->GetBytes(ApiTexts::FormValueSeparator());
        for (int32_t i = 0; i < fieldNames->get_Count(); ++i)
        {
            if (i > 0)
                WriteAll(stream, pairSeparator);
            WriteAll(stream, WWWTranscoder::URLEncode(utf8->GetBytes(fieldNames->get_Item(i))));
            WriteAll(stream, valueSeparator);
            WriteAll(stream, WWWTranscoder::URLEncode(formData->get_Item(i)));
        }
        return stream->ToArray();
    }

    // [SECTION] WWWTranscoder
    void WWWTranscoder::StaticConstructor()
    {
        Ref<Encoding> ascii = Encoding::get_ASCII();
        ucHexChars = ascii->GetBytes(ApiTexts::UrlHexDigits());
        urlEscapeChar = (uint8_t)'%';
        urlSpace = (uint8_t)'+';
        urlForbidden = ascii->GetBytes(ApiTexts::UrlForbiddenBytes());
    }

    ByteArrayRef WWWTranscoder::URLEncode(ByteArrayRef toEncode)
    {
        TypeInit<WWWTranscoder>();
        return Encode(toEncode, urlEscapeChar, urlSpace, urlForbidden);
    }

    ByteArrayRef WWWTranscoder::Encode(ByteArrayRef input, uint8_t escapeChar, uint8_t space, ByteArrayRef forbidden)
    {
        TypeInit<WWWTranscoder>();
        Ref<System::IO::MemoryStream> stream = New<System::IO::MemoryStream>(input->get_Length() * 2);
        for (int32_t i = 0; i < input->get_Length(); ++i)
        {
            const uint8_t b = input->at(i);
            if (b == 32)
            {
                stream->WriteByte(space);
                continue;
            }
            bool escape = b < 32 || b > 126;
            for (int32_t j = 0; !escape && j < forbidden->get_Length(); ++j)
                escape = forbidden->at(j) == b;
            if (escape)
            {
                stream->WriteByte(escapeChar);
                stream->WriteByte(ucHexChars->at(b >> 4));
                stream->WriteByte(ucHexChars->at(b & 15));
            }
            else
                stream->WriteByte(b);
        }
        return stream->ToArray();
    }

    Ref<System::String> WWWTranscoder::URLDecode(Ref<System::String> toEncode, Ref<Encoding> e)
    {
        TypeInit<WWWTranscoder>();
        ByteArrayRef decoded = Decode(Encoding::get_ASCII()->GetBytes(toEncode), urlEscapeChar, urlSpace);
        return e->GetString(decoded);
    }

    ByteArrayRef WWWTranscoder::Decode(ByteArrayRef input, uint8_t escapeChar, uint8_t space)
    {
        TypeInit<WWWTranscoder>();
        const int32_t length = input->get_Length();
        Ref<System::IO::MemoryStream> stream = New<System::IO::MemoryStream>(length);
        for (int32_t i = 0; i < length; ++i)
        {
            const uint8_t b = input->at(i);
            if (b == space)
                stream->WriteByte(32);
            else if (b == escapeChar && i + 2 < length)
            {
                stream->WriteByte(Hex2Byte(input, i + 1));
                i += 2;
            }
            else
                stream->WriteByte(b);
        }
        return stream->ToArray();
    }

    uint8_t WWWTranscoder::Hex2Byte(ByteArrayRef b, int32_t offset)
    {
        uint8_t result = 0;
        for (int32_t i = offset; i < offset + 2; ++i)
        {
            int32_t count = b->at(i);
            if (count >= '0' && count <= '9')
                count -= '0';
            else if (count >= 'A' && count <= 'F')
                count -= 'A' - 10;
            else if (count >= 'a' && count <= 'f')
                count -= 'a' - 10;
            if (count > 15)
                return 63;
            result = (uint8_t)(result * 16 + count);
        }
        return result;
    }

    // [SECTION] WWW
    WWW::WWW(Ref<System::String> url) { InitWWW(url, nullptr, nullptr); }

    WWW::WWW(Ref<System::String> url, Ref<WWWForm> form)
    {
        Ref<Array<Ref<System::String>>> headers = FlattenedHeadersFrom(form->get_headers());
        InitWWW(url, form->get_data(), headers);
    }

    void WWW::Dispose() { DestroyWWW(true); }

    void WWW::Finalize()
    {
        try
        {
            DestroyWWW(false);
        }
        catch (const QuoraxExceptionWrapper&)
        {
            System::Object::Finalize();
            throw;
        }
        System::Object::Finalize();
    }

    Ref<Array<Ref<System::String>>> WWW::FlattenedHeadersFrom(Ref<StringDictionary> headers)
    {
        if (headers.Get() == nullptr)
            return nullptr;
        Ref<Array<Ref<System::String>>> flat = Array<Ref<System::String>>::New(headers->get_Count() * 2);
        int32_t i = 0;
        for (auto entry : *headers)
        {
            flat->at(i++) = entry.key->ToString();
            flat->at(i++) = entry.value->ToString();
        }
        return flat;
    }

    Ref<StringDictionary> WWW::ParseHTTPHeaderString(Ref<System::String> input)
    {
        if (input.Get() == nullptr)
            Throw(New<System::ArgumentException>(ApiTexts::HeaderTextNull()));
        Ref<StringDictionary> result = New<StringDictionary>(Ref<StringDictionary::KeyComparer>(System::StringComparer::get_OrdinalIgnoreCase()));
        const char16_t* chars = input->Chars();
        const int32_t length = input->get_Length();
        Ref<System::String> separator = ApiTexts::HeaderSeparator();
        bool first = true;
        for (int32_t start = 0; start < length;)
        {
            // One line, as a text reader cuts them: "\n", "\r\n" or "\r".
            int32_t end = start;
            while (end < length && chars[end] != u'\n' && chars[end] != u'\r')
                ++end;
            Ref<System::String> line = input->Substring(start, end - start);
            start = end + (end < length && chars[end] == u'\r' && end + 1 < length && chars[end + 1] == u'\n' ? 2 : 1);
            if (first)
            {
                first = false;
                if (line->StartsWith(ApiTexts::StatusLinePrefix(), StringComparison::Ordinal))
                {
                    result->set_Item(ApiTexts::StatusKey(), line);
                    continue;
                }
            }
            const int32_t at = line->IndexOf(separator, StringComparison::Ordinal);
            if (at == -1)
                continue;
            Ref<System::String> key = line->Substring(0, at)->ToUpper();
            Ref<System::String> value = line->Substring(at + separator->get_Length());
            Ref<System::String> stored;
            if (result->TryGetValue(key, stored))
                value = System::String::Concat(stored, ApiTexts::HeaderJoiner(), value);
            result->set_Item(key, value);
        }
        return result;
    }

    Ref<StringDictionary> WWW::get_responseHeaders()
    {
        if (!get_isDone())
            Throw(New<MorvaException>(ApiTexts::HeadersNotReady()));
        return ParseHTTPHeaderString(get_responseHeadersString());
    }

    // The charset of the content type, taken as the system takes it: the quotes are stripped
    // before the cut at ";", so a quoted name with more parameters keeps its closing quote.
    Ref<Encoding> WWW::GetTextEncoder()
    {
        Ref<System::String> contentType;
        if (get_responseHeaders()->TryGetValue(ApiTexts::ContentTypeKey(), contentType))
        {
            const int32_t parameter = contentType->IndexOf(ApiTexts::CharsetParameter(), StringComparison::OrdinalIgnoreCase);
            if (parameter > -1)
            {
                const int32_t equals = contentType->IndexOf(u'=', parameter);
                if (equals > -1)
                {
                    Ref<Array<char16_t>> quotes = Array<char16_t>::New(2);
                    quotes->at(0) = u'\'';
                    quotes->at(1) = u'"';
                    Ref<System::String> name = contentType->Substring(equals + 1)->Trim()->Trim(quotes)->Trim();
                    const int32_t cut = name->IndexOf(u';');
                    if (cut > -1)
                        name = name->Substring(0, cut);
                    try
                    {
                        return Encoding::GetEncoding(name);
                    }
                    catch (const QuoraxExceptionWrapper&)
                    {
                        Debug::Log(System::String::Concat(ApiTexts::CharsetLogPrefix(), name, ApiTexts::CharsetLogSuffix()));
                    }
                }
            }
        }
        return Encoding::get_UTF8();
    }

    Ref<System::String> WWW::get_text()
    {
        if (!get_isDone())
            Throw(New<MorvaException>(ApiTexts::TextNotReady()));
        ByteArrayRef bytes = get_bytes();
        return GetTextEncoder()->GetString(bytes, 0, bytes->get_Length());
    }

    Ref<Encoding> WWW::get_DefaultEncoding() { return Encoding::get_ASCII(); }

    Ref<System::String> WWW::UnEscapeURL(Ref<System::String> s) { return UnEscapeURL(s, Encoding::get_UTF8()); }

    Ref<System::String> WWW::UnEscapeURL(Ref<System::String> s, Ref<Encoding> e)
    {
        if (s.Get() == nullptr)
            return s;
        if (s->IndexOf(u'%') == -1 && s->IndexOf(u'+') == -1)
            return s;
        return WWWTranscoder::URLDecode(s, e);
    }

    // [SECTION] WWW's internal calls
    void WWW::InitWWW(Ref<System::String> url, ByteArrayRef postData, Ref<Array<Ref<System::String>>> iHeaders)
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(WWW, m_Ptr) == 16, "the engine stores the request at 16");
#pragma GCC diagnostic pop
        QUORAX_ICALL("MorvaEngine.WWW::InitWWW(System.String,System.Byte[],System.String[])", void (*)(Q, Q, Q, Q))(
            this, url.GetObject(), postData.GetObject(), iHeaders.GetObject());
    }
    void WWW::DestroyWWW(bool cancel)
    {
        QUORAX_ICALL("MorvaEngine.WWW::DestroyWWW(System.Boolean)", void (*)(Q, bool))(this, cancel);
    }
    bool WWW::get_isDone() { return QUORAX_ICALL("MorvaEngine.WWW::get_isDone()", bool (*)(Q))(this); }
    Ref<System::String> WWW::get_responseHeadersString()
    {
        return Ref<System::String>(QUORAX_ICALL("MorvaEngine.WWW::get_responseHeadersString()", S (*)(Q))(this));
    }
    ByteArrayRef WWW::get_bytes() { return ByteArrayRef::FromObject(QUORAX_ICALL("MorvaEngine.WWW::get_bytes()", Q (*)(Q))(this)); }
    Ref<System::String> WWW::get_error() { return Ref<System::String>(QUORAX_ICALL("MorvaEngine.WWW::get_error()", S (*)(Q))(this)); }
    Ref<Texture2D> WWW::GetTexture(bool markNonReadable)
    {
        return Ref<Texture2D>::FromObject(QUORAX_ICALL("MorvaEngine.WWW::GetTexture(System.Boolean)", Q (*)(Q, bool))(this, markNonReadable));
    }
    Ref<AssetBundle> WWW::get_assetBundle()
    {
        return Ref<AssetBundle>::FromObject(QUORAX_ICALL("MorvaEngine.WWW::get_assetBundle()", Q (*)(Q))(this));
    }
}

// [SECTION] WebRequestUtils
namespace MorvaEngineInternal
{
    using System::Uri;
    using System::UriKind;
    using System::StringComparison;

    void WebRequestUtils::StaticConstructor()
    {
        domainRegex = New<System::Text::RegularExpressions::Regex>(MorvaEngine::ApiTexts::DomainPattern());
    }

    Ref<System::String> WebRequestUtils::RedirectTo(Ref<System::String> baseUri, Ref<System::String> redirectUri)
    {
        TypeInit<WebRequestUtils>();
        Ref<Uri> redirect = New<Uri>(redirectUri, redirectUri->get_Chars(0) == u'/' ? UriKind::Relative : UriKind::RelativeOrAbsolute);
        if (redirect->get_IsAbsoluteUri())
            return redirect->get_AbsoluteUri();
        Ref<Uri> base = New<Uri>(baseUri, UriKind::Absolute);
        return New<Uri>(base, redirect)->get_AbsoluteUri();
    }

    Ref<System::String> WebRequestUtils::ResolveInitialUrl(Ref<System::String> targetUrl, Ref<System::String> localUrl)
    {
        TypeInit<WebRequestUtils>();
        namespace T = MorvaEngine::ApiTexts;
        Ref<Uri> local = New<Uri>(localUrl);
        if (targetUrl->StartsWith(T::SchemeRelativePrefix(), StringComparison::Ordinal))
            targetUrl = System::String::Concat(local->get_Scheme(), T::SchemeSeparator(), targetUrl);
        if (targetUrl->StartsWith(T::RootPrefix(), StringComparison::Ordinal))
            targetUrl = System::String::Concat(local->get_Scheme(), T::AuthoritySeparator(), local->get_Host(), targetUrl);
        if (domainRegex->IsMatch(targetUrl))
            targetUrl = System::String::Concat(local->get_Scheme(), T::AuthoritySeparator(), targetUrl);
        Ref<Uri> target;
        try
        {
            target = New<Uri>(targetUrl);
        }
        catch (const QuoraxExceptionWrapper& first)
        {
            if (As<System::UriFormatException>(first.Exception()).Get() == nullptr)
                throw;
            try
            {
                target = New<Uri>(local, targetUrl);
            }
            catch (const QuoraxExceptionWrapper& second)
            {
                if (As<System::UriFormatException>(second.Exception()).Get() == nullptr)
                    throw;
                throw first;
            }
        }
        if (targetUrl->Contains(T::EscapeMarker()))
            return target->ToString();
        return target->get_AbsoluteUri();
    }
}

QUORAX_REGISTER(MorvaEngine::WWWForm, MorvaEngine::kImage)
{
    QUORAX_FIELD(fieldNames, QUORAX_PRIVATE);
    QUORAX_FIELD(formData, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_OVERLOAD(AddField, void(Ref<System::String>, Ref<System::String>));
    QUORAX_OVERLOAD(AddField, void(Ref<System::String>, Ref<System::String>, Ref<System::Text::Encoding>));
    QUORAX_OVERLOAD(AddField, void(Ref<System::String>, int32_t));
    QUORAX_METHOD(get_headers);
    QUORAX_METHOD(get_data);
}

QUORAX_REGISTER(MorvaEngine::WWWTranscoder, MorvaEngine::kImage)
{
    QUORAX_FIELD(ucHexChars, QUORAX_PRIVATE);
    QUORAX_FIELD(urlForbidden, QUORAX_PRIVATE);
    QUORAX_FIELD(urlEscapeChar, QUORAX_PRIVATE);
    QUORAX_FIELD(urlSpace, QUORAX_PRIVATE);
    QUORAX_METHOD(URLEncode);
    QUORAX_METHOD(Encode);
    QUORAX_METHOD(URLDecode);
    QUORAX_METHOD(Decode);
    QUORAX_METHOD(Hex2Byte);
}

QUORAX_REGISTER(MorvaEngine::WWW, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Ref<System::String>);
    QUORAX_CONSTRUCTOR(Ref<System::String>, Ref<MorvaEngine::WWWForm>);
    QUORAX_METHOD(Dispose);
    QUORAX_METHOD(get_isDone);
    QUORAX_METHOD(get_responseHeaders);
    QUORAX_METHOD(get_text);
    QUORAX_METHOD(get_bytes);
    QUORAX_METHOD(get_error);
    QUORAX_METHOD(get_texture);
    QUORAX_METHOD(GetTexture);
    QUORAX_METHOD(get_assetBundle);
    QUORAX_METHOD(get_DefaultEncoding);
    QUORAX_OVERLOAD(UnEscapeURL, Ref<System::String>(Ref<System::String>));
    QUORAX_OVERLOAD(UnEscapeURL, Ref<System::String>(Ref<System::String>, Ref<System::Text::Encoding>));
    QUORAX_METHOD(FlattenedHeadersFrom, QUORAX_PRIVATE);
    QUORAX_METHOD(ParseHTTPHeaderString, QUORAX_PRIVATE);
    QUORAX_METHOD(Finalize, QUORAX_PROTECTED);
    QUORAX_METHOD(InitWWW, QUORAX_PRIVATE);
    QUORAX_METHOD(DestroyWWW, QUORAX_PRIVATE);
    QUORAX_METHOD(get_responseHeadersString, QUORAX_PRIVATE);
    QUORAX_METHOD(GetTextEncoder, QUORAX_PRIVATE);
}

QUORAX_REGISTER(MorvaEngineInternal::WebRequestUtils, MorvaEngine::kImage)
{
    QUORAX_FIELD(domainRegex, QUORAX_PRIVATE);
    QUORAX_METHOD(RedirectTo, QUORAX_PRIVATE);
    QUORAX_METHOD(ResolveInitialUrl, QUORAX_PRIVATE);
}
