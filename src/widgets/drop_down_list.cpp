/*
 * Supplies the accessible interface for DropDownList and announces its changes. Once
 * installAccessibleControls() has run, Qt asks the factory for an interface, and the factory
 * answers for these lists only. When the current index changes, the list sends a description
 * event, and a reader that then asks for the description gets the new entry from text().
 */
#include "widgets/drop_down_list.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>

namespace widgets {
namespace {

// A drop-down list as assistive technology sees it: a combo box named by its accessible name or
// its label, whose value is the shown entry and whose one child is the list of entries.
class DropDownAccessible : public QAccessibleWidget {
public:
    explicit DropDownAccessible(DropDownList* list)
        : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            return list()->currentText();
        }
        // A description set by the program takes precedence; the shown entry only fills an empty
        // one.
        if (t == QAccessible::Description && list()->accessibleDescription().isEmpty()) {
            return list()->currentText();
        }
        return QAccessibleWidget::text(t);
    }

    // This count, child() and indexOfChild() must agree: index 0 is the entry view, and anything
    // else gives null or -1.
    int childCount() const override { return 1; }

    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(list()->view()) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == list()->view() ? 0 : -1;
    }

    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << showMenuAction();
    }

    void doAction(const QString& action) override {
        if (action == showMenuAction()) {
            list()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    // The cast holds because the constructor accepts nothing but a DropDownList.
    DropDownList* list() const { return static_cast<DropDownList*>(widget()); }
};

QAccessibleInterface* dropDownFactory(const QString&, QObject* object) {
    if (auto* list = qobject_cast<DropDownList*>(object)) {
        return new DropDownAccessible(list);
    }
    // Null tells Qt that this factory does not handle the object, so it looks further.
    return nullptr;
}

} // namespace

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        // The event can live on the stack, as updateAccessibility() does not take ownership of it.
        QAccessibleEvent described(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&described);
    });
}

void installAccessibleControls() {
    QAccessible::installFactory(dropDownFactory);
}

} // namespace widgets
