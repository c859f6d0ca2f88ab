// Qt is not built with the thread sanitizer, so it cannot see QtTest's own watchdog thread end
// (Qt waits for it with primitives the sanitizer does not track) and reports the destruction
// of that thread's wait condition as a race. Only those two Qt-internal frames are exempted.
// Compiled into every program that links the link's test support (an archive member that
// nothing calls would not be linked in).
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
    return "race:QWaitCondition::~QWaitCondition\n"
           "race:QTest::qRun\n";
}
#endif
