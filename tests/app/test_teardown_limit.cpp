// The bound on the end of the process: armed, it ends a process whose teardown hangs, with the
// status given; destroyed in time, it leaves the process to end as it would.
#include "app/teardown_limit.h"

#include <QTest>

#include <chrono>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Runs body in a child process and returns how the child ended (waitpid's status).
template <typename Body> int inChild(Body body) {
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(99); // the body always ends the child itself
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        return -1;
    }
    return status;
}

} // namespace

class TeardownLimitTest : public QObject {
    Q_OBJECT
private slots:
    // A teardown that never ends: the process ends at the limit with the status given.
    void hangingTeardownEndsAtTheLimit() {
        const auto start = std::chrono::steady_clock::now();
        const int status = inChild([] {
            app::TeardownLimit limit;
            limit.arm(100ms, 5);
            std::this_thread::sleep_for(5s);
            _exit(7); // the limit did not end the process
        });
        QVERIFY2(WIFEXITED(status), qPrintable(QString::number(status)));
        QCOMPARE(WEXITSTATUS(status), 5);
        QVERIFY(std::chrono::steady_clock::now() - start >= 100ms);
    }

    // A teardown that ends in time: the limit is lifted and the process's own end stands,
    // even when the process goes on past the limit afterwards.
    void teardownInTimeKeepsItsOwnEnd() {
        const int status = inChild([] {
            {
                app::TeardownLimit limit;
                limit.arm(100ms, 5);
                std::this_thread::sleep_for(10ms);
            }
            std::this_thread::sleep_for(300ms);
            _exit(3);
        });
        QVERIFY2(WIFEXITED(status), qPrintable(QString::number(status)));
        QCOMPARE(WEXITSTATUS(status), 3);
    }

    // Never armed (every platform but Wayland), the limit ends nothing.
    void unarmedLimitEndsNothing() {
        const int status = inChild([] {
            { app::TeardownLimit limit; }
            _exit(3);
        });
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 3);
    }
};

QTEST_GUILESS_MAIN(TeardownLimitTest)
#include "test_teardown_limit.moc"
