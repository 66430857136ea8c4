#pragma once

#include "Orvel_Drive/views/components/styled_button.h"

// Tests: tests/Orvel_Drive/views/components/buttons_test.cpp.
namespace orvel::app {

// The one emphasised action of a view: white 13 px semibold text on an
// accent rounded rectangle, dimmed while pressed.
class PrimaryButton : public StyledButton {
    Q_OBJECT

public:
    explicit PrimaryButton(const QString& label, QWidget* parent = nullptr);

    // The fill's opacity now: 0.8 while pressed, else 1.
    [[nodiscard]] double backgroundOpacity() const;

protected:
    [[nodiscard]] QMargins padding() const override { return {18, 8, 18, 8}; }
    [[nodiscard]] QFont labelFont() const override;
    [[nodiscard]] QColor labelColor() const override { return Qt::white; }
    void paintBackground(QPainter& painter) override;
};

}  // namespace orvel::app
