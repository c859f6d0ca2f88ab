// A listing of the HID devices that waits 5 s on a device slow to answer (as a stuck USB device
// or a sleeping Bluetooth one does on its product string) leaves the window answering: its
// event loop runs and a click is handled while the listing waits, and the display still comes
// up "Connected" once the listing ends.
#include "support/link/gated_backend.h"
#include "support/window/window_fixture.h"

#include <QFile>
#include <QTest>
#include <QTimer>

class SlowListingTest : public QObject {
    Q_OBJECT
private slots:
    void windowAnswersWhileListingWaits() {
        testsupport::ErrorBoxes boxes;
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("config.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Options]\nLanguage=1\n");
        f.close();
        hidlink::VirtualBus bus;
        testsupport::GatedBackend slow(bus); // its gate stays shut: every listing takes 5 s
        app::WindowOptions options;
        options.iniFileName = ini;
        app::TFMain w(slow, options);
        w.show();
        const hidlink::DeviceController& controller = *w.JvHidDeviceController1;
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isListing(), 10000); // the first listing

        bus.plug({});
        QTRY_VERIFY_WITH_TIMEOUT(slow.listingWaits(), 10000);
        // A click reaches the window through its event loop while the listing still waits.
        QVERIFY(w.mode3_panel->isHidden());
        bool listingWaitedAtClick = false;
        QTimer::singleShot(0, &w, [&] {
            QTest::mouseClick(w.mode3_active, Qt::LeftButton);
            listingWaitedAtClick = slow.listingWaits();
        });
        QTRY_VERIFY_WITH_TIMEOUT(!w.mode3_panel->isHidden(), 10000);
        QVERIFY(listingWaitedAtClick);
        QVERIFY(!w.Connected);

        QTRY_VERIFY_WITH_TIMEOUT(w.Connected, 10000);
        QCOMPARE(w.StatusBar->panelText(1), QStringLiteral("Connected"));
        QVERIFY(boxes.texts.isEmpty());
    }
};

QTEST_MAIN(SlowListingTest)
#include "test_slow_listing.moc"
