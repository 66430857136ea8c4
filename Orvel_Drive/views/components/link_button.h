#pragma once

#include "Orvel_Drive/views/components/styled_button.h"

namespace orvel::app {

// A button that reads as a link: accent text with no chrome, dimmed while
// pressed. For small secondary actions: banners, the sign-in panel, the about tab.
class LinkButton : public StyledButton {
    Q_OBJECT

public:
    explicit LinkButton(const QString& label, QWidget* parent = nullptr);

protected:
    [[nodiscard]] QMargins padding() const override { return {}; }
    [[nodiscard]] QColor labelColor() const override;
    void paintBackground(QPainter&) override {}
};

}  // namespace orvel::app
