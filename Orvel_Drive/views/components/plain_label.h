#pragma once

#include <QLabel>

// Tests: tests/Orvel_Drive/views/components/labels_test.cpp.
namespace orvel::app {

// A label that shows its text literally: service data (file names, e-mail,
// error texts) is never read as markup, so "<img src=...>" stays text.
// Wrapped, it is as tall as its lines at the width it will have: no wider
// than its maximum width, whatever width a layout asks about.
class PlainLabel : public QLabel {
    Q_OBJECT

public:
    explicit PlainLabel(const QString& text = {}, QWidget* parent = nullptr);
    PlainLabel(const QString& text, const QFont& font, QWidget* parent = nullptr);

    // Sets the text's colour, keeping the rest of the palette.
    void setTextColor(const QColor& color);

    [[nodiscard]] int heightForWidth(int width) const override;
};

}  // namespace orvel::app
