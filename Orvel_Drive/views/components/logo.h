#pragma once

#include <QImage>
#include <QWidget>

// Tests: tests/Orvel_Drive/views/components/pictures_test.cpp.
namespace orvel::app {

// The product logo in a square of `size`: the bundle's "orvel-256.png"
// stretched to the square, or an accent rounded square when the image is
// missing, clipped to rounded corners either way.
class Logo : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool showsImage READ showsImage)

public:
    explicit Logo(int size, QWidget* parent = nullptr);
    // The logo from `image`; a null image gives the accent square.
    Logo(int size, QImage image, QWidget* parent = nullptr);

    [[nodiscard]] bool showsImage() const { return !image_.isNull(); }

    // The bundle's logo image, read once; null when the bundle has none.
    [[nodiscard]] static const QImage& bundleImage();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

}  // namespace orvel::app
