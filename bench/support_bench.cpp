/*
 * Runs the real window on a virtual bus for the benchmarks and builds the widgets-only window it
 * is compared with. A report put on the bus comes back as the window's responseHandled signal,
 * which raises a counter that answer() waits on; plugging just drains the event queue. A census
 * counted from the real window reaches bareWindow() directly, or as text when another process
 * builds the bare one. Counting and building share one class table, so a name means the same in
 * both. Widgets and events here need a QApplication made beforehand.
 */
#include "support_bench.h"

#include "app/error_box.h"
#include "protocol/diagnostics.h"
#include "protocol/settings_block.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <chrono>
#include <functional>
#include <span>
#include <sstream>

namespace bench {

WindowOnBus::WindowOnBus() {
    app::setErrorBoxSink([](const QString&, const QString&) {});
    app::WindowOptions options;
    options.iniFileName = dir_.filePath(QStringLiteral("config.ini"));
    options.serviceMode = true; // diagnostics lines are written out too
    window_ = std::make_unique<app::TFMain>(bus_, options);
    QObject::connect(window_.get(), &app::TFMain::responseHandled, [this] { ++handled_; });
    settle();
}

// The window goes before the sink is taken away, so an error raised during its teardown still
// lands in the silent sink. After closeAndFree() the pointer is already null and the reset does
// nothing.
WindowOnBus::~WindowOnBus() {
    window_.reset();
    app::setErrorBoxSink(nullptr);
}

// window() must not be used afterwards, since it dereferences the pointer emptied here.
WindowOnBus::CloseTimes WindowOnBus::closeAndFree() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    window_->close();
    const auto closed = Clock::now();
    window_.reset();
    const std::chrono::duration<double> formClose = closed - start;
    const std::chrono::duration<double> teardown = Clock::now() - closed;
    return {formClose.count(), teardown.count()};
}

std::string WindowOnBus::plug(const std::u16string& product) {
    hidlink::VirtualDevice desc;
    desc.product = product;
    const std::string id = bus_.plug(desc);
    settle();
    return id;
}

void WindowOnBus::settle() {
    // Each pass runs every event posted before it; a device change posts nothing further
    // that the window waits for, so a few passes leave the queue empty.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

// The report must be one that the window answers with responseHandled, because the wait has no
// time limit.
void WindowOnBus::answer(const std::string& id, std::vector<std::uint8_t> report) {
    // Read before the delivery, so that a report handled early still ends the wait: from 4, the
    // loop stops once the count is 5.
    const int before = handled_;
    bus_.deliverInput(id, std::move(report));
    // Sleeps in the event loop until the reading thread's hand-over arrives.
    while (handled_ == before) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

namespace {

// The standard classes a census knows, most derived first; each with how to make one.
struct Kind {
    const char* name;
    std::function<QWidget*(QWidget*)> make;
};

// Order matters because the first match wins: QLabel, QListWidget and QPlainTextEdit all inherit
// QFrame, so with QFrame first they would be counted as frames.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> k = {
        {"QRadioButton", [](QWidget* p) { return new QRadioButton(QStringLiteral("r"), p); }},
        {"QCheckBox", [](QWidget* p) { return new QCheckBox(QStringLiteral("c"), p); }},
        {"QPushButton", [](QWidget* p) { return new QPushButton(QStringLiteral("b"), p); }},
        {"QLineEdit", [](QWidget* p) { return new QLineEdit(QStringLiteral("1"), p); }},
        {"QComboBox",
         [](QWidget* p) {
             auto* c = new QComboBox(p);
             c->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
             return c;
         }},
        {"QSlider", [](QWidget* p) { return new QSlider(Qt::Horizontal, p); }},
        {"QListWidget", [](QWidget* p) { return new QListWidget(p); }},
        {"QPlainTextEdit", [](QWidget* p) { return new QPlainTextEdit(p); }},
        {"QGroupBox", [](QWidget* p) { return new QGroupBox(QStringLiteral("g"), p); }},
        {"QLabel", [](QWidget* p) { return new QLabel(QStringLiteral("l"), p); }},
        {"QFrame", [](QWidget* p) { return new QFrame(p); }},
    };
    return k;
}

// Looks at ancestors, not at the widget itself: a combo box directly in the window counts, while
// the line edit inside it does not. A label in a group box counts too, as a group box is not among
// the classes tested.
bool madeByAStandardWidget(const QWidget& w, const QWidget& window) {
    for (const QWidget* p = w.parentWidget(); p && p != &window; p = p->parentWidget()) {
        if (p->inherits("QAbstractScrollArea") || p->inherits("QComboBox") ||
            p->inherits("QAbstractSpinBox") || p->inherits("QLineEdit")) {
            return true;
        }
    }
    return false;
}

} // namespace

Census censusOf(const QWidget& window) {
    Census census;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        // Widgets that standard widgets make for themselves (viewports, scroll bars, the
        // line edit of a combo box) come with them in the bare window too.
        if (madeByAStandardWidget(*w, window)) {
            continue;
        }
        // Kept when no table entry matches; bareWindow() then makes a plain QWidget for it.
        const char* name = "QWidget";
        for (const Kind& k : kinds()) {
            if (w->inherits(k.name)) {
                name = k.name;
                break;
            }
        }
        ++census[name];
    }
    return census;
}

// Gives text such as "QLabel:12,QSlider:2,", sorted by name as the map is.
std::string censusText(const Census& census) {
    std::ostringstream out;
    for (const auto& [name, count] : census) {
        out << name << ':' << count << ',';
    }
    return out.str();
}

Census censusFrom(const std::string& text) {
    Census census;
    std::istringstream in(text);
    std::string item;
    // The comma at the end yields no extra item, and a piece without a colon is skipped. A count
    // that is not a number makes std::stoi throw.
    while (std::getline(in, item, ',')) {
        const auto colon = item.find(':');
        if (colon != std::string::npos) {
            census[item.substr(0, colon)] = std::stoi(item.substr(colon + 1));
        }
    }
    return census;
}

// Nesting is not reproduced: each widget becomes a direct child of the window, which owns it.
std::unique_ptr<QWidget> bareWindow(const Census& census) {
    auto window = std::make_unique<QWidget>();
    window->setFixedSize(app::TFMain::kClientWidth, app::TFMain::kClientHeight);
    for (const auto& [name, count] : census) {
        for (int i = 0; i < count; ++i) {
            QWidget* made = nullptr;
            for (const Kind& k : kinds()) {
                if (name == k.name) {
                    made = k.make(window.get());
                }
            }
            if (!made) {
                made = new QWidget(window.get());
            }
            // Spreads the widgets inside the window area; number 50 of a class goes to x = 650 %
            // 600 = 50, y = 350.
            made->setGeometry((i * 13) % 600, (i * 7) % 500, 60, 20);
        }
    }
    return window;
}

// Report ID 1, then the body.
static std::vector<std::uint8_t> asReport(std::span<const std::uint8_t> body) {
    // One ID byte and 64 body bytes. A shorter body leaves zeros at the end; a longer one must not
    // be passed, as the copy does not check.
    std::vector<std::uint8_t> r(65, 0);
    r[0] = 1;
    std::copy(body.begin(), body.end(), r.begin() + 1);
    return r;
}

std::vector<std::uint8_t> settingsAnswer() {
    // Master mode with four active registers of different kinds: every control of the panel
    // gets a value.
    protocol::WorkModeSettings s;
    s.code = 1;
    s.mode = 1;
    s.deviceAddress = 17;
    s.timeout = 5000;
    s.interval = 100;
    s.changeScreen = 30;
    for (int i = 0; i < protocol::kRegisterRows; ++i) {
        // The remainders vary the choices from row to row: i = 3 gives 13, 3, 0, 1.
        s.rows[std::size_t(i)] = {true, std::uint16_t(10 + i), i % 4, i % 3, i % 2, 1};
    }
    return asReport(protocol::encodeSettings(s));
}

std::vector<std::uint8_t> diagnosticsAnswer() {
    protocol::DiagnosticsReport d;
    // Zeros, short and four-digit counters, and below them a negative temperature, give the
    // service lines numbers of different lengths.
    d.counters = {1000, 7, 2, 990, 0, 0, 1, 0, 3};
    d.temperatures = {235, -56, 300};
    return asReport(protocol::encodeDiagnostics(d));
}

} // namespace bench
