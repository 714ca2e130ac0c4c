#include "Runtime/Textures/StartupSplash.h"

#include "Runtime/Camera/CameraDrawing.h"
#include "Runtime/Camera/VRDevice.h"
#include "Runtime/Core/Managers/BuiltinResourceManager.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Base/DeviceMatrices.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/ClearRenderTarget.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

class Sprite;

namespace
{
    constexpr double kMinimumLogoDuration = 2.0;
    constexpr double kFadeOutDuration = 0.5;
    constexpr float kLogoFade = 0.8f;
    constexpr int kHiddenNotSaved = 61;
    constexpr ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);
    constexpr ColorRGBAf kDark(34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 1.0f);

    struct CurrentLogo
    {
        Texture2D* texture = nullptr;
        float aspect = 1.0f;
        ColorRGBAf tint = kWhite;
        Rectf uvs = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    };

    struct SplashState
    {
        int state = StartupSplash::kNotBegun;
        double splashStart = 0.0;
        double phaseStart = 0.0;
        double phaseDuration = 0.0;
        bool paused = false;
        double pausedAt = 0.0;
        float backgroundZoomSpeed = 0.0f;
        float logoZoomSpeed = 0.0f;
        InstanceID engineLogo = 0;
        SplashSprite engineLogoSprite;
        float engineLogoAspect = 1.0f;
        float totalDuration = 0.0f;
        bool engineLogoBelow = false;
        int logoIndex = 0;
        CurrentLogo current;
        InstanceID guiMaterial = 0;
    };
    SplashState s_Splash;

    const SplashSpriteHooks kDefaultHooks = {&StartupSplash::FindBuiltinEngineLogo, nullptr};
    const SplashSpriteHooks* s_SplashHooks = &kDefaultHooks;

    double Now() { return TimeManager::ReadRealTimeSource(); }

    const SplashScreenSettings* Settings()
    {
        const PlayerSettings* settings = GetPlayerSettingsIfExists();
        return settings != nullptr ? &settings->m_SplashScreen : nullptr;
    }

    bool Resolve(InstanceID sprite, SplashSprite& out)
    {
        return sprite != 0 && s_SplashHooks->resolve != nullptr && s_SplashHooks->resolve(sprite, out) && out.texture != nullptr;
    }

    float AspectOf(const Rectf& rect) { return rect.height != 0.0f ? rect.width / rect.height : 1.0f; }

    Rectf NormalizedTextureRect(const SplashSprite& sprite)
    {
        const float w = (float)sprite.texture->GetDataWidth();
        const float h = (float)sprite.texture->GetDataHeight();
        if (w <= 0.0f || h <= 0.0f)
            return Rectf(0.0f, 0.0f, 1.0f, 1.0f);
        return Rectf(sprite.textureRect.x / w, sprite.textureRect.y / h, sprite.textureRect.width / w,
                     sprite.textureRect.height / h);
    }

    void SelectEngineLogo(const SplashScreenSettings& settings, double duration)
    {
        s_Splash.phaseDuration = duration > kMinimumLogoDuration ? duration : kMinimumLogoDuration;
        s_Splash.current.aspect = s_Splash.engineLogoAspect;
        s_Splash.current.texture = s_Splash.engineLogoSprite.texture;
        s_Splash.current.tint = settings.m_SplashScreenLogoStyle != 0 ? kWhite : kDark;
        s_Splash.current.uvs = NormalizedTextureRect(s_Splash.engineLogoSprite);
    }

    bool SelectLogo(const SplashScreenSettings& settings, int index)
    {
        if (index < 0 || (size_t)index >= settings.m_SplashScreenLogos.size())
        {
            s_Splash.current.texture = nullptr;
            return false;
        }
        const SplashScreenLogo& entry = settings.m_SplashScreenLogos[index];
        const InstanceID sprite = entry.logo.GetInstanceID();
        if (sprite != 0 && sprite == s_Splash.engineLogo)
        {
            SelectEngineLogo(settings, entry.duration);
            return true;
        }
        SplashSprite resolved;
        if (Resolve(sprite, resolved))
        {
            s_Splash.current.texture = resolved.texture;
            s_Splash.current.aspect = AspectOf(resolved.rect);
            s_Splash.current.tint = kWhite;
            s_Splash.current.uvs = NormalizedTextureRect(resolved);
        }
        else
            s_Splash.current.texture = nullptr;
        const double duration = entry.duration;
        s_Splash.phaseDuration = duration > kMinimumLogoDuration ? duration : kMinimumLogoDuration;
        return true;
    }

    float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

    Material* GuiMaterial()
    {
        ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-GUITexture") : nullptr;
        if (Material* material = PPtr<Material>::FromInstanceID(s_Splash.guiMaterial).Get())
        {
            // The shader may have been replaced (a reload of the built-in resources).
            if (shader != nullptr && material->GetShader() != shader)
                material->SetShader(shader);
            return material;
        }
        Material* material = shader != nullptr ? Material::CreateMaterial(shader, kHiddenNotSaved) : nullptr;
        s_Splash.guiMaterial = material != nullptr ? material->GetInstanceID() : 0;
        return material;
    }

    ShaderPassContext& DrawingContext()
    {
        if (GlobalShaderState* global = GetGlobalShaderState())
            return *global;
        static ShaderPassContext fallback;
        return fallback;
    }

    // A screen quad in pixels with the texture's uvs; the GUI shader doubles the colour.
    void DrawTexturedQuad(GfxDevice& device, const Rectf& rect, Texture* texture, const ColorRGBAf& color,
                          const Rectf& uvs)
    {
        Material* material = GuiMaterial();
        if (material == nullptr || texture == nullptr)
            return;
        static FastPropertyName mainTex;
        if (!mainTex.IsValid())
            mainTex.Init("_MainTex");
        material->SetTexture(mainTex.index, texture);
        Shader* shader = material->GetShader();
        const int channels = material->ApplyPass(0, DrawingContext(), shader != nullptr ? shader->GetActiveSubShaderIndex() : 0, 0);
        if (channels < 0)
            return;
        device.ImmediateBegin(2, channels);
        device.ImmediateColor(color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, color.a * 0.5f);
        const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
        const float u0 = uvs.x, v0 = uvs.y, u1 = uvs.x + uvs.width, v1 = uvs.y + uvs.height;
        device.ImmediateTexCoordAll(u0, v0, 0.0f);
        device.ImmediateVertex(x0, y0, 0.0f);
        device.ImmediateTexCoordAll(u0, v1, 0.0f);
        device.ImmediateVertex(x0, y1, 0.0f);
        device.ImmediateTexCoordAll(u1, v1, 0.0f);
        device.ImmediateVertex(x1, y1, 0.0f);
        device.ImmediateTexCoordAll(u1, v0, 0.0f);
        device.ImmediateVertex(x1, y0, 0.0f);
        device.ImmediateEnd();
    }

    void DrawAnimatedLogo(GfxDevice& device, const Rectf& area, Texture* texture, const Rectf& uvs, bool zoom,
                          const ColorRGBAf& tint, float aspect, float scale, double now, double start, double end)
    {
        float alpha = 0.0f;
        const Rectf rect = StartupSplash::AnimatedLogoRect(area, aspect, scale, zoom, s_Splash.logoZoomSpeed, now,
                                                           start, end, alpha);
        if (alpha <= 0.0f)
            return;
        DrawTexturedQuad(device, rect, texture, ColorRGBAf(tint.r, tint.g, tint.b, alpha), uvs);
    }

    // The background image for this screen and its aspect: the portrait one on a tall
    // screen when it exists; none without a landscape image.
    Texture2D* BackgroundImage(const SplashScreenSettings& settings, float width, float height, float& aspect,
                               Rectf& uvs)
    {
        Texture2D* landscape = PPtr<Texture2D>::FromInstanceID(settings.GetBackgroundLandscape()).Get();
        if (landscape == nullptr)
            return nullptr;
        Texture2D* portrait = PPtr<Texture2D>::FromInstanceID(settings.GetBackgroundPortrait()).Get();
        if (portrait != nullptr && height > width)
        {
            aspect = settings.GetBackgroundPortraitAspect();
            uvs = settings.GetBackgroundPortraitUvs();
            return portrait;
        }
        aspect = settings.GetBackgroundLandscapeAspect();
        uvs = settings.GetBackgroundLandscapeUvs();
        return landscape;
    }

    Rectf ScaleAroundCentre(const Rectf& r, float sx, float sy)
    {
        const float w = r.width * sx, h = r.height * sy;
        return Rectf(r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h);
    }

    void DrawFrame(GfxDevice& device, const SplashScreenSettings& settings, double now)
    {
        ScreenManager* screen = GetScreenManagerPtr();
        const float width = screen != nullptr ? (float)screen->GetWidth() : 0.0f;
        const float height = screen != nullptr ? (float)screen->GetHeight() : 0.0f;

        float aspect = 1.0f;
        Rectf uvs(0.0f, 0.0f, 1.0f, 1.0f);
        Texture2D* image = BackgroundImage(settings, width, height, aspect, uvs);
        ColorRGBAf color = StartupSplash::ComputeBackgroundColor(settings, image != nullptr);
        if (s_Splash.state == StartupSplash::kFadingOut && !s_Splash.paused)
        {
            const double since = now - s_Splash.phaseStart;
            const float t = Clamp01((float)(since < kFadeOutDuration ? since : kFadeOutDuration) * 2.0f);
            color.a = 1.0f - (3.0f * t * t - 2.0f * t * t * t);
        }
        const Rectf screenRect(0.0f, 0.0f, width, height);
        if (image != nullptr)
        {
            const float z = StartupSplash::BackgroundZoom(s_Splash.backgroundZoomSpeed, s_Splash.totalDuration,
                                                          (float)(now - s_Splash.splashStart));
            const Rectf cropped = StartupSplash::CropToScreen(uvs, aspect, width, height);
            DrawTexturedQuad(device, screenRect, image, color, ScaleAroundCentre(cropped, z, z));
        }
        else
            DrawTexturedQuad(device, screenRect, GetBuiltinWhiteTexture(), color, Rectf(0.0f, 0.0f, 1.0f, 1.0f));

        if (s_Splash.state != StartupSplash::kShowingLogos)
            return;
        const float m = width < height ? width : height;
        const Rectf area((width - m) / 4.0f, (height - m) / 4.0f, (width + m) / 2.0f, (height + m) / 2.0f);
        const CurrentLogo& logo = s_Splash.current;
        const double phaseEnd = s_Splash.phaseStart + s_Splash.phaseDuration;
        if (s_Splash.engineLogoBelow)
        {
            const Rectf upper(area.x, area.y + 0.25f * area.height, area.width, 0.75f * area.height);
            DrawAnimatedLogo(device, upper, logo.texture, logo.uvs, true, logo.tint, logo.aspect, 0.8f, now,
                             s_Splash.phaseStart, phaseEnd);
            const Rectf lower(area.x, area.y + 0.15f * area.height, area.width, 0.1f * area.height);
            DrawAnimatedLogo(device, lower, s_Splash.engineLogoSprite.texture,
                             NormalizedTextureRect(s_Splash.engineLogoSprite), false,
                             settings.m_SplashScreenLogoStyle != 0 ? kWhite : kDark, s_Splash.engineLogoAspect, 1.0f,
                             now, s_Splash.splashStart, s_Splash.splashStart + s_Splash.totalDuration);
        }
        else
            DrawAnimatedLogo(device, area, logo.texture, logo.uvs, true, logo.tint, logo.aspect, 0.8f, now,
                             s_Splash.phaseStart, phaseEnd);
    }
}

// [SECTION] StartupSplash
bool StartupSplash::IsEnabled()
{
    const SplashScreenSettings* settings = Settings();
    return settings != nullptr && settings->m_ShowMorvaSplashScreen;
}

void StartupSplash::Begin()
{
    const double now = Now();
    s_Splash.state = kShowingLogos;
    s_Splash.splashStart = s_Splash.phaseStart = now;
    const SplashScreenSettings* settings = Settings();
    if (settings == nullptr)
        return;
    switch (settings->m_SplashScreenAnimation)
    {
        case 1:
            s_Splash.backgroundZoomSpeed = 0.2f;
            s_Splash.logoZoomSpeed = 0.6f;
            break;
        case 2:
            s_Splash.backgroundZoomSpeed = settings->m_SplashScreenBackgroundAnimationZoom;
            s_Splash.logoZoomSpeed = settings->m_SplashScreenLogoAnimationZoom;
            break;
        default:
            s_Splash.backgroundZoomSpeed = s_Splash.logoZoomSpeed = 0.0f;
            break;
    }

    s_Splash.engineLogo = s_SplashHooks->findEngineLogo != nullptr ? s_SplashHooks->findEngineLogo() : 0;
    if (!Resolve(s_Splash.engineLogo, s_Splash.engineLogoSprite))
        return;
    s_Splash.engineLogoAspect = AspectOf(s_Splash.engineLogoSprite.rect);
    float total = 0.0f;
    bool listsEngineLogo = false;
    for (const SplashScreenLogo& entry : settings->m_SplashScreenLogos)
    {
        total += entry.duration > (float)kMinimumLogoDuration ? entry.duration : (float)kMinimumLogoDuration;
        listsEngineLogo |= entry.logo.GetInstanceID() == s_Splash.engineLogo;
    }
    s_Splash.totalDuration = total > (float)kMinimumLogoDuration ? total : (float)kMinimumLogoDuration;
    s_Splash.engineLogoBelow = !listsEngineLogo && settings->m_ShowMorvaSplashLogo;

    s_Splash.logoIndex = 0;
    SelectLogo(*settings, 0);
    if (settings->m_SplashScreenLogos.empty() && settings->m_ShowMorvaSplashLogo)
    {
        SelectEngineLogo(*settings, kMinimumLogoDuration);
        s_Splash.engineLogoBelow = false;
    }
}

void StartupSplash::Advance()
{
    if (s_Splash.paused)
        return;
    if (s_Splash.state == kNotBegun)
        Begin();
    if (s_Splash.state == kDone)
        return;
    const double now = Now();
    if ((float)(now - s_Splash.phaseStart) < s_Splash.phaseDuration)
        return;
    if (s_Splash.state == kShowingLogos)
    {
        ++s_Splash.logoIndex;
        const SplashScreenSettings* settings = Settings();
        if (settings == nullptr || !SelectLogo(*settings, s_Splash.logoIndex))
        {
            s_Splash.state = kFadingOut;
            s_Splash.phaseDuration = kFadeOutDuration;
        }
    }
    else if (s_Splash.state == kFadingOut)
        s_Splash.state = kDone;
    s_Splash.phaseStart = now;
}

bool StartupSplash::IsDone()
{
    if (s_Splash.state == kNotBegun)
        return !IsEnabled();
    Advance();
    return s_Splash.state == kDone;
}

bool StartupSplash::IsFading() { return s_Splash.state == kFadingOut || s_Splash.state == kDone; }

void StartupSplash::BeginFadeOut()
{
    s_Splash.state = kFadingOut;
    s_Splash.phaseDuration = kFadeOutDuration;
    s_Splash.phaseStart = Now();
}

void StartupSplash::PauseTimer(bool pause)
{
    if (pause)
    {
        if (!s_Splash.paused)
            s_Splash.pausedAt = Now();
        s_Splash.paused = true;
        return;
    }
    if (s_Splash.paused)
        s_Splash.phaseStart += Now() - s_Splash.pausedAt;
    s_Splash.paused = false;
}

void StartupSplash::Draw(bool clear)
{
    const SplashScreenSettings* settings = Settings();
    // A VR device shows its own splash whenever one is asked for.
    if (IVRDevice* vr = GetIVRDevice())
    {
        if (vr->GetActive() && settings != nullptr &&
            (settings->m_ShowMorvaSplashScreen || settings->m_VirtualRealitySplashScreen.GetInstanceID() != 0))
        {
            s_Splash.state = kDone;
            return;
        }
    }
    Advance();
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr || settings == nullptr || !device->IsValidState())
        return;
    const bool frameBegun = !device->IsInsideFrame();
    if (frameBegun)
        device->BeginFrame();
    if (clear)
        ClearRenderTarget(7, settings->m_SplashScreenBackgroundColor, 1.0f, 0, DrawingContext());
    {
        DeviceMatricesScope saved(*device);
        SetupScreenPixelMatrix();
        if (s_Splash.state != kDone)
            DrawFrame(*device, *settings, Now());
    }
    if (frameBegun)
        device->EndFrame();
}

InstanceID StartupSplash::FindBuiltinEngineLogo()
{
    const BuiltinResourceManager* resources = GetBuiltinResourceManager();
    return resources != nullptr ? resources->GetResourceInstanceID(::TypeOf<Sprite>(), "MorvaSplash-cube.png") : 0;
}

void StartupSplash::SetSpriteHooks(const SplashSpriteHooks* hooks) { s_SplashHooks = hooks != nullptr ? hooks : &kDefaultHooks; }

int StartupSplash::GetState() { return s_Splash.state; }
double StartupSplash::GetPhaseDuration() { return s_Splash.phaseDuration; }
double StartupSplash::GetPhaseStart() { return s_Splash.phaseStart; }
double StartupSplash::GetSplashStart() { return s_Splash.splashStart; }
bool StartupSplash::IsPaused() { return s_Splash.paused; }
float StartupSplash::GetTotalDuration() { return s_Splash.totalDuration; }
bool StartupSplash::IsEngineLogoBelow() { return s_Splash.engineLogoBelow; }
int StartupSplash::GetLogoIndex() { return s_Splash.logoIndex; }
Texture2D* StartupSplash::GetCurrentLogoTexture() { return s_Splash.current.texture; }
const ColorRGBAf& StartupSplash::GetCurrentLogoTint() { return s_Splash.current.tint; }

void StartupSplash::Reset()
{
    const InstanceID material = s_Splash.guiMaterial;
    s_Splash = SplashState();
    s_Splash.guiMaterial = material;
}

// [SECTION] Pieces of the drawing
ColorRGBAf StartupSplash::ComputeBackgroundColor(const SplashScreenSettings& settings, bool hasImage)
{
    if (hasImage)
        return kWhite;
    ColorRGBAf c = settings.m_SplashScreenBackgroundColor;
    const float m = settings.GetOverlayOpacity();
    if (m <= 0.0f)
        return c;
    if (settings.m_SplashScreenLogoStyle == 1)
    {
        const float o = c.r > c.g ? (c.r > c.b ? c.r : c.b) : (c.g > c.b ? c.g : c.b);
        if (o > 0.5f)
        {
            const float k = (1.0f - 0.5f / o) * m;
            c = ColorRGBAf(c.r * (1.0f - k), c.g * (1.0f - k), c.b * (1.0f - k), k + c.a * (1.0f - k));
        }
    }
    else
    {
        const float o = c.r < c.g ? (c.r < c.b ? c.r : c.b) : (c.g < c.b ? c.g : c.b);
        if (o < 0.5f)
        {
            const float k = (1.0f - 0.5f / (1.0f - o)) * m;
            c = ColorRGBAf(k + c.r * (1.0f - k), k + c.g * (1.0f - k), k + c.b * (1.0f - k), k + c.a * (1.0f - k));
        }
    }
    return c;
}

Rectf StartupSplash::CropToScreen(const Rectf& uvs, float aspect, float screenWidth, float screenHeight)
{
    const float fill = aspect * screenHeight;
    if (screenWidth > fill)
        return ScaleAroundCentre(uvs, 1.0f, screenWidth > 0.0f ? fill / screenWidth : 1.0f);
    return ScaleAroundCentre(uvs, fill > 0.0f ? screenWidth / fill : 1.0f, 1.0f);
}

float StartupSplash::BackgroundZoom(float zoomSpeed, float totalDuration, float elapsed)
{
    const float b = zoomSpeed * 0.05f;
    return (b * (totalDuration - elapsed) + 1.0f) / (b * totalDuration + 1.0f);
}

Rectf StartupSplash::AnimatedLogoRect(const Rectf& area, float aspect, float scale, bool zoom, float logoZoomSpeed,
                                      double now, double start, double end, float& alpha)
{
    const double toEnd = end - now;
    const double fromStart = now - start;
    alpha = Clamp01((float)((toEnd < fromStart ? toEnd : fromStart) / kLogoFade));
    float z = scale;
    if (zoom)
        z *= 1.0f / ((float)toEnd * logoZoomSpeed * 0.05f + 1.0f);
    float w = z * area.width;
    float h = z * area.height;
    if (h * aspect < w)
        w = h * aspect;
    else
        h = w / aspect;
    return Rectf(area.x + (area.width - w) * 0.5f, area.y + (area.height - h) * 0.5f, w, h);
}
