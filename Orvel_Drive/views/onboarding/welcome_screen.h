#pragma once

#include <optional>
#include <string>

#include <QWidget>

namespace orvel::app {

class PlainLabel;
class PrimaryButton;

// The first screen: the logo, what the drive does, the last sign-in failure
// when there is one, and the sign-in button.
class WelcomeScreen : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeScreen(QWidget* parent = nullptr);

    // Shows `error` as plain text above the sign-in button; none hides it.
    void setError(const std::optional<std::string>& error);

    [[nodiscard]] PrimaryButton* signInButton() const { return signIn_; }
    [[nodiscard]] PlainLabel* errorLabel() const { return errorText_; }

private:
    QWidget* error_;
    PlainLabel* errorText_;
    PrimaryButton* signIn_;
};

}  // namespace orvel::app
