// A start that finds no config.ini, only what a replacement that stopped half way kept beside
// it (the new text and the old file): the window gives the new text the name again instead of
// writing its start values, so it opens where it was and in the language it had.
#include "support/files.h"
#include "support/window/window_fixture.h"

#include <QFile>
#include <QtTest>

using testsupport::readBytes;
using testsupport::writeBytes;

class KeptCopyTest : public QObject {
    Q_OBJECT
private slots:
    void startTakesBackTheKeptCopy() {
        testsupport::ErrorBoxes boxes;
        QTemporaryDir dir;
        const QByteArray kept = "[Options]\r\nScreenTop=40\r\nScreenLeft=30\r\nLanguage=1\r\n";
        QVERIFY(writeBytes(dir.filePath(".config.ini.a1B2c3.old"),
                           "[Options]\r\nScreenTop=5\r\nScreenLeft=5\r\nLanguage=0\r\n"));
        QVERIFY(writeBytes(dir.filePath(".config.ini.a1B2c3"), kept));
        hidlink::VirtualBus bus;
        app::WindowOptions options;
        options.iniFileName = dir.filePath(QStringLiteral("config.ini"));
        app::TFMain w(bus, options);
        QCOMPARE(readBytes(options.iniFileName), kept);
        QCOMPARE(w.siLangCombo1->currentIndex(), 1);
        QCOMPARE(w.pos(), QPoint(30, 40));
        QVERIFY(boxes.texts.isEmpty());
    }
};

QTEST_MAIN(KeptCopyTest)
#include "test_kept_copy_windows.moc"
