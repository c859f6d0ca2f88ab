#pragma once
// Putting a window back into the state it had at one moment, without building a new one: what
// the display's answers can change (the controls' values, which panels show, which controls
// are enabled, the status texts, the service box, the receive buffer) is recorded once and set
// back on restore(). The fuzzer of the display's answers uses it between inputs, so that each
// input meets the same window; windowState() is the independent record the tests compare.
#include "app/main_window.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

class QAbstractButton;
class QAbstractSlider;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace testsupport {

class WindowReset {
public:
    // Records the window's state as it is now.
    explicit WindowReset(app::TFMain& window);

    // Sets back everything recorded. The controls' signals are held meanwhile: what a handler
    // would change in reply (panels shown, controls enabled) is part of the record itself, and
    // no command reaches the display.
    void restore();

private:
    template <typename W, typename V> using Saved = std::vector<std::pair<W*, V>>;

    app::TFMain& window_;
    std::array<std::uint8_t, app::TFMain::kRxBufferSize> rx_{};
    std::array<std::int16_t, 3> temperatures_{};
    heldstate::HeldSettings held_;
    Saved<QWidget, bool> hidden_;
    Saved<QWidget, bool> disabled_;
    // The mode buttons' Tab stop follows the checked one, so a mode answer changes it.
    Saved<QWidget, Qt::FocusPolicy> focus_;
    Saved<QLineEdit, QString> edits_;
    Saved<QAbstractButton, bool> checked_;
    Saved<QComboBox, int> lists_;
    Saved<QAbstractSlider, int> sliders_;
    Saved<QLabel, QString> labels_;
    Saved<QPlainTextEdit, QString> memos_;
};

// Hands one answer to the window as a delivered report is handed, and lets the events it
// posted run.
void deliverAnswer(app::TFMain& window, std::span<const std::uint8_t> answer);

// Gives an answer of every kind once: what the toolkit makes on first use (fonts, caches, the
// layout of the service box) is then made, and neither counts as a leak of the first input that
// reaches it nor differs between a window that has had answers and one that has not.
void warmUp(app::TFMain& window);

// How many answers one input of the fuzzer gives: the first can bring the window into any state
// an answer reaches, the second meets that state.
inline constexpr int kAnswersPerFuzzInput = 2;

// The answers one input of the fuzzer holds, at most kAnswersPerFuzzInput: each is one length
// byte and then that many bytes (fewer when the input ends).
std::vector<std::span<const std::uint8_t>> splitAnswers(std::span<const std::uint8_t> input);

// Every readable property of the window and of each widget below it, one line each, with the
// window's receive buffer and temperatures: two windows that give the same list show the same
// and answer the same. (Helpers that are not widgets, such as a text box's document, show
// through the properties of their widget.)
QStringList windowState(const app::TFMain& window);

} // namespace testsupport
