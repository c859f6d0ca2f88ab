// The names of the history: its root on each platform's rules, a display's folder made from a
// hostile identity, and the file names that keep the states in order.
#include "history/display_folder.h"
#include "history/entry_name.h"
#include "history/history_root.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <QtTest>

using history::EntryName;
using history::Kind;

// Calls the functions that derive the history's paths and names on chosen inputs and compares what
// they return; the tests themselves make no files. A slot ending in _data fills a table, and Qt
// Test runs the slot of the same name once for each row, so the column names and types there must
// match the QFETCH lines. Entry names are checked both ways, written and parsed back, and the
// successor of an entry must sort after it. The one state that outlives a test is XDG_DATA_HOME,
// which is changed and then set again.
class HistoryNamesTest : public QObject {
    Q_OBJECT
private slots:
    void posixRoot_data();
    void posixRoot();
    void windowsRoot_data();
    void windowsRoot();
    void defaultRootOfThisPlatform();
    void displayFolderIsSafeAndDistinct();
    void entryNamesSortAsTheyWereKept();
    void nextEntry_data();
    void nextEntry();
    void otherFilesAreNoEntries_data();
    void otherFilesAreNoEntries();
};

// An empty root means that no usable folder was found. XDG_DATA_HOME comes first, then the home
// folder, and either counts only as an absolute path.
void HistoryNamesTest::posixRoot_data() {
    QTest::addColumn<QString>("xdg");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("root");
    QTest::newRow("XDG_DATA_HOME set") << "/data/u"
                                       << "/home/u"
                                       << "/data/u/tarvik/history";
    // The slash must not be doubled: "/data/u/" and "/data/u" give the same root.
    QTest::newRow("with a slash at its end") << "/data/u/"
                                             << "/home/u"
                                             << "/data/u/tarvik/history";
    QTest::newRow("unset") << ""
                           << "/home/u"
                           << "/home/u/.local/share/tarvik/history";
    QTest::newRow("relative: ignored") << "data"
                                       << "/home/u"
                                       << "/home/u/.local/share/tarvik/history";
    QTest::newRow("no home either") << ""
                                    << ""
                                    << "";
    // Both values are relative, so neither may be used: a root built from them would move with the
    // current directory.
    QTest::newRow("relative home") << "x"
                                   << "home"
                                   << "";
}

void HistoryNamesTest::posixRoot() {
    QFETCH(QString, xdg);
    QFETCH(QString, home);
    QFETCH(QString, root);
    QCOMPARE(history::posixHistoryRoot(xdg, home), root);
}

void HistoryNamesTest::windowsRoot_data() {
    QTest::addColumn<QString>("localAppData");
    QTest::addColumn<QString>("root");
    QTest::newRow("drive") << "C:\\Users\\u\\AppData\\Local"
                           << "C:/Users/u/AppData/Local/tarvik/history";
    QTest::newRow("forward slashes, slash at the end") << "D:/profiles/u/"
                                                       << "D:/profiles/u/tarvik/history";
    QTest::newRow("share") << "\\\\server\\home\\u"
                           << "//server/home/u/tarvik/history";
    QTest::newRow("unset") << ""
                           << "";
    QTest::newRow("relative") << "AppData\\Local"
                              << "";
    // On Windows "C:" alone means the current folder of that drive, so it is as relative as
    // "AppData\Local".
    QTest::newRow("drive without a folder") << "C:"
                                            << "";
}

// The value is passed in rather than read from the environment, so the Windows rules are tested on
// every platform.
void HistoryNamesTest::windowsRoot() {
    QFETCH(QString, localAppData);
    QFETCH(QString, root);
    QCOMPARE(history::windowsHistoryRoot(localAppData), root);
}

// Linux follows XDG_DATA_HOME as the process has it; Windows asks the shell, which names the
// same folder as %LOCALAPPDATA% (Wine sets it for every program).
void HistoryNamesTest::defaultRootOfThisPlatform() {
#ifdef Q_OS_WIN
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    if (local.isEmpty()) {
        QSKIP("no %LOCALAPPDATA% to compare with");
    }
    // Windows ignores case in paths, and the two sources may spell the same folder differently.
    QCOMPARE(history::defaultHistoryRoot().toLower(), history::windowsHistoryRoot(local).toLower());
#else
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/tmp/elsewhere");
    const QString set = history::defaultHistoryRoot();
    // The second call must see the new value: a root remembered from the first call would fail the
    // comparison below.
    qputenv("XDG_DATA_HOME", "relative/data");
    const QString relative = history::defaultHistoryRoot();
    // Set again before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the relative value to later tests.
    qputenv("XDG_DATA_HOME", saved);
    QCOMPARE(set, QStringLiteral("/tmp/elsewhere/tarvik/history"));
    QCOMPARE(relative, QDir::homePath() + QStringLiteral("/.local/share/tarvik/history"));
#endif
}

// Identities as a device may report them: every folder name is one plain name, bounded, and
// no two identities share one, not even those that differ only in case or in what the
// readable part replaces.
void HistoryNamesTest::displayFolderIsSafeAndDistinct() {
    // Several entries are pairs meant to collide: "/dev/hidraw3" and "_dev_hidraw3" have the same
    // readable part, the two long ones differ only in character 5001, and the two lone surrogates
    // become equal if a conversion to UTF-8 replaces both with the same character.
    const QStringList identities = {
        QStringLiteral("SN0001"),
        QStringLiteral("sn0001"),
        QStringLiteral("/dev/hidraw3"),
        QStringLiteral("_dev_hidraw3"),
        QStringLiteral(".."),
        QStringLiteral("."),
        QStringLiteral("../../etc/passwd"),
        QStringLiteral("C:\\Windows\\System32"),
        QStringLiteral("a:b*c?d\"e<f>g|h"),
        QStringLiteral("line\nbreak\x1b[2J\t\r"),
        QStringLiteral("CON"),
        QStringLiteral("NUL.txt"),
        QStringLiteral("trailing dot. "),
        QString(QChar(0)) + QStringLiteral("nul inside"),
        QStringLiteral("Zürich-ÆØÅ-表示"),
        QString(QChar(0xD800)) + QStringLiteral("lone surrogate"),
        QString(QChar(0xDC00)) + QStringLiteral("lone surrogate"),
        QString(5000, QLatin1Char('x')),
        QString(5000, QLatin1Char('x')) + QLatin1Char('y'),
        QStringLiteral(" "),
        QString(),
    };
    // At least one readable character is required even for the empty identity. With no dot or
    // separator allowed, ".." cannot come through, and the suffix keeps "CON" from standing alone.
    const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]+-[0-9a-f]{16}$"));
    QSet<QString> seen;
    for (const QString& identity : identities) {
        const QString name = history::displayFolderName(identity);
        QVERIFY2(safe.match(name).hasMatch(), qPrintable(name));
        // The 17 is the hyphen plus 16 hex digits.
        QVERIFY2(name.size() <= history::kReadablePartLength + 17, qPrintable(name));
        QCOMPARE(history::displayFolderName(identity), name); // the same display, the same folder
        // Compared in lower case because a file system that ignores case would merge "SN0001-..."
        // and "sn0001-..." if their suffixes were equal.
        QVERIFY2(!seen.contains(name.toLower()), qPrintable(name));
        seen.insert(name.toLower());
    }
    QCOMPARE(history::displayFolderName(QStringLiteral("SN0001")).left(7),
             QStringLiteral("SN0001-"));
    QCOMPARE(history::displayFolderName(QStringLiteral("/dev/hidraw3")).left(12),
             QStringLiteral("_dev_hidraw3"));
}

void HistoryNamesTest::entryNamesSortAsTheyWereKept() {
    // Built in UTC, so the expected name below does not depend on the machine's time zone.
    const qint64 t =
        QDateTime(QDate(2027, 1, 2), QTime(19, 12, 46, 123), QTimeZone::utc()).toMSecsSinceEpoch();
    const EntryName first{t, 0, Kind::Saved};
    QCOMPARE(history::entryFileName(first),
             QStringLiteral("2027-01-02T19-12-46.123Z-00-saved.tarvikcfg"));
    // Neighbours differ so that the wrong field deciding would show: 99 at t - 1 still precedes 0
    // at t, and sequence 1 of kind Read follows sequence 0 of kind Saved. The last entry, five
    // hours on, falls at 00:12 the next day, so the date must outweigh the hour.
    const std::vector<EntryName> order = {
        {t - 86400000LL * 400, 5, Kind::Saved}, // a year before
        {t - 1, 99, Kind::Read},
        {t, 0, Kind::Saved},
        {t, 1, Kind::Read},
        {t, 10, Kind::Saved},
        {t + 1, 0, Kind::Read},
        {t + 3600000LL * 5, 0, Kind::Read},
    };
    // Comparing neighbours is enough, as the order is transitive. The text order of the names and
    // operator< must agree.
    for (std::size_t i = 0; i < order.size(); ++i) {
        const QString name = history::entryFileName(order[i]);
        QCOMPARE(history::parseEntryFileName(name), std::optional<EntryName>(order[i]));
        if (i > 0) {
            QVERIFY2(history::entryFileName(order[i - 1]) < name, qPrintable(name));
            QVERIFY(order[i - 1] < order[i]);
        }
    }
}

void HistoryNamesTest::nextEntry_data() {
    QTest::addColumn<bool>("hasLast");
    QTest::addColumn<qint64>("lastMs");
    QTest::addColumn<int>("lastSequence");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("sequence");
    QTest::newRow("the first state") << false << qint64(0) << 0 << qint64(500) << qint64(500) << 0;
    QTest::newRow("later") << true << qint64(400) << 3 << qint64(500) << qint64(500) << 0;
    QTest::newRow("within the same millisecond")
        << true << qint64(500) << 0 << qint64(500) << qint64(500) << 1;
    // The last entry's time is kept and its sequence raised: 900 with 2 becomes 900 with 3, though
    // the clock says 500. Taking the clock's time would sort the new state before the old one.
    QTest::newRow("the clock set back")
        << true << qint64(900) << 2 << qint64(500) << qint64(900) << 3;
    // No sequence is left at 500, so the entry moves to 501 with sequence 0, ahead of the clock.
    QTest::newRow("every sequence of a millisecond taken")
        << true << qint64(500) << history::kSequencesPerMs - 1 << qint64(500) << qint64(501) << 0;
}

void HistoryNamesTest::nextEntry() {
    QFETCH(bool, hasLast);
    QFETCH(qint64, lastMs);
    QFETCH(int, lastSequence);
    QFETCH(qint64, now);
    QFETCH(qint64, ms);
    QFETCH(int, sequence);
    const std::optional<EntryName> last =
        hasLast ? std::optional<EntryName>(EntryName{lastMs, lastSequence, Kind::Read})
                : std::nullopt;
    // The last entry is Read and the new one Saved, which shows that the kind comes from the
    // argument.
    const EntryName next = history::nextEntryAfter(last, now, Kind::Saved);
    QCOMPARE(next.msecs, ms);
    QCOMPARE(next.sequence, sequence);
    QCOMPARE(next.kind, Kind::Saved);
    if (last) {
        QVERIFY(history::entryFileName(*last) < history::entryFileName(next));
    }
}

void HistoryNamesTest::otherFilesAreNoEntries_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("another extension") << "2027-01-02T19-12-46.123Z-00-read.json";
    QTest::newRow("another kind") << "2027-01-02T19-12-46.123Z-00-written.tarvikcfg";
    QTest::newRow("a month 13") << "2027-13-02T19-12-46.123Z-00-read.tarvikcfg";
    QTest::newRow("an hour 24") << "2027-01-02T24-12-46.123Z-00-read.tarvikcfg";
    // The sequence has exactly two digits; names of varying width would no longer sort by number.
    QTest::newRow("a short sequence") << "2027-01-02T19-12-46.123Z-0-read.tarvikcfg";
    QTest::newRow("a user's own file") << "before the rewiring.tarvikcfg";
    QTest::newRow("a temporary file") << ".2027-01-02T19-12-46.123Z-00-read.tarvikcfg.a1b2c3";
    QTest::newRow("a copy kept aside") << "2027-01-02T19-12-46.123Z-00-read.tarvikcfg.bak";
    QTest::newRow("no kind") << "2027-01-02T19-12-46.123Z-00-.tarvikcfg";
    // The shape is right, but the day must also exist in its month.
    QTest::newRow("a 30th of February") << "2027-02-30T19-12-46.123Z-00-read.tarvikcfg";
    // U+0663 is the Arabic-Indic digit three, which Unicode-aware digit tests accept, so the
    // parser must check for ASCII digits.
    QTest::newRow("a digit that is not ASCII")
        << QStringLiteral("2027-01-02T19-12-46.12\u0663Z-00-read.tarvikcfg");
    QTest::newRow("cut within the time") << "2027-01-02T19-12";
}

void HistoryNamesTest::otherFilesAreNoEntries() {
    QFETCH(QString, name);
    QCOMPARE(history::parseEntryFileName(name), std::optional<EntryName>());
}

QTEST_GUILESS_MAIN(HistoryNamesTest)
#include "test_history_names.moc"
