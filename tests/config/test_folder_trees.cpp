// The folders where config.ini is never kept, compared the way Windows compares paths: a
// folder inside Program Files or the Windows folder, however its path is spelt, and nothing
// that only looks alike.
#include "config/folder_trees.h"

#include <QtTest>

class FolderTreesTest : public QObject {
    Q_OBJECT
private slots:
    void inside_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("inside");
        QTest::newRow("installed program") << "C:/Program Files/Tarvik" << true;
        QTest::newRow("the tree itself") << "C:/Program Files" << true;
        QTest::newRow("backslashes, other case") << "c:\\PROGRAM FILES\\tarvik\\" << true;
        QTest::newRow("deeper") << "C:\\Program Files (x86)\\Vendor\\Tarvik\\bin" << true;
        QTest::newRow("Windows folder") << "C:/Windows/System32" << true;
        QTest::newRow("dot segments into it") << "C:/Users/x/../../Windows/Temp" << true;
        QTest::newRow("dot segments out of it") << "C:/Program Files/../Tools/Tarvik" << false;
        QTest::newRow("same start, other name") << "C:/Program Files Extra/Tarvik" << false;
        QTest::newRow("same name elsewhere") << "D:/Program Files/Tarvik" << false;
        QTest::newRow("inside a user's folder") << "C:/Users/x/Program Files/Tarvik" << false;
        QTest::newRow("portable folder") << "C:/Users/x/Desktop/tarvik-1.0.0-win64" << false;
    }
    void inside() {
        QFETCH(QString, folder);
        QFETCH(bool, inside);
        const QStringList trees = {"C:\\Program Files", "C:\\Program Files (x86)", "C:\\Windows",
                                   QString()};
        QCOMPARE(config::isInsideAnyOf(folder, trees), inside);
    }

    // A folder the system could not name is passed over, not taken for every folder.
    void emptyTreesMatchNothing() {
        QVERIFY(!config::isInsideAnyOf("C:/Tools", {QString(), QString()}));
        QVERIFY(!config::isInsideAnyOf("/opt/tarvik", {QString()}));
    }
};

QTEST_GUILESS_MAIN(FolderTreesTest)
#include "test_folder_trees.moc"
