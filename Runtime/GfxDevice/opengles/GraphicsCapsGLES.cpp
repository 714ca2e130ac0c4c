/*
 * Works out what a GL context can do and records it in GraphicsCaps. InitGraphicsCapsGLES settles
 * the context level first, then derives flags and limits from that level, the driver strings, the
 * extensions and queried integers; later steps read flags set by earlier ones, so their order
 * matters. It ends by clearing the flags whose entry points are null.
 * InitRenderTextureFormatSupportGLES runs after it, because it reads the stored level, clamped
 * state and depth flags, and it builds small framebuffers to test formats. Everything here calls
 * GL, apart from the version-string parser, so the context must be current.
 */
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "Platform/Host/HostDeviceFacts.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Core/Managers/PlatformFacts.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLWrapperGLES.h"

// Both names are queried only behind a desktop-level test, so an ES context is not asked for them.
#define GL_STEREO_DESKTOP 0x0C33
#define GL_MAX_TRANSFORM_FEEDBACK_BUFFERS_DESKTOP 0x8E70

namespace
{
    // A case-sensitive substring test: the part may sit anywhere in the text, not just at its
    // start.
    bool Contains(const core::string& text, const char* part) { return strstr(text.c_str(), part) != nullptr; }

    // Levels by name, for the rules below.
    constexpr uint32_t ES2 = kGLContextLevelES20, ES30 = kGLContextLevelES30, ES31 = kGLContextLevelES31,
                       AEP = kGLContextLevelES31AEP, GL32 = kGLContextLevelGL32, GL33 = kGLContextLevelGL33,
                       GL40 = kGLContextLevelGL40, GL41 = kGLContextLevelGL41, GL42 = kGLContextLevelGL42,
                       GL43 = kGLContextLevelGL43, GL45 = kGLContextLevelGL45;

    // Answers the lower of the requested level and the one the context reports, so a request is
    // lowered but never raised: asking for GL45 on a 4.1 context gives GL41. This needs the level
    // constants to rise with capability. The version numbers are left in gl as a side effect.
    uint32_t NegotiateLevel(GLWrapperGLES& wrapper, GraphicsCapsGL& gl, uint32_t requested)
    {
        // An ES 2 request returns before any query, because GL_MAJOR_VERSION and GL_MINOR_VERSION
        // do not exist in ES 2.0 and asking for them would raise a GL error.
        if (requested == ES2)
        {
            gl.majorVersion = 2;
            gl.minorVersion = 0;
            return ES2;
        }
        gl.majorVersion = wrapper.GetInteger(GL_MAJOR_VERSION);
        gl.minorVersion = wrapper.GetInteger(GL_MINOR_VERSION);
        uint32_t actual;
        if (IsGLDesktopLevel(requested))
        {
            // The minor version is added to GL40, so the 4.x constants must stay consecutive: 4.3
            // becomes GL40 + 3. A negative minor counts as 0.
            if (gl.majorVersion == 4)
                actual = GL40 + (uint32_t)(gl.minorVersion < 0 ? 0 : gl.minorVersion);
            else if (gl.majorVersion == 3)
                actual = gl.minorVersion < 3 ? GL32 : GL33;
            else
                actual = GL45;
            // A 4.6 context would give GL40 + 6, beyond the last known level, so it is brought
            // back to GL45.
            if (actual > GL45)
                actual = GL45;
        }
        else if (gl.majorVersion == 2)
            actual = ES2;
        else if (gl.majorVersion == 3 && gl.minorVersion == 0)
            actual = ES30;
        else
            actual = GL45;
        // For an ES context newer than 3.0, actual was set to GL45 purely as a ceiling above the
        // ES levels, so a request for ES31 or AEP comes through unchanged.
        return requested < actual ? requested : actual;
    }

    int ShaderLevelFor(uint32_t level)
    {
        switch (level)
        {
            case ES2: return 30;
            case ES30: return 40;
            case ES31:
            case AEP: return 50;
            case GL32:
            case GL33:
            case GL40: return 40;
            case GL41:
            case GL42: return 41;
            // GL43 and above land here and get 50; a value matching no known level gets the lowest
            // answer, 30.
            default: return level >= GL43 ? 50 : 30;
        }
    }

    // The version string must be stored before the parser is called, since the parser takes its
    // input from caps and not from an argument.
    void ReadStrings(GLWrapperGLES& wrapper, GraphicsCaps& caps)
    {
        caps.vendorString = wrapper.GetString(0);
        caps.rendererString = wrapper.GetString(1);
        caps.versionString = wrapper.GetString(2);
        ParseGLVersionString(caps);
    }

    // Compared as substrings of the renderer string, so an entry that ends in the middle of a
    // model number covers a whole series. The table is consulted only at the ES 2 level.
    const char* const kLegacyRenderers[] = {"Mali-200",      "Mali-300",       "Mali-400", "Mali-450",
                                            "Mali-470",      "PowerVR SGX",    "Adreno (TM) 2", "Tegra 3",
                                            "Tegra 4",       "Vivante GC1000", "VideoCore IV",  "Bluestacks"};

    // Both bounds are inclusive. A query that answered 0 or a negative number comes out as low,
    // which is how callers choose the fallback for a failed query.
    int ClampCap(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }
}

// Splits the version string at spaces. "OpenGL ES 3.2 build7" gives ES version 3 and driver
// version "build7"; "4.1 build7" gives ES version 0, driver version "n/a" and the full string
// "OpenGL 4.1 build7".
void ParseGLVersionString(GraphicsCaps& caps)
{
    // The defaults are written first, so parsing a second string leaves nothing over from the
    // first.
    caps.driverVersionString = "n/a";
    caps.gl.esVersionFromString = 0;
    core::string words[4];
    int count = 0;
    const char* at = caps.versionString.c_str();
    // Stops after four words; anything behind the fourth is not looked at, so a driver version
    // containing spaces keeps only its first word.
    while (*at != '\0' && count < 4)
    {
        while (*at == ' ')
            ++at;
        // Trailing spaces end the scan here; without this test they would be stored as an empty
        // word and raise the count.
        if (*at == '\0')
            break;
        const char* end = at;
        while (*end != '\0' && *end != ' ')
            ++end;
        words[count++].assign(at, (size_t)(end - at));
        at = end;
    }
    if (count >= 3 && words[0] == "OpenGL" && words[1] == "ES")
    {
        // atoi stops at the dot, so only the major version is kept: "3.2" gives 3. The driver
        // version needs a fourth word and otherwise stays "n/a".
        caps.gl.esVersionFromString = atoi(words[2].c_str());
        if (count >= 4)
            caps.driverVersionString = words[3];
    }
    // The prefix is added only when the driver left it out, so the full string starts with
    // "OpenGL" either way. An empty version string has a count of 0 and takes the second branch.
    if (count > 0 && words[0] == "OpenGL")
        caps.fullVersionString = caps.versionString;
    else
        caps.fullVersionString = core::string("OpenGL ") + caps.versionString;
}

// On entry level is the requested level; on return it is the negotiated one, which the caller must
// use from then on.
void InitGraphicsCapsGLES(GLWrapperGLES& wrapper, GraphicsCaps& caps, uint32_t& level)
{
    GraphicsCapsGL& gl = caps.gl;
    // The global points into the caller's caps, so that object must outlive every reader of the
    // global and must not be moved.
    g_GraphicsCapsGL = &gl;
    // Clamped mode hides most extensions, leaving roughly what the level itself guarantees. It is
    // stored because the render-texture pass applies the same rule later.
    gl.isClamped = HasCommandLineArgument("force-clamped");
    const bool clamped = gl.isClamped;

    // 1. Level.
    level = NegotiateLevel(wrapper, gl, level);
    // Stored for InitRenderTextureFormatSupportGLES, which takes its level from here.
    gl.contextLevel = (int32_t)level;
    const bool es2 = level == ES2;
    const bool es3 = IsGLES3Level(level);
    const bool desktop = IsGLDesktopLevel(level);
    caps.shaderLevel = ShaderLevelFor(level);
    // Reset before the appends below, so a second initialisation does not add to the old list.
    // GL43 ends with 6, 7, 8; ES31 with 4, 3; AEP with 4, 3, 2.
    gl.supportedProgramTypeCount = 0;
    auto addType = [&gl](int type) { gl.supportedProgramTypes[gl.supportedProgramTypeCount++] = type; };
    if (desktop)
    {
        addType(6);
        if (level >= GL41)
            addType(7);
        if (level >= GL43)
            addType(8);
    }
    else if (es2)
        addType(5);
    else if (es3)
    {
        addType(4);
        if (level == ES31 || level == AEP)
            addType(3);
        if (level == AEP)
            addType(2);
    }

    // 2. Strings.
    ReadStrings(wrapper, caps);

    // 3. Makers.
    const core::string& renderer = caps.rendererString;
    gl.isVideoCore = Contains(renderer, "VideoCore");
    gl.isPowerVR = Contains(renderer, "PowerVR");
    gl.isPowerVR = true;  // every GPU of this platform counts as one
    gl.isMali = Contains(renderer, "Mali");
    gl.isAdreno = Contains(renderer, "Adreno");
    gl.isTegra = Contains(renderer, "Tegra");
    gl.isIntel = Contains(renderer, "Intel");
    gl.isNVIDIA = Contains(renderer, "NVIDIA");
    gl.isAMD = Contains(renderer, "AMD") || Contains(renderer, "ATI");
    // Unlike its neighbours, this flag is read from the vendor string.
    gl.isVivante = Contains(caps.vendorString, "Vivante");
    // Stays false above the ES 2 level even when the renderer matches an entry of the table.
    gl.isLegacyGPU = false;
    if (es2)
        for (const char* name : kLegacyRenderers)
            if (Contains(renderer, name))
            {
                gl.isLegacyGPU = true;
                break;
            }
    gl.adrenoWorkarounds = gl.isAdreno;
    gl.isPowerVROrMali = gl.isPowerVR || gl.isMali;
    gl.isVivanteFormatWorkaround = gl.isVivante;
    gl.useNaturalBufferTarget = gl.isMali;

    // 4. Fixed values.
    caps.vendorID = 0;
    caps.deviceID = 0;
    caps.vertexChannelMask = 134;
    caps.videoMemoryMB = (float)GetGraphicsMemorySizeMB();
    caps.activeTier = HostDeviceGeneration() > 17 ? 1 : 0;
    caps.glStyleClipDepth = true;
    caps.hasPartialViewportClear = false;  // a part of the target is cleared with a quad
    // Defaults only: both multiview flags can be raised further down, at ES 3 levels outside
    // clamped mode.
    gl.hasMultiview = false;
    caps.hasMultiviewMSRTT = false;

    // 5. Capabilities. ext() answers false in clamped mode; always() tests regardless.
    auto always = [&wrapper](const char* name) { return wrapper.HasExtension(name); };
    // Use always() for a feature that must be detected even in clamped mode; a test made with
    // ext() reads as missing there.
    auto ext = [&wrapper, clamped](const char* name) { return !clamped && wrapper.HasExtension(name); };

    // The level test comes first so that the query is skipped entirely on ES.
    caps.hasStereoscopic3D = desktop && wrapper.GetInteger(GL_STEREO_DESKTOP) == 1;
    gl.hasDebugLabel = always("GL_EXT_debug_label");
    gl.hasDebugOutput = !clamped && (level == GL45 || level == kGLContextLevelGL44 || always("GL_KHR_debug"));
    gl.hasDepthNonlinear = ext("GL_NV_depth_nonlinear");
    gl.hasCoverageSample = ext("GL_NV_coverage_sample");
    // These levels include compute. Below them all three extensions are required together, since
    // shaders also need images and storage buffers to write their results to.
    if (level >= GL43 || level == ES31 || level == AEP)
        caps.hasComputeShaders = true;
    else
        caps.hasComputeShaders = ext("GL_ARB_compute_shader") && ext("GL_ARB_shader_image_load_store") &&
                                 ext("GL_ARB_shader_storage_buffer_object");
    // Stays 0 without compute; the two binding limits below are then not written at all.
    caps.maxRandomWriteTargets = 0;
    if (caps.hasComputeShaders)
    {
        gl.maxStorageBufferBindings = ClampCap(wrapper.GetInteger(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), 0, 24);
        gl.maxAtomicCounterBufferBindings = ClampCap(wrapper.GetInteger(GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS), 0, 8);
        const int images = wrapper.GetInteger(GL_MAX_IMAGE_UNITS);
        // A random-write target may be a buffer or an image, so the smaller limit counts: 16
        // storage bindings and 8 image units give 8.
        caps.maxRandomWriteTargets = gl.maxStorageBufferBindings < images ? gl.maxStorageBufferBindings : images;
    }
    gl.hasDrawIndirect = level >= GL40 || level == ES31 || level == AEP || ext("GL_ARB_draw_indirect");
    gl.hasDrawBaseVertex = desktop || ext("GL_EXT_draw_elements_base_vertex") ||
                           ext("GL_OES_draw_elements_base_vertex") || ext("GL_ARB_draw_elements_base_vertex");
    gl.bufferUpdateTarget = (desktop || es3 || ext("GL_ARB_copy_buffer")) ? 2 : 1;
    caps.hasMultisampledRenderToTexture =
        ext("GL_EXT_multisampled_render_to_texture") || ext("GL_IMG_multisampled_render_to_texture");
    if (es3 || desktop)
        caps.hasMultiSampleRenderTargets = true;
    else if (caps.hasMultisampledRenderToTexture)
        caps.hasMultiSampleRenderTargets = true;
    else if (ext("GL_ARB_framebuffer_object") || ext("GL_APPLE_framebuffer_multisample"))
        caps.hasMultiSampleRenderTargets = true;
    else if (ext("GL_NV_framebuffer_multisample"))
        caps.hasMultiSampleRenderTargets = ext("GL_NV_framebuffer_blit");
    else
        caps.hasMultiSampleRenderTargets = false;
    // With neither form of multisampling there is nothing to ask the driver, and one sample means
    // no multisampling.
    if (!caps.hasMultiSampleRenderTargets && !caps.hasMultisampledRenderToTexture)
        gl.maxSamples = 1;
    else
    {
        // The IMG extension has its own enum for the limit, so the name queried must match the
        // extension present.
        gl.maxSamples = wrapper.GetInteger(ext("GL_IMG_multisampled_render_to_texture") ? GL_MAX_SAMPLES_IMG : GL_MAX_SAMPLES);
        // An answer of 0 contradicts the extensions, so both multisampling flags are withdrawn and
        // the limit becomes 1, keeping flags and limit in agreement.
        if (gl.maxSamples == 0)
        {
            caps.hasMultiSampleRenderTargets = caps.hasMultisampledRenderToTexture = false;
            gl.maxSamples = 1;
        }
    }
    gl.hasSRGBDecode = ext("GL_EXT_texture_sRGB_decode");
    caps.hasSRGBReadWrite = desktop || es3 || (ext("GL_EXT_sRGB") && ext("GL_EXT_pvrtc_sRGB"));
    caps.hasMipLevelBias = desktop;
    // ES 2 has no maximum mip level of its own; the extension supplies it and is honoured in
    // clamped mode too.
    caps.hasMipMaxLevel = gl.hasTextureMaxLevel = es2 ? always("GL_APPLE_texture_max_level") : true;
    gl.hasTextureBaseLevel = !es2;
    caps.npotSupport = caps.npotRenderTextureSupport =
        (desktop || es3 || ext("GL_OES_texture_npot") || ext("GL_ARB_texture_non_power_of_two")) ? 2 : 1;
    // The level comes in as a parameter so that the ES 2 answer can be asked for separately. Core
    // levels are settled first, then clamped mode, and only then the extensions.
    auto textureStorage = [&](uint32_t at) {
        if (at >= GL42 && at <= GL45)
            return true;
        if (IsGLES3Level(at))
            return true;
        if (clamped)
            return false;
        if (wrapper.HasExtension("GL_ARB_texture_storage"))
            return true;
        if (!wrapper.HasExtension("GL_EXT_texture_storage"))
            return false;
        // At ES 2 without a maximum mip level, the extension is accepted only if the driver's own
        // version string names a newer ES: "OpenGL ES 3.0" parses to 3, which passes, while 2 does
        // not.
        if (at == ES2 && !wrapper.HasExtension("GL_APPLE_texture_max_level"))
            return gl.esVersionFromString > 2;
        return true;
    };
    gl.hasTextureStorage = textureStorage(level);
    caps.hasSparseTextures = ext("GL_ARB_sparse_texture") || ext("GL_EXT_sparse_texture");
    if (level >= GL43)
        gl.hasTextureBuffer = true;
    else if (level == ES31 || level == AEP)
        gl.hasTextureBuffer = ext("GL_EXT_texture_buffer");
    else
        gl.hasTextureBuffer = false;
    gl.hasTextureStorageES2 = es2 && textureStorage(ES2);
    // The renderer names are tested before the level, so these GPUs get mode 0 even where the
    // level alone would give 2. The mode is needed later: texture format 9 requires exactly 2, and
    // format 14 anything but 0.
    if (Contains(renderer, "Radeon HD 2") || Contains(renderer, "Radeon HD 3") || Contains(renderer, "Radeon HD 4"))
        gl.textureSwizzleMode = 0;
    else if (es3 || level == GL33 || level >= GL40)
        gl.textureSwizzleMode = 2;
    else if (level == GL32)
        gl.textureSwizzleMode = 1;
    else if (ext("GL_ARB_texture_swizzle") || ext("GL_EXT_texture_swizzle"))
        gl.textureSwizzleMode = 2;
    else if (ext("GL_APPLE_texture_format_BGRA8888") || ext("GL_EXT_texture_format_BGRA8888") ||
             ext("GL_IMG_texture_format_BGRA8888"))
        gl.textureSwizzleMode = 1;
    else
        gl.textureSwizzleMode = 0;
    gl.isESLevel = !desktop;
    caps.has3DTextures = es2 ? always("GL_OES_texture_3D") : true;
    // Clearing this for Vivante also limits the array slices to 1 and switches off layered render
    // textures below.
    caps.has2DArrayTextures = !es2 && !gl.isVivante;
    caps.hasCubeArrayTextures = level >= GL40 || ext("GL_ARB_texture_cube_map_array");
    gl.hasDirectStateAccess = level == GL45 || ext("GL_EXT_direct_state_access") || ext("GL_ARB_direct_state_access");
    gl.hasCopyImage = (level >= GL43) || level == AEP || ext("GL_ARB_copy_image") || ext("GL_OES_copy_image") ||
                      ext("GL_EXT_copy_image");
    caps.hasHalfFloatFiltering =
        !es2 || always("GL_OES_texture_half_float_linear") || always("GL_ARB_texture_float");
    caps.hasFloatFiltering = desktop || always("GL_OES_texture_float_linear") || always("GL_ARB_texture_float");
    gl.isDesktopContext = desktop || HasCommandLineArgument("force-desktop-glcontext");
    gl.hasSamplerObjects = level >= GL33 || es3 || ext("GL_ARB_sampler_objects");
    gl.hasInternalFormatQuery = level >= GL43 || ext("GL_ARB_internalformat_query2");
    caps.maxTextureUnits = ClampCap(wrapper.GetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 0, 32);
    caps.hasVertexTextures = wrapper.GetInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0;
    caps.maxTextureSize = wrapper.GetInteger(GL_MAX_TEXTURE_SIZE);
    caps.maxCubeMapSize = wrapper.GetInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    caps.maxRenderbufferSize = wrapper.GetInteger(GL_MAX_RENDERBUFFER_SIZE);
    // The layer limit is queried only when array textures are usable; otherwise a single slice is
    // reported.
    caps.maxTextureArraySlices = caps.has2DArrayTextures ? wrapper.GetInteger(GL_MAX_ARRAY_TEXTURE_LAYERS) : 1;
    // The anisotropy enum belongs to the extension, so it is queried only when that is present.
    // Otherwise the limit is 1 and hasAnisoFilter comes out false.
    if (ext("GL_EXT_texture_filter_anisotropic") || ext("WEBKIT_EXT_texture_filter_anisotropic"))
        caps.maxAnisotropy = wrapper.GetInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT);
    else
        caps.maxAnisotropy = 1;
    caps.hasAnisoFilter = caps.maxAnisotropy > 1;
    // Has to agree with hasCopyImage; the entry-point check at the end sets it back to 0 if it
    // clears that flag.
    caps.copyTextureSupport = gl.hasCopyImage ? 31 : 0;
    gl.defaultRenderTextureFormat = 0;
    // A 5-6-5 default framebuffer selects format 4 as the default. The bits are those of the
    // framebuffer bound now, so this has to run while the default one is bound.
    if (!desktop && wrapper.GetInteger(GL_RED_BITS) == 5 && wrapper.GetInteger(GL_GREEN_BITS) == 6 &&
        wrapper.GetInteger(GL_BLUE_BITS) == 5)
        gl.defaultRenderTextureFormat = 4;
    caps.hasLayeredRenderTextures = caps.has3DTextures && caps.has2DArrayTextures;
    // Set only at ES 2, and it also rules out combined depth-stencil textures a few lines down,
    // even where plain depth textures work.
    gl.noDepthCubeTextures = es2 && gl.isAdreno && !always("GL_OES_depth_texture_cube_map");
    caps.hasDepthTextures = !es2 || always("GL_OES_depth_texture") || always("GL_GOOGLE_depth_texture") ||
                            always("WEBGL_depth_texture") || always("GL_WEBGL_depth_texture") ||
                            always("GL_ARB_depth_texture");
    gl.hasPackedDepthStencil = !es2 || always("GL_OES_packed_depth_stencil") || always("GL_EXT_packed_depth_stencil");
    caps.hasDepthStencilTextures = caps.hasDepthTextures && !gl.noDepthCubeTextures && gl.hasPackedDepthStencil;
    gl.hasInvalidateFramebuffer =
        level >= GL43 || es3 || ext("GL_ARB_invalidate_subdata") || ext("GL_EXT_discard_framebuffer");
    if (desktop || es3)
        gl.hasBlitFramebuffer = gl.hasMultisampleResolve = true;
    else if (clamped)
    {
        gl.hasBlitFramebuffer = false;
        // Asks always() because ext() answers false throughout this clamped branch.
        gl.hasMultisampleResolve = always("GL_APPLE_framebuffer_multisample");
    }
    else if (ext("GL_NV_framebuffer_blit") && ext("GL_NV_read_buffer"))
        gl.hasBlitFramebuffer = gl.hasMultisampleResolve = true;
    else
    {
        gl.hasBlitFramebuffer = ext("GL_ARB_framebuffer_blit");
        // A working blit can also resolve multisampled buffers, so resolve support follows from
        // it; the other extension offers resolve without a general blit.
        gl.hasMultisampleResolve = gl.hasBlitFramebuffer || ext("GL_APPLE_framebuffer_multisample");
    }
    gl.hasScaledMultisampleBlit = ext("GL_EXT_framebuffer_multisample_blit_scaled");
    gl.desktopDriverWorkaround = desktop && (!always("GL_ARB_ES2_compatibility") || gl.isIntel || gl.isAMD);
    gl.hasDrawBuffers = (es3 || desktop) || always("WEBGL_draw_buffers") ||
                        (always("GL_NV_draw_buffers") && always("GL_NV_fbo_color_attachments"));
    gl.hasDepth24 = es2 ? always("GL_OES_depth24") : true;
    // The lower bound of 1 keeps at least one colour target even if the query answers 0. The
    // deferred flags below compare this value with 4, so it must be set before them.
    caps.maxMRTs = gl.hasDrawBuffers ? ClampCap(wrapper.GetInteger(GL_MAX_COLOR_ATTACHMENTS), 1, 8) : 1;
    gl.isES2Level = es2;
    gl.canQueryReadFormat = !desktop || ((level >= GL41 || ext("GL_ARB_ES2_compatibility")) && !gl.isIntel);
    // Depends on hasMultisampleResolve, settled above. ProbeRenderTextureFormatGLES later binds
    // its framebuffer to this target.
    gl.drawFramebufferTarget = (gl.hasMultisampleResolve && gl.isVivante) ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    gl.hasClearDepthf = level >= GL41 || !desktop || always("GL_ARB_ES2_compatibility");
    // Depth comparison sampling is core from ES 3.0 and in every desktop level; ES 2 needs
    // the extension.
    caps.hasShadowSamplers = caps.hasNativeShadowMaps = caps.hasNativeShadowMapsCopy =
        !es2 || always("GL_EXT_shadow_samplers");
    // Cube faces are framebuffer attachments at every level (core since ES 2.0).
    caps.hasRenderToCubemap = true;
    // Deferred shading draws its G-buffer into four targets at once: ES 3 (and desktop GL)
    // with that many colour attachments. The light pre-pass draws one target at a time
    // over the camera's depth and stencil: every level.
    caps.hasDeferredRenderLoop = caps.hasDeferredPasses = !es2 && caps.maxMRTs >= 4;
    caps.hasPrePassRenderLoop = true;
    gl.hasMapBuffer = desktop || ext("GL_OES_mapbuffer") || ext("GL_ARB_vertex_buffer_object");
    gl.hasMapBufferRange = desktop || es3 || ext("GL_EXT_map_buffer_range") || ext("GL_ARB_map_buffer_range");
    gl.hasCopyBuffer = desktop || es3 || ext("GL_ARB_copy_buffer");
    caps.hasHalfFloatVertexAttribs = desktop || es3 || ext("GL_OES_vertex_half_float");
    // The range starts at ES31, so ES 2 and ES 3.0 contexts go without vertex array objects.
    gl.hasVertexArrayObjects = level >= ES31 && level <= GL45;
    gl.hasES3Compatibility = desktop && always("GL_ARB_ES3_compatibility");
    gl.hasES31Compatibility = desktop && always("GL_ARB_ES3_1_compatibility");
    if (!es2)
        gl.hasHighpFragmentFloat = true;
    else
    {
        // Starting from zeros makes a missing entry point look the same as an unsupported
        // precision, for which GL also returns zeros; any non-zero value means highp works in
        // fragment shaders.
        GLint range[2] = {0, 0}, precision = 0;
        if (wrapper.gl.glGetShaderPrecisionFormat != nullptr)
            wrapper.gl.glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
        gl.hasHighpFragmentFloat = range[0] != 0 || range[1] != 0 || precision != 0;
    }
    gl.hasShaderTextureLod = es2 ? always("GL_EXT_shader_texture_lod") : true;
    gl.hasFenceSync = !es2;
    if (es3 && !clamped)
    {
        gl.hasMultiview = wrapper.HasExtension("GL_OVR_multiview");
        caps.hasMultiviewMSRTT = wrapper.HasExtension("GL_OVR_multiview_multisampled_render_to_texture");
    }
    const bool aep = level == AEP;
    // At the AEP level these extensions belong to what the level promises, so they are looked up
    // even in clamped mode; at other levels the clamped rule applies.
    auto extAep = [&](const char* name) { return aep ? always(name) : ext(name); };
    if (desktop)
        gl.hasGeometryShaders = true;
    else
        gl.hasGeometryShaders =
            extAep("GL_ARB_geometry_shader4") || extAep("GL_OES_geometry_shader") || extAep("GL_EXT_geometry_shader");
    gl.enableProgramPointSize = !es2;
    if (level >= GL40)
        gl.hasTessellationShaders = true;
    else
        gl.hasTessellationShaders = extAep("GL_ARB_tessellation_shader") || extAep("GL_OES_tessellation_shader") ||
                                    extAep("GL_EXT_tessellation_shader");
    // ES 2 has no transform feedback. The levels between it and GL40 get one buffer without a
    // query, so hasIndexedTransformFeedback, which needs more than one, can be true only from GL40
    // up.
    if (es2)
        gl.maxTransformFeedbackBuffers = 0;
    else if (level >= GL40)
        gl.maxTransformFeedbackBuffers = ClampCap(wrapper.GetInteger(GL_MAX_TRANSFORM_FEEDBACK_BUFFERS_DESKTOP), 0, 4);
    else
        gl.maxTransformFeedbackBuffers = 1;
    gl.hasTransformFeedbackSkinning = false;
    // Mode 2 maps a whole buffer without invalidating it, which needs ranged mapping.
    caps.streamSkinnedBuffers = gl.hasMapBufferRange;
    gl.hasProgramBinaryCache = false;
    gl.hasProgramBinaryRetrievableHint = false;
    // ES 2 states its limit in four-component vectors, so it is multiplied to match the component
    // count of the other levels: 128 vectors give 512 components.
    gl.maxVertexUniformComponents = es2 ? 4 * wrapper.GetInteger(GL_MAX_VERTEX_UNIFORM_VECTORS)
                                        : wrapper.GetInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS);
    gl.hasUniformBuffers = desktop || es3 || ext("GL_ARB_uniform_buffer_object");
    if (gl.hasUniformBuffers)
    {
        gl.maxUniformBlockSize = wrapper.GetInteger(GL_MAX_UNIFORM_BLOCK_SIZE);
        gl.maxUniformBufferBindings = ClampCap(wrapper.GetInteger(GL_MAX_UNIFORM_BUFFER_BINDINGS), 0, 64);
    }
    // Instancing here rests on uniform buffers, so an instancing extension alone is not enough: an
    // ES 2 context must offer uniform buffers as well.
    if (!gl.hasUniformBuffers)
        caps.hasInstancing = false;
    else if (desktop)
        caps.hasInstancing = level >= GL41;
    else if (es3)
        caps.hasInstancing = true;
    else
        caps.hasInstancing = ext("GL_NV_draw_instanced") || ext("GL_EXT_draw_instanced") ||
                             ext("GL_ARB_draw_instanced") || ext("ANGLE_instanced_arrays");
    gl.maxVertexAttribs = ClampCap(wrapper.GetInteger(GL_MAX_VERTEX_ATTRIBS), 0, 15);
    caps.hasPerRenderTargetBlend = level >= GL40 || (desktop && always("GL_ARB_draw_buffers_blend"));
    caps.hasBlendMinMax = es2 ? always("GL_EXT_blend_minmax") : true;
    // Both are core from ES 2.0 on; logical operations are not in ES at all.
    caps.hasSeparateAlphaBlend = true;
    caps.hasBlendSubtract = true;
    caps.hasExtendedBlendEquations =
        extAep("GL_KHR_blend_equation_advanced") || extAep("GL_NV_blend_equation_advanced");
    caps.hasCoherentExtendedBlend =
        ext("GL_KHR_blend_equation_advanced_coherent") || ext("GL_NV_blend_equation_advanced_coherent");
    gl.hasWireframe = desktop;
    // Asks the wrapper directly, past the clamped rule; the next line applies that rule for the
    // disjoint flag, while hasTimerQuery takes the result as it is.
    const bool disjoint = !(gl.isNVIDIA || gl.isTegra || gl.isAdreno) && wrapper.HasExtension("GL_EXT_disjoint_timer_query");
    gl.hasDisjointTimerQuery = !clamped && disjoint;
    caps.hasTimerQuery = level >= GL33 || ext("GL_ARB_timer_query") || ext("GL_NV_timer_query") || disjoint;
    gl.hasClipCullDistance = desktop || ext("GL_EXT_clip_cull_distance");
    gl.hasIndexedTransformFeedback = gl.maxTransformFeedbackBuffers > 1;
    gl.canSwitchFramebufferSRGB = desktop || ext("GL_EXT_sRGB_write_control");

    // 9. Log.
    PrintfConsole("Renderer: %s\n", caps.rendererString.c_str());
    PrintfConsole("Vendor:   %s\n", caps.vendorString.c_str());
    PrintfConsole("Version:  %s\n", caps.versionString.c_str());
    PrintfConsole("GLES:     %d\n", gl.esVersionFromString);
    const core::string extensions = wrapper.GetExtensionString();
    if (extensions.empty())
        PrintfConsole("glGetString(GL_EXTENSIONS) - failure\n");
    else if (HasCommandLineArgument("log-gl-extensions"))
    {
        // One name a line: the list is thousands of characters, too long for one.
        const char* at = extensions.c_str();
        while (*at != 0)
        {
            // Skips any run of spaces, then measures the name. At the end of the string both spans
            // are 0, so a trailing space prints no empty line and the loop ends.
            at += strspn(at, " ");
            const size_t length = strcspn(at, " ");
            if (length > 0)
                PrintfConsole("%.*s\n", (int)length, at);
            at += length;
        }
    }

    // 6. Texture formats.
    const bool s3tc = desktop || ext("GL_EXT_texture_compression_s3tc") || ext("WEBGL_compressed_texture_s3tc") ||
                      ext("WEBKIT_WEBGL_compressed_texture_s3tc");
    const bool rgtc = desktop || ext("GL_ARB_texture_compression_rgtc") || ext("GL_EXT_texture_compression_rgtc");
    const bool bptc = (level >= GL42) || ext("GL_ARB_texture_compression_bptc");
    const bool pvrtc = ext("GL_IMG_texture_compression_pvrtc") || ext("WEBGL_compressed_texture_pvrtc");
    const bool atc = ext("GL_AMD_compressed_ATC_texture") || ext("GL_ATI_texture_compression_atitc") ||
                     ext("WEBGL_compressed_texture_atc");
    // Uses the AEP rule, so at that level ASTC is found even in clamped mode.
    const bool astc = extAep("GL_KHR_texture_compression_astc_ldr") || extAep("WEBGL_compressed_texture_astc_ldr");
    // The AMD test overrides both level and extension: such a renderer gets no ETC2 even at GL43.
    const bool etc2 = !gl.isAMD && (level >= GL43 || es3 || ext("GL_ARB_ES3_compatibility") ||
                                    ext("WEBGL_compressed_texture_es3"));
    const bool etc1 = ext("GL_OES_compressed_ETC1_RGB8_texture") || ext("WEBGL_compressed_texture_etc1");
    const bool rg = HasTextureRGGLES(wrapper, level, clamped);
    const bool floats = desktop || es3 || ext("GL_OES_texture_float") || ext("GL_ARB_texture_float");
    const bool halves = desktop || es3 || ext("GL_OES_texture_half_float") || ext("GL_ARB_texture_float");
    const bool norm16 = desktop || always("GL_EXT_texture_norm16");
    // Only the entries assigned below change; the others, such as 0, 23, 28, 29 and 37 to 40, keep
    // the values caps arrived with.
    bool* formats = caps.supportsTextureFormat;
    for (int n : {1, 3, 4, 7, 13, 21})
        formats[n] = true;
    formats[2] = formats[5] = formats[6] = false;
    formats[8] = desktop;
    // Needs the swizzle mode chosen earlier, and only mode 2 will do here.
    formats[9] = norm16 && gl.textureSwizzleMode == 2;
    formats[10] = formats[11] = formats[12] = s3tc;
    formats[14] = gl.textureSwizzleMode != 0;
    formats[15] = formats[16] = halves && rg;
    formats[17] = halves;
    formats[18] = formats[19] = floats && rg;
    formats[20] = floats;
    formats[22] = !es2;
    formats[24] = formats[25] = bptc;
    formats[26] = formats[27] = rgtc;
    for (int n = 30; n <= 33; ++n)
        formats[n] = pvrtc;
    // ETC2 decoders also read ETC1 data, so support for either is enough.
    formats[34] = etc2 || etc1;
    formats[35] = formats[36] = atc;
    for (int n = 41; n <= 47; ++n)
        formats[n] = etc2;
    for (int n = 48; n <= 59; ++n)
        formats[n] = astc;

    // 8. Random-write formats.
    for (bool& f : caps.supportsRandomWriteFormat)
        f = false;
    if (caps.hasComputeShaders)
    {
        for (int n : {0, 2, 11, 14, 17, 19})
            caps.supportsRandomWriteFormat[n] = true;
        if (desktop)
            for (int n : {8, 12, 13, 15, 16, 18})
                caps.supportsRandomWriteFormat[n] = true;
    }

    // Flags outside the GL section with their GL-device values.
    caps.hasNativeQuad = false;
    caps.usesReverseZ = false;
    caps.hasLinearRendering = caps.hasSRGBReadWrite;

    // Must stay last: the check only ever clears flags, so one raised after this call would never
    // be compared with the loaded entry points.
    DisableCapabilitiesWithoutEntriesGLES(wrapper, caps);
}

// Shared by both initialisation passes so that sampling and rendering agree on RG textures. They
// are core above ES 2; at ES 2 an extension is required, and clamped mode hides it.
bool HasTextureRGGLES(GLWrapperGLES& wrapper, uint32_t level, bool clamped)
{
    if (level != ES2)
        return true;
    return !clamped && (wrapper.HasExtension("GL_EXT_texture_rg") || wrapper.HasExtension("GL_ARB_texture_rg"));
}

// An extension string or level can promise a function that the loader did not find, and calling it
// would jump through a null pointer. Clearing the flag here keeps code that tests the flag away
// from that call.
void DisableCapabilitiesWithoutEntriesGLES(GLWrapperGLES& wrapper, GraphicsCaps& caps)
{
    const GLEntryPointsGLES& e = wrapper.gl;
    GraphicsCapsGL& gl = caps.gl;
    // Takes the flag by reference and can only turn true into false. A flag already false passes
    // silently, so a warning means that support was reported and then withdrawn.
    auto check = [](bool& flag, bool present, const char* what) {
        if (flag && !present)
        {
            core::string message = Format("GLES: %s is reported but its entry point is missing; disabled", what);
            WarningString(message.c_str());
            flag = false;
        }
    };
    // Every function of a group must be present, since objects that can be created but not bound
    // or deleted are of no use.
    check(gl.hasVertexArrayObjects,
          e.glBindVertexArray && e.glGenVertexArrays && e.glDeleteVertexArrays && e.glIsVertexArray, "vertex arrays");
    check(gl.hasMapBufferRange, e.glMapBufferRange && e.glUnmapBuffer && e.glFlushMappedBufferRange, "buffer mapping");
    check(gl.hasMapBuffer, e.glMapBufferOES && e.glUnmapBuffer, "buffer mapping");
    // Derived from hasMapBufferRange before the check above, so it has to be brought into line
    // again in case that flag was just cleared.
    caps.streamSkinnedBuffers = caps.streamSkinnedBuffers && gl.hasMapBufferRange;
    check(gl.hasInvalidateFramebuffer, e.glInvalidateFramebuffer != nullptr, "framebuffer invalidation");
    // Either complete pair will do, the core one or the EXT one; one function from each does not
    // count.
    check(gl.hasDebugLabel, (e.glObjectLabel && e.glGetObjectLabel) || (e.glLabelObjectEXT && e.glGetObjectLabelEXT),
          "debug labels");
    check(gl.hasDrawBaseVertex, e.glDrawElementsBaseVertex && e.glDrawElementsInstancedBaseVertex, "base-vertex draws");
    check(gl.hasCopyImage, e.glCopyImageSubData != nullptr, "copy image");
    if (!gl.hasCopyImage)
        caps.copyTextureSupport = 0;
    check(caps.hasInstancing, e.glDrawArraysInstanced && e.glDrawElementsInstanced, "instancing");
    check(caps.hasComputeShaders, e.glDispatchCompute && e.glDispatchComputeIndirect && e.glMemoryBarrier &&
                                      e.glBindImageTexture, "compute");
    check(gl.hasTextureStorage, e.glTexStorage2D && e.glTexStorage3D, "texture storage");
    check(gl.hasTextureBuffer, e.glTexBuffer != nullptr, "texture buffers");
    check(caps.hasSparseTextures, e.glTexPageCommitment != nullptr, "sparse pages");
    check(gl.hasFenceSync, e.glFenceSync && e.glClientWaitSync && e.glDeleteSync, "fences");
    check(gl.hasSamplerObjects, e.glGenSamplers && e.glBindSampler && e.glDeleteSamplers && e.glSamplerParameteri,
          "samplers");
    // The barrier is needed only where blending is not coherent, because overlapping draws must
    // then be separated by hand. With coherent support the flag stands without it.
    if (caps.hasExtendedBlendEquations && !caps.hasCoherentExtendedBlend)
        check(caps.hasExtendedBlendEquations, e.glBlendBarrier != nullptr, "the blend barrier");
}

// [SECTION] Render-texture formats
bool ProbeRenderTextureFormatGLES(GLWrapperGLES& wrapper, GraphicsCaps& caps, int renderTextureFormat)
{
    // Rows -1 and 0 have no GL format: nothing to build a framebuffer with.
    const int row = RenderTextureFormatRow(renderTextureFormat, false);
    if (row <= 0)
        return false;
    GLEntryPointsGLES& gl = wrapper.gl;
    // Falls back to the plain framebuffer target if the capability has not been filled in yet.
    const uint32_t target = caps.gl.drawFramebufferTarget != 0 ? (uint32_t)caps.gl.drawFramebufferTarget : GL_FRAMEBUFFER;
    // A small texture is enough, as completeness depends on the format and not on the size. From
    // here on there is no early return, so the texture and the framebuffer are always released.
    uint32_t texture = wrapper.CreateTexture(GL_TEXTURE_2D, row, 1, 16, 16, 1);
    GLuint framebuffer = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(target, framebuffer);
    gl.glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // Taken before the cleanup, because it describes whatever is bound to the target at that
    // moment.
    const bool complete = gl.glCheckFramebufferStatus(target) == GL_FRAMEBUFFER_COMPLETE;
    // Leaves framebuffer 0 bound and does not restore the earlier binding, so a caller must not
    // count on its own framebuffer staying bound across a probe.
    gl.glBindFramebuffer(target, 0);
    wrapper.BindTexture(0, GL_TEXTURE_2D);
    wrapper.DeleteTexture(texture);
    gl.glDeleteFramebuffers(1, &framebuffer);
    return complete;
}

// Formats are first filtered by level and extension and then, for many, tried on the driver. The
// probe stands last in each condition, so no texture is created for a format already ruled out.
void InitRenderTextureFormatSupportGLES(GLWrapperGLES& wrapper, GraphicsCaps& caps)
{
    const uint32_t level = (uint32_t)caps.gl.contextLevel;
    const bool clamped = caps.gl.isClamped;
    const bool es2 = level == ES2;
    const bool modern = IsGLDesktopLevel(level) || IsGLES3Level(level);
    auto ext = [&wrapper, clamped](const char* name) { return !clamped && wrapper.HasExtension(name); };
    auto always = [&wrapper](const char* name) { return wrapper.HasExtension(name); };
    auto probe = [&](int n) { return ProbeRenderTextureFormatGLES(wrapper, caps, n); };

    const bool floatColor = modern || ext("GL_EXT_color_buffer_float") || ext("GL_ARB_texture_float") ||
                            ext("WEBGL_color_buffer_float");
    // Kept apart from floatColor because ES 2 drivers may offer only half-float targets: with just
    // that extension, 2 can still be probed while 11, 12 and 14 are refused.
    const bool halfColor = modern || ext("GL_EXT_color_buffer_half_float") || ext("GL_ARB_texture_float");
    const bool packedFloat = modern || (ext("GL_APPLE_color_buffer_packed_float") && ext("GL_APPLE_texture_packed_float")) ||
                             ext("GL_EXT_packed_float");
    const bool rgb10a2 = es2 ? always("GL_EXT_texture_type_2_10_10_10_REV") : true;
    const bool rg = HasTextureRGGLES(wrapper, level, clamped);
    const bool norm16 = IsGLDesktopLevel(level) || always("GL_EXT_texture_norm16");

    bool* s = caps.supportsRenderTextureFormat;
    s[0] = true;
    // Entries 1 and 3 are copied from the depth capabilities, since the probe attaches its texture
    // as a colour buffer and could not judge them.
    s[1] = caps.hasDepthTextures;
    s[2] = halfColor && probe(2);
    s[3] = caps.hasShadowSamplers;
    // Entries 4, 5 and 6 have no extension condition; the driver's framebuffer status alone
    // decides.
    s[4] = probe(4);
    s[5] = probe(5);
    s[6] = probe(6);
    s[8] = rgb10a2 && probe(8);
    s[10] = s[23] = norm16;
    s[11] = floatColor && probe(11);
    // Both conditions must hold before the probe: the RG layout itself and the right to render to
    // float colour. 13 and 15 follow the same pattern with half floats.
    s[12] = rg && floatColor && probe(12);
    s[14] = rg && floatColor && probe(14);
    s[13] = rg && halfColor && probe(13);
    s[15] = rg && halfColor && probe(15);
    s[16] = rg;
    s[17] = !es2 && probe(17);
    s[18] = !es2 && probe(18);
    s[19] = !es2 && probe(19);
    s[22] = packedFloat && probe(22);
    s[24] = !es2;
    s[25] = rg && probe(19);
}
