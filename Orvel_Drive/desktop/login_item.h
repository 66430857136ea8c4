#pragma once

namespace orvel::app {

// Whether the application starts when the user logs in.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    // What the desktop will really do at the next login.
    [[nodiscard]] virtual bool isEnabled() const = 0;
    // Throws std::runtime_error (with a reason for the user) when the desktop
    // refused the change.
    virtual void setEnabled(bool enabled) = 0;
};

}  // namespace orvel::app
