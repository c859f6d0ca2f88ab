#include "support/window/window_reset.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

#include <algorithm>

namespace testsupport {
namespace {

// The widgets of one kind below the window, each with the value get() reads from it. The parts
// the toolkit makes and lays out itself (a text box's scroll bars and viewport, named "qt_...")
// are left to the toolkit: it shows and hides them from what their widget holds.
template <typename W, typename V, typename Get> auto record(app::TFMain& window, Get get) {
    std::vector<std::pair<W*, V>> out;
    for (W* w : window.findChildren<W*>()) {
        if (!w->objectName().startsWith(QLatin1String("qt_"))) {
            out.emplace_back(w, get(w));
        }
    }
    return out;
}

// Sets a value back only where it differs, with the widget's signals held.
template <typename Saved, typename Get, typename Set>
void putBack(const std::vector<Saved>& saved, Get get, Set set) {
    for (const auto& [widget, value] : saved) {
        if (get(widget) != value) {
            const QSignalBlocker hold(widget);
            set(widget, value);
        }
    }
}

// An exclusive button cannot be unchecked directly; its exclusiveness is lifted meanwhile.
void setChecked(QAbstractButton* b, bool on) {
    const bool exclusive = b->autoExclusive();
    b->setAutoExclusive(false);
    b->setChecked(on);
    b->setAutoExclusive(exclusive);
}

} // namespace

WindowReset::WindowReset(app::TFMain& window) : window_(window) {
    rx_ = window.RxBuffer;
    temperatures_ = window.LastTemperatures;
    held_ = window.heldSettings();
    hidden_ = record<QWidget, bool>(window, [](QWidget* w) { return w->isHidden(); });
    disabled_ =
        record<QWidget, bool>(window, [](QWidget* w) { return w->testAttribute(Qt::WA_Disabled); });
    focus_ = record<QWidget, Qt::FocusPolicy>(window, [](QWidget* w) { return w->focusPolicy(); });
    edits_ = record<QLineEdit, QString>(window, [](QLineEdit* w) { return w->text(); });
    checked_ =
        record<QAbstractButton, bool>(window, [](QAbstractButton* w) { return w->isChecked(); });
    lists_ = record<QComboBox, int>(window, [](QComboBox* w) { return w->currentIndex(); });
    sliders_ = record<QAbstractSlider, int>(window, [](QAbstractSlider* w) { return w->value(); });
    labels_ = record<QLabel, QString>(window, [](QLabel* w) { return w->text(); });
    memos_ =
        record<QPlainTextEdit, QString>(window, [](QPlainTextEdit* w) { return w->toPlainText(); });
}

void WindowReset::restore() {
    window_.RxBuffer = rx_;
    window_.LastTemperatures = temperatures_;
    putBack(
        edits_, [](QLineEdit* w) { return w->text(); },
        [](QLineEdit* w, const QString& v) { w->setText(v); });
    putBack(
        checked_, [](QAbstractButton* w) { return w->isChecked(); }, setChecked);
    putBack(
        lists_, [](QComboBox* w) { return w->currentIndex(); },
        [](QComboBox* w, int v) { w->setCurrentIndex(v); });
    putBack(
        sliders_, [](QAbstractSlider* w) { return w->value(); },
        [](QAbstractSlider* w, int v) { w->setValue(v); });
    putBack(
        labels_, [](QLabel* w) { return w->text(); },
        [](QLabel* w, const QString& v) { w->setText(v); });
    putBack(
        memos_, [](QPlainTextEdit* w) { return w->toPlainText(); },
        [](QPlainTextEdit* w, const QString& v) { w->setPlainText(v); });
    putBack(
        disabled_, [](QWidget* w) { return w->testAttribute(Qt::WA_Disabled); },
        [](QWidget* w, bool v) { w->setDisabled(v); });
    putBack(
        focus_, [](QWidget* w) { return w->focusPolicy(); },
        [](QWidget* w, Qt::FocusPolicy v) { w->setFocusPolicy(v); });
    putBack(
        hidden_, [](QWidget* w) { return w->isHidden(); },
        [](QWidget* w, bool v) { w->setHidden(v); });
    window_.setHeldSettings(held_); // and the mark on "Save settings" that follows from it
}

void deliverAnswer(app::TFMain& window, std::span<const std::uint8_t> answer) {
    window.HidDataReceived(*window.CurrentDevice, 1, answer.data(),
                           static_cast<std::uint16_t>(answer.size()));
    QCoreApplication::processEvents();
}

void warmUp(app::TFMain& window) {
    for (std::uint8_t code = 0; code < 8; ++code) {
        std::array<std::uint8_t, 64> data{};
        data.fill(0x31);
        data[0] = code;
        deliverAnswer(window, data);
    }
}

std::vector<std::span<const std::uint8_t>> splitAnswers(std::span<const std::uint8_t> input) {
    std::vector<std::span<const std::uint8_t>> answers;
    while (!input.empty() && int(answers.size()) < kAnswersPerFuzzInput) {
        const std::size_t length = std::min<std::size_t>(input[0], input.size() - 1);
        answers.push_back(input.subspan(1, length));
        input = input.subspan(1 + length);
    }
    return answers;
}

QStringList windowState(const app::TFMain& window) {
    QStringList lines;
    QString buffer;
    QDebug(&buffer).nospace() << "RxBuffer "
                              << QByteArray(reinterpret_cast<const char*>(window.RxBuffer.data()),
                                            qsizetype(window.RxBuffer.size()))
                                     .toHex()
                              << " temperatures " << window.LastTemperatures[0] << ' '
                              << window.LastTemperatures[1] << ' ' << window.LastTemperatures[2];
    lines << buffer;
    QList<const QWidget*> widgets{&window};
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        widgets << w;
    }
    // Size hints are what the toolkit last worked out from the text and the font, both of
    // which are compared themselves; a label's hint from before the window's font was set stays
    // until its text is next set. An icon's cache key names the instance, not what it shows.
    static const QStringList kDerived = {QStringLiteral("sizeHint"),
                                         QStringLiteral("minimumSizeHint")};
    static const QRegularExpression cacheKey(QStringLiteral("cacheKey=0x[0-9a-f]+"));
    for (int i = 0; i < widgets.size(); ++i) {
        const QMetaObject* meta = widgets[i]->metaObject();
        const QString name =
            QStringLiteral("%1 %2 %3").arg(i).arg(meta->className(), widgets[i]->objectName());
        for (int p = 0; p < meta->propertyCount(); ++p) {
            const QMetaProperty property = meta->property(p);
            if (kDerived.contains(QLatin1String(property.name()))) {
                continue;
            }
            buffer.clear();
            QDebug(&buffer).nospace()
                << name << '.' << property.name() << " = " << property.read(widgets[i]);
            lines << buffer.remove(cacheKey);
        }
    }
    return lines;
}

} // namespace testsupport
