#include "PageColours.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace PageColours {

QImage OnPaper(const QImage& rendered) {
    QImage page(rendered.size(), QImage::Format_RGB32);
    page.setDevicePixelRatio(rendered.devicePixelRatio());
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, rendered);
    return page;
}

QImage ForTheDark(const QImage& page) {
    QImage dark = page.convertToFormat(QImage::Format_RGB32);
    const int low = Dark.red();
    const int span = Light.red() - low;
    for (int y = 0; y < dark.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(dark.scanLine(y));
        for (int x = 0; x < dark.width(); ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            // Lightness is (max + min) / 2: shifting every channel by 255 - max - min
            // turns it over and keeps the hue and the chroma.
            const int shift = 255 - std::max({r, g, b}) - std::min({r, g, b});
            const auto squeeze = [&](int c) { return low + (c + shift) * span / 255; };
            line[x] = qRgb(squeeze(r), squeeze(g), squeeze(b));
        }
    }
    return dark;
}

namespace {

double luminance(const QColor& colour) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

} // namespace

double Contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace PageColours
