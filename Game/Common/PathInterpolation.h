#pragma once
// [SECTION] PathInterpolation: lazy sequences of positions along a path through a list of
// nodes of any type, for moving objects along curves.
//   - Bezier (ease, nodes, toVector3, duration, steps): for each value t of steps, one point
//     of the eased Bézier curve over the nodes' control polygon (EaseFunctions::Bezier); with
//     linear easing and duration 1 the curve of degree n-1 at t.
//   - CatmullRom (nodes, toVector3, slices, closed): node 0, then slices + 1 points per
//     segment, each segment ending exactly on its end node. An open path of n nodes gives
//     1 + (n-1)(slices+1) points; a closed one circles without end, the segment from the last
//     node back to node 0 included.
// Fewer than 2 nodes give nothing. Nodes are read from a non-generic list and converted at
// every point (moving transforms are followed); a node of the wrong type raises
// InvalidCastException, a null list, conversion or step sequence NullReferenceException when
// the first step needs it. T may be a reference (Ref<C>) or a value type.
// Each sequence is its own first enumerator; every further GetEnumerator starts a fresh one
// with the same arguments. Reset raises NotSupportedException; Dispose ends the sequence and
// disposes the step enumerator of a Bézier sequence. The body runs as a coroutine whose frame
// lives on the managed heap, held by the sequence.
//   Ref<IEnumerable<Vector3>> path = PathInterpolation::CatmullRom<Vector3>(nodes, identity, 4, false);

#include <coroutine>
#include <exception>

#include "Game/Common/EaseFunctions.h"
#include "Platform/ClassLibrary/Collections/Interfaces.h"

namespace game
{
    template<class T> class BezierEnumerator;
    template<class T> class CatmullRomEnumerator;

    namespace detail
    {
        // The body of a path sequence: a coroutine yielding positions, its frame on the
        // managed heap (scanned, so locals may hold references).
        struct PathBody
        {
            struct promise_type
            {
                static void* operator new(size_t size) { return QuoraxGCAllocateBlock(size); }
                static void operator delete(void*) noexcept {}

                PathBody get_return_object() { return PathBody{ std::coroutine_handle<promise_type>::from_promise(*this).address() }; }
                std::suspend_always initial_suspend() noexcept { return {}; }
                std::suspend_always final_suspend() noexcept { return {}; }
                void return_void() noexcept {}
                void unhandled_exception() noexcept
                {
                    m_Exception = std::current_exception();
                    m_Failed = true;
                }
                std::suspend_always yield_value(const MorvaEngine::Vector3& position) noexcept
                {
                    m_Position = position;
                    return {};
                }

                MorvaEngine::Vector3 m_Position;
                std::exception_ptr m_Exception;
                bool m_Failed = false;
            };
            void* frame;
        };

        // Node i of a list of objects as T: a cast for references, an unbox for values.
        template<class T>
        T NodeAt(Ref<System::Collections::IList> nodes, int32_t index)
        {
            Ref<System::Object> node = nodes->get_Item(index);
            if constexpr (quorax::detail::IsRefType<T>::value)
                return Cast<typename T::Type>(node);
            else
                return Unbox<T>(node);
        }

        inline int32_t CountOf(Ref<System::Collections::IList> nodes) { return Ref<System::Collections::ICollection>(nodes)->get_Count(); }
    }

    class PathInterpolation final : public System::Object
    {
        QUORAX_CLASS(PathInterpolation, "", "PathInterpolation", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)

        // A node as a position.
        template<class T>
        class ToVector3 final : public System::MulticastDelegate, public quorax::DelegateType<ToVector3<T>, MorvaEngine::Vector3(T)>
        {
            QUORAX_GENERIC_CLASS(ToVector3, kGameImage, "", "ToVector3`1", System::MulticastDelegate)
        };

        template<class T>
        static Ref<System::Collections::Generic::IEnumerable<MorvaEngine::Vector3>> Bezier(
            Ref<EaseFunction> ease, Ref<System::Collections::IList> nodes, Ref<ToVector3<T>> toVector3, float duration,
            Ref<System::Collections::Generic::IEnumerable<float>> steps);

        template<class T>
        static Ref<System::Collections::Generic::IEnumerable<MorvaEngine::Vector3>> CatmullRom(Ref<System::Collections::IList> nodes,
                                                                                              Ref<ToVector3<T>> toVector3, int32_t slices,
                                                                                              bool closed);
    };

    template<class T>
    QUORAX_DESCRIBE(PathInterpolation::ToVector3<T>)
    {
        QUORAX_METHOD(Invoke);
    }

    // The base of both sequences: the stepping, the first enumeration and the ending.
    class PathEnumerator : public System::Object
    {
        QUORAX_CLASS(PathEnumerator, "", "PathEnumerator", System::Object,
                     System::Collections::Generic::IEnumerable<MorvaEngine::Vector3>,
                     System::Collections::Generic::IEnumerator<MorvaEngine::Vector3>)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)

        // This sequence the first time, then a fresh one with the same arguments.
        Ref<System::Collections::Generic::IEnumerator<MorvaEngine::Vector3>> GetEnumerator();
        bool MoveNext();
        MorvaEngine::Vector3 get_Current() { return m_Current; }
        void Reset();    // NotSupportedException
        void Dispose();  // ends after the step in progress

    protected:
        virtual detail::PathBody Start();          // the body, not yet run
        virtual Ref<PathEnumerator> Fresh();       // a new sequence with the same arguments
        virtual void Release() {}                  // what Dispose and the end let go

    private:
        void Finish();  // destroys the frame

        MorvaEngine::Vector3 m_Current;  // 16
        void* m_Frame;                   // 32: the body's frame; null before the first step and once ended
        bool m_Claimed;                  // handed out by GetEnumerator, or stepped
        bool m_Running;                  // inside MoveNext
        bool m_Ended;
    };

    template<class T>
    class BezierEnumerator final : public PathEnumerator
    {
        QUORAX_GENERIC_CLASS(BezierEnumerator, kGameImage, "", "BezierEnumerator`1", PathEnumerator)

    public:
        using Converter = PathInterpolation::ToVector3<T>;
        using Steps = System::Collections::Generic::IEnumerable<float>;

        BezierEnumerator(Ref<EaseFunction> ease, Ref<System::Collections::IList> nodes, Ref<Converter> toVector3, float duration,
                         Ref<Steps> steps)
            : nodes(nodes), steps(steps), toVector3(toVector3), ease(ease), duration(duration)
        {
        }

    protected:
        detail::PathBody Start() override { return Run(Ref<BezierEnumerator>(this)); }
        Ref<PathEnumerator> Fresh() override { return New<BezierEnumerator>(ease, nodes, toVector3, duration, steps); }
        void Release() override
        {
            Ref<System::Collections::Generic::IEnumerator<float>> running = stepEnumerator;
            stepEnumerator = nullptr;
            if (running.Get() != nullptr)
                Ref<System::IDisposable>(running)->Dispose();
        }

    private:
        static detail::PathBody Run(Ref<BezierEnumerator> self)
        {
            const int32_t count = detail::CountOf(self->nodes);
            if (count < 2)
                co_return;
            self->points = Array<MorvaEngine::Vector3>::New(count);
            self->stepEnumerator = self->steps->GetEnumerator();
            while (Ref<System::Collections::IEnumerator>(self->stepEnumerator)->MoveNext())
            {
                self->step = self->stepEnumerator->get_Current();
                // Refilled at every step: the reduction overwrites it.
                for (int32_t i = 0; i < self->points->get_Length(); ++i)
                    self->points->at(i) = self->toVector3->Invoke(detail::NodeAt<T>(self->nodes, i));
                self->position = EaseFunctions::Bezier(self->ease, self->points, self->step, self->duration);
                co_yield self->position;
            }
            self->Release();
        }

        Ref<System::Collections::IList> nodes;
        Ref<Steps> steps;
        Ref<Converter> toVector3;
        Ref<EaseFunction> ease;
        float duration;
        Ref<Array<MorvaEngine::Vector3>> points;  // one per node
        Ref<System::Collections::Generic::IEnumerator<float>> stepEnumerator;
        float step;
        MorvaEngine::Vector3 position;
    };

    template<class T>
    QUORAX_DESCRIBE(BezierEnumerator<T>)
    {
        QUORAX_FIELD(nodes, QUORAX_PRIVATE);
        QUORAX_FIELD(steps, QUORAX_PRIVATE);
        QUORAX_FIELD(toVector3, QUORAX_PRIVATE);
        QUORAX_FIELD(ease, QUORAX_PRIVATE);
        QUORAX_FIELD(duration, QUORAX_PRIVATE);
        QUORAX_FIELD(points, QUORAX_PRIVATE);
        QUORAX_FIELD(stepEnumerator, QUORAX_PRIVATE);
        QUORAX_FIELD(step, QUORAX_PRIVATE);
        QUORAX_FIELD(position, QUORAX_PRIVATE);
    }

    template<class T>
    class CatmullRomEnumerator final : public PathEnumerator
    {
        QUORAX_GENERIC_CLASS(CatmullRomEnumerator, kGameImage, "", "CatmullRomEnumerator`1", PathEnumerator)

    public:
        using Converter = PathInterpolation::ToVector3<T>;

        CatmullRomEnumerator(Ref<System::Collections::IList> nodes, Ref<Converter> toVector3, int32_t slices, bool closed)
            : nodes(nodes), toVector3(toVector3), closed(closed), slices(slices)
        {
        }

    protected:
        detail::PathBody Start() override { return Run(Ref<CatmullRomEnumerator>(this)); }
        Ref<PathEnumerator> Fresh() override { return New<CatmullRomEnumerator>(nodes, toVector3, slices, closed); }

    private:
        MorvaEngine::Vector3 Node(int32_t index) { return toVector3->Invoke(detail::NodeAt<T>(nodes, index)); }

        static detail::PathBody Run(Ref<CatmullRomEnumerator> self)
        {
            const int32_t count = detail::CountOf(self->nodes);
            if (count < 2)
                co_return;
            co_yield self->Node(0);
            self->last = count - 1;
            for (self->segment = 0;; ++self->segment)
            {
                const int32_t last = self->last;
                int32_t& i = self->segment;
                if (self->closed)
                {
                    if (i > last)
                    {
                        i = 0;
                        self->p0 = last;
                    }
                    else
                        self->p0 = i == 0 ? last : i - 1;
                }
                else
                {
                    if (i >= last)
                        co_return;
                    self->p0 = i == 0 ? 0 : i - 1;
                }
                self->p1 = i;
                self->p2 = i == last ? (self->closed ? 0 : last) : i + 1;
                self->p3 = self->p2 == last ? (self->closed ? 0 : self->p2) : self->p2 + 1;
                self->limit = self->slices + 1;
                // Segments without points would circle for ever without yielding.
                if (self->closed && self->limit < 1)
                    co_return;
                for (self->j = 1; self->j <= self->limit; ++self->j)
                {
                    // In this order, as the conversion may have effects.
                    const MorvaEngine::Vector3 a = self->Node(self->p0);
                    const MorvaEngine::Vector3 b = self->Node(self->p1);
                    const MorvaEngine::Vector3 c = self->Node(self->p2);
                    const MorvaEngine::Vector3 d = self->Node(self->p3);
                    self->position = EaseFunctions::CatmullRom(a, b, c, d, (float)self->j, (float)self->limit);
                    co_yield self->position;
                }
            }
        }

        Ref<System::Collections::IList> nodes;
        Ref<Converter> toVector3;
        bool closed;
        int32_t slices;
        int32_t last;
        int32_t segment;
        int32_t p0, p1, p2, p3;
        int32_t limit;  // slices + 1
        int32_t j;
        MorvaEngine::Vector3 position;
    };

    template<class T>
    QUORAX_DESCRIBE(CatmullRomEnumerator<T>)
    {
        QUORAX_FIELD(nodes, QUORAX_PRIVATE);
        QUORAX_FIELD(toVector3, QUORAX_PRIVATE);
        QUORAX_FIELD(closed, QUORAX_PRIVATE);
        QUORAX_FIELD(slices, QUORAX_PRIVATE);
        QUORAX_FIELD(last, QUORAX_PRIVATE);
        QUORAX_FIELD(segment, QUORAX_PRIVATE);
        QUORAX_FIELD(p0, QUORAX_PRIVATE);
        QUORAX_FIELD(p1, QUORAX_PRIVATE);
        QUORAX_FIELD(p2, QUORAX_PRIVATE);
        QUORAX_FIELD(p3, QUORAX_PRIVATE);
        QUORAX_FIELD(limit, QUORAX_PRIVATE);
        QUORAX_FIELD(j, QUORAX_PRIVATE);
        QUORAX_FIELD(position, QUORAX_PRIVATE);
    }

    // The factories of the path sequences: a new sequence holding the inputs, not yet
    // enumerated; nothing is read or computed before its first step. (C++ overloads only:
    // the registry cannot tell two member templates of one name apart.)
    class SequenceUtil final : public System::Object
    {
        QUORAX_CLASS(SequenceUtil, "", "SequenceUtil", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)

        template<class T>
        static Ref<BezierEnumerator<T>> Make(Ref<EaseFunction> ease, Ref<System::Collections::IList> nodes,
                                             Ref<PathInterpolation::ToVector3<T>> toVector3,
                                             Ref<System::Collections::Generic::IEnumerable<float>> steps, float duration)
        {
            return New<BezierEnumerator<T>>(ease, nodes, toVector3, duration, steps);
        }

        template<class T>
        static Ref<CatmullRomEnumerator<T>> Make(Ref<System::Collections::IList> nodes, Ref<PathInterpolation::ToVector3<T>> toVector3,
                                                 int32_t slices, bool closed)
        {
            return New<CatmullRomEnumerator<T>>(nodes, toVector3, slices, closed);
        }
    };

    template<class T>
    Ref<System::Collections::Generic::IEnumerable<MorvaEngine::Vector3>> PathInterpolation::Bezier(
        Ref<EaseFunction> ease, Ref<System::Collections::IList> nodes, Ref<ToVector3<T>> toVector3, float duration,
        Ref<System::Collections::Generic::IEnumerable<float>> steps)
    {
        return SequenceUtil::Make<T>(ease, nodes, toVector3, steps, duration);
    }

    template<class T>
    Ref<System::Collections::Generic::IEnumerable<MorvaEngine::Vector3>> PathInterpolation::CatmullRom(
        Ref<System::Collections::IList> nodes, Ref<ToVector3<T>> toVector3, int32_t slices, bool closed)
    {
        return SequenceUtil::Make<T>(nodes, toVector3, slices, closed);
    }
}
