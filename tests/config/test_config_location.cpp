// Where config.ini is kept: beside the executable when the user may write the file there or
// create it in a folder of their own, else in the user's configuration folder.
#include "config/config_location.h"

#include <QtTest>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

constexpr uid_t kNobody = 65534;

// The place a run as `uid` picks, asked in a child process that has become that user.
QString configFilePathAs(uid_t uid, const QString& exe, const QString& user) {
    int out[2];
    if (::pipe(out) != 0) {
        return "<no pipe>";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        const bool became = ::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, uid) == 0 &&
                            ::setresuid(uid, uid, uid) == 0;
        const QByteArray answer = became ? configFilePath(exe, user).toUtf8() : "<not become>";
        (void)!::write(out[1], answer.constData(), size_t(answer.size()));
        ::_exit(0);
    }
    ::close(out[1]);
    QByteArray answer;
    char buf[512];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) {
        answer.append(buf, n);
    }
    ::close(out[0]);
    ::waitpid(child, nullptr, 0);
    return QString::fromUtf8(answer);
}

} // namespace

class ConfigLocationTest : public QObject {
    Q_OBJECT
private slots:
    void writableExecutableFolder();
    void readOnlyExecutableFolder();
    void folderThatCannotExist();
    void runningExecutable();
    void whoseFileAndFolder_data();
    void whoseFileAndFolder();
    void installedProgramsFolder();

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

void ConfigLocationTest::whoseFileAndFolder_data() {
    QTest::addColumn<int>("fileOwner"); // -1: no file
    QTest::addColumn<int>("folderOwner");
    QTest::addColumn<int>("runAs");
    QTest::addColumn<bool>("beside");
    const int root = 0;
    const int other = int(kNobody);
    QTest::newRow("no file, the user's folder") << -1 << root << root << true;
    QTest::newRow("the user's file") << root << root << root << true;
    QTest::newRow("the user's file in another user's folder") << root << other << root << true;
    QTest::newRow("another user's file in the user's folder") << other << root << root << false;
    QTest::newRow("no file, another user's folder open to all") << -1 << other << root << false;
    // What every user meets after a run as root created the file beside the executable.
    QTest::newRow("root's file, seen by another user") << root << root << other << false;
    QTest::newRow("the user's file, seen by root") << other << other << root << false;
}

// The owners decide, not the permission bits: root may write anything, yet a run as root
// must not take over a file of another user, nor another user one of root's.
void ConfigLocationTest::whoseFileAndFolder() {
    QFETCH(int, fileOwner);
    QFETCH(int, folderOwner);
    QFETCH(int, runAs);
    QFETCH(bool, beside);
    if (::geteuid() != 0) {
        QSKIP("giving files other owners and running as another user needs root");
    }
    QTemporaryDir top;
    QVERIFY(QFile::setPermissions(top.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ReadOther |
                                                  QFile::ExeOther));
    const QString exe = top.filePath("bin");
    const QString users = top.filePath("users");
    QVERIFY(QDir().mkpath(exe) && QDir().mkpath(users));
    QCOMPARE(::chmod(QFile::encodeName(exe).constData(), 0777), 0);
    QCOMPARE(::chmod(QFile::encodeName(users).constData(), 0777), 0);
    QCOMPARE(::chown(QFile::encodeName(exe).constData(), uid_t(folderOwner), gid_t(folderOwner)),
             0);
    const QByteArray file = QFile::encodeName(exe + "/config.ini");
    if (fileOwner >= 0) {
        QFile f(exe + "/config.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(::chmod(file.constData(), 0644), 0);
        QCOMPARE(::chown(file.constData(), uid_t(fileOwner), gid_t(fileOwner)), 0);
    }
    const QString user = users + "/tarvik";
    const QString picked =
        runAs == 0 ? configFilePath(exe, user) : configFilePathAs(uid_t(runAs), exe, user);
    QCOMPARE(picked, beside ? exe + "/config.ini" : user + "/config.ini");
    QCOMPARE(QFileInfo::exists(exe + "/config.ini"), fileOwner >= 0); // nothing made there
}

// Where a package installs the executable, a run as root still keeps its settings in its own
// configuration folder: a file made there would be found by every user's start.
void ConfigLocationTest::installedProgramsFolder() {
    const QString user = dir_.filePath("user-installed");
    QCOMPARE(configFilePath("/usr/bin", user), user + "/config.ini");
    QVERIFY(!QFileInfo::exists("/usr/bin/config.ini"));
}

QTEST_GUILESS_MAIN(ConfigLocationTest)
#include "test_config_location.moc"
