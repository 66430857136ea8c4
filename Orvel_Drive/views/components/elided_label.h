#pragma once

#include <QString>
#include <QWidget>

// Tests: tests/Orvel_Drive/views/components/labels_test.cpp.
namespace orvel::app {

// One line of plain text shortened with "…" when it does not fit (at the
// end or in the middle). When shortened, its tool tip holds the whole text.
class ElidedLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
    Q_PROPERTY(QString displayedText READ displayedText)

public:
    explicit ElidedLabel(const QString& text = {}, Qt::TextElideMode mode = Qt::ElideRight, QWidget* parent = nullptr);

    [[nodiscard]] QString text() const { return text_; }
    // The text as drawn at the current width.
    [[nodiscard]] QString displayedText() const;

    void setText(const QString& text);
    void setTextColor(const QColor& color);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateToolTip();

    QString text_;
    Qt::TextElideMode mode_;
};

}  // namespace orvel::app
