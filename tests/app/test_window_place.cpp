// Where the window opens: a remembered position against the screens found at start-up.
#include "app/window_place.h"

#include <QTest>

// QTest::addColumn and QFETCH carry values as QVariant, so the vector type must be known to the
// meta-type system before a column can hold it.
Q_DECLARE_METATYPE(std::vector<app::ScreenArea>)

namespace {

// On a 1024x768 screen this size leaves 1024 - 665 = 359 as the largest left and 768 - 537 = 231
// as the largest top, the two numbers that recur in the rows below.
const QSize kWindow(665, 537);

// A panel takes its height off the top of the usable area while the bottom edge stays: with
// panelTop 30, a 768 high screen keeps 738 rows starting at y = 30.
app::ScreenArea screen(int left, int top, int width, int height, int panelTop = 0) {
    const QRect whole(left, top, width, height);
    return {whole, whole.adjusted(0, panelTop, 0, 0)};
}

} // namespace

class WindowPlaceTest : public QObject {
    Q_OBJECT
private slots:
    void place_data() {
        using Screens = std::vector<app::ScreenArea>;
        QTest::addColumn<Screens>("screens");
        QTest::addColumn<QPoint>("remembered");
        QTest::addColumn<QPoint>("expected");
        const app::ScreenArea single = screen(0, 0, 1024, 768);
        const app::ScreenArea right = screen(1024, 0, 1024, 768);
        QTest::newRow("fits") << Screens{single} << QPoint(200, 100) << QPoint(200, 100);
        QTest::newRow("fits to the last pixel")
            << Screens{single} << QPoint(359, 231) << QPoint(359, 231);
        QTest::newRow("off every screen")
            << Screens{single} << QPoint(-3000, 5000) << QPoint(0, 231);
        QTest::newRow("partly off the right edge")
            << Screens{single} << QPoint(900, 100) << QPoint(359, 100);
        QTest::newRow("one pixel above and left")
            << Screens{single} << QPoint(-1, -1) << QPoint(0, 0);
        QTest::newRow("under a panel at the top")
            << Screens{screen(0, 0, 1024, 768, 30)} << QPoint(100, 10) << QPoint(100, 30);
        QTest::newRow("across two monitors side by side")
            << Screens{single, right} << QPoint(900, 100) << QPoint(900, 100);
        // The two screens end at x = 2048, so the left edge is pulled back to 2048 - 665 = 1383.
        QTest::newRow("partly off the second monitor")
            << Screens{single, right} << QPoint(1900, 100) << QPoint(1383, 100);
        QTest::newRow("on a monitor that is gone")
            << Screens{single} << QPoint(1200, 100) << QPoint(359, 100);
        // The order of the list matters: the screen at x = 1024 comes first, so a position that
        // touches no screen is brought to that one and not to the one at x = 0.
        QTest::newRow("off every screen, primary on the right")
            << Screens{right, single} << QPoint(-3000, 5000) << QPoint(1024, 231);
        // The top left corner (900, 500) lies on the shorter screen, and the window is fitted
        // there, although more of its area lies over the taller one.
        QTest::newRow("below the shorter of two monitors")
            << Screens{single, screen(1024, 0, 1280, 1024)} << QPoint(900, 500) << QPoint(359, 231);
        // 640 - 665 is negative, so the top left corner wins over the bottom right one and the
        // window starts at the screen's origin.
        QTest::newRow("screen smaller than the window")
            << Screens{screen(0, 0, 640, 480)} << QPoint(100, 100) << QPoint(0, 0);
        QTest::newRow("screen lower than the window")
            << Screens{screen(0, 0, 1024, 500)} << QPoint(900, 100) << QPoint(359, 0);
        QTest::newRow("no screen") << Screens{} << QPoint(-3000, 5000) << QPoint(-3000, 5000);
    }

    void place() {
        QFETCH(std::vector<app::ScreenArea>, screens);
        QFETCH(QPoint, remembered);
        QFETCH(QPoint, expected);
        QCOMPARE(app::placeOnScreens(remembered, kWindow, screens), expected);
    }

    // The window's size against the room on its screen (frame and panels taken off), with
    // scroll bars 16 pixels thick.
    void scrolledSize_data() {
        QTest::addColumn<QSize>("room");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("fits") << QSize(1024, 738) << kWindow;
        QTest::newRow("fits to the last pixel") << kWindow << kWindow;
        // One missing row brings a vertical bar, which widens the window by its thickness: 665 +
        // 16 = 681.
        QTest::newRow("one pixel too low") << QSize(1024, 536) << QSize(681, 536);
        QTest::newRow("1366x768 at 150 %") << QSize(910, 512) << QSize(681, 512);
        QTest::newRow("too narrow") << QSize(600, 768) << QSize(600, 553);
        // The vertical bar asks for 681 columns where 670 exist, so a horizontal bar is needed as
        // well and the window takes the whole room.
        QTest::newRow("too low, and the bar makes it too narrow")
            << QSize(670, 500) << QSize(670, 500);
        // The same chain the other way round: the horizontal bar asks for 537 + 16 = 553 rows,
        // more than the 540 there are.
        QTest::newRow("too narrow, and the bar makes it too low")
            << QSize(600, 540) << QSize(600, 540);
        QTest::newRow("smaller both ways") << QSize(640, 480) << QSize(640, 480);
    }

    void scrolledSize() {
        QFETCH(QSize, room);
        QFETCH(QSize, expected);
        QCOMPARE(app::scrolledSize(kWindow, room, 16), expected);
    }
};

QTEST_APPLESS_MAIN(WindowPlaceTest)
#include "test_window_place.moc"
