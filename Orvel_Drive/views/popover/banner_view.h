#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "Orvel_Drive/model/app_model_interface.h"
#include "Orvel_Drive/views/popover/banner_presentation.h"
#include "Orvel_Drive/views/popover/popover_hooks.h"

namespace orvel::app {

class IconButton;
class LinkButton;
class PlainLabel;
class SymbolImage;

// One banner of the popover: a recorded problem or a new conflict copy, with
// the action that helps and a dismiss button. Kept while its id stays in the
// model's banners and updated in place.
class BannerView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString bannerID READ bannerID)
    Q_PROPERTY(QColor tint READ tint)

public:
    BannerView(Banner banner, AppModelInterface& model, const PopoverHooks& hooks, QWidget* parent = nullptr);

    void setBanner(Banner banner);

    [[nodiscard]] QString bannerID() const;
    [[nodiscard]] QColor tint() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void present();
    void runAction();

    Banner banner_;
    BannerPresentation shown_;
    AppModelInterface& model_;
    const PopoverHooks& hooks_;
    SymbolImage* icon_;
    PlainLabel* title_;
    PlainLabel* body_;
    LinkButton* action_;
};

}  // namespace orvel::app
