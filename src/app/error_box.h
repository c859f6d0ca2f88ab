#pragma once
// The application's error box: the error icon, the application's title and the error's
// message, with a full stop appended when the message is not empty and its last character
// comes after "." in the character order. The program goes on afterwards.
#include <QString>

#include <functional>

class QWidget;

namespace app {

inline const QString kApplicationTitle = QStringLiteral("Tarvik-MODBUS PC");

QString errorBoxText(const QString& message);

void showErrorBox(const QString& message);

// A message box with the warning icon and an OK button over parent, for a file the user chose
// that cannot be used; it goes to the same sink as the error boxes.
void showWarningBox(QWidget* parent, const QString& title, const QString& text);

// Where error boxes go: a modal message box unless replaced (tests record them instead).
using ErrorBoxSink = std::function<void(const QString& title, const QString& text)>;
void setErrorBoxSink(ErrorBoxSink sink);

// Runs a handler; an exception that escapes it is shown in the error box.
template <typename F> void runGuarded(F&& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        showErrorBox(QString::fromUtf8(e.what()));
    } catch (...) {
        showErrorBox(QString());
    }
}

} // namespace app
