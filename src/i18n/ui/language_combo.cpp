#include "i18n/ui/language_combo.h"

#include "i18n/languages.h"
#include "widgets/drawn_picture.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QStyledItemDelegate>

namespace i18n {
namespace {

constexpr int kFlagLeft = 1, kFlagTop = 2, kNameLeft = 23, kNameTop = 1;
// The room of a flag: the widest flag's size.
constexpr QSize kFlagRoom(19, 12);

// Draws an entry on its filled background: the flag 1 px from the left and 2 px from the top,
// the name 23 px from the left and 1 px from the top, in the highlight text colour when the
// entry is selected or has the focus. The flag is drawn for the pixel ratio of the list.
class FlagDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        const QPalette& pal = option.palette;
        p->fillRect(option.rect, selected ? pal.highlight() : pal.base());
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        const QPixmap flag =
            icon.pixmap(icon.actualSize(kFlagRoom), p->device()->devicePixelRatioF());
        p->drawPixmap(option.rect.left() + kFlagLeft, option.rect.top() + kFlagTop, flag);
        p->setPen(selected ? pal.highlightedText().color() : pal.text().color());
        p->setFont(option.font);
        const QFontMetrics fm(option.font);
        p->drawText(option.rect.left() + kNameLeft, option.rect.top() + kNameTop + fm.ascent(),
                    index.data(Qt::DisplayRole).toString());
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        const QFontMetrics fm(option.font);
        const int height = std::max(fm.boundingRect(QLatin1Char('H')).height() + 3, 16);
        return {kNameLeft + fm.horizontalAdvance(QStringLiteral("English")) + 4, height};
    }
};

void drawPolishFlag(QPainter& p) {
    p.fillRect(0, 0, 18, 6, Qt::white);
    p.fillRect(0, 6, 18, 6, QColor(220, 20, 60));
    p.setPen(QColor(160, 160, 160));
    p.drawRect(0, 0, 17, 11);
}

void drawEnglishFlag(QPainter& p) {
    p.fillRect(0, 0, 19, 12, QColor(1, 33, 105));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(0, 0, 19, 12);
    p.drawLine(0, 12, 19, 0);
    p.setPen(QPen(QColor(200, 16, 46), 1));
    p.drawLine(0, 0, 19, 12);
    p.drawLine(0, 12, 19, 0);
    p.fillRect(7, 0, 5, 12, Qt::white);
    p.fillRect(0, 4, 19, 4, Qt::white);
    p.fillRect(8, 0, 3, 12, QColor(200, 16, 46));
    p.fillRect(0, 5, 19, 2, QColor(200, 16, 46));
}

} // namespace

QIcon polishFlag() {
    return widgets::drawnIcon(QSize(18, 12), drawPolishFlag);
}

QIcon englishFlag() {
    return widgets::drawnIcon(QSize(19, 12), drawEnglishFlag);
}

LanguageCombo::LanguageCombo(QWidget* parent) : widgets::DropDownList(parent) {
    setObjectName(QStringLiteral("siLangCombo1"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    constexpr std::array flags = {&polishFlag, &englishFlag};
    static_assert(flags.size() == kNumLanguages, "one flag per language, in the list's order");
    for (int i = 0; i < kNumLanguages; ++i) {
        const std::string_view name = kLanguageNames[i];
        addItem(flags[i](), QString::fromUtf8(name.data(), qsizetype(name.size())));
    }
    setItemDelegate(new FlagDelegate(this));
    setIconSize(kFlagRoom);
    connect(this, &QComboBox::activated, this, &LanguageCombo::languagePicked);
}

} // namespace i18n
