/*
 * Exercises an in-memory bus of devices from both ends: the test plugs devices, feeds input and
 * looks at the output, while connections opened on the same bus read and write. The path string
 * that plug returns ties the two together, since opening, delivering, stalling and unplugging all
 * take it. Reads and writes give a byte count, 0 when a read saw no input in its time, or -1 once
 * the device is gone. Calls that may block run on a second thread, which is joined before its
 * result is read. Each case builds its own bus, so no state passes between cases.
 */
#include "link/virtual/virtual_bus.h"
#include "support/link/link_io.h"
#include "support/reports.h"
#include "support/waits.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <thread>

using hidlink::VirtualBus;
using hidlink::VirtualDevice;
using testsupport::bytes;

class TestVirtualBus : public QObject {
    Q_OBJECT
private slots:
    void plugAndUnplugAreDeviceChanges();
    void openFollowsAccessAndPresence();
    void writesAreCapturedAndObservedOutsideTheLock();
    void readsWaitForInputAndKeepOrder();
    void unplugFailsPendingRead();
    void stalledWriteWaitsForReleaseOrUnplug();
    void inputQueuesOnlyForOpenConnectionsAndIsBounded();
    void unpluggedDevicesAreForgotten();
};

void TestVirtualBus::plugAndUnplugAreDeviceChanges() {
    VirtualBus bus;
    // The spy records each signal during the emitting call, so the counts below can be compared
    // straight after plug and unplug, with no event loop running.
    QSignalSpy changes(&bus, &VirtualBus::devicesMayHaveChanged);
    VirtualDevice desc;
    desc.product = u"Other";
    desc.vendorId = 0xAB;
    desc.productId = 0x1C;
    desc.inputReportLength = 9;
    desc.outputReportLength = 2;
    const std::string a = bus.plug(desc);
    const std::string b = bus.plug(VirtualDevice{});
    QCOMPARE(changes.count(), 2);

    auto list = bus.enumerate();
    QCOMPARE(list.size(), std::size_t{2});
    // The listing follows plug order: a was plugged first and is at 0, b at 1.
    QCOMPARE(list[0].path, a);
    QVERIFY(list[0].product == u"Other");
    QCOMPARE(list[0].vendorId, std::uint16_t{0xAB});
    QCOMPARE(list[0].productId, std::uint16_t{0x1C});
    QCOMPARE(list[0].inputReportLength, std::uint16_t{9});
    QCOMPARE(list[0].outputReportLength, std::uint16_t{2});
    QCOMPARE(list[1].path, b);

    bus.unplug(a);
    QCOMPARE(changes.count(), 3);
    bus.unplug(a); // gone already: no change
    bus.unplug("no-such-device");
    QCOMPARE(changes.count(), 3);
    list = bus.enumerate();
    QCOMPARE(list.size(), std::size_t{1});
    QCOMPARE(list[0].path, b);

    // Only b is still plugged, so this adds one change and the count goes from 3 to 4.
    bus.unplugAll();
    QCOMPARE(changes.count(), 4);
    QVERIFY(bus.enumerate().empty());
}

void TestVirtualBus::openFollowsAccessAndPresence() {
    VirtualBus bus;
    VirtualDevice readOnly;
    readOnly.readWrite = false;
    const std::string ro = bus.plug(readOnly);
    const std::string rw = bus.plug(VirtualDevice{});
    QVERIFY(!testsupport::openPath(bus, ro));
    QVERIFY(!testsupport::openPath(bus, "no-such-device"));
    auto conn = testsupport::openPath(bus, rw);
    QVERIFY(conn);

    // The connection opened before stays a valid object after the unplug, but both directions now
    // fail. With a wait of 0, the read's -1 tells a lost device from one that is merely silent,
    // which would give 0.
    bus.unplug(rw);
    QVERIFY(!testsupport::openPath(bus, rw));
    const auto report = bytes({1, 2});
    QCOMPARE(testsupport::writeWithin(*conn, report.data(), report.size()), -1);
    std::uint8_t buf[4];
    QCOMPARE(testsupport::readWithin(*conn, buf, sizeof buf, 0), -1);
}

void TestVirtualBus::writesAreCapturedAndObservedOutsideTheLock() {
    VirtualBus bus;
    const std::string id = bus.plug(VirtualDevice{});
    std::vector<std::string> calls;
    std::size_t capturedWhenObserved = 0;
    // An observer that asks the bus again: it would deadlock if called under the bus lock.
    bus.setOutputObserver([&](const std::string& dev, const std::vector<std::uint8_t>& r) {
        // Counted from inside the observer: the 1 expected below means that the report is stored
        // before observers run.
        capturedWhenObserved = bus.writtenReports(dev).size();
        calls.push_back("bus:" + std::to_string(r.size()));
    });
    bus.setDeviceOutputObserver(id, [&](const std::string&, const std::vector<std::uint8_t>& r) {
        calls.push_back("device:" + std::to_string(r.size()));
    });

    auto conn = testsupport::openPath(bus, id);
    // Released only after a write of all 3 bytes. Waiting on it with a limit keeps a deadlock from
    // hanging the test, as a bare join would.
    QSemaphore done;
    std::thread writer([&] {
        const auto report = bytes({1, 0, 0xFF});
        if (testsupport::writeWithin(*conn, report.data(), report.size()) == 3) {
            done.release();
        }
    });
    const bool finished = done.tryAcquire(1, testsupport::kWaitMs);
    if (!finished) {
        // A std::thread destroyed while still joinable terminates the program, so it has to be
        // detached before the failing check returns.
        writer.detach(); // stuck in a deadlock; the failure below ends the test
    } else {
        writer.join();
    }
    QVERIFY(finished);
    QCOMPARE(bus.writtenReports(id), std::vector<std::vector<std::uint8_t>>{bytes({1, 0, 0xFF})});
    QCOMPARE(capturedWhenObserved, std::size_t{1});
    // The observer of the whole bus runs before the one set for the device.
    QCOMPARE(calls, (std::vector<std::string>{"bus:3", "device:3"}));

    bus.clearWritten(id);
    QVERIFY(bus.writtenReports(id).empty());
}

void TestVirtualBus::readsWaitForInputAndKeepOrder() {
    VirtualBus bus;
    const std::string id = bus.plug(VirtualDevice{});
    auto conn = testsupport::openPath(bus, id);
    std::uint8_t buf[4] = {};
    QCOMPARE(testsupport::readWithin(*conn, buf, sizeof buf, 0), 0); // nothing came

    bus.deliverInput(id, bytes({1, 2, 3, 4, 5, 6})); // longer than the buffer: cut
    bus.deliverInput(id, bytes({7}));
    // One read takes one report: 4 of the 6 bytes fit, and 5 and 6 are lost rather than left for
    // the next read, which gets the 7.
    QCOMPARE(testsupport::readWithin(*conn, buf, sizeof buf, 0), 4);
    QCOMPARE(std::vector<std::uint8_t>(buf, buf + 4), bytes({1, 2, 3, 4}));
    QCOMPARE(testsupport::readWithin(*conn, buf, sizeof buf, 0), 1);
    QCOMPARE(buf[0], std::uint8_t{7});

    // A read that is waiting wakes when input arrives.
    int got = 0;
    // The input may come before or after the read begins; either way the read must return the 2
    // bytes.
    std::thread reader(
        [&] { got = testsupport::readWithin(*conn, buf, sizeof buf, testsupport::kWaitMs); });
    bus.deliverInput(id, bytes({9, 9}));
    reader.join();
    QCOMPARE(got, 2);
}

void TestVirtualBus::unplugFailsPendingRead() {
    VirtualBus bus;
    const std::string id = bus.plug(VirtualDevice{});
    auto conn = testsupport::openPath(bus, id);
    // Starts at 0, the same as a time-out, so only a read that really failed can give the -1
    // checked below.
    int got = 0;
    std::thread reader([&] {
        std::uint8_t buf[4];
        got = testsupport::readWithin(*conn, buf, sizeof buf,
                                      testsupport::kWaitMs); // 0 if only the time-out ended it
    });
    bus.unplug(id);
    reader.join();
    QCOMPARE(got, -1);
}

void TestVirtualBus::stalledWriteWaitsForReleaseOrUnplug() {
    VirtualBus bus;
    const std::string id = bus.plug(VirtualDevice{});
    auto conn = testsupport::openPath(bus, id);
    const auto report = bytes({1, 5});

    // Set before the writer starts, otherwise the write could complete before the check that
    // nothing was captured.
    bus.setWritesStalled(id, true);
    int released = 0;
    std::thread writer(
        [&] { released = testsupport::writeWithin(*conn, report.data(), report.size()); });
    QVERIFY(bus.writtenReports(id).empty()); // not completed while stalled
    bus.setWritesStalled(id, false);
    writer.join();
    QCOMPARE(released, 2);
    QCOMPARE(bus.writtenReports(id).size(), std::size_t{1});

    bus.setWritesStalled(id, true);
    int failed = 0;
    std::thread second(
        [&] { failed = testsupport::writeWithin(*conn, report.data(), report.size()); });
    // Unplugging also ends a stalled write, this time with -1, and the failed report is not
    // captured: the count stays at the 1 from the released write.
    bus.unplug(id);
    second.join();
    QCOMPARE(failed, -1);
    QCOMPARE(bus.writtenReports(id).size(), std::size_t{1});
}

// As the system's hidraw: reports queue only for connections open when they come, at most
// kMaxQueuedInputs per connection, the oldest dropped.
void TestVirtualBus::inputQueuesOnlyForOpenConnectionsAndIsBounded() {
    VirtualBus bus;
    const std::string id = bus.plug(VirtualDevice{});
    bus.deliverInput(id, bytes({1, 0xEE})); // nobody listens: dropped
    QCOMPARE(bus.queuedInputs(id), std::size_t{0});

    auto first = testsupport::openPath(bus, id);
    auto second = testsupport::openPath(bus, id);
    // Ten more than one queue holds. The second byte carries the number of the report, so with 0
    // to 9 dropped, the first one read must be 10.
    const int sent = int(VirtualBus::kMaxQueuedInputs) + 10;
    for (int i = 0; i < sent; ++i) {
        bus.deliverInput(id, bytes({1, i}));
    }
    // The count is the sum over open connections: each has its own full queue, and reading from
    // one takes nothing from the other.
    QCOMPARE(bus.queuedInputs(id), 2 * VirtualBus::kMaxQueuedInputs);
    std::uint8_t buf[2] = {};
    QCOMPARE(testsupport::readWithin(*first, buf, sizeof buf, 0), 2);
    QCOMPARE(int(buf[1]), sent - int(VirtualBus::kMaxQueuedInputs)); // the oldest went
    QCOMPARE(testsupport::readWithin(*second, buf, sizeof buf, 0), 2);
    QCOMPARE(int(buf[1]), sent - int(VirtualBus::kMaxQueuedInputs));

    first.reset();
    second.reset();
    QCOMPARE(bus.queuedInputs(id), std::size_t{0}); // closed: nothing kept
}

// Unplugged devices are kept only a while (their output can still be looked at), then
// forgotten; written output is bounded per device.
void TestVirtualBus::unpluggedDevicesAreForgotten() {
    VirtualBus bus;
    const std::string first = bus.plug(VirtualDevice{});
    auto conn = testsupport::openPath(bus, first);
    const auto report = bytes({1, 2});
    // Five writes beyond the limit, each still reporting its 2 bytes: reaching the limit does not
    // make a write fail.
    for (std::size_t i = 0; i < VirtualBus::kMaxWrittenKept + 5; ++i) {
        QCOMPARE(conn->writeNow(report.data(), report.size()), 2);
    }
    QCOMPARE(bus.writtenReports(first).size(), VirtualBus::kMaxWrittenKept);
    conn.reset();
    bus.unplug(first);
    QCOMPARE(bus.writtenReports(first).size(), VirtualBus::kMaxWrittenKept); // still kept

    // Every device plugged here is unplugged at once, so the bus ends with unplugged ones only and
    // the known count equals the limit. Twice the limit is more than enough to push out the first
    // device, whose output then reads as empty.
    for (std::size_t i = 0; i < 2 * VirtualBus::kMaxUnpluggedKept; ++i) {
        bus.unplug(bus.plug(VirtualDevice{}));
    }
    QCOMPARE(bus.knownDevices(), VirtualBus::kMaxUnpluggedKept);
    QVERIFY(bus.writtenReports(first).empty()); // forgotten
}

QTEST_GUILESS_MAIN(TestVirtualBus)
#include "test_virtual_bus.moc"
