#pragma once

#include <QLabel>

namespace orvel::app {

// A label that shows its text literally: service data (file names, e-mail,
// error texts) is never read as markup, so "<img src=...>" stays text.
class PlainLabel : public QLabel {
    Q_OBJECT

public:
    explicit PlainLabel(const QString& text = {}, QWidget* parent = nullptr);
    PlainLabel(const QString& text, const QFont& font, QWidget* parent = nullptr);

    // Sets the text's colour, keeping the rest of the palette.
    void setTextColor(const QColor& color);
};

}  // namespace orvel::app
