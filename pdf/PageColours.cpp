#include "PageColours.h"

#include <QPainter>

#include <algorithm>
#include <array>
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

namespace {

double linear(double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// The least contrast a coloured mark keeps against the dark page (text, links).
constexpr double InkContrast = 4.5;

} // namespace

QImage ForTheDark(const QImage& page) {
    QImage dark = page.convertToFormat(QImage::Format_RGB32);
    const int low = Dark.red();
    const int span = Light.red() - low;
    // Each channel's linear light, weighted as luminance counts it.
    static const auto weights = [] {
        std::array<std::array<double, 256>, 3> w{};
        for (int c = 0; c < 256; ++c) {
            const double l = linear(c / 255.0);
            w[0][c] = 0.2126 * l;
            w[1][c] = 0.7152 * l;
            w[2][c] = 0.0722 * l;
        }
        return w;
    }();
    const auto luminanceOf = [](int r, int g, int b) {
        return weights[0][r] + weights[1][g] + weights[2][b];
    };
    const double least = InkContrast * (luminance(Dark) + 0.05) - 0.05;
    for (int y = 0; y < dark.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(dark.scanLine(y));
        for (int x = 0; x < dark.width(); ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            const int most = std::max({r, g, b}), fewest = std::min({r, g, b});
            // Lightness is (max + min) / 2: shifting every channel by 255 - max - min
            // turns it over and keeps the hue and the chroma.
            const int shift = 255 - most - fewest;
            const auto squeeze = [&](int c) { return low + (c + shift) * span / 255; };
            int nr = squeeze(r), ng = squeeze(g), nb = squeeze(b);
            // A coloured mark (text, a link: chroma, and darker than paper) that turned
            // too dark to read on the dark page is raised: every channel alike while
            // there is room (hue and chroma kept), then towards white (hue kept). A red
            // link stays red, a blue one blue, and both readable.
            if (most - fewest >= 40 && most + fewest <= 2 * 160 &&
                luminanceOf(nr, ng, nb) < least) {
                const int room = 255 - std::max({nr, ng, nb});
                const auto raised = [&](int k) {
                    const int up = std::min(k, room);
                    const int towardWhite = k - up; // 0 to 255
                    const auto lift = [&](int c) {
                        c += up;
                        return c + (255 - c) * towardWhite / 255;
                    };
                    return std::array<int, 3>{lift(nr), lift(ng), lift(nb)};
                };
                const auto dim = [&](int k) {
                    const auto c = raised(k);
                    return luminanceOf(c[0], c[1], c[2]) < least;
                };
                int k = 0; // the most that is still too dim
                for (int step = 256; step > 0; step /= 2)
                    if (k + step <= room + 255 && dim(k + step))
                        k += step;
                const auto c = raised(std::min(k + 1, room + 255));
                nr = c[0];
                ng = c[1];
                nb = c[2];
            }
            line[x] = qRgb(nr, ng, nb);
        }
    }
    return dark;
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace PageColours
