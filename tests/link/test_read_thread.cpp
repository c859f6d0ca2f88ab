// The reading thread's hand-over to the window's thread, including its two traps: stopping
// while a report is being handed over, and a report read just before the stop.
#include "link/devices/read_thread.h"
#include "link/virtual/virtual_bus.h"
#include "support/link/counting_backend.h"
#include "support/link/link_io.h"
#include "support/reports.h"
#include "support/waits.h"
#include "support/watchdog.h"

#include <QThread>
#include <QtTest>

using hidlink::ReadThread;
using hidlink::VirtualBus;
using hidlink::VirtualDevice;
using testsupport::bytes;

class TestReadThread : public QObject {
    Q_OBJECT
private slots:
    void deliversOneAtATimeInOrderOnTargetThread();
    void stopWhileHandingOverDoesNotDeadlock();
    void reportInFlightAtStopIsNeverDelivered_data();
    void reportInFlightAtStopIsNeverDelivered();
    void idleReaderWaitsInOneRead();
    void failedReadIsReportedOnceAndNotRetried();
};

namespace {

struct Fixture {
    VirtualBus bus;
    std::string id = bus.plug(VirtualDevice{});
    testsupport::CountingBackend counting{bus};
    std::shared_ptr<hidlink::HidConnection> conn{testsupport::openPath(counting, id)};
};

} // namespace

void TestReadThread::deliversOneAtATimeInOrderOnTargetThread() {
    Fixture f;
    QObject target;
    std::vector<std::vector<std::uint8_t>> got;
    int depth = 0;
    int maxDepth = 0;
    bool onTargetThread = true;
    int readAheadWhileHandling = 0;

    ReadThread reader(f.conn, 65, &target, [&](const std::uint8_t* r, std::size_t n) {
        maxDepth = std::max(maxDepth, ++depth);
        onTargetThread = onTargetThread && QThread::currentThread() == target.thread();
        got.emplace_back(r, r + n);
        const int readBefore = f.counting.reportsRead();
        // While this runs, the reader must neither read the next report nor hand one over:
        // give it the chance to, and run the event loop meanwhile.
        testsupport::processEventsFor(20);
        readAheadWhileHandling += f.counting.reportsRead() - readBefore;
        --depth;
    });
    for (int i = 1; i <= 5; ++i) {
        f.bus.deliverInput(f.id, bytes({1, i, 0xAA}));
    }
    QVERIFY(testsupport::waitProcessingEvents([&] { return got.size() == 5; }));
    reader.stop();

    for (int i = 0; i < 5; ++i) {
        QCOMPARE(got[std::size_t(i)], bytes({1, i + 1, 0xAA}));
    }
    QCOMPARE(maxDepth, 1);
    QVERIFY(onTargetThread);
    QCOMPARE(readAheadWhileHandling, 0);
}

// The reader has posted a report to the target's thread and waits for it to be handled; the
// target's thread, instead of handling it, stops the reader. A reader blocked on a blocking
// call into the target's thread would never end, and the stop would wait for it forever.
void TestReadThread::stopWhileHandingOverDoesNotDeadlock() {
    Fixture f;
    QObject target;
    int delivered = 0;
    ReadThread reader(f.conn, 65, &target, [&](const std::uint8_t*, std::size_t) { ++delivered; });
    f.bus.deliverInput(f.id, bytes({1, 2, 3}));
    QVERIFY(testsupport::waitSleeping([&] { return reader.isWaitingForHandler(); }));
    {
        testsupport::Watchdog watchdog("stopping the reader during a hand-over");
        reader.stop();
    }
    QVERIFY(!reader.isWaitingForHandler());
    QCOMPARE(delivered, 0);
}

// A report read and posted just before the stop: the queued call still runs on the target's
// thread afterwards, but must not reach the handler, also when the target (the window) goes
// right after the reader, before the queued call has run.
void TestReadThread::reportInFlightAtStopIsNeverDelivered_data() {
    QTest::addColumn<bool>("destroyTarget");
    QTest::newRow("target stays") << false;
    QTest::newRow("target destroyed after the stop") << true;
}

void TestReadThread::reportInFlightAtStopIsNeverDelivered() {
    QFETCH(bool, destroyTarget);
    Fixture f;
    auto target = std::make_unique<QObject>();
    int delivered = 0;
    auto reader = std::make_unique<ReadThread>(
        f.conn, 65, target.get(), [&](const std::uint8_t*, std::size_t) { ++delivered; });
    f.bus.deliverInput(f.id, bytes({1, 2, 3}));
    QVERIFY(testsupport::waitSleeping([&] { return reader->isWaitingForHandler(); }));
    reader.reset(); // stops and frees the reader; the posted call is still queued
    if (destroyTarget) {
        target.reset();
    }
    testsupport::processEventsFor(50);
    QCOMPARE(delivered, 0);
}

// An idle reader sleeps in one read until a report or the stop comes: it does not wake to
// look for a stop request.
void TestReadThread::idleReaderWaitsInOneRead() {
    Fixture f;
    QObject target;
    ReadThread reader(f.conn, 65, &target, [](const std::uint8_t*, std::size_t) {});
    QVERIFY(testsupport::waitSleeping([&] { return f.counting.readCalls() == 1; }));
    testsupport::processEventsFor(350);
    QCOMPARE(f.counting.readCalls(), 1);
    {
        testsupport::Watchdog watchdog("stopping an idle reader");
        reader.stop();
    }
    QCOMPARE(f.counting.readCalls(), 1);
}

// A failed read is told to the target once; the reader then waits for the stop and never
// tries the dead device again.
void TestReadThread::failedReadIsReportedOnceAndNotRetried() {
    Fixture f;
    QObject target;
    int delivered = 0;
    std::vector<int> failures;
    ReadThread reader(
        f.conn, 65, &target, [&](const std::uint8_t*, std::size_t) { ++delivered; },
        [&](int result) { failures.push_back(result); });
    QVERIFY(testsupport::waitSleeping([&] { return f.counting.readCalls() == 1; }));
    f.bus.unplug(f.id); // the pending read fails; so would every later one
    QVERIFY(testsupport::waitProcessingEvents([&] { return !failures.empty(); }));
    testsupport::processEventsFor(350);
    QCOMPARE(failures, std::vector<int>{hidlink::kLinkGone});
    QCOMPARE(f.counting.readCalls(), 1);
    QVERIFY(reader.hasFailed());
    {
        testsupport::Watchdog watchdog("stopping a reader whose read failed");
        reader.stop();
    }
    QCOMPARE(delivered, 0);
}

QTEST_GUILESS_MAIN(TestReadThread)
#include "test_read_thread.moc"
