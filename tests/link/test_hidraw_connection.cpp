// Our hidraw connection, with a socket pair standing in for the node (each send is one report,
// as each read of a hidraw node is): whole reports in both directions, the report ID byte put
// in for devices without report IDs, a device that hangs up, a display that takes no data, and
// a device whose input reports are empty.
#include "link/contract/wake_fd.h"
#include "link/devices/device_controller.h"
#include "link/devices/device_writer.h"
#include "link/linux/hidraw_connection.h"
#include "support/link/link_io.h"
#include "support/reports.h"
#include "support/waits.h"
#include "support/watchdog.h"

#include <QSignalSpy>
#include <QtTest>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using hidlink::HidrawConnection;
using hidlink::kLinkGone;
using testsupport::bytes;

namespace {

// The program's end of the pair is given to a HidrawConnection; the test plays the device.
struct Pair {
    Pair() {
        int fds[2] = {-1, -1};
        ok = ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) == 0;
        program = fds[0];
        device = fds[1];
    }
    ~Pair() { closeDevice(); }
    void send(const std::vector<std::uint8_t>& report) const {
        QCOMPARE(::send(device, report.data(), report.size(), 0), ssize_t(report.size()));
    }
    std::vector<std::uint8_t> receive() const {
        std::vector<std::uint8_t> buf(4096);
        const ssize_t n = ::recv(device, buf.data(), buf.size(), MSG_DONTWAIT);
        buf.resize(n > 0 ? std::size_t(n) : 0);
        return buf;
    }
    void closeDevice() {
        if (device >= 0) {
            ::close(device);
            device = -1;
        }
    }
    // Fills what the program may send until the device reads again.
    void fillProgramSide() const {
        int small = 4096;
        ::setsockopt(program, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        const std::vector<std::uint8_t> filler(64, 0xAB);
        while (::send(program, filler.data(), filler.size(), MSG_DONTWAIT) > 0) {
        }
    }

    bool ok = false;
    int program = -1;
    int device = -1;
};

// A backend with one display whose connection is the program's end of a socket pair.
class PairBackend : public hidlink::HidBackend {
public:
    PairBackend(int fd, std::uint16_t inputLength, bool numbered) : fd_(fd), numbered_(numbered) {
        info_.path = "pair";
        info_.identity = "pair";
        info_.product = u"Orvalin";
        info_.inputReportLength = inputLength;
        info_.outputReportLength = 65;
        info_.readWrite = true;
    }
    std::vector<hidlink::HidDeviceInfo> enumerate() override {
        ++enumerations;
        return {info_};
    }
    std::unique_ptr<hidlink::HidConnection> openReadWrite(const hidlink::HidDeviceInfo&) override {
        if (fd_ < 0) {
            return nullptr;
        }
        const int fd = fd_;
        fd_ = -1; // opened once
        return std::make_unique<HidrawConnection>(fd, fd, numbered_);
    }
    std::atomic<int> enumerations{0}; // counted on the link's listing thread

private:
    int fd_;
    bool numbered_;
    hidlink::HidDeviceInfo info_;
};

// A controller on a PairBackend with its display checked out.
struct DeviceOnPair {
    DeviceOnPair(std::uint16_t inputLength, bool numbered)
        : backend(pair.program, inputLength, numbered), controller(backend) {
        testsupport::waitProcessingEvents([this] { return controller.count() == 1; });
        device = controller.checkOutByIndex(0);
    }
    Pair pair;
    PairBackend backend;
    hidlink::DeviceController controller;
    hidlink::HidDevice* device = nullptr;
};

} // namespace

class TestHidrawConnection : public QObject {
    Q_OBJECT
private slots:
    void readsWholeReports_data();
    void readsWholeReports();
    void stopEndsAWaitingReadAndWrite();
    void hangUpMeansGone();
    void halfClosedStandInMeansGone_data();
    void halfClosedStandInMeansGone();
    void writeGoesOutBeforeAnyWait();
    void boundedWaitWithoutATimerNeverWaits();
    void emptyInputReportsAreReadIntoAScratchByte();
    void windowNeverWaitsForADisplayThatTakesNoData();
    void deviceGoneMakesTheLinkLookAtTheList();
};

void TestHidrawConnection::readsWholeReports_data() {
    QTest::addColumn<bool>("numbered");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<std::vector<std::uint8_t>>("sent");
    QTest::addColumn<std::vector<std::uint8_t>>("read");
    QTest::newRow("report ID first") << true << 65 << bytes({1, 2, 3}) << bytes({1, 2, 3});
    QTest::newRow("no report IDs: 0 put in") << false << 65 << bytes({2, 3}) << bytes({0, 2, 3});
    QTest::newRow("longer than the buffer: cut") << true << 2 << bytes({1, 2, 3}) << bytes({1, 2});
}

void TestHidrawConnection::readsWholeReports() {
    QFETCH(bool, numbered);
    QFETCH(int, capacity);
    QFETCH(std::vector<std::uint8_t>, sent);
    QFETCH(std::vector<std::uint8_t>, read);
    Pair p;
    QVERIFY(p.ok);
    HidrawConnection c(::dup(p.program), ::dup(p.program), numbered);
    p.send(sent);
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(capacity));
    const int n = testsupport::readWithin(c, buf.data(), buf.size());
    QVERIFY(n > 0);
    buf.resize(std::size_t(n));
    QCOMPARE(buf, read);

    const auto out = bytes({1, 9, 9});
    QCOMPARE(testsupport::writeWithin(c, out.data(), out.size()), 3);
    QCOMPARE(p.receive(), out);
}

void TestHidrawConnection::stopEndsAWaitingReadAndWrite() {
    Pair p;
    QVERIFY(p.ok);
    HidrawConnection c(::dup(p.program), ::dup(p.program), true);
    std::uint8_t buf[65];
    testsupport::Watchdog watchdog("a read or write that should stop");
    QCOMPARE(testsupport::readWithin(c, buf, sizeof buf, 50), 0);
    p.fillProgramSide();
    QCOMPARE(testsupport::writeWithin(c, buf, sizeof buf, 50), 0);
}

void TestHidrawConnection::hangUpMeansGone() {
    Pair p;
    QVERIFY(p.ok);
    HidrawConnection c(::dup(p.program), ::dup(p.program), true);
    p.closeDevice();
    std::uint8_t buf[65] = {1};
    testsupport::Watchdog watchdog("reading a device that hung up");
    QCOMPARE(testsupport::readWithin(c, buf, sizeof buf), kLinkGone);
    QCOMPARE(testsupport::writeWithin(c, buf, sizeof buf), kLinkGone);
}

// The other end stopped writing but still reads: poll() says POLLIN and POLLRDHUP, never
// POLLHUP, and every read gives end of file. That is a device gone, neither a wait that wakes
// at once for ever nor an empty report.
void TestHidrawConnection::halfClosedStandInMeansGone_data() {
    QTest::addColumn<bool>("numbered");
    QTest::newRow("report IDs") << true;
    QTest::newRow("no report IDs") << false;
}

void TestHidrawConnection::halfClosedStandInMeansGone() {
    QFETCH(bool, numbered);
    Pair p;
    QVERIFY(p.ok);
    HidrawConnection c(::dup(p.program), ::dup(p.program), numbered);
    QCOMPARE(::shutdown(p.device, SHUT_WR), 0);
    std::uint8_t buf[65];
    QCOMPARE(testsupport::readWithin(c, buf, sizeof buf, 2000), kLinkGone);
}

// The stop ends only a wait: a report the node takes at once is written without asking
// poll() first, since hidraw nodes reported no POLLOUT before Linux 5.5.
void TestHidrawConnection::writeGoesOutBeforeAnyWait() {
    Pair p;
    QVERIFY(p.ok);
    HidrawConnection c(::dup(p.program), ::dup(p.program), true);
    hidlink::WakeFd stop;
    stop.raise();
    const auto out = bytes({1, 7, 7});
    QCOMPARE(c.write(out.data(), out.size(), stop.fd()), 3);
    QCOMPARE(p.receive(), out);
}

// With no descriptor left for a timer, a bounded read fails at once instead of waiting
// without an end.
void TestHidrawConnection::boundedWaitWithoutATimerNeverWaits() {
    Pair p;
    QVERIFY(p.ok);
    HidrawConnection c(::dup(p.program), ::dup(p.program), true);
    const int lowestFree = ::dup(0);
    QVERIFY(lowestFree >= 0);
    ::close(lowestFree);
    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit none = old;
    none.rlim_cur = rlim_t(lowestFree); // every number below is taken
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &none), 0);
    std::uint8_t buf[65];
    const int n = testsupport::readWithin(c, buf, sizeof buf, 200);
    ::setrlimit(RLIMIT_NOFILE, &old);
    QCOMPARE(n, hidlink::kLinkFailed);
}

// A device without report IDs whose largest input report holds no data: each report arrives
// as the ID byte alone, and while none comes the read waits (a read of 0 bytes would return at
// once from a socket and never from the system's hidraw).
void TestHidrawConnection::emptyInputReportsAreReadIntoAScratchByte() {
    Pair p;
    QVERIFY(p.ok);
    HidrawConnection c(::dup(p.program), ::dup(p.program), false);
    std::uint8_t buf[1] = {0xFF};
    testsupport::Watchdog watchdog("reading empty reports");
    QCOMPARE(testsupport::readWithin(c, buf, sizeof buf, 50), 0); // nothing came: waited, stopped
    p.send(bytes({}));
    QCOMPARE(testsupport::readWithin(c, buf, sizeof buf), 1);
    QCOMPARE(buf[0], std::uint8_t{0});

    // As a device: the reading thread delivers them with size 0, and the stop returns.
    DeviceOnPair d(1, false);
    QVERIFY(d.device && d.device->hasReadWriteAccess());
    int sizes = 0;
    int delivered = 0;
    d.device->setDataHandler(
        [&](hidlink::HidDevice&, std::uint8_t, const std::uint8_t*, std::uint16_t size) {
            sizes += size;
            ++delivered;
        });
    d.pair.send(bytes({}));
    QVERIFY(testsupport::waitProcessingEvents([&] { return delivered == 1; }));
    d.device->setDataHandler(nullptr);
    QCOMPARE(sizes, 0);
}

// The display stopped taking data: the window's writes are queued and return at once, later
// ones are refused once the queue is full, and closing the device returns at once too.
void TestHidrawConnection::windowNeverWaitsForADisplayThatTakesNoData() {
    DeviceOnPair d(65, true);
    QVERIFY(d.device && d.device->hasReadWriteAccess());
    d.pair.fillProgramSide();
    std::vector<std::uint8_t> frame(65, 0);
    frame[0] = 1;
    testsupport::Watchdog watchdog("the window's thread writing to a stuck display", 10000);
    int taken = 0;
    for (std::size_t i = 0; i < 2 * hidlink::DeviceWriter::kMaxQueued; ++i) {
        taken += d.device->writeReport(frame.data(), frame.size()) ? 1 : 0;
    }
    QVERIFY(taken >= int(hidlink::DeviceWriter::kMaxQueued));
    QVERIFY(taken <= int(hidlink::DeviceWriter::kMaxQueued) + 1); // + the one being written
    QVERIFY(d.device->pendingWrites() > 0);
    d.controller.checkIn(d.device); // drops the queue; the stuck write ends by itself
}

// The device hangs up (the system's hidraw says ENODEV or a hang-up when a device is removed):
// the link looks at the list at once, without waiting for the system to announce a change.
void TestHidrawConnection::deviceGoneMakesTheLinkLookAtTheList() {
    DeviceOnPair d(65, true);
    QVERIFY(d.device);
    d.device->setDataHandler(
        [](hidlink::HidDevice&, std::uint8_t, const std::uint8_t*, std::uint16_t) {});
    const int before = d.backend.enumerations.load();
    d.pair.closeDevice();
    QVERIFY(testsupport::waitProcessingEvents([&] { return d.backend.enumerations > before; }));
    d.device->setDataHandler(nullptr);
}

QTEST_GUILESS_MAIN(TestHidrawConnection)
#include "test_hidraw_connection.moc"
