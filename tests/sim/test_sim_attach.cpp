// The simulated display plugged on the virtual bus answers what is written to it.
#include "sim/sim_attach.h"
#include "support/link/link_io.h"
#include "support/reports.h"

#include <QtTest>

using hidlink::VirtualBus;
using sim::SimulatedDisplayOnBus;
using testsupport::openPath;
using testsupport::readWithin;
using testsupport::reportOf;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr int kReadTimeoutMs = 2000; // bounds every wait; an answer normally is already queued

} // namespace

class SimAttachTest : public QObject {
    Q_OBJECT
private slots:
    void answersOnTheSameDevice();
    void silentWhenNotAnswering();
    void unknownCodeGetsNoAnswer();
    void goneAfterDestruction();
};

void SimAttachTest::answersOnTheSameDevice() {
    // The bus is declared before the display because the display unplugs itself from it when
    // destroyed, and locals are destroyed in reverse order.
    VirtualBus bus;
    SimulatedDisplayOnBus display(bus);
    const auto devices = bus.enumerate();
    QCOMPARE(devices.size(), std::size_t(1));
    QCOMPARE(devices[0].path, display.id());
    QCOMPARE(devices[0].product, std::u16string(u"Orvalin"));
    auto c = openPath(bus, display.id());
    QVERIFY(c);
    const Bytes save = {1, 5, 42}; // SaveContrast 42, a report shorter than the device's
    // The result is the length handed in, not the device's report length.
    QCOMPARE(c->writeNow(save.data(), save.size()), 3);
    // Larger than a report, so an answer longer than 65 bytes would show up instead of being cut.
    Bytes answer(128);
    QCOMPARE(readWithin(*c, answer.data(), answer.size(), kReadTimeoutMs), 65);
    QCOMPARE(answer[1], 5);
    QCOMPARE(display.model().contrast(), 42);
    // ReadContrast must return the 42 saved above, over the same connection.
    const Bytes read = reportOf({6});
    c->writeNow(read.data(), read.size());
    QCOMPARE(readWithin(*c, answer.data(), answer.size(), kReadTimeoutMs), 65);
    QCOMPARE(answer[1], 6);
    QCOMPARE(answer[2], 42);
}

void SimAttachTest::silentWhenNotAnswering() {
    VirtualBus bus;
    SimulatedDisplayOnBus display(bus);
    display.setAnswering(false);
    auto c = openPath(bus, display.id());
    QVERIFY(c);
    // Report ID 1, command 2 (SaveBaudRate), index 4.
    const Bytes save = {1, 2, 4};
    c->writeNow(save.data(), save.size());
    Bytes answer(128);
    // 0 means that nothing came in time. Silence uses up the whole wait, hence 50 ms instead of
    // kReadTimeoutMs.
    QCOMPARE(readWithin(*c, answer.data(), answer.size(), 50), 0);
    QCOMPARE(display.model().baudIndex(), 4); // heard all the same
}

void SimAttachTest::unknownCodeGetsNoAnswer() {
    VirtualBus bus;
    SimulatedDisplayOnBus display(bus);
    auto c = openPath(bus, display.id());
    QVERIFY(c);
    // 7 is the first code after the known commands 0 to 6.
    const Bytes unknown = reportOf({7});
    c->writeNow(unknown.data(), unknown.size());
    Bytes answer(128);
    QCOMPARE(readWithin(*c, answer.data(), answer.size(), 50), 0);
    // The report did reach the bus, so the silence is the model's choice and not a lost write.
    QCOMPARE(bus.writtenReports(display.id()).size(), std::size_t(1));
}

void SimAttachTest::goneAfterDestruction() {
    VirtualBus bus;
    // Declared outside the block so that the connection outlives the display.
    std::unique_ptr<hidlink::HidConnection> c;
    {
        SimulatedDisplayOnBus display(bus);
        c = openPath(bus, display.id());
        QVERIFY(c);
    }
    QVERIFY(bus.enumerate().empty());
    const Bytes read = reportOf({1});
    QCOMPARE(c->writeNow(read.data(), read.size()), -1); // unplugged: nothing reaches the model
}

QTEST_GUILESS_MAIN(SimAttachTest)
#include "test_sim_attach.moc"
