// The window's design faces on Windows: where Tahoma or Segoe UI is missing (a Wine prefix
// without Wine's own Tahoma, as the tests' prefix is), the window is drawn in an installed sans
// serif face, not in the serif face the system offers for an unknown name.
#include "app/application.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

class DesignFontsTest : public QObject {
    Q_OBJECT
private slots:
    void drawnInAnInstalledSansFace_data() {
        QTest::addColumn<QString>("design");
        QTest::newRow("Tahoma") << "Tahoma";
        QTest::newRow("Segoe UI") << "Segoe UI";
    }
    void drawnInAnInstalledSansFace() {
        QFETCH(QString, design);
        app::loadDesignFonts();
        QFont font(design);
        font.setPixelSize(11);
        const QString drawn = QFontInfo(font).family();
        qInfo("%s is drawn in %s", qPrintable(design), qPrintable(drawn));
        const QStringList sans = {design,
                                  "Segoe UI",
                                  "Arial",
                                  "Verdana",
                                  "Liberation Sans",
                                  "DejaVu Sans",
                                  "Noto Sans",
                                  "Microsoft Sans Serif"};
        QVERIFY2(sans.contains(drawn, Qt::CaseInsensitive), qPrintable(drawn));
        QVERIFY(QFontDatabase::families().contains(drawn, Qt::CaseInsensitive));
    }
};

QTEST_MAIN(DesignFontsTest)
#include "test_design_fonts_windows.moc"
