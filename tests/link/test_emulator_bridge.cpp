/*
 * Tests the line protocol through which an emulator plugs devices into a virtual bus. Parsing and
 * formatting are first checked as plain functions, one JSON object to a line. Then a local socket
 * server plays the emulator, and a device is followed through its life: plug line, output report
 * to the emulator, input report back, and unplugging when the socket closes. The last test makes
 * and destroys bridges while another thread keeps writing to a device of the same bus.
 */
#include "link/virtual/emulator_bridge.h"
#include "link/virtual/virtual_bus.h"
#include "support/link/link_io.h"
#include "support/reports.h"
#include "support/waits.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using hidlink::EmulatorBridge;
using hidlink::EmulatorMessage;
using hidlink::VirtualBus;
using testsupport::bytes;

class TestEmulatorBridge : public QObject {
    Q_OBJECT
private slots:
    void goodLines();
    // Qt Test pairs this with malformedLines by the _data suffix and runs that test once for each
    // row, so the two must be renamed together.
    void malformedLines_data();
    void malformedLines();
    void outputLine();
    void bridgeOverLocalSocket();
    void bridgeDestroyedWhileAWriterReportsToIt();
};

namespace {

// The tests make variants of this line by replacing text in it, so its exact spelling matters. It
// has no newline at its end; the socket test adds one.
const QByteArray kPlug = R"({"type":"plug","id":"d1","product":"Orvalin","vendor_id":4660,)"
                         R"("product_id":22136,"input_report_length":65,)"
                         R"("output_report_length":33,"read_write":true})";

} // namespace

void TestEmulatorBridge::goodLines() {
    QString error;
    auto plug = hidlink::parseEmulatorLine(kPlug, &error);
    QVERIFY2(plug, qPrintable(error));
    QCOMPARE(plug->type, EmulatorMessage::Type::Plug);
    QCOMPARE(plug->id, std::string("d1"));
    QVERIFY(plug->desc.product == u"Orvalin");
    QCOMPARE(plug->desc.vendorId, std::uint16_t{4660});
    QCOMPARE(plug->desc.productId, std::uint16_t{22136});
    QCOMPARE(plug->desc.inputReportLength, std::uint16_t{65});
    QCOMPARE(plug->desc.outputReportLength, std::uint16_t{33});
    QVERIFY(plug->desc.readWrite);
    // Without a serial the device has none; it is found where the emulator names it.
    QVERIFY(plug->desc.serialNumber.empty());
    QCOMPARE(plug->desc.location, std::string("d1"));

    // The doubled backslash leaves a JSON escape in the line, which the parser must decode: six
    // characters of text become the single character U+0105.
    QByteArray withSerial = kPlug;
    withSerial.replace("\"read_write\":true", "\"read_write\":true,\"serial\":\"SN-\\u0105\"");
    auto serial = hidlink::parseEmulatorLine(withSerial, &error);
    QVERIFY2(serial, qPrintable(error));
    QVERIFY(serial->desc.serialNumber == u"SN-\u0105");
    // 126 characters are still accepted; a row of malformedLines_data has 127 refused. The serial
    // takes the place of read_write, which may be left out.
    QByteArray longestSerial = kPlug;
    longestSerial.replace("\"read_write\":true", "\"serial\":\"" + QByteArray(126, 's') + "\"");
    QVERIFY2(hidlink::parseEmulatorLine(longestSerial, &error), qPrintable(error));

    // Without read_write the device has access; an empty product string is allowed.
    auto bare = hidlink::parseEmulatorLine(
        R"({"type":"plug","id":"x","product":"","vendor_id":0,"product_id":65535,)"
        R"("input_report_length":0,"output_report_length":65535})",
        &error);
    QVERIFY2(bare, qPrintable(error));
    QVERIFY(bare->desc.product.empty());
    QCOMPARE(bare->desc.productId, std::uint16_t{65535});
    QVERIFY(bare->desc.readWrite);

    auto unplug = hidlink::parseEmulatorLine(R"({"type":"unplug","id":"d1"})", &error);
    QVERIFY2(unplug, qPrintable(error));
    QCOMPARE(unplug->type, EmulatorMessage::Type::Unplug);

    auto input =
        hidlink::parseEmulatorLine(R"({"type":"input","id":"d1","report":"01aBFf00"})", &error);
    QVERIFY2(input, qPrintable(error));
    QCOMPARE(input->type, EmulatorMessage::Type::Input);
    // Hex digits of either case are read, two to a byte, and the zero byte at the end is kept.
    QCOMPARE(input->report, bytes({0x01, 0xAB, 0xFF, 0x00}));
}

void TestEmulatorBridge::malformedLines_data() {
    QTest::addColumn<QByteArray>("line");
    // A pattern that is not found gives back kPlug unchanged. That line parses, so the row fails
    // instead of passing unnoticed.
    const auto plugWith = [](const char* from, const char* to) {
        QByteArray l = kPlug;
        l.replace(from, to);
        return l;
    };
    QTest::newRow("not JSON") << QByteArray("plug d1");
    QTest::newRow("an array") << QByteArray(R"(["plug","d1"])");
    QTest::newRow("no type") << QByteArray(R"({"id":"d1"})");
    QTest::newRow("unknown type") << QByteArray(R"({"type":"reset","id":"d1"})");
    QTest::newRow("no id") << QByteArray(R"({"type":"unplug"})");
    QTest::newRow("empty id") << QByteArray(R"({"type":"unplug","id":""})");
    QTest::newRow("id not a string") << QByteArray(R"({"type":"unplug","id":7})");
    QTest::newRow("id too long") << QByteArray(R"({"type":"unplug","id":")" + QByteArray(65, 'a') +
                                               R"("})");
    QTest::newRow("vendor_id 65536") << plugWith("4660", "65536");
    QTest::newRow("vendor_id negative") << plugWith("4660", "-1");
    QTest::newRow("vendor_id fraction") << plugWith("4660", "46.5");
    QTest::newRow("vendor_id as text") << plugWith("4660", "\"4660\"");
    QTest::newRow("input length too large") << plugWith("65,", "70000,");
    // The comma goes with the field, so what is left is still valid JSON and the line is refused
    // for the missing product, not for its syntax.
    QTest::newRow("no product") << plugWith(R"("product":"Orvalin",)", "");
    QTest::newRow("product not text") << plugWith(R"("Orvalin")", "1");
    QTest::newRow("read_write as text") << plugWith("true", "\"yes\"");
    QTest::newRow("serial not text") << plugWith("\"read_write\":true", "\"serial\":42");
    // A null serial is refused, though a line without any serial is accepted.
    QTest::newRow("serial null") << plugWith("\"read_write\":true", "\"serial\":null");
    QTest::newRow("serial over 126 characters")
        << plugWith("\"read_write\":true",
                    (QByteArray("\"serial\":\"") + QByteArray(127, 's') + '"').constData());
    QTest::newRow("report odd length")
        << QByteArray(R"({"type":"input","id":"d1","report":"010"})");
    QTest::newRow("report not hex") << QByteArray(R"({"type":"input","id":"d1","report":"01zz"})");
    // The last character takes two bytes in UTF-8, so the text is four bytes long but three
    // characters.
    QTest::newRow("report non-ASCII")
        << QByteArray("{\"type\":\"input\",\"id\":\"d1\",\"report\":\"01\xc3\xa9\"}");
    QTest::newRow("report empty") << QByteArray(R"({"type":"input","id":"d1","report":""})");
    QTest::newRow("report missing") << QByteArray(R"({"type":"input","id":"d1"})");
    // 8194 digits make 4097 bytes, one over the limit. The count is even, so the odd-length rule
    // is not what refuses the line.
    QTest::newRow("report over 4096 bytes")
        << QByteArray(R"({"type":"input","id":"d1","report":")" + QByteArray(8194, 'a') + R"("})");
}

void TestEmulatorBridge::malformedLines() {
    QFETCH(QByteArray, line);
    QString error;
    QVERIFY(!hidlink::parseEmulatorLine(line, &error));
    // The string is new for each row, so text in it can only come from this call.
    QVERIFY(!error.isEmpty());
}

void TestEmulatorBridge::outputLine() {
    // The line is compared byte for byte: keys in alphabetical order, lower-case hex and one
    // newline at the end.
    QCOMPARE(hidlink::formatOutputLine("d1", bytes({0x01, 0xAB, 0x00})),
             QByteArray(R"({"id":"d1","report":"01ab00","type":"output"})"
                        "\n"));
}

void TestEmulatorBridge::bridgeOverLocalSocket() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("emulator.sock");
    QLocalServer server;
    QVERIFY(server.listen(path));

    VirtualBus bus;
    // Watching starts before the bridge exists, so the counts below cover every change from the
    // start.
    QSignalSpy changes(&bus, &VirtualBus::devicesMayHaveChanged);
    EmulatorBridge bridge(bus);
    QSignalSpy gone(&bridge, &EmulatorBridge::disconnected);
    QVERIFY(bridge.connectTo(path));
    QVERIFY(bridge.isConnected());
    QVERIFY(testsupport::waitProcessingEvents([&] { return server.hasPendingConnections(); }));
    QLocalSocket* emulator = server.nextPendingConnection();

    // A plug split across two writes, then a malformed line that changes nothing.
    emulator->write(kPlug.left(20));
    // Sends the first 20 bytes on their own; otherwise both parts could reach the bridge as one
    // piece and the split would go untested.
    emulator->flush();
    testsupport::processEventsFor(20);
    QVERIFY(bus.enumerate().empty());
    // Must be set before the line is sent. The test also fails if this warning never comes.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("emulator: skipped a line: not a JSON object"));
    emulator->write(kPlug.mid(20) + "\n{oops\n");
    QVERIFY(testsupport::waitProcessingEvents([&] { return bus.enumerate().size() == 1; }));
    const auto info = bus.enumerate().front();
    QVERIFY(info.product == u"Orvalin");
    QCOMPARE(info.outputReportLength, std::uint16_t{33});
    // One plug makes one notice; the half line and the malformed line made none.
    QCOMPARE(changes.count(), 1);

    // The tool writes an output report: the emulator hears it under its own id.
    auto conn = testsupport::openPath(bus, info.path);
    QVERIFY(conn);
    const auto out = bytes({1, 3, 0});
    QCOMPARE(testsupport::writeWithin(*conn, out.data(), out.size()), 3);
    QVERIFY(testsupport::waitProcessingEvents([&] { return emulator->canReadLine(); }));
    // The three bytes arrive as written, not padded to the device's output length of 33.
    QCOMPARE(emulator->readLine(), hidlink::formatOutputLine("d1", out));

    // The emulator answers with an input report; an unknown id is skipped with a message.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unknown device \"d9\""));
    // The unknown id comes first, so the report that follows also shows that the bridge goes on
    // after a skipped line.
    emulator->write(R"({"type":"input","id":"d9","report":"01"})"
                    "\n"
                    R"({"type":"input","id":"d1","report":"0103FF"})"
                    "\n");
    std::uint8_t buf[65] = {};
    int got = 0;
    // A time of 0 makes each read a single look, and events are processed between looks so that
    // the bridge can receive the line.
    QVERIFY(testsupport::waitProcessingEvents(
        [&] { return (got = testsupport::readWithin(*conn, buf, 65, 0)) != 0; }));
    QCOMPARE(std::vector<std::uint8_t>(buf, buf + got), bytes({1, 3, 0xFF}));

    // Closing the socket unplugs the emulator's devices.
    emulator->disconnectFromServer();
    QVERIFY(testsupport::waitProcessingEvents([&] { return gone.count() == 1; }));
    // Checked without a further wait: the devices must be gone by the time the disconnection has
    // been seen.
    QVERIFY(bus.enumerate().empty());
    QCOMPARE(changes.count(), 2);
    // The connection opened earlier outlives its device, and reading from it now fails with -1
    // rather than giving 0 for nothing yet.
    QCOMPARE(testsupport::readWithin(*conn, buf, 65, 0), -1);
}

// The bus calls its output observer on the writer's thread: a bridge destroyed meanwhile must
// never be reached (run under the sanitizers to see a use after free).
void TestEmulatorBridge::bridgeDestroyedWhileAWriterReportsToIt() {
    VirtualBus bus;
    const std::string id = bus.plug(hidlink::VirtualDevice{});
    auto conn = testsupport::openPath(bus, id);
    std::atomic<bool> stop{false};
    std::atomic<int> writes{0};
    std::thread writer([&] {
        const auto report = bytes({1, 2, 3});
        while (!stop) {
            conn->writeNow(report.data(), report.size());
            ++writes;
        }
    });
    for (int i = 0; i < 200; ++i) {
        auto bridge = std::make_unique<EmulatorBridge>(bus);
        const int before = writes;
        // Waits for three more counted writes. With 10 before, it waits for 13: write 11 may have
        // begun before the bridge was made, but 12 and 13 ran with it in place.
        testsupport::waitSleeping([&] { return writes > before + 2; });
        // The writer is not paused here, so the destruction can fall in the middle of a report to
        // the bridge.
        bridge.reset();
        QCoreApplication::processEvents(); // what was posted to the gone bridge is dropped
    }
    // The writer ends only on this flag, so it is set before the join. No check that could leave
    // the function stands between the thread's start and its join, since destroying a joinable
    // thread ends the program.
    stop = true;
    writer.join();
    // 200 rounds of at least three writes make 600 when no wait times out, so the bound leaves
    // some room.
    QVERIFY(writes > 400);
}

QTEST_GUILESS_MAIN(TestEmulatorBridge)
#include "test_emulator_bridge.moc"
