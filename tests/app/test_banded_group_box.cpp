// The group boxes painted band by band: the same pixels as the toolkit's own group box, and no
// painting threads started for a large one.
#include "widgets/banded_group_box.h"

#include <QDir>
#include <QImage>
#include <QTest>

namespace {

QImage painted(QGroupBox& box, const QString& caption, const QSize& size) {
    box.setTitle(caption);
    box.resize(size);
    return box.grab().toImage();
}

// The threads of this process, where the system lists them (-1 where it does not).
int threadCount() {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    return tasks.exists() ? int(tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()) : -1;
}

} // namespace

class BandedGroupBoxTest : public QObject {
    Q_OBJECT
private slots:
    // First of the cases, before any large plain group box of this process has been painted:
    // the toolkit's painting threads, once started, stay for a while.
    void startsNoPaintingThreads() {
        if (threadCount() < 0) {
            QSKIP("the system does not list the threads of a process");
        }
        const int before = threadCount();
        widgets::BandedGroupBox banded;
        painted(banded, QStringLiteral("Work mode configuration"), QSize(657, 401));
        QCOMPARE(threadCount(), before);
        // The same box painted whole, to show that the count would have seen the threads.
        QGroupBox plain;
        painted(plain, QStringLiteral("Work mode configuration"), QSize(657, 401));
        if (threadCount() == before) {
            QSKIP("the toolkit painted the whole box without threads of its own");
        }
    }

    void paintsWhatTheGroupBoxPaints_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("size");
        QTest::addRow("the work mode box")
            << QStringLiteral("Work mode configuration") << QSize(657, 401);
        QTest::addRow("a mode panel, no caption") << QString() << QSize(636, 234);
        QTest::addRow("one band and a row")
            << QStringLiteral("x") << QSize(80, widgets::BandedGroupBox::kBandRows + 1);
        QTest::addRow("smaller than a band") << QStringLiteral("Device settings") << QSize(90, 20);
    }
    void paintsWhatTheGroupBoxPaints() {
        QFETCH(QString, caption);
        QFETCH(QSize, size);
        QGroupBox plain;
        widgets::BandedGroupBox banded;
        QCOMPARE(painted(banded, caption, size), painted(plain, caption, size));
    }
};

QTEST_MAIN(BandedGroupBoxTest)
#include "test_banded_group_box.moc"
