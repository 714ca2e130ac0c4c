#pragma once
// [SECTION] Legacy web access: MorvaEngine.WWW (a download started by its constructor, read
// through internal calls once isDone), MorvaEngine.WWWForm (an URL-encoded form body),
// MorvaEngine.WWWTranscoder (URL escapes) and MorvaEngineInternal.WebRequestUtils (the URLs
// of redirects and of a request's start; the engine calls RedirectTo by name).
//   Ref<WWWForm> form = New<WWWForm>();
//   form->AddField(QUORAX_STR("user"), QUORAX_STR("x y"));  // body "user=x+y"
//   Ref<WWW> post = New<WWW>(url, form);                    // POST; an empty form sends a GET
//   ... once post->get_isDone(): post->get_text() ...
// The response headers are parsed into a dictionary whose keys ignore case (stored in upper
// case; repeated headers joined); text decodes with the charset of the content type, UTF-8
// when there is none or the class library has no encoding of that name (logged once).
// Main thread only; the transcoder's tables and the domain expression are made once.

#include "Managed/Api/Assets/AssetBundle.h"
#include "Managed/Api/Rendering/Shader.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Encoding.h"

namespace System
{
    class Uri;
    namespace Text::RegularExpressions
    {
        class Regex;
    }
}

namespace MorvaEngine
{
    using StringDictionary = System::Collections::Generic::Dictionary<Ref<System::String>, Ref<System::String>>;
    using ByteArrayRef = Ref<Array<uint8_t>>;

    // [SECTION] WWWForm
    class WWWForm final : public System::Object
    {
        QUORAX_CLASS(WWWForm, "MorvaEngine", "WWWForm", System::Object)

    public:
        WWWForm();

        // The name as UTF-8, the value in the encoding (UTF-8 when not given); fields keep
        // their order and a name may come again.
        void AddField(Ref<System::String> fieldName, Ref<System::String> value);
        void AddField(Ref<System::String> fieldName, Ref<System::String> value, Ref<System::Text::Encoding> e);
        void AddField(Ref<System::String> fieldName, int32_t i);  // its decimal text

        // A new dictionary each time: the form's content type.
        Ref<StringDictionary> get_headers();
        // A new array each time: name=value pairs joined by "&", both URL-encoded; empty
        // for an empty form.
        ByteArrayRef get_data();

    private:
        Ref<System::Collections::Generic::List<Ref<System::String>>> fieldNames;
        Ref<System::Collections::Generic::List<ByteArrayRef>> formData;
    };

    // [SECTION] WWWTranscoder
    class WWWTranscoder final : public System::Object
    {
        QUORAX_CLASS(WWWTranscoder, "MorvaEngine", "WWWTranscoder", System::Object)
        QUORAX_CCTOR(WWWTranscoder)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)

        // A space becomes "+"; bytes below 32, above 126 or in the forbidden set "%" and two
        // upper-case digits; every other byte stays.
        static ByteArrayRef URLEncode(ByteArrayRef toEncode);
        static ByteArrayRef Encode(ByteArrayRef input, uint8_t escapeChar, uint8_t space, ByteArrayRef forbidden);
        // The text's ASCII bytes decoded ("+" a space, "%" and two digits one byte), then
        // read in the encoding.
        static Ref<System::String> URLDecode(Ref<System::String> toEncode, Ref<System::Text::Encoding> e);
        static ByteArrayRef Decode(ByteArrayRef input, uint8_t escapeChar, uint8_t space);
        // The two bytes at offset as hexadecimal digits; a byte that reads above 15 makes the
        // whole value 63 ("?"); a byte below 16 counts as its own value.
        static uint8_t Hex2Byte(ByteArrayRef b, int32_t offset);

    private:
        static inline ByteArrayRef ucHexChars;    // "0123456789ABCDEF"
        static inline ByteArrayRef urlForbidden;  // escaped always
        static inline uint8_t urlEscapeChar;      // "%"
        static inline uint8_t urlSpace;           // "+"
    };

    // [SECTION] WWW
    class WWW final : public System::Object
    {
        QUORAX_CLASS(WWW, "MorvaEngine", "WWW", System::Object, System::IDisposable)

    public:
        explicit WWW(Ref<System::String> url);
        // POST of the form's data with its headers; an empty body makes it a GET.
        WWW(Ref<System::String> url, Ref<WWWForm> form);

        void Dispose();  // the engine aborts and releases the request in a queued step

        bool get_isDone();
        // MorvaException before completion.
        Ref<StringDictionary> get_responseHeaders();
        // MorvaException before completion.
        Ref<System::String> get_text();
        ByteArrayRef get_bytes();
        Ref<System::String> get_error();
        Ref<Texture2D> get_texture() { return GetTexture(false); }
        Ref<Texture2D> GetTexture(bool markNonReadable);
        Ref<AssetBundle> get_assetBundle();

        static Ref<System::Text::Encoding> get_DefaultEncoding();  // ASCII
        // A null text, or one without "%" and "+", comes back as it is (the same object).
        static Ref<System::String> UnEscapeURL(Ref<System::String> s);
        static Ref<System::String> UnEscapeURL(Ref<System::String> s, Ref<System::Text::Encoding> e);

        // Key and value of each entry in enumeration order; null for null.
        static Ref<Array<Ref<System::String>>> FlattenedHeadersFrom(Ref<StringDictionary> headers);
        // The engine's header text as the dictionary responseHeaders answers; ArgumentException
        // for null.
        static Ref<StringDictionary> ParseHTTPHeaderString(Ref<System::String> input);

    protected:
        void Finalize() override;  // the request dropped at once, then the base finaliser

    private:
        void InitWWW(Ref<System::String> url, ByteArrayRef postData, Ref<Array<Ref<System::String>>> iHeaders);
        void DestroyWWW(bool cancel);
        Ref<System::String> get_responseHeadersString();
        Ref<System::Text::Encoding> GetTextEncoder();

        void* m_Ptr;  // 16: the engine's request; zero once disposed
    };
}

// [SECTION] WebRequestUtils
namespace MorvaEngineInternal
{
    using namespace quorax;

    class WebRequestUtils final : public System::Object
    {
        QUORAX_CLASS(WebRequestUtils, "MorvaEngineInternal", "WebRequestUtils", System::Object)
        QUORAX_CCTOR(WebRequestUtils)

    public:
        QUORAX_CLASS_FLAGS(MorvaEngine::kStaticClassFlags)

        // The absolute URL of a redirect: an absolute location as it is, else the location
        // resolved against the base. IndexOutOfRangeException for "", UriFormatException for
        // malformed texts.
        static Ref<System::String> RedirectTo(Ref<System::String> baseUri, Ref<System::String> redirectUri);
        // targetUrl made absolute on localUrl's scheme (and host, for "/path"): "//host/x",
        // "/x" and a bare "host[:port]/x" get what they lack; a target that still does not
        // parse is resolved against localUrl. Its text form when it holds "%" (its escapes
        // kept as written), else its absolute form. The first format error when both fail.
        static Ref<System::String> ResolveInitialUrl(Ref<System::String> targetUrl, Ref<System::String> localUrl);

    private:
        static inline Ref<System::Text::RegularExpressions::Regex> domainRegex;
    };
}
