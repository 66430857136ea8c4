#pragma once

#include <optional>
#include <string>

#include <QColor>
#include <QString>
#include <QWidget>

// Tests: tests/Orvel_Drive/views/components/pictures_test.cpp.
namespace orvel::app {

// The account's round avatar: the e-mail's initials in white on a gradient
// of the colour its text picks. Decorative: assistive technology skips it.
class Avatar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString initials READ initials)
    Q_PROPERTY(QColor color READ color)

public:
    Avatar(const std::optional<std::string>& email, int size, QWidget* parent = nullptr);

    [[nodiscard]] QString initials() const { return initials_; }
    [[nodiscard]] QColor color() const { return color_; }

    void setEmail(const std::optional<std::string>& email);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString initials_;
    QColor color_;
};

}  // namespace orvel::app
