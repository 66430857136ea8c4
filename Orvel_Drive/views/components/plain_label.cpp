#include "Orvel_Drive/views/components/plain_label.h"

#include <algorithm>

namespace orvel::app {

PlainLabel::PlainLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    // The format is set before the text, so the text is never parsed as markup.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setText(text);
}

PlainLabel::PlainLabel(const QString& text, const QFont& font, QWidget* parent) : PlainLabel(text, parent) {
    setFont(font);
}

int PlainLabel::heightForWidth(int width) const {
    // A layout asks at the width it has; a label of fixed width never gets more.
    return QLabel::heightForWidth(std::min(width, maximumWidth()));
}

void PlainLabel::setTextColor(const QColor& color) {
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, color);
    setPalette(colors);
}

}  // namespace orvel::app
