#pragma once
// Fixtures shared by the graphics device's tests: a stored command line, the capability
// flags a test scripts, and a player-settings manager in its slot. Log entries are caught
// with threads_test::LogCapture.
#include <vector>

#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace gfxtest
{
    // Stores a command line for one scope and restores the process's afterwards.
    class CommandLineScope
    {
    public:
        explicit CommandLineScope(const std::vector<const char*>& switches)
            : m_PreviousArgc(GetArgc()), m_PreviousArgv(GetArgv())
        {
            m_Arguments.push_back("program");
            m_Arguments.insert(m_Arguments.end(), switches.begin(), switches.end());
            SetupArgv((int)m_Arguments.size(), m_Arguments.data());
        }
        ~CommandLineScope() { SetupArgv(m_PreviousArgc, m_PreviousArgv); }
        CommandLineScope(const CommandLineScope&) = delete;
        CommandLineScope& operator=(const CommandLineScope&) = delete;

    private:
        int m_PreviousArgc;
        const char* const* m_PreviousArgv;
        std::vector<const char*> m_Arguments;
    };

    // The clip-space flags a test sets; the record is as before afterwards.
    class CapsScope
    {
    public:
        CapsScope(bool glStyleClipDepth, bool usesReverseZ)
            : m_Gl(GetGraphicsCaps().glStyleClipDepth), m_ReverseZ(GetGraphicsCaps().usesReverseZ)
        {
            GetGraphicsCaps().glStyleClipDepth = glStyleClipDepth;
            GetGraphicsCaps().usesReverseZ = usesReverseZ;
        }
        ~CapsScope()
        {
            GetGraphicsCaps().glStyleClipDepth = m_Gl;
            GetGraphicsCaps().usesReverseZ = m_ReverseZ;
        }
        CapsScope(const CapsScope&) = delete;
        CapsScope& operator=(const CapsScope&) = delete;

    private:
        bool m_Gl;
        bool m_ReverseZ;
    };

    // A player-settings manager in its slot for the scope.
    class PlayerSettingsScope
    {
    public:
        PlayerSettingsScope() : m_Previous(GetGameManagerIfExists(kPlayerSettingsSlot))
        {
            m_Settings = CreateTestObject<PlayerSettings>();
            m_Settings->Reset();
            SetGameManager(kPlayerSettingsSlot, m_Settings);
        }
        ~PlayerSettingsScope()
        {
            SetGameManager(kPlayerSettingsSlot, m_Previous);
            DeleteObjectInternal(m_Settings);
        }
        PlayerSettingsScope(const PlayerSettingsScope&) = delete;
        PlayerSettingsScope& operator=(const PlayerSettingsScope&) = delete;

        PlayerSettings& Get() { return *m_Settings; }

    private:
        GameManager* m_Previous;
        PlayerSettings* m_Settings;
    };
}
