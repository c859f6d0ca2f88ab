// The reset the fuzzer of the display's answers runs between inputs: after any input it gives
// back the window as it was, and an input then does exactly what it does to a new window.
#include "support/window/window_fixture.h"
#include "support/window/window_reset.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

using testsupport::WindowFixture;
using testsupport::WindowReset;
using testsupport::windowState;
using Bytes = std::vector<std::uint8_t>;

namespace {

// One input of the fuzzer: answers given in turn.
struct Input {
    QString name;
    std::vector<Bytes> answers;
};

// The fuzzer's seeds, and answers that leave marks the seeds do not: every mode, a list index
// past the end, a diagnostics answer of all ones, nothing at all.
std::vector<Input> inputs() {
    std::vector<Input> out;
    const QDir seeds(qEnvironmentVariable("TARVIK_SOURCE_DIR") +
                     QStringLiteral("/fuzz/corpus/response_dispatch"));
    for (const QString& name : seeds.entryList(QDir::Files, QDir::Name)) {
        QFile f(seeds.filePath(name));
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray b = f.readAll();
            Input input{name, {}};
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(b.constData());
            for (const auto answer : testsupport::splitAnswers({bytes, std::size_t(b.size())})) {
                input.answers.emplace_back(answer.begin(), answer.end());
            }
            out.push_back(input);
        }
    }
    Bytes full(132, 0xEE);
    for (std::uint8_t mode : {0, 1, 2, 9}) {
        full[0] = 1;
        full[1] = mode;
        out.push_back({QStringLiteral("settings, mode %1").arg(mode), {full}});
    }
    out.push_back({QStringLiteral("baud index 200"), {Bytes{2, 200}}});
    Bytes ones(64, 0xFF);
    ones[0] = 4;
    out.push_back({QStringLiteral("diagnostics, all ones"), {ones}});
    out.push_back({QStringLiteral("no bytes"), {Bytes{}}});
    return out;
}

void deliver(app::TFMain& w, const Input& input) {
    for (const Bytes& data : input.answers) {
        testsupport::deliverAnswer(w, data);
    }
}

// The lines that differ (the first few), for the failure message.
QString differences(const QStringList& got, const QStringList& want) {
    QStringList out;
    for (qsizetype i = 0; i < std::max(got.size(), want.size()) && out.size() < 8; ++i) {
        if (got.value(i) != want.value(i)) {
            out << QStringLiteral("got  %1\nwant %2").arg(got.value(i), want.value(i));
        }
    }
    return out.join(QLatin1Char('\n'));
}

// A window started for service, connected to a display, recorded and warmed up as the fuzzer
// does it, and reset: the state every input meets.
struct ServiceWindow {
    ServiceWindow() : f(nullptr, true), display(f.plug()), reset(f.window()) {
        testsupport::warmUp(f.window());
        reset.restore();
    }
    app::TFMain& w() { return f.window(); }
    WindowFixture f;
    std::string display;
    WindowReset reset;
};

} // namespace

class WindowResetTest : public QObject {
    Q_OBJECT
private slots:
    void restoreGivesBackEveryProperty() {
        ServiceWindow s;
        QVERIFY(s.w().Connected);
        const QStringList before = windowState(s.w());
        const std::vector<Input> all = inputs();
        QVERIFY(all.size() > 8); // the seeds were found
        for (const Input& a : all) {
            deliver(s.w(), a);
            s.reset.restore();
            QCoreApplication::processEvents();
            const QString diff = differences(windowState(s.w()), before);
            QVERIFY2(diff.isEmpty(), qPrintable(a.name + ":\n" + diff));
        }
    }

    // Each input, given after all the others (each followed by a reset), leaves the window as
    // it leaves a new window.
    void anAnswerAfterResetsActsAsOnANewWindow() {
        ServiceWindow used;
        const std::vector<Input> all = inputs();
        for (const Input& a : all) {
            ServiceWindow fresh;
            deliver(fresh.w(), a);
            for (const Input& other : all) {
                deliver(used.w(), other);
                used.reset.restore();
            }
            deliver(used.w(), a);
            const QString diff = differences(windowState(used.w()), windowState(fresh.w()));
            QVERIFY2(diff.isEmpty(), qPrintable(a.name + ":\n" + diff));
            used.reset.restore();
        }
    }
};

QTEST_MAIN(WindowResetTest)
#include "test_window_reset.moc"
