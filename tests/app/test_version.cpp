// The caption's short version is derived from the project version: major, a dot, the minor in
// two digits.
#include "version.h"

#include <QtTest>

class VersionTest : public QObject {
    Q_OBJECT
private slots:
    void shortText_data();
    void shortText();
};

void VersionTest::shortText_data() {
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.0") << 1 << 0 << "1.00";
    QTest::newRow("1.5") << 1 << 5 << "1.05";
    QTest::newRow("2.15") << 2 << 15 << "2.15";
    QTest::newRow("10.99") << 10 << 99 << "10.99";
}

void VersionTest::shortText() {
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(version::shortText(major, minor)), text);
}

QTEST_APPLESS_MAIN(VersionTest)
#include "test_version.moc"
