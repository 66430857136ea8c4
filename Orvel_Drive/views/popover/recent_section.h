#pragma once

#include <QWidget>

#include <memory>
#include <vector>

#include "Orvel_Drive/model/app_model_interface.h"
#include "Orvel_Drive/views/popover/keyed_column.h"
#include "common/time/date.h"

class QVBoxLayout;

namespace orvel::app {

class PlainLabel;
class RecentRow;

// The popover's recent files: a heading and one row per recent entry, or an
// empty state when there are none.
class RecentSection : public QWidget {
    Q_OBJECT

public:
    RecentSection(AppModelInterface& model, QWidget* parent = nullptr);
    ~RecentSection() override;

    // Shows `recents`, keeping the rows of entries already shown.
    void setRecents(const std::vector<RecentEntry>& recents, Date now);

    // The rows in their order on screen.
    [[nodiscard]] const std::vector<RecentRow*>& rows() const { return rows_->widgets(); }

private:
    AppModelInterface& model_;
    QWidget* empty_;
    QVBoxLayout* rowLayout_;
    std::unique_ptr<KeyedColumn<RecentRow>> rows_;
};

}  // namespace orvel::app
