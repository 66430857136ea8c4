#pragma once

#include "Orvel_Drive/views/components/styled_button.h"

// Tests: tests/Orvel_Drive/views/components/buttons_test.cpp.
namespace orvel::app {

// A round 26 × 26 button around a symbol: no background at rest, a faint
// circle under the pointer and a darker one while pressed. Only the circle
// takes clicks. The hover flag starts false for every new button.
class IconButton : public StyledButton {
    Q_OBJECT
    Q_PROPERTY(bool hovered READ isHovered)

public:
    explicit IconButton(const QString& symbol, QWidget* parent = nullptr);

    [[nodiscard]] bool isHovered() const { return hovered_; }
    // The label colour's opacity in the circle now: 0.14 while pressed (also
    // under the pointer), 0.08 under the pointer, else 0.
    [[nodiscard]] double backgroundOpacity() const;

    [[nodiscard]] QSize sizeHint() const override { return {26, 26}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {26, 26}; }

protected:
    [[nodiscard]] QMargins padding() const override { return {}; }
    [[nodiscard]] QFont labelFont() const override;
    void paintBackground(QPainter& painter) override;
    [[nodiscard]] bool hitButton(const QPoint& position) const override;

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHovered(bool hovered);

    bool hovered_ = false;
};

}  // namespace orvel::app
