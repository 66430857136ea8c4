#pragma once

#include <QRect>
#include <QString>

#include <functional>
#include <memory>

#include "Orvel_Drive/app/status_item_host.h"

namespace orvel::app::test {

// A tray the test owns: whether there is one, and what the item shows.
class FakeStatusItem final : public StatusItemHost {
public:
    struct State {
        bool available = true;
        bool shown = false;
        QString toolTip;
        QString symbol;
        QRect geometry;
        std::function<void()> activated;
        // A click on the item, as the tray reports it.
        void click() const {
            if (activated) activated();
        }
    };

    explicit FakeStatusItem(std::shared_ptr<State> state) : state_(std::move(state)) {}

    [[nodiscard]] bool isAvailable() const override { return state_->available; }
    void show(const QString& toolTip, std::function<void()> activated) override {
        state_->shown = true;
        state_->toolTip = toolTip;
        state_->activated = std::move(activated);
    }
    void setSymbol(const QString& symbol) override { state_->symbol = symbol; }
    [[nodiscard]] QRect geometry() const override { return state_->geometry; }

private:
    std::shared_ptr<State> state_;
};

}  // namespace orvel::app::test
