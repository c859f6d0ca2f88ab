// Start-up and close of the window: config.ini, the stored position and language, the fixed
// parts of the layout.
#include "support/window/window_fixture.h"

#include <QFile>
#include <QLabel>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

using testsupport::WindowFixture;

namespace {

// Counts how often a name in a folder is stored anew: made (a new file) or renamed onto (a
// replacement). Each is one durable write, with its own file and folder syncs.
class StoredNames {
public:
    explicit StoredNames(const QString& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
    }
    ~StoredNames() { ::close(fd_); }
    StoredNames(const StoredNames&) = delete;
    StoredNames& operator=(const StoredNames&) = delete;

    // How often `name` was stored since the last call.
    int take(const QByteArray& name) {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                count += e->len > 0 && name == e->name ? 1 : 0;
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        return count;
    }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartCreatesConfigAndSpeaksPolish() {
        WindowFixture f;
        QCOMPARE(f.iniText(), QStringLiteral("[Options]\nScreenTop=0\nScreenLeft=0\nLanguage=0\n"));
        app::TFMain& w = f.window();
        QCOMPARE(w.pos(), QPoint(0, 0));
        QCOMPARE(w.siLang1.activeLanguage(), 1);
        QCOMPARE(w.siLangCombo1->currentText(), QStringLiteral("Polski"));
        // "Konfiuracja" is the window's own spelling of its caption, kept exactly.
        QCOMPARE(w.GroupBox1->title(), QStringLiteral("Konfiuracja urządzenia"));
    }

    // The start values of a first start, and position and language at a close, are each
    // stored with one write of config.ini, not one per key.
    void oneWriteAtFirstStartAndAtClose() {
        testsupport::ErrorBoxes boxes;
        QTemporaryDir dir;
        StoredNames stored(dir.path());
        QVERIFY(stored.ok());
        hidlink::VirtualBus bus;
        app::WindowOptions options;
        options.iniFileName = dir.filePath(QStringLiteral("config.ini"));
        auto w = std::make_unique<app::TFMain>(bus, options);
        QCOMPARE(stored.take("config.ini"), 1);
        w->move(30, 20);
        w->siLangCombo1->setCurrentIndex(1);
        QVERIFY(w->close());
        QCOMPARE(stored.take("config.ini"), 1);
        w.reset();
        QFile ini(options.iniFileName);
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), QByteArray("[Options]\nScreenTop=20\nScreenLeft=30\nLanguage=1\n"));
        QVERIFY(boxes.texts.isEmpty());
    }

    void storedValues_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<int>("language");
        QTest::newRow("position and English")
            << QByteArray("[Options]\nScreenTop=100\nScreenLeft=200\nLanguage=1\n")
            << QPoint(200, 100) << 2;
        QTest::newRow("left not a number")
            << QByteArray("[Options]\nScreenTop=7\nScreenLeft=abc\nLanguage=0\n") << QPoint(0, 7)
            << 1;
        QTest::newRow("hexadecimal top")
            << QByteArray("[Options]\nScreenTop=0x64\nScreenLeft=0X0a\nLanguage=0\n")
            << QPoint(10, 100) << 1;
        QTest::newRow("keys missing") << QByteArray("[Other]\nScreenTop=5\n") << QPoint(0, 0) << 2;
        QTest::newRow("language out of range")
            << QByteArray("[Options]\nScreenTop=1\nScreenLeft=2\nLanguage=7\n") << QPoint(2, 1)
            << 2;
        QTest::newRow("language -1") << QByteArray("[Options]\nLanguage=-1\n") << QPoint(0, 0) << 2;
    }

    // The picker always shows the active language; unknown stored languages open in English.
    void storedValues() {
        QFETCH(QByteArray, ini);
        QFETCH(QPoint, position);
        QFETCH(int, language);
        WindowFixture f(ini.constData());
        app::TFMain& w = f.window();
        QCOMPARE(w.pos(), position);
        QCOMPARE(w.siLang1.activeLanguage(), language);
        QCOMPARE(w.siLangCombo1->currentIndex(), language - 1);
        QVERIFY(f.errorBoxes().isEmpty());
    }

    void closeStoresPositionAndLanguageKeepingOtherLines() {
        WindowFixture f("; kept comment\n[Display]\nName=Hall 2\n\n[Options]\nScreenTop=1\n"
                        "Extra=yes\nScreenLeft=2\nLanguage=1\n[Tail]\nA=1\n");
        app::TFMain& w = f.window();
        w.move(300, 40);
        w.siLangCombo1->setCurrentIndex(0);
        emit w.siLangCombo1->languagePicked(0);
        f.closeWindow();
        QCOMPARE(f.iniText(), QStringLiteral("; kept comment\n[Display]\nName=Hall 2\n\n[Options]\n"
                                             "ScreenTop=40\nExtra=yes\nScreenLeft=300\n"
                                             "Language=0\n[Tail]\nA=1\n"));
        WindowFixture again(f.iniText().toLatin1().constData());
        QCOMPARE(again.window().pos(), QPoint(300, 40));
        QCOMPARE(again.window().siLang1.activeLanguage(), 1);
    }

    void unwritableConfigShowsErrorAndWindowStillCloses() {
        testsupport::ErrorBoxes boxes;
        QTemporaryDir dir;
        // A "folder" that is a plain file cannot be written into, even by root.
        QFile notAFolder(dir.filePath(QStringLiteral("plain-file")));
        QVERIFY(notAFolder.open(QIODevice::WriteOnly));
        notAFolder.close();
        const QString path = notAFolder.fileName() + QStringLiteral("/config.ini");
        hidlink::VirtualBus bus;
        {
            app::WindowOptions options;
            options.iniFileName = path;
            app::TFMain w(bus, options);
            QCOMPARE(boxes.texts, QStringList{QStringLiteral("Unable to write to ") + path + "."});
            QCOMPARE(w.siLang1.activeLanguage(), 2); // the rest of the start was skipped
            QCOMPARE(w.pos(), QPoint(0, 0));
            w.show();
            QVERIFY(w.close());
            QCOMPARE(boxes.texts.size(), 2);
            QVERIFY(!w.isVisible());
        }
    }

    // The status bar's font is the same in both languages from the first start on, not only
    // after a switch.
    void statusBarFont_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::newRow("English") << QByteArray("[Options]\nLanguage=1\n");
        QTest::newRow("Polski") << QByteArray("[Options]\nLanguage=0\n");
    }
    void statusBarFont() {
        QFETCH(QByteArray, ini);
        WindowFixture f(ini.constData());
        app::TFMain& w = f.window();
        QCOMPARE(w.StatusBar->font().family(), QStringLiteral("Segoe UI"));
        QCOMPARE(w.StatusBar->panel(1)->font().family(), QStringLiteral("Segoe UI"));
        QCOMPARE(w.DebugMemo->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(w.GroupBox4->font().family(), QStringLiteral("Tahoma"));
    }

    void fixedLayout() {
        WindowFixture f;
        app::TFMain& w = f.window();
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvik-MODBUS PC - 1.00"));
        QCOMPARE(w.size(), QSize(665, 537));
        QVERIFY(w.DebugMemo->isHidden());
        QCOMPARE(w.siLangCombo1->parentWidget(), static_cast<QWidget*>(w.StatusBar));
        QCOMPARE(w.siLangCombo1->pos(), QPoint(550, 2));
        QCOMPARE(w.StatusBar->geometry(), QRect(0, 513, 665, 24));
        for (int panel = 0; panel < 4; ++panel) {
            QVERIFY(w.StatusBar->panelText(panel).isEmpty());
        }
        emit w.siLangCombo1->languagePicked(0);
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvik-MODBUS PC - 1.00"));
    }
};

QTEST_MAIN(StartupTest)
#include "test_window_start.moc"
