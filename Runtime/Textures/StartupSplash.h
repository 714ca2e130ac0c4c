#pragma once
// [SECTION] StartupSplash: the splash shown while the first scene loads, as the player
// settings' SplashScreenSettings describe it: the logos one after another (each at least
// 2 s, fading in and out over 0.8 s), optionally the engine logo under them or alone, over
// the background colour or image with an optional slow zoom, then a 0.5 s fade out. A small
// state machine on the wall clock (TimeManager's real-time source, so virtual clocks drive
// it too): not begun, showing logos, fading out, done. The player begins it when graphics
// start, holds the fade-out until the first scene has loaded (PauseTimer), keeps input from
// the game until IsDone and draws it after the GUI of every rendered frame. Main thread.
//
// Sprites are reached through SplashSpriteHooks: the sprite code installs them; without
// them no sprite resolves and the splash shows the background alone.
//
//   if (StartupSplash::IsEnabled()) StartupSplash::Begin();          // graphics started
//   if (!StartupSplash::IsDone()) StartupSplash::Draw(StartupSplash::GetState() < 2);
//
// Index: [SECTION] Sprites, StartupSplash, Pieces of the drawing.

#include <stdint.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"

class SplashScreenSettings;
class Texture2D;
typedef int32_t InstanceID;

// [SECTION] Sprites
// What the splash draws of a sprite: its texture, its rectangle (for the aspect) and its
// rectangle in the texture, in pixels.
struct SplashSprite
{
    Texture2D* texture = nullptr;
    Rectf rect;
    Rectf textureRect;
};

struct SplashSpriteHooks
{
    // The engine logo sprite ("MorvaSplash-cube.png" of the built-in resources); 0: none.
    InstanceID (*findEngineLogo)() = nullptr;
    // False when the sprite does not resolve.
    bool (*resolve)(InstanceID sprite, SplashSprite& out) = nullptr;
};

// [SECTION] StartupSplash
class StartupSplash
{
public:
    enum State { kNotBegun = 0, kShowingLogos = 1, kFadingOut = 2, kDone = 3 };

    // m_ShowMorvaSplashScreen of the player settings (false without them).
    static bool IsEnabled();
    static void Begin();
    // One step of the clock: the next logo, the fade, the end.
    static void Advance();
    // Once begun, advances first and answers state 3; before, whether the splash is off.
    static bool IsDone();
    static bool IsFading();
    static void BeginFadeOut();
    // Stops the clock, or starts it again moving the phase start by the stopped time.
    static void PauseTimer(bool pause);
    // One frame of the splash; clear clears colour, depth and stencil first.
    static void Draw(bool clear);

    // Null hooks: the built-in engine logo lookup and no resolver.
    static void SetSpriteHooks(const SplashSpriteHooks* hooks);
    // The built-in resources' "MorvaSplash-cube.png" sprite; 0 without them.
    static InstanceID FindBuiltinEngineLogo();

    // [SECTION] State (tests)
    static int GetState();
    static double GetPhaseDuration();
    static double GetPhaseStart();
    static double GetSplashStart();
    static bool IsPaused();
    static float GetTotalDuration();
    static bool IsEngineLogoBelow();
    static int GetLogoIndex();
    static Texture2D* GetCurrentLogoTexture();
    static const ColorRGBAf& GetCurrentLogoTint();
    // Back to not begun (a new launch in the same process).
    static void Reset();

    // [SECTION] Pieces of the drawing
    // The background colour: the settings' colour corrected towards black or white by the
    // overlay opacity, white under a background image.
    static ColorRGBAf ComputeBackgroundColor(const SplashScreenSettings& settings, bool hasImage);
    // The image's UV rectangle cropped, around its centre, to fill a screen of that size.
    static Rectf CropToScreen(const Rectf& uvs, float aspect, float screenWidth, float screenHeight);
    // The background zoom after elapsed of total seconds at that zoom speed.
    static float BackgroundZoom(float zoomSpeed, float totalDuration, float elapsed);
    // Where an animated logo of aspect is drawn in area, and its alpha (0: not drawn).
    static Rectf AnimatedLogoRect(const Rectf& area, float aspect, float scale, bool zoom, float logoZoomSpeed,
                                  double now, double start, double end, float& alpha);
};
