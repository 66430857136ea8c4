#pragma once

#include <QString>
#include <QWidget>

#include "Orvel_Drive/model/app_model_interface.h"
#include "common/time/date.h"

class QAction;

namespace orvel::app {

class ElidedLabel;
class FileTile;
class IconButton;
class RecentNameLine;

// One recent file: its tile, name (with a conflict tag for a conflict copy),
// folder and age. A single click opens it; the context menu opens or reveals
// it; under the pointer the row is tinted and shows a reveal button. Kept
// while its entry id stays in the list, so the hover survives refreshes.
class RecentRow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString entryID READ entryID)
    Q_PROPERTY(bool hovered READ isHovered)

public:
    RecentRow(RecentEntry entry, Date now, AppModelInterface& model, QWidget* parent = nullptr);

    // Shows `entry` with its age measured from `now`.
    void setEntry(RecentEntry entry, Date now);

    [[nodiscard]] QString entryID() const;
    [[nodiscard]] bool isHovered() const { return hovered_; }
    // The background tint's opacity now: 0.07 under the pointer, else 0.
    [[nodiscard]] double backgroundOpacity() const { return hovered_ ? 0.07 : 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void setHovered(bool hovered);
    void open();
    void reveal();

    RecentEntry entry_;
    AppModelInterface& model_;
    bool hovered_ = false;
    bool pressed_ = false;
    FileTile* tile_;
    RecentNameLine* name_;
    ElidedLabel* detail_;
    IconButton* reveal_;
};

}  // namespace orvel::app
