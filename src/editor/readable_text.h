#pragma once
// The text colour of a marked edit: the mark keeps its colour in every theme, and the text on
// it must read (WCAG 2 contrast of at least 4.5:1), also where a dark theme's light text would
// vanish on the light mark.
#include <QColor>

namespace editor {

// The least contrast ratio between a text and its background that reads (WCAG 2, level AA).
inline constexpr double kReadableContrast = 4.5;

// The WCAG 2 contrast ratio of two colours, from 1 (the same) to 21 (black and white).
double contrastRatio(const QColor& a, const QColor& b);

// The theme's text colour when it reads on the background; otherwise black or white, whichever
// reads better.
QColor readableTextOn(const QColor& background, const QColor& themeText);

} // namespace editor
