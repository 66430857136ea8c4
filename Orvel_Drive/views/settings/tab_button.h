#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

namespace orvel::app {

class PlainLabel;
class SymbolImage;

// One button of the settings tab bar: the tab's symbol above its title, in
// the accent colour on a faint rounded background when selected, secondary
// and without background otherwise. No chrome of its own.
class TabButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(bool selected READ isSelected)
    Q_PROPERTY(QString symbol READ symbol)
    Q_PROPERTY(QColor tint READ tint)

public:
    TabButton(const QString& symbol, const QString& title, QWidget* parent = nullptr);

    [[nodiscard]] bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    [[nodiscard]] QString symbol() const;
    [[nodiscard]] QColor tint() const;
    [[nodiscard]] QString title() const;
    // The label colour's opacity in the background: 0.07 when selected, else 0.
    [[nodiscard]] double backgroundOpacity() const { return selected_ ? 0.07 : 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyTint();

    bool selected_ = false;
    SymbolImage* symbol_;
    PlainLabel* title_;
};

}  // namespace orvel::app
