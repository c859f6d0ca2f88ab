// How the window finds the display among the HID devices and moves reports to and from it.
#include "support/window/window_fixture.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

using testsupport::listed;
using testsupport::reportOf;
using testsupport::WindowFixture;

namespace {

// Status panel texts are compared in English, so the tests start from this setting. Picking entry
// 0 of the language list switches to Polish.
const char* const kEnglish = "[Options]\nLanguage=1\n";

// Sets just the product string and the access flag; the other fields keep the defaults of
// VirtualDevice. The tests that care about IDs or report lengths set those fields themselves.
hidlink::VirtualDevice device(std::u16string product, bool readWrite = true) {
    hidlink::VirtualDevice s;
    s.product = std::move(product);
    s.readWrite = readWrite;
    return s;
}

} // namespace

// Each test plugs virtual devices into a bus and then looks at three separate results: the rows of
// ListBox1, CurrentDevice with its data handler, and the Connected flag with the two status
// panels. They can differ: a display without access is listed and current, yet not connected.
// Reports sent by the window are read back from the bus by device path.
class DeviceLinkTest : public QObject {
    Q_OBJECT
private slots:
    // Builds the window by hand instead of through the fixture, so that the spy can be attached
    // before the event loop first runs.
    void noDeviceAtStart() {
        testsupport::ErrorBoxes boxes;
        QTemporaryDir dir;
        // Locals are destroyed in reverse order, so the directory and the bus declared here
        // outlive the window built on them.
        hidlink::VirtualBus bus;
        app::WindowOptions options;
        options.iniFileName = dir.filePath("config.ini");
        app::TFMain w(bus, options);
        // The spy exists only after the constructor has returned. The wait can succeed only if the
        // first device change is signalled later, from the event loop; one emitted inside the
        // constructor would be missed.
        QSignalSpy changes(w.JvHidDeviceController1, &hidlink::DeviceController::deviceChange);
        QVERIFY(changes.wait(2000));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(w.ListBox1->count(), 0);
        // An empty first listing leaves both panels blank: neither the refresh message nor
        // "Disconnected" appears until a device has been seen.
        QVERIFY(w.StatusBar->panelText(0).isEmpty());
        QVERIFY(w.StatusBar->panelText(1).isEmpty());
        QVERIFY(!w.Connected);
    }

    void onlyTheDisplay() {
        WindowFixture f(kEnglish);
        f.plug();
        app::TFMain& w = f.window();
        QCOMPARE(listed(w), QStringList{"Orvalin"});
        QCOMPARE(w.StatusBar->panelText(0), QStringLiteral("Device list refresh"));
        QCOMPARE(w.StatusBar->panelText(1), QStringLiteral("Connected"));
        QVERIFY(w.Connected);
        QVERIFY(w.CurrentDevice != nullptr && w.CurrentDevice->hasDataHandler());
    }

    // An empty product string makes the row fall back to the IDs, written as four upper-case hex
    // digits with leading zeros: 0xAB becomes 00AB.
    void deviceWithoutProductStringIsLabelledByIds() {
        WindowFixture f(kEnglish);
        hidlink::VirtualDevice s = device(u"");
        s.vendorId = 0xAB;
        s.productId = 0x1C;
        f.plug(s);
        QCOMPARE(listed(f.window()), QStringList{"Device VID=00AB PID=001C"});
        QVERIFY(!f.window().Connected);
    }

    // Each name is close to "Orvalin" but not equal to it, so matching that ignored case, trimmed
    // blanks or compared prefixes would fail one row. The device is still listed under its own
    // name.
    void onlyTheExactProductStringIsTheDisplay_data() {
        QTest::addColumn<QString>("product");
        QTest::newRow("lower case") << "orvalin";
        QTest::newRow("upper case") << "ORVALIN";
        QTest::newRow("trailing blank") << "Orvalin ";
        QTest::newRow("prefix") << "Orvali";
    }
    void onlyTheExactProductStringIsTheDisplay() {
        QFETCH(QString, product);
        WindowFixture f(kEnglish);
        f.plug(device(product.toStdU16String()));
        QCOMPARE(listed(f.window()), QStringList{product});
        QVERIFY(!f.window().Connected);
        QVERIFY(f.window().CurrentDevice == nullptr);
    }

    void twoDisplaysTheLaterOneWins() {
        WindowFixture f(kEnglish);
        const std::string first = f.plug();
        const std::string second = f.plug();
        app::TFMain& w = f.window();
        QCOMPARE(listed(w), (QStringList{"Orvalin", "Orvalin"}));
        // The list item carries its device as a QObject pointer in the user role. The static cast
        // relies on that object being a HidDevice, since nothing checks it at run time.
        auto* firstDev = static_cast<hidlink::HidDevice*>(
            w.ListBox1->item(0)->data(Qt::UserRole).value<QObject*>());
        auto* secondDev = static_cast<hidlink::HidDevice*>(
            w.ListBox1->item(1)->data(Qt::UserRole).value<QObject*>());
        QCOMPARE(w.CurrentDevice, secondDev);
        QVERIFY(secondDev->hasDataHandler());
        // The earlier display must lose its handler when the later one is taken, otherwise input
        // from both would reach the window.
        QVERIFY(!firstDev->hasDataHandler());
        w.BitBtn2Click();
        QCOMPARE(f.takeWritten(second).size(), std::size_t(1));
        QVERIFY(f.takeWritten(first).empty());
    }

    void unplugWithOtherDevicesLeft() {
        WindowFixture f(kEnglish);
        f.plug(device(u"Keyboard"));
        const std::string display = f.plug();
        f.unplug(display);
        app::TFMain& w = f.window();
        QCOMPARE(listed(w), QStringList{"Keyboard"});
        QCOMPARE(w.StatusBar->panelText(1), QStringLiteral("Disconnected"));
        QVERIFY(!w.Connected);
        // The click comes after the display is gone and must neither crash on the old device nor
        // write to its path.
        w.BitBtn2Click();
        QVERIFY(f.bus().writtenReports(display).empty());
    }

    void unplugTheOnlyDeviceThenPlugItAgain() {
        WindowFixture f(kEnglish);
        const std::string display = f.plug();
        app::TFMain& w = f.window();
        // A known text in panel 0 shows that losing the last device changes only panel 1. Plugging
        // a device in would replace it with the refresh message.
        w.StatusBar->setPanelText(0, "earlier message");
        f.unplug(display);
        QCOMPARE(w.ListBox1->count(), 0);
        QCOMPARE(w.StatusBar->panelText(1), QStringLiteral("Disconnected"));
        QCOMPARE(w.StatusBar->panelText(0), QStringLiteral("earlier message"));
        QVERIFY(!w.Connected);
        f.plug();
        QVERIFY(w.Connected);
        QCOMPARE(w.StatusBar->panelText(1), QStringLiteral("Connected"));
    }

    void anotherDeviceComingAndGoingRebuildsEverything() {
        WindowFixture f(kEnglish);
        const std::string display = f.plug();
        const std::string mouse = f.plug(device(u"Mouse"));
        app::TFMain& w = f.window();
        QCOMPARE(listed(w), (QStringList{"Orvalin", "Mouse"}));
        QVERIFY(w.Connected);
        f.unplug(mouse);
        QCOMPARE(listed(w), QStringList{"Orvalin"});
        QVERIFY(w.Connected);
        // The mouse leaving rebuilds the list and the link, so a real command is sent to prove
        // that the display is still reachable, not merely shown as connected.
        w.BitBtn4Click();
        QCOMPARE(f.takeWritten(display).size(), std::size_t(1));
    }

    void displayWithoutReadWriteAccess() {
        WindowFixture f(kEnglish);
        const std::string display = f.plug(device(u"Orvalin", false));
        app::TFMain& w = f.window();
        QCOMPARE(listed(w), QStringList{"Orvalin"});
        QVERIFY(w.CurrentDevice != nullptr);
        QVERIFY(!w.CurrentDevice->hasDataHandler());
        QCOMPARE(w.StatusBar->panelText(1), QStringLiteral("Disconnected"));
        QVERIFY(!w.Connected);
        w.BitBtn2Click();
        QVERIFY(f.bus().writtenReports(display).empty());

        // The connection panel says why, naming the node, in the active language.
        const QString node = QString::fromStdString(w.CurrentDevice->path());
        QCOMPARE(w.StatusBar->panel(1)->toolTip(),
                 QStringLiteral("No read/write access to %1. Install the display's udev rule "
                                "(70-tarvik.rules) and run \"udevadm trigger\".")
                     .arg(node));
        // Changing the index only moves the selection here, so the signal of a user's pick is
        // emitted as well. The tooltip must then be rebuilt in the new language without any device
        // change.
        w.siLangCombo1->setCurrentIndex(0);
        emit w.siLangCombo1->languagePicked(0);
        QVERIFY(w.StatusBar->panel(1)->toolTip().startsWith("Brak dostępu"));
        f.unplug(display);
        QVERIFY(w.StatusBar->panel(1)->toolTip().isEmpty());
    }

    // One byte of every report is the report ID, so a 33-byte report has room for 32 payload bytes
    // and a 60-byte payload is cut to that. With 65 bytes all 60 fit and four zeros follow.
    void sendCommandFrames_data() {
        QTest::addColumn<int>("payloadLength");
        QTest::addColumn<int>("reportLength");
        QTest::addColumn<int>("payloadBytesSent");
        QTest::newRow("1 byte, 65") << 1 << 65 << 1;
        QTest::newRow("60 bytes, 65") << 60 << 65 << 60;
        QTest::newRow("1 byte, 33") << 1 << 33 << 1;
        QTest::newRow("60 bytes, 33") << 60 << 33 << 32;
    }
    void sendCommandFrames() {
        QFETCH(int, payloadLength);
        QFETCH(int, reportLength);
        QFETCH(int, payloadBytesSent);
        WindowFixture f(kEnglish);
        hidlink::VirtualDevice s;
        s.outputReportLength = std::uint16_t(reportLength);
        const std::string display = f.plug(s);
        std::vector<std::uint8_t> payload(payloadLength);
        for (int i = 0; i < payloadLength; ++i) {
            // The values run from 0x80 to at most 0xBB, all distinct and none zero, so a shifted
            // byte or a missing zero in the padding shows up.
            payload[i] = std::uint8_t(0x80 + i);
        }
        f.window().SendCommand(payload.data(), std::uint32_t(payload.size()));
        std::vector<std::uint8_t> expected(reportLength, 0);
        expected[0] = 1;
        std::copy_n(payload.begin(), payloadBytesSent, expected.begin() + 1);
        QCOMPARE(f.takeWritten(display), std::vector<std::vector<std::uint8_t>>{expected});
    }

    void inputReportLandsInRxBufferKeepingItsTail() {
        WindowFixture f(kEnglish);
        const std::string display = f.plug();
        app::TFMain& w = f.window();
        // The marker 0xAA (170) occurs nowhere in the report sent below, so each byte still
        // holding it was not overwritten.
        std::fill(w.RxBuffer.begin(), w.RxBuffer.end(), 0xAA);
        std::vector<std::uint8_t> report(65);
        for (std::size_t i = 0; i < report.size(); ++i) {
            report[i] = std::uint8_t(i);
        }
        report[1] = 200; // a response code that changes nothing
        f.answer(display, report);
        QCOMPARE(w.RxBuffer[0], std::uint8_t(200));
        // The report ID is dropped, which moves everything down by one: RxBuffer[1] holds
        // report[2], and RxBuffer[63] holds report[64], the last byte.
        for (std::size_t i = 1; i < 64; ++i) {
            QCOMPARE(w.RxBuffer[i], std::uint8_t(i + 1));
        }
        for (std::size_t i = 64; i < w.RxBuffer.size(); ++i) {
            QCOMPARE(w.RxBuffer[i], std::uint8_t(0xAA));
        }
    }

    void anyReportIdIsHandledAlike() {
        WindowFixture f(kEnglish);
        const std::string display = f.plug();
        auto report = reportOf({5});
        report[0] = 7; // report ID 7, response 5
        f.answer(display, report);
        QCOMPARE(f.window().StatusBar->panelText(0), QStringLiteral("Contrast saved"));
    }

    // Reports keep coming from another thread while the window closes: none may reach the
    // window once it is being destroyed, and closing must not hang.
    void windowDestroyedWhileReportsStreamIn() {
        // Held by pointer so that the test decides when the fixture goes: the sender thread uses
        // its bus and must be joined first.
        auto f = std::make_unique<WindowFixture>(kEnglish);
        const std::string display = f->plug();
        int handled = 0;
        int handledWhileGoing = 0;
        bool going = false;
        QObject::connect(&f->window(), &app::TFMain::responseHandled, [&] {
            ++handled;
            handledWhileGoing += going ? 1 : 0;
        });
        std::atomic<bool> streaming{true};
        std::thread sender([&] {
            for (int i = 0; streaming; ++i) {
                // The second byte runs from 2 to 91, which stays inside the 2 to 100 range of the
                // contrast bar.
                f->bus().deliverInput(display, reportOf({6, std::uint8_t(2 + i % 90)}));
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
        // Waiting for 20 handled reports makes sure that the stream is really flowing when the
        // window closes; otherwise the test could pass with nothing in transit.
        QVERIFY(QTest::qWaitFor([&] { return handled >= 20; }, 10000));
        going = true;
        f->closeWindow(); // must neither hang nor deliver to the destroyed window
        // Runs whatever events closing has left in the queue, so that a late delivery is counted
        // before the check.
        QCoreApplication::processEvents();
        streaming = false;
        sender.join();
        QCOMPARE(handledWhileGoing, 0);
        f.reset();
    }
};

QTEST_MAIN(DeviceLinkTest)
#include "test_device_link.moc"
