#pragma once
// Helpers of the cloud-services tests: a virtual clock, a scheduler that runs its jobs when
// the test says (on the test's thread), a scratch folder per test and file helpers.

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Network/Cloud/CloudJobScheduler.h"

namespace cloud_test
{
    // Installed for its lifetime; both clocks start at the given values.
    class VirtualClock
    {
    public:
        VirtualClock(double since1970 = 1.7e9, double sinceStartup = 100.0);
        ~VirtualClock();
        static void Advance(double seconds);
        static void Set1970(double seconds);
    };

    // Jobs wait until RunAll (jobs queued by jobs run too).
    class ManualScheduler : public MorvaEngine::CloudWebService::ICloudJobScheduler
    {
    public:
        bool Start() override { return true; }
        bool Stop() override
        {
            RunAll();
            return true;
        }
        bool ScheduleJob(MorvaEngine::CloudWebService::CloudJobFunction* function, void* userData) override
        {
            m_Jobs.emplace_back(function, userData);
            return true;
        }
        size_t RunAll();
        size_t Pending() const { return m_Jobs.size(); }

    private:
        std::vector<std::pair<MorvaEngine::CloudWebService::CloudJobFunction*, void*>> m_Jobs;
    };

    // A fresh folder under the temporary folder, named by process and test; removed after.
    class ScratchFolder
    {
    public:
        ScratchFolder();
        ~ScratchFolder();
        const std::string& Path() const { return m_Path; }

    private:
        std::string m_Path;
    };

    std::string ReadFileText(const std::string& path);  // "<missing>" when it cannot be read
    void WriteFileText(const std::string& path, const std::string& text);
    bool PathExists(const std::string& path);
    std::vector<std::string> ListNames(const std::string& folder);  // sorted
}
