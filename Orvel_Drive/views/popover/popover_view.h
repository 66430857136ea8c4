#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "Orvel_Drive/model/app_model_interface.h"
#include "Orvel_Drive/views/popover/keyed_column.h"
#include "Orvel_Drive/views/popover/popover_hooks.h"

class QScrollArea;
class QVBoxLayout;

// Also tested in tests/Orvel_Drive/views/popover/popover_width_test.cpp.
namespace orvel::app {

class BannerView;
class PopoverHeader;
class RecentSection;
class SignedOutPanel;
class StatusCard;
class UsageFooter;

// The content of the status item's popover: the signed-in panel (header,
// status card, banners, recent files, usage footer) or the sign-in panel.
// Follows the model's `changed()`, updating its widgets in place.
class PopoverView : public QWidget {
    Q_OBJECT

public:
    // `openSettings` opens the settings window.
    PopoverView(AppModelInterface& model, std::function<void()> openSettings, QWidget* parent = nullptr);
    // The same with the clock, service pages and quitting replaced.
    PopoverView(AppModelInterface& model, std::function<void()> openSettings, PopoverHooks hooks,
                QWidget* parent = nullptr);
    ~PopoverView() override;

    // The banners in their order on screen.
    [[nodiscard]] const std::vector<BannerView*>& banners() const { return banners_->widgets(); }
    [[nodiscard]] RecentSection& recentSection() const { return *recents_; }

private:
    void refresh();

    AppModelInterface& model_;
    PopoverHooks hooks_;
    QWidget* signedIn_;
    PopoverHeader* header_;
    StatusCard* status_;
    QVBoxLayout* bannerLayout_;
    std::unique_ptr<KeyedColumn<BannerView>> banners_;
    RecentSection* recents_;
    UsageFooter* footer_;
    SignedOutPanel* signedOut_;
};

}  // namespace orvel::app
