// A display's history folder the user may not write: the state is reported as not kept, and
// nothing is left in the folder, half written or whole.
#include "history/history_store.h"
#include "support/permissions_apply.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class HistoryUnwritableTest : public QObject {
    Q_OBJECT
private slots:
    void readOnlyFolderKeepsNothing();
};

void HistoryUnwritableTest::readOnlyFolderKeepsNothing() {
    const testsupport::PermissionsApply apply;
    // Root normally writes regardless of the mode bits, so the save would succeed and the test
    // would mean nothing.
    if (::geteuid() == 0 && !apply.ok()) {
        QSKIP("root ignores the folder's mode here");
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    history::Store store(dir.filePath(QStringLiteral("history")));
    const QString display = QStringLiteral("SN-0001");
    history::State state;
    state.settings.deviceAddress = 3;
    // Recorded while the folder is still writable, so that the folder exists and holds one file to
    // compare with.
    QCOMPARE(store.record(display, state, history::Kind::Read).outcome,
             history::Recorded::Outcome::Kept);

    const QString folder = store.displayFolder(display);
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    state.settings.deviceAddress = 4;
    const history::Recorded r = store.record(display, state, history::Kind::Saved);
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // Write permission comes back before the first check: a failed QCOMPARE returns at once, and
    // the temporary folder could then not be removed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(r.outcome, history::Recorded::Outcome::Failed);
    QVERIFY2(r.error.startsWith(QStringLiteral("cannot write ") + folder), qPrintable(r.error));
    QCOMPARE(left.size(), 1);
    QCOMPARE(store.entries(display).size(), std::size_t(1));
    // The failed save does not count as a save, so there is no state before it.
    QVERIFY(!store.previousBeforeLastSave(display));
}

QTEST_GUILESS_MAIN(HistoryUnwritableTest)
#include "test_history_unwritable_posix.moc"
