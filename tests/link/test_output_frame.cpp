/*
 * Checks buildOutputFrame against a table of payload sizes and report lengths. Each row gives the
 * exact frame wanted: a report ID byte of 1, as much payload as fits, then zeros up to the report
 * length, with the whole frame held to 256 bytes. Payloads and expected frames come from the two
 * helpers, so a row states only sizes.
 */
#include "link/devices/output_frame.h"

#include <QtTest>

#include <numeric>
#include <vector>

using hidlink::buildOutputFrame;

class TestOutputFrame : public QObject {
    Q_OBJECT
private slots:
    void frame_data();
    void frame();
};

namespace {

QByteArray payloadOf(int n) {
    QByteArray p(n, 0);
    for (int i = 0; i < n; ++i) {
        p[i] = static_cast<char>(0x10 + i % 200); // never zero: fill and payload differ
    }
    return p;
}

// The frame's total length is 1 + payload + zeros, so a row for length 65 with 1 payload byte
// needs 63 zeros.
QByteArray frameOf(const QByteArray& payloadPart, int zeros) {
    return QByteArray(1, 1) + payloadPart + QByteArray(zeros, 0);
}

} // namespace

void TestOutputFrame::frame_data() {
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("reportLength");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray one = payloadOf(1);
    const QByteArray sixty = payloadOf(60);
    QTest::newRow("1 byte, L 65") << one << 65 << frameOf(one, 63);
    QTest::newRow("60 bytes, L 65") << sixty << 65 << frameOf(sixty, 4);
    QTest::newRow("1 byte, L 33") << one << 33 << frameOf(one, 31);
    QTest::newRow("60 bytes, L 33: payload cut") << sixty << 33 << frameOf(sixty.left(32), 0);
    QTest::newRow("no payload, L 65") << QByteArray() << 65 << frameOf({}, 64);
    // Length 0 leaves no room even for the report ID, so the frame is empty.
    QTest::newRow("L 0: nothing to write") << sixty << 0 << QByteArray();
    QTest::newRow("L 1: report ID only") << sixty << 1 << QByteArray(1, 1);
    QTest::newRow("L 300 capped at 256") << sixty << 300 << frameOf(sixty, 195);
    const QByteArray long300 = payloadOf(300);
    QTest::newRow("300 bytes, L 300: frame full")
        << long300 << 300 << frameOf(long300.left(255), 0);
    // The largest length a uint16_t holds still gives 256 bytes: 1 + 1 + 254.
    QTest::newRow("L 65535") << one << 65535 << frameOf(one, 254);
}

void TestOutputFrame::frame() {
    QFETCH(QByteArray, payload);
    QFETCH(int, reportLength);
    QFETCH(QByteArray, expected);

    // The payload on the heap with its exact size, so that a read past it is caught.
    const std::vector<std::uint8_t> heapPayload(payload.begin(), payload.end());
    const auto f = buildOutputFrame(heapPayload.data(), heapPayload.size(),
                                    static_cast<std::uint16_t>(reportLength));

    // QCOMPARE leaves the function on a mismatch, so the bytes below are read only when the length
    // is the expected one.
    QCOMPARE(f.length, static_cast<std::size_t>(expected.size()));
    const QByteArray written(reinterpret_cast<const char*>(f.bytes.data()),
                             static_cast<qsizetype>(f.length));
    QCOMPARE(written, expected);
}

QTEST_GUILESS_MAIN(TestOutputFrame)
#include "test_output_frame.moc"
