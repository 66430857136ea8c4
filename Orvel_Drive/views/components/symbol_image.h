#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// Tests: tests/Orvel_Drive/views/components/symbols_test.cpp.
namespace orvel::app {

// A symbol shown at a fixed size in one colour. The symbol name and tint are
// properties, so tests and screenshots can tell what is shown.
class SymbolImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString symbol READ symbol)
    Q_PROPERTY(QColor tint READ tint)

public:
    SymbolImage(const QString& symbol, int pixels, const QColor& tint, QWidget* parent = nullptr);

    [[nodiscard]] QString symbol() const { return symbol_; }
    [[nodiscard]] QColor tint() const { return tint_; }
    [[nodiscard]] int pixels() const { return pixels_; }

    void setSymbol(const QString& symbol);
    void setTint(const QColor& tint);
    void setPixels(int pixels);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    int pixels_;
    QColor tint_;
};

}  // namespace orvel::app
