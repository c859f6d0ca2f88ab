// The listing's request for a product string, against a stand-in device put in through the
// request's system calls: one that answers, one that never answers but ends a cancelled
// request, one that never ends a cancelled request (the request is handed back to the system,
// its interface not asked again until the system ends it), and a wait interrupted by the close.
#include "link/windows/product_request_windows.h"
#include "support/watchdog.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

using hidlink::ProductAsker;
using hidlink::ProductRequestCalls;

namespace {

constexpr LONG_PTR kPending = 0x103;   // what the system keeps in Internal while a request runs
constexpr LONG_PTR kCancelled = 0x120; // and once a cancel has ended it

// How the stand-in device behaves; the calls below are plain functions, so it is shared.
struct StandIn {
    bool answers = false;     // completes the request at once with the display's name
    bool endsOnCancel = true; // a cancel ends the pending request
    std::atomic<int> requests{0};
    std::atomic<OVERLAPPED*> pending{nullptr};
    HANDLE lastDevice = nullptr;
};
StandIn* standIn = nullptr;

HANDLE WINAPI fakeCreateFile(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) {
    standIn->lastDevice = ::CreateEventW(nullptr, TRUE, FALSE, nullptr); // any handle to close
    return standIn->lastDevice;
}

BOOL WINAPI fakeDeviceIoControl(HANDLE, DWORD, LPVOID, DWORD, LPVOID out, DWORD outBytes, LPDWORD,
                                LPOVERLAPPED ov) {
    ++standIn->requests;
    if (standIn->answers) {
        const wchar_t name[] = L"Orvalin";
        std::memcpy(out, name, std::min<DWORD>(sizeof name, outBytes));
        return TRUE;
    }
    ov->Internal = kPending;
    standIn->pending = ov;
    ::SetLastError(ERROR_IO_PENDING);
    return FALSE;
}

// Ends the pending request as the system does: the status first, then the event.
void endPending(LONG_PTR status) {
    OVERLAPPED* ov = standIn->pending.exchange(nullptr);
    if (ov) {
        ov->Internal = status;
        ::SetEvent(ov->hEvent);
    }
}

BOOL WINAPI fakeCancelIoEx(HANDLE, LPOVERLAPPED) {
    if (standIn->endsOnCancel) {
        endPending(kCancelled);
    }
    return TRUE;
}

BOOL WINAPI fakeGetOverlappedResult(HANDLE, LPOVERLAPPED ov, LPDWORD bytes, BOOL wait) {
    if (wait) {
        ::WaitForSingleObject(ov->hEvent, INFINITE); // as the system waits: without a limit
    }
    if (ov->Internal == kPending) {
        ::SetLastError(ERROR_IO_INCOMPLETE);
        return FALSE;
    }
    *bytes = 0;
    ::SetLastError(ERROR_OPERATION_ABORTED);
    return ov->Internal == 0;
}

ProductRequestCalls fakeCalls() {
    ProductRequestCalls calls;
    calls.createFile = fakeCreateFile;
    calls.deviceIoControl = fakeDeviceIoControl;
    calls.cancelIoEx = fakeCancelIoEx;
    calls.getOverlappedResult = fakeGetOverlappedResult;
    return calls;
}

const std::u16string kPath = u"\\\\?\\hid#vid_1234&pid_5678#1&0&0000#{4d1e55b2}";

} // namespace

class TestProductRequestWindows : public QObject {
    Q_OBJECT
private slots:
    void init() { standIn = new StandIn; }
    void cleanup() {
        delete standIn;
        standIn = nullptr;
    }
    void answerIsRead();
    void cancelledRequestThatEndsIsFreed();
    void requestThatNeverEndsIsHandedBackAndNotRepeated();
    void interruptEndsTheWait();
};

void TestProductRequestWindows::answerIsRead() {
    standIn->answers = true;
    ProductAsker asker(fakeCalls());
    const hidlink::ProductAnswer answer = asker.ask(kPath);
    QVERIFY(answer.answered);
    QVERIFY(answer.product == u"Orvalin");
    QCOMPARE(asker.unfinished(), std::size_t(0));
}

void TestProductRequestWindows::cancelledRequestThatEndsIsFreed() {
    ProductAsker asker(fakeCalls(), {50, 1000});
    QVERIFY(!asker.ask(kPath).answered);
    QCOMPARE(asker.unfinished(), std::size_t(0));
    QVERIFY(!asker.ask(kPath).answered); // asked again by the next listing
    QCOMPARE(standIn->requests.load(), 2);
}

void TestProductRequestWindows::requestThatNeverEndsIsHandedBackAndNotRepeated() {
    standIn->endsOnCancel = false;
    ProductAsker asker(fakeCalls(), {50, 50});
    {
        testsupport::Watchdog watchdog("a cancelled request that never ends", 10000);
        QVERIFY(!asker.ask(kPath).answered);
    }
    QCOMPARE(asker.unfinished(), std::size_t(1));
    // Its device handle was closed instead of waited on.
    DWORD flags = 0;
    QVERIFY(!::GetHandleInformation(standIn->lastDevice, &flags));

    // The interface is left out while its request is unfinished, without a request of its own;
    // another interface is asked as usual.
    QVERIFY(!asker.ask(kPath).answered);
    QCOMPARE(standIn->requests.load(), 1);
    endPending(kCancelled); // dropping the pending pointer of the first request
    standIn->endsOnCancel = true;
    QVERIFY(!asker.ask(u"\\\\?\\hid#other").answered);
    QCOMPARE(standIn->requests.load(), 2);

    // Once the system ends it, the memory is freed and the interface is asked again.
    QCOMPARE(asker.unfinished(), std::size_t(0));
    QVERIFY(!asker.ask(kPath).answered);
    QCOMPARE(standIn->requests.load(), 3);
}

void TestProductRequestWindows::interruptEndsTheWait() {
    standIn->endsOnCancel = false;
    ProductAsker asker(fakeCalls(), {60000, 50});
    testsupport::Watchdog watchdog("a wait for an answer after the interrupt", 10000);
    std::atomic<bool> answered{true};
    std::thread listing([&] { answered = asker.ask(kPath).answered; });
    while (standIn->requests.load() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    asker.interrupt();
    listing.join();
    QVERIFY(!answered);
    QVERIFY(asker.interrupted());
    QVERIFY(!asker.ask(u"\\\\?\\hid#other").answered); // no request while interrupted
    QCOMPARE(standIn->requests.load(), 1);
    asker.resume();
    QVERIFY(!asker.interrupted());
    endPending(0);
    QCOMPARE(asker.unfinished(), std::size_t(0));
}

QTEST_GUILESS_MAIN(TestProductRequestWindows)
#include "test_product_request_windows.moc"
