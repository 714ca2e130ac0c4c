#pragma once
// [SECTION] The player's life cycle: what the application shell calls at each point of the
// application's life. Start-up comes in two halves (without graphics at launch, with
// graphics at the first activation), then the first scene, one frame per display refresh,
// pause and resume, memory warnings and shut-down in a fixed order. Launch failures print
// a fixed console line and end the process with exit code 1. Main thread only.
//
//   PlayerRecordStartTime();
//   PlayerParseCommandLine(argc, argv);
//   PlayerLaunch(bundlePath);
//   PlayerStartGraphics(false);
//   PlayerStartFirstScene();
//   while (running) { PlayerPreFrame(); PlayerFrame(); }
//   PlayerQuit();

#include <stdint.h>

class LoadSceneOperation;

// [SECTION] Shell entry points
void PlayerRecordStartTime();
void PlayerParseCommandLine(int32_t argc, const char* const* argv);
void PlayerLaunch(const char* bundlePath);
void PlayerStartGraphics(bool forceDirectRendering);
void PlayerStartFirstScene();
void PlayerFrame();
void PlayerSetFocus(int32_t focus);
void PlayerPause(int32_t pause);
bool PlayerIsPaused();
void PlayerWillPause();
void PlayerWillResume();
void PlayerLowMemory();
void PlayerQuit();

// True when the player settings are loaded and let the game run in the background.
bool IsRunInBackground();

// [SECTION] Internal operations (tests call them one by one)
void CoreInitialize();
void CoreShutdown();
bool IsCoreInitialized();
bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* bundlePath);
bool PlayerInitEngineGraphics();
bool InitializeEngine();
bool InitializeEngineGraphics();
bool IsEngineGraphicsInitialized();
LoadSceneOperation* PlayerLoadFirstScene(bool async);
void PlayerFrameStep(bool batchMode);
void SetPlayerPause(int32_t state, bool notify);
void SetApplicationFocus(bool focus);
bool GetApplicationFocus();
void HandleLowMemory();
bool BroadcastApplicationQuit(bool forced);
bool PlayerCleanup(bool forced);
void CleanupEngine();
void CleanupEngineGraphics();
void CleanupAllObjects();

// The pause broadcast queued by PlayerWillPause / PlayerWillResume for the loop's
// platform-notification slot; the slot takes it (and clears the queued flag's message).
bool IsPauseMessageQueued();

// The shell's quit handler and display-link stop, called after the frame step saw a quit
// request (the headless host installs its own).
typedef void (*PlayerShellFunction)();
void SetPlayerQuitHandlers(PlayerShellFunction quitApplication, PlayerShellFunction destroyDisplayLink);

// [SECTION] Platform notifications and messages (player-loop slots 29 and 84)
// A changed display list is announced to managed code; a queued pause or resume is
// broadcast as "OnApplicationPause" to every active game object.
void DeliverPlatformNotifications();
// The (game object name, method name, text) messages queued by the shell, in order.
void DeliverNativeMessages();
