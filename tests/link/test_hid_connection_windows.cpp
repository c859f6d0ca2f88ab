// The Windows connection's overlapped reads and writes, with a named pipe in message mode
// standing in for a HID interface: each read gives one whole message, as the system gives one
// whole input report. Checked: reports arrive whole and in order, a stop cancels a read that
// waits and leaves the device to the next read, writes arrive whole, a vanished other end fails
// the read, and the reading thread hands reports over to the window's thread through it.
#include "link/contract/wake_fd.h"
#include "link/devices/read_thread.h"
#include "link/windows/handle_windows.h"
#include "link/windows/hid_connection_windows.h"
#include "support/link/link_io.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using hidlink::WindowsHidConnection;
using testsupport::readWithin;
using testsupport::writeWithin;

namespace {

constexpr int kWaitMs = 5000;

// Runs fn and ends the whole test program with a failure when it has not returned within
// kWaitMs: a stop that does not end a waiting read would otherwise hang it.
void finishesInTime(const char* what, const std::function<void()>& fn) {
    auto done = std::async(std::launch::async, fn);
    if (done.wait_for(std::chrono::milliseconds(kWaitMs)) != std::future_status::ready) {
        std::fprintf(stderr, "FAIL: %s did not finish\n", what);
        std::_Exit(1);
    }
}

constexpr DWORD kPipeBytes = 4096;
constexpr std::size_t kReportLength = 65; // report ID byte and 64 bytes, as the display's

// The device's end (the server of the pipe, plain blocking calls) and the program's end, a
// WindowsHidConnection over the client handle opened for overlapped I/O.
struct PipeDevice {
    HANDLE device = INVALID_HANDLE_VALUE;
    std::unique_ptr<WindowsHidConnection> connection;

    PipeDevice() {
        static std::atomic<int> serial{0};
        const std::wstring name = L"\\\\.\\pipe\\tarvik-hid-test-" +
                                  std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(++serial);
        device = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX,
                                    PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1,
                                    kPipeBytes, kPipeBytes, 0, nullptr);
        HANDLE program = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
        if (program == INVALID_HANDLE_VALUE) {
            return;
        }
        DWORD mode = PIPE_READMODE_MESSAGE;
        ::SetNamedPipeHandleState(program, &mode, nullptr, nullptr);
        connection = std::make_unique<WindowsHidConnection>(program);
    }
    ~PipeDevice() { closeDevice(); }

    bool ready() const {
        return device != INVALID_HANDLE_VALUE && connection && connection->valid();
    }

    // One input report: byte 0 the report ID, then `fill`.
    bool send(std::uint8_t id, std::uint8_t fill) const {
        std::vector<std::uint8_t> report(kReportLength, fill);
        report[0] = id;
        DWORD written = 0;
        return ::WriteFile(device, report.data(), static_cast<DWORD>(report.size()), &written,
                           nullptr) &&
               written == report.size();
    }

    std::vector<std::uint8_t> receive() const {
        std::vector<std::uint8_t> buf(kPipeBytes);
        DWORD got = 0;
        if (!::ReadFile(device, buf.data(), kPipeBytes, &got, nullptr)) {
            return {};
        }
        buf.resize(got);
        return buf;
    }

    void closeDevice() {
        if (device != INVALID_HANDLE_VALUE) {
            ::CloseHandle(device);
            device = INVALID_HANDLE_VALUE;
        }
    }
};

} // namespace

class TestHidConnectionWindows : public QObject {
    Q_OBJECT
private slots:
    void reportsArriveWholeAndInOrder();
    void stopCancelsWaitingReadAndLeavesTheDevice();
    void writeArrivesWhole();
    void vanishedDeviceFailsTheRead();
    void readThreadHandsReportsOver();
};

void TestHidConnectionWindows::reportsArriveWholeAndInOrder() {
    PipeDevice pipe;
    QVERIFY(pipe.ready());
    QVERIFY(pipe.send(1, 0x11));
    QVERIFY(pipe.send(2, 0x22));
    std::vector<std::uint8_t> buf(kReportLength);
    for (const auto& [id, fill] : {std::pair{1, 0x11}, std::pair{2, 0x22}}) {
        QCOMPARE(readWithin(*pipe.connection, buf.data(), buf.size(), kWaitMs), int(kReportLength));
        QCOMPARE(int(buf[0]), id);
        QCOMPARE(int(buf[kReportLength - 1]), fill);
    }
}

// A read that waits is ended by the stop with 0, and the system lets go of it: the next report
// goes whole to the next read, not into the stopped one's buffer. Both reads run on one thread
// that stays alive, as the reading thread does: the system cancels the transfers of a thread
// that ends by itself, which would hide a stop that leaves its read behind.
void TestHidConnectionWindows::stopCancelsWaitingReadAndLeavesTheDevice() {
    PipeDevice pipe;
    QVERIFY(pipe.ready());
    hidlink::WakeFd stop;
    QVERIFY(stop.valid());
    std::vector<std::uint8_t> stopped(kReportLength, 0xee);
    std::vector<std::uint8_t> next(kReportLength);
    std::atomic<int> first{-100};
    std::atomic<int> second{-100};
    std::promise<void> sent;
    std::thread reader([&] {
        first = pipe.connection->read(stopped.data(), stopped.size(), stop.fd());
        sent.get_future().wait();
        second = readWithin(*pipe.connection, next.data(), next.size(), kWaitMs);
    });
    QTest::qWait(100);
    QCOMPARE(first.load(), -100); // still waiting: nothing came
    stop.raise();
    finishesInTime("a stopped read", [&] {
        while (first == -100) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    QCOMPARE(first.load(), 0);

    const bool delivered = pipe.send(7, 0x77);
    sent.set_value();
    finishesInTime("the read after a stop", [&] { reader.join(); });
    QVERIFY(delivered);
    QCOMPARE(second.load(), int(kReportLength));
    QCOMPARE(int(next[0]), 7);
    QCOMPARE(stopped, std::vector<std::uint8_t>(kReportLength, 0xee));
}

void TestHidConnectionWindows::writeArrivesWhole() {
    PipeDevice pipe;
    QVERIFY(pipe.ready());
    std::vector<std::uint8_t> report(kReportLength, 0);
    report[0] = 1;
    report[1] = 6; // ReadContrast
    QCOMPARE(writeWithin(*pipe.connection, report.data(), report.size(), kWaitMs),
             int(kReportLength));
    QCOMPARE(pipe.receive(), report);
}

void TestHidConnectionWindows::vanishedDeviceFailsTheRead() {
    PipeDevice pipe;
    QVERIFY(pipe.ready());
    pipe.closeDevice();
    std::vector<std::uint8_t> buf(kReportLength);
    QVERIFY(readWithin(*pipe.connection, buf.data(), buf.size(), kWaitMs) < 0);
}

// The reading thread sleeps in the overlapped read, hands each report to this thread in order,
// and its stop ends a read that waits.
void TestHidConnectionWindows::readThreadHandsReportsOver() {
    PipeDevice pipe;
    QVERIFY(pipe.ready());
    std::shared_ptr<hidlink::HidConnection> connection = std::move(pipe.connection);
    QObject target;
    std::vector<int> ids;
    std::atomic<bool> onThisThread{true};
    const auto self = std::this_thread::get_id();
    hidlink::ReadThread reader(
        connection, kReportLength, &target, [&](const std::uint8_t* report, std::size_t length) {
            onThisThread = onThisThread && std::this_thread::get_id() == self;
            if (length == kReportLength) {
                ids.push_back(report[0]);
            }
        });
    for (std::uint8_t id = 1; id <= 3; ++id) {
        QVERIFY(pipe.send(id, id));
    }
    QTRY_COMPARE_WITH_TIMEOUT(ids.size(), std::size_t(3), kWaitMs);
    QCOMPARE(ids, (std::vector<int>{1, 2, 3}));
    QVERIFY(onThisThread);
    QTRY_COMPARE_WITH_TIMEOUT(reader.readsStarted(), 4, kWaitMs); // the fourth read waits
    // Joins the thread, on this thread as it must be: a stop that did not end the waiting read
    // would hang here until the test's time-out.
    reader.stop();
    QVERIFY(!reader.hasFailed());
}

QTEST_GUILESS_MAIN(TestHidConnectionWindows)
#include "test_hid_connection_windows.moc"
