#pragma once

#include <QColor>
#include <QWidget>

// Tests: tests/Orvel_Drive/views/components/pictures_test.cpp.
namespace orvel::app {

// A horizontal bar of fixed height whose filled part shows a share from 0
// to 1 of the width the layout gives it. The fill is never narrower than the
// bar is high, so an empty meter shows a round dot.
class Meter : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double fraction READ fraction)
    Q_PROPERTY(QColor tint READ tint)
    Q_PROPERTY(double fillWidth READ fillWidth)
    Q_PROPERTY(QString accessibilityValue READ accessibilityValue)

public:
    Meter(double fraction, const QColor& tint, int height, QWidget* parent = nullptr);

    [[nodiscard]] double fraction() const { return fraction_; }
    [[nodiscard]] QColor tint() const { return tint_; }
    // The fill's width at the meter's current width.
    [[nodiscard]] double fillWidth() const;
    // The percentage read out by assistive technology, "150%" for 1.5.
    [[nodiscard]] QString accessibilityValue() const;

    void setFraction(double fraction);
    void setTint(const QColor& tint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_;
    QColor tint_;
};

}  // namespace orvel::app
