#include "Platform/VR/StandInViewerLibrary.h"

#include <string.h>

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
        struct SwapChain
        {
            std::vector<BufferSpec> specs;
            int32_t next = 0;
            int32_t names[kSwapChainImages][2] = {};
        };
        struct Frame
        {
            SwapChain* chain;
            int32_t image;
        };

        void Log(const std::string& line)
        {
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
            int32_t name = StandInViewerScript().firstFramebufferName;
            for (auto& image : chain->names)
                for (int32_t& buffer : image)
                    buffer = name++;
            return chain;
        }
        void DestroySwapChain(void** chain)
        {
            Log(EntryText(kDestroySwapChain));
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
