/*
 * Shows errors and warnings in a modal message box, unless a sink has been set, which then
 * receives title and text instead, so that the call does not wait for a user.
 */
#include "app/error_box.h"

#include <QMessageBox>

namespace app {
namespace {

ErrorBoxSink& sink() {
    static ErrorBoxSink s;
    return s;
}

} // namespace

QString errorBoxText(const QString& message) {
    // "Failed" gains a full stop; "Wait!" does not, since "!" comes before "." in character order.
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}

void showErrorBox(const QString& message) {
    const QString text = errorBoxText(message);
    if (sink()) {
        sink()(kApplicationTitle, text);
        return;
    }
    QMessageBox::critical(nullptr, kApplicationTitle, text, QMessageBox::Ok);
}

void showWarningBox(QWidget* parent, const QString& title, const QString& text) {
    if (sink()) {
        sink()(title, text);
        return;
    }
    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

void setErrorBoxSink(ErrorBoxSink s) {
    sink() = std::move(s);
}

} // namespace app
