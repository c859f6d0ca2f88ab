// TFMain on the screen: the window's fixed size against a screen too small for it, and its frame
// counted in the place once the window manager has put one around it.
#include "app/main_window.h"
#include "app/window_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace app {
namespace {

// The screens as the window system has them now, the primary one first.
std::vector<ScreenArea> currentScreens() {
    std::vector<ScreenArea> screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary != nullptr) {
        screens.push_back({primary->geometry(), primary->availableGeometry()});
    }
    for (const QScreen* s : QGuiApplication::screens()) {
        if (s != primary) {
            screens.push_back({s->geometry(), s->availableGeometry()});
        }
    }
    return screens;
}

QMargins frameMarginsOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

} // namespace

// Moves the window to its remembered position, pulled onto a screen when it lies off them;
// leaves the place to the compositor when that one places windows.
void TFMain::placeAt(QPoint remembered) {
    if (!compositorPlacesWindow_) {
        move(placeOnScreens(remembered, frameGeometry().size(), currentScreens()));
    }
}

// Where the window with its frame would not fit the available area of its screen, its controls
// go into a scroll area and the window takes the area's size; a window placed by the tool is
// then pulled onto the area, frame included. Where it fits, nothing changes.
void TFMain::fitToScreen() {
    const std::vector<ScreenArea> screens = currentScreens();
    if (screens.empty()) {
        return;
    }
    const QRect frame = frameGeometry();
    const QSize room =
        screenHolding(frame.topLeft(), screens).available.size().shrunkBy(frameMarginsOf(*this));
    const QSize content(kClientWidth, kClientHeight);
    const QSize wanted =
        scrolledSize(content, room, style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    if (wanted != content) {
        scrollContent();
    }
    if (scroller_ != nullptr) {
        setFixedSize(wanted);
        scroller_->setGeometry(rect());
    }
    if (!compositorPlacesWindow_ && testAttribute(Qt::WA_Moved)) {
        const QPoint at = placeOnScreens(frame.topLeft(), frameGeometry().size(), screens);
        if (at != frame.topLeft()) {
            move(at);
        }
    }
}

// Puts every control of the window into a scroll area that fills the window, each where it
// was: the content keeps the window's designed size and layout.
void TFMain::scrollContent() {
    if (scroller_ != nullptr) {
        return;
    }
    const QObjectList children = this->children();
    scroller_ = new QScrollArea(this);
    scroller_->setObjectName(QStringLiteral("ScreenScroller"));
    scroller_->setFrameShape(QFrame::NoFrame);
    // Not a stop of its own for Tab: the keyboard goes from control to control as it does where
    // the window fits, and the area scrolls to the control that takes the focus.
    scroller_->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ScreenContent"));
    content->setFixedSize(kClientWidth, kClientHeight);
    scroller_->setWidget(content);
    for (QObject* child : children) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control == nullptr || control->isWindow()) {
            continue;
        }
        // A control hidden on purpose (the service box outside service mode) stays hidden.
        const bool hidden =
            control->isHidden() && control->testAttribute(Qt::WA_WState_ExplicitShowHide);
        control->setParent(content);
        control->setVisible(!hidden);
    }
    scroller_->setGeometry(rect());
    scroller_->show();
}

// The first paint comes once the window manager has framed and shown the window: its frame is
// known then, and is counted.
void TFMain::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!frameCounted_) {
        frameCounted_ = true;
        if (!frameMarginsOf(*this).isNull()) {
            QTimer::singleShot(0, this, [this] { fitToScreen(); });
        }
    }
}

} // namespace app
