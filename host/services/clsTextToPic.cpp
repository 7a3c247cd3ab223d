/*
 * Renders a text as a single-line PNG picture with Qt and returns its bytes through the late-bound
 * TextToPic member. The point size becomes a pixel size at 96 dots per inch. The image is sized to
 * the text's advance width and line height on a transparent background, with black text drawn
 * left-aligned and centred vertically. It needs a running QGuiApplication; without one, or when
 * PNG encoding fails, it throws an automation error.
 */
#include "host/services/clsTextToPic.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace pqhost {

namespace {

constexpr double kDefaultPoints = 9.75;
constexpr double kDotsPerInch = 96.0;

std::vector<std::uint8_t> RenderPng(const std::string& text, const std::string& fontName,
                                    double points) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    throw pqcom::ComError(pqcom::err::kAutomationError,
                          "TextToPic needs a running GUI application");
  QFont font;
  if (!fontName.empty()) font.setFamily(QString::fromStdString(fontName));
  // Written as !(points > 0) so that zero, negative values and NaN all take the default size.
  if (!(points > 0)) points = kDefaultPoints;
  // Example: the default 9.75 points × 96 / 72 rounds to 13 pixels; a result below 1 is raised to
  // 1.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * kDotsPerInch / 72.0))));

  const QString caption = QString::fromStdString(text);
  const QFontMetrics metrics(font);
  // An empty text has zero advance; the minimum of 1 keeps the image non-empty so it can be
  // created and saved.
  const int width = std::max(1, metrics.horizontalAdvance(caption));
  const int height = std::max(1, metrics.height());

  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, width, height), Qt::AlignLeft | Qt::AlignVCenter, caption);
  }

  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG"))
    throw pqcom::ComError(pqcom::err::kAutomationError, "TextToPic could not encode the picture");
  return std::vector<std::uint8_t>(png.begin(), png.end());
}

}  // namespace

const pqcom::DispatchTable<clsTextToPic>& clsTextToPic::Members() {
  static const auto table = pqcom::DispatchTable<clsTextToPic>().Method(
      "TextToPic", 1, [](clsTextToPic&, std::span<pqcom::Variant> args) {
        const std::string text = pqcom::Arg(args, 0).ToText();
        const pqcom::Variant& fontArg = pqcom::Arg(args, 1);
        const pqcom::Variant& sizeArg = pqcom::Arg(args, 2);
        // A left-out font means Qt's default family, and a left-out size becomes 0, which
        // RenderPng replaces with 9.75 points.
        const std::string fontName = fontArg.IsMissing() ? std::string() : fontArg.ToText();
        const double points = sizeArg.IsMissing() ? 0.0 : sizeArg.ToDouble();
        return pqcom::Variant::Bytes(RenderPng(text, fontName, points));
      });
  return table;
}

}  // namespace pqhost
