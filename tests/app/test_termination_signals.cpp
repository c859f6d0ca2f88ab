// A termination signal closes the window as its close box does; a second one ends the process.
#include "support/window/window_fixture.h"

#include "app/termination_signals.h"

#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::WindowFixture;

class TerminationSignalsTest : public QObject {
    Q_OBJECT
private slots:
    void signalClosesAndWritesConfig_data() {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void signalClosesAndWritesConfig() {
        QFETCH(int, number);
        WindowFixture f("[Options]\nScreenTop=1\nScreenLeft=2\nLanguage=1\n");
        app::TFMain& w = f.window();
        w.show();
        w.move(300, 40);
        w.siLangCombo1->setCurrentIndex(0);
        emit w.siLangCombo1->languagePicked(0);
        const app::TerminationSignals closeOnSignal(w);
        std::raise(number);
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(f.iniText(),
                 QStringLiteral("[Options]\nScreenTop=40\nScreenLeft=300\nLanguage=0\n"));
        QVERIFY(f.errorBoxes().isEmpty());
    }

    // Before the window's thread has taken the first signal, a second one (of any of the three)
    // ends the process with that signal.
    void secondSignalEndsAtOnce_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("SIGTERM twice") << int(SIGTERM) << int(SIGTERM);
        QTest::newRow("SIGINT, then SIGHUP") << int(SIGINT) << int(SIGHUP);
    }

    void secondSignalEndsAtOnce() {
        QFETCH(int, first);
        QFETCH(int, second);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            QWidget window;
            const app::TerminationSignals closeOnSignal(window);
            std::raise(first);
            std::raise(second);
            _exit(3); // still running: the second signal was swallowed
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status), qPrintable(QStringLiteral("exit status %1").arg(status)));
        QCOMPARE(WTERMSIG(status), second);
    }

    // Started under nohup (SIGHUP ignored by the parent): the terminal closing leaves the window
    // open and SIGHUP ignored, while SIGTERM still closes it; the handlers put back leave SIGHUP
    // ignored as it was found.
    void signalIgnoredAtStartStaysIgnored() {
        WindowFixture f("[Options]\nScreenTop=1\nScreenLeft=2\nLanguage=1\n");
        app::TFMain& w = f.window();
        w.show();
        std::signal(SIGHUP, SIG_IGN);
        {
            const app::TerminationSignals closeOnSignal(w);
            struct sigaction now {};
            QCOMPARE(::sigaction(SIGHUP, nullptr, &now), 0);
            QVERIFY(now.sa_handler == SIG_IGN);
            std::raise(SIGHUP);
            for (int i = 0; i < 5; ++i) {
                QCoreApplication::processEvents();
            }
            QVERIFY(w.isVisible());
            std::raise(SIGTERM);
            QTRY_VERIFY(!w.isVisible());
        }
        struct sigaction after {};
        QCOMPARE(::sigaction(SIGHUP, nullptr, &after), 0);
        std::signal(SIGHUP, SIG_DFL);
        QVERIFY(after.sa_handler == SIG_IGN);
    }
};

QTEST_MAIN(TerminationSignalsTest)
#include "test_termination_signals.moc"
