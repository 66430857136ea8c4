#pragma once

#include <functional>
#include <string>

namespace orvel::app {

// One user notification as the application posts it.
struct Notification {
    std::string title;
    std::string body;
    std::string action;     // what a click does: "finder", "plans" or "reveal:" + an item id
    std::string thread;     // groups notifications of one kind
    std::string requestID;  // posting the same id again replaces the earlier one

    bool operator==(const Notification&) const = default;
};

// Stands in for the platform's user notification centre: posts notifications
// and reports the action of the one the user clicks. The desktop's
// implementation speaks org.freedesktop.Notifications; tests use a fake.
class NotificationCenter {
public:
    using ActionHandler = std::function<void(const std::string& action)>;

    virtual ~NotificationCenter() = default;
    // Delivers at once; failures are not reported.
    virtual void post(const Notification& notification) = 0;
    // Runs `handler` with the action of each notification of this program the user clicks.
    virtual void setActionHandler(ActionHandler handler) = 0;
};

}  // namespace orvel::app
