// Thread-sanitizer settings of every program that runs managed code.
#if defined(MORVA_TSAN)
// The collector is not instrumented. By default the sanitizer ignores what interceptors do
// when called from such a library, and a thread that has allocated from the collector
// stays ignored after it: no race of a thread that made a managed object (or a monitor)
// would be reported. Managed code is what the tsan runs are for, so nothing is ignored.
extern "C" const char* __tsan_default_options()
{
    return "ignore_noninstrumented_modules=0";
}
#endif
