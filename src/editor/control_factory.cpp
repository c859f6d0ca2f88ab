/*
 * Builds the window's child widgets with an object name, a fixed place and their starting state.
 * Each widget belongs to the parent passed in, which deletes it along with itself. Both label
 * makers share placeLabel; the others set the geometry of their own widget. Starting values are
 * set before the pointer is returned, so a slot the caller connects afterwards does not hear of
 * them.
 */
#include "editor/control_factory.h"

#include "editor/mode_button.h"

#include "widgets/banded_group_box.h"
#include "widgets/drop_down_list.h"
#include "widgets/grow_to_fit.h"
#include "widgets/press_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace editor {
namespace {

QLabel* placeLabel(QLabel* l, const char* name, int left, int top, int width, int height) {
    l->setObjectName(name);
    if (width > 0) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A width without a height gives room for two edit heights, 2 * 21 = 42 pixels.
        l->setGeometry(left, top, width, height > 0 ? height : 2 * kEditHeight);
    } else {
        l->move(left, top);
        // Measured once, from the text given to the constructor: a longer text set later needs
        // another adjustSize.
        l->adjustSize();
    }
    return l;
}

} // namespace

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int left, int top,
                  int width, int height) {
    return placeLabel(new QLabel(text, parent), name, left, top, width, height);
}

ColumnCaption* makeColumnCaption(QWidget* parent, const char* name, const QString& text, int left,
                                 int top, int width, int height) {
    auto* c = new ColumnCaption(text, parent);
    placeLabel(c, name, left, top, width, height);
    return c;
}

ClickEdit* makeEdit(QWidget* parent, const char* name, int left, int top, int width,
                    const QString& text, int typingLimit) {
    auto* e = new ClickEdit(parent);
    e->setObjectName(name);
    e->setGeometry(left, top, width, kEditHeight);
    e->setText(text);
    e->setTypingLimit(typingLimit);
    return e;
}

QComboBox* makeList(QWidget* parent, const char* name, int left, int top, int width,
                    const QStringList& items, int selected) {
    auto* c = new widgets::DropDownList(parent);
    c->setObjectName(name);
    c->setGeometry(left, top, width, kEditHeight);
    c->addItems(items);
    // The items must be in first, since an index into an empty list selects nothing.
    c->setCurrentIndex(selected);
    return c;
}

QCheckBox* makeCheck(QWidget* parent, const char* name, int left, int top, int width,
                     bool checked) {
    auto* c = new QCheckBox(parent);
    c->setObjectName(name);
    c->setGeometry(left, top, width, kCheckHeight);
    c->setChecked(checked);
    return c;
}

QRadioButton* makeRadio(QWidget* parent, const char* name, const QString& caption, int left,
                        int top, int width, bool checked) {
    auto* r = new ModeButton(caption, parent);
    r->setObjectName(name);
    r->setGeometry(left, top, width, kCheckHeight);
    // Comes after setGeometry, which would otherwise overwrite any size set here.
    widgets::growToFitCaption(r);
    r->setChecked(checked);
    return r;
}

QGroupBox* makeGroup(QWidget* parent, const char* name, const QString& caption, int left, int top,
                     int width, int height) {
    auto* g = new widgets::BandedGroupBox(caption, parent);
    g->setObjectName(name);
    g->setGeometry(left, top, width, height);
    return g;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QIcon& picture, int left, int top, int width, int height) {
    auto* b = new widgets::PressButton(picture, caption, parent);
    b->setObjectName(name);
    b->setIconSize(QSize(16, 16));
    b->setGeometry(left, top, width, height);
    // Set outright because a push button's default policy depends on the style; StrongFocus takes
    // focus both by Tab and by click.
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

} // namespace editor
