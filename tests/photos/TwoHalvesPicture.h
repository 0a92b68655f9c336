#pragma once

#include <QImage>
#include <QPainter>

namespace tavrel::test {

// Left half red, right half blue: where a crop came from shows in its colours.
inline QImage TwoHalves(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    return image;
}

} // namespace tavrel::test
