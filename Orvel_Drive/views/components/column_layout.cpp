/*
 * Narrows the width that height queries are asked at to the width its parent widget can reach,
 * then lets QVBoxLayout measure there.
 */
#include "Orvel_Drive/views/components/column_layout.h"

#include <algorithm>

#include <QWidget>

namespace orvel::app {

int ColumnLayout::columnWidth(int width) const {
    const QWidget* column = parentWidget();
    if (column == nullptr) return width;
    const QMargins around = column->contentsMargins();
    // With no maximum width set, Qt's very large default keeps the given width.
    return std::min(width, column->maximumWidth() - around.left() - around.right());
}

int ColumnLayout::heightForWidth(int width) const { return QVBoxLayout::heightForWidth(columnWidth(width)); }

int ColumnLayout::minimumHeightForWidth(int width) const {
    return QVBoxLayout::minimumHeightForWidth(columnWidth(width));
}

}  // namespace orvel::app
