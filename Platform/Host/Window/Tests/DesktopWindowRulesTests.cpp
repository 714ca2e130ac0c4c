// The desktop window's size rules and its conversion of window points to screen points; and
// that without DISPLAY the host stays headless.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "Platform/Host/HostGraphics.h"
#include "Platform/Host/Window/HostDesktopWindow.h"

TEST(DesktopWindowRules, AScreenLargerThanTheDesktopIsScaledDownKeepingItsAspect)
{
    struct Case
    {
        host::PixelSize screen, desktop, window;
    };
    const Case cases[] = {
        {{1280, 720}, {1600, 1000}, {1280, 720}},   // fits: as it is
        {{1600, 1000}, {1600, 1000}, {1600, 1000}}, // exactly the desktop
        {{750, 1334}, {1600, 1000}, {562, 1000}},   // too tall: height decides
        {{3200, 1000}, {1600, 1000}, {1600, 500}},  // too wide: width decides
        {{4000, 3000}, {1600, 1000}, {1333, 1000}},
        {{20000, 1}, {1600, 1000}, {1600, 1}},      // never below one pixel
        {{0, -5}, {1600, 1000}, {1, 1}},
        {{1280, 720}, {0, 0}, {1280, 720}},         // a desktop of no size limits nothing
    };
    for (const Case& c : cases)
    {
        const host::PixelSize window = host::FitWindowToDesktop(c.screen, c.desktop);
        EXPECT_EQ(window.width, c.window.width) << c.screen.width << "x" << c.screen.height;
        EXPECT_EQ(window.height, c.window.height) << c.screen.width << "x" << c.screen.height;
    }
}

TEST(DesktopWindowRules, WindowPointsBecomeScreenPointsThroughBothScales)
{
    struct Case
    {
        double x, y, windowScale, screenScale, px, py;
    };
    // In the third row 281 window pixels are 281 × 750 / 562 = 375 screen pixels, and at two
    // pixels per point that is 187.5 points. The window's scale is undone first, then the
    // screen's.
    const Case cases[] = {
        {400, 300, 1.0, 1.0, 400, 300},
        {400, 300, 1.0, 2.0, 200, 150},      // a retina screen shown pixel for pixel
        {281, 500, 562.0 / 750.0, 2.0, 281 / (562.0 / 750.0) / 2.0, 500 / (562.0 / 750.0) / 2.0},
        {10, 20, 0.0, 0.0, 10, 20},          // no scale is scale 1
    };
    for (const Case& c : cases)
    {
        const host::Point p = host::WindowPointToScreenPoint(c.x, c.y, c.windowScale, c.screenScale);
        EXPECT_DOUBLE_EQ(p.x, c.px);
        EXPECT_DOUBLE_EQ(p.y, c.py);
    }
}

TEST(DesktopWindowRules, SizesAreWidthByHeightOfOneOrMore)
{
    struct Case
    {
        const char* text;
        bool ok;
        int32_t width, height;
    };
    const Case cases[] = {
        {"800x600", true, 800, 600}, {"1x1", true, 1, 1},     {"16384x16384", true, 16384, 16384},
        {"0x600", false, 0, 0},      {"800x0", false, 0, 0},  {"16385x10", false, 0, 0},
        {"800", false, 0, 0},        {"800x", false, 0, 0},   {"x600", false, 0, 0},
        {"800X600", false, 0, 0},    {"-800x600", false, 0, 0}, {"800x600x2", false, 0, 0},
        {" 800x600", false, 0, 0},   {"800x600 ", false, 0, 0}, {"", false, 0, 0},
        {"99999999999999999999x1", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The size starts at a value no parse can give, so an accepted text that left it unwritten
        // would fail the checks below. After a refusal the size is not looked at.
        host::PixelSize size = {-1, -1};
        EXPECT_EQ(host::ParseWindowSize(c.text, size), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(size.width, c.width) << c.text;
            EXPECT_EQ(size.height, c.height) << c.text;
        }
    }
    host::PixelSize size = {};
    EXPECT_FALSE(host::ParseWindowSize(nullptr, size));
}

TEST(DesktopWindow, WithoutADisplayTheHostStaysHeadless)
{
    const char* before = getenv("DISPLAY");
    // Copied before DISPLAY changes, because the text getenv points to may not survive unsetenv or
    // setenv. Afterwards the pointer serves just to tell whether the variable was set.
    const std::string saved = before != nullptr ? before : "";
    unsetenv("DISPLAY");
    core::string reason;
    EXPECT_EQ(host::OpenDesktopWindow(host::DesktopWindowOptions(), &reason), host::kDesktopWindowNoDisplay);
    EXPECT_EQ(reason, core::string("DISPLAY is not set"));
    // An empty DISPLAY counts as none. This call also leaves out the reason, which is optional.
    setenv("DISPLAY", "", 1);
    EXPECT_EQ(host::OpenDesktopWindow(host::DesktopWindowOptions()), host::kDesktopWindowNoDisplay);
    EXPECT_FALSE(host::IsDesktopWindowOpen());
    EXPECT_FALSE(host::IsUsingGLWindowSystemDisplay());
    EXPECT_EQ(host::GetDesktopWindowId(), 0u);
    // The environment is shared by the whole test process, so the variable goes back as it was,
    // unset included.
    if (before != nullptr)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
}
