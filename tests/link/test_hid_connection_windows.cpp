// The Windows connection's overlapped reads and writes, with a named pipe in message mode
// standing in for a HID interface: each read gives one whole message, as the system gives one
// whole input report. Checked: reports arrive whole and in order, a stop cancels a read that
// waits and leaves the device to the next read, writes arrive whole, a vanished other end fails
// the read, and the reading thread hands reports over to the window's thread through it.
#include "link/handle_windows.h"
#include "link/hid_connection_windows.h"
#include "link/read_thread.h"
#include "link/support_link.h"
#include "link/wake_fd.h"

#include <QtTest>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using hidlink::WindowsHidConnection;
using linktest::readWithin;
using linktest::writeWithin;

namespace {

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
        QCOMPARE(readWithin(*pipe.connection, buf.data(), buf.size(), 5000), int(kReportLength));
        QCOMPARE(int(buf[0]), id);
        QCOMPARE(int(buf[kReportLength - 1]), fill);
    }
}

// A read that waits is ended by the stop with 0, and the system lets go of it: the next report
// goes whole to the next read, not into the cancelled one's buffer.
void TestHidConnectionWindows::stopCancelsWaitingReadAndLeavesTheDevice() {
    PipeDevice pipe;
    QVERIFY(pipe.ready());
    hidlink::WakeFd stop;
    QVERIFY(stop.valid());
    std::vector<std::uint8_t> cancelled(kReportLength, 0xee);
    std::atomic<int> result{-100};
    std::thread reader(
        [&] { result = pipe.connection->read(cancelled.data(), cancelled.size(), stop.fd()); });
    QTest::qWait(100);
    QCOMPARE(result.load(), -100); // still waiting: nothing came
    {
        const linktest::Watchdog watchdog("a stopped read", 5000);
        stop.raise();
        reader.join();
    }
    QCOMPARE(result.load(), 0);

    QVERIFY(pipe.send(7, 0x77));
    std::vector<std::uint8_t> buf(kReportLength);
    QCOMPARE(readWithin(*pipe.connection, buf.data(), buf.size(), 5000), int(kReportLength));
    QCOMPARE(int(buf[0]), 7);
    QCOMPARE(cancelled, std::vector<std::uint8_t>(kReportLength, 0xee));
}

void TestHidConnectionWindows::writeArrivesWhole() {
    PipeDevice pipe;
    QVERIFY(pipe.ready());
    std::vector<std::uint8_t> report(kReportLength, 0);
    report[0] = 1;
    report[1] = 6; // ReadContrast
    QCOMPARE(writeWithin(*pipe.connection, report.data(), report.size(), 5000), int(kReportLength));
    QCOMPARE(pipe.receive(), report);
}

void TestHidConnectionWindows::vanishedDeviceFailsTheRead() {
    PipeDevice pipe;
    QVERIFY(pipe.ready());
    pipe.closeDevice();
    std::vector<std::uint8_t> buf(kReportLength);
    QVERIFY(readWithin(*pipe.connection, buf.data(), buf.size(), 5000) < 0);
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
    QVERIFY(linktest::processEventsUntil([&] { return ids.size() == 3; }));
    QCOMPARE(ids, (std::vector<int>{1, 2, 3}));
    QVERIFY(onThisThread);
    QVERIFY(linktest::waitUntil([&] { return reader.readsStarted() == 4; }));
    const linktest::Watchdog watchdog("stopping a reading thread that waits", 5000);
    reader.stop();
}

QTEST_GUILESS_MAIN(TestHidConnectionWindows)
#include "test_hid_connection_windows.moc"
