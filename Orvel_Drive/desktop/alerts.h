#pragma once

#include <string>

namespace orvel::app {

// The texts of a question with a confirming and a cancelling button.
struct Confirmation {
    std::string title;
    std::string message;
    std::string confirmButton;
    std::string cancelButton;

    bool operator==(const Confirmation&) const = default;
};

// Modal questions and the system beep, so that tests can script the answers.
class Alerts {
public:
    virtual ~Alerts() = default;

    // Brings the application to the front and asks; true when the user confirmed.
    [[nodiscard]] virtual bool confirm(const Confirmation& question) = 0;
    virtual void beep() = 0;
};

}  // namespace orvel::app
