#pragma once

#include <QWidget>

namespace orvel::app {

class ConflictTag;
class ElidedLabel;

// A recent file's name, shortened in the middle only when the row has no
// room for all of it, and for a conflict copy the conflict tag, which
// follows the name as drawn (a layout would leave the tag where the name's
// box ends, a character or more after its shortened text).
// Tested in tests/Orvel_Drive/views/popover/popover_view_test.cpp.
class RecentNameLine : public QWidget {
    Q_OBJECT

public:
    explicit RecentNameLine(QWidget* parent = nullptr);

    void setName(const QString& name);
    void setConflict(bool conflict);

    [[nodiscard]] QSize sizeHint() const override;
    // The tag keeps its place; the name may shrink to nothing.
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    [[nodiscard]] int tagRoom() const;

    ElidedLabel* name_;
    ConflictTag* tag_;
};

}  // namespace orvel::app
