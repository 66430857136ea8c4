#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QString>

class QPainter;

namespace orvel::app {

// A button that paints its own chrome around a label: a symbol, a text, or a
// symbol before a text. The text is plain: "&" is shown, never read as a
// mnemonic. Each style (primary, quiet, icon) says its padding, font, colour
// and background.
class StyledButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QString symbol READ symbol)
    Q_PROPERTY(QString label READ label)

public:
    // The plain text shown; QAbstractButton::text() holds it with "&" doubled.
    [[nodiscard]] QString label() const { return label_; }
    void setLabel(const QString& label);

    [[nodiscard]] QString symbol() const { return symbol_; }
    void setSymbol(const QString& symbol);

    // A tool tip shown literally.
    void setPlainToolTip(const QString& text);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    explicit StyledButton(QWidget* parent);

    [[nodiscard]] virtual QMargins padding() const = 0;
    [[nodiscard]] virtual QFont labelFont() const { return font(); }
    [[nodiscard]] virtual QColor labelColor() const;
    virtual void paintBackground(QPainter& painter) = 0;

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

    // The size of the label alone, without padding.
    [[nodiscard]] QSize labelSize() const;

private:
    [[nodiscard]] int symbolPixels() const;

    QString label_;
    QString symbol_;
};

}  // namespace orvel::app
