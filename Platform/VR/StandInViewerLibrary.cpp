#include "Platform/VR/StandInViewerLibrary.h"

#include <string.h>

#include <mutex>

#include "Platform/Host/HostGraphics.h"
#include "Platform/Host/HostShell.h"
#include "Platform/VR/PluginClassRegistry.h"

namespace viewer
{
    namespace
    {
        const float kHalfEyeDistance = 0.032f;
        const float kNeck[3] = {0.0f, 0.075f, 0.08f};
        const int kSwapChainImages = 3;

        struct Context
        {
            int32_t id;
        };
        struct Viewport
        {
            FieldOfView fov = {0, 0, 0, 0};
            float rect[4] = {0, 1, 0, 1};
            int32_t bufferIndex = 0;
            int32_t layer = 0;
        };
        struct ViewportList
        {
            Viewport items[2];
        };
        struct BufferSpec
        {
            Size size = {0, 0};
            int32_t samples = 1;
            int32_t colorFormat = 0;
            int32_t depthFormat = 0;
            int32_t layers = 1;
        };
        // [SECTION] The swap chain's OpenGL ES objects, made with the context current on the
        // calling thread: per image and buffer a framebuffer with a colour texture and a
        // depth-stencil renderbuffer. The functions are looked up in the loaded images.
        const uint32_t kFramebuffer = 0x8D40, kRenderbuffer = 0x8D41, kTexture2D = 0x0DE1;
        const uint32_t kColorAttachment0 = 0x8CE0, kDepthStencilAttachment = 0x821A, kDepth24Stencil8 = 0x88F0;
        const uint32_t kRGBA8 = 0x8058, kRGB565 = 0x8D62, kFramebufferBinding = 0x8CA6, kRenderbufferBinding = 0x8CA7;
        const uint32_t kTextureBinding2D = 0x8069, kTextureMinFilter = 0x2801, kTextureMagFilter = 0x2800;
        const uint32_t kLinear = 0x2601, kFramebufferComplete = 0x8CD5;

        struct GLFunctions
        {
            void (*genFramebuffers)(int, uint32_t*);
            void (*deleteFramebuffers)(int, const uint32_t*);
            void (*bindFramebuffer)(uint32_t, uint32_t);
            uint32_t (*checkFramebufferStatus)(uint32_t);
            void (*framebufferTexture2D)(uint32_t, uint32_t, uint32_t, uint32_t, int);
            void (*framebufferRenderbuffer)(uint32_t, uint32_t, uint32_t, uint32_t);
            void (*genRenderbuffers)(int, uint32_t*);
            void (*deleteRenderbuffers)(int, const uint32_t*);
            void (*bindRenderbuffer)(uint32_t, uint32_t);
            void (*renderbufferStorage)(uint32_t, uint32_t, int, int);
            void (*genTextures)(int, uint32_t*);
            void (*deleteTextures)(int, const uint32_t*);
            void (*bindTexture)(uint32_t, uint32_t);
            void (*texStorage2D)(uint32_t, int, uint32_t, int, int);
            void (*texParameteri)(uint32_t, uint32_t, int);
            void (*getIntegerv)(uint32_t, int*);

            bool Complete() const
            {
                const void* all[] = {(void*)genFramebuffers, (void*)deleteFramebuffers, (void*)bindFramebuffer,
                                     (void*)checkFramebufferStatus, (void*)framebufferTexture2D,
                                     (void*)framebufferRenderbuffer, (void*)genRenderbuffers,
                                     (void*)deleteRenderbuffers, (void*)bindRenderbuffer, (void*)renderbufferStorage,
                                     (void*)genTextures, (void*)deleteTextures, (void*)bindTexture,
                                     (void*)texStorage2D, (void*)texParameteri, (void*)getIntegerv};
                for (const void* function : all)
                    if (function == nullptr)
                        return false;
                return true;
            }
        };

        template<class F> void Find(F& function, const char* name)
        {
            function = reinterpret_cast<F>(host::FindLoadedSymbol(name));
        }

        // Null without a current context or without the OpenGL ES library in the process.
        const GLFunctions* CurrentGL()
        {
            static const GLFunctions s_Functions = [] {
                GLFunctions f;
                Find(f.genFramebuffers, "glGenFramebuffers");
                Find(f.deleteFramebuffers, "glDeleteFramebuffers");
                Find(f.bindFramebuffer, "glBindFramebuffer");
                Find(f.checkFramebufferStatus, "glCheckFramebufferStatus");
                Find(f.framebufferTexture2D, "glFramebufferTexture2D");
                Find(f.framebufferRenderbuffer, "glFramebufferRenderbuffer");
                Find(f.genRenderbuffers, "glGenRenderbuffers");
                Find(f.deleteRenderbuffers, "glDeleteRenderbuffers");
                Find(f.bindRenderbuffer, "glBindRenderbuffer");
                Find(f.renderbufferStorage, "glRenderbufferStorage");
                Find(f.genTextures, "glGenTextures");
                Find(f.deleteTextures, "glDeleteTextures");
                Find(f.bindTexture, "glBindTexture");
                Find(f.texStorage2D, "glTexStorage2D");
                Find(f.texParameteri, "glTexParameteri");
                Find(f.getIntegerv, "glGetIntegerv");
                return f;
            }();
            if (host::GetCurrentGLContext() == nullptr || !s_Functions.Complete())
                return nullptr;
            return &s_Functions;
        }

        struct ImageBuffer
        {
            uint32_t framebuffer = 0;
            uint32_t color = 0;
            uint32_t depth = 0;
        };

        struct SwapChain
        {
            std::vector<BufferSpec> specs;
            int32_t next = 0;
            int32_t names[kSwapChainImages][2] = {};
            ImageBuffer buffers[kSwapChainImages][2];
            host::GLContext* context = nullptr;  // where the GL objects were made (null: names only)
        };

        // One framebuffer of the spec's size and colour format; false when GL refuses it.
        bool MakeImageBuffer(const GLFunctions& gl, const BufferSpec& spec, ImageBuffer& out)
        {
            const int width = spec.size.width > 0 ? spec.size.width : 1;
            const int height = spec.size.height > 0 ? spec.size.height : 1;
            int previous[3] = {0, 0, 0};
            gl.getIntegerv(kFramebufferBinding, &previous[0]);
            gl.getIntegerv(kRenderbufferBinding, &previous[1]);
            gl.getIntegerv(kTextureBinding2D, &previous[2]);
            gl.genTextures(1, &out.color);
            gl.bindTexture(kTexture2D, out.color);
            gl.texStorage2D(kTexture2D, 1, spec.colorFormat == 0 ? kRGBA8 : kRGB565, width, height);
            gl.texParameteri(kTexture2D, kTextureMinFilter, (int)kLinear);
            gl.texParameteri(kTexture2D, kTextureMagFilter, (int)kLinear);
            gl.genRenderbuffers(1, &out.depth);
            gl.bindRenderbuffer(kRenderbuffer, out.depth);
            gl.renderbufferStorage(kRenderbuffer, kDepth24Stencil8, width, height);
            gl.genFramebuffers(1, &out.framebuffer);
            gl.bindFramebuffer(kFramebuffer, out.framebuffer);
            gl.framebufferTexture2D(kFramebuffer, kColorAttachment0, kTexture2D, out.color, 0);
            gl.framebufferRenderbuffer(kFramebuffer, kDepthStencilAttachment, kRenderbuffer, out.depth);
            const bool complete = gl.checkFramebufferStatus(kFramebuffer) == kFramebufferComplete;
            gl.bindFramebuffer(kFramebuffer, (uint32_t)previous[0]);
            gl.bindRenderbuffer(kRenderbuffer, (uint32_t)previous[1]);
            gl.bindTexture(kTexture2D, (uint32_t)previous[2]);
            return complete;
        }

        void DeleteImageBuffer(const GLFunctions& gl, ImageBuffer& buffer)
        {
            if (buffer.framebuffer != 0)
                gl.deleteFramebuffers(1, &buffer.framebuffer);
            if (buffer.depth != 0)
                gl.deleteRenderbuffers(1, &buffer.depth);
            if (buffer.color != 0)
                gl.deleteTextures(1, &buffer.color);
            buffer = ImageBuffer();
        }
        struct Frame
        {
            SwapChain* chain;
            int32_t image;
        };

        // The main thread and the render thread both call the library.
        std::mutex s_LogMutex;

        void Log(const std::string& line)
        {
            std::lock_guard<std::mutex> lock(s_LogMutex);
            StandInViewerScript().log.push_back(line);
        }
        std::string EntryText(int n)
        {
            return "entry " + std::to_string(n);
        }

        Matrix Identity()
        {
            Matrix m;
            memset(&m, 0, sizeof(m));
            m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
            return m;
        }

        template<class T> void DestroyHandle(void** handle)
        {
            if (handle == nullptr || *handle == nullptr)
                return;
            delete static_cast<T*>(*handle);
            *handle = nullptr;
        }

        // [SECTION] Entries
        void* CreateContext()
        {
            Log(EntryText(kCreateContext));
            if (StandInViewerScript().createContextFails)
                return nullptr;
            static int32_t s_Next = 0;
            return new Context{++s_Next};
        }
        void DestroyContext(void** context)
        {
            Log(EntryText(kDestroyContext));
            DestroyHandle<Context>(context);
        }
        void InitializeGraphics(void*) { Log(EntryText(kInitializeGraphics)); }
        void GetRecommendedViewports(void*, void* list)
        {
            Log(EntryText(kGetRecommendedViewports));
            ViewportList* viewports = static_cast<ViewportList*>(list);
            for (int eye = 0; eye < 2; ++eye)
            {
                Viewport& v = viewports->items[eye];
                v.fov = StandInViewerScript().fov[eye];
                v.rect[0] = eye * 0.5f;
                v.rect[1] = eye * 0.5f + 0.5f;
                v.rect[2] = 0.0f;
                v.rect[3] = 1.0f;
                v.bufferIndex = 0;
                v.layer = 0;
            }
        }
        Size GetRecommendedSize(void*)
        {
            Log(EntryText(kGetMaximumEffectiveRenderSize));
            return StandInViewerScript().recommended;
        }
        bool IsFeatureSupported(void*, int32_t feature)
        {
            Log(EntryText(kIsFeatureSupported) + " " + std::to_string(feature));
            return feature == kFeatureMultiview && StandInViewerScript().multiview;
        }
        void* CreateViewport(void*)
        {
            Log(EntryText(kCreateViewport));
            return new Viewport();
        }
        void DestroyViewport(void** viewport)
        {
            Log(EntryText(kDestroyViewport));
            DestroyHandle<Viewport>(viewport);
        }
        void BeforeSetSourceRect(void*) { Log(EntryText(kBeforeSetSourceRect)); }
        void SetSourceRect(void* viewport, float left, float right, float bottom, float top)
        {
            Log(EntryText(kSetSourceRect));
            float* rect = static_cast<Viewport*>(viewport)->rect;
            rect[0] = left, rect[1] = right, rect[2] = bottom, rect[3] = top;
        }
        FieldOfView GetSourceFov(void* viewport)
        {
            Log(EntryText(kGetSourceFov));
            return static_cast<Viewport*>(viewport)->fov;
        }
        void SetSourceBufferIndex(void* viewport, int32_t index)
        {
            Log(EntryText(kSetSourceBufferIndex) + " " + std::to_string(index));
            static_cast<Viewport*>(viewport)->bufferIndex = index;
        }
        void SetSourceLayer(void* viewport, int32_t layer)
        {
            Log(EntryText(kSetSourceLayer) + " " + std::to_string(layer));
            static_cast<Viewport*>(viewport)->layer = layer;
        }
        void* CreateViewportList(void*)
        {
            Log(EntryText(kCreateViewportList));
            return new ViewportList();
        }
        void DestroyViewportList(void** list)
        {
            Log(EntryText(kDestroyViewportList));
            DestroyHandle<ViewportList>(list);
        }
        void GetViewportListItem(void* list, int32_t index, void* viewport)
        {
            Log(EntryText(kGetViewportListItem) + " " + std::to_string(index));
            if (index >= 0 && index < 2)
                *static_cast<Viewport*>(viewport) = static_cast<ViewportList*>(list)->items[index];
        }
        void SetViewportListItem(void* list, int32_t index, void* viewport)
        {
            Log(EntryText(kSetViewportListItem) + " " + std::to_string(index));
            if (index >= 0 && index < 2)
                static_cast<ViewportList*>(list)->items[index] = *static_cast<Viewport*>(viewport);
        }
        void* CreateBufferSpec(void*)
        {
            Log(EntryText(kCreateBufferSpec));
            return new BufferSpec();
        }
        void DestroyBufferSpec(void** spec)
        {
            Log(EntryText(kDestroyBufferSpec));
            DestroyHandle<BufferSpec>(spec);
        }
        void SetBufferSize(void* spec, uint64_t size)
        {
            BufferSpec* s = static_cast<BufferSpec*>(spec);
            s->size.width = (int32_t)(size & 0xFFFFFFFFu);
            s->size.height = (int32_t)(size >> 32);
            Log(EntryText(kSetBufferSize) + " " + std::to_string(s->size.width) + " " + std::to_string(s->size.height));
        }
        void SetBufferSamples(void* spec, int32_t samples)
        {
            Log(EntryText(kSetBufferSamples) + " " + std::to_string(samples));
            static_cast<BufferSpec*>(spec)->samples = samples;
        }
        void SetBufferColorFormat(void* spec, int32_t format)
        {
            Log(EntryText(kSetBufferColorFormat) + " " + std::to_string(format));
            static_cast<BufferSpec*>(spec)->colorFormat = format;
        }
        void SetBufferDepthFormat(void* spec, int32_t format)
        {
            Log(EntryText(kSetBufferDepthFormat) + " " + std::to_string(format));
            static_cast<BufferSpec*>(spec)->depthFormat = format;
        }
        void SetBufferLayers(void* spec, int32_t layers)
        {
            Log(EntryText(kSetBufferLayers) + " " + std::to_string(layers));
            static_cast<BufferSpec*>(spec)->layers = layers;
        }
        void* CreateSwapChain(void*, void** specs, int32_t count)
        {
            Log(EntryText(kCreateSwapChain) + " " + std::to_string(count));
            SwapChain* chain = new SwapChain();
            for (int32_t i = 0; i < count; ++i)
                chain->specs.push_back(*static_cast<BufferSpec*>(specs[i]));
            if (const GLFunctions* gl = CurrentGL())
            {
                chain->context = host::GetCurrentGLContext();
                for (int image = 0; image < kSwapChainImages; ++image)
                    for (size_t buffer = 0; buffer < chain->specs.size() && buffer < 2; ++buffer)
                    {
                        ImageBuffer& made = chain->buffers[image][buffer];
                        if (MakeImageBuffer(*gl, chain->specs[buffer], made))
                            chain->names[image][buffer] = (int32_t)made.framebuffer;
                        else
                            DeleteImageBuffer(*gl, made);
                    }
                return chain;
            }
            int32_t name = StandInViewerScript().firstFramebufferName;
            for (auto& image : chain->names)
                for (int32_t& buffer : image)
                    buffer = name++;
            return chain;
        }
        void DestroySwapChain(void** chain)
        {
            Log(EntryText(kDestroySwapChain));
            SwapChain* swap = chain != nullptr ? static_cast<SwapChain*>(*chain) : nullptr;
            // GL objects go with the context they were made in; another context current
            // leaves them to that context's end.
            const GLFunctions* gl = CurrentGL();
            if (swap != nullptr && swap->context != nullptr && gl != nullptr && host::GetCurrentGLContext() == swap->context)
                for (auto& image : swap->buffers)
                    for (ImageBuffer& buffer : image)
                        DeleteImageBuffer(*gl, buffer);
            DestroyHandle<SwapChain>(chain);
        }
        void* AcquireFrame(void* chain)
        {
            Log(EntryText(kAcquireFrame));
            SwapChain* swap = static_cast<SwapChain*>(chain);
            Frame* frame = new Frame{swap, swap->next};
            swap->next = (swap->next + 1) % kSwapChainImages;
            return frame;
        }
        void AfterFramebufferQuery(void*) { Log(EntryText(kAfterFramebufferQuery)); }
        int32_t GetFramebufferName(void* frame, int32_t index)
        {
            Log(EntryText(kGetFramebufferName) + " " + std::to_string(index));
            const Frame* f = static_cast<const Frame*>(frame);
            if (f == nullptr || index < 0 || index >= (int32_t)f->chain->specs.size() || index >= 2)
                return 0;
            return f->chain->names[f->image][index];
        }
        void SubmitFrame(void** frame, void*, Matrix)
        {
            Log(EntryText(kSubmitFrame));
            if (frame != nullptr && *frame != nullptr)
            {
                std::lock_guard<std::mutex> lock(s_LogMutex);
                StandInViewerScript().submittedImages.push_back(static_cast<const Frame*>(*frame)->image);
            }
            DestroyHandle<Frame>(frame);
        }
        int64_t GetTimeNanoseconds()
        {
            return (int64_t)(HostGetTime() * 1e9);
        }
        Matrix GetHeadPose(void*, int64_t time)
        {
            Matrix pose = Identity();
            for (const auto& entry : StandInViewerScript().poses)
                if (entry.first <= time)
                    pose = entry.second;
            return pose;
        }
        Matrix ApplyNeckModel(void*, Matrix pose, float factor)
        {
            const float* m = pose.m;
            for (int row = 0; row < 3; ++row)
            {
                const float rotated = m[row] * kNeck[0] + m[4 + row] * kNeck[1] + m[8 + row] * kNeck[2];
                pose.m[12 + row] += factor * (rotated - kNeck[row]);
            }
            return pose;
        }
        void PauseTracking(void*) { Log(EntryText(kPauseTracking)); }
        void AfterResumeTracking(void*) { Log(EntryText(kAfterResumeTracking)); }
        void ResumeTracking(void*) { Log(EntryText(kResumeTracking)); }
        const char* GetVendor(void*) { return StandInViewerScript().vendor.c_str(); }
        const char* GetModel(void*) { return StandInViewerScript().model.c_str(); }
        Matrix GetEyeFromHead(void*, int32_t eye)
        {
            Matrix m = Identity();
            m.m[12] = eye == 0 ? kHalfEyeDistance : -kHalfEyeDistance;
            return m;
        }
        void DistortPoint(void*, int32_t eye, float u, float v, Point out[3])
        {
            (void)eye;
            ++StandInViewerScript().distortCalls;
            for (int channel = 0; channel < 3; ++channel)
                out[channel] = StandInDistortion(channel, u, v);
        }

        template<class F> void Set(LibraryBlock& block, Entry entry, F function)
        {
            block.entries[entry] = reinterpret_cast<void*>(function);
        }
    }

    StandInScript& StandInViewerScript()
    {
        static StandInScript script;
        return script;
    }

    void ResetStandInViewer()
    {
        StandInViewerScript() = StandInScript();
        CardboardIntegrationRecord() = IntegrationRecord();
    }

    Point StandInDistortion(int channel, float u, float v)
    {
        const StandInScript& s = StandInViewerScript();
        const float x = u - 0.5f, y = v - 0.5f;
        const float r2 = x * x + y * y;
        const float scale = 1.0f + s.k1[channel] * r2 + s.k2[channel] * r2 * r2;
        return Point{0.5f + x * scale, 0.5f + y * scale};
    }

    void FillStandInLibrary(LibraryBlock& block)
    {
        memset(block.entries, 0, sizeof(block.entries));
        Set(block, kCreateContext, &CreateContext);
        Set(block, kDestroyContext, &DestroyContext);
        Set(block, kInitializeGraphics, &InitializeGraphics);
        Set(block, kGetRecommendedViewports, &GetRecommendedViewports);
        Set(block, kGetMaximumEffectiveRenderSize, &GetRecommendedSize);
        Set(block, kIsFeatureSupported, &IsFeatureSupported);
        Set(block, kCreateViewport, &CreateViewport);
        Set(block, kDestroyViewport, &DestroyViewport);
        Set(block, kBeforeSetSourceRect, &BeforeSetSourceRect);
        Set(block, kSetSourceRect, &SetSourceRect);
        Set(block, kGetSourceFov, &GetSourceFov);
        Set(block, kSetSourceBufferIndex, &SetSourceBufferIndex);
        Set(block, kSetSourceLayer, &SetSourceLayer);
        Set(block, kCreateViewportList, &CreateViewportList);
        Set(block, kDestroyViewportList, &DestroyViewportList);
        Set(block, kGetViewportListItem, &GetViewportListItem);
        Set(block, kSetViewportListItem, &SetViewportListItem);
        Set(block, kCreateBufferSpec, &CreateBufferSpec);
        Set(block, kDestroyBufferSpec, &DestroyBufferSpec);
        Set(block, kSetBufferSize, &SetBufferSize);
        Set(block, kSetBufferSamples, &SetBufferSamples);
        Set(block, kSetBufferColorFormat, &SetBufferColorFormat);
        Set(block, kSetBufferDepthFormat, &SetBufferDepthFormat);
        Set(block, kSetBufferLayers, &SetBufferLayers);
        Set(block, kCreateSwapChain, &CreateSwapChain);
        Set(block, kDestroySwapChain, &DestroySwapChain);
        Set(block, kAcquireFrame, &AcquireFrame);
        Set(block, kAfterFramebufferQuery, &AfterFramebufferQuery);
        Set(block, kGetFramebufferName, &GetFramebufferName);
        Set(block, kSubmitFrame, &SubmitFrame);
        Set(block, kGetTimeNanoseconds, &GetTimeNanoseconds);
        Set(block, kGetHeadPose, &GetHeadPose);
        Set(block, kApplyNeckModel, &ApplyNeckModel);
        Set(block, kPauseTracking, &PauseTracking);
        Set(block, kAfterResumeTracking, &AfterResumeTracking);
        Set(block, kResumeTracking, &ResumeTracking);
        Set(block, kGetViewerVendor, &GetVendor);
        Set(block, kGetViewerModel, &GetModel);
        Set(block, kGetEyeFromHead, &GetEyeFromHead);
        Set(block, kDistortPoint, &DistortPoint);
        block.destroyAllowed = 1;
    }

    IntegrationRecord& CardboardIntegrationRecord()
    {
        static IntegrationRecord record;
        return record;
    }

    void RegisterCardboardIntegrationClass()
    {
        using vrplugin::BoxedValue;
        vrplugin::PluginClass integration("MorvaGoogleVRCardboardIntegration");
        integration.AddMethod("loadPlugin:withName:", [](const std::vector<BoxedValue>& arguments) {
            if (arguments.size() != 2 || arguments[0].PointerValue() == nullptr || arguments[1].PointerValue() == nullptr)
                return BoxedValue::WithBool(false);
            const char* name = static_cast<const char*>(arguments[1].PointerValue());
            CardboardIntegrationRecord().loadedNames.push_back(name);
            if (!StandInViewerScript().loadSucceeds || strcmp(name, "gvr") != 0)
                return BoxedValue::WithBool(false);
            FillStandInLibrary(*static_cast<LibraryBlock*>(const_cast<void*>(arguments[0].PointerValue())));
            return BoxedValue::WithBool(true);
        });
        integration.AddMethod("setEnableTransitionView:", [](const std::vector<BoxedValue>& arguments) {
            CardboardIntegrationRecord().transitionView.push_back(!arguments.empty() && arguments[0].BoolValue());
            return BoxedValue();
        });
        integration.AddMethod("onVRChangedEnableStatus:", [](const std::vector<BoxedValue>& arguments) {
            CardboardIntegrationRecord().enableStatus.push_back(!arguments.empty() && arguments[0].BoolValue());
            return BoxedValue();
        });
        vrplugin::RegisterClass(integration);
    }
}
