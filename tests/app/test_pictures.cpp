// The button pictures and the flags drawn for the screen's pixel ratio: at 125, 150 and 200 %
// they have the screen's pixels (not a 16-pixel bitmap enlarged), and the window's buttons and
// language picker show them so.
#include "app/pictures.h"
#include "i18n/ui/language_combo.h"
#include "support/window/window_fixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <optional>

using testsupport::WindowFixture;

Q_DECLARE_METATYPE(std::function<QIcon()>)

namespace {

const char* const kEnglish = "[Options]\nLanguage=1\n";

// Where the picture lies, pixel for pixel, inside the image; none when it is not there.
std::optional<QPoint> find(const QImage& image, const QImage& picture) {
    const QImage big = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage small = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y + small.height() <= big.height(); ++y) {
        for (int x = 0; x + small.width() <= big.width(); ++x) {
            bool same = true;
            for (int py = 0; same && py < small.height(); ++py) {
                for (int px = 0; same && px < small.width(); ++px) {
                    const QRgb s = small.pixel(px, py);
                    // Transparent pixels of the picture show what is behind it.
                    same = qAlpha(s) < 255 || big.pixel(x + px, y + py) == s;
                }
            }
            if (same) {
                return QPoint(x, y);
            }
        }
    }
    return std::nullopt;
}

// The widget as the screen shows it.
QImage shown(QWidget* w) {
    return w->grab().toImage();
}

} // namespace

class PicturesTest : public QObject {
    Q_OBJECT
private slots:
    void sizesAtEachRatio_data() {
        QTest::addColumn<std::function<QIcon()>>("picture");
        QTest::addColumn<QSize>("room");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("pixels");
        const std::pair<const char*, std::function<QIcon()>> buttons[] = {
            {"save", app::savePicture}, {"read", app::readPicture}};
        for (const auto& [name, picture] : buttons) {
            QTest::addRow("%s at 100 %%", name)
                << picture << QSize(16, 16) << QSize(16, 16) << 1.0 << QSize(16, 16);
            QTest::addRow("%s at 125 %%", name)
                << picture << QSize(16, 16) << QSize(16, 16) << 1.25 << QSize(20, 20);
            QTest::addRow("%s at 150 %%", name)
                << picture << QSize(16, 16) << QSize(16, 16) << 1.5 << QSize(24, 24);
            QTest::addRow("%s at 200 %%", name)
                << picture << QSize(16, 16) << QSize(16, 16) << 2.0 << QSize(32, 32);
        }
        const std::function<QIcon()> pl = i18n::polishFlag, en = i18n::englishFlag;
        const QSize room(19, 12);
        QTest::newRow("Polish flag at 100 %")
            << pl << room << QSize(18, 12) << 1.0 << QSize(18, 12);
        QTest::newRow("Polish flag at 150 %")
            << pl << room << QSize(18, 12) << 1.5 << QSize(27, 18);
        QTest::newRow("Polish flag at 200 %")
            << pl << room << QSize(18, 12) << 2.0 << QSize(36, 24);
        QTest::newRow("English flag at 100 %") << en << room << room << 1.0 << QSize(19, 12);
        QTest::newRow("English flag at 125 %") << en << room << room << 1.25 << QSize(24, 15);
        QTest::newRow("English flag at 200 %") << en << room << room << 2.0 << QSize(38, 24);
    }
    void sizesAtEachRatio() {
        QFETCH(std::function<QIcon()>, picture);
        QFETCH(QSize, room);
        QFETCH(QSize, size);
        QFETCH(qreal, ratio);
        QFETCH(QSize, pixels);
        const QIcon icon = picture();
        QCOMPARE(icon.actualSize(room), size);
        const QPixmap pm = icon.pixmap(size, ratio);
        QCOMPARE(pm.size(), pixels);
        QCOMPARE(pm.devicePixelRatio(), ratio);
        if (ratio > 1) {
            // Drawn anew, not the picture at 100 % enlarged.
            const QImage enlarged = icon.pixmap(size, 1.0).toImage().scaled(
                pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QVERIFY(pm.toImage().convertToFormat(enlarged.format()) != enlarged);
        }
    }

    // The buttons and the language picker, shown on a screen of 200 % (the test runs at that
    // scale), show the pictures drawn for 200 %, pixel for pixel.
    void windowShowsThePicturesAt200Percent() {
        WindowFixture f(kEnglish);
        app::TFMain& w = f.window();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.devicePixelRatio(), 2.0);
        const QImage save = app::savePicture().pixmap(QSize(16, 16), 2.0).toImage();
        const QImage read = app::readPicture().pixmap(QSize(16, 16), 2.0).toImage();
        QVERIFY(find(shown(w.BitBtn1), save));
        QVERIFY(find(shown(w.BitBtn2), read));
        QVERIFY(find(shown(w.BitBtn5), save));
        QVERIFY(find(shown(w.BitBtn6), read));

        const QImage english = i18n::englishFlag().pixmap(QSize(19, 12), 2.0).toImage();
        const QImage polish = i18n::polishFlag().pixmap(QSize(18, 12), 2.0).toImage();
        w.siLangCombo1->setCurrentIndex(1);
        QVERIFY(find(shown(w.siLangCombo1), english));
        w.siLangCombo1->setCurrentIndex(0);
        QVERIFY(find(shown(w.siLangCombo1), polish));

        // An entry of the open list, as its delegate paints it.
        QAbstractItemView* list = w.siLangCombo1->view();
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = QRect(0, 0, 120, 16);
        QImage entry(option.rect.size() * 2, QImage::Format_ARGB32_Premultiplied);
        entry.setDevicePixelRatio(2.0);
        {
            QPainter p(&entry);
            list->itemDelegate()->paint(&p, option, w.siLangCombo1->model()->index(1, 0));
        }
        QCOMPARE(find(entry, english), std::optional<QPoint>(QPoint(2, 4)));
    }
};

// The whole test runs on a screen of 200 %; the pictures' sizes are asked for each ratio.
int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    PicturesTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_pictures.moc"
