// The simulated display plugged on the virtual bus answers what is written to it.
#include "common/deadline_fd.h"
#include "sim/sim_attach.h"

#include <QtTest>

using hidlink::VirtualBus;
using sim::SimulatedDisplayOnBus;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr int kReadTimeoutMs = 2000; // bounds every wait; an answer normally is already queued

Bytes frame(std::uint8_t code) {
    // One byte for the report ID and 64 for the data, of which the command code is the first.
    Bytes r(65, 0);
    r[0] = 1;
    r[1] = code;
    return r;
}

int readOne(hidlink::HidConnection& c, Bytes& into, int timeoutMs = kReadTimeoutMs) {
    // Larger than the 65 bytes expected, so a report that is too long would show in the count
    // instead of being cut to fit.
    into.assign(128, 0);
    const testsupport::DeadlineFd deadline(timeoutMs);
    const int n =
        deadline.valid() ? c.read(into.data(), into.size(), deadline.fd()) : hidlink::kLinkFailed;
    // Keeps just the bytes received. After a timeout or a failure the buffer is empty, so callers
    // compare the returned count before they index into it.
    into.resize(n > 0 ? std::size_t(n) : 0);
    return n;
}

std::unique_ptr<hidlink::HidConnection> open(VirtualBus& bus, const std::string& id) {
    hidlink::HidDeviceInfo info;
    // The path alone selects the device; the other fields keep their defaults.
    info.path = id;
    return bus.openReadWrite(info);
}

} // namespace

// Sends reports through a connection opened on the virtual bus and reads the answers from that
// same connection, so bus, attachment and display model are tested together. The model is also
// inspected directly, which separates a command that was not heard from one that was not answered.
class SimAttachTest : public QObject {
    Q_OBJECT
private slots:
    void answersOnTheSameDevice();
    void silentWhenNotAnswering();
    void unknownCodeGetsNoAnswer();
    void goneAfterDestruction();
};

void SimAttachTest::answersOnTheSameDevice() {
    VirtualBus bus;
    SimulatedDisplayOnBus display(bus);
    const auto devices = bus.enumerate();
    QCOMPARE(devices.size(), std::size_t(1));
    QCOMPARE(devices[0].path, display.id());
    QCOMPARE(devices[0].product, std::u16string(u"Orvalin"));
    auto c = open(bus, display.id());
    QVERIFY(c);
    const Bytes save = {1, 5, 42}; // SaveContrast 42, a report shorter than the device's
    QCOMPARE(c->writeNow(save.data(), save.size()), 3);
    Bytes answer;
    QCOMPARE(readOne(*c, answer), 65);
    QCOMPARE(answer[1], 5);
    QCOMPARE(display.model().contrast(), 42);
    // Asks for the contrast with a full-length report, so the value saved by the short one has to
    // come back over the bus.
    const Bytes read = frame(6);
    c->writeNow(read.data(), read.size());
    QCOMPARE(readOne(*c, answer), 65);
    QCOMPARE(answer[1], 6);
    QCOMPARE(answer[2], 42);
}

void SimAttachTest::silentWhenNotAnswering() {
    VirtualBus bus;
    SimulatedDisplayOnBus display(bus);
    display.setAnswering(false);
    auto c = open(bus, display.id());
    QVERIFY(c);
    const Bytes save = {1, 2, 4};
    c->writeNow(save.data(), save.size());
    Bytes answer;
    // Silence is the expected result, so the whole wait is spent; 50 ms keeps it short. A result
    // of 0 means the time ran out.
    QCOMPARE(readOne(*c, answer, 50), 0);
    QCOMPARE(display.model().baudIndex(), 4); // heard all the same
}

void SimAttachTest::unknownCodeGetsNoAnswer() {
    VirtualBus bus;
    SimulatedDisplayOnBus display(bus);
    auto c = open(bus, display.id());
    QVERIFY(c);
    const Bytes unknown = frame(7);
    c->writeNow(unknown.data(), unknown.size());
    Bytes answer;
    QCOMPARE(readOne(*c, answer, 50), 0);
    // The report did reach the bus, so the silence is the display's choice and not a lost write.
    QCOMPARE(bus.writtenReports(display.id()).size(), std::size_t(1));
}

void SimAttachTest::goneAfterDestruction() {
    VirtualBus bus;
    // Declared outside the inner block so that the connection outlives the display and can be
    // tried after the unplugging.
    std::unique_ptr<hidlink::HidConnection> c;
    {
        SimulatedDisplayOnBus display(bus);
        c = open(bus, display.id());
        QVERIFY(c);
    }
    QVERIFY(bus.enumerate().empty());
    const Bytes read = frame(1);
    QCOMPARE(c->writeNow(read.data(), read.size()), -1); // unplugged: nothing reaches the model
}

QTEST_GUILESS_MAIN(SimAttachTest)
#include "test_sim_attach.moc"
