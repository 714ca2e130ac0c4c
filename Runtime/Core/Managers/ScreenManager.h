#pragma once
// [SECTION] ScreenManager: the engine-wide owner of the screen state. A first cut: the
// screen size in pixels, and the one process instance that engine start-up installs
// (the platform's manager derives from this class).

class ScreenManager
{
public:
    virtual ~ScreenManager() {}

    // The current screen size in pixels.
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
};

// The installed instance; GetScreenManager requires one.
ScreenManager& GetScreenManager();
ScreenManager* GetScreenManagerPtr();
// The caller keeps ownership; null uninstalls.
void SetScreenManager(ScreenManager* manager);
