// The window, its status bar and the status bar's announcement as assistive technology sees
// them.
#include "app/accessible_interfaces.h"
#include "app/main_window.h"
#include "app/status_bar.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>

namespace app {
namespace {

// A status bar whose children are its panels, the language picker it holds, and, last, its
// announcement.
class StatusBarAccessible : public QAccessibleWidget {
public:
    explicit StatusBarAccessible(StatusPanels* bar)
        : QAccessibleWidget(bar, QAccessible::StatusBar) {}

    int childCount() const override { return QAccessibleWidget::childCount() + 1; }

    QAccessibleInterface* child(int index) const override {
        if (index == QAccessibleWidget::childCount()) {
            return QAccessible::queryAccessibleInterface(bar()->announcement());
        }
        return QAccessibleWidget::child(index);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child != nullptr && child->object() == bar()->announcement()) {
            return QAccessibleWidget::childCount();
        }
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    StatusPanels* bar() const { return static_cast<StatusPanels*>(widget()); }
};

// The latest announcement: a notification named by its text.
class AnnouncementAccessible : public QAccessibleObject {
public:
    explicit AnnouncementAccessible(StatusAnnouncement* a) : QAccessibleObject(a) {}

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(object()->parent());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? static_cast<StatusAnnouncement*>(object())->text
                                      : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }
};

QAccessibleInterface* windowFactory(const QString&, QObject* object) {
    if (auto* window = qobject_cast<TFMain*>(object)) {
        return new QAccessibleWidget(window, QAccessible::Window); // a frame named by its caption
    }
    if (auto* bar = qobject_cast<StatusPanels*>(object)) {
        return new StatusBarAccessible(bar);
    }
    if (auto* a = qobject_cast<StatusAnnouncement*>(object)) {
        return new AnnouncementAccessible(a);
    }
    return nullptr;
}

} // namespace

void installAccessibleInterfaces() {
    QAccessible::installFactory(windowFactory);
}

} // namespace app
