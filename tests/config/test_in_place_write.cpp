// config.ini rewritten in place (a file of several names, or one that cannot be replaced):
// every write, cut and flush that fails on the way, tried on a file kept in memory, leaves the
// old text byte for byte, or says that it could not.
#include "config/in_place_write.h"

#include <QtTest>

using namespace config;

namespace {

// Which call fails: the n-th write, cut or flush (counted from 0), and how.
struct Fault {
    enum Kind { None, Write, Cut, Flush } kind = None;
    int call = 0;
    qint64 partial = 0;  // bytes the first failing write stores before it is refused
    bool sticky = false; // every later call of that kind fails too
    bool silent = false; // the failing write does not say how far it got (as on Windows)
};

class MemoryFile : public InPlaceFile {
public:
    MemoryFile(QByteArray bytes, Fault fault) : bytes(std::move(bytes)), fault_(fault) {}
    QByteArray bytes;

    Written writeAt(qint64 offset, const char* data, qint64 size) override {
        const int call = writes_++;
        if (fails(Fault::Write, call)) {
            const qint64 stored = call == fault_.call ? std::min(size, fault_.partial) : 0;
            put(offset, data, stored);
            return Written{false, fault_.silent ? size : stored};
        }
        put(offset, data, size);
        return Written{true, size};
    }
    bool cutAt(qint64 size) override {
        if (fails(Fault::Cut, cuts_++)) {
            return false;
        }
        bytes.truncate(size);
        return true;
    }
    bool flush() override { return !fails(Fault::Flush, flushes_++); }

private:
    bool fails(Fault::Kind kind, int call) const {
        return fault_.kind == kind &&
               (call == fault_.call || (fault_.sticky && call > fault_.call));
    }
    void put(qint64 offset, const char* data, qint64 size) {
        if (bytes.size() < offset + size) {
            bytes.resize(offset + size, '\0');
        }
        std::copy(data, data + size, bytes.begin() + offset);
    }
    Fault fault_;
    int writes_ = 0;
    int cuts_ = 0;
    int flushes_ = 0;
};

// Each new text differs from the old one within its first 21 bytes, so that a write that
// stops part way has changed something.
const QByteArray kOld = "[Options]\nScreenTop=1\nLanguage=1\n; a note\n";
const QByteArray kLonger = "[Options]\nScreenTop=123456789\nLanguage=1\n; a note\nExtra=1\n";
const QByteArray kShorter = "[Options]\nLanguage=0\n";
const QByteArray kSame = "[Options]\nScreenTop=9\nLanguage=0\n; a note\n";

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(InPlace)

class InPlaceWriteTest : public QObject {
    Q_OBJECT
private slots:
    void rewrite_data();
    void rewrite();
};

void InPlaceWriteTest::rewrite_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<InPlace>("result");
    using F = Fault;
    const InPlace kept = InPlace::OldKept;
    QTest::newRow("longer") << kLonger << F{} << InPlace::Written;
    QTest::newRow("shorter") << kShorter << F{} << InPlace::Written;
    QTest::newRow("same length") << kSame << F{} << InPlace::Written;
    // The part beyond the old end is the first write, the old bytes the second.
    QTest::newRow("longer, part beyond the old end refused")
        << kLonger << F{F::Write, 0, 5} << kept;
    QTest::newRow("longer, overwrite refused at the start")
        << kLonger << F{F::Write, 1, 0, true} << kept;
    QTest::newRow("longer, overwrite stops half way") << kLonger << F{F::Write, 1, 20} << kept;
    QTest::newRow("longer, overwrite stops half way, silently")
        << kLonger << F{F::Write, 1, 20, false, true} << kept;
    QTest::newRow("longer, not flushed") << kLonger << F{F::Flush, 0} << kept;
    QTest::newRow("shorter, overwrite stops half way") << kShorter << F{F::Write, 0, 15} << kept;
    QTest::newRow("shorter, cut refused") << kShorter << F{F::Cut, 0} << kept;
    QTest::newRow("shorter, not flushed") << kShorter << F{F::Flush, 0} << kept;
    QTest::newRow("same length, overwrite stops half way") << kSame << F{F::Write, 0, 25} << kept;
    // Where putting the old text back (or flushing it) fails as well, the answer says so.
    QTest::newRow("longer, every write after the first refused")
        << kLonger << F{F::Write, 1, 20, true} << InPlace::Damaged;
    QTest::newRow("shorter, every flush refused")
        << kShorter << F{F::Flush, 0, 0, true} << InPlace::Damaged;
}

void InPlaceWriteTest::rewrite() {
    QFETCH(QByteArray, data);
    QFETCH(Fault, fault);
    QFETCH(InPlace, result);
    MemoryFile file(kOld, fault);
    QCOMPARE(rewriteInPlace(file, kOld, data), result);
    if (result == InPlace::Written) {
        QCOMPARE(file.bytes, data);
    } else if (result == InPlace::OldKept) {
        QCOMPARE(file.bytes, kOld);
    }
}

QTEST_GUILESS_MAIN(InPlaceWriteTest)
#include "test_in_place_write.moc"
