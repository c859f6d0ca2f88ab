// The window, its status bar, the status bar's announcement, the panels' edits and the column
// captions as assistive technology sees them.
#include "app/accessible_interfaces.h"
#include "app/accessible_edit.h"
#include "app/main_window.h"
#include "app/status_bar.h"
#include "editor/click_edit.h"
#include "editor/column_caption.h"
#include "editor/mode_button.h"

#include <QGroupBox>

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

// A column caption: a label named by its text that labels the controls of its column, so a
// screen reader neither reads it as loose text of the panel nor names the controls by it (they
// keep their own names, "Register 1 address" ...).
class ColumnCaptionAccessible : public QAccessibleWidget {
public:
    explicit ColumnCaptionAccessible(editor::ColumnCaption* c)
        : QAccessibleWidget(c, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && caption()->accessibleName().isEmpty()) {
            return caption()->text();
        }
        return QAccessibleWidget::text(t);
    }

    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        auto out = QAccessibleWidget::relations(match);
        if (!(match & QAccessible::Labelled)) {
            return out;
        }
        for (QWidget* control : caption()->column()) {
            if (QAccessibleInterface* i = QAccessible::queryAccessibleInterface(control)) {
                out.append({i, QAccessible::Labelled});
            }
        }
        return out;
    }

private:
    editor::ColumnCaption* caption() const { return static_cast<editor::ColumnCaption*>(widget()); }
};

// A work-mode button: a radio button named by its caption, checkable, pressed by its action.
// Its group box is its parent, not its label (a screen reader would say the group's name once
// for the group and once more as the label of the buttons).
class ModeButtonAccessible : public QAccessibleWidget {
public:
    explicit ModeButtonAccessible(editor::ModeButton* b)
        : QAccessibleWidget(b, QAccessible::RadioButton) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && button()->accessibleName().isEmpty()) {
            return button()->text().remove(QLatin1Char('&'));
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }

    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        auto out = QAccessibleWidget::relations(match);
        out.removeIf([this](const auto& r) {
            return r.second == QAccessible::Label && r.first != nullptr &&
                   r.first->object() == button()->parentWidget() &&
                   qobject_cast<QGroupBox*>(r.first->object()) != nullptr;
        });
        return out;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (button()->isEnabled()) {
            names << pressAction();
        }
        return names;
    }

    void doAction(const QString& action) override {
        if (action == pressAction() && button()->isEnabled()) {
            button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    editor::ModeButton* button() const { return static_cast<editor::ModeButton*>(widget()); }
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
    if (auto* e = qobject_cast<editor::ClickEdit*>(object)) {
        return makeEditAccessible(e);
    }
    if (auto* c = qobject_cast<editor::ColumnCaption*>(object)) {
        return new ColumnCaptionAccessible(c);
    }
    if (auto* b = qobject_cast<editor::ModeButton*>(object)) {
        return new ModeButtonAccessible(b);
    }
    return nullptr;
}

} // namespace

void installAccessibleInterfaces() {
    QAccessible::installFactory(windowFactory);
}

} // namespace app
