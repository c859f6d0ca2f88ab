// The history store on a temporary folder: what a recorded state's file holds and where it
// goes, states not kept twice, a save that repeats the last read, two states in one
// millisecond, the bound per display, the state before the last save, and folders it cannot
// write.
#include "history/display_folder.h"
#include "history/history_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using history::Entry;
using history::Kind;
using history::Recorded;
using history::State;
using history::Store;
using Outcome = Recorded::Outcome;

namespace {

// Upper case on purpose: displaysKeepHistoriesOfTheirOwn() uses the same text in lower case as a
// second display.
const QString kDisplay = QStringLiteral("SN-0001");

// The address is the part the tests vary, so two states made here are equal exactly when their
// addresses are, and summary() can name a state by that number. It is narrowed to one byte, so
// keep it within 0..255; the highest in use is 200.
State slave(int address) {
    State s;
    s.settings.mode = 0;
    s.settings.deviceAddress = std::uint8_t(address);
    s.settings.timeout = 1000;
    return s;
}

// Takes the state by value, so the caller's one stays as it was. An empty optional stands for a
// device value that is not known, which sameStateIsNotKeptTwice() treats differently from a known
// one.
State withDevice(State s, std::optional<int> baud, std::optional<int> contrast) {
    s.device.baudIndex = baud;
    s.device.contrast = contrast;
    return s;
}

// A file that cannot be opened gives the same empty bytes as an empty file, so the failure only
// shows in the comparison or the parsing that follows.
QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A clock the test moves: every call is one millisecond later unless frozen.
struct TestClock {
    // recordedStateIsAConfigurationFile() writes this instant out in the file name it expects, so
    // the two must be changed together.
    qint64 now = 1798830000000; // 2027-01-01 19:00 UTC
    bool frozen = false;
    // The function holds a pointer to this object, not a copy: the clock must live as long as the
    // store that uses it, and a later change of now or frozen reaches a store already made. The
    // old value is returned before counting on, so the first call gives exactly the starting time.
    Store::Clock clock() {
        return [this] { return frozen ? now : now++; };
    }
};

QString slaveAddress(const protocol::WorkModeForm& form) {
    return QString::fromStdString(form[protocol::EditField::s_adres]);
}

// The kinds and the device addresses of the kept states, oldest first: "r5 s7".
QString summary(const std::vector<Entry>& entries) {
    QStringList parts;
    for (const Entry& e : entries) {
        // Every file is read again from the disk, so the summary tells what the files really hold
        // and not what the store remembers. A file that does not parse shows as "?" and spoils the
        // comparison instead of being dropped.
        const auto parsed = keptconfig::parseConfigJson(contentOf(e.path));
        parts << (e.name.kind == Kind::Saved ? QStringLiteral("s") : QStringLiteral("r")) +
                     (parsed.form ? slaveAddress(*parsed.form) : QStringLiteral("?"));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Lets addColumn and QFETCH carry a State in a data table. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(State)

class HistoryStoreTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and again before each row of a data table, so no
    // row sees the files of another.
    void init();
    void recordedStateIsAConfigurationFile();
    void sameStateIsNotKeptTwice_data();
    void sameStateIsNotKeptTwice();
    void displaysKeepHistoriesOfTheirOwn();
    void statesWithinOneMillisecondStayApartAndInOrder();
    void prunedToTheBoundOldestFirst();
    void previousBeforeLastSave_data();
    void previousBeforeLastSave();
    void otherFilesInTheFolderAreLeftAlone();
    void folderThatCannotBeMadeIsReported();
    void openStartsInTheDisplaysFolder();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    TestClock clock_;
    // Only the temporary folder itself exists at first. The two levels below it are left for the
    // store to make, which the tests of failures and of openFolder() depend on.
    QString root() const { return dir_->path() + QStringLiteral("/tarvik/history"); }
};

void HistoryStoreTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // A test may freeze the clock or set it back, so every run starts from a fresh one.
    clock_ = TestClock{};
}

void HistoryStoreTest::recordedStateIsAConfigurationFile() {
    Store store(root(), 50, clock_.clock());
    const State state = withDevice(slave(7), 5, 55);
    const Recorded r = store.record(kDisplay, state, Kind::Read);
    QCOMPARE(r.outcome, Outcome::Kept);
    QCOMPARE(r.error, QString());
    QCOMPARE(QFileInfo(r.path).absolutePath(),
             root() + QLatin1Char('/') + history::displayFolderName(kDisplay));
    // The name is built from the UTC time with dashes in place of colons, a two-digit sequence and
    // the kind. The clock's first call gives the full second, hence 000 milliseconds and sequence
    // 00.
    QCOMPARE(QFileInfo(r.path).fileName(),
             QStringLiteral("2027-01-01T19-00-00.000Z-00-read.tarvikcfg"));
    // Compared byte for byte: the file is exactly what configToJson() writes, device settings
    // included.
    QCOMPARE(contentOf(r.path), keptconfig::configToJson(state.settings, state.device));
    const keptconfig::ParsedConfig parsed = keptconfig::parseConfigJson(contentOf(r.path));
    QVERIFY2(parsed.form, qPrintable(parsed.error));
    QCOMPARE(parsed.device.baudIndex, std::optional<int>(5));
    QCOMPARE(parsed.device.contrast, std::optional<int>(55));

    const Recorded saved = store.record(kDisplay, slave(8), Kind::Saved);
    QCOMPARE(saved.outcome, Outcome::Kept);
    // The clock has moved on since the read, so the sequence is 00 again.
    QVERIFY(saved.path.endsWith(QStringLiteral("-00-saved.tarvikcfg")));
    QCOMPARE(summary(store.entries(kDisplay)), QStringLiteral("r7 s8"));
}

// What each second state does after the first: kept as a new file, or not, and how the kept
// states look afterwards.
void HistoryStoreTest::sameStateIsNotKeptTwice_data() {
    QTest::addColumn<State>("first");
    QTest::addColumn<int>("firstKind");
    QTest::addColumn<State>("second");
    QTest::addColumn<int>("secondKind");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("kept");
    // The enums travel through the table as int, so only State needs a metatype; the test casts
    // the kinds back.
    const int read = int(Kind::Read);
    const int saved = int(Kind::Saved);
    const int kept = int(Outcome::Kept);
    const int already = int(Outcome::AlreadyKept);
    const State whole = withDevice(slave(7), 2, 40);
    QTest::newRow("read twice") << slave(7) << read << slave(7) << read << already << "r7";
    QTest::newRow("saved twice") << slave(7) << saved << slave(7) << saved << already << "s7";
    QTest::newRow("read after the save")
        << slave(7) << saved << slave(7) << read << already << "s7";
    QTest::newRow("the save confirms the read: marked saved")
        << slave(7) << read << slave(7) << saved << already << "s7";
    QTest::newRow("settings alone after the whole configuration")
        << whole << read << slave(7) << read << already << "r7";
    QTest::newRow("the same baud rate, contrast unknown")
        << whole << read << withDevice(slave(7), 2, std::nullopt) << read << already << "r7";
    // Unknown values count as equal only in one direction. A second state that knows less than the
    // kept one adds nothing, but one that brings a baud rate and a contrast the kept file lacks
    // becomes a new file, even with the same settings.
    QTest::newRow("the whole configuration after settings alone: more is known")
        << slave(7) << read << whole << read << kept << "r7 r7";
    QTest::newRow("another contrast")
        << whole << read << withDevice(slave(7), 2, 41) << read << kept << "r7 r7";
    QTest::newRow("other settings") << slave(7) << read << slave(8) << read << kept << "r7 r8";
}

void HistoryStoreTest::sameStateIsNotKeptTwice() {
    QFETCH(State, first);
    QFETCH(int, firstKind);
    QFETCH(State, second);
    QFETCH(int, secondKind);
    QFETCH(int, outcome);
    QFETCH(QString, kept);
    Store store(root(), 50, clock_.clock());
    const Recorded r1 = store.record(kDisplay, first, Kind(firstKind));
    QCOMPARE(r1.outcome, Outcome::Kept);
    const Recorded r2 = store.record(kDisplay, second, Kind(secondKind));
    QCOMPARE(int(r2.outcome), outcome);
    QCOMPARE(summary(store.entries(kDisplay)), kept);
    // When a save confirms a read, the kept state turns from "r7" into "s7", so the path returned
    // has to be the one the store lists now, not the one the first call gave.
    QCOMPARE(r2.path, store.entries(kDisplay).back().path); // the file that holds the state
    QVERIFY(QFileInfo::exists(r2.path));
}

void HistoryStoreTest::displaysKeepHistoriesOfTheirOwn() {
    Store store(root(), 50, clock_.clock());
    const QString other = QStringLiteral("sn-0001"); // another display, only the case differs
    QCOMPARE(store.record(kDisplay, slave(1), Kind::Read).outcome, Outcome::Kept);
    // The same state as in the first display, and still kept: a state is compared only with the
    // history of its own display.
    QCOMPARE(store.record(other, slave(1), Kind::Read).outcome, Outcome::Kept);
    QCOMPARE(store.record(other, slave(2), Kind::Saved).outcome, Outcome::Kept);
    QCOMPARE(summary(store.entries(kDisplay)), QStringLiteral("r1"));
    QCOMPARE(summary(store.entries(other)), QStringLiteral("r1 s2"));
    QVERIFY(store.displayFolder(kDisplay) != store.displayFolder(other));
    // The save went to the other display, so this one, with a single read, has nothing that was
    // written over.
    QVERIFY(!store.previousBeforeLastSave(kDisplay));
}

void HistoryStoreTest::statesWithinOneMillisecondStayApartAndInOrder() {
    clock_.frozen = true;
    // The bound lies well above the 121 states recorded here, so pruning cannot disturb the count.
    Store store(root(), 500, clock_.clock());
    for (int address = 1; address <= 120; ++address) { // beyond the sequences of one millisecond
        const Recorded r = store.record(kDisplay, slave(address), Kind::Read);
        QCOMPARE(r.outcome, Outcome::Kept);
    }
    const std::vector<Entry> entries = store.entries(kDisplay);
    QCOMPARE(entries.size(), std::size_t(120));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto parsed = keptconfig::parseConfigJson(contentOf(entries[i].path));
        QCOMPARE(slaveAddress(*parsed.form), QString::number(i + 1));
    }
    // The frozen clock never moved, so the extra millisecond comes from the store: when the
    // sequences of one millisecond are used up, it goes on in the next one, and the order by name
    // remains the order of recording.
    QCOMPARE(entries.back().name.msecs, clock_.now + 1);

    // A clock set back an hour still puts the new state last.
    clock_.now -= 3600000;
    QCOMPARE(store.record(kDisplay, slave(200), Kind::Saved).outcome, Outcome::Kept);
    QVERIFY(summary(store.entries(kDisplay)).endsWith(QStringLiteral("r120 s200")));
}

// The bound keeps the newest states; the newest save and the state before it stay beyond it.
void HistoryStoreTest::prunedToTheBoundOldestFirst() {
    Store store(root(), 3, clock_.clock());
    for (int address = 1; address <= 5; ++address) {
        QCOMPARE(store.record(kDisplay, slave(address), Kind::Read).outcome, Outcome::Kept);
    }
    // Five reads with a bound of 3: the states 1 and 2 go.
    QCOMPARE(summary(store.entries(kDisplay)), QStringLiteral("r3 r4 r5"));
    QCOMPARE(store.record(kDisplay, slave(6), Kind::Saved).outcome, Outcome::Kept);
    for (int address = 7; address <= 10; ++address) {
        QCOMPARE(store.record(kDisplay, slave(address), Kind::Read).outcome, Outcome::Kept);
    }
    // The newest three are r8, r9 and r10. s6 is the newest save and r5 the state before it, so
    // both stay as well and five files remain; r7 has no such role and is pruned.
    QCOMPARE(summary(store.entries(kDisplay)), QStringLiteral("r5 s6 r8 r9 r10"));
    QCOMPARE(summary({*store.previousBeforeLastSave(kDisplay)}), QStringLiteral("r5"));
    QCOMPARE(store.record(kDisplay, slave(11), Kind::Saved).outcome, Outcome::Kept);
    // The new save takes over the protection: s11 and r10 before it are among the newest three
    // already, so r5 and s6 are now pruned like the others.
    QCOMPARE(summary(store.entries(kDisplay)), QStringLiteral("r9 r10 s11"));
}

void HistoryStoreTest::previousBeforeLastSave_data() {
    QTest::addColumn<QString>("steps"); // r<address> a read, s<address> a confirmed save
    QTest::addColumn<QString>("previous");
    QTest::newRow("nothing kept") << ""
                                  << "";
    QTest::newRow("reads only: nothing was written over") << "r1 r2"
                                                          << "";
    QTest::newRow("a save first: nothing known before it") << "s1 r1"
                                                           << "";
    QTest::newRow("read, then saved") << "r1 s2"
                                      << "r1";
    QTest::newRow("reads after the save") << "r1 s2 r3 r4"
                                          << "r1";
    QTest::newRow("two saves: the one before the last") << "r1 s2 s3"
                                                        << "s2";
    // The save of 2 is compared with the newest state, r3, and not with the older s2, so it is
    // kept as a fourth file and r3 is the state before it.
    QTest::newRow("changed by another tool, then saved") << "r1 s2 r3 s2"
                                                         << "r3";
    // Saving 3 only marks the file of r3 as saved. The history is then r1 s2 s3, which makes s2
    // the previous state.
    QTest::newRow("the save repeats the read: the state before that read") << "r1 s2 r3 s3"
                                                                           << "s2";
}

void HistoryStoreTest::previousBeforeLastSave() {
    QFETCH(QString, steps);
    QFETCH(QString, previous);
    Store store(root(), 50, clock_.clock());
    for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const Kind kind = step.startsWith(u's') ? Kind::Saved : Kind::Read;
        const Recorded r = store.record(kDisplay, slave(step.mid(1).toInt()), kind);
        // AlreadyKept is a proper result here, as in "s1 r1", where the read repeats the save;
        // only a failure stops the row.
        QVERIFY2(r.outcome != Outcome::Failed, qPrintable(r.error));
    }
    const std::optional<Entry> found = store.previousBeforeLastSave(kDisplay);
    QCOMPARE(found ? summary({*found}) : QString(), previous);
}

// Files the history did not make, in its folder, are neither counted, nor pruned, nor taken as
// the newest state.
void HistoryStoreTest::otherFilesInTheFolderAreLeftAlone() {
    Store store(root(), 1, clock_.clock());
    // The store has not recorded anything yet, so the folder has to be made here before foreign
    // files can be put into it.
    QVERIFY(QDir().mkpath(store.displayFolder(kDisplay)));
    const QString own = store.displayFolder(kDisplay) + QStringLiteral("/keep me.tarvikcfg");
    // The name begins like one of the history's own and its year sorts after every real state, but
    // the extra ending makes it foreign.
    const QString late = store.displayFolder(kDisplay) +
                         QStringLiteral("/9999-01-01T00-00-00.000Z-00-read.tarvikcfg.orig");
    for (const QString& path : {own, late}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Both files hold the state recorded first below. If either were taken as the newest
        // state, that record would come back as AlreadyKept instead of Kept.
        f.write(keptconfig::configToJson(slave(1).settings));
    }
    QCOMPARE(store.record(kDisplay, slave(1), Kind::Read).outcome, Outcome::Kept);
    QCOMPARE(store.record(kDisplay, slave(2), Kind::Read).outcome, Outcome::Kept);
    // With a bound of 1 the second read pushes out the first. The foreign files use up none of
    // that bound.
    QCOMPARE(summary(store.entries(kDisplay)), QStringLiteral("r2"));
    QVERIFY(QFileInfo::exists(own));
    QVERIFY(QFileInfo::exists(late));
}

void HistoryStoreTest::folderThatCannotBeMadeIsReported() {
    // A plain file where a folder is needed makes the creation fail for every user, without
    // touching permissions.
    const QString file = dir_->filePath(QStringLiteral("a file"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    Store store(file + QStringLiteral("/tarvik/history"), 50, clock_.clock());
    const Recorded r = store.record(kDisplay, slave(1), Kind::Read);
    QCOMPARE(r.outcome, Outcome::Failed);
    QVERIFY2(r.error.contains(QStringLiteral("cannot make the folder")), qPrintable(r.error));
    QVERIFY(store.entries(kDisplay).empty());

    // Braces are needed: with round brackets this line would declare a function.
    Store nowhere{QString()};
    QCOMPARE(nowhere.record(kDisplay, slave(1), Kind::Read).outcome, Outcome::Failed);
    Store fine(root(), 50, clock_.clock());
    QCOMPARE(fine.record(QString(), slave(1), Kind::Read).outcome, Outcome::Failed);
    // An empty display name is refused before the root folder is made, so a failed record leaves
    // nothing behind.
    QVERIFY(!QFileInfo::exists(root()));
}

void HistoryStoreTest::openStartsInTheDisplaysFolder() {
    Store store(root(), 50, clock_.clock());
    QCOMPARE(store.openFolder(kDisplay), QString());
    QCOMPARE(store.record(QStringLiteral("another"), slave(1), Kind::Read).outcome, Outcome::Kept);
    // The other display's record has made the root, but this display has no folder of its own yet,
    // so the root is the nearest place to open. Before that record there was none, and the answer
    // was empty.
    QCOMPARE(store.openFolder(kDisplay), root());
    QCOMPARE(store.record(kDisplay, slave(1), Kind::Read).outcome, Outcome::Kept);
    QCOMPARE(store.openFolder(kDisplay), store.displayFolder(kDisplay));
}

QTEST_GUILESS_MAIN(HistoryStoreTest)
#include "test_history_store.moc"
