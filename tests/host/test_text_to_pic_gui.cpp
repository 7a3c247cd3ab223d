// The picture renderer with a GUI application object on the offscreen platform.
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "HostServicesRegistry.h"
#include "platform/com/create_object.h"

namespace {

using pqcom::Variant;

class TextToPic : public pqtest::RegisteredHostServices {
 protected:
  // Returns a null QImage after recording a failure when the result is not a byte array, so a
  // caller's ASSERT_FALSE(isNull()) stops the test there.
  QImage Render(const std::string& text, Variant size) {
    auto renderer = pqcom::CreateObject("PqTextToPic.clsTextToPic");
    // As the rule editor calls it: text, font name, size, -1, charset, 0, no object, dialog.
    Variant textArg = text;
    // The text goes by reference, so it is wrapped in a local Variant that outlives the call.
    std::vector<Variant> args = {Variant::ByRef(&textArg), Variant("Tahoma"), size,
                                 Variant(std::int16_t{-1}), Variant(std::int16_t{0}),
                                 Variant(std::int16_t{0}),
                                 Variant(static_cast<pqcom::IDispatch*>(nullptr)),
                                 Variant(static_cast<pqcom::IDispatch*>(nullptr))};
    Variant picture = pqcom::CallMethod(renderer.get(), "TextToPic", args);
    // GetBytes gives null when the Variant does not hold a byte array.
    const std::vector<std::uint8_t>* png = picture.GetBytes();
    if (!png) {
      ADD_FAILURE() << "the picture is not a byte array";
      return {};
    }
    QImage image;
    EXPECT_TRUE(image.loadFromData(png->data(), static_cast<int>(png->size()), "PNG"));
    return image;
  }

  // A pixel counts as ink when its alpha is above zero; the scan stops at the first such pixel, so
  // an image with no ink costs a full pass.
  static bool HasInk(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) > 0) return true;
    return false;
  }
};

TEST_F(TextToPic, GivesAPngOfTheCaption) {
  // A currency of 97500 is 9.75, since a currency value is scaled by 10000.
  const QImage image = Render("编号设置", Variant::Currency(97500));  // 9.75 points
  ASSERT_FALSE(image.isNull());
  EXPECT_TRUE(image.hasAlphaChannel());
  EXPECT_GT(image.width(), image.height());  // four characters side by side
  EXPECT_TRUE(HasInk(image));
}

TEST_F(TextToPic, ALargerSizeGivesALargerPicture) {
  const QImage small = Render("对照表", Variant::Currency(97500));
  // 200000 is 20 points, about twice the small size, so both the width and the height must grow.
  const QImage large = Render("对照表", Variant::Currency(200000));
  EXPECT_GT(large.height(), small.height());
  EXPECT_GT(large.width(), small.width());
}

TEST_F(TextToPic, AnEmptyCaptionStillGivesAPicture) {
  // An empty caption still gives a PNG, but with no pixel drawn in it.
  const QImage image = Render("", Variant::Currency(97500));
  ASSERT_FALSE(image.isNull());
  EXPECT_FALSE(HasInk(image));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The platform has to be set before the QGuiApplication is built; otherwise Qt would look for a
  // display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
