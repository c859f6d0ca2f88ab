#pragma once
// The bare window the start-up and memory figures are set beside: a plain QWidget holding the
// same widgets by class as the window (its census), on Qt Widgets alone.
#include <QSize>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

namespace bench {

// How many widgets of each standard class a window holds (a custom class counts as the
// standard class it is built on).
using Census = std::map<std::string, int>;
Census censusOf(const QWidget& window);
std::string censusText(const Census& census);
Census censusFrom(const std::string& text);

// A plain QWidget of the given size holding the given widgets as children.
std::unique_ptr<QWidget> bareWindowOfSize(const Census& census, QSize size);

// Gives a bare window what the tool's window shows at start beyond its widgets' classes, each
// of which the toolkit draws or lays out with code of its own: a checked check box and radio
// button, an entry in the list. (The window's large group boxes cost the toolkit nothing more
// since they paint in bands.)
void showLikeTheWindow(QWidget& window);

} // namespace bench
