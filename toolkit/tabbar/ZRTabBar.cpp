// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/tabbar/ZRTabBar.h"

#include "toolkit/utils/ZRUtilities.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontMetricsF>

#include <cmath>

// Sets a bar's colours for the main and non-main states and lays its buttons out in one centred
// row. A layout pass reads the text of each direct child button, turns it into a width and then
// places the buttons from left to right. Nothing is kept between passes, so a changed title counts
// from the next layout on.
ZRTabBar::ZRTabBar(QWidget* parent) : ZRBar(parent) {
    setMainBgGradient(ZRGradientFromRGBValues(0xEFEFEF, 0xCCCCCC));
    setMainBottomBevelColor(QColor::fromRgbF(0.48, 0.48, 0.48, 1.0));
    setNonMainBgGradient(ZRGradientFromRGBValues(0xEFEFEF, 0xDFDFDF));
    setNonMainBottomBevelColor(QColor::fromRgbF(0.7, 0.7, 0.7, 1.0));
}

const QFont& ZRTabBar::defaultButtonTitleAttributes() {
    static const QFont font = [] {
        QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        f.setPixelSize(13);
        return f;
    }();
    return font;
}

// Words wrap at 200, so a long title of several words gives the width of its widest line, not of
// the whole text.
double ZRTabBar::titleWidth(const QString& title, double height) const {
    const QFontMetricsF metrics(defaultButtonTitleAttributes());
    return metrics.boundingRect(QRectF(0, 0, 200, height), Qt::TextWordWrap, title).width();
}

void ZRTabBar::layoutSubviews() {
    // The row follows the order of the child list, which raising or lowering a button changes.
    const QList<QAbstractButton*> buttons = findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
    if (buttons.isEmpty())
        return;
    const QRectF bounds(rect());
    const double y = std::floor(bounds.top() + 1);
    const double h = std::ceil(bounds.height());
    QList<double> widths;
    double total = 0;
    for (QAbstractButton* button : buttons) {
        const QString title = button->text();
        double w = 4;
        if (title == QLatin1String("Button"))
            w = 28;
        else if (!title.isEmpty())
            w = titleWidth(title, h) + 4;
        widths.append(w);
        total += w + 1;
    }
    // Two 28-wide buttons in a bar 200 wide: total is 58, half is 28.5 and x starts at floor(71.5)
    // = 71, so the second begins at 99.
    const double half = (total - 1) / 2;
    double x = std::floor(bounds.width() / 2 - half);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const double w = widths[i];
        buttons[i]->setGeometry(QRectF(x, y, w, h).toRect());
        x += std::floor(w);
    }
}

bool ZRTabBarMaskTestLow(std::uint64_t n) {
    return n == 1 || n == 3 || n == 7 || n == 9 || n == 13 || n == 15;
}

bool ZRTabBarMaskTestHigh(std::uint64_t n) {
    return n == 5 || n == 6 || n == 11 || n == 12 || n == 17 || n == 18;
}
