#pragma once

#include <QWidget>

namespace orvel::app {

// A one-pixel hairline across the width it is given: between rows, under the
// tab bar, around the popover's scrolling middle.
class Divider : public QWidget {
    Q_OBJECT

public:
    explicit Divider(QWidget* parent = nullptr);
    // A lighter or stronger line: the hairline colour times `opacity`.
    explicit Divider(double opacity, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double opacity_ = 1;
};

}  // namespace orvel::app
