// Where config.ini is kept: beside the executable when that folder takes it or a config.ini
// already stands there, else in the user's configuration folder.
#include "config/config_location.h"

#include <QtTest>

using config::configFilePath;

namespace {

bool canCreateIn(const QString& dir) {
    QFile probe(dir + "/.probe");
    const bool ok = probe.open(QIODevice::WriteOnly);
    if (ok) {
        probe.remove();
    }
    return ok;
}

// Makes a folder refuse new files for as long as it lives: by its mode for an ordinary user,
// by the immutable attribute for root (whom the mode does not stop).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString dir) : dir_(std::move(dir)) {
        QFile::setPermissions(dir_, QFile::ReadOwner | QFile::ExeOwner);
        if (canCreateIn(dir_) && QProcess::execute("chattr", {"+i", dir_}) == 0) {
            immutable_ = true;
        }
    }
    ~ReadOnlyFolder() {
        if (immutable_) {
            QProcess::execute("chattr", {"-i", dir_});
        }
        QFile::setPermissions(dir_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool refusesFiles() const { return !canCreateIn(dir_); }

private:
    QString dir_;
    bool immutable_ = false;
};

} // namespace

class ConfigLocationTest : public QObject {
    Q_OBJECT
private slots:
    void writableExecutableFolder();
    void readOnlyExecutableFolder();
    void folderThatCannotExist();
    void runningExecutable();

private:
    QTemporaryDir dir_;
};

void ConfigLocationTest::writableExecutableFolder() {
    const QString exe = dir_.filePath("writable");
    QVERIFY(QDir().mkpath(exe));
    QCOMPARE(configFilePath(exe, dir_.filePath("user")), exe + "/config.ini");
    QVERIFY(QDir(exe).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                              QDir::NoDotAndDotDot)); // probe removed
    QVERIFY(!QFileInfo::exists(dir_.filePath("user")));
}

void ConfigLocationTest::readOnlyExecutableFolder() {
    const QString exe = dir_.filePath("readonly");
    const QString user = dir_.filePath("user-ro");
    QVERIFY(QDir().mkpath(exe));
    {
        ReadOnlyFolder locked(exe);
        if (!locked.refusesFiles()) {
            QSKIP("no way to make a folder refuse new files here");
        }
        QCOMPARE(configFilePath(exe, user), user + "/config.ini");
        QVERIFY(QFileInfo(user).isDir()); // created on the way
    }
    QFile f(exe + "/config.ini"); // a portable folder: the file is there already
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    ReadOnlyFolder locked(exe);
    QVERIFY(locked.refusesFiles());
    QCOMPARE(configFilePath(exe, user), exe + "/config.ini");
}

void ConfigLocationTest::folderThatCannotExist() {
    const QString blocker = dir_.filePath("not-a-folder");
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const QString exe = blocker + "/bin"; // runs through a regular file
    const QString user = dir_.filePath("home/.config/tarvik");
    QCOMPARE(configFilePath(exe, user), user + "/config.ini");
    QVERIFY(QFileInfo(user).isDir());
}

void ConfigLocationTest::runningExecutable() {
    const QString path = configFilePath();
    QCOMPARE(QFileInfo(path).fileName(), "config.ini");
    // The build folder of the tests is writable, so the file goes beside the executable.
    QCOMPARE(QFileInfo(path).absolutePath(), QCoreApplication::applicationDirPath());
}

QTEST_GUILESS_MAIN(ConfigLocationTest)
#include "test_config_location.moc"
