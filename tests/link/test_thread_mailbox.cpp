// Calls posted from other threads run on the mailbox's thread, each poster's in its order and
// with what it captured intact; deleting the mailbox drops the calls still queued. Under the
// thread checker the first case also shows that the hand-over is ordered by the mailbox's own
// lock: the captures are written on the posting threads and read here.
#include "link/contract/thread_mailbox.h"
#include "support/waits.h"

#include <QCoreApplication>
#include <QThread>
#include <QtTest>

#include <memory>
#include <thread>
#include <vector>

using hidlink::ThreadMailbox;

class TestThreadMailbox : public QObject {
    Q_OBJECT
private slots:
    void callsFromOtherThreadsRunHereInOrder();
    void deletingDropsQueuedCalls();
};

void TestThreadMailbox::callsFromOtherThreadsRunHereInOrder() {
    constexpr int kPosters = 3;
    constexpr int kCalls = 300;
    ThreadMailbox mailbox(QThread::currentThread());
    std::vector<std::vector<int>> seen(kPosters);
    bool allOnThisThread = true;
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&, p] {
            for (int i = 0; i < kCalls; ++i) {
                auto value = std::make_shared<std::vector<int>>(8, i); // written on this thread
                mailbox.post([&, p, value] {
                    allOnThisThread &= QThread::currentThread() == mailbox.thread();
                    seen[p].push_back((*value)[7]);
                });
            }
        });
    }
    for (auto& t : posters) {
        t.join();
    }
    QVERIFY(testsupport::waitProcessingEvents([&] {
        for (const auto& s : seen) {
            if (static_cast<int>(s.size()) < kCalls) {
                return false;
            }
        }
        return true;
    }));
    QVERIFY(allOnThisThread);
    for (const auto& s : seen) {
        QCOMPARE(static_cast<int>(s.size()), kCalls);
        for (int i = 0; i < kCalls; ++i) {
            QCOMPARE(s[i], i);
        }
    }
}

void TestThreadMailbox::deletingDropsQueuedCalls() {
    int ran = 0;
    auto capture = std::make_shared<int>(0);
    auto mailbox = std::make_unique<ThreadMailbox>(QThread::currentThread());
    std::thread([&] {
        for (int i = 0; i < 5; ++i) {
            mailbox->post([&ran, capture] { ++ran; });
        }
    }).join();
    QCOMPARE(capture.use_count(), 6L);
    mailbox.reset();
    QCOMPARE(capture.use_count(), 1L); // the queued calls and their captures are gone
    testsupport::processEventsFor(100);
    QCOMPARE(ran, 0);
}

QTEST_GUILESS_MAIN(TestThreadMailbox)
#include "test_thread_mailbox.moc"
