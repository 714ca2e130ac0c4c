#pragma once
// [SECTION] EngineSplashScreen: the splash screen shown while the first scene loads
// (first cut). This build has no splash screen: it is off, so it never shows, counts as
// finished from the start and never reaches a closing stage. The player's calls are kept
// (begin, close fade, clock hold) so tests can see them. Main thread.

// False: the splash screen is off.
bool IsSplashScreenEnabled();
// Nothing to show while the splash is off.
void BeginSplashScreen();
// True: a splash that never shows is over.
bool IsSplashScreenFinished();
// Whether the splash has reached its closing stage (never, while it is off).
bool IsSplashScreenClosing();
void SplashScreenBeginCloseFade();
// Stops (true) and restarts (false) the splash's clock.
void SplashScreenHoldClock(bool hold);
bool IsSplashScreenClockHeld();

// [SECTION] Call counts (tests)
int GetSplashScreenBeginCount();
int GetSplashScreenCloseFadeCount();
void ResetSplashScreenState();
