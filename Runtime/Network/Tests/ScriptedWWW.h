#pragma once
// A download object that is finished at once with scripted response headers, error text and
// body: the REST client's tests and its fuzz target feed responses through it (allocate it
// with MORVA_NEW in kMemWebRequest; Release frees it there).

#include <stdint.h>

#include <string>
#include <utility>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Network/WWW/WWW.h"

namespace cloud_test
{
    // A finished download with scripted headers, error text and body.
    class ScriptedWWW final : public WWW
    {
    public:
        ScriptedWWW(std::string headers, std::string error, std::string body)
            : WWW(false, Hash128(), 0), m_Headers(std::move(headers)), m_ErrorText(std::move(error)), m_Body(std::move(body))
        {
        }
        uint64_t GetSize() override { return m_Body.size(); }
        void CopyData(dynamic_array<uint8_t>& out) override
        {
            out.clear();
            for (char c : m_Body)
                out.push_back((uint8_t)c);
        }
        double GetEstimatedSecondsRemaining() override { return 0.0; }
        void Cancel() override {}
        bool IsDone() override { return done; }
        float GetProgress() override { return 1.0f; }
        float GetUploadProgress() override { return 1.0f; }
        bool GetError(core::string& out) override
        {
            if (m_ErrorText.empty())
                return false;
            out.assign(m_ErrorText.data(), m_ErrorText.size());
            return true;
        }
        const core::string& GetUrl() const override { return m_Url; }
        core::string GetResponseHeaders() override { return core::string(m_Headers.data(), m_Headers.size()); }
        bool IsDownloadComplete() override { return done; }
        void BlockUntilDone() override {}
        bool IsDownloadFinished() override { return done; }
        uint64_t GetExpectedSize() override { return m_Body.size(); }
        bool done = true;

    protected:
        const uint8_t* DataOnFeedingThread() override { return (const uint8_t*)m_Body.data(); }
        size_t SizeOnFeedingThread() override { return m_Body.size(); }

    private:
        std::string m_Headers, m_ErrorText, m_Body;
        core::string m_Url;
    };
}
