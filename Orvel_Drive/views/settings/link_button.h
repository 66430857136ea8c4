#pragma once

#include <QAbstractButton>

namespace orvel::app {

// A text link: the label in the accent colour, no chrome, a pointing hand.
class LinkButton : public QAbstractButton {
    Q_OBJECT

public:
    LinkButton(const QString& label, QWidget* parent = nullptr);

    // The plain label; QAbstractButton::text() holds it with "&" doubled.
    [[nodiscard]] QString label() const { return label_; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
};

}  // namespace orvel::app
