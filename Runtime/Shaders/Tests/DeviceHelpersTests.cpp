// The device helpers of the shader base: the full-viewport quad, render targets bound from
// surfaces with pending actions, and the matrix scope with the orthographic set-up.
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Shaders/Base/DeviceMatrices.h"
#include "Runtime/Shaders/Base/QuadAndTargetHelpers.h"

namespace device_helpers_tests
{

namespace
{
    // Keeps the last setup as a value, so its fields can be compared after the helper has
    // returned. The call still goes on to the base, which keeps the recording device's own
    // handling of the targets in play.
    class TargetDevice : public RecordingGfxDevice
    {
    public:
        void SetRenderTargetsImpl(const RenderTargetSetup& setup) override
        {
            last = setup;
            RecordingGfxDevice::SetRenderTargetsImpl(setup);
        }
        RenderTargetSetup last = {};
    };

    // Compares bits, not values: 0.0f and -0.0f count as different, and no tolerance is allowed. A
    // matrix passes only if it was stored and put back, or was computed by the very same
    // arithmetic.
    bool Same(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        return memcmp(&a, &b, sizeof(Matrix4x4f)) == 0;
    }

    // Picks the immediate-mode calls out of the log in their order. A line passes if "Immediate"
    // stands at position 0. The open parenthesis in the second prefix matters: it drops
    // "ImmediateTexCoord(" but lets "ImmediateTexCoordAll(" through.
    std::vector<std::string> Immediate(const std::vector<std::string>& log)
    {
        std::vector<std::string> lines;
        for (const std::string& line : log)
            if (line.rfind("Immediate", 0) == 0 && line.rfind("ImmediateTexCoord(", 0) != 0)
                lines.push_back(line);  // the per-unit lines are the base's forwarding
        return lines;
    }

    TEST(DrawFullscreenQuad, FlipVMapsTheTopOfTheRectangleToTheBottomVertices)
    {
        struct Case
        {
            bool flipV;
            // Given as x, y, width, height. In the second case u runs from 0.25 to 0.25 + 0.5 =
            // 0.75 and v from 0.5 to 0.5 + 0.25 = 0.75, while the vertices still span 0 to 1.
            Rectf rect;
            std::vector<std::string> lines;
        };
        // Both cases walk the corners in the order (0,0), (0,1), (1,1), (1,0). With flipV the
        // vertex at y = 0 gets v = 1 and the one at y = 1 gets v = 0; without it v grows with y.
        // The 5 handed to the helper reappears as the second argument of ImmediateBegin.
        const Case cases[] = {
            {true, Rectf(0, 0, 1, 1),
             {"ImmediateBegin(2, 5)", "ImmediateColor(1, 1, 1, 1)", "ImmediateTexCoordAll(0, 1, 0)",
              "ImmediateVertex(0, 0, 0.100000001)", "ImmediateTexCoordAll(0, 0, 0)", "ImmediateVertex(0, 1, 0.100000001)",
              "ImmediateTexCoordAll(1, 0, 0)", "ImmediateVertex(1, 1, 0.100000001)", "ImmediateTexCoordAll(1, 1, 0)",
              "ImmediateVertex(1, 0, 0.100000001)", "ImmediateEnd()"}},
            {false, Rectf(0.25f, 0.5f, 0.5f, 0.25f),
             {"ImmediateBegin(2, 5)", "ImmediateColor(1, 1, 1, 1)", "ImmediateTexCoordAll(0.25, 0.5, 0)",
              "ImmediateVertex(0, 0, 0.100000001)", "ImmediateTexCoordAll(0.25, 0.75, 0)",
              "ImmediateVertex(0, 1, 0.100000001)", "ImmediateTexCoordAll(0.75, 0.75, 0)",
              "ImmediateVertex(1, 1, 0.100000001)", "ImmediateTexCoordAll(0.75, 0.5, 0)",
              "ImmediateVertex(1, 0, 0.100000001)", "ImmediateEnd()"}},
        };
        for (const Case& c : cases)
        {
            threads_test::LogCapture quiet;  // no pass was applied: the end says so
            RecordingGfxDevice device;
            device.ClearLog();
            DrawFullscreenQuad(device, 5, c.flipV, c.rect);
            EXPECT_EQ(Immediate(device.GetLog()), c.lines) << c.flipV;
        }
    }

    TEST(SetRenderTargetsFromSurfaces, PendingActionsGoIntoTheSetupAndAreReset)
    {
        TargetDevice device;
        RenderSurfaceBase* colors[2] = {device.AllocRenderSurface(true), device.AllocRenderSurface(true)};
        RenderSurfaceBase* depth = device.AllocRenderSurface(false);
        // On a surface storeState holds the pending load action and keepState the pending store
        // action, as the checks on colorLoadAction and colorStoreAction show. Mind this pairing
        // when adding cases.
        colors[0]->storeState = kRenderTargetClear;
        colors[0]->keepState = kRenderTargetDontCareStore;
        // The keepState of this surface is left untouched, so its store action is expected to
        // arrive as 0 and not to be taken over from colour 0.
        colors[1]->storeState = kRenderTargetDontCareLoad;
        depth->storeState = kRenderTargetDontCareLoad;
        depth->keepState = kRenderTargetDontCareStore;
        SetRenderTargetsFromSurfaces(device, 2, colors, depth, 1, 3, 2, kRenderTargetRebind);

        // This is a reference into the device, not a copy. The second bind below overwrites what
        // it refers to, so the checks made through it have to come before that call.
        const RenderTargetSetup& s = device.last;
        EXPECT_EQ(s.colorCount, 2);
        EXPECT_EQ(s.color[0], colors[0]);
        EXPECT_EQ(s.color[1], colors[1]);
        EXPECT_EQ(s.depth, depth);
        EXPECT_EQ(s.colorLoadAction[0], kRenderTargetClear);
        EXPECT_EQ(s.colorStoreAction[0], kRenderTargetDontCareStore);
        EXPECT_EQ(s.colorLoadAction[1], kRenderTargetDontCareLoad);
        EXPECT_EQ(s.colorStoreAction[1], 0);
        EXPECT_EQ(s.depthLoadAction, kRenderTargetDontCareLoad);
        EXPECT_EQ(s.depthStoreAction, kRenderTargetDontCareStore);
        // Slot 2 lies past the colour count of 2 and must hold no action.
        EXPECT_EQ(s.colorLoadAction[2], 0);
        EXPECT_EQ(s.mipLevel, 1);
        EXPECT_EQ(s.cubemapFace, 3);
        EXPECT_EQ(s.depthSlice, 2);
        EXPECT_EQ(s.flags, (uint32_t)kRenderTargetRebind);
        EXPECT_EQ(device.GetActiveMipLevel(), 1);
        for (RenderSurfaceBase* surface : {colors[0], colors[1], depth})
        {
            EXPECT_EQ(surface->storeState, 0);
            EXPECT_EQ(surface->keepState, 0);
        }
        // Bound again, the actions are spent.
        SetRenderTargetsFromSurfaces(device, 2, colors, depth, 0, -1, 0, 0);
        EXPECT_EQ(device.last.colorLoadAction[0], 0);
        EXPECT_EQ(device.last.depthStoreAction, 0);
        // The surfaces came from this device, so they are handed back while it still exists; it is
        // destroyed at the end of the test.
        for (RenderSurfaceBase* surface : {colors[0], colors[1], depth})
            device.DeallocRenderSurface(surface);
    }

    // The built-in view-projection product, and the one the device's projection and view make.
    const Matrix4x4f& ViewProjection(GfxDevice& device)
    {
        return device.GetBuiltinParamValues().GetMatrix(kShaderMatViewProjection);
    }
    Matrix4x4f DeviceViewProjection(GfxDevice& device)
    {
        BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
        // Starts from the projection and multiplies by the view. The order matters, because matrix
        // products do not commute, and the bitwise comparison also needs the device to form its
        // product in the same way.
        Matrix4x4f product = values.GetMatrix(kShaderMatProjection);
        product *= values.GetMatrix(kShaderMatView);
        return product;
    }

    TEST(DeviceMatricesScope, TheMatricesComeBackAfterTheOrthographicSetUp)
    {
        RecordingGfxDevice device;
        Matrix4x4f world = Matrix4x4f::identity, view = Matrix4x4f::identity, projection;
        // World, view and projection each get different contents, so a scope that mixed up two of
        // them or left one at identity would fail the checks after the block.
        world.Get(0, 3) = 5.0f;
        view.Get(1, 3) = -2.0f;
        projection.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
        device.SetProjectionMatrix(projection);
        {
            // The scope object saves on construction and restores in its destructor, which runs at
            // the closing brace. The checks inside the block see the orthographic set-up, those
            // after it the restored matrices.
            DeviceMatricesScope saved(device);
            SetupOrthoMatrices(device, -1.0f, 100.0f);
            Matrix4x4f ortho;
            // The unit square on x and y matches the 0 to 1 vertices of the full-viewport quad; -1
            // and 100 are the depth range passed to SetupOrthoMatrices.
            ortho.SetOrtho(0, 1, 0, 1, -1, 100);
            EXPECT_TRUE(Same(device.GetProjectionMatrix(), ortho));
            EXPECT_TRUE(Same(device.GetViewMatrix(), Matrix4x4f::identity));
            EXPECT_TRUE(Same(device.GetWorldMatrix(), Matrix4x4f::identity));
            EXPECT_TRUE(Same(ViewProjection(device), DeviceViewProjection(device))) << "what the shaders see";
        }
        EXPECT_TRUE(Same(device.GetWorldMatrix(), world));
        EXPECT_TRUE(Same(device.GetViewMatrix(), view));
        EXPECT_TRUE(Same(device.GetProjectionMatrix(), projection));
        EXPECT_TRUE(Same(ViewProjection(device), DeviceViewProjection(device))) << "the camera's again";
    }

    TEST(DeviceMatricesScope, TheCameraClipPlanesFollowTheRestoredMatricesAndTheSecondFormKeepsTheWorld)
    {
        RecordingGfxDevice device;
        Matrix4x4f world = Matrix4x4f::identity, projection;
        world.Get(0, 3) = 5.0f;
        // A 60 degree view with aspect 1 reaches 2 * tan(30°), about 1.15, to either side at depth
        // 2. The points at x = -4 and x = 4 used below are therefore well outside. Depth 5 lies
        // between the near distance 1 and the far distance 10.
        projection.SetPerspective(60.0f, 1.0f, 1.0f, 10.0f);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetWorldMatrix(world);
        BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
        {
            DeviceMatricesScope saved(device);
            SetupOrthoMatrices(device, -1.0f, 100.0f);
        }
        // The planes are the restored view and projection's, in world space whatever world
        // matrix is set: a point 5 units ahead of the camera is inside all six, one 0.5 ahead
        // is before the near one, and the object's offset moves nothing.
        const auto side = [&values](int plane, float x, float y, float z) {
            // Signed distance test: positive is the inner side of the plane. The values are read
            // through the reference at each call, so the result follows whatever matrices are
            // current.
            const BuiltinVector& p = values.vectors[kShaderVecCameraWorldClipPlanes0 + plane];
            return p.x * x + p.y * y + p.z * z + p.w;
        };
        for (int plane = 0; plane < 6; ++plane)
            EXPECT_GT(side(plane, 0.0f, 0.0f, -5.0f), 0.0f) << plane;
        EXPECT_LT(side(4, 0.0f, 0.0f, -0.5f), 0.0f);
        EXPECT_LT(side(0, -4.0f, 0.0f, -2.0f), 0.0f) << "left of the view";
        EXPECT_LT(side(1, 4.0f, 0.0f, -2.0f), 0.0f) << "right of the view";

        {
            // Passing false leaves the world matrix out of the restore. The one set inside the
            // block does not survive either: identity is expected afterwards, so code using this
            // form has to set its world matrix again.
            DeviceMatricesScope saved(device, false);
            device.SetViewMatrix(Matrix4x4f::identity);
            device.SetWorldMatrix(world);
        }
        EXPECT_TRUE(Same(device.GetProjectionMatrix(), projection));
        EXPECT_TRUE(Same(device.GetWorldMatrix(), Matrix4x4f::identity)) << "only view and projection come back";
    }
}

}  // namespace device_helpers_tests
