// The window under storms: thousands of devices coming and going while the display streams
// answers and commands are sent, a display that sends garbage, floods, answers with reports
// of every length, or vanishes in the middle of a write. Afterwards the window is in the state
// it should be in and still talks to the display.
#include "support/window/window_fixture.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

using testsupport::listed;
using testsupport::reportOf;
using testsupport::WindowFixture;

namespace {

const char* const kEnglish = "[Options]\nLanguage=1\n";
constexpr int kWaitMs = 20000;

hidlink::VirtualDevice device(std::u16string product, std::uint16_t inputLength = 65,
                              bool readWrite = true) {
    hidlink::VirtualDevice s;
    s.product = std::move(product);
    s.inputReportLength = inputLength;
    s.readWrite = readWrite;
    return s;
}

// Everything the user can see or the window keeps, except RxBuffer: one line per property.
QStringList windowState(const app::TFMain& w) {
    QStringList s;
    for (const QWidget* c : w.findChildren<QWidget*>()) {
        const QString n = c->objectName() + QLatin1Char('/') + c->metaObject()->className();
        s << n + QStringLiteral(" hidden=%1 enabled=%2").arg(c->isHidden()).arg(c->isEnabled());
        if (const auto* e = qobject_cast<const QLineEdit*>(c)) {
            s << n + " text=" + e->text() + " base=" + e->palette().base().color().name();
        } else if (const auto* b = qobject_cast<const QAbstractButton*>(c)) {
            s << n + QStringLiteral(" checked=%1 ").arg(b->isChecked()) + b->text();
        } else if (const auto* l = qobject_cast<const QComboBox*>(c)) {
            s << n + QStringLiteral(" index=%1 count=%2").arg(l->currentIndex()).arg(l->count());
        } else if (const auto* v = qobject_cast<const QAbstractSlider*>(c)) {
            s << n + QStringLiteral(" value=%1").arg(v->value());
        } else if (const auto* m = qobject_cast<const QPlainTextEdit*>(c)) {
            s << n + " text=" + m->toPlainText();
        } else if (const auto* lb = qobject_cast<const QLabel*>(c)) {
            s << n + " text=" + lb->text();
        }
    }
    s << "items=" + listed(w).join(',') << "title=" + w.windowTitle();
    s << QStringLiteral("connected=%1 device=%2").arg(w.Connected).arg(quintptr(w.CurrentDevice));
    s << QStringLiteral("temperatures=%1,%2,%3")
             .arg(w.LastTemperatures[0])
             .arg(w.LastTemperatures[1])
             .arg(w.LastTemperatures[2]);
    return s;
}

// A contrast answer (code 6) of the given value.
std::vector<std::uint8_t> contrastAnswer(int value) {
    return reportOf({6, std::uint8_t(value)});
}

// The display answers and a command goes out: the window still works both ways.
void checkTalksTo(WindowFixture& f, const std::string& display) {
    app::TFMain& w = f.window();
    QVERIFY(w.Connected);
    f.takeWritten(display);
    w.BitBtn6Click();
    const auto written = f.takeWritten(display);
    QCOMPARE(written.size(), std::size_t{1});
    QCOMPARE(written[0][0], std::uint8_t{1});
    QCOMPARE(written[0][1], std::uint8_t{6});
    const int value = w.power_bar->value() == 77 ? 78 : 77;
    f.answer(display, contrastAnswer(value));
    QCOMPARE(w.power_bar->value(), value);
}

// Answers that give every part of the window a value other than its start value.
void fillWindow(WindowFixture& f, const std::string& display) {
    f.answer(display, reportOf({1, 2, 0, 5, 0x01, 0xF4, 0, 100, 1, 0, 10, 1, 2, 1, 1}));
    f.answer(display, reportOf({3, 4}));
    f.answer(display,
             reportOf({4, 0, 0, 0, 9, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 230, 255, 56, 1, 44}));
    f.answer(display, contrastAnswer(42));
}

// Delivers the reports from another thread, all at once, and runs the event loop until the
// window has handled every one (or the wait ends); returns the contrast shown after each.
std::vector<int> floodFromThread(WindowFixture& f, const std::string& display,
                                 const std::vector<std::vector<std::uint8_t>>& reports) {
    app::TFMain& w = f.window();
    std::vector<int> seen;
    QEventLoop loop;
    QObject::connect(&w, &app::TFMain::responseHandled, &loop, [&] {
        seen.push_back(w.power_bar->value());
        if (seen.size() == reports.size()) {
            loop.quit();
        }
    });
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    std::thread sender([&] {
        for (const auto& r : reports) {
            // A display sends no faster than the system's queue takes (it drops the oldest
            // beyond that): wait for room, as a device that keeps every report in order would.
            while (f.bus().queuedInputs(display) >= hidlink::VirtualBus::kMaxQueuedInputs) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            f.bus().deliverInput(display, r);
        }
    });
    loop.exec();
    sender.join();
    return seen;
}

} // namespace

class StormsTest : public QObject {
    Q_OBJECT
private slots:
    // 50 rounds of 100 plugs and 100 unplugs (10,000 operations), the display among them at a
    // random place; the event loop takes each batch as one device change or a few. Answers
    // stream in from another thread the whole time, and a command goes out in every round.
    void tenThousandPlugsWhileAnswersStreamAndCommandsGo() {
        WindowFixture f(kEnglish);
        app::TFMain& w = f.window();
        hidlink::VirtualBus& bus = f.bus();
        std::mutex idMutex;
        std::string streamTo;
        std::atomic<bool> stop{false};
        std::thread feeder([&] {
            for (int v = 0; !stop; ++v) {
                std::string id;
                {
                    std::lock_guard lock(idMutex);
                    id = streamTo;
                }
                if (!id.empty()) {
                    bus.deliverInput(id, contrastAnswer(2 + v % 99));
                }
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        });
        QSignalSpy handled(&w, &app::TFMain::responseHandled);
        std::mt19937 rng(7);
        int operations = 0;
        int commands = 0;
        for (int round = 0; round < 50; ++round) {
            const int displayAt = int(rng() % 100);
            std::vector<std::string> ids;
            std::string display;
            for (int i = 0; i < 100; ++i) {
                const bool isDisplay = i == displayAt;
                ids.push_back(
                    bus.plug(isDisplay ? device(u"Orvalin") : device(u"Other", 65, i % 4 != 0)));
                display = isDisplay ? ids.back() : display;
                ++operations;
            }
            {
                std::lock_guard lock(idMutex);
                streamTo = display;
            }
            f.settle();
            QCOMPARE(w.ListBox1->count(), 100);
            QVERIFY(w.Connected);
            const int handledBefore = int(handled.count());
            QVERIFY(QTest::qWaitFor([&] { return handled.count() > handledBefore; }, kWaitMs));
            f.takeWritten(display);
            w.BitBtn2Click();
            commands += int(f.takeWritten(display).size());
            std::shuffle(ids.begin(), ids.end(), rng);
            for (const std::string& id : ids) {
                bus.unplug(id);
                ++operations;
            }
            f.settle();
            QCOMPARE(w.ListBox1->count(), 0);
            QVERIFY(!w.Connected);
            QCOMPARE(w.StatusBar->panelText(1), QStringLiteral("Disconnected"));
        }
        stop = true;
        feeder.join();
        QCOMPARE(operations, 10000);
        QCOMPARE(commands, 50);

        bus.plug(device(u"Keyboard"));
        const std::string display = f.plug(device(u"Orvalin"));
        f.plug(device(u"Locked", 65, false));
        QCOMPARE(listed(w), (QStringList{"Keyboard", "Orvalin", "Locked"}));
        QCOMPARE(w.StatusBar->panelText(0), QStringLiteral("Device list refresh"));
        QCOMPARE(w.StatusBar->panelText(1), QStringLiteral("Connected"));
        checkTalksTo(f, display);
    }

    // Codes 7 to 255 name no answer: only RxBuffer takes them, whatever their length.
    void garbageChangesNothingButRxBuffer() {
        WindowFixture f(kEnglish);
        const std::string display = f.plug(device(u"Orvalin", 301));
        app::TFMain& w = f.window();
        w.DebugMemo->show();
        fillWindow(f, display);
        const QStringList before = windowState(w);

        std::mt19937 rng(3);
        std::vector<std::vector<std::uint8_t>> garbage;
        for (int i = 0; i < 2000; ++i) {
            std::vector<std::uint8_t> r(1 + rng() % 301);
            std::generate(r.begin(), r.end(), [&] { return std::uint8_t(rng()); });
            if (r.size() > 1) {
                r[1] = std::uint8_t(7 + rng() % 249);
            }
            garbage.push_back(std::move(r));
        }
        QCOMPARE(floodFromThread(f, display, garbage).size(), garbage.size());
        QCOMPARE(windowState(w), before);

        // RxBuffer holds the latest report's data as far as it went.
        const auto& last = garbage.back();
        const std::size_t n = std::min<std::size_t>(last.size() - 1, app::TFMain::kRxBufferSize);
        QVERIFY(
            std::equal(last.begin() + 1, last.begin() + 1 + std::ptrdiff_t(n), w.RxBuffer.begin()));
        checkTalksTo(f, display);
    }

    // Thousands of answers at once, while commands go out: each is applied, in order.
    void floodIsHandledInOrder() {
        WindowFixture f(kEnglish);
        const std::string display = f.plug();
        std::vector<std::vector<std::uint8_t>> flood;
        std::vector<int> expected;
        for (int i = 0; i < 5000; ++i) {
            flood.push_back(contrastAnswer(2 + i % 99));
            expected.push_back(2 + i % 99);
        }
        QTimer commands;
        int sent = 0;
        connect(&commands, &QTimer::timeout, [&] {
            f.window().BitBtn4Click();
            ++sent;
        });
        commands.start(1);
        const std::vector<int> seen = floodFromThread(f, display, flood);
        commands.stop();
        QVERIFY(seen == expected);
        QCOMPARE(int(f.takeWritten(display).size()), sent);
        checkTalksTo(f, display);
    }

    // A display whose input reports are L bytes long, for every L from 0 to 300, answering a
    // contrast report of its full length: the data after the report ID reaches RxBuffer as far
    // as it goes (a report of only its ID repeats the previous answer), and nothing more.
    void answersOfEveryLength() {
        WindowFixture f(kEnglish);
        app::TFMain& w = f.window();
        std::array<std::uint8_t, app::TFMain::kRxBufferSize> expectedRx{};
        std::string display;
        for (int length = 0; length <= 300; ++length) {
            if (!display.empty()) {
                f.unplug(display);
            }
            display = f.plug(device(u"Orvalin", std::uint16_t(length)));
            QVERIFY(w.Connected);
            std::vector<std::uint8_t> report(std::size_t(length), 0xA5);
            const int contrast = 2 + length % 99;
            const std::uint8_t prefix[] = {1, 6, std::uint8_t(contrast)};
            std::copy_n(prefix, std::min<std::size_t>(3, report.size()), report.begin());
            QSignalSpy handled(&w, &app::TFMain::responseHandled);
            f.bus().deliverInput(display, report);
            if (length == 0) {
                // No input reports at all: no reading thread, nothing delivered.
                f.settle();
                QCOMPARE(handled.count(), 0);
                continue;
            }
            QVERIFY2(handled.wait(kWaitMs), qPrintable(QString::number(length)));
            const std::size_t n = std::min<std::size_t>(report.size() - 1, expectedRx.size());
            std::copy_n(report.begin() + 1, n, expectedRx.begin());
            QVERIFY2(w.RxBuffer == expectedRx, qPrintable(QString::number(length)));
            if (expectedRx[0] == 6) {
                QCOMPARE(w.power_bar->value(), std::clamp(int(expectedRx[1]), 2, 100));
            }
        }
        checkTalksTo(f, display);
    }

    // The write blocks in the system and the display is unplugged from another thread: the
    // click returns, the device change drops the display, and a new one works.
    void displayVanishesInTheMiddleOfAWrite() {
        WindowFixture f(kEnglish);
        app::TFMain& w = f.window();
        f.plug(device(u"Keyboard"));
        const std::string first = f.plug();
        fillWindow(f, first);
        f.bus().setWritesStalled(first, true);
        std::thread unplugger([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            f.bus().unplug(first);
        });
        w.BitBtn1Click();
        unplugger.join();
        f.settle();
        QCOMPARE(listed(w), QStringList{"Keyboard"});
        QVERIFY(!w.Connected);
        QVERIFY(w.CurrentDevice == nullptr);
        QCOMPARE(w.StatusBar->panelText(1), QStringLiteral("Disconnected"));
        QCOMPARE(w.power_bar->value(), 42); // what the display said before stays

        const std::string second = f.plug();
        checkTalksTo(f, second);
    }
};

QTEST_MAIN(StormsTest)
#include "test_storms.moc"
