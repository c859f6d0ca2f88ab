// What follows each answer of the system when a new config.ini takes the old one's place: the
// documented outcomes of ReplaceFileW, played on a folder kept in memory, so that answers no
// real system gives at will are tried too. Whatever happens, the name ends with the new text,
// or with the old one, or the new text is kept beside it.
#include "config/replace_steps.h"

#include <QtTest>

#include <map>
#include <string>

using namespace config;
namespace err = config::replace_error;

namespace {

// What the system did to the files before it answered.
enum class Effect {
    Replaced,    // the new file has the name, the old one the backup name
    Nothing,     // both files as they were
    OldGone,     // the old file deleted, the new one under its own name (1176 without backup)
    OldAtBackup, // the old file under the backup name, the new one under its own (1177)
};

// A folder in memory: file name -> text.
class MemoryFolder : public ReplaceFiles {
public:
    MemoryFolder(unsigned long error, Effect effect) : error_(error), effect_(effect) {
        files["config.ini"] = "old";
        files["new"] = "new";
    }
    std::map<std::string, std::string> files;
    bool moveNewFails = false;
    bool restoreFails = false;
    bool inPlaceFails = false;   // and the old text put back
    bool inPlaceDamages = false; // and the old text not put back either

    unsigned long replace() override {
        if (effect_ == Effect::Replaced || effect_ == Effect::OldAtBackup) {
            files["backup"] = files["config.ini"];
            files.erase("config.ini");
        }
        if (effect_ == Effect::OldGone) {
            files.erase("config.ini");
        }
        if (effect_ == Effect::Replaced) {
            move("new", "config.ini");
        }
        return error_;
    }
    bool targetExists() override { return files.count("config.ini") == 1; }
    bool moveNewToTarget() override { return !moveNewFails && move("new", "config.ini"); }
    bool moveBackupToTarget() override { return !restoreFails && move("backup", "config.ini"); }
    void removeNew() override { files.erase("new"); }
    void removeBackup() override { files.erase("backup"); }
    InPlace writeInPlace() override {
        if (inPlaceFails || !targetExists()) {
            return InPlace::OldKept;
        }
        files["config.ini"] = inPlaceDamages ? "neold" : "new";
        return inPlaceDamages ? InPlace::Damaged : InPlace::Written;
    }

private:
    bool move(const std::string& from, const std::string& to) {
        if (files.count(from) == 0 || files.count(to) == 1) {
            return false;
        }
        files[to] = files[from];
        files.erase(from);
        return true;
    }
    unsigned long error_;
    Effect effect_;
};

QString listing(const std::map<std::string, std::string>& files) {
    QStringList entries;
    for (const auto& [name, text] : files) {
        entries << QString::fromStdString(name + "=" + text);
    }
    return entries.join(' ');
}

} // namespace

Q_DECLARE_METATYPE(Effect)

class ReplaceStepsTest : public QObject {
    Q_OBJECT
private slots:
    void decisionTable_data();
    void decisionTable();
    void outcomes_data();
    void outcomes();
};

void ReplaceStepsTest::decisionTable_data() {
    QTest::addColumn<qulonglong>("error");
    QTest::addColumn<bool>("nameTaken");
    QTest::addColumn<int>("action");
    const int done = int(AfterReplace::Done);
    const int inPlace = int(AfterReplace::WriteInPlace);
    const int move = int(AfterReplace::MoveNewIntoPlace);
    QTest::newRow("replaced") << qulonglong(err::kNone) << true << done;
    QTest::newRow("held open without delete sharing")
        << qulonglong(err::kSharingViolation) << true << inPlace;
    QTest::newRow("access denied") << qulonglong(err::kAccessDenied) << true << inPlace;
    QTest::newRow("1175: old not removable")
        << qulonglong(err::kUnableToRemoveReplaced) << true << inPlace;
    QTest::newRow("1176 with a backup: names kept")
        << qulonglong(err::kUnableToMoveReplacement) << true << inPlace;
    QTest::newRow("1176: old gone") << qulonglong(err::kUnableToMoveReplacement) << false << move;
    QTest::newRow("1177: old under the backup name")
        << qulonglong(err::kUnableToMoveReplacement2) << false << move;
    QTest::newRow("invalid parameter: names kept") << qulonglong(87) << true << inPlace;
    QTest::newRow("unknown error, name free") << qulonglong(1234) << false << move;
}

void ReplaceStepsTest::decisionTable() {
    QFETCH(qulonglong, error);
    QFETCH(bool, nameTaken);
    QFETCH(int, action);
    QCOMPARE(int(afterReplace(static_cast<unsigned long>(error), nameTaken)), action);
}

// The whole way from the answer to the files left: what the name holds, what else is left.
void ReplaceStepsTest::outcomes_data() {
    QTest::addColumn<qulonglong>("error");
    QTest::addColumn<Effect>("effect");
    // 1: moving the new file, 2: the restore, 4: in place (old text back), 8: in place (neither)
    QTest::addColumn<int>("refused");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("left");
    using E = Effect;
    const auto e = [](unsigned long v) { return qulonglong(v); };
    QTest::newRow("replaced") << e(err::kNone) << E::Replaced << 0 << true << "config.ini=new";
    QTest::newRow("sharing: in place")
        << e(err::kSharingViolation) << E::Nothing << 0 << true << "config.ini=new";
    QTest::newRow("sharing, in place refused: old kept")
        << e(err::kSharingViolation) << E::Nothing << 4 << false << "config.ini=old";
    QTest::newRow("sharing, in place failed half way: new kept")
        << e(err::kSharingViolation) << E::Nothing << 8 << false << "config.ini=neold new=new";
    QTest::newRow("1175: in place")
        << e(err::kUnableToRemoveReplaced) << E::Nothing << 0 << true << "config.ini=new";
    QTest::newRow("1176, old gone: new moved in")
        << e(err::kUnableToMoveReplacement) << E::OldGone << 0 << true << "config.ini=new";
    QTest::newRow("1176, old gone, move refused: new kept")
        << e(err::kUnableToMoveReplacement) << E::OldGone << 1 << false << "new=new";
    QTest::newRow("1177: new moved in, backup removed")
        << e(err::kUnableToMoveReplacement2) << E::OldAtBackup << 0 << true << "config.ini=new";
    QTest::newRow("1177, new refused: old back")
        << e(err::kUnableToMoveReplacement2) << E::OldAtBackup << 1 << false << "config.ini=old";
    QTest::newRow("1177, both refused: both kept")
        << e(err::kUnableToMoveReplacement2) << E::OldAtBackup << 3 << false
        << "backup=old new=new";
}

void ReplaceStepsTest::outcomes() {
    QFETCH(qulonglong, error);
    QFETCH(Effect, effect);
    QFETCH(int, refused);
    QFETCH(bool, stored);
    QFETCH(QString, left);
    MemoryFolder folder(static_cast<unsigned long>(error), effect);
    folder.moveNewFails = (refused & 1) != 0;
    folder.restoreFails = (refused & 2) != 0;
    folder.inPlaceFails = (refused & 4) != 0;
    folder.inPlaceDamages = (refused & 8) != 0;
    QCOMPARE(replaceOrWriteInPlace(folder), stored);
    QCOMPARE(listing(folder.files), left);
}

QTEST_GUILESS_MAIN(ReplaceStepsTest)
#include "test_replace_steps.moc"
