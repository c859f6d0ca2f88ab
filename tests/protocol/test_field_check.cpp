// The integer conversion and clamping behind every numeric edit.
#include "protocol/field_check.h"

#include <QtTest>

using namespace protocol;

// Feeds typed text through parseInteger and checkField row by row and compares the outcome with a
// table. Each slot has a partner named with _data that builds its rows; Qt Test runs the partner
// first and then calls the slot once per row, so a failing row does not hide the later ones. The
// parsing table settles what counts as an integer, and the clamping table builds on it with
// bounds, a mark and the replacement text.
class FieldCheckTest : public QObject {
    Q_OBJECT
private slots:
    void parseInteger_data();
    void parseInteger();
    void clamp_data();
    void clamp();
};

void FieldCheckTest::parseInteger_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << QByteArray("5000") << true << 5000;
    // Leading zeros do not switch to octal: 0100 is 100, not 64.
    QTest::newRow("leading zeros") << QByteArray("0100") << true << 100;
    QTest::newRow("minus") << QByteArray("-5") << true << -5;
    QTest::newRow("plus") << QByteArray("+7") << true << 7;
    QTest::newRow("minus zero") << QByteArray("-0") << true << 0;
    QTest::newRow("int max") << QByteArray("2147483647") << true << 2147483647;
    // The cast keeps the streamed value an int like its column; Qt Test stops on a type mismatch.
    // The LL suffix is there because 2147483648 does not fit an int before the minus is applied.
    QTest::newRow("int min") << QByteArray("-2147483648") << true << int(-2147483648LL);
    // Length alone is no reason to refuse: this text has more digits than an int can have, yet its
    // value is 42.
    QTest::newRow("many zeros") << QByteArray("00000000000000000000042") << true << 42;
    QTest::newRow("empty") << QByteArray("") << false << 0;
    QTest::newRow("sign only") << QByteArray("-") << false << 0;
    QTest::newRow("two signs") << QByteArray("+-1") << false << 0;
    QTest::newRow("blank") << QByteArray(" ") << false << 0;
    QTest::newRow("leading blank") << QByteArray(" 12") << false << 0;
    QTest::newRow("trailing blank") << QByteArray("12 ") << false << 0;
    QTest::newRow("letters") << QByteArray("abc") << false << 0;
    QTest::newRow("digits then letter") << QByteArray("12a") << false << 0;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << false << 0;
    QTest::newRow("dollar hex") << QByteArray("$10") << false << 0;
    QTest::newRow("decimal point") << QByteArray("1.5") << false << 0;
    QTest::newRow("above int max") << QByteArray("2147483648") << false << 0;
    QTest::newRow("below int min") << QByteArray("-2147483649") << false << 0;
    // Too large even for 64 bits, so accumulating in a wider integer and testing the range at the
    // end would not be enough.
    QTest::newRow("huge") << QByteArray("99999999999999999999999") << false << 0;
    // The two bytes are the UTF-8 form of U+0661. It is a digit in Unicode, but just the ASCII
    // digits count.
    QTest::newRow("arabic-indic digit") << QByteArray("\xd9\xa1") << false << 0;
}

void FieldCheckTest::parseInteger() {
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    // The namespace is needed because the slot of the same name hides the function inside this
    // class.
    const auto got = protocol::parseInteger(std::string_view(text.constData(), text.size()));
    QCOMPARE(got.has_value(), ok);
    // Rows that must fail carry 0 as filler, and an empty optional may not be dereferenced.
    if (ok) {
        QCOMPARE(*got, value);
    }
}

void FieldCheckTest::clamp_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("corrected");
    // Marks travel as int, so Mark needs no metatype of its own.
    const int none = int(Mark::None);
    const int fixed = int(Mark::Corrected);
    QTest::newRow("inside") << QByteArray("100") << 1 << 247 << none << 100 << QByteArray();
    QTest::newRow("at lower") << QByteArray("1") << 1 << 247 << none << 1 << QByteArray();
    QTest::newRow("at upper") << QByteArray("247") << 1 << 247 << none << 247 << QByteArray();
    QTest::newRow("below") << QByteArray("-5") << 1 << 247 << fixed << 1 << QByteArray("1");
    QTest::newRow("above") << QByteArray("999") << 1 << 247 << fixed << 247 << QByteArray("247");
    // The text parses to 50, which equals the lower bound, so nothing is corrected and the
    // replacement text stays empty.
    QTest::newRow("form kept") << QByteArray("+050") << 50 << 60000 << none << 50 << QByteArray();
    QTest::newRow("int min") << QByteArray("-2147483648") << 0 << 65535 << fixed << 0
                             << QByteArray("0");
    // Bounds that cross: the lower bound is applied first, then the upper one wins.
    QTest::newRow("crossed bounds") << QByteArray("5") << 10 << 3 << fixed << 3 << QByteArray("3");
    QTest::newRow("error") << QByteArray("1e3") << 0 << 60000 << int(Mark::Error) << 0
                           << QByteArray();
}

void FieldCheckTest::clamp() {
    QFETCH(QByteArray, text);
    QFETCH(int, lo);
    QFETCH(int, hi);
    QFETCH(int, mark);
    QFETCH(int, value);
    QFETCH(QByteArray, corrected);
    const FieldCheck c = checkField(std::string_view(text.constData(), text.size()), lo, hi);
    QCOMPARE(int(c.mark), mark);
    // An error leaves no meaningful value to compare, but the replacement text is still compared
    // below and must be empty.
    if (c.mark != Mark::Error) {
        QCOMPARE(c.value, value);
    }
    QCOMPARE(QByteArray::fromStdString(c.correctedText), corrected);
}

QTEST_APPLESS_MAIN(FieldCheckTest)
#include "test_field_check.moc"
