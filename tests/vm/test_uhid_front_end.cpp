// The uhid front end's pure parts: the report descriptor it gives the kernel, the events it
// writes, its answers to the kernel's events, its options and how it finds its hidraw node.
#include "link/linux/report_descriptor.h"
#include "sim/simulated_display.h"
#include "uhid/uhid_descriptor.h"
#include "uhid/uhid_events.h"
#include "uhid/uhid_node.h"
#include "uhid/uhid_options.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

// Exercises the uhid helpers without a kernel device. Events are built in memory, passed to the
// code under test, and what comes back is compared field by field. The expected report bytes come
// from a simulated display in its starting state, so they follow the model instead of being
// written out here. Options and uevent text are parsed from strings, and the node search runs on a
// temporary tree in place of sysfs and /dev.
Q_DECLARE_METATYPE(std::vector<std::uint8_t>)

namespace {

// Zeroes the whole union, so fields and data bytes that a builder leaves out read as 0.
uhid_event blankEvent(std::uint32_t type) {
    uhid_event ev;
    std::memset(&ev, 0, sizeof ev);
    ev.type = type;
    return ev;
}

// size is given apart from report so that a row can claim more than it holds: {1, 1} with 65
// copies two bytes, and the other 63 are zeros from blankEvent. The report must fit the event's
// data array, since the copy is unchecked.
uhid_event outputEvent(std::vector<std::uint8_t> report, std::uint8_t rtype, std::uint16_t size) {
    uhid_event ev = blankEvent(UHID_OUTPUT);
    std::memcpy(ev.u.output.data, report.data(), report.size());
    ev.u.output.size = size;
    ev.u.output.rtype = rtype;
    return ev;
}

// Unlike outputEvent, the claimed size is the report's own: {1, 6} claims two bytes. The id is
// what the reply has to carry back.
uhid_event setReportEvent(std::uint32_t id, std::uint8_t rtype, std::vector<std::uint8_t> report) {
    uhid_event ev = blankEvent(UHID_SET_REPORT);
    ev.u.set_report.id = id;
    ev.u.set_report.rtype = rtype;
    ev.u.set_report.size = static_cast<std::uint16_t>(report.size());
    std::memcpy(ev.u.set_report.data, report.data(), report.size());
    return ev;
}

uhid_event getReportEvent(std::uint32_t id) {
    uhid_event ev = blankEvent(UHID_GET_REPORT);
    ev.u.get_report.id = id;
    ev.u.get_report.rtype = UHID_FEATURE_REPORT;
    return ev;
}

// One written event, summarised: type, request id and error where it has them, input report.
struct Written {
    std::uint32_t type = 0;
    std::uint32_t id = 0;
    std::uint16_t err = 0;
    std::vector<std::uint8_t> report;
};

// Fields that a type does not use stay zero or empty. Only input2.size bytes are taken, as the
// rest of the data array is not part of the report.
Written summarise(const uhid_event& ev) {
    Written w{ev.type, 0, 0, {}};
    if (ev.type == UHID_INPUT2) {
        w.report.assign(ev.u.input2.data, ev.u.input2.data + ev.u.input2.size);
    } else if (ev.type == UHID_GET_REPORT_REPLY) {
        w.id = ev.u.get_report_reply.id;
        w.err = ev.u.get_report_reply.err;
    } else if (ev.type == UHID_SET_REPORT_REPLY) {
        w.id = ev.u.set_report_reply.id;
        w.err = ev.u.set_report_reply.err;
    }
    return w;
}

// Uses a new model on each call, so the answer depends on this report alone. Callers pass two
// bytes where the events may claim 65 or more, so the rows rely on the model answering both alike.
std::vector<std::uint8_t> modelAnswer(std::vector<std::uint8_t> report) {
    sim::SimulatedDisplay fresh;
    return fresh.handleOutputReport(report.data(), report.size());
}

// The stream does not create directories, so they come first. Empty text still creates an empty
// file, which is how the device nodes are imitated. The temporary stream closes at the end of its
// statement, so the file is complete on return.
void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

} // namespace

// Qt Test runs each private slot, taking rows from the slot of the same name ending in _data where
// there is one. The class has no data members, so no slot depends on another having run.
class TestUhidFrontEnd : public QObject {
    Q_OBJECT
private slots:
    void descriptorGivesTheDisplaysReportLengths() {
        const hidlink::ReportLengths l =
            hidlink::parseReportLengths(uhid::displayReportDescriptor());
        // 65 is the report ID byte plus 64 data bytes.
        QCOMPARE(l.input, 65);
        QCOMPARE(l.output, 65);
        QCOMPARE(l.feature, 0);
        QVERIFY(l.numberedReports);
    }

    void createCarriesIdentityAndDescriptor() {
        uhid::DeviceIdentity id;
        id.product = std::string(uhid::kMaxProductBytes, 'x');
        id.uniq = "tarvik-uhid-1-1";
        id.vendorId = 0xABCD;
        id.productId = 0x0102;
        const uhid_event ev = uhid::makeCreate(id);
        const uhid_create2_req& req = ev.u.create2;
        QCOMPARE(ev.type, std::uint32_t{UHID_CREATE2});
        // The longest name still ends with the zero the kernel relies on.
        QCOMPARE(std::strlen(reinterpret_cast<const char*>(req.name)), uhid::kMaxProductBytes);
        QCOMPARE(reinterpret_cast<const char*>(req.uniq), "tarvik-uhid-1-1");
        QCOMPARE(req.bus, std::uint16_t{BUS_USB});
        QCOMPARE(req.vendor, 0xABCDu);
        QCOMPARE(req.product, 0x0102u);
        const auto rd = uhid::displayReportDescriptor();
        QCOMPARE(req.rd_size, rd.size());
        // The sizes were compared first and a failed QCOMPARE leaves the slot, so this length fits
        // both sides.
        QVERIFY(std::memcmp(req.rd_data, rd.data(), rd.size()) == 0);
        // The bytes written reach exactly to the end of the descriptor.
        QCOMPARE(uhid::wireSize(ev),
                 offsetof(uhid_event, u) + offsetof(uhid_create2_req, rd_data) + rd.size());
    }

    void respondsToKernelEvents_data() {
        // Position in the events array of respondsToKernelEvents; reordering that array means
        // renumbering the rows.
        QTest::addColumn<int>("eventIndex");
        QTest::addColumn<std::vector<std::uint32_t>>("types");
        // The reply id and error are compared only for reply events, and input only for
        // UHID_INPUT2; in other rows they are fillers.
        QTest::addColumn<std::uint32_t>("replyId");
        QTest::addColumn<int>("replyErr");
        QTest::addColumn<std::vector<std::uint8_t>>("input");

        const std::vector<std::uint8_t> readSettings = modelAnswer({1, 1});
        const std::vector<std::uint8_t> readContrast = modelAnswer({1, 6});
        using T = std::vector<std::uint32_t>;
        QTest::newRow("output report answered") << 0 << T{UHID_INPUT2} << 0u << 0 << readSettings;
        QTest::newRow("size beyond the buffer is bounded")
            << 1 << T{UHID_INPUT2} << 0u << 0 << readSettings;
        // The same bytes as the first row with another report type, so only the type can explain
        // the silence.
        QTest::newRow("feature output ignored")
            << 2 << T{} << 0u << 0 << std::vector<std::uint8_t>{};
        QTest::newRow("unknown command unanswered")
            << 3 << T{} << 0u << 0 << std::vector<std::uint8_t>{};
        // The kernel keeps the requester waiting for a reply with its id, so even a refusal has to
        // be sent.
        QTest::newRow("get report refused")
            << 4 << T{UHID_GET_REPORT_REPLY} << 7u << EIO << std::vector<std::uint8_t>{};
        QTest::newRow("set feature refused")
            << 5 << T{UHID_SET_REPORT_REPLY} << 8u << EIO << std::vector<std::uint8_t>{};
        // Events are compared by position: the reply has to come before the input report.
        QTest::newRow("set output settled, then answered")
            << 6 << T{UHID_SET_REPORT_REPLY, UHID_INPUT2} << 9u << 0 << readContrast;
        QTest::newRow("open needs no answer") << 7 << T{} << 0u << 0 << std::vector<std::uint8_t>{};
    }

    void respondsToKernelEvents() {
        QFETCH(int, eventIndex);
        QFETCH(std::vector<std::uint32_t>, types);
        QFETCH(std::uint32_t, replyId);
        QFETCH(int, replyErr);
        QFETCH(std::vector<std::uint8_t>, input);
        const uhid_event events[] = {
            outputEvent({1, 1}, UHID_OUTPUT_REPORT, 65),
            outputEvent({1, 1}, UHID_OUTPUT_REPORT, 0xFFFF),
            outputEvent({1, 1}, UHID_FEATURE_REPORT, 65),
            outputEvent({1, 9}, UHID_OUTPUT_REPORT, 65),
            getReportEvent(7),
            setReportEvent(8, UHID_FEATURE_REPORT, {1, 1}),
            setReportEvent(9, UHID_OUTPUT_REPORT, {1, 6}),
            blankEvent(UHID_OPEN),
        };
        sim::SimulatedDisplay model;
        uhid::Responder responder(model);
        const std::vector<uhid_event> out = responder.respond(events[eventIndex]);
        // Keeps types[i] in range below, and is the whole check for rows that expect no event.
        QCOMPARE(out.size(), types.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            const Written w = summarise(out[i]);
            QCOMPARE(w.type, types[i]);
            if (w.type == UHID_INPUT2) {
                QCOMPARE(w.report, input);
                // The 2 is the size field before the data: a 65-byte answer makes 4 + 2 + 65 = 71
                // bytes.
                QCOMPARE(uhid::wireSize(out[i]), offsetof(uhid_event, u) + 2 + input.size());
            } else {
                QCOMPARE(w.id, replyId);
                QCOMPARE(int{w.err}, replyErr);
            }
        }
    }

    void parsesOptions_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("valid");
        QTest::newRow("none") << QStringList{} << true;
        // The blank after the name has to survive, and hex ids are taken with or without 0x and in
        // either case.
        QTest::newRow("all") << QStringList{"--product",
                                            "Orvalin ",
                                            "--vendor-id",
                                            "0xab",
                                            "--product-id",
                                            "1C",
                                            "--no-access",
                                            "--unplug-after",
                                            "4000",
                                            "--replug-after",
                                            "0",
                                            "--replug-node-mode",
                                            "640",
                                            "--serial",
                                            "SN-0042"}
                             << true;
        QTest::newRow("empty product") << QStringList{"--product", ""} << true;
        // The kernel's name field has 128 bytes, so 128 characters leave no room for the closing
        // zero.
        QTest::newRow("product too long") << QStringList{"--product", QString(128, 'x')} << false;
        // Hex 10000 is 65536, one more than 16 bits hold.
        QTest::newRow("id too large") << QStringList{"--vendor-id", "10000"} << false;
        QTest::newRow("id not hex") << QStringList{"--product-id", "12g"} << false;
        QTest::newRow("negative delay") << QStringList{"--unplug-after", "-1"} << false;
        QTest::newRow("delay too long") << QStringList{"--unplug-after", "3600001"} << false;
        QTest::newRow("value missing") << QStringList{"--unplug-after"} << false;
        QTest::newRow("replug delay alone") << QStringList{"--replug-after", "10"} << true;
        QTest::newRow("mode not octal") << QStringList{"--replug-node-mode", "668"} << false;
        // Octal 1000 is 512, one past 0777.
        QTest::newRow("mode too large") << QStringList{"--replug-node-mode", "1000"} << false;
        QTest::newRow("unknown") << QStringList{"--frobnicate"} << false;
        QTest::newRow("serial longest") << QStringList{"--serial", QString(63, 'S')} << true;
        QTest::newRow("serial too long") << QStringList{"--serial", QString(64, 'S')} << false;
        QTest::newRow("serial empty") << QStringList{"--serial", ""} << false;
        QTest::newRow("serial with blank") << QStringList{"--serial", "SN 1"} << false;
        // In line-based text such as a uevent, the part after the newline would stand as a
        // HID_UNIQ line of its own.
        QTest::newRow("serial with newline") << QStringList{"--serial", "SN\nHID_UNIQ=x"} << false;
        QTest::newRow("serial not ASCII")
            << QStringList{"--serial", QString::fromUtf8("SN\xc3\xa9")} << false;
    }

    void parsesOptions() {
        QFETCH(QStringList, args);
        QFETCH(bool, valid);
        std::vector<std::string> argv;
        for (const QString& a : args) {
            argv.push_back(a.toStdString());
        }
        std::string error;
        const auto o = uhid::parseOptions(argv, &error);
        QCOMPARE(o.has_value(), valid);
        // A refusal has to leave a message, and success has to leave the string empty.
        QCOMPARE(error.empty(), valid);
        // Another valid row with more than two arguments would also be held to these values.
        if (o && args.size() > 2) { // the "all" row
            QCOMPARE(o->identity.product, std::string("Orvalin "));
            QCOMPARE(o->identity.vendorId, 0xAB);
            QCOMPARE(o->identity.productId, 0x1C);
            QVERIFY(o->noAccess);
            QCOMPARE(o->unplugAfterMs, 4000);
            QCOMPARE(o->replugAfterMs, 0);
            QCOMPARE(o->replugNodeMode, 0640);
            QCOMPARE(o->serial, std::string("SN-0042"));
        }
    }

    void matchesUniqExactly_data() {
        QTest::addColumn<QString>("uevent");
        QTest::addColumn<bool>("match");
        QTest::newRow("middle line") << "HID_ID=0003:00001234\nHID_UNIQ=u-1\nMODALIAS=x\n" << true;
        QTest::newRow("last line, no newline") << "HID_NAME=Orvalin\nHID_UNIQ=u-1" << true;
        // Starts with the wanted u-1, so a prefix comparison would wrongly match.
        QTest::newRow("longer uniq") << "HID_UNIQ=u-12\n" << false;
        // The text is there but not at the start of a line, so a plain substring search would
        // wrongly match.
        QTest::newRow("in another key") << "HID_NAME=HID_UNIQ=u-1\n" << false;
        QTest::newRow("absent") << "HID_NAME=Orvalin\n" << false;
    }

    void matchesUniqExactly() {
        QFETCH(QString, uevent);
        QFETCH(bool, match);
        QCOMPARE(uhid::ueventHasUniq(uevent.toStdString(), "u-1"), match);
    }

    void findsItsOwnHidrawNode() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::filesystem::path root = dir.path().toStdString();
        // This device has its node from the start, so a search that ignored the uniq would return
        // hidraw0.
        writeFile(root / "sys/hidraw0/device/uevent", "HID_UNIQ=other\n");
        writeFile(root / "sys/hidraw3/device/uevent", "HID_NAME=Orvalin\nHID_UNIQ=mine\n");
        writeFile(root / "dev/hidraw0", "");
        const std::string sys = (root / "sys").string();
        const std::string dev = (root / "dev").string();
        // Listed in sysfs but no node yet: not found.
        QCOMPARE(uhid::findHidrawNode("mine", sys, dev), std::nullopt);
        writeFile(root / "dev/hidraw3", "");
        QCOMPARE(uhid::findHidrawNode("mine", sys, dev), (root / "dev/hidraw3").string());
        // Both nodes exist by now, so only the uniq can rule them out.
        QCOMPARE(uhid::findHidrawNode("absent", sys, dev), std::nullopt);
    }
};

// Runs on a QCoreApplication, so no display server is needed. The moc output is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestUhidFrontEnd)
#include "test_uhid_front_end.moc"
