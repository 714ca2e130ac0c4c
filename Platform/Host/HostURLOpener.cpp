/*
 * Checks URLs by form alone and keeps accepted ones in a static list, which outlives each test
 * until ResetOpenedURLs clears it along with the refusal flag.
 */
#include "Platform/Host/HostURLOpener.h"

#include <ctype.h>

#include <vector>

#include "Runtime/Core/Utilities/CoreString.h"

namespace host
{
    namespace
    {
        std::vector<core::string>& Opened()
        {
            static std::vector<core::string> s_Opened;
            return s_Opened;
        }
        bool s_OpenRefused = false;
    }

    bool IsValidURL(const char* text)
    {
        // The cast matters for bytes above 0x7F, which could otherwise reach isalpha as negative
        // values it does not accept.
        if (text == nullptr || !isalpha((unsigned char)text[0]))
            return false;
        const char* p = text + 1;
        while (isalnum((unsigned char)*p) || *p == '+' || *p == '-' || *p == '.')
            ++p;
        if (*p != ':')
            return false;
        for (const char* c = text; *c != 0; ++c)
            if ((unsigned char)*c <= ' ' || *c == 0x7f)
                return false;
        return true;
    }

    bool OpenURLWithSystem(const char* url)
    {
        if (!IsValidURL(url))
            return false;
        // Recorded before the refusal is considered, so a test can see refused attempts too.
        Opened().push_back(url);
        return !s_OpenRefused;
    }

    void SetURLOpeningRefused(bool refused) { s_OpenRefused = refused; }

    size_t GetOpenedURLCount() { return Opened().size(); }

    const char* GetOpenedURL(size_t index)
    {
        // The pointer refers to the stored string, so a later open or reset may invalidate it.
        return index < Opened().size() ? Opened()[index].c_str() : nullptr;
    }

    void ResetOpenedURLs()
    {
        Opened().clear();
        s_OpenRefused = false;
    }
}
