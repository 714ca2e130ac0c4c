/*
 * Gives the cloud tests a clock they move, jobs they run by hand and files of their own. The clock
 * hooks are plain functions without state, so the time lives in two file-wide atomics shared by
 * every VirtualClock; one should exist at a time. Scheduled jobs wait in a list until RunAll takes
 * them out in order.
 */
#include "Runtime/Network/Tests/CloudTestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "Runtime/Network/Cloud/CloudClock.h"

namespace cloud_test
{
    namespace
    {
        // Read on the cloud worker while the test moves them.
        std::atomic<double> g_Since1970{0.0};
        std::atomic<double> g_SinceStartup{0.0};
        double Since1970() { return g_Since1970.load(); }
        double SinceStartup() { return g_SinceStartup.load(); }
    }

    VirtualClock::VirtualClock(double since1970, double sinceStartup)
    {
        // Both values are stored before the hooks go in, so the first reading already sees the
        // start time.
        g_Since1970 = since1970;
        g_SinceStartup = sinceStartup;
        MorvaEngine::CloudWebService::SetCloudClock(&Since1970, &SinceStartup);
    }

    VirtualClock::~VirtualClock()
    {
        MorvaEngine::CloudWebService::SetCloudClock(nullptr, nullptr);
    }

    // Moves both clocks together, while Set1970 moves only the calendar time, as when a user
    // changes the date.
    void VirtualClock::Advance(double seconds)
    {
        g_Since1970.store(g_Since1970.load() + seconds);
        g_SinceStartup.store(g_SinceStartup.load() + seconds);
    }

    void VirtualClock::Set1970(double seconds)
    {
        g_Since1970 = seconds;
    }

    size_t ManualScheduler::RunAll()
    {
        size_t ran = 0;
        while (!m_Jobs.empty())
        {
            // Copied and removed before the call, because the job may schedule another and so
            // reallocate m_Jobs.
            auto job = m_Jobs.front();
            m_Jobs.erase(m_Jobs.begin());
            job.first(job.second);
            ++ran;
        }
        return ran;
    }

    ScratchFolder::ScratchFolder()
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "cloud";
        // Names of parameterized tests contain slashes, which would otherwise make nested folders.
        std::replace(name.begin(), name.end(), '/', '_');
        m_Path = (std::filesystem::temp_directory_path() / ("morva-cloud-" + std::to_string(getpid()) + "-" + name)).string();
        std::filesystem::remove_all(m_Path);
        std::filesystem::create_directories(m_Path);
    }

    ScratchFolder::~ScratchFolder()
    {
        // The overload with an error code does not throw on a file system error, which in a
        // destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }

    std::string ReadFileText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return "<missing>";
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void WriteFileText(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

    bool PathExists(const std::string& path)
    {
        return std::filesystem::exists(path);
    }

    std::vector<std::string> ListNames(const std::string& folder)
    {
        std::vector<std::string> names;
        // A folder that does not exist gives an empty list instead of an exception.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
}
