/*
 * Counts a window's widgets by standard class and builds a plain window with the same counts. One
 * table of class names and factories serves both directions: counting matches widgets against it
 * by inheritance, building looks names up in it exactly. Between the two, a census can travel as
 * text, for instance as a command-line argument. The extra state that makes the bare window look
 * like the real one is applied last, since it needs the child widgets to exist.
 */
#include "bare_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <functional>
#include <sstream>
#include <vector>

namespace bench {

namespace {

// The standard classes a census knows, most derived first; each with how to make one.
struct Kind {
    const char* name;
    std::function<QWidget*(QWidget*)> make;
};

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

// Starts at the parent, so a combo box itself is still counted and only what lies inside it is
// left out. The walk ends at the window or at a widget without a parent.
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
        const char* name = "QWidget";
        // The first match wins, so order matters: a QLabel is also a QFrame and would be counted
        // as one if QFrame came earlier. With no match the name stays QWidget.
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

// Two labels and a slider give "QLabel:2,QSlider:1,", in the map's name order and with a trailing
// comma.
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
    // The trailing comma yields no extra item. Items without a colon are skipped, a repeated name
    // keeps its last count, and std::stoi throws if no number follows the colon.
    while (std::getline(in, item, ',')) {
        const auto colon = item.find(':');
        if (colon != std::string::npos) {
            census[item.substr(0, colon)] = std::stoi(item.substr(colon + 1));
        }
    }
    return census;
}

std::unique_ptr<QWidget> bareWindowOfSize(const Census& census, QSize size) {
    auto window = std::make_unique<QWidget>();
    window->setFixedSize(size);
    for (const auto& [name, count] : census) {
        for (int i = 0; i < count; ++i) {
            QWidget* made = nullptr;
            for (const Kind& k : kinds()) {
                if (name == k.name) {
                    made = k.make(window.get());
                }
            }
            // "QWidget" has no entry in the table, so it ends up here, as does any unknown name.
            if (!made) {
                made = new QWidget(window.get());
            }
            // The index restarts for each class; i = 50 gives x = 650 % 600 = 50 and y = 350.
            made->setGeometry((i * 13) % 600, (i * 7) % 500, 60, 20);
        }
    }
    return window;
}

void showLikeTheWindow(QWidget& window) {
    // findChild returns null when the census held no such widget, and that step is then skipped.
    if (auto* check = window.findChild<QCheckBox*>()) {
        check->setChecked(true);
    }
    if (auto* radio = window.findChild<QRadioButton*>()) {
        radio->setChecked(true);
    }
    if (auto* list = window.findChild<QListWidget*>()) {
        list->addItem(QStringLiteral("Orvalin"));
    }
}

} // namespace bench
